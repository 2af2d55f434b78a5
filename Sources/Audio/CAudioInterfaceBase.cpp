#include "Audio/CAudioInterfaceBase.h"

#include "Audio/CAudioParamCollector.h"
#include "Core/CError.h"

namespace orv {

CAudioInterfaceBase::~CAudioInterfaceBase() = default;

CError* CAudioInterfaceBase::init() {
  if (CError* error = CAudioParamUndo::init())
    return ORV_ERROR(error, getFullName());
  CAudioParamCollector* found = nullptr;
  if (CError* error = findObjectByAttr(found, "param-collector", true))
    return ORV_ERROR(error, getFullName());
  setParamCollector(found);
  return nullptr;
}

} // namespace orv

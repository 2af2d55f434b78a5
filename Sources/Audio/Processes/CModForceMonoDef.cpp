#include "Audio/Processes/CModForceMonoDef.h"

#include "Core/CError.h"

namespace orv {

CModForceMonoDef::~CModForceMonoDef() = default;

CError* CModForceMonoDef::init() {
  if (CError* error = CAudioProcessDefBase::init())
    return ORV_ERROR(error);
  useInputGroups = getAttrBool("use-input-groups");
  return nullptr;
}

} // namespace orv

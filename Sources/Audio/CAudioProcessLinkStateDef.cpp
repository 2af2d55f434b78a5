#include "Audio/CAudioProcessLinkStateDef.h"

#include "Core/CError.h"

namespace orv {

CAudioProcessLinkStateDef::~CAudioProcessLinkStateDef() = default;

CError* CAudioProcessLinkStateDef::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  paramName = getAttrString("param");
  if (paramName.isEmpty())
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CAudioProcessLinkStateDef_init Invalid parameter name specified.");
  return nullptr;
}

} // namespace orv

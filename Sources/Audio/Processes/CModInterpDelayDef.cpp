#include "Audio/Processes/CModInterpDelayDef.h"

#include "Core/CError.h"

namespace orv {

CModInterpDelayDef::~CModInterpDelayDef() = default;

CError* CModInterpDelayDef::init() {
  if (CError* error = CAudioProcessDefBase::init())
    return ORV_ERROR(error);
  timeModifier = getAttrDouble("time-modifier");
  return nullptr;
}

} // namespace orv

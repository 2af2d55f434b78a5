#include "Audio/CAudioProcessDef.h"

#include "Audio/CAudioProcessBypassStateDef.h"
#include "Audio/CAudioProcessLinkDef.h"
#include "Audio/CAudioProcessLinkStateDef.h"
#include "Core/CError.h"

namespace orv {

CAudioProcessDef::~CAudioProcessDef() = default;

CError* CAudioProcessDef::initChilds() {
  if (CError* error = CAudioProcessDefBase::initChilds())
    return ORV_ERROR(error, getFullName());
  isAutoLinks = getAttrBool("is-auto-links");
  for (int32_t i = 0; i < getChildCount(); ++i) {
    CObject* child = getChild(i);
    if (auto* process = dynamic_cast<CAudioProcessDefBase*>(child))
      subProcesses.add(process);
    else if (const auto* link = dynamic_cast<const CAudioProcessLinkDef*>(child))
      linksByState[link->stateId].add(link);
    else if (const auto* linkState = dynamic_cast<const CAudioProcessLinkStateDef*>(child))
      linkStates.add(linkState);
    else if (const auto* bypass = dynamic_cast<const CAudioProcessBypassStateDef*>(child))
      bypassStates.add(bypass);
  }
  return nullptr;
}

} // namespace orv

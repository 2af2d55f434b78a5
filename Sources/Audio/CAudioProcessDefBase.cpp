#include "Audio/CAudioProcessDefBase.h"

#include "Core/CError.h"

namespace orv {

CAudioProcessDefBase::~CAudioProcessDefBase() = default;

CError* CAudioProcessDefBase::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  isMultiband = getAttrBool("is-multiband");
  multibandFreqParam = getAttrString("multiband-freq-param");
  multibandCountParam = getAttrString("multiband-count-param");
  isStacked = getAttrBool("is-stacked");
  stackParam = getAttrString("stack-param");
  stackIndexShift = getAttrInt("stack-index-shift");
  isChannelStack = getAttrBool("is-channel-stack");
  isSmoothUpdate = getAttrBool("is-smooth-update");
  isTerminalWhole = getAttrBool("is-terminal-whole");
  isPrototype = getAttrBool("is-prototype");
  isOutOfOrder = getAttrBool("is-outoforder");
  bypassStateId = getAttrInt("bypass-state-id");
  isCompInput = getAttrBool("is-comp-input");
  const CString& combo = getAttrString("input-combo-mode");
  inputComboMode = combo == "avg" ? kComboAvg : combo == "max" ? kComboMax : kComboSum;
  if (stackIndexShift < 0)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioProcessDefBase_init_InvalidStackIndexShift Invalid stack index shift value '%1' "
                     "specified.",
                     CString::fromInt(stackIndexShift));
  return nullptr;
}

} // namespace orv

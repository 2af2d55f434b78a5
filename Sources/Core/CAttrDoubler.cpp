#include "Core/CAttrDoubler.h"

#include "Core/CError.h"
#include "Core/CStringArray.h"

namespace orv {

CAttrDoubler::~CAttrDoubler() = default;

CError* CAttrDoubler::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());

  targets.clear();
  CStringArray paths;
  getAttrString("target").split(paths, ' ', true, true);
  if (paths.count() == 0)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CAttrDoubler_init_NoTargets No target objects specified.");
  for (int32_t i = 0; i < paths.count(); ++i) {
    CObject* target = findObject(*paths[i]);
    if (target == nullptr) {
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CAttrDoubler_init_TargetNotFound Target object '%1' not found.", *paths[i]);
    }
    targets.add(target);
  }
  targetAttr = getAttrString("attr");
  return nullptr;
}

CError* CAttrDoubler::onAttrValue(CAttrValue& value) {
  (void)value;
  if (targets.isEmpty() || copying)
    return nullptr;
  copying = true;
  CError* error = nullptr;
  for (int32_t i = 0; i < targets.count() && error == nullptr; ++i) {
    // Read again for each target: a target's handler may change it.
    const CString text(getAttrString("value"));
    error = targets[i]->setAttrString(targetAttr, text, true);
  }
  copying = false;
  if (error != nullptr)
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

} // namespace orv

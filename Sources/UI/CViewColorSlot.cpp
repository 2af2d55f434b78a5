#include "UI/CViewColorSlot.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CLog.h"

namespace orv {

int32_t CViewColorSlot::selectState(const CString& name) {
  if (states.isEmpty())
    states.add(CString());
  int32_t index = states.indexOf(name);
  if (index < 0) {
    states.add(name);
    index = states.count() - 1;
  }
  stateIndex = index;
  table.setState(name);
  return index;
}

void CViewColorSlot::resolveColor(CDynamicPalette* p) {
  if (p == nullptr) {
    if (!loggedMissingPalette)
      log("PALETTE IS NULL");
    loggedMissingPalette = true;
  } else {
    loggedMissingPalette = false;
  }
  palette = p;
  table.resolve(p);
}

CError* CViewColorSlot::attrColor(CAttrValue& value) {
  CString name;
  value.getText(name);
  table.setMainName(name);
  return nullptr;
}

CObject* CViewColorSlot::create() {
  return new CViewColorSlot();
}

void CViewColorSlot::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "color", CViewColorSlot, attrColor);
}

} // namespace orv

#include "UI/Controls/CStatusLineController.h"

#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

CObject* CStatusLineController::create() {
  return CControlCreator<CStatusLineController>::create();
}

CError* CStatusLineController::onMouseEnter() {
  if (CError* err = CFrame::onMouseEnter())
    return ORV_ERROR(err, getFullName());
  const bool atBottom = getAttrString("placement") == CString("bottom");
  CAttrValue value;
  value.setText(CString(atBottom ? "top" : "bottom"));
  if (CError* err = setAttrValue(CString("placement"), value, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

} // namespace orv

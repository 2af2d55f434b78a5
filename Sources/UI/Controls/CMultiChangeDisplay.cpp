#include "UI/Controls/CMultiChangeDisplay.h"

#include <cmath>

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CUIParamController.h"

namespace orv {

CError* CMultiChangeDisplay::init() {
  if (CError* err = CFrame::init())
    return ORV_ERROR(err, getFullName());
  controllerTarget.init(this, CString("^ui-param-controller"), CString(), nullptr, CString());
  return nullptr;
}

CError* CMultiChangeDisplay::setShown(bool show) {
  if (show == shown)
    return nullptr;
  CError* err = show ? setState(CString("show")) : unsetState(CString("show"));
  if (err != nullptr)
    return ORV_ERROR(err, getFullName());
  if (CUIParamController* controller = controllerTarget.get())
    controller->setMultiChange(show);
  shown = show;
  return nullptr;
}

CError* CMultiChangeDisplay::rebuild() { return nullptr; }

CError* CMultiChangeDisplay::attrElement(CAttrValue& value) {
  int32_t v = 0;
  element = value.getInt(v) ? v : 0;
  return nullptr;
}

CError* CMultiChangeDisplay::attrOffsetY(CAttrValue& value) {
  double v = 0.0;
  ownOffsetY = value.getReal(v) && std::isfinite(v) ? v : 0.0;
  return nullptr;
}

CObject* CMultiChangeDisplay::create() { return new CMultiChangeDisplay(); }

void CMultiChangeDisplay::registerEvents(CClassInfo* info) {
  CFrame::registerEvents(info);
  ORV_BIND_ATTR(info, "element", CMultiChangeDisplay, attrElement);
}

} // namespace orv

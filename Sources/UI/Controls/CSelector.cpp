#include "UI/Controls/CSelector.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"

namespace orv {

CError* CSelector::updateButtons() {
  return nullptr;
}

CError* CSelector::setActiveButton(int32_t index) {
  (void)index;
  return nullptr;
}

CError* CSelector::attrActiveButton(CAttrValue& value) {
  int32_t index = 0;
  if (!value.getInt(index))
    index = 0;
  return setActiveButton(index);
}

CError* CSelector::onButtonEnter(CAttrMap& data) {
  (void)data;
  return nullptr;
}

CError* CSelector::onButtonExit(CAttrMap& data) {
  (void)data;
  return nullptr;
}

CError* CSelector::onButtonCancelledR(CAttrMap& data) {
  (void)data;
  return nullptr;
}

CError* CSelector::onButtonPressedR(CAttrMap& data) {
  (void)data;
  return nullptr;
}

CError* CSelector::onButtonReleased(CAttrMap& data) {
  (void)data;
  return nullptr;
}

CError* CSelector::onButtonReleasedR(CAttrMap& data) {
  (void)data;
  return nullptr;
}

CError* CSelector::onButtonXbutton(CAttrMap& data) {
  (void)data;
  return nullptr;
}

CError* CSelector::onRebuildButtons() {
  return nullptr;
}

void CSelector::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_ATTR(info, "active-button", CSelector, attrActiveButton);
  ORV_BIND_EVENT_DATA(info, "button-enter", CSelector, onButtonEnter);
  ORV_BIND_EVENT_DATA(info, "button-exit", CSelector, onButtonExit);
  ORV_BIND_EVENT_DATA(info, "button-cancelled-r", CSelector, onButtonCancelledR);
  ORV_BIND_EVENT_DATA(info, "button-pressed-r", CSelector, onButtonPressedR);
  ORV_BIND_EVENT_DATA(info, "button-released", CSelector, onButtonReleased);
  ORV_BIND_EVENT_DATA(info, "button-released-r", CSelector, onButtonReleasedR);
  ORV_BIND_EVENT_DATA(info, "button-xbutton", CSelector, onButtonXbutton);
  ORV_BIND_EVENT(info, "rebuild-buttons", CSelector, onRebuildButtons);
}

} // namespace orv

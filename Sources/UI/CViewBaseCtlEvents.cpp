#include "UI/CViewBaseCtlEvents.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/IViewWindowSink.h"

namespace orv {

CError* CViewBaseCtlEvents::runBound(const char* event, CAttrMap* data) {
  if (CError* err = runCommand(CString(event), data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CViewBaseCtlEvents::onMouseCancel() {
  return runBound("mouse-cancel", nullptr);
}
CError* CViewBaseCtlEvents::onMouseCancelR() {
  return runBound("mouse-cancel-r", nullptr);
}
CError* CViewBaseCtlEvents::onMouseEnter() {
  if (CError* err = runBound("mouse-enter", nullptr))
    return err;
  if (CError* err = setState(CString("hover")))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}
CError* CViewBaseCtlEvents::onMouseExit() {
  if (CError* err = runBound("mouse-exit", nullptr))
    return err;
  if (CError* err = unsetState(CString("hover")))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}
CError* CViewBaseCtlEvents::onMouseEnterTop() {
  return nullptr;
}
CError* CViewBaseCtlEvents::onMouseExitTop() {
  return nullptr;
}
CError* CViewBaseCtlEvents::onMouseTopExit() {
  return nullptr;
}
CError* CViewBaseCtlEvents::onMouseMove(CAttrMap& data) {
  return runBound("mouse-move", &data);
}
CError* CViewBaseCtlEvents::onMousePress(CAttrMap& data) {
  return runBound("mouse-press", &data);
}
CError* CViewBaseCtlEvents::onMousePressR(CAttrMap& data) {
  return runBound("mouse-press-r", &data);
}
CError* CViewBaseCtlEvents::onMouseRelease(CAttrMap& data) {
  return runBound("mouse-release", &data);
}
CError* CViewBaseCtlEvents::onMouseReleaseR(CAttrMap& data) {
  return runBound("mouse-release-r", &data);
}
CError* CViewBaseCtlEvents::onMouseWheel(CAttrMap&) {
  return nullptr;
}
CError* CViewBaseCtlEvents::onMouseXbuttonPress(CAttrMap&) {
  return nullptr;
}
CError* CViewBaseCtlEvents::onMouseXbuttonRelease(CAttrMap&) {
  return nullptr;
}
CError* CViewBaseCtlEvents::onKeyPress(CAttrMap&) {
  return nullptr;
}
CError* CViewBaseCtlEvents::onKeyRelease(CAttrMap&) {
  return nullptr;
}
CError* CViewBaseCtlEvents::onFocus(CAttrMap&) {
  return nullptr;
}
CError* CViewBaseCtlEvents::onBlur() {
  return nullptr;
}

CError* CViewBaseCtlEvents::releaseKeyFocus() {
  IViewWindowSink* s = getSink();
  if (s == nullptr)
    return nullptr;
  CAttrMap data;
  if (CError* err = s->runWindowEvent(CString("focus-lost"), data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CViewBaseCtlEvents::registerEvents(CClassInfo* info) {
  CViewBase::registerEvents(info);
  ORV_BIND_EVENT(info, "mouse-cancel", CViewBaseCtlEvents, onMouseCancel);
  ORV_BIND_EVENT(info, "mouse-cancel-r", CViewBaseCtlEvents, onMouseCancelR);
  ORV_BIND_EVENT(info, "mouse-enter", CViewBaseCtlEvents, onMouseEnter);
  ORV_BIND_EVENT(info, "mouse-enter-top", CViewBaseCtlEvents, onMouseEnterTop);
  ORV_BIND_EVENT(info, "mouse-exit", CViewBaseCtlEvents, onMouseExit);
  ORV_BIND_EVENT(info, "mouse-exit-top", CViewBaseCtlEvents, onMouseExitTop);
  ORV_BIND_EVENT(info, "mouse-top-exit", CViewBaseCtlEvents, onMouseTopExit);
  ORV_BIND_EVENT(info, "blur", CViewBaseCtlEvents, onBlur);
  ORV_BIND_EVENT_DATA(info, "mouse-move", CViewBaseCtlEvents, onMouseMove);
  ORV_BIND_EVENT_DATA(info, "mouse-press", CViewBaseCtlEvents, onMousePress);
  ORV_BIND_EVENT_DATA(info, "mouse-press-r", CViewBaseCtlEvents, onMousePressR);
  ORV_BIND_EVENT_DATA(info, "mouse-release", CViewBaseCtlEvents, onMouseRelease);
  ORV_BIND_EVENT_DATA(info, "mouse-release-r", CViewBaseCtlEvents, onMouseReleaseR);
  ORV_BIND_EVENT_DATA(info, "mouse-wheel", CViewBaseCtlEvents, onMouseWheel);
  ORV_BIND_EVENT_DATA(info, "mouse-xbutton-press", CViewBaseCtlEvents, onMouseXbuttonPress);
  ORV_BIND_EVENT_DATA(info, "mouse-xbutton-release", CViewBaseCtlEvents, onMouseXbuttonRelease);
  ORV_BIND_EVENT_DATA(info, "key-press", CViewBaseCtlEvents, onKeyPress);
  ORV_BIND_EVENT_DATA(info, "key-release", CViewBaseCtlEvents, onKeyRelease);
  ORV_BIND_EVENT_DATA(info, "focus", CViewBaseCtlEvents, onFocus);
}

} // namespace orv

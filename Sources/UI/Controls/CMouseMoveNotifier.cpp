#include "UI/Controls/CMouseMoveNotifier.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

namespace {

// In the order of the fields.
enum : int32_t {
  kCancel,
  kCancelR,
  kEnter,
  kEnterTop,
  kExit,
  kExitTop,
  kMove,
  kPress,
  kPressR,
  kRelease,
  kReleaseR,
  kTopExit,
  kWheel,
  kXbuttonPress,
  kXbuttonRelease
};

struct CEventName {
  const char* event;
  const char* attribute;
};

constexpr CEventName kNames[CMouseMoveNotifier::kEventCount] = {
    {"mouse-cancel", "mouse-cancel-event"},
    {"mouse-cancel-r", "mouse-cancel-r-event"},
    {"mouse-enter", "mouse-enter-event"},
    {"mouse-enter-top", "mouse-enter-top-event"},
    {"mouse-exit", "mouse-exit-event"},
    {"mouse-exit-top", "mouse-exit-top-event"},
    {"mouse-move", "mouse-move-event"},
    {"mouse-press", "mouse-press-event"},
    {"mouse-press-r", "mouse-press-r-event"},
    {"mouse-release", "mouse-release-event"},
    {"mouse-release-r", "mouse-release-r-event"},
    {"mouse-top-exit", "mouse-top-exit-event"},
    {"mouse-wheel", "mouse-wheel-event"},
    {"mouse-xbutton-press", "mouse-xbutton-press-event"},
    {"mouse-xbutton-release", "mouse-xbutton-release-event"},
};

} // namespace

const char* CMouseMoveNotifier::eventName(int32_t index) noexcept {
  return index >= 0 && index < kEventCount ? kNames[index].event : "";
}

const char* CMouseMoveNotifier::attributeName(int32_t index) noexcept {
  return index >= 0 && index < kEventCount ? kNames[index].attribute : "";
}

CObject* CMouseMoveNotifier::create() {
  return CControlCreator<CMouseMoveNotifier>::create();
}

CError* CMouseMoveNotifier::init() {
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  forwardTo = getAttrBool("is-send-to-parent") ? dynamic_cast<CView*>(getParent()) : nullptr;
  for (int32_t i = 0; i < kEventCount; ++i)
    eventNames[i] = getAttrString(kNames[i].attribute);
  receiver.init(this, CString(), CString(), nullptr, CString("target-view"));
  return nullptr;
}

CError* CMouseMoveNotifier::pass(int32_t index, CAttrMap* data) {
  if (forwardTo != nullptr) {
    const CString name(kNames[index].event);
    if (CError* err = data != nullptr ? forwardTo->runEvent(name, *data) : forwardTo->runEvent(name))
      return ORV_ERROR(err, getFullName());
  }
  if (eventNames[index].isEmpty())
    return nullptr;
  if (CView* target = receiver.get())
    if (CError* err = data != nullptr ? target->runEvent(eventNames[index], *data) : target->runEvent(eventNames[index]))
      return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CMouseMoveNotifier::onMouseCancel() { return pass(kCancel, nullptr); }
CError* CMouseMoveNotifier::onMouseCancelR() { return pass(kCancelR, nullptr); }
CError* CMouseMoveNotifier::onMouseEnter() { return pass(kEnter, nullptr); }
CError* CMouseMoveNotifier::onMouseEnterTop() { return pass(kEnterTop, nullptr); }
CError* CMouseMoveNotifier::onMouseExit() { return pass(kExit, nullptr); }
CError* CMouseMoveNotifier::onMouseExitTop() { return pass(kExitTop, nullptr); }
CError* CMouseMoveNotifier::onMouseMove(CAttrMap& data) { return pass(kMove, &data); }
CError* CMouseMoveNotifier::onMousePress(CAttrMap& data) { return pass(kPress, &data); }
CError* CMouseMoveNotifier::onMousePressR(CAttrMap& data) { return pass(kPressR, &data); }
CError* CMouseMoveNotifier::onMouseRelease(CAttrMap& data) { return pass(kRelease, &data); }
CError* CMouseMoveNotifier::onMouseReleaseR(CAttrMap& data) { return pass(kReleaseR, &data); }
CError* CMouseMoveNotifier::onMouseTopExit() { return pass(kTopExit, nullptr); }
CError* CMouseMoveNotifier::onMouseWheel(CAttrMap& data) { return pass(kWheel, &data); }
CError* CMouseMoveNotifier::onMouseXbuttonPress(CAttrMap& data) { return pass(kXbuttonPress, &data); }
CError* CMouseMoveNotifier::onMouseXbuttonRelease(CAttrMap& data) { return pass(kXbuttonRelease, &data); }

} // namespace orv

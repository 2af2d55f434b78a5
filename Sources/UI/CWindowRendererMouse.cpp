// The window's mouse routing: presses, releases, moves, the wheel, the
// pointer leaving, program moves of the pointer and the auto click.

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "Platform/CDisplay.h"
#include "UI/AttrReaders.h"
#include "UI/CHIDInfo.h"
#include "UI/CTextView.h"
#include "UI/CUpdateTimer.h"
#include "UI/CView.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

namespace orv {

namespace {

constexpr int32_t kLeft = 'L';
constexpr int32_t kRight = 'R';

// The view itself or one of its descendants in the object tree.
bool within(const CView* view, const CView* ancestor) noexcept {
  return view != nullptr && ancestor != nullptr && (view == ancestor || view->isUnder(ancestor->getFullName()));
}

// The view, or the nearest parent view, that is not click-through.
CView* firstNotClickThrough(CView* view) noexcept {
  while (view != nullptr && view->isClickThrough)
    view = view->getParentView();
  return view;
}

// The view, or the nearest parent view, that is not decorative.
CView* firstNotDecorative(CView* view) noexcept {
  while (view != nullptr && view->isDecorative)
    view = view->getParentView();
  return view;
}

bool isTextView(const CView* view) noexcept {
  return dynamic_cast<const CTextView*>(view) != nullptr;
}

void setFlag(CAttrMap& out, const char* name, bool on) {
  out.entry(CString(name)).setInt(on ? 1 : 0);
}

// A flag of the window event's data into the view event's.
void copyFlag(CAttrMap& out, const CAttrMap& data, const char* name) {
  setFlag(out, name, readEventBool(data, name));
}

void copyModifiers(CAttrMap& out, const CAttrMap& data) {
  copyFlag(out, data, "is-alt");
  copyFlag(out, data, "is-ctrl");
  copyFlag(out, data, "is-shift");
}

// The full name, or the empty text for none.
CString nameOf(const CObject* object) {
  return object != nullptr ? object->getFullName() : CString();
}

} // namespace

bool CWindowRenderer::isBlockedWindow(const CWindowRenderer* window) {
  if (window == nullptr)
    return true;
  const CView* root = window->getRootView();
  return window->getAttrBool("is-blocked") || (root != nullptr && root->getAttrBool("is-blocked"));
}

void CWindowRenderer::setViewPointer(CAttrMap& out, CView* view) {
  double x = 0.0, y = 0.0;
  CWindowRenderer* window = ofView(view);
  CWindowSharedData* shared = window != nullptr ? window->getSharedData() : nullptr;
  if (shared != nullptr) {
    const CPoint* origin = window->getActualPos();
    const CHIDInfo& hid = shared->getHIDInfo();
    const double e = view->getScaleRecord().pixelRatio;
    const CViewRect& r = view->getArea().getRect();
    x = (hid.x - origin->x) * e - r.x;
    y = (hid.y - origin->y) * e - r.y;
  }
  out.entry(CString("x")).setReal(x);
  out.entry(CString("y")).setReal(y);
}

void CWindowRenderer::pointerEventOf(CAttrMap& out, const CHIDInfo& hid) {
  out.entry(CString("x")).setReal(hid.x);
  out.entry(CString("y")).setReal(hid.y);
  setFlag(out, "is-button-l", hid.leftButton);
  setFlag(out, "is-button-r", hid.rightButton);
  setFlag(out, "is-alt", hid.alt);
  setFlag(out, "is-ctrl", hid.ctrl);
  setFlag(out, "is-shift", hid.shift);
}

CError* CWindowRenderer::onMouseButton(CAttrMap& data) {
  CWindowSharedData* shared = sharedData.get();
  if (shared == nullptr)
    return nullptr;
  CHIDInfo& hid = shared->getHIDInfo();
  hid.readEvent(data, false);
  int32_t b = readEventInt(data, "button", 0);
  const bool down = readEventBool(data, "is-button-down");
  if (down)
    shared->setRightClickSimulated(readEventBool(data, "is-right-click-simulated"));
  else if (b == kLeft && shared->isRightClickSimulated())
    b = kRight;
  if (CError* err = updateActualPos(true))
    return ORV_ERROR(err, getFullName());
  const CHeldPosition held(*this);

  // The button state machine: one button at a time.
  if (down) {
    if (shared->getPressedButton() == b)
      shared->setPressedButton(CWindowSharedData::kNoButton);
    if (shared->getPressedButton() != CWindowSharedData::kNoButton)
      return nullptr;
    shared->setPressedButton(b);
  } else {
    if (shared->getPressedButton() != b) {
      if (shared->getPressedButton() == CWindowSharedData::kNoButton)
        shared->setCaptureView(nullptr);
      return nullptr;
    }
    shared->setPressedButton(CWindowSharedData::kNoButton);
  }

  CView* u = shared->viewAtMouse(this, false, true);
  CView* capture = shared->getCaptureView();
  CView* pressed = shared->getPressedView();
  CView* popupRoot = shared->getPopupRootView();
  const bool popupOpen = popupRoot != nullptr;
  CView* opener = popupOpen ? shared->getPopupOpenerView() : nullptr;
  CView* target = nullptr;

  if (capture != nullptr) {
    target = capture;
    if (capture->isInterceptingAllowChilds) {
      if (u == nullptr)
        target = nullptr;
      else if (within(u, capture))
        target = u;
    }
    if (!down)
      shared->setCaptureView(nullptr);
  } else {
    if (down && readEventBool(data, "is-double-click")) {
      CView* under = shared->viewAtMouse(this, false, false);
      const CString path = under != nullptr ? under->getAttrString("is-screenshot-on-double-click") : CString();
      CObject* receiver = path.isEmpty() ? nullptr : under->findObject(path);
      if (receiver != nullptr) {
        // The screenshot may change the tree: the views are looked up anew.
        const CString names[] = {nameOf(u), nameOf(pressed), nameOf(popupRoot), nameOf(opener)};
        if (CError* err = receiver->runEvent(CString("take-screenshot")))
          return ORV_ERROR(err, getFullName());
        u = dynamic_cast<CView*>(findObject(names[0]));
        pressed = dynamic_cast<CView*>(findObject(names[1]));
        popupRoot = shared->getPopupRootView();
        opener = popupRoot != nullptr ? shared->getPopupOpenerView() : nullptr;
      }
    }
    target = firstNotClickThrough(u);
    if (target == nullptr && down) {
      if (popupRoot != nullptr)
        if (CError* err = popupRoot->runEvent(CString("close-window")))
          return ORV_ERROR(err, getFullName());
      return nullptr;
    }
  }

  if (!down) {
    if (pressed != nullptr && target != pressed &&
        !(opener != nullptr && pressed == opener && target != nullptr && within(target, popupRoot))) {
      if (!pressed->isEffectivelyDisabled()) {
        const CString names[] = {nameOf(target), nameOf(opener), nameOf(pressed)};
        if (CError* err = pressed->runEvent(CString(b == kLeft ? "mouse-cancel" : "mouse-cancel-r")))
          return ORV_ERROR(err, getFullName());
        target = dynamic_cast<CView*>(findObject(names[0]));
        pressed = dynamic_cast<CView*>(findObject(names[2]));
        popupRoot = shared->getPopupRootView();
        opener = popupRoot != nullptr ? dynamic_cast<CView*>(findObject(names[1])) : nullptr;
      }
    }
    shared->setPressedView(nullptr);
    if (popupRoot != nullptr && opener != nullptr && target == opener) {
      if (!opener->getAttrBool("is-drop-down-behavior-disabled"))
        return nullptr;
      target = opener;
    }
  }
  if (target == nullptr)
    return nullptr;
  if (!down && popupRoot == nullptr && pressed != nullptr && pressed != target &&
      target->isUnder(pressed->getFullName()) && target->getRootView() != nullptr &&
      pressed->getRootView() != nullptr &&
      target->getRootView()->getAttrString("window") == pressed->getRootView()->getAttrString("window"))
    target = pressed;
  if (down && popupRoot != nullptr && opener != nullptr && !within(target, popupRoot)) {
    const CString name = target->getFullName();
    if (CError* err = popupRoot->runEvent(CString("close-window")))
      return ORV_ERROR(err, getFullName());
    target = dynamic_cast<CView*>(findObject(name));
    if (target == nullptr)
      return nullptr;
  }
  if (!down && target != pressed &&
      !(popupRoot != nullptr && opener != nullptr && within(pressed, opener) && within(target, popupRoot)))
    return nullptr;
  CWindowRenderer* targetWindow = ofView(target);
  if (isBlockedWindow(targetWindow))
    return nullptr;

  CAttrMap viewData;
  setViewPointer(viewData, target);
  copyModifiers(viewData, data);
  CString name;
  if (down) {
    shared->setPressedView(target);
    if (b == kLeft || (b == kRight && !isTextView(target))) {
      if (rootView == nullptr || !rootView->getAttrBool("is-helper-window"))
        if (CError* err = shared->setKeyFocus(target, false))
          return ORV_ERROR(err, getFullName());
      shared->setPressWindow(this);
    }
    if (target->isIntercepting)
      shared->setCaptureView(target);
    copyFlag(viewData, data, "is-double-click");
    name = CString(b == kLeft ? "mouse-press" : "mouse-press-r");
  } else {
    name = CString(b == kLeft ? "mouse-release" : "mouse-release-r");
  }
  const int32_t xbutton = readEventInt(data, "xbutton", 0);
  if (xbutton > 0) {
    viewData.entry(CString("xbutton")).setInt(xbutton);
    copyFlag(viewData, data, "is-xbutton1");
    copyFlag(viewData, data, "is-xbutton2");
    name = CString(down ? "mouse-xbutton-press" : "mouse-xbutton-release");
  }
  if (target->isEffectivelyDisabled())
    return nullptr;
  const CString targetName = target->getFullName();
  if (CError* err = target->runEvent(name, viewData))
    return ORV_ERROR(err, getFullName());

  // The handler may have changed the layout, the popup or the focus.
  target = dynamic_cast<CView*>(findObject(targetName));
  CView* targetRoot = target != nullptr ? target->getRootView() : nullptr;
  if (targetRoot != nullptr)
    if (CError* err = targetRoot->updateLayout())
      return ORV_ERROR(err, getFullName());
  CView* under = shared->viewAtMouse(this, false, false);
  if (under != target)
    if (CError* err = shared->updateMouseOver(under))
      return ORV_ERROR(err, getFullName());
  CView* hint = shared->viewAtMouse(this, true, false);
  if (hint != target) {
    if (CError* err = shared->setHintSource(hint, nullptr))
      return ORV_ERROR(err, getFullName());
    if (CWindowRenderer* window = ofView(dynamic_cast<CView*>(findObject(targetName))))
      window->pointerInside = false;
  }
  return nullptr;
}

CError* CWindowRenderer::onMouseXButton(CAttrMap& data) {
  if (CError* err = onMouseButton(data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onMouseMove(CAttrMap& data) {
  CWindowSharedData* shared = sharedData.get();
  if (shared == nullptr)
    return nullptr;
  pointerMoved = true;
  CHIDInfo& hid = shared->getHIDInfo();
  hid.readEvent(data, false);
  if (CError* err = updateActualPos(true))
    return ORV_ERROR(err, getFullName());
  const CHeldPosition held(*this);

  CView* capture = shared->getCaptureView();
  CView* under = shared->viewAtMouse(this, false, false);
  CView* hint = shared->viewAtMouse(this, true, false);
  CView* hoverOther = nullptr;
  CView* target = nullptr;
  if (capture != nullptr) {
    if (capture->isInterceptingHoverOther && under != nullptr)
      hoverOther = firstNotDecorative(under);
    if (capture->isInterceptingAllowChilds && under == nullptr) {
      if (CError* err = onMouseExit())
        return ORV_ERROR(err, getFullName());
      return nullptr;
    }
    if (capture->isInterceptingAllowChilds && within(under, capture)) {
      target = under;
    } else {
      if (hid.cursorHidden)
        hint = capture;
      target = capture;
    }
  } else {
    if (under == nullptr) {
      if (CError* err = onMouseExit())
        return ORV_ERROR(err, getFullName());
      return nullptr;
    }
    target = under;
  }
  target = firstNotDecorative(target);
  if (target == nullptr)
    return nullptr;
  CWindowRenderer* window = ofView(target);
  if (window != nullptr && isBlockedWindow(window))
    return nullptr;
  CObject* popup = shared->getPopupWindow();
  if (popup != nullptr && popup != window) {
    CView* opener = shared->getPopupOpenerView();
    if (opener == nullptr || !within(target, opener)) {
      if (CError* err = shared->updateMouseOver(hoverOther != nullptr ? hoverOther : target))
        return ORV_ERROR(err, getFullName());
      if (CError* err = shared->setHintSource(hint, nullptr))
        return ORV_ERROR(err, getFullName());
    }
  }
  if (window == nullptr)
    return nullptr;
  window->pointerInside = true;

  // Names: the views' handlers may change the tree.
  const CString targetName = target->getFullName();
  const CString hintName = nameOf(hint);
  if (!target->isEffectivelyDisabled()) {
    CAttrMap viewData;
    setViewPointer(viewData, target);
    viewData.entry(CString("button")).setInt(shared->getPressedButton());
    copyFlag(viewData, data, "is-button-l");
    copyFlag(viewData, data, "is-button-r");
    copyModifiers(viewData, data);
    const int32_t delta = readEventInt(data, "delta", 0);
    if (delta != 0) {
      viewData.entry(CString("delta")).setInt(delta < 0 ? -1 : 1);
      if (CError* err = target->runEvent(CString("mouse-wheel"), viewData))
        return ORV_ERROR(err, getFullName());
    } else {
      const CString otherName = nameOf(hoverOther);
      if (CError* err = target->runEvent(CString("mouse-move"), viewData))
        return ORV_ERROR(err, getFullName());
      auto* other = dynamic_cast<CView*>(findObject(otherName));
      if (other != nullptr && otherName != targetName)
        if (CError* err = other->runEvent(CString("mouse-move"), viewData))
          return ORV_ERROR(err, getFullName());
    }
  }
  if (capture == nullptr)
    if (CError* err = shared->updateMouseOver(dynamic_cast<CView*>(findObject(targetName))))
      return ORV_ERROR(err, getFullName());
  if (CError* err = shared->setHintSource(dynamic_cast<CView*>(findObject(hintName)), nullptr))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onMouseWheel(CAttrMap& data) {
  if (CError* err = onMouseMove(data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onMouseExit() {
  CWindowSharedData* shared = sharedData.get();
  if (shared == nullptr || !pointerInside || isBlockedWindow(this) || shared->getCaptureView() != nullptr)
    return nullptr;
  pointerInside = false;
  if (CError* err = shared->updateMouseOver(nullptr))
    return ORV_ERROR(err, getFullName());
  if (CError* err = shared->setHintSource(nullptr, this))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onMoveMouseCursor(CAttrMap& data) {
  CWindowSharedData* shared = sharedData.get();
  // A coordinate missing or not finite stays where the pointer is.
  const double x = readEventReal(data, "x", shared != nullptr ? shared->getHIDInfo().x : 0.0);
  const double y = readEventReal(data, "y", shared != nullptr ? shared->getHIDInfo().y : 0.0);
  if (shared != nullptr) {
    CHIDInfo& hid = shared->getHIDInfo();
    hid.x = hid.dragX = x;
    hid.y = hid.dragY = y;
    hid.notifyUpdateHandlers();
  }
  plat::CDisplay::current().warpPointer(x, y);
  return nullptr;
}

CError* CWindowRenderer::onAutoClickTimer() {
  CWindowSharedData* shared = sharedData.get();
  if (shared == nullptr || rootView == nullptr)
    return nullptr;
  const double now = shared->getTime();
  const double timeout = rootView->getAttrDouble("auto-click-timeout");
  if (autoClickDue < 1.0) {
    autoClickDue = now + timeout;
    return nullptr;
  }
  if (now < autoClickDue)
    return nullptr;
  autoClickDue = now + timeout;
  logAndRelease(updateActualPos(true));
  const CHeldPosition held(*this);
  CView* view = firstNotClickThrough(shared->viewAtMouse(this, false, false));
  if (view == nullptr || !isTextView(view) || view->isEffectivelyDisabled() || ofView(view) != this ||
      isBlockedWindow(this))
    return nullptr;
  CAttrMap viewData;
  setViewPointer(viewData, view);
  if (CError* err = view->runEvent(CString("auto-click"), viewData))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onResetAutoClick() {
  CWindowSharedData* shared = sharedData.get();
  if (shared != nullptr && rootView != nullptr)
    autoClickDue = shared->getTime() + rootView->getAttrDouble("auto-click-timeout");
  return nullptr;
}

bool CWindowRenderer::onHostWheel(bool down) {
  CWindowSharedData* shared = sharedData.get();
  if (shared == nullptr)
    return true;
  CHIDInfo& hid = shared->getHIDInfo();
  hid.readSystem(false, false);
  CAttrMap data;
  data.entry(CString("delta")).setInt(down ? -1 : 1);
  pointerEventOf(data, hid);
  logAndRelease(runEvent(CString("mouse-wheel"), data));
  return true;
}

} // namespace orv

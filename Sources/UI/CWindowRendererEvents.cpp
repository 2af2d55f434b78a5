// The window renderer's events that concern the window as a whole: the
// popup's activation and its watch on the opener's window, closing (and the
// native window's end), the key focus, drops, minimising, the cursor wrap at
// screen edges and the changes of scale.

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Platform/CNativeWindow.h"
#include "UI/AttrReaders.h"
#include "UI/CKeyFocus.h"
#include "UI/CUpdateTimer.h"
#include "UI/CView.h"
#include "UI/CWindowContent.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

namespace orv {

namespace {

// A drag that comes this close to an edge of the visible frame wraps.
constexpr double kWrapMargin = 70.0;

} // namespace

CError* CWindowRenderer::findSharedData(CWindowSharedData*& out) {
  out = nullptr;
  if (CError* err = findObjectChecked(out, sharedData.getPath()))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- popup activation

CError* CWindowRenderer::onActivateWindow() {
  CWindowSharedData* shared = sharedData.get();
  if (shared == nullptr)
    return nullptr;
  CObject* popup = shared->getPopupWindow();
  const CView* popupRoot = shared->getPopupRootView();
  // The popup itself, or a window opened from inside its tree.
  if (popup == nullptr || popupRoot == nullptr || rootView == nullptr || !rootView->isWithin(popupRoot->getFullName()))
    return nullptr;
  if (CError* err = popup->setAttrInt(CString("popup-deactivated"), 0, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onDeactivateWindow() {
  CWindowSharedData* shared = sharedData.get();
  if (shared == nullptr || shared->getPopupWindow() != this)
    return nullptr;
  if (CError* err = setAttrInt(CString("popup-deactivated"), 1, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onDeactivateTimer() {
  if (!getAttrBool("popup-deactivated"))
    return nullptr;
  if (CError* err = runEvent(CString("close-window")))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onPopupPositionTimer() {
  // A closed window closes no more.
  if (nativeWindow == nullptr || rootView == nullptr)
    return nullptr;
  CWindowSharedData* shared = sharedData.get();
  const CObject* watched = nullptr;
  if (popupWindow) {
    if (shared != nullptr && !shared->getPopupOpenerName().isEmpty())
      watched = findObject(shared->getPopupOpenerName());
  } else if (helperWindow) {
    watched = rootView->getParent();
  }
  CWindowRenderer* w = ofView(dynamic_cast<const CView*>(watched));
  if (w == nullptr || !w->windowOpen || w->contentView == nullptr)
    return nullptr;
  // The opener window's corner on the screen; it follows the window's
  // top-level wherever a window manager or the host moves it. A failed
  // read tells nothing of a move.
  double x = 0.0, y = 0.0;
  if (w->nativeWindow == nullptr || !w->nativeWindow->actualPosition(x, y))
    return nullptr;
  if (openerPos.x == 0.0 && openerPos.y == 0.0) {
    openerPos = CPoint{x, y};
    return nullptr;
  }
  if (x == openerPos.x && y == openerPos.y)
    return nullptr;
  if (helperWindow)
    if (CError* err = w->runEvent(CString("focus-lost")))
      return ORV_ERROR(err, getFullName());
  if (CError* err = runEvent(CString("close-window")))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- closing

CError* CWindowRenderer::onCloseWindow() {
  CWindowSharedData* shared = nullptr;
  if (CError* err = findSharedData(shared))
    return err;
  if (CError* err = shared->closeWindow(this))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onPerformClose() {
  if (windowOpen && !embedded && ownWindow != nullptr)
    ownWindow->unmap();
  CWindowSharedData* shared = sharedData.get();
  if (popupWindow && shared != nullptr) {
    CObject* opener = shared->getPopupOpenerName().isEmpty() ? nullptr : findObject(shared->getPopupOpenerName());
    CError* err = opener != nullptr ? opener->runEvent(CString("popup-closed")) : nullptr;
    shared->setPopup(nullptr, nullptr);
    if (err != nullptr) {
      // A hidden window left as the popup would take the hits over the
      // windows below it.
      closeNativeWindow(true);
      return ORV_ERROR(err, getFullName());
    }
  }
  closeNativeWindow(true);
  if (rootView != nullptr)
    rootView->releaseBridged();
  return nullptr;
}

CError* CWindowRenderer::onPopupClose() {
  CWindowSharedData* shared = sharedData.get();
  CObject* popup = shared != nullptr ? shared->getPopupWindow() : nullptr;
  if (popup == nullptr)
    return nullptr;
  if (CError* err = popup->runEvent(CString("close-window")))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onPopupChanged(CAttrMap& data) {
  CWindowSharedData* shared = sharedData.get();
  if (shared == nullptr)
    return nullptr;
  CString openerName, popupName;
  data.getText("opener", openerName);
  data.getText("popup", popupName);
  CObject* opener = openerName.isEmpty() ? nullptr : findObject(openerName);
  const CObject* popupRoot = popupName.isEmpty() ? nullptr : findObject(popupName);
  CObject* popup = nullptr;
  if (popupRoot != nullptr) {
    const CString& windowName = popupRoot->getAttrString("window");
    popup = windowName.isEmpty() ? nullptr : dynamic_cast<CWindowRenderer*>(popupRoot->findObject(windowName));
  }
  shared->setPopup(opener, popup);
  return nullptr;
}

CError* CWindowRenderer::onCloseApp() {
  CWindowSharedData* shared = sharedData.get();
  auto* main = shared != nullptr ? dynamic_cast<CWindowRenderer*>(shared->getMainWindow()) : nullptr;
  // The editor's main window lives in the host's window: nothing closes it.
  if (main == nullptr || main->embedded || main->rootView == nullptr)
    return nullptr;
  if (CError* err = main->rootView->runEvent(CString("close-window")))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CWindowRenderer::closeNativeWindow(bool unhookTimers, bool detaching) {
  if (!windowOpen)
    return;
  if (CWindowSharedData* shared = sharedData.get())
    shared->showCursorForced();
  if (contentView != nullptr)
    contentView->detachWindow();
  if (unhookTimers)
    for (CUpdateTimer** timer : {&autoClickTimer, &deactivateTimer, &renderTimer})
      if (*timer != nullptr) {
        unlistenObject((*timer)->getFullName(), CString("tick"));
        *timer = nullptr;
      }
  if (!detaching) {
    if (!helperWindow)
      CKeyFocus::instance().releaseWindow(this);
    // The last position, for the detach that stores it.
    logAndRelease(updateActualPos(true));
  }
  cancelDamage();
  destroyNativeWindow();
}

// ---------------------------------------------------------------- key focus

CError* CWindowRenderer::onChangeKeyFocus(CAttrMap& data) {
  CWindowSharedData* shared = nullptr;
  if (CError* err = findSharedData(shared))
    return err;
  CString name;
  data.getText("key-focus-view", name);
  auto* view = name.isEmpty() ? nullptr : dynamic_cast<CView*>(findObject(name));
  if (CError* err = shared->setKeyFocus(view, readEventBool(data, "is-tab")))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onFocusLost() {
  CWindowSharedData* shared = nullptr;
  if (CError* err = findSharedData(shared))
    return err;
  // A text view that has just asked for the focus keeps it.
  if (!(shared->getTime() > focusLossGuardTime))
    return nullptr;
  if (CError* err = shared->setKeyFocus(nullptr, false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- drops, minimising, cursor wrap

CError* CWindowRenderer::onDropFiles(CAttrMap& data) {
  CWindowSharedData* shared = nullptr;
  if (CError* err = findSharedData(shared))
    return err;
  shared->getHIDInfo().readEvent(data, true);
  if (CError* err = updateActualPos(false))
    return ORV_ERROR(err, getFullName());
  CView* target = shared->viewAtMouse(this, false, false);
  while (target != nullptr && !target->getAttrBool("is-drop-files-enabled"))
    target = target->getParentView();
  if (target == nullptr)
    return nullptr;
  // The view's own trouble stays with it.
  CError::release(target->runEvent(CString("drop-files"), data));
  return nullptr;
}

CError* CWindowRenderer::onMinimizeWindow() {
  if (ownWindow != nullptr)
    ownWindow->minimise();
  return nullptr;
}

CError* CWindowRenderer::onWrapAroundMouseCursor() {
  CWindowSharedData* shared = sharedData.get();
  if (shared == nullptr)
    return nullptr;
  const CPoint m{shared->getHIDInfo().x, shared->getHIDInfo().y};
  CViewRect frame;
  if (!getMonitorRect(m, frame))
    return nullptr;
  const double span = 2.0 * kWrapMargin;
  const bool right = m.x > frame.x + frame.width - kWrapMargin;
  const double x1 = right ? m.x - frame.width + span : m.x;
  const bool left = x1 < frame.x + kWrapMargin;
  const double x2 = left ? x1 + frame.width - span : x1;
  const bool bottom = m.y > frame.y + frame.height - kWrapMargin;
  const double y1 = bottom ? m.y - frame.height + span : m.y;
  const bool top = y1 < frame.y + kWrapMargin;
  const double y2 = top ? y1 + frame.height - span : y1;
  if (!right && !left && !bottom && !top)
    return nullptr;
  CAttrMap move;
  move.entry(CString("x")).setReal(x2);
  move.entry(CString("y")).setReal(y2);
  move.entry(CString("is-skip-update")).setInt(1);
  move.entry(CString("is-wrap-around")).setInt(1);
  if (CError* err = runEvent(CString("move-mouse-cursor"), move))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- scale

CError* CWindowRenderer::onUpdatePixelSize() {
  layerBackingRequest = true;
  if (CError* err = updateScale(false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onUpdateWindowScale(CAttrMap& data) {
  const int32_t mode = readEventInt(data, "mode", 0);
  if (mode != 1 && mode != 2)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CWindowRenderer_onUpdateWindowScale_InvalidMode Invalid mode.");
  if (mode == 1) {
    saveWindowPosition();
    return nullptr;
  }
  if (CError* err = updateScale(false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

} // namespace orv

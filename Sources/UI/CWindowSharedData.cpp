#include "UI/CWindowSharedData.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CStartTime.h"
#include "Platform/CClock.h"
#include "Platform/CDisplay.h"
#include "Platform/CMainLoop.h"
#include "UI/CKeyFocus.h"
#include "UI/CSectorMap.h"
#include "UI/IWindowHitArea.h"
#include "UI/CUpdateTimer.h"
#include "UI/CUpdateTimerGroup.h"
#include "UI/CView.h"

namespace orv {

namespace {

// A full name, or the empty text for none.
const CString& nameOf(const CObject* object) noexcept {
  return object != nullptr ? object->getFullName() : emptyString;
}

} // namespace

CWindowSharedData::~CWindowSharedData() {
  freePrepareState();
  // The dead groups are children and go with the rest.
  if (!deadGroups.isEmpty())
    plat::CMainLoop::instance().removeTurnHandler(&CWindowSharedData::destroyDeadGroups, this);
}

CUpdateTimerGroup* CWindowSharedData::findTimerGroup(int32_t intervalMs) const noexcept {
  const auto* node = timerGroups.find(intervalMs);
  return node != nullptr ? node->value : nullptr;
}

void CWindowSharedData::removeChild(CObject* child) {
  for (auto* node = timerGroups.first(); node != nullptr; node = CMap<int32_t, CUpdateTimerGroup*>::next(node))
    if (node->value == child) {
      timerGroups.erase(node);
      break;
    }
  // Any child leaves through here: compared as objects, never cast.
  for (int32_t i = 0; i < deadGroups.count(); ++i)
    if (static_cast<CObject*>(deadGroups[i]) == child) {
      deadGroups.removeAt(i);
      break;
    }
  CObject::removeChild(child);
}

CError* CWindowSharedData::addUpdateTimer(CUpdateTimer* timer) {
  const int32_t ms = timer->getInterval();
  CUpdateTimerGroup* group = findTimerGroup(ms);
  if (group == nullptr) {
    CAttrMap params;
    params.entry(CString("interval")).setInt(ms);
    CObject* made = nullptr;
    CError* err = createChild(made, CString("ui:update-timer-group"), CString("group-timer"), true, nullptr, &params);
    group = dynamic_cast<CUpdateTimerGroup*>(made);
    if (err == nullptr && group == nullptr)
      err = ORV_ERROR(nullptr, getFullName(), "@orvstr_CWindowSharedData_addUpdateTimer_NoGroup Unable to create the timer group.");
    if (err != nullptr) {
      if (made != nullptr)
        made->destroy();
      return ORV_ERROR(err, getFullName());
    }
    timerGroups[ms] = group;
  }
  group->addTimer(timer);
  return nullptr;
}

void CWindowSharedData::removeUpdateTimer(CUpdateTimer* timer) {
  auto* node = timerGroups.find(timer->getInterval());
  if (node == nullptr)
    return;
  CUpdateTimerGroup* group = node->value;
  group->removeTimer(timer);
  if (group->hasTimers())
    return;
  timerGroups.erase(node);
  if (!group->isTicking()) {
    group->destroy();
    return;
  }
  // Its cycle, and the system timer's dispatch around it, are still running.
  plat::CMainLoop& loop = plat::CMainLoop::instance();
  if (deadGroups.isEmpty())
    loop.addTurnHandler(&CWindowSharedData::destroyDeadGroups, this);
  deadGroups.add(group);
  loop.raisePending();
}

void CWindowSharedData::destroyDeadGroups(void* self, int64_t arg) {
  (void)arg;
  auto* data = static_cast<CWindowSharedData*>(self);
  CArray<CUpdateTimerGroup*> later;
  for (CUpdateTimerGroup* group : data->deadGroups) {
    if (group->isTicking())
      later.add(group);
    else
      group->destroy();
  }
  data->deadGroups = later;
  if (data->deadGroups.isEmpty())
    plat::CMainLoop::instance().removeTurnHandler(&CWindowSharedData::destroyDeadGroups, self);
}

CView* CWindowSharedData::rootViewOf(const CObject* window) noexcept {
  return window != nullptr ? dynamic_cast<CView*>(window->getParent()) : nullptr;
}

bool CWindowSharedData::isWindow(const CObject* object) noexcept {
  return object != nullptr && object->getTag() == kWindowTag;
}

CObject* CWindowSharedData::resolveWindow(const CString& name) const {
  if (name.isEmpty())
    return nullptr;
  CObject* object = findObject(name);
  return isWindow(object) ? object : nullptr;
}

CError* CWindowSharedData::findWindowChecked(CObject*& out, const CString& name) const {
  if (CError* err = findObjectChecked(out, name))
    return err;
  if (isWindow(out))
    return nullptr;
  out = nullptr;
  return ORV_ERROR(nullptr, getFullName(),
                   "@orvstr_CObject_findObjectChecked_CastError Incompatible type of object '%1' ('%2') at %3.", name,
                   resolveFullName(name), getFullName());
}

CError* CWindowSharedData::registerWindow(CObject* window) {
  if (!isWindow(window))
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CWindowSharedData_registerWindow_NoWindow Only a window renderer can register as a "
                     "window.");
  windows.add(window->getFullName());
  if (CError* err = updateWindowBlocking())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowSharedData::unregisterWindow(CObject* window) {
  if (window == nullptr)
    return nullptr;
  const CString name(window->getFullName());
  const int32_t at = windows.indexOf(name);
  if (at >= 0)
    windows.removeAt(at);
  // Every window leaves through here, helper windows too: the process's
  // holder must never keep a window that is about to be freed.
  CKeyFocus::instance().releaseWindow(window);
  if (CError* err = updateWindowBlocking())
    return ORV_ERROR(err, getFullName());
  // A stand-alone application would end with its main window; a plug-in's
  // editor always lives in the host's window, so only the name goes.
  if (!mainWindow.isEmpty() && resolveWindow(mainWindow) == window)
    mainWindow = emptyString;
  return nullptr;
}

CError* CWindowSharedData::updateWindowBlocking() {
  const int32_t count = windows.count();
  CArray<CView*> roots;
  int32_t modal = -1;
  for (int32_t i = 0; i < count; ++i) {
    CObject* window = nullptr;
    if (CError* err = findWindowChecked(window, *windows[i]))
      return ORV_ERROR(err, getFullName());
    CView* root = rootViewOf(window);
    roots.add(root);
    if (root != nullptr && root->getAttrBool("is-modal-window"))
      modal = i;
  }
  const CString* modalRoot = modal >= 0 ? &roots[modal]->getFullName() : nullptr;
  for (int32_t i = 0; i < count; ++i) {
    CView* root = roots[i];
    if (root == nullptr)
      continue;
    const bool unblocked = modalRoot == nullptr || i == modal || root->isUnder(*modalRoot);
    if (CError* err = root->setAttrInt(CString("is-blocked"), unblocked ? 0 : 1, true))
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = setHintSource(nullptr, nullptr))
    return ORV_ERROR(err, getFullName());
  if (CError* err = updateMouseOver(nullptr))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CWindowSharedData::setMainWindow(CObject* window) {
  mainWindow = nameOf(window);
}

CObject* CWindowSharedData::getMainWindow() const { return resolveWindow(mainWindow); }

void CWindowSharedData::setPopup(CObject* opener, CObject* popup) {
  popupOpener = nameOf(opener);
  popupWindow = nameOf(popup);
}

CObject* CWindowSharedData::getPopupWindow() const { return resolveWindow(popupWindow); }

CView* CWindowSharedData::getPopupRootView() const { return rootViewOf(getPopupWindow()); }

void CWindowSharedData::setPressWindow(CObject* window) {
  pressedWindow = nameOf(window);
}

CObject* CWindowSharedData::getPressWindow() const { return resolveWindow(pressedWindow); }

CObject* CWindowSharedData::findWindowByUniqueName(const CString& text) const {
  for (const CString* name : windows) {
    CObject* window = resolveWindow(*name);
    CView* root = rootViewOf(window);
    if (root != nullptr && root->getAttrString("unique-name") == text)
      return window;
  }
  return nullptr;
}

CError* CWindowSharedData::closeWindow(CObject* window) {
  CView* root = rootViewOf(window);
  if (root == nullptr)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CWindowSharedData_closeWindow_NoRootView Unable to find root view.");
  IWindowCloser* close = closer.operator->();
  if (close == nullptr)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CWindowSharedData_closeWindow_NoCloser Unable to find the window closer.");
  const int32_t queue = close->newQueue(window->getFullName());
  // The modal windows of the tree first, then the others; newest first.
  for (const bool modal : {true, false})
    for (int32_t i = windows.count() - 1; i >= 0; --i) {
      CObject* other = nullptr;
      if (CError* err = findWindowChecked(other, *windows[i]))
        return ORV_ERROR(err, getFullName());
      CView* q = rootViewOf(other);
      if (q == nullptr || (q != root && !q->isUnder(root->getFullName())))
        continue;
      if (q->getAttrBool("is-modal-window") == modal)
        close->addQueueWindow(queue, q->getFullName());
    }
  if (CError* err = close->requestClose(queue))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowSharedData::openWindow(const CString& owner, const CString& templateName, const CString& childName,
                                      const CAttrMap& params, const CString& waitFor, bool showErrors) {
  IWindowOpener* open = opener.operator->();
  if (open == nullptr)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CWindowSharedData_openWindow_NoOpener Unable to find the window opener.");
  if (CError* err = open->waitOpen(owner, templateName, childName, params, waitFor, showErrors))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CView* CWindowSharedData::resolveView(const CString& name) const {
  return name.isEmpty() ? nullptr : dynamic_cast<CView*>(findObject(name));
}

CObject* CWindowSharedData::windowOf(const CView* view) const {
  const CView* root = view != nullptr ? view->getRootView() : nullptr;
  return root != nullptr ? resolveWindow(root->getAttrString("window")) : nullptr;
}

CView* CWindowSharedData::resolveKeyFocusView() const {
  CView* view = resolveView(keyFocusView);
  return view != nullptr && view->getSerial() == keyFocusSerial ? view : nullptr;
}

CView* CWindowSharedData::getKeyFocusView() const { return resolveKeyFocusView(); }

CError* CWindowSharedData::setKeyFocus(CView* view, bool isTab) {
  CView* old = resolveKeyFocusView();
  CObject* newWindow = windowOf(view);
  CKeyFocus& holder = CKeyFocus::instance();
  if (old == view) {
    // The display's focus may have gone to the host meanwhile.
    if (newWindow != nullptr)
      holder.setWindow(newWindow);
    return nullptr;
  }
  CObject* oldWindow = windowOf(old);
  const bool given = view != nullptr && view->isFocusable && !view->isEffectivelyDisabled();
  bool sendBlur = false;
  if (!keyFocusWindow.isEmpty() && windows.indexOf(keyFocusWindow) >= 0 && old != nullptr) {
    sendBlur = !old->isEffectivelyDisabled();
    // Within one window the display's focus stays where it is.
    if (!given || oldWindow != newWindow)
      holder.releaseWindow(oldWindow);
  }
  if (given) {
    keyFocusView = view->getFullName();
    keyFocusSerial = view->getSerial();
    if (newWindow != nullptr)
      holder.setWindow(newWindow);
  } else {
    keyFocusView = emptyString;
    keyFocusSerial = 0;
  }
  keyFocusWindow = nameOf(newWindow);
  if (sendBlur)
    if (CError* err = old->runEvent(CString("blur")))
      return ORV_ERROR(err, getFullName());
  if (given) {
    CAttrMap data;
    data.entry(CString("is-tab")).setInt(isTab ? 1 : 0);
    if (CError* err = view->runEvent(CString("focus"), data))
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

CError* CWindowSharedData::setHintSource(CView* view, CObject* window) {
  if (resolveView(hintView) == view)
    return nullptr;
  hintView = nameOf(view);
  if (view != nullptr && window == nullptr)
    window = windowOf(view);
  if (window == nullptr)
    window = resolveWindow(hintWindow);
  if (window == nullptr)
    return nullptr;
  hintWindow = window->getFullName();
  if (CError* err = setHintView())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowSharedData::setHintView() {
  CView* root = rootViewOf(resolveWindow(hintWindow));
  if (root == nullptr)
    return nullptr;
  CObject* status = root->findObject(CString(".", root->getAttrString("window-status-path")));
  if (status == nullptr)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CWindowSharedData_setHintView_NoWinStatus Unable to find window status object.");
  CString text;
  for (CView* v = resolveView(hintView); v != nullptr; v = v->getParentView()) {
    const CString& hint = v->getAttrString("hint");
    if (!hint.isEmpty()) {
      text = hint;
      break;
    }
  }
  if (CError* err = status->setAttrString(CString("title"), text, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CObject* CWindowSharedData::liveObject(CObject* object, const CString& name, uint64_t stamp) const {
  return CObject::getDestroyedCount() == stamp ? object : findObject(name);
}

CError* CWindowSharedData::updateMouseOver(CView* view) {
  if (inMouseOverUpdate != 0) {
    // A handler of the running update asked: the latest request waits.
    mouseOverPending = 1;
    pendingMouseOverView = nameOf(view);
    return nullptr;
  }
  if (view == nullptr && mouseOverChain.isEmpty())
    return nullptr;
  // The views of the chain as they are now, found by name again when any
  // object went away since they were taken.
  if (mouseOverStamp != CObject::getDestroyedCount()) {
    mouseOverStamp = CObject::getDestroyedCount();
    for (int32_t i = 0; i < mouseOverChain.count(); ++i)
      mouseOverViews[i] = findObject(*mouseOverChain[i]);
  }
  if (view != nullptr && !mouseOverViews.isEmpty() && mouseOverViews[0] == view)
    return nullptr;
  inMouseOverUpdate = 1;
  // The old chain; its views that stay are crossed out, the rest leave.
  CStringArray previous(static_cast<CStringArray&&>(mouseOverChain));
  CArray<CObject*> left(static_cast<CArray<CObject*>&&>(mouseOverViews));
  CObject* oldTop = left.isEmpty() ? nullptr : left[0];
  mouseOverChain = CStringArray();
  mouseOverViews = CArray<CObject*>();
  // Indices into the new chain.
  CArray<int32_t> entered;
  for (CView* u = view; u != nullptr; u = u->getParentView()) {
    mouseOverChain.add(u->getFullName());
    mouseOverViews.add(u);
    const int32_t at = left.indexOf(u);
    if (at >= 0)
      left[at] = nullptr;
    else if (!u->isEffectivelyDisabled())
      entered.add(mouseOverViews.count() - 1);
  }
  CError* err = sendMouseOverEvents(view, oldTop, previous, left, entered);
  inMouseOverUpdate = 0;
  if (err != nullptr)
    return ORV_ERROR(err, getFullName());
  if (mouseOverPending == 0)
    return nullptr;
  mouseOverPending = 0;
  const CString pending(pendingMouseOverView);
  pendingMouseOverView = emptyString;
  if (CError* next = updateMouseOver(resolveView(pending)))
    return ORV_ERROR(next, getFullName());
  return nullptr;
}

CError* CWindowSharedData::sendMouseOverEvents(CView* view, CObject* oldTop, const CStringArray& previous,
                                               const CArray<CObject*>& left, const CArray<int32_t>& entered) {
  // Every pointer here was live at this count; a handler may destroy any
  // view, and from then on each is found by name.
  const uint64_t stamp = mouseOverStamp;
  const CString& viewName = nameOf(view);
  auto send = [&](CObject* object, const CString& name, const char* event) -> CError* {
    CObject* target = liveObject(object, name, stamp);
    return target != nullptr ? target->runEvent(CString(event)) : nullptr;
  };
  // The old views that did not stay (and still existed) leave.
  for (int32_t i = 0; i < left.count(); ++i)
    if (left[i] != nullptr)
      if (CError* err = send(left[i], *previous[i], "mouse-exit"))
        return err;
  // Handlers cannot change the chain while this runs (their updates wait).
  for (const int32_t i : entered)
    if (CError* err = send(mouseOverViews[i], *mouseOverChain[i], "mouse-enter"))
      return err;
  for (int32_t i = 0; i < mouseOverChain.count(); ++i)
    if (mouseOverViews[i] != view)
      if (CError* err = send(mouseOverViews[i], *mouseOverChain[i], "mouse-top-exit"))
        return err;
  const CString& oldTopName = previous.isEmpty() ? emptyString : *previous[0];
  if (oldTopName == viewName)
    return nullptr;
  if (!oldTopName.isEmpty())
    if (CError* err = send(oldTop, oldTopName, "mouse-exit-top"))
      return err;
  if (view != nullptr)
    if (CError* err = send(view, viewName, "mouse-enter-top"))
      return err;
  return nullptr;
}

CView* CWindowSharedData::viewAtMouse(CObject* window, bool forHint, bool skipClickThrough) const {
  const double mx = hidInfo.x;
  const double my = hidInfo.y;
  double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
  IWindowHitArea* area = nullptr;
  CObject* chosen = getPopupWindow();
  if (chosen != nullptr) {
    area = dynamic_cast<IWindowHitArea*>(chosen);
    // Left and top edges belong to the popup, right and bottom do not.
    if (area == nullptr || !area->getScreenFrame(x, y, width, height) ||
        !(mx >= x && my >= y && mx < x + width && my < y + height))
      chosen = nullptr;
  }
  if (chosen == nullptr) {
    if (window == nullptr || window->getAttrBool("is-blocked"))
      return nullptr;
    chosen = window;
    area = dynamic_cast<IWindowHitArea*>(chosen);
    if (area == nullptr || !area->getScreenFrame(x, y, width, height))
      return nullptr;
  }
  CView* root = rootViewOf(chosen);
  CSectorMap* map = area->getHitSectorMap();
  if (root == nullptr || map == nullptr)
    return nullptr;
  // The inner borders are window pixels; the frame is in points.
  const CViewArea::CScale& scale = root->getScaleRecord();
  const CViewBorder& border = root->getArea().innerBorder;
  const double s = scale.invPixelRatio;
  if (!(x + border.left * s < mx && mx < x + width - border.right * s && y + border.top * s < my &&
        my < y + height - border.bottom * s))
    return nullptr;
  const double k = scale.pixelRatio;
  return map->viewAt(forHint, skipClickThrough, (mx - x) * k, (my - y) * k);
}

void CWindowSharedData::logWithName(const char* text) const {
  CString line(text);
  if (!getFullName().isEmpty()) {
    line += " // ";
    line += getFullName();
  }
  log(line, true);
}

bool CWindowSharedData::showCursor(bool show) {
  bool balanced = true;
  if (show) {
    if (hidInfo.cursorHideCount <= 0) {
      logWithName("ERROR: Number of cursor hide/show calls mismatch");
      balanced = false;
    }
    --hidInfo.cursorHideCount;
  } else {
    ++hidInfo.cursorHideCount;
  }
  plat::CDisplay& display = plat::CDisplay::current();
  if (hidInfo.cursorHideCount == 0 && hidInfo.cursorHidden) {
    display.showCursor();
    hidInfo.cursorHidden = false;
  } else if (hidInfo.cursorHideCount > 0 && !hidInfo.cursorHidden) {
    display.hideCursor();
    hidInfo.cursorHidden = true;
  }
  return balanced;
}

void CWindowSharedData::showCursorForced() {
  if (hidInfo.cursorHideCount <= 0)
    return;
  logWithName("Cursor is hidden in showCursorForced()");
  if (hidInfo.cursorHidden)
    plat::CDisplay::current().showCursor();
  hidInfo.cursorHideCount = 0;
  hidInfo.cursorHidden = false;
}

double CWindowSharedData::now() noexcept {
  return double(plat::CClock::nowNanos() - CStartTime::nanos()) * 1e-9;
}

void CWindowSharedData::updateTime() noexcept { time = now(); }

CError* CWindowSharedData::initChilds() {
  if (CError* err = CObject::initChilds())
    return ORV_ERROR(err, getFullName());
  closer.init(this, CString(".window-closer"), emptyString, nullptr, emptyString);
  closer.isRequired = true;
  opener.init(this, CString(".window-opener"), emptyString, nullptr, emptyString);
  opener.isRequired = true;
  updateTime();
  return nullptr;
}

// --- mouse routing

void CWindowSharedData::setCaptureView(const CView* view) {
  captureView = nameOf(view);
}

void CWindowSharedData::setPressedView(const CView* view) {
  pressedView = nameOf(view);
}

CObject* CWindowSharedData::create() { return new CWindowSharedData(); }

void CWindowSharedData::registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

} // namespace orv

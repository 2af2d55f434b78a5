#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Platform/CThreadRole.h"
#include "UI/AttrReaders.h"
#include "UI/CView.h"
#include "UI/IViewWindowSink.h"

namespace orv {

namespace {

// Forwards of one popup result in progress (main thread only); a chain of
// targets that comes back round stops here.
constexpr int32_t kMaxResultForwards = 16;
int32_t gResultForwards = 0;

void logResultLoop() {
  log("Infinite loop caused by popup-result-target");
}

} // namespace

CError* CView::openPopup(CAttrMap& data) {
  ORV_ASSERT_MAIN_THREAD();
  IViewWindowSink* s = getSink();
  if (s == nullptr)
    return nullptr;
  if (popupOpen && !currentPopup.isEmpty()) {
    const CString name(currentPopup);
    popupOpen = false;
    currentPopup = CString();
    if (CError* err = s->closePopup(name))
      return ORV_ERROR(err, getFullName());
    if (!readEventBool(data, "is-popup-toggle-always-create"))
      return nullptr;
  }
  CString tag;
  data.getText("popup-tag", tag);
  if (tag.isEmpty())
    return nullptr;
  CAttrMap params(data);
  params.entry(CString("opener")).setText(getFullName());
  const double toPoints = getScaleRecord().invPixelRatio;
  const double units = getDisplayScale() * toPoints;
  const CViewRect& r = area.getRect();
  params.entry(CString("window-x")).setReal(r.x * toPoints + readEventReal(data, "shift-x", 0.0) * units);
  params.entry(CString("window-y")).setReal((r.y + r.height) * toPoints + readEventReal(data, "shift-y", 0.0) * units);
  CString name;
  if (CError* err = s->openPopup(this, tag, params, name))
    return ORV_ERROR(err, getFullName());
  currentPopup = name;
  popupOpen = true;
  return nullptr;
}

CError* CView::onPopupCreated(CAttrMap& data) {
  CString name;
  data.getText("window", name);
  if (!name.isEmpty())
    currentPopup = name;
  popupOpen = true;
  return nullptr;
}

CError* CView::onPopupClosed(CAttrMap& data) {
  CString name;
  data.getText("window", name);
  if (name.isEmpty() || name == currentPopup) {
    popupOpen = false;
    currentPopup = CString();
  }
  return nullptr;
}

CError* CView::onPopupResult(CAttrMap& data) {
  ORV_ASSERT_MAIN_THREAD();
  CString source;
  data.getText("source", source);
  if (source == getFullName() || gResultForwards >= kMaxResultForwards) {
    logResultLoop();
    return nullptr;
  }
  if (CError* err = runCommand(CString("popup-result"), &data))
    return ORV_ERROR(err, getFullName());
  ++gResultForwards;
  CError* err = forwardPopupResult(data);
  --gResultForwards;
  if (err != nullptr)
    return ORV_ERROR(err, getFullName());
  return runOwnWindowEvent("popup-close");
}

CError* CView::forwardPopupResult(CAttrMap& data) {
  CObject* target = nullptr;
  if (CError* err = findObjectByAttr(target, CString("popup-result-target"), false))
    return ORV_ERROR(err, getFullName());
  if (target == nullptr)
    return nullptr;
  CAttrMap copy(data);
  copy.entry(CString("source")).setText(getFullName());
  return target->runEvent(CString("popup-result"), copy);
}

CError* CView::closeWindow(CAttrMap& data) {
  CString closerPath;
  data.getText("window-closer", closerPath);
  CObject* closer = closerPath.isEmpty() ? nullptr : findObject(closerPath);
  if (closer == nullptr)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CView_closeWindow_NoCloser Window closer '%1' not found.",
                     closerPath);
  CAttrMap answer;
  if (CAttrValue* queueId = data.findValue("queue-id"))
    answer.entry(CString("queue-id")) = *queueId;
  answer.entry(CString("window")).setText(getFullName());
  if (CError* err = closer->runEvent(CString("confirm-close-window"), answer))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CView::runOwnWindowEvent(const char* event) {
  IViewWindowSink* s = getSink();
  if (s == nullptr)
    return nullptr;
  CAttrMap none;
  if (CError* err = s->runWindowEvent(CString(event), none))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CView::onMinimizeWindow() {
  return runOwnWindowEvent("minimize-window");
}

CError* CView::onCloseWindow() {
  return runOwnWindowEvent("close-window");
}

bool CView::reportError(CError* error, const CString& title, bool allLines) {
  if (error == nullptr)
    return false;
  CString text;
  CError::takeText(error, text, allLines);
  showErrorPopup(text, title, true);
  return true;
}

void CView::showErrorPopup(const CString& message, const CString& title, bool copyAllowed) {
  CAttrMap data;
  data.entry(CString("do-showerror")).setBool(false);
  data.entry(CString("is-popup-toggle-always-create")).setBool(true);
  data.entry(CString("popup-tag")).setText(getAttrString("win-error-message-tag"));
  if (!title.isEmpty())
    data.entry(CString("title")).setText(title);
  data.entry(CString("is-copy-to-clipboard-hidden")).setBool(!copyAllowed);
  data.entry(CString("title-message")).setText(message);
  data.entry(CString("owner-window")).setText(rootView != nullptr ? rootView->getFullName() : getFullName());
  logAndRelease(runEvent(CString("popup-toggle"), data));
}

// ---------------------------------------------------------------- pointer

bool CView::getMousePos(double& x, double& y, bool relInner, bool insideTest) const {
  const IViewWindowSink* s = getSink();
  double px = -1.0, py = -1.0;
  if (s == nullptr || !s->getPointer(px, py)) {
    x = y = -1.0;
    return false;
  }
  const CViewRect& r = area.getRect();
  double w = r.width, h = r.height;
  x = px - r.x;
  y = py - r.y;
  if (relInner) {
    x -= area.innerBorder.left;
    y -= area.innerBorder.top;
    w -= area.innerBorder.left + area.innerBorder.right;
    h -= area.innerBorder.top + area.innerBorder.bottom;
  }
  if (!insideTest)
    return true;
  constexpr double kTolerance = 0.01;
  return x >= -kTolerance && y >= -kTolerance && x <= w + kTolerance && y <= h + kTolerance;
}

void CView::getWindowOrigin(double& x, double& y) {
  double ox = 0.0, oy = 0.0;
  // A sink without an open window leaves 0, 0.
  if (IViewWindowSink* s = getSink())
    (void)s->getWindowOrigin(ox, oy);
  x = ox;
  y = oy;
}

void CView::showCursor(bool show) {
  IViewWindowSink* s = getSink();
  if (s != nullptr && !s->showCursor(show))
    log("ERROR: Number of cursor hide/show calls mismatch");
}

void CView::moveMouseCursor(double x, double y) {
  IViewWindowSink* s = getSink();
  if (s == nullptr)
    return;
  CAttrMap none;
  logAndRelease(s->runWindowEvent(CString("update-window-origin"), none));
  const double toPoints = getScaleRecord().invPixelRatio;
  CAttrMap move;
  move.entry(CString("x")).setReal(x * toPoints);
  move.entry(CString("y")).setReal(y * toPoints);
  logAndRelease(s->runWindowEvent(CString("move-mouse-cursor"), move));
}

} // namespace orv

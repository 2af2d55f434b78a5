// The window renderer's native window (opening, bounds, actual position)
// and its placement on the screen (alignment, flip, stored positions,
// holding it on its screen).

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataLocal.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CUTF8String.h"
#include "Platform/CDisplay.h"
#include "Platform/CNativeWindow.h"
#include "UI/AttrReaders.h"
#include "UI/CSectorMap.h"
#include "UI/CUpdateTimer.h"
#include "UI/CIntervalTimer.h"
#include "UI/CView.h"
#include "UI/CWindowContent.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/IHostWindow.h"

namespace orv {

namespace {

// The relative tolerance of "not a value": 0 and NaN.
constexpr double kEpsilon = 2.2204461e-16;
// A popup keeps this many points from the bottom and the top of its screen.
constexpr double kFlipMargin = 50.0;
// How much of a window may stick out of its screen.
constexpr double kOffScreenShare = 2.0 / 3.0;
// The rate of a popup's position watch when its renderer names none.
constexpr double kDefaultFps = 40.0;
// A window larger than this share of its screen is left where it is.
constexpr double kLargeWindowShare = 0.8;

bool isNonZero(double v) noexcept { return std::fabs(v) > kEpsilon * std::fabs(v); }

bool nearlyEqual(double a, double b) noexcept { return !(std::fabs(a - b) > (std::fabs(a) + std::fabs(b)) * kEpsilon); }

// The clip size of a root view in pixels, when both are at least 1.
bool hasSize(const CView* root) noexcept {
  if (root == nullptr)
    return false;
  const CViewRect& c = root->getArea().getClip();
  return c.width >= 1.0 && c.height >= 1.0;
}

CViewRect toRect(const plat::CDisplay::CFrame& f) noexcept { return CViewRect{f.x, f.y, f.width, f.height}; }

const char* const kAlignments[] = {"bottom", "bottom-center", "bottom-local-center", "center",
                                   "center-overlay", "left", "right", "cursor"};

} // namespace

// ---------------------------------------------------------------- opening

CError* CWindowRenderer::openWindow() {
  if (getState() < 3 || !hasSize(rootView))
    return nullptr;
  if (windowOpen) {
    if (CError* err = updateWindowBounds())
      return ORV_ERROR(err, getFullName());
    return nullptr;
  }
  if (popupWindow)
    if (CWindowSharedData* shared = sharedData.get())
      if (CError* err = shared->setKeyFocus(nullptr, false))
        return ORV_ERROR(err, getFullName());
  if (CError* err = createWindow())
    return ORV_ERROR(err, getFullName());
  if (CError* err = restoreWindowPosition())
    return ORV_ERROR(err, getFullName());
  const CViewArea& area = rootView->getArea();
  if (sectorMap != nullptr)
    sectorMap->setup(rootView, area.getClip().width, area.getClip().height, area.getScale().pixelRatio);
  nativeFrame = computeNativeFrame();
  if (CError* err = createNativeWindow())
    return ORV_ERROR(err, getFullName());
  // Without a native window the window stays closed; a later content-ready
  // tries again.
  if (nativeWindow == nullptr)
    return nullptr;
  const struct {
    CObject* timer;
    const char* event;
  } hooks[] = {
      {autoClickTimer, "auto-click-timer"},
      {deactivateTimer, "deactivate-timer"},
      {renderTimer, "render-timer"},
      {updateActualPosTimer, "update-actual-pos-timer"},
  };
  for (const auto& hook : hooks)
    if (hook.timer != nullptr)
      listenObject(hook.timer->getFullName(), CString("tick"), CString(hook.event));
  windowOpen = true;
  return nullptr;
}

CError* CWindowRenderer::updateWindowBounds() {
  if (getState() < 3 || !hasSize(rootView))
    return nullptr;
  const CViewArea& area = rootView->getArea();
  const double invE = area.getScale().invPixelRatio;
  if (sectorMap != nullptr)
    sectorMap->setup(rootView, area.getClip().width, area.getClip().height, area.getScale().pixelRatio);
  if (!embedded) {
    CWindowRenderer* parent = getParentWindow();
    if (parent != nullptr && parent->rootView != nullptr && rootView->getAttrBool("is-window-centered-at-parent")) {
      logAndRelease(parent->updateActualPos(true));
      const CViewArea& pa = parent->rootView->getArea();
      const double pInvE = pa.getScale().invPixelRatio;
      requestedPos.x = (pa.getClip().width * pInvE - area.getClip().width * invE) * 0.5 + parent->actualPos.x;
      requestedPos.y = (pa.getClip().height * pInvE - area.getClip().height * invE) * 0.5 + parent->actualPos.y;
      if (CError* err = setRequestedPos(true, true))
        return ORV_ERROR(err, getFullName());
    } else if (rootView->getAttrBool("is-window-alignment-auto")) {
      if (CError* err = createWindow())
        return ORV_ERROR(err, getFullName());
    } else if (CError* err = flipAboveOpener()) {
      return ORV_ERROR(err, getFullName());
    }
  }
  if (!windowOpen)
    return nullptr;
  if (paintCount == 0) {
    applyWindowSize();
    return nullptr;
  }
  const CNativeFrame f = computeNativeFrame();
  if (f == nativeFrame)
    return nullptr;
  if (f.width == nativeFrame.width && f.height == nativeFrame.height)
    applyWindowSize();
  else
    windowSizePending = true;
  return nullptr;
}

plat::CDisplay::EWindowKind CWindowRenderer::windowKind() const {
  using EKind = plat::CDisplay::EWindowKind;
  if (rootView == nullptr)
    return EKind::Utility;
  if (rootView->getAttrBool("is-modal-window"))
    return EKind::Modal;
  if (popupWindow)
    return EKind::Popup;
  if (helperWindow)
    return EKind::Helper;
  return EKind::Utility;
}

CError* CWindowRenderer::createNativeWindow() {
  hostWindow = nullptr;
  if (mainWindow) {
    void* pointer = nullptr;
    const CObject* root = getRoot();
    const CAttrValue* value = root != nullptr ? root->getAttributes().findValue("ParentWindow") : nullptr;
    if (value != nullptr && value->getPointer(pointer) && pointer != nullptr)
      hostWindow = static_cast<IHostWindow*>(pointer);
  }
  if (hostWindow != nullptr) {
    embedded = true;
    const plat::CDisplay::CFrame frame{0.0, 0.0, double(nativeFrame.width), double(nativeFrame.height)};
    std::string reason;
    contentView = std::make_unique<CWindowContent>(this);
    nativeWindow = plat::CDisplay::current().createEmbeddedWindow(hostWindow->getHostWindowId(), frame,
                                                                  contentView.get(), reason);
    if (nativeWindow == nullptr) {
      contentView.reset();
      hostWindow = nullptr;
      embedded = false;
      noNativeWindow(reason);
      return nullptr;
    }
    ownWindow = nullptr;
    nativeFrame.x = nativeFrame.y = 0;
    // The host's window shows its child at once.
    nativeWindow->map();
  } else {
    createTopWindow();
    if (nativeWindow == nullptr)
      return nullptr;
  }
  if (popupWindow || helperWindow)
    if (CError* err = createPopupPositionTimer())
      return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CWindowRenderer::noNativeWindow(const std::string& reason) {
  CString text;
  text.setUTF8(reason.c_str());
  CString line("Unable to create the window: ");
  line += text;
  logWithName(line);
}

void CWindowRenderer::createTopWindow() {
  embedded = false;
  plat::CDisplay::CWindowParams params;
  params.kind = windowKind();
  params.frame = plat::CDisplay::CFrame{double(nativeFrame.x), double(nativeFrame.y), double(nativeFrame.width),
                                        double(nativeFrame.height)};
  const CUTF8String title(rootView->getAttrString("title"));
  params.title.assign(title.data(), size_t(title.byteLength()));
  // Own windows stay above the window they were opened from, else above the
  // interface's main window.
  const CWindowRenderer* opener = getParentWindow();
  if (opener == nullptr && !mainWindow)
    if (CWindowSharedData* shared = sharedData.get())
      opener = dynamic_cast<const CWindowRenderer*>(shared->getMainWindow());
  if (opener != nullptr && opener != this && opener->nativeWindow != nullptr)
    params.transientFor = opener->nativeWindow->topLevelId();
  std::string reason;
  contentView = std::make_unique<CWindowContent>(this);
  nativeWindow = plat::CDisplay::current().createTopLevelWindow(params, contentView.get(), reason);
  if (nativeWindow == nullptr) {
    contentView.reset();
    noNativeWindow(reason);
    return;
  }
  ownWindow = nativeWindow.get();
}

CError* CWindowRenderer::createPopupPositionTimer() {
  // The renderer's rate as a number: a run-time child gets no expansion of
  // "{*/^ fps}", which read as a number would give the slowest rate.
  const double fps = getAttrDouble("fps");
  CAttrMap params;
  params.entry(CString("fps")).setReal(fps > 0.0 && std::isfinite(fps) ? fps : kDefaultFps);
  CObject* made = nullptr;
  if (CError* err = createChild(made, getAttrString("timer-tag"), CString("popup-position-timer"), true, nullptr, &params))
    return ORV_ERROR(err, getFullName());
  listenObject(made->getFullName(), CString("tick"), CString("popup-position-timer"));
  if (CError* err = onPopupPositionTimer())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CWindowRenderer::destroyNativeWindow() {
  windowOpen = false;
  paintCount = 0;
  windowSizePending = false;
  embedded = false;
  ownWindow = nullptr;
  hostWindow = nullptr;
  // The window is destroyed on purpose: no "close-window" comes of it.
  if (contentView != nullptr) {
    contentView->detachWindow();
    contentView->clearWindow();
  }
  if (nativeWindow != nullptr)
    nativeWindow->detachSink();
  nativeWindow.reset();
  contentView.reset();
}

CWindowRenderer::CNativeFrame CWindowRenderer::computeNativeFrame() const {
  CNativeFrame f;
  if (rootView == nullptr)
    return f;
  const CViewArea& area = rootView->getArea();
  if (!embedded) {
    f.x = CAttrValue::roundToInt(requestedPos.x);
    f.y = CAttrValue::roundToInt(requestedPos.y);
  }
  f.width = CAttrValue::roundToInt(area.getClip().width * area.getScale().invPixelRatio);
  f.height = CAttrValue::roundToInt(area.getClip().height * area.getScale().invPixelRatio);
  return f;
}

void CWindowRenderer::applyWindowSize() {
  windowSizePending = false;
  if (rootView == nullptr)
    return;
  const CViewArea& area = rootView->getArea();
  CNativeFrame f;
  f.width = CAttrValue::roundToInt(area.getRect().width * area.getScale().invPixelRatio);
  f.height = CAttrValue::roundToInt(area.getRect().height * area.getScale().invPixelRatio);
  if (!embedded) {
    f.x = CAttrValue::roundToInt(requestedPos.x);
    f.y = CAttrValue::roundToInt(requestedPos.y);
  }
  if (f == nativeFrame)
    return;
  nativeFrame = f;
  if (nativeWindow == nullptr)
    return;
  if (embedded) {
    if (!nativeWindow->setSize(double(f.width), double(f.height)))
      return;
    if (hostWindow != nullptr)
      hostWindow->requestHostResize(nativeWindow->pixelWidth(), nativeWindow->pixelHeight());
    return;
  }
  nativeWindow->setFrame(plat::CDisplay::CFrame{double(f.x), double(f.y), double(f.width), double(f.height)});
}

void CWindowRenderer::takeHostSize(int32_t pixelWidth, int32_t pixelHeight) {
  constexpr int32_t kMaxPixels = 32767;
  if (!embedded || nativeWindow == nullptr || pixelWidth < 1 || pixelHeight < 1 || pixelWidth > kMaxPixels ||
      pixelHeight > kMaxPixels)
    return;
  if (nativeWindow->pixelWidth() == pixelWidth && nativeWindow->pixelHeight() == pixelHeight)
    return;
  const double b = nativeWindow->backingFactor();
  nativeWindow->setSize(double(pixelWidth) / b, double(pixelHeight) / b);
}

CError* CWindowRenderer::updateActualPos(bool quiet) {
  double x = 0.0, y = 0.0;
  if (nativeWindow != nullptr && nativeWindow->actualPosition(x, y)) {
    actualPos = CPoint{x, y};
    if (!quiet)
      requestedPos = actualPos;
  }
  if (quiet)
    return nullptr;
  if (CError* err = setAttrDouble(CString("actual-x"), actualPos.x, false))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setAttrDouble(CString("actual-y"), actualPos.y, false))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setRequestedPos(true, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::setRequestedPos(bool queuedX, bool queuedY) {
  if (CError* err = setAttrDouble(CString("x"), requestedPos.x, !queuedX))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setAttrDouble(CString("y"), requestedPos.y, !queuedY))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CWindowRenderer::logWithName(const CString& text) {
  CString line(text);
  if (!getFullName().isEmpty()) {
    line += " // ";
    line += getFullName();
  }
  log(line, true);
}

// ---------------------------------------------------------------- placement

CError* CWindowRenderer::createWindow() {
  if (!hasSize(rootView))
    return nullptr;
  const CString& alignment = rootView->getAttrString("window-alignment");
  const bool known = std::any_of(std::begin(kAlignments), std::end(kAlignments),
                                 [&](const char* a) { return alignment == CString(a); });
  if (!known)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CWindow_createWindow_InvalidWinAlign Invalid window alignment '%1'",
                     alignment);
  requestedPos = initialPos;
  if (alignment == CString("cursor")) {
    if (CWindowSharedData* shared = sharedData.get()) {
      requestedPos.x = shared->getHIDInfo().x + 5.0;
      requestedPos.y = shared->getHIDInfo().y + 3.0;
    }
    if (CError* err = setRequestedPos(true, true))
      return ORV_ERROR(err, getFullName());
    return nullptr;
  }
  auto* opener = alignment == CString("bottom") ? nullptr
                                                : dynamic_cast<CView*>(rootView->findObject(rootView->getAttrString("opener")));
  const CView* openerRoot = opener != nullptr ? opener->getRootView() : nullptr;
  if (opener != nullptr && openerRoot != nullptr) {
    const CViewRect& o = opener->getArea().getRect();
    const double rw = openerRoot->getArea().getRect().width;
    const double rh = openerRoot->getArea().getRect().height;
    const CViewArea& area = rootView->getArea();
    const double w = area.getRect().width;
    const double h = area.getRect().height;
    double dx = 0.0, ax = 0.0, dy = 0.0, ay = 0.0;
    if (alignment == CString("bottom-center")) {
      dx = rw * 0.5 - o.x;
      ax = -w * 0.5;
    } else if (alignment == CString("center")) {
      dx = rw * 0.5 - o.x;
      ax = -w * 0.5;
      dy = rh * 0.5 - (o.y + o.height);
      ay = -h * 0.5;
    } else if (alignment == CString("bottom-local-center")) {
      dx = o.width * 0.5;
      ax = -w * 0.5;
    } else if (alignment == CString("center-overlay")) {
      dx = o.width * 0.5;
      ax = -w * 0.5;
      dy = o.height * 0.5;
      ay = -h * 0.5;
    } else if (alignment == CString("left")) {
      dx = -o.x;
      ax = -w;
      dy = -(o.y + o.height);
    } else if (alignment == CString("right")) {
      dx = rw - o.x;
      dy = -(o.y + o.height);
    }
    const double f = area.getScale().total;
    const double fOpener = openerRoot->getArea().getScale().total;
    const double invE = area.getScale().invPixelRatio;
    const double x = dx * f / fOpener + ax;
    if (isNonZero(x)) {
      requestedPos.x = x * invE + initialPos.x;
      if (CError* err = setAttrDouble(CString("x"), requestedPos.x, false))
        return ORV_ERROR(err, getFullName());
    }
    const double y = dy * f / fOpener + ay;
    if (isNonZero(y)) {
      requestedPos.y = y * invE + initialPos.y;
      if (CError* err = setAttrDouble(CString("y"), requestedPos.y, false))
        return ORV_ERROR(err, getFullName());
    }
  }
  if (CError* err = flipAboveOpener())
    return ORV_ERROR(err, getFullName());
  if (mainWindow && !embedded) {
    CViewRect s;
    getMainScreenRect(s);
    const CViewArea& area = rootView->getArea();
    requestedPos.x = (s.width - area.getClip().width * area.getScale().invPixelRatio) * 0.5 + s.x;
    requestedPos.y = (s.height - area.getClip().height * area.getScale().invPixelRatio) * 0.5 + s.y;
    if (CError* err = setRequestedPos(true, true))
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

CError* CWindowRenderer::flipAboveOpener() {
  if (!popupWindow || rootView == nullptr)
    return nullptr;
  const CString& alignment = rootView->getAttrString("window-alignment");
  if (!(alignment == CString("bottom")) && !(alignment == CString("bottom-local-center")))
    return nullptr;
  const CViewArea& area = rootView->getArea();
  const double e = area.getScale().pixelRatio;
  const double w = area.getClip().width * area.getScale().invPixelRatio;
  const double h = area.getClip().height * area.getScale().invPixelRatio;
  if (!(w >= 1.0) || !(h >= 1.0))
    return nullptr;
  auto* opener = dynamic_cast<CView*>(rootView->findObject(rootView->getAttrString("opener")));
  CWindowRenderer* openerWindow = ofView(opener);
  if (opener == nullptr || openerWindow == nullptr || openerWindow->rootView == nullptr)
    return nullptr;
  CViewRect s, c;
  if (!openerWindow->getScreenAndContentRect(s, c))
    return nullptr;
  const double limit = s.y + s.height - kFlipMargin;
  double newY = 0.0;
  if (rootView->getAttrBool("is-manual-coords")) {
    const double t = initialPos.y;
    if (!(t + h > limit))
      return nullptr;
    newY = t - h;
  } else {
    // Opener pixels to points of this window.
    const double k = area.getScale().total / e / openerWindow->rootView->getArea().getScale().total;
    const double v = opener->getArea().getRect().y * k;
    const double oh = opener->getArea().getRect().height * k;
    const double rh = openerWindow->rootView->getArea().getRect().height * k;
    if (!(requestedPos.y + h > limit) && !(v + oh * 0.5 > rh * 0.5))
      return nullptr;
    newY = v + c.y - h;
  }
  if (newY < s.y + kFlipMargin)
    return nullptr;
  requestedPos.y = newY;
  if (CError* err = setAttrDouble(CString("y"), requestedPos.y, false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CString CWindowRenderer::getWindowPositionKey() const {
  CString key("winpos-");
  if (const CWindowRenderer* parent = getParentWindow(); parent != nullptr && parent->rootView != nullptr) {
    key += parent->rootView->getAttrString("window-position-id");
    key += "-";
  }
  if (rootView != nullptr)
    key += rootView->getAttrString("window-position-id");
  return key;
}

CError* CWindowRenderer::restoreWindowPosition() {
  if (!positionStored || rootView == nullptr || !rootView->getAttrBool("is-window-position-storing-enabled"))
    return nullptr;
  CWindowRenderer* parent = getParentWindow();
  if (parent != nullptr && (parent->rootView == nullptr || parent->rootView->getAttrString("window-position-id").isEmpty())) {
    logWithName(CString("Parent window position ID is empty."));
    return nullptr;
  }
  if (rootView->getAttrString("window-position-id").isEmpty())
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CWindowRenderer_restoreWindowPosition_NoWinPosId Window position ID is empty.");
  CAppData& store = positionStoredGlobally ? static_cast<CAppData&>(CAppDataGlobal::instance())
                                           : static_cast<CAppData&>(CAppDataLocal::instance());
  const CString value = store.loadString(getWindowPositionKey(), CString());
  if (value.isEmpty())
    return nullptr;
  CPoint base;
  CViewRect monitor;
  if (parent != nullptr) {
    logAndRelease(parent->updateActualPos(true));
    base = parent->actualPos;
    if (!getMonitorRect(base, monitor))
      return nullptr;
  }
  // Exactly two integers; anything else is not a stored position.
  CStringArray parts;
  value.split(parts, ' ', true, true);
  if (parts.count() != 2)
    return nullptr;
  bool okX = false, okY = false;
  const int32_t sx = parts[0]->toInt(0, &okX);
  const int32_t sy = parts[1]->toInt(0, &okY);
  if (!okX || !okY)
    return nullptr;
  CPoint pos{double(sx), double(sy)};
  if (parent != nullptr) {
    const CViewArea::CScale& ps = parent->rootView->getArea().getScale();
    pos.x = pos.x * ps.invPixelRatio * ps.total + base.x;
    pos.y = pos.y * ps.invPixelRatio * ps.total + base.y;
  }
  CViewRect size;
  getWindowSize(size);
  if (parent == nullptr && !getMonitorRect(pos, monitor))
    return nullptr;
  requestedPos.x = std::max(std::min(monitor.x + monitor.width - size.width, pos.x), monitor.x);
  requestedPos.y = std::max(std::min(monitor.y + monitor.height - size.height, pos.y), monitor.y);
  if (CError* err = setRequestedPos(true, false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CWindowRenderer::saveWindowPosition() {
  if (!positionStored || !pointerMoved || rootView == nullptr)
    return;
  logAndRelease(updateActualPos(true));
  CPoint p = actualPos;
  if (CWindowRenderer* parent = getParentWindow(); parent != nullptr && parent->rootView != nullptr) {
    logAndRelease(parent->updateActualPos(true));
    const CViewArea::CScale& ps = parent->rootView->getArea().getScale();
    p.x = (p.x - parent->actualPos.x) * ps.pixelRatio * ps.invTotal;
    p.y = (p.y - parent->actualPos.y) * ps.pixelRatio * ps.invTotal;
  }
  CString value = CString::fromInt(CAttrValue::roundToInt(p.x));
  value += " ";
  value += CString::fromInt(CAttrValue::roundToInt(p.y));
  CAppData& store = positionStoredGlobally ? static_cast<CAppData&>(CAppDataGlobal::instance())
                                           : static_cast<CAppData&>(CAppDataLocal::instance());
  logAndRelease(store.saveString(getWindowPositionKey(), value, this));
}

CError* CWindowRenderer::constrainToScreen() {
  if (embedded)
    return nullptr;
  CViewRect s, c;
  if (!getScreenAndContentRect(s, c))
    return nullptr;
  if (c.width > kLargeWindowShare * s.width || c.height > kLargeWindowShare * s.height || c.width < 1.0 ||
      c.height < 1.0)
    return nullptr;
  if (c.y >= s.y && c.x + c.width - (s.x + s.width) <= kOffScreenShare * c.width &&
      c.y + c.height - (s.y + s.height) <= kOffScreenShare * c.height && c.x - s.x >= -kOffScreenShare * c.width)
    return nullptr;
  const double x = std::max(std::min(s.x + s.width - c.width, c.x), s.x);
  const double y = std::max(std::min(s.y + s.height - c.height, c.y), s.y);
  if (nearlyEqual(x, c.x) && nearlyEqual(y, c.y))
    return nullptr;
  requestedPos = CPoint{x, y};
  if (CError* err = setRequestedPos(true, false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

bool CWindowRenderer::getScreenAndContentRect(CViewRect& screen, CViewRect& content) {
  if (nativeWindow == nullptr)
    return false;
  double x = actualPos.x, y = actualPos.y;
  if (!nativeWindow->actualPosition(x, y)) {
    x = actualPos.x;
    y = actualPos.y;
  }
  const plat::CDisplay::CFrame& f = nativeWindow->frame();
  content = CViewRect{x, y, f.width, f.height};
  screen = CViewRect{};
  // The screen that holds most of the window, else the one under its centre.
  std::vector<plat::CDisplay::CScreen> screens;
  if (!plat::CDisplay::current().screens(screens) || screens.empty())
    return true;
  double best = 0.0;
  const plat::CDisplay::CScreen* chosen = nullptr;
  for (const plat::CDisplay::CScreen& sc : screens) {
    const double w = std::min(sc.frame.x + sc.frame.width, x + f.width) - std::max(sc.frame.x, x);
    const double h = std::min(sc.frame.y + sc.frame.height, y + f.height) - std::max(sc.frame.y, y);
    if (w > 0.0 && h > 0.0 && w * h > best) {
      best = w * h;
      chosen = &sc;
    }
  }
  plat::CDisplay::CScreen at;
  if (chosen == nullptr && plat::CDisplay::current().screenAt(x + f.width * 0.5, y + f.height * 0.5, at))
    chosen = &at;
  if (chosen != nullptr)
    screen = toRect(chosen->visible);
  return true;
}

bool CWindowRenderer::getMonitorRect(const CPoint& p, CViewRect& out) {
  std::vector<plat::CDisplay::CScreen> screens;
  if (!plat::CDisplay::current().screens(screens))
    return false;
  for (const plat::CDisplay::CScreen& sc : screens)
    if (sc.frame.contains(p.x, p.y)) {
      out = toRect(sc.visible);
      return true;
    }
  return false;
}

void CWindowRenderer::getMainScreenRect(CViewRect& out) {
  out = CViewRect{};
  std::vector<plat::CDisplay::CScreen> screens;
  if (!plat::CDisplay::current().screens(screens) || screens.empty())
    return;
  const auto main = std::find_if(screens.begin(), screens.end(), [](const auto& sc) { return sc.isMain; });
  out = toRect(main != screens.end() ? main->visible : screens.front().visible);
}

// ---------------------------------------------------------------- handlers

CError* CWindowRenderer::attrPosition(CAttrValue&) {
  requestedPos = CPoint{double(getAttrInt("x")), double(getAttrInt("y"))};
  if (CError* err = updateWindowBounds())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onContentReady() {
  if (CError* err = openWindow())
    return ORV_ERROR(err, getFullName());
  if (!embedded && ownWindow != nullptr && windowOpen) {
    ownWindow->map();
    ownWindow->raise();
  }
  if (CError* err = constrainToScreen())
    return ORV_ERROR(err, getFullName());
  // The hover follows the new window at once, with the buttons and keys
  // still held. The pointer did not move: the window's position is still
  // not worth storing.
  if (CWindowSharedData* shared = sharedData.get()) {
    CAttrMap data;
    pointerEventOf(data, shared->getHIDInfo());
    const bool moved = pointerMoved;
    CError* err = onMouseMove(data);
    pointerMoved = moved;
    if (err != nullptr)
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

CError* CWindowRenderer::onConstrainWindow() {
  if (CError* err = constrainToScreen())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onUpdateWindowBounds(CAttrMap& data) {
  if (CError* err = updateWindowBounds())
    return ORV_ERROR(err, getFullName());
  if (readEventBool(data, "is-winsize"))
    if (CError* err = constrainToScreen())
      return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onUpdateWindowOrigin() {
  if (CError* err = updateActualPos(false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::onUpdateActualPosTimer() {
  if (CError* err = updateActualPos(true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

} // namespace orv

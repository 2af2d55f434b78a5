#include "UI/CWindowRenderer.h"

#include <pthread.h>

#include <cmath>

#include "Audio/CAudioWrapper.h"
#include "Audio/CParamInterfaceClient.h"
#include "Audio/CParamInterfaceClientConnector.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CStartTime.h"
#include "Platform/CClock.h"
#include "Platform/CDisplay.h"
#include "Platform/CNativeWindow.h"
#include "UI/CGlobalSettings.h"
#include "UI/CIntervalTimer.h"
#include "UI/CKeyFocus.h"
#include "UI/CUpdateTimer.h"
#include "UI/CWindowContent.h"
#include "UI/CView.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CWindowSharedData.h"

namespace orv {

namespace {

// Steps of getRootWindow before it gives up on a chain that names itself.
constexpr int32_t kMaxWindowChain = 256;

} // namespace

CWindowRenderer::CWindowRenderer() noexcept = default;

CWindowRenderer::~CWindowRenderer() {
  cancelDamage();
  // The process's key focus never keeps a freed window.
  CKeyFocus::instance().releaseWindow(this);
}

CWindowSharedData* CWindowRenderer::getSharedData() {
  return sharedData.get();
}

CError* CWindowRenderer::init() {
  if (CError* err = CObject::init())
    return ORV_ERROR(err, getFullName());
  const double seconds = CStartTime::secondsAt(plat::CClock::nowNanos());
  CString line("Open window on: ");
  line += CAttrValue::formatReal(seconds);
  line += " s";
  logWithName(line);
  globalSettings.init(this, CString("ui.global-settings"), CString(), nullptr, CString());
  sharedData.init(this, CString("ui.window-shared-data"), CString(), nullptr, CString());
  mainWindow = getAttrBool("is-main-window");

  rootView = dynamic_cast<CView*>(getParent());
  if (rootView == nullptr)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CWindow_init_NoRootView Unable to find root view.");
  if (CError* err = rootView->setAttrString(CString("window"), getFullName(), true))
    return ORV_ERROR(err, getFullName());
  if (CError* err = updateScale(true))
    return ORV_ERROR(err, getFullName());
  if (rootView->getSink() == nullptr) {
    ownSink = makeOwned<CWindowSink>(rootView, static_cast<CWindowSink::IOwner*>(this));
    ownSink->makeSectorMap(CView::kSectorMapScale, CView::kSectorWidth, CView::kSectorHeight);
    rootView->setWindowSink(ownSink.get());
  }
  auto* sink = dynamic_cast<CWindowSink*>(rootView->getSink());
  sectorMap = sink != nullptr ? sink->getSectorMap() : nullptr;
  if (sectorMap == nullptr)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CWindow_init_NoSectorMap Unable to find sector map.");
  uniqueName = rootView->getAttrString("unique-name");

  CWindowSharedData* shared = nullptr;
  if (CError* err = findObjectChecked(shared, sharedData.getPath()))
    return ORV_ERROR(err, getFullName());
  if (CError* err = shared->registerWindow(this))
    return ORV_ERROR(err, getFullName());

  const CObject* bridge = findEventBridge();
  if (bridge == nullptr || !pthread_equal(bridge->getOwnerThread(), pthread_self()))
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CWindow_init_NoEventBridge Unable to locate a suitable event bridge.");

  initialPos = CPoint{double(rootView->getAttrInt("window-x")), double(rootView->getAttrInt("window-y"))};
  if (CError* err = setAttrDouble(CString("x"), initialPos.x, false))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setAttrDouble(CString("y"), initialPos.y, false))
    return ORV_ERROR(err, getFullName());

  helperWindow = rootView->getAttrBool("is-helper-window");
  popupWindow = rootView->getAttrBool("is-popup-window");
  localPopup = rootView->getAttrBool("is-local-popup");
  if (popupWindow) {
    const CString& openerPath = rootView->getAttrString("opener");
    shared->setPopup(openerPath.isEmpty() ? nullptr : rootView->findObject(openerPath), this);
  }
  positionStored = rootView->getAttrBool("is-window-position-stored");
  positionStoredGlobally = rootView->getAttrBool("is-window-position-stored-globally");

  if (!mainWindow)
    return nullptr;
  // Messages the audio side queued for the editor so far arrive now.
  auto* client = dynamic_cast<CParamInterfaceClient*>(findObject(CString("ui.interface-client")));
  if (client != nullptr && client->getClientConnector() != nullptr)
    if (CError* err = client->getClientConnector()->poll())
      return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::postInit() {
  if (CError* err = CObject::postInit())
    return ORV_ERROR(err, getFullName());
  if (mainWindow)
    if (CWindowSharedData* shared = sharedData.get())
      shared->setMainWindow(this);
  return nullptr;
}

CError* CWindowRenderer::initChilds() {
  if (CError* err = CObject::initChilds())
    return ORV_ERROR(err, getFullName());
  autoClickTimer = deactivateTimer = renderTimer = nullptr;
  updateActualPosTimer = nullptr;
  if (rootView != nullptr && rootView->getAttrDouble("auto-click-timeout") > 0.0)
    if (CError* err = findObjectChecked(autoClickTimer, CString(".auto-click-timer")))
      return ORV_ERROR(err, getFullName());
  if (popupWindow)
    if (CError* err = findObjectChecked(deactivateTimer, CString(".deactivate-timer")))
      return ORV_ERROR(err, getFullName());
  if (CError* err = findObjectChecked(renderTimer, CString(".render-timer")))
    return ORV_ERROR(err, getFullName());
  if (CError* err = findObjectChecked(updateActualPosTimer, CString(".update-actual-pos-timer")))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CWindowRenderer::detach() {
  saveWindowPosition();
  // Unregistering releases the key focus.
  if (CWindowSharedData* shared = sharedData.get())
    logAndRelease(shared->unregisterWindow(this));
  else
    CKeyFocus::instance().releaseWindow(this);
  closeNativeWindow(false, true);
  // A window that failed half-way through its opening.
  destroyNativeWindow();
  // The views that go after the renderer find no seam.
  if (ownSink != nullptr) {
    if (rootView != nullptr && rootView->getSink() == ownSink.get())
      rootView->setWindowSink(nullptr);
    if (sectorMap == ownSink->getSectorMap())
      sectorMap = nullptr;
    ownSink.reset();
  }
  CObject::detach();
}

// ---------------------------------------------------------------- scale

double CWindowRenderer::backingFactor() noexcept {
  const double b = plat::CDisplay::current().backingFactor();
  return b > 0.01 && std::isfinite(b) ? b : 1.0;
}

double CWindowRenderer::visualScale() const {
  const CObject* root = getRoot();
  const double v = root != nullptr ? root->getAttrDouble("VisualScale") : 0.0;
  // 0, NaN, a negative or an infinite scale would place nothing.
  if (v > 0.0 && std::isfinite(v))
    return v;
  return CAudioWrapper::getUIScale();
}

void CWindowRenderer::queueRelayout(CView* view) {
  CViewAreaGraph* graph = view->getAreaGraph();
  if (graph == nullptr)
    return;
  // Sizes are pixels: every view of the window measures and places anew.
  graph->queueMeasure(&view->getArea());
  if (view == rootView)
    graph->queueChanged(&view->getArea());
  for (int32_t i = 0; i < view->getChildCount(); ++i)
    if (auto* child = dynamic_cast<CView*>(view->getChild(i)); child != nullptr && !child->isRootView())
      queueRelayout(child);
}

CError* CWindowRenderer::updateScale(bool initial) {
  if (rootView == nullptr)
    return nullptr;
  const double v = visualScale();
  const double b = backingFactor();
  const CObject* main = nullptr;
  if (CWindowSharedData* shared = sharedData.get())
    main = shared->getMainWindow();
  if (main == nullptr && mainWindow)
    main = this;
  const double e = main != nullptr && main->getAttrBool("is-retina-mode") ? 2.0 : b;
  const double f = v * e;
  CViewArea& area = rootView->getArea();
  if (!initial && e == area.getScale().pixelRatio && f == area.getScale().total)
    return nullptr;
  area.setScale(f, e);
  if (initial)
    return nullptr;
  if (CError* err = restoreWindowPosition())
    return ORV_ERROR(err, getFullName());
  queueRelayout(rootView);
  if (CError* err = rootView->updateLayout())
    return ORV_ERROR(err, getFullName());
  if (CError* err = updateWindowBounds())
    return ORV_ERROR(err, getFullName());
  rootView->invalidate();
  return nullptr;
}

// ---------------------------------------------------------------- windows

CWindowRenderer* CWindowRenderer::ofView(const CView* view) {
  const CView* root = view != nullptr ? view->getRootView() : nullptr;
  if (root == nullptr)
    return nullptr;
  return dynamic_cast<CWindowRenderer*>(root->findObject(root->getAttrString("window")));
}

CWindowRenderer* CWindowRenderer::getParentWindow() const {
  auto* p = dynamic_cast<CView*>(getParent());
  CView* q = p != nullptr ? p->getRootView() : nullptr;
  return ofView(q != nullptr ? dynamic_cast<CView*>(q->getParent()) : nullptr);
}

CWindowRenderer* CWindowRenderer::getRootWindow() {
  CWindowRenderer* w = this;
  for (int32_t i = 0; i < kMaxWindowChain; ++i) {
    CWindowRenderer* s = w->getParentWindow();
    if (s == nullptr || s == w)
      return w;
    w = s;
  }
  return w;
}

bool CWindowRenderer::getWindowOrigin(double& x, double& y) const {
  if (!windowOpen)
    return false;
  x = actualPos.x;
  y = actualPos.y;
  return true;
}

bool CWindowRenderer::refreshWindowOrigin(double& x, double& y) {
  if (!windowOpen)
    return false;
  getActualPos();
  return getWindowOrigin(x, y);
}

const CWindowRenderer::CPoint* CWindowRenderer::getActualPos() {
  if (!positionHeld)
    logAndRelease(updateActualPos(true));
  return &actualPos;
}

void CWindowRenderer::getWindowRect(CViewRect& out) {
  const CPoint* pos = getActualPos();
  out.x = pos->x;
  out.y = pos->y;
  getWindowSize(out);
}

void CWindowRenderer::getWindowSize(CViewRect& out) const {
  if (rootView == nullptr) {
    out.width = out.height = 0.0;
    return;
  }
  const CViewArea& area = rootView->getArea();
  out.width = area.getRect().width * area.getScale().invPixelRatio;
  out.height = area.getRect().height * area.getScale().invPixelRatio;
}

bool CWindowRenderer::getScreenFrame(double& x, double& y, double& width, double& height) {
  if (!windowOpen)
    return false;
  CViewRect r;
  getWindowRect(r);
  x = r.x;
  y = r.y;
  width = r.width;
  height = r.height;
  return true;
}

void CWindowRenderer::closeOnDeactivation() {
  if (rootView == nullptr || rootView->getAttrBool("is-close-on-deact-disabled"))
    return;
  CWindowSharedData* shared = sharedData.get();
  if (shared != nullptr && shared->getPopupWindow() == this)
    logAndRelease(runEvent(CString("close-window")));
}

// ---------------------------------------------------------------- handlers

CError* CWindowRenderer::attrIsRetinaMode(CAttrValue& value) {
  // The main window passes its mode on to every other window.
  CWindowSharedData* shared = sharedData.get();
  if (shared != nullptr && shared->getMainWindow() == this) {
    bool on = false;
    if (!value.getBool(on))
      on = false;
    const CStringArray names(shared->getWindowNames());
    for (int32_t i = 0; i < names.count(); ++i) {
      auto* other = dynamic_cast<CWindowRenderer*>(findObject(*names[i]));
      if (other == nullptr || other == this)
        continue;
      if (CError* err = other->setAttrInt(CString("is-retina-mode"), on ? 1 : 0, true))
        return ORV_ERROR(err, getFullName());
    }
  }
  if (CError* err = updateScale(false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CObject* CWindowRenderer::create() { return new CWindowRenderer(); }

void CWindowRenderer::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "is-retina-mode", CWindowRenderer, attrIsRetinaMode);
  ORV_BIND_ATTR(info, "x", CWindowRenderer, attrPosition);
  ORV_BIND_ATTR(info, "y", CWindowRenderer, attrPosition);
  ORV_BIND_EVENT(info, "activate-window", CWindowRenderer, onActivateWindow);
  ORV_BIND_EVENT(info, "auto-click-timer", CWindowRenderer, onAutoClickTimer);
  ORV_BIND_EVENT_DATA(info, "change-key-focus", CWindowRenderer, onChangeKeyFocus);
  ORV_BIND_EVENT(info, "close-app", CWindowRenderer, onCloseApp);
  ORV_BIND_EVENT(info, "close-window", CWindowRenderer, onCloseWindow);
  ORV_BIND_EVENT(info, "constrain-window", CWindowRenderer, onConstrainWindow);
  ORV_BIND_EVENT(info, "content-ready", CWindowRenderer, onContentReady);
  ORV_BIND_EVENT(info, "deactivate-timer", CWindowRenderer, onDeactivateTimer);
  ORV_BIND_EVENT(info, "deactivate-window", CWindowRenderer, onDeactivateWindow);
  ORV_BIND_EVENT_DATA(info, "drop-files", CWindowRenderer, onDropFiles);
  ORV_BIND_EVENT(info, "focus-lost", CWindowRenderer, onFocusLost);
  ORV_BIND_EVENT_DATA(info, "key-press", CWindowRenderer, onKeyPress);
  ORV_BIND_EVENT_DATA(info, "key-release", CWindowRenderer, onKeyRelease);
  ORV_BIND_EVENT(info, "minimize-window", CWindowRenderer, onMinimizeWindow);
  ORV_BIND_EVENT_DATA(info, "mouse-button", CWindowRenderer, onMouseButton);
  ORV_BIND_EVENT(info, "mouse-exit", CWindowRenderer, onMouseExit);
  ORV_BIND_EVENT_DATA(info, "mouse-move", CWindowRenderer, onMouseMove);
  ORV_BIND_EVENT_DATA(info, "mouse-wheel", CWindowRenderer, onMouseWheel);
  ORV_BIND_EVENT_DATA(info, "mouse-xbutton", CWindowRenderer, onMouseXButton);
  ORV_BIND_EVENT_DATA(info, "move-mouse-cursor", CWindowRenderer, onMoveMouseCursor);
  ORV_BIND_EVENT_DATA(info, "paint", CWindowRenderer, onPaint);
  ORV_BIND_EVENT(info, "perform-close-window", CWindowRenderer, onPerformClose);
  ORV_BIND_EVENT_DATA(info, "popup-changed", CWindowRenderer, onPopupChanged);
  ORV_BIND_EVENT(info, "popup-close", CWindowRenderer, onPopupClose);
  ORV_BIND_EVENT(info, "popup-position-timer", CWindowRenderer, onPopupPositionTimer);
  ORV_BIND_EVENT(info, "render-timer", CWindowRenderer, onRenderTimer);
  ORV_BIND_EVENT(info, "reset-auto-click", CWindowRenderer, onResetAutoClick);
  ORV_BIND_EVENT(info, "update-actual-pos-timer", CWindowRenderer, onUpdateActualPosTimer);
  ORV_BIND_EVENT(info, "update-pixel-size", CWindowRenderer, onUpdatePixelSize);
  ORV_BIND_EVENT_DATA(info, "update-window-bounds", CWindowRenderer, onUpdateWindowBounds);
  ORV_BIND_EVENT(info, "update-window-origin", CWindowRenderer, onUpdateWindowOrigin);
  ORV_BIND_EVENT_DATA(info, "update-window-scale", CWindowRenderer, onUpdateWindowScale);
  ORV_BIND_EVENT(info, "wrap-around-mouse-cursor", CWindowRenderer, onWrapAroundMouseCursor);
}

} // namespace orv

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Core/CObject.h"
#include "Core/COwnedPtr.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "Other/CIntRect.h"
#include "Other/CLinearBitmap.h"
#include "Platform/CDisplay.h"
#include "Platform/CSpinLock.h"
#include "UI/CSector.h"
#include "UI/CViewRect.h"
#include "UI/CWindowSink.h"
#include "UI/IKeyFocusWindow.h"
#include "UI/IWindowHitArea.h"

namespace orv {

namespace plat {
class CNativeWindow;
}

class CAttrMap;
class CAttrValue;
class CClassInfo;
class CError;
class CGlobalSettings;
class CHIDInfo;
class CIntervalTimer;
class CSectorMap;
class CUpdateTimer;
class CView;
class CWindowContent;
class CWindowSharedData;
class IHostWindow;

// "ui:window-renderer": one window of the interface, the child
// "window-renderer" of its root view. It draws nothing itself: it ties the
// root view to a native window, reaches the root view's sector map, registers
// the window with the interface's shared data ("ui.window-shared-data"),
// keeps the window's scale record and takes the native input as named window
// events. The window opens on "content-ready" once the root view has a size.
//
//   <ui:view name="win" width="300" height="200">
//     <ui:window-renderer name="window-renderer" fps="40">
//       <ui:update-timer name="render-timer" order-asc="1000" fps="{*/^ fps}"/>
//       <ui:interval-timer name="update-actual-pos-timer" interval="0.3"/>
//     </ui:window-renderer>
//   </ui:view>
class CWindowRenderer : public CObject,
                        public IWindowHitArea,
                        public IKeyFocusWindow,
                        private CWindowSink::IOwner {
public:
  // A screen position in points.
  struct CPoint {
    double x = 0.0;
    double y = 0.0;
  };

  CWindowRenderer() noexcept;
  ~CWindowRenderer() override;

  // Links the root view, its sector map and the shared data; the three
  // failures are "Unable to find root view.", "Unable to find sector map."
  // and "Unable to locate a suitable event bridge.". A root view without a
  // window seam gets a CWindowSink from it, kept until the detach.
  [[nodiscard]] CError* init() override;
  // A main window becomes the shared data's main window.
  [[nodiscard]] CError* postInit() override;
  // Finds the timers among the children.
  [[nodiscard]] CError* initChilds() override;
  // Leaves the shared data's windows, then the tree.
  void detach() override;

  // Recomputes the scale record of the root view's layout: pixel ratio e
  // (2 when the main window has "is-retina-mode", else the display's backing
  // factor) and total scale f = visual scale x e. Not initial: nothing
  // happens when e and f are unchanged; otherwise the layout runs and the
  // root view is redrawn.
  [[nodiscard]] CError* updateScale(bool initial);
  // The pointer factor; always 1.
  double getScale() const noexcept { return 1.0; }
  // The window renderer the view's root view names in "window"; null when none.
  static CWindowRenderer* ofView(const CView* view);
  // The top window of the chain of windows opened from each other; this
  // window when there is none above it.
  CWindowRenderer* getRootWindow();
  // The window of the view whose child object the root view is; null when
  // any link is missing.
  CWindowRenderer* getParentWindow() const;
  // The window's screen position in points, refreshed from the native window
  // (not while a routed pointer event holds the one it read).
  const CPoint* getActualPos();
  // x, y the actual position, width and height the root view's size in points.
  void getWindowRect(CViewRect& out);
  // Width and height only; x and y are left as they are.
  void getWindowSize(CViewRect& out) const;
  // The current popup window closes itself, unless its root view has
  // "is-close-on-deact-disabled"; errors are logged.
  void closeOnDeactivation();

  // The window's frame in screen points while it is open, for hit tests.
  bool getScreenFrame(double& x, double& y, double& width, double& height) override;
  CSectorMap* getHitSectorMap() override { return sectorMap; }

  CView* getRootView() const noexcept { return rootView; }
  CSectorMap* getSectorMap() const noexcept { return sectorMap; }
  const CString& getUniqueName() const noexcept { return uniqueName; }
  bool isMainWindow() const noexcept { return mainWindow; }
  bool isPopupWindow() const noexcept { return popupWindow; }
  bool isLocalPopup() const noexcept { return localPopup; }
  bool isHelperWindow() const noexcept { return helperWindow; }
  bool isWindowOpen() const noexcept { return windowOpen; }
  bool isPositionStored() const noexcept { return positionStored; }
  bool isPositionStoredGlobally() const noexcept { return positionStoredGlobally; }
  const CPoint& getInitialPos() const noexcept { return initialPos; }
  const CPoint& getRequestedPos() const noexcept { return requestedPos; }
  CUpdateTimer* getAutoClickTimer() const noexcept { return autoClickTimer; }
  CUpdateTimer* getDeactivateTimer() const noexcept { return deactivateTimer; }
  CUpdateTimer* getRenderTimer() const noexcept { return renderTimer; }
  CIntervalTimer* getUpdateActualPosTimer() const noexcept { return updateActualPosTimer; }
  CWindowSharedData* getSharedData();

  // ---------------------------------------------------------------- native window and placement
  // (CWindowRendererWindows.cpp)
  //
  // Positions are top-left screen points; sizes are points, the root view's
  // pixels times 1 / e.

  // The native frame in whole points.
  struct CNativeFrame {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const CNativeFrame&) const noexcept = default;
  };

  // Opens the native window once the children are initialised and the root
  // view is at least 1 x 1 pixel; an open window only follows its bounds.
  [[nodiscard]] CError* openWindow();
  // Places the window again (centred at its parent, aligned anew, or
  // flipped above its opener) and brings the native frame up to date.
  [[nodiscard]] CError* updateWindowBounds();
  // The native frame the present layout asks for; an embedded window's
  // position is 0, 0.
  CNativeFrame computeNativeFrame() const;
  // Reads where the native window is. Not quiet: the requested position
  // becomes the actual one and "actual-x", "actual-y", "x", "y" are set
  // (queued), with or without a native window.
  [[nodiscard]] CError* updateActualPos(bool quiet);
  // Gives the native window the root view's size (and an own window the
  // requested position); the host is asked to resize for an embedded one.
  void applyWindowSize();
  // The host gave its window this size in device pixels (its answer to a
  // resize, or a resize of its own): an open embedded window takes it. The
  // content keeps its size and the native frame stays the one the content
  // asked for, so a host that gives another size than asked is not asked
  // again until the content changes. Nothing for own windows, before the
  // window opens, or for a size X cannot take (1 to 32767 pixels each way).
  void takeHostSize(int32_t pixelWidth, int32_t pixelHeight);
  // The requested position from "window-alignment" and the anchor; "cursor"
  // puts the window beside the mouse. "Invalid window alignment '%1'" for
  // any other name.
  [[nodiscard]] CError* createWindow();
  // A popup that would reach below its screen opens above its opener.
  [[nodiscard]] CError* flipAboveOpener();
  // Applies the position stored under the window's "winpos-" key, clamped to
  // its monitor; text other than two integers is ignored.
  [[nodiscard]] CError* restoreWindowPosition();
  // Stores the position (relative to the parent window, at its visual
  // scale) once the pointer moved in the window.
  void saveWindowPosition();
  // Moves a window that lies mostly off its screen's visible frame back.
  [[nodiscard]] CError* constrainToScreen();
  // S: the visible frame of the window's screen (zeros without one); C: the
  // window's content on the screen. False while there is no native window.
  bool getScreenAndContentRect(CViewRect& screen, CViewRect& content);
  // The visible frame of the first screen whose frame holds the point.
  static bool getMonitorRect(const CPoint& p, CViewRect& out);
  // The visible frame of the main screen; zeros when there is none.
  static void getMainScreenRect(CViewRect& out);
  // The key of the stored position: "winpos-", the parent window's id and
  // "-" when there is a parent window, then the own "window-position-id".
  CString getWindowPositionKey() const;
  // The window's mouse-move and mouse-wheel events mark the pointer moved.
  void markPointerMoved() noexcept { pointerMoved = true; }
  // The native window while open; the own window is null for an embedded one.
  plat::CNativeWindow* getNativeWindow() const noexcept { return nativeWindow.get(); }
  plat::CNativeWindow* getOwnWindow() const noexcept { return ownWindow; }
  // What turns the native window's input into window events; null while
  // the window is not open.
  CWindowContent* getContentView() const noexcept { return contentView.get(); }
  IHostWindow* getHostWindow() const noexcept { return hostWindow; }
  bool isEmbedded() const noexcept { return embedded; }
  const CNativeFrame& getNativeFrame() const noexcept { return nativeFrame; }
  bool isWindowSizePending() const noexcept { return windowSizePending; }
  int32_t getPaintCount() const noexcept { return paintCount; }

  // Attribute handlers.
  [[nodiscard]] virtual CError* attrIsRetinaMode(CAttrValue& value);
  [[nodiscard]] virtual CError* attrPosition(CAttrValue& value);
  // Window events.
  [[nodiscard]] virtual CError* onActivateWindow();
  [[nodiscard]] virtual CError* onAutoClickTimer();
  [[nodiscard]] virtual CError* onChangeKeyFocus(CAttrMap& data);
  [[nodiscard]] virtual CError* onCloseApp();
  [[nodiscard]] virtual CError* onCloseWindow();
  [[nodiscard]] virtual CError* onConstrainWindow();
  [[nodiscard]] virtual CError* onContentReady();
  [[nodiscard]] virtual CError* onDeactivateTimer();
  [[nodiscard]] virtual CError* onDeactivateWindow();
  [[nodiscard]] virtual CError* onDropFiles(CAttrMap& data);
  [[nodiscard]] virtual CError* onFocusLost();
  [[nodiscard]] virtual CError* onKeyPress(CAttrMap& data);
  [[nodiscard]] virtual CError* onKeyRelease(CAttrMap& data);
  [[nodiscard]] virtual CError* onMinimizeWindow();
  [[nodiscard]] virtual CError* onMouseButton(CAttrMap& data);
  [[nodiscard]] virtual CError* onMouseExit();
  [[nodiscard]] virtual CError* onMouseMove(CAttrMap& data);
  [[nodiscard]] virtual CError* onMouseWheel(CAttrMap& data);
  [[nodiscard]] virtual CError* onMouseXButton(CAttrMap& data);
  [[nodiscard]] virtual CError* onMoveMouseCursor(CAttrMap& data);
  [[nodiscard]] virtual CError* onPaint(CAttrMap& data);
  [[nodiscard]] virtual CError* onPerformClose();
  [[nodiscard]] virtual CError* onPopupChanged(CAttrMap& data);
  [[nodiscard]] virtual CError* onPopupClose();
  [[nodiscard]] virtual CError* onPopupPositionTimer();
  [[nodiscard]] virtual CError* onRenderTimer();
  [[nodiscard]] virtual CError* onResetAutoClick();
  [[nodiscard]] virtual CError* onUpdateActualPosTimer();
  [[nodiscard]] virtual CError* onUpdatePixelSize();
  [[nodiscard]] virtual CError* onUpdateWindowBounds(CAttrMap& data);
  [[nodiscard]] virtual CError* onUpdateWindowOrigin();
  [[nodiscard]] virtual CError* onUpdateWindowScale(CAttrMap& data);
  [[nodiscard]] virtual CError* onWrapAroundMouseCursor();

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  // --- the render pass (CWindowRendererPaint.cpp)
  // The layout brought up to date, then the views' redraw requests into
  // the sector map (whole areas, or their pending rectangles).
  [[nodiscard]] CError* prepareDirtyAreas();
  // The pixel rectangle times the factors, in points, joins the window's
  // damage, painted once at the end of the main loop's turn; less than a
  // point in either direction adds nothing.
  void invalidateNativeRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t sx, int32_t sy);
  // The sector's clip (its dirty part when its cache is valid) and paint
  // list; each view is prepared once per paint. Main thread.
  void prepareSector(CSector& sector);
  // Renders the last sector of the render queue; true when more were
  // queued behind it. Any thread of the paint.
  bool renderNextSector();
  // Paints the sector's list: the valid cache restored under the clip,
  // static views not repainted where a later opaque static view hides them
  // (up to the next dynamic view), the static views below the first
  // dynamic one kept in the cache.
  void renderSector(CSector& sector);
  // Appends the parts of a outside b: left, right, top, bottom; a itself
  // when they do not overlap.
  static void subtractRect(const CIntRect& a, const CIntRect& b, CSector::CRectList& out);
  // The damage waiting for its paint, in points; empty when none.
  const CIntRect& getDamage() const noexcept { return damage; }
  // Paints use exactly count worker threads (image preparation at most
  // that many); below 0 the processors online and the work decide.
  static void setForcedWorkers(int32_t count) noexcept;
  static int32_t getForcedWorkers() noexcept;
  // Where the last paint's time went, in nanoseconds: the layout, the
  // dirty areas and the sectors' preparation; the sprites made; the sectors
  // rendered; the present. The workers it used.
  struct CPaintTimes {
    int64_t prepare = 0;
    int64_t images = 0;
    int64_t render = 0;
    int64_t present = 0;
    int32_t workers = 0;
  };
  const CPaintTimes& getPaintTimes() const noexcept { return paintTimes; }

private:
  static void paintDamage(void* self, int64_t arg);
  void cancelDamage() noexcept;
  // The sectors under r present their part of ri.
  void presentSectors(const CViewRect& r, const CIntRect& ri);
  // The native window the paint presents into; null when none.
  plat::CNativeWindow* paintWindow() const noexcept { return nativeWindow.get(); }
  // Taken by spinning on its try-lock; guards the render queue only.
  plat::CSpinLock queueLock;
  CIntRect damage;
  bool damagePosted = false;
  // The window's pixels as presented, for the native window's present.
  CLinearBitmap presented;
  CPaintTimes paintTimes;

private:
  bool getWindowOrigin(double& x, double& y) const override;
  bool refreshWindowOrigin(double& x, double& y) override;
  // The display's backing factor, 1 when it is not above 0.01.
  static double backingFactor() noexcept;
  // Queues every view of the window below view to be measured and placed.
  void queueRelayout(CView* view);
  // The visual scale: the interface root's "VisualScale", else the stored
  // interface scale.
  double visualScale() const;

  // Native window and placement (CWindowRendererWindows.cpp).
  [[nodiscard]] CError* createNativeWindow();
  void createTopWindow();
  // Logs why the display made no window.
  void noNativeWindow(const std::string& reason);
  [[nodiscard]] CError* createPopupPositionTimer();
  [[nodiscard]] CError* setRequestedPos(bool queuedX, bool queuedY);
  void destroyNativeWindow();
  void logWithName(const CString& text);
  // The kind of native window the root view asks for.
  plat::CDisplay::EWindowKind windowKind() const;

  std::unique_ptr<plat::CNativeWindow> nativeWindow;
  // nativeWindow when it is a top-level window of its own.
  plat::CNativeWindow* ownWindow = nullptr;
  std::unique_ptr<CWindowContent> contentView;
  CPoint openerPos;
  IHostWindow* hostWindow = nullptr;
  double autoClickDue = 0.0;
  CUpdateTimer* autoClickTimer = nullptr;
  CNativeFrame nativeFrame;
  CUpdateTimer* deactivateTimer = nullptr;
  bool layerBackingRequest = true;
  bool windowSizePending = false;
  CTarget<CGlobalSettings*> globalSettings;

public:
  // Written by the window's text views, read by "focus-lost".
  double focusLossGuardTime = 0.0;

private:
  bool pointerMoved = false;
  bool helperWindow = false;
  bool embedded = false;
  bool localPopup = false;
  bool mainWindow = false;
  bool pointerInside = false;
  bool popupWindow = false;
  bool closePerformed = false;
  bool windowOpen = false;
  bool positionStored = false;
  bool positionStoredGlobally = false;
  int32_t paintCount = 0;
  CUpdateTimer* renderTimer = nullptr;
  CView* rootView = nullptr;
  CSectorMap* sectorMap = nullptr;
  CString uniqueName;
  CIntervalTimer* updateActualPosTimer = nullptr;
  CPoint actualPos;
  CPoint initialPos;
  CPoint requestedPos;
  CTarget<CWindowSharedData*> sharedData;
  // The root view's seam when the renderer made it.
  COwnedPtr<CWindowSink> ownSink;
  // --- key routing (CWindowRendererKeys.cpp)
public:
  // The code a key reaches the key-focus view with: with ctrl (the Control
  // key) A, X, C, V, Z, Y (either case) become select all, cut, copy, paste,
  // undo and redo (Shift+Z redo), the editing keys Delete, Backspace, Home,
  // End, Left and Right stay, and every other key gives 0; shift turns undo
  // into redo. 0 for the codes never delivered.
  static int32_t commandCodeOf(int32_t code, bool ctrl, bool shift) noexcept;
  // "key-press" (press) or "key-release" to the key-focus view, with
  // "is-alt", "is-ctrl", "is-shift" and "keycode" as commandCodeOf gives it;
  // nothing when the code is 0, or the view is missing or disabled (itself
  // or an ancestor). The view's error is passed on.
  [[nodiscard]] CError* handleKey(CAttrMap& data, bool press);
  // The key-focus holder's requests: the native window takes the display's
  // keyboard focus (unless it holds it already) or gives it back (to the
  // host's window, or its opener's).
  void takeNativeFocus() override;
  void releaseNativeFocus() override;

private:
  // The modifiers into the shared data's input state, then handleKey unless
  // the window is "is-blocked".
  [[nodiscard]] CError* routeKey(CAttrMap& data, bool press);

public:
  // --- window events (CWindowRendererEvents.cpp)
  // The native window's end: a hidden cursor is shown, the key focus leaves
  // a window that is not a helper, the native window is destroyed (or the
  // child taken out of the host's window) without a "close-window" coming
  // back, and the window is closed until a "content-ready" opens it anew.
  // unhookTimers: the auto-click, deactivate and render timers are no longer
  // heard and forgotten. detaching: the renderer's detach, which released
  // the key focus and stored the position already, so neither is done
  // again. Nothing when the window is not open.
  void closeNativeWindow(bool unhookTimers, bool detaching = false);
  // Where the opener's window was at the last popup-position tick; both 0:
  // none recorded.
  const CPoint& getOpenerPos() const noexcept { return openerPos; }
  // The next paint asks for the layer anew.
  bool isLayerBackingRequested() const noexcept { return layerBackingRequest; }

private:
  // The shared data, or the object model's error for its name.
  [[nodiscard]] CError* findSharedData(CWindowSharedData*& out);

public:
  // --- mouse routing (CWindowRendererMouse.cpp)
  // The host's wheel: one "mouse-wheel" of this window at the input state's
  // position, "delta" -1 when down, else +1; an error is logged. Always true.
  bool onHostWheel(bool down);
  bool isPointerInside() const noexcept { return pointerInside; }
  bool isPointerMoved() const noexcept { return pointerMoved; }
  double getAutoClickDue() const noexcept { return autoClickDue; }

private:
  // The view event data "x", "y" of the input state's position for view:
  // (pointer - its window's actual position) x pixel ratio - its position.
  static void setViewPointer(CAttrMap& out, CView* view);
  // The data of a window pointer event at the input state: "x", "y", the
  // held buttons and the modifiers.
  static void pointerEventOf(CAttrMap& out, const CHIDInfo& hid);
  // The window of the view is missing or blocked behind a modal window.
  static bool isBlockedWindow(const CWindowRenderer* window);

  // For a routed pointer event's scope, after its first read: getActualPos
  // keeps the position read, in place of a display round trip per look-up.
  class CHeldPosition {
  public:
    explicit CHeldPosition(CWindowRenderer& w) noexcept : window(w), was(w.positionHeld) { w.positionHeld = true; }
    ~CHeldPosition() { window.positionHeld = was; }
    CHeldPosition(const CHeldPosition&) = delete;
    CHeldPosition& operator=(const CHeldPosition&) = delete;

  private:
    CWindowRenderer& window;
    bool was;
  };
  bool positionHeld = false;
};

} // namespace orv

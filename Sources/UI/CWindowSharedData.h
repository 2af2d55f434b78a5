#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "Core/CTarget.h"
#include "Core/CWorkerThread.h"
#include "Other/CSpriteBlit.h"
#include "Platform/CSpinLock.h"
#include "UI/CHIDInfo.h"
#include "UI/IUpdateTimerHost.h"
#include "UI/IWindowCloser.h"
#include "UI/IWindowOpener.h"

namespace orv {

class CAttrMap;
class CClassInfo;
class CColor;
class CError;
class CImageLayerData;
class CUpdateTimer;
class CUpdateTimerGroup;
class CView;

// "ui:window-shared-data", at "ui.window-shared-data": what the windows of
// one interface share. It holds names, never pointers, of the windows and
// views it does not own, and resolves a name each time it needs the object,
// so an object that went away is simply no longer found.
//
// A window is a window renderer (tag "ui:window-renderer", its parent its
// root view); it is handled here as an object, so this class needs nothing
// of the renderer's own. Windows register in
// their init and unregister in their detach; each change recomputes the
// root views' "is-blocked": with a modal root view registered, the last
// modal window and the windows under its root view are unblocked, every
// other window blocked.
//
// It keeps the key focus (and hands its window to the process's CKeyFocus),
// the hint shown in a window's status object, the chain of views the mouse
// is over (innermost first, each followed by its parent views) with their
// enter and exit events, the balance of cursor hides, the input state and
// the interface clock that every view reads once per render step. Windows
// close and open through its children "window-closer" and "window-opener".
//
// The update-timer groups: one child "group-timer" per interval, made from
// the run-time template "ui:update-timer-group" for the first timer of that
// interval and destroyed when its last timer leaves. A group that empties
// inside its own tick cycle is forgotten at once and destroyed at the end
// of the main loop's turn.
//
// Image preparation: while views prepare their drawing, each sprite they
// ask for is a request record from a pool of this class (takeRequest) that
// requestSprite fills at once or queues under the layer and display scale;
// prepareImages, at the start of a paint, resamples every queued layer once
// per scale, on worker threads when the work is large enough, and fills the
// queued records. Records stay valid until a view takes them anew, so the
// paint that follows draws from them.
class CWindowSharedData : public CObject, public IUpdateTimerHost {
public:
  CWindowSharedData() noexcept = default;
  ~CWindowSharedData() override;

  // The closer and opener links; the clock.
  [[nodiscard]] CError* initChilds() override;
  // A group that leaves by any route is forgotten.
  void removeChild(CObject* child) override;

  [[nodiscard]] CError* addUpdateTimer(CUpdateTimer* timer) override;
  void removeUpdateTimer(CUpdateTimer* timer) override;

  // The group of that interval, null when none.
  CUpdateTimerGroup* findTimerGroup(int32_t intervalMs) const noexcept;
  int32_t timerGroupCount() const noexcept { return int32_t(timerGroups.count()); }
  // Groups emptied during their cycle, waiting for the turn's end.
  int32_t deadGroupCount() const noexcept { return deadGroups.count(); }

  // --- windows
  // Appends the window's name, then updateWindowBlocking; the name stays
  // when that fails. Anything but a window renderer is refused.
  [[nodiscard]] CError* registerWindow(CObject* window);
  // Forgets the first entry of the window's name (none: nothing), then
  // updateWindowBlocking. The main window that leaves clears the main
  // window's name. Null does nothing.
  [[nodiscard]] CError* unregisterWindow(CObject* window);
  // "is-blocked" on the root view of every registered window, in order;
  // the first error stops it (the windows before keep their new value).
  // Then the hint source and the mouse-over are cleared.
  [[nodiscard]] CError* updateWindowBlocking();
  // The registered windows' full names in registration order.
  const CStringArray& getWindowNames() const noexcept { return windows; }

  void setMainWindow(CObject* window);
  CObject* getMainWindow() const;
  // The popup and the object that opened it; null clears either.
  void setPopup(CObject* opener, CObject* popup);
  CObject* getPopupWindow() const;
  CView* getPopupRootView() const;
  const CString& getPopupOpenerName() const noexcept { return popupOpener; }
  // The window of the last mouse button event.
  void setPressWindow(CObject* window);
  CObject* getPressWindow() const;

  // The first registered window whose root view's "unique-name" is text;
  // names that find no window are skipped.
  CObject* findWindowByUniqueName(const CString& text) const;
  // Asks the window and every window under its root view to close through
  // the closer, modal windows first, the newest first within each kind.
  [[nodiscard]] CError* closeWindow(CObject* window);
  // The opener's waitOpen with the same arguments.
  [[nodiscard]] CError* openWindow(const CString& owner, const CString& templateName, const CString& childName,
                                   const CAttrMap& params, const CString& waitFor, bool showErrors);

  // --- key focus, hint, mouse-over
  // The view takes the key focus ("focus" with "is-tab"), the one that had
  // it gets "blur" when it is enabled and its window registered. A view that
  // is not focusable or not enabled (or null) clears the focus. The names
  // change before the events run. The focused view again only asks for the
  // display's focus again.
  [[nodiscard]] CError* setKeyFocus(CView* view, bool isTab);
  CView* getKeyFocusView() const;
  const CString& getKeyFocusWindowName() const noexcept { return keyFocusWindow; }
  // The view whose hint shows (null: none) in the window's status object
  // (null: the view's window, else the window last used).
  [[nodiscard]] CError* setHintSource(CView* view, CObject* window);
  // Sets the status object's "title" (the object at the root view's
  // "window-status-path", the root view itself without one) to the hint of
  // the hint view or its nearest parent view with one.
  [[nodiscard]] CError* setHintView();
  // The innermost view under the mouse (null: none). Views that join the
  // chain get "mouse-enter" when enabled, those that leave "mouse-exit",
  // the outer ones "mouse-top-exit", the old and new innermost views
  // "mouse-exit-top" and "mouse-enter-top". A call made by one of these
  // handlers is carried out when the running update ends, the latest only.
  [[nodiscard]] CError* updateMouseOver(CView* view);
  const CStringArray& getMouseOverChain() const noexcept { return mouseOverChain; }

  // The view under the input state's mouse position: in the current popup
  // when the mouse is within its frame, else in the window unless that is
  // null or blocked; null outside the window's inner borders (strictly
  // inside only) or when the window offers no hit area. The flags go to
  // the sector map's viewAt.
  CView* viewAtMouse(CObject* window, bool forHint, bool skipClickThrough) const;

  // --- cursor
  // Nested hides (false) and shows (true): the display hides the cursor at
  // the first hide and shows it when every hide is matched. A show without
  // a hide is logged and returns false.
  bool showCursor(bool show);
  // Shows a hidden cursor whatever the count (a window closing), logged.
  void showCursorForced();

  // --- input state and clock
  CHIDInfo& getHIDInfo() noexcept { return hidInfo; }
  const CHIDInfo& getHIDInfo() const noexcept { return hidInfo; }
  // The interface clock: seconds since the library started, as of the last
  // updateTime (or initChilds).
  double getTime() const noexcept { return time; }
  void updateTime() noexcept;
  static double now() noexcept;

  // A window renderer's root view: its parent, when that is a view.
  static CView* rootViewOf(const CObject* window) noexcept;
  static bool isWindow(const CObject* object) noexcept;
  static constexpr char kWindowTag[] = "ui:window-renderer";

  // --- image preparation
  // A sprite request: the blit a view draws from, then what filling it
  // needs once its layer is ready. The blit's link chains the pool's lists.
  struct CSpriteRequest : CSpriteBlit {
    double opacity = 0.0;
    const CColor* color = nullptr;
    uint8_t ignoreColorOpacity = 0;
  };
  // The requests of one display scale waiting for their layers, ordered by
  // address, with their records in request order (the copies made are kept
  // by the layers). Work A estimates the output pixels, work B the bytes
  // touched by resampling.
  struct CPrepareEntry : COrvMemAllocator {
    double scale = 1.0;
    CMap<const CImageLayerData*, CArray<CSpriteRequest*, 8>> pending;
    int64_t workA = 0;
    int64_t workB = 0;
  };
  // One preparation job on a worker thread: prepareNext of its entry until
  // nothing is left.
  class CPrepareThread : public CWorkerThread {
  public:
    CPrepareThread(CWindowSharedData* owner, CPrepareEntry* entry) noexcept : owner(owner), entry(entry) {}
    [[nodiscard]] CError* process() noexcept override;

  private:
    CWindowSharedData* owner;
    CPrepareEntry* entry;
  };

  static constexpr int32_t kRequestPageSize = 2048;

  // A free record, put in use until the next prepareImages; the pool grows
  // by a page when none is free.
  CSpriteRequest* takeRequest();
  // Fills r at once (an encoded layer, or one already prepared at scale)
  // or queues it and adds to the scale's work estimate. Main thread, while
  // no preparation runs.
  void requestSprite(CSpriteRequest& r, const CImageLayerData* layer, const CColor* color, bool ignoreColorOpacity,
                     double opacity, double scale);
  // Prepares every queued layer, scale by scale in the order of their
  // first request, with at most maxThreads worker threads beside this one;
  // then every record handed out is free again.
  void prepareImages(int32_t maxThreads);
  // One pending layer of the entry and its records; true when more were
  // pending when it took this one. Any thread during prepareImages.
  bool prepareNext(CPrepareEntry& entry);
  // The worker threads for an entry's work, at most maxThreads and one less
  // than its layers: (35 A + 14 B) x 1.25e-6, rounded.
  static int32_t prepareThreadCount(int64_t workA, int64_t workB, int32_t maxThreads, int32_t layers) noexcept;
  // The entry of exactly that scale, null when none was requested.
  const CPrepareEntry* findPrepareEntry(double scale) const noexcept;
  int32_t prepareEntryCount() const noexcept { return prepareEntries.count(); }
  const CPrepareEntry* getPrepareEntry(int32_t index) const noexcept { return prepareEntries[index]; }
  int32_t requestPageCount() const noexcept { return requestPages.count(); }
  int32_t requestsInUse() const noexcept { return inUseCount; }

  // --- mouse routing (CWindowRendererMouse.cpp)
  // The button state machine of the interface: the button down ('L' 76,
  // 'R' 82, another button's number; '?' 63 when none), whether its press
  // was a simulated right click, the view that intercepts the pointer until
  // the next release and the view that took the last press. Views are held
  // by name; one that went away reads as null.
  static constexpr int32_t kNoButton = '?';
  int32_t getPressedButton() const noexcept { return pressedButton; }
  void setPressedButton(int32_t button) noexcept { pressedButton = button; }
  bool isRightClickSimulated() const noexcept { return rightClickSimulated; }
  void setRightClickSimulated(bool simulated) noexcept { rightClickSimulated = simulated; }
  CView* getCaptureView() const { return resolveView(captureView); }
  void setCaptureView(const CView* view);
  CView* getPressedView() const { return resolveView(pressedView); }
  void setPressedView(const CView* view);
  // The view that opened the current popup; null when none or not a view.
  CView* getPopupOpenerView() const { return resolveView(popupOpener); }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  void freePrepareState() noexcept;
  CPrepareEntry* entryForScale(double scale);
  static void destroyDeadGroups(void* self, int64_t arg);
  // The window renderer the full name denotes; null when the name is empty,
  // names nothing or names something else.
  CObject* resolveWindow(const CString& name) const;
  // The window renderer, or the object model's find or cast error.
  [[nodiscard]] CError* findWindowChecked(CObject*& out, const CString& name) const;
  CView* resolveView(const CString& name) const;
  // The key-focus view, null when the name now finds another object (the
  // focused one went away and a view of the same name took its place).
  CView* resolveKeyFocusView() const;
  // The window renderer the view's root view names in "window".
  CObject* windowOf(const CView* view) const;
  // The object, or the one the name finds when any object of the process
  // went away since the destroyed count was stamp.
  CObject* liveObject(CObject* object, const CString& name, uint64_t stamp) const;
  // Sends the mouse-over events; the first error ends it.
  // left: the old chain's views that leave, null where one stays or is
  // gone; entered: indices into the new chain.
  [[nodiscard]] CError* sendMouseOverEvents(CView* view, CObject* oldTop, const CStringArray& previous,
                                            const CArray<CObject*>& left, const CArray<int32_t>& entered);
  void logWithName(const char* text) const;

  CString pressedView;
  CString keyFocusView;
  // The serial of the view that took the focus.
  uint64_t keyFocusSerial = 0;
  CString keyFocusWindow;
  CMap<int32_t, CUpdateTimerGroup*> timerGroups;
  CArray<CUpdateTimerGroup*> deadGroups;
  CString hintView;
  CString hintWindow;
  CHIDInfo hidInfo;
  CStringArray mouseOverChain;
  // The chain's views, live while CObject's destroyed count is the stamp.
  CArray<CObject*> mouseOverViews;
  uint64_t mouseOverStamp = 0;
  CString captureView;
  uint8_t inMouseOverUpdate = 0;
  uint8_t mouseOverPending = 0;
  bool rightClickSimulated = false;
  int32_t pressedButton = '?';
  CString mainWindow;
  CString popupOpener;
  CString popupWindow;
  CString pendingMouseOverView;
  CString pressedWindow;
  double time = 0.0;
  CTarget<IWindowCloser*> closer;
  CTarget<IWindowOpener*> opener;
  CStringArray windows;

  // Guards the entries' maps while preparation threads run; held only for
  // map operations.
  plat::CSpinLock prepareLock;
  CArray<CPrepareEntry*, 8> prepareEntries; // owned
  CArray<CSpriteRequest*> requestPages;     // owned, kRequestPageSize each
  CSpriteRequest* freeHead = nullptr;
  CSpriteRequest* inUseHead = nullptr;
  CSpriteRequest* inUseTail = nullptr;
  int32_t inUseCount = 0;
};

} // namespace orv

#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "UI/IUpdateTimerHost.h"

namespace orv {

class CClassInfo;
class CError;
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
// The update-timer groups: one child "group-timer" per interval, made from
// the run-time template "ui:update-timer-group" for the first timer of that
// interval and destroyed when its last timer leaves. A group that empties
// inside its own tick cycle is forgotten at once and destroyed at the end
// of the main loop's turn.
class CWindowSharedData : public CObject, public IUpdateTimerHost {
public:
  CWindowSharedData() noexcept = default;
  ~CWindowSharedData() override;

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
  // when that fails.
  [[nodiscard]] CError* registerWindow(CObject* window);
  // Forgets the first entry of the window's name (none: nothing), then
  // updateWindowBlocking. The main window that leaves clears the main
  // window's name.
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

  // A window renderer's root view: its parent, when that is a view.
  static CView* rootViewOf(const CObject* window) noexcept;
  static bool isWindow(const CObject* object) noexcept;
  static constexpr char kWindowTag[] = "ui:window-renderer";

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  static void destroyDeadGroups(void* self, int64_t arg);
  // The window renderer the full name denotes; null when the name is empty,
  // names nothing or names something else.
  CObject* resolveWindow(const CString& name) const;
  // The window renderer, or the object model's find or cast error.
  [[nodiscard]] CError* findWindowChecked(CObject*& out, const CString& name) const;

  CString pressedView;
  CString keyFocusView;
  CString keyFocusWindow;
  CMap<int32_t, CUpdateTimerGroup*> timerGroups;
  CArray<CUpdateTimerGroup*> deadGroups;
  CString hintView;
  CString hintWindow;
  CStringArray mouseOverChain;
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
  CStringArray windows;
};

} // namespace orv

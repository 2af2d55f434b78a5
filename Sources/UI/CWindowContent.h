#pragma once

#include <string>
#include <vector>

#include "Platform/INativeWindowSink.h"

namespace orv {

class CAttrMap;
class CObject;

// The content of one native window: it turns the window's input records
// into the named window events of its window object (the window renderer)
// and runs them there, logging their errors. "paint" (window points,
// top-left origin), "mouse-button", "mouse-move", "mouse-wheel",
// "mouse-xbutton" and "mouse-exit" with the pointer in screen points, the
// buttons held and the modifiers; "key-press" through the key-focus holder;
// "update-pixel-size" on a new backing factor; "activate-window" and
// "deactivate-window" to the current popup as the host's top-level gains
// and loses the focus; "close-window" on a close
// request, and once when the native window goes away while still needed
// (detachWindow first when the window object destroys it itself). Main
// thread only; the window object may destroy the content from inside any
// event.
class CWindowContent final : public plat::INativeWindowSink {
public:
  // X buttons as the library names them.
  static constexpr int32_t kButtonLeft = 76;
  static constexpr int32_t kButtonRight = 82;
  static constexpr int32_t kButtonMiddle = 2;

  // window: the window object, not owned; null sends nothing.
  explicit CWindowContent(CObject* window) noexcept;
  ~CWindowContent() override;
  CWindowContent(const CWindowContent&) = delete;
  CWindowContent& operator=(const CWindowContent&) = delete;

  // The window object no longer needs "close-window" when the native window
  // ends: it is destroying that window itself.
  void detachWindow() noexcept { mNeedsClose = false; }
  bool needsClose() const noexcept { return mNeedsClose; }
  // Forgets the window object: nothing more is sent.
  void clearWindow() noexcept { mWindow = nullptr; }
  CObject* getWindow() const noexcept { return mWindow; }
  // The content of a window object; null when it has none.
  static CWindowContent* ofWindow(const CObject* window) noexcept;

  // A key as from the keyboard: no window holds the key focus → false (not
  // ours, the host keeps it); another window holds it → that window's
  // content takes it; this one → "key-press" for a press with a code
  // (releases and keys without a code send nothing). True when a window of
  // the interface holds the focus.
  bool handleKey(const plat::CKeyInput& input);
  // "drop-files": "count", "x", "y" (screen points) and the paths as "0",
  // "1", ... (no drops come from X; tests and hosts inject them).
  void dropFiles(const std::vector<std::string>& paths, double x, double y);

  void onMouseInput(plat::CNativeWindow& window, const plat::CMouseInput& input) override;
  void onKeyInput(plat::CNativeWindow& window, const plat::CKeyInput& input) override;
  void onExpose(plat::CNativeWindow& window, const plat::CDisplay::CFrame& area) override;
  void onDestroyed(plat::CNativeWindow& window) override;
  void onCloseRequest(plat::CNativeWindow& window) override;
  void onScaleChanged(plat::CNativeWindow& window, double backingFactor) override;
  // The host's top-level gained the focus ("activate-window") or lost it or
  // went unmapped ("deactivate-window"): told to the interface's current
  // popup window, when there is one.
  void onHostActivation(plat::CNativeWindow& window, bool active) override;

private:
  bool routeKey(const plat::CKeyInput& input, int32_t depth);
  // Runs the event on the window object and logs its error; the content
  // may be gone when it returns.
  void run(const char* name, CAttrMap& data);
  void run(const char* name);

  CObject* mWindow;
  bool mNeedsClose = true;
};

} // namespace orv

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/CDisplay.h"

namespace orv::plat {

class CNativeWindowHeadless;

// The display without an X server: a virtual pointer and modifiers, a
// backing factor and a screen list that tests set, and a cursor whose hides
// and shows are counted. The backing factor is returned as set (unclamped),
// so callers' guards can be tested. Its windows (CNativeWindowHeadless) are
// framebuffers: any parent id but 0 and the ids of destroyed host windows
// takes an embedded one, and the display keeps their stacking and the
// focus. Main thread only.
class CHeadlessDisplay final : public CDisplay {
public:
  // One main screen of 1440 x 900 points at factor 1, the pointer at (0, 0).
  CHeadlessDisplay();

  // The process's headless display, current while no other is installed.
  static CHeadlessDisplay& instance() noexcept;

  bool queryPointer(CPointerState& state) override;
  double backingFactor() override { return mBackingFactor; }
  bool screens(std::vector<CScreen>& out) override;
  void hideCursor() override;
  void showCursor() override;
  bool isCursorHidden() const noexcept override { return mCursorHidden; }
  // Puts the virtual pointer there and records the point.
  void warpPointer(double x, double y) override;
  // Defined with the headless window (CNativeWindowHeadless.cpp).
  std::unique_ptr<CNativeWindow> createEmbeddedWindow(uint64_t parentId, const CFrame& frame, INativeWindowSink* sink,
                                                      std::string& error) override;
  std::unique_ptr<CNativeWindow> createTopLevelWindow(const CWindowParams& params, INativeWindowSink* sink,
                                                      std::string& error) override;

  void setPointer(double x, double y) noexcept {
    mPointer.x = x;
    mPointer.y = y;
  }
  void setButtons(uint32_t buttons) noexcept { mPointer.buttons = buttons; }
  void setModifiers(uint32_t modifiers) noexcept { mPointer.modifiers = modifiers; }
  void setPointerState(const CPointerState& state) noexcept { mPointer = state; }
  const CPointerState& pointerState() const noexcept { return mPointer; }
  void setBackingFactor(double factor) noexcept { mBackingFactor = factor; }
  void setScreens(const std::vector<CScreen>& screens) { mScreens = screens; }
  // Sets the factor and tells every window of the display.
  void changeBackingFactor(double factor);
  // A failing display: queries answer false until cleared.
  void setUnreadable(bool unreadable) noexcept { mUnreadable = unreadable; }

  // What callers asked of it.
  int32_t pointerQueries() const noexcept { return mPointerQueries; }
  int32_t cursorHides() const noexcept { return mCursorHides; }
  int32_t cursorShows() const noexcept { return mCursorShows; }
  // Every warp since the reset, in order.
  const std::vector<CFrame>& warps() const noexcept { return mWarps; }

  // The host destroys its window: every embedded window in it is gone
  // (onDestroyed), and no new one can be made in it.
  void destroyHostWindow(uint64_t parentId);
  // The host window's top-level, for windows embedded in parentId (the
  // window itself unless set).
  void setHostTopLevel(uint64_t parentId, uint64_t topLevel);
  uint64_t hostTopLevel(uint64_t parentId) const;

  // The live windows in the order they were made.
  const std::vector<CNativeWindowHeadless*>& windows() const noexcept { return mWindows; }
  // The window of an id; null when there is none.
  CNativeWindowHeadless* window(uint64_t id) const noexcept;
  // The mapped top-level windows, bottom first.
  const std::vector<uint64_t>& stacking() const noexcept { return mStacking; }
  // The window holding the keyboard focus; 0 for the host's.
  uint64_t focusWindow() const noexcept { return mFocus; }
  // Windows made since the reset.
  int32_t windowsMade() const noexcept { return mWindowsMade; }

  // Back to the state of construction (tests); windows still alive stay.
  void reset();

  // For the windows: their place in the stacking and the focus.
  void windowMade(CNativeWindowHeadless& window);
  void windowMapped(CNativeWindowHeadless& window, bool raise);
  void windowRaised(CNativeWindowHeadless& window);
  void windowUnmapped(CNativeWindowHeadless& window);
  void windowFocused(CNativeWindowHeadless& window, bool focused);
  void windowGone(CNativeWindowHeadless& window);

private:
  CPointerState mPointer;
  double mBackingFactor = 1.0;
  std::vector<CScreen> mScreens;
  // x, y of each warp; width and height unused.
  std::vector<CFrame> mWarps;
  std::vector<CNativeWindowHeadless*> mWindows;
  std::vector<uint64_t> mStacking;
  std::vector<uint64_t> mDestroyedHosts;
  std::vector<std::pair<uint64_t, uint64_t>> mHostTopLevels;
  uint64_t mNextId = 0x400001;
  uint64_t mFocus = 0;
  int32_t mWindowsMade = 0;
  int32_t mPointerQueries = 0;
  int32_t mCursorHides = 0;
  int32_t mCursorShows = 0;
  bool mCursorHidden = false;
  bool mUnreadable = false;
};

} // namespace orv::plat

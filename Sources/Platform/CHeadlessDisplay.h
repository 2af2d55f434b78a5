#pragma once

#include <cstdint>
#include <vector>

#include "Platform/CDisplay.h"

namespace orv::plat {

// The display without an X server: a virtual pointer and modifiers, a
// backing factor and a screen list that tests set, and a cursor whose hides
// and shows are counted. The backing factor is returned as set (unclamped),
// so callers' guards can be tested. Main thread only.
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
  // A failing display: queries answer false until cleared.
  void setUnreadable(bool unreadable) noexcept { mUnreadable = unreadable; }

  // What callers asked of it.
  int32_t pointerQueries() const noexcept { return mPointerQueries; }
  int32_t cursorHides() const noexcept { return mCursorHides; }
  int32_t cursorShows() const noexcept { return mCursorShows; }

  // Back to the state of construction (tests).
  void reset();

private:
  CPointerState mPointer;
  double mBackingFactor = 1.0;
  std::vector<CScreen> mScreens;
  int32_t mPointerQueries = 0;
  int32_t mCursorHides = 0;
  int32_t mCursorShows = 0;
  bool mCursorHidden = false;
  bool mUnreadable = false;
};

} // namespace orv::plat

#include "Platform/CHeadlessDisplay.h"

#include <atomic>

namespace orv::plat {

namespace {
std::atomic<CDisplay*> gCurrent{nullptr};
}

// CDisplay's choice of display lives here, beside its fallback.
CDisplay& CDisplay::current() noexcept {
  CDisplay* display = gCurrent.load(std::memory_order_acquire);
  return display != nullptr ? *display : CHeadlessDisplay::instance();
}

void CDisplay::setCurrent(CDisplay* display) noexcept {
  gCurrent.store(display, std::memory_order_release);
}

CHeadlessDisplay& CHeadlessDisplay::instance() noexcept {
  static CHeadlessDisplay display;
  return display;
}

CHeadlessDisplay::CHeadlessDisplay() {
  reset();
}

bool CHeadlessDisplay::queryPointer(CPointerState& state) {
  ++mPointerQueries;
  if (mUnreadable)
    return false;
  state = mPointer;
  return true;
}

bool CHeadlessDisplay::screens(std::vector<CScreen>& out) {
  out.clear();
  if (mUnreadable)
    return false;
  out = mScreens;
  return !out.empty();
}

void CHeadlessDisplay::hideCursor() {
  ++mCursorHides;
  mCursorHidden = true;
}

void CHeadlessDisplay::showCursor() {
  ++mCursorShows;
  mCursorHidden = false;
}

void CHeadlessDisplay::warpPointer(double x, double y) {
  mPointer.x = x;
  mPointer.y = y;
  mWarps.push_back(CFrame{x, y, 0.0, 0.0});
}

void CHeadlessDisplay::reset() {
  mWarps.clear();
  mPointer = CPointerState{};
  mBackingFactor = 1.0;
  CScreen screen;
  screen.frame = CFrame{0.0, 0.0, 1440.0, 900.0};
  screen.visible = screen.frame;
  screen.isMain = true;
  mScreens.assign(1, screen);
  mPointerQueries = 0;
  mCursorHides = 0;
  mCursorShows = 0;
  mCursorHidden = false;
  mUnreadable = false;
  mDestroyedHosts.clear();
  mHostTopLevels.clear();
  mWindowsMade = 0;
}

} // namespace orv::plat

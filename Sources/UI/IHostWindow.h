#pragma once

#include <cstdint>

namespace orv {

// The host's window that the editor's main window lives in: what the
// interface root's "ParentWindow" points at while an editor view is
// attached. The view makes and owns it and stores it in "ParentWindow" as
// an IHostWindow* (setAttrPtr with static_cast<IHostWindow*>), so that the
// main window opens as a child of that window and asks the host for a new
// size through it. Main thread only.
class IHostWindow {
public:
  // The host's window the child goes into: the X window id (with the
  // headless display any id it accepts).
  virtual uint64_t getHostWindowId() const noexcept = 0;
  // The main window took this size in device pixels; the host is asked to
  // give its window the same (the VST3 frame's resizeView). False when the
  // host refused or cannot resize; the child keeps the new size either way.
  virtual bool requestHostResize(int32_t pixelWidth, int32_t pixelHeight) = 0;

protected:
  ~IHostWindow() = default;
};

} // namespace orv

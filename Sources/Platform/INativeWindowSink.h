#pragma once

#include "Platform/CDisplay.h"
#include "Platform/CKeyInput.h"
#include "Platform/CMouseInput.h"

namespace orv::plat {

class CNativeWindow;

// What a native window tells its owner. Every call comes on the main thread
// from inside the display (a drain of the X connection, or a test's
// injection); a sink may destroy the window or detach itself from inside a
// call, and the window calls nothing more after that.
class INativeWindowSink {
public:
  virtual ~INativeWindowSink() = default;

  virtual void onMouseInput(CNativeWindow& window, const CMouseInput& input) = 0;
  virtual void onKeyInput(CNativeWindow& window, const CKeyInput& input) = 0;
  // A part of the window must be drawn again: window points, top-left origin.
  virtual void onExpose(CNativeWindow& window, const CDisplay::CFrame& area) {
    (void)window;
    (void)area;
  }
  // The native window went away without being asked (the host destroyed
  // its window, or the connection broke); told once. The object stays and
  // may be destroyed from here.
  virtual void onDestroyed(CNativeWindow& window) { (void)window; }
  // The window manager asks to close the window (WM_DELETE_WINDOW).
  virtual void onCloseRequest(CNativeWindow& window) { (void)window; }
  // The display's backing factor changed; the window keeps its size in
  // points, its pixel size follows.
  virtual void onScaleChanged(CNativeWindow& window, double backingFactor) {
    (void)window;
    (void)backingFactor;
  }
  // The host's top-level window gained (true) or lost the focus, or was
  // unmapped (false).
  virtual void onHostActivation(CNativeWindow& window, bool active) {
    (void)window;
    (void)active;
  }
};

} // namespace orv::plat

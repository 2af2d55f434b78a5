#pragma once

namespace orv {

// What the key-focus holder asks of the window it gives the keyboard to: to
// take the display's keyboard focus for its native window, and to give it
// back when the window loses the key focus. Nothing while no native window
// is open.
class IKeyFocusWindow {
public:
  virtual void takeNativeFocus() = 0;
  virtual void releaseNativeFocus() = 0;

protected:
  ~IKeyFocusWindow() = default;
};

} // namespace orv

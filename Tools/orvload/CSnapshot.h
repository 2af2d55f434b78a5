#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvload {

// The X side of "orvload snapshot", on a connection of its own to
// $DISPLAY: the desktop scale set through Xft.dpi in the root's
// RESOURCE_MANAGER (the old text put back by the destructor), and a
// window's pixels read back with xcb_get_image as R, G, B bytes.
class CSnapshot {
public:
  CSnapshot() = default;
  ~CSnapshot();
  CSnapshot(const CSnapshot&) = delete;
  CSnapshot& operator=(const CSnapshot&) = delete;

  // False with the reason when $DISPLAY cannot be opened or has no such
  // screen.
  bool connect(std::string& error);
  // Xft.dpi 96 x scale, the other resource lines kept.
  bool setScale(double scale, std::string& error);
  // The window the plug-in made in host (its first child); host when it
  // has none.
  xcb_window_t pluginWindow(xcb_window_t host);
  // The window's pixels, R, G, B row by row; false with the reason (a
  // window not wholly on the screen cannot be read).
  bool read(xcb_window_t window, std::vector<uint8_t>& rgb, int32_t& width, int32_t& height, std::string& error);

private:
  xcb_connection_t* mConnection = nullptr;
  xcb_screen_t* mScreen = nullptr;
  std::string mOldResources;
  bool mHadResources = false;
  bool mChanged = false;
};

} // namespace orvload

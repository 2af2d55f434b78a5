#pragma once

#include <xcb/xcb.h>

#include <cstdint>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace orv::plat {

// The core keyboard's keymap of the X connection through xkbcommon-x11,
// read on the first key and again after a MappingNotify or on a new
// connection. A key event's keysym comes from its keycode and the event's
// own modifier and group state, so no XKB events are needed. Without the
// XKB extension every key gives keysym 0 (reported once). Main thread only.
class CXcbKeyboard {
public:
  static CXcbKeyboard& instance() noexcept;

  // The keysym of a key event on the connection; generation tells the
  // connections apart (CXcbDisplay::connectionCount).
  uint32_t keysym(xcb_connection_t* connection, int32_t generation, uint8_t keycode, uint16_t state);
  // The keymap is read again at the next key.
  void invalidate() noexcept { mStale = true; }

  CXcbKeyboard() noexcept = default;
  ~CXcbKeyboard();
  CXcbKeyboard(const CXcbKeyboard&) = delete;
  CXcbKeyboard& operator=(const CXcbKeyboard&) = delete;

private:
  bool load(xcb_connection_t* connection);
  void release() noexcept;

  xkb_context* mContext = nullptr;
  xkb_keymap* mKeymap = nullptr;
  xkb_state* mState = nullptr;
  int32_t mGeneration = -1;
  bool mStale = false;
  bool mReported = false;
};

} // namespace orv::plat

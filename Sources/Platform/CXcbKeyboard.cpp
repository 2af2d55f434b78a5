#include "Platform/CXcbKeyboard.h"

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include "Platform/CReport.h"

namespace orv::plat {

CXcbKeyboard& CXcbKeyboard::instance() noexcept {
  static CXcbKeyboard keyboard;
  return keyboard;
}

CXcbKeyboard::~CXcbKeyboard() {
  release();
  if (mContext != nullptr)
    xkb_context_unref(mContext);
}

void CXcbKeyboard::release() noexcept {
  if (mState != nullptr)
    xkb_state_unref(mState);
  if (mKeymap != nullptr)
    xkb_keymap_unref(mKeymap);
  mState = nullptr;
  mKeymap = nullptr;
}

bool CXcbKeyboard::load(xcb_connection_t* connection) {
  release();
  if (mContext == nullptr)
    mContext = xkb_context_new(
        xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  int32_t device = -1;
  if (mContext != nullptr &&
      xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                  XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 1)
    device = xkb_x11_get_core_keyboard_device_id(connection);
  if (device >= 0)
    mKeymap = xkb_x11_keymap_new_from_device(mContext, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (mKeymap != nullptr)
    mState = xkb_state_new(mKeymap);
  if (mState == nullptr) {
    release();
    if (!mReported) {
      mReported = true;
      CReport::line("X keyboard: no XKB keymap; keys are not delivered.");
    }
    return false;
  }
  return true;
}

uint32_t CXcbKeyboard::keysym(xcb_connection_t* connection, int32_t generation, uint8_t keycode, uint16_t state) {
  if (connection == nullptr)
    return 0;
  if (generation != mGeneration || mStale || mState == nullptr) {
    // One try per connection and mapping; a failed one stays failed.
    if (generation != mGeneration || mStale) {
      mGeneration = generation;
      mStale = false;
      load(connection);
    }
    if (mState == nullptr)
      return 0;
  }
  // The event's core state: modifiers in bits 0 to 7 (the keymap's real
  // modifiers have the same order), the group in bits 13 and 14.
  xkb_state_update_mask(mState, state & 0xFFu, 0, 0, 0, 0, (state >> 13) & 3u);
  return xkb_state_key_get_one_sym(mState, keycode);
}

} // namespace orv::plat

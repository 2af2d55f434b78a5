#pragma once

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace orv::test {

// Input as if from the devices, through the XTEST extension on a
// connection of its own to $DISPLAY (a CXvfb's server). Every call is
// followed by a round trip, so the server has acted on it when it returns.
class CXTest {
public:
  // X keysyms the tests use.
  static constexpr uint32_t kShiftL = 0xFFE1;
  static constexpr uint32_t kControlL = 0xFFE3;
  static constexpr uint32_t kAltL = 0xFFE9;

  CXTest() = default;
  ~CXTest() { close(); }
  CXTest(const CXTest&) = delete;
  CXTest& operator=(const CXTest&) = delete;

  // False, with the reason in error, without a server or without XTEST.
  bool open(std::string& error) {
    close();
    int screenNumber = 0;
    mConnection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(mConnection) != 0) {
      error = "XTest: cannot open the X display";
      close();
      return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(mConnection));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
      xcb_screen_next(&it);
    mRoot = it.data->root;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(mConnection, &xcb_test_id);
    if (ext == nullptr || !ext->present) {
      error = "XTest: the server has no XTEST extension";
      close();
      return false;
    }
    return true;
  }

  void close() {
    if (mConnection != nullptr)
      xcb_disconnect(mConnection);
    mConnection = nullptr;
    mRoot = 0;
  }

  // The pointer to (x, y) in root pixels.
  bool motion(int16_t x, int16_t y) {
    return fake(XCB_MOTION_NOTIFY, 0, x, y);
  }
  // X button 1 (left), 2 (middle), 3 (right), 4/5 (wheel), 8/9.
  bool button(uint8_t number, bool press) {
    return fake(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, number, 0, 0);
  }
  bool key(uint8_t keycode, bool press) {
    return fake(press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, 0, 0);
  }
  // The first keycode that gives the keysym; 0 when none does.
  uint8_t keycodeOf(uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(mConnection);
    const uint8_t first = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        mConnection, xcb_get_keyboard_mapping(mConnection, first, count), nullptr);
    if (reply == nullptr)
      return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perCode = reply->keysyms_per_keycode;
    const int total = xcb_get_keyboard_mapping_keysyms_length(reply);
    uint8_t found = 0;
    for (int i = 0; i < total && found == 0; ++i)
      if (syms[i] == keysym && perCode > 0)
        found = uint8_t(first + i / perCode);
    std::free(reply);
    return found;
  }
  // Presses or releases the key of a keysym; false when it has none.
  bool keysym(uint32_t sym, bool press) {
    const uint8_t code = keycodeOf(sym);
    return code != 0 && key(code, press);
  }

  xcb_connection_t* connection() const noexcept { return mConnection; }
  xcb_window_t root() const noexcept { return mRoot; }

  // A round trip: the server has handled every request sent before.
  bool sync() {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr);
    std::free(reply);
    return reply != nullptr && xcb_connection_has_error(mConnection) == 0;
  }

private:
  bool fake(uint8_t type, uint8_t detail, int16_t x, int16_t y) {
    if (mConnection == nullptr)
      return false;
    xcb_test_fake_input(mConnection, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? mRoot : XCB_NONE,
                        x, y, 0);
    return sync();
  }

  xcb_connection_t* mConnection = nullptr;
  xcb_window_t mRoot = 0;
};

} // namespace orv::test

#include "Platform/CKeyInput.h"

#include <xkbcommon/xkbcommon.h>

namespace orv::plat {

uint32_t CKeyInput::codeOfKeysym(uint32_t keysym) noexcept {
  switch (keysym) {
  case XKB_KEY_BackSpace:
    return kBackspace;
  case XKB_KEY_Tab:
  case XKB_KEY_ISO_Left_Tab:
  case XKB_KEY_KP_Tab:
    return kTab;
  case XKB_KEY_Return:
  case XKB_KEY_KP_Enter:
    return kReturn;
  case XKB_KEY_Escape:
    return kEscape;
  case XKB_KEY_Delete:
  case XKB_KEY_KP_Delete:
    return kDelete;
  case XKB_KEY_Home:
  case XKB_KEY_KP_Home:
    return kHome;
  case XKB_KEY_End:
  case XKB_KEY_KP_End:
    return kEnd;
  case XKB_KEY_Prior:
  case XKB_KEY_KP_Prior:
    return kPageUp;
  case XKB_KEY_Next:
  case XKB_KEY_KP_Next:
    return kPageDown;
  case XKB_KEY_Left:
  case XKB_KEY_KP_Left:
    return kLeft;
  case XKB_KEY_Right:
  case XKB_KEY_KP_Right:
    return kRight;
  case XKB_KEY_Up:
  case XKB_KEY_KP_Up:
    return kUp;
  case XKB_KEY_Down:
  case XKB_KEY_KP_Down:
    return kDown;
  default:
    break;
  }
  const uint32_t c = xkb_keysym_to_utf32(keysym);
  if (c == 0 || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  return c;
}

CKeyInput CKeyInput::make(uint32_t keysym, uint32_t modifiers, bool press, uint32_t time) noexcept {
  CKeyInput input;
  input.press = press;
  input.keysym = keysym;
  input.code = codeOfKeysym(keysym);
  input.modifiers = modifiers;
  input.time = time;
  return input;
}

} // namespace orv::plat

#pragma once

#include <cstdint>

namespace orv::plat {

// One key event of a native window: the keysym the keyboard's keymap gives
// for the key and the modifiers held, and the library's code for it.
struct CKeyInput {
  // Library codes of the keys that are no characters.
  static constexpr uint32_t kEscape = 0xE001;
  static constexpr uint32_t kDelete = 0xE003;
  static constexpr uint32_t kBackspace = 0xE004;
  static constexpr uint32_t kTab = 0xE005;
  static constexpr uint32_t kReturn = 0xE006;
  static constexpr uint32_t kHome = 0xE007;
  static constexpr uint32_t kEnd = 0xE008;
  static constexpr uint32_t kPageUp = 0xE009;
  static constexpr uint32_t kPageDown = 0xE00A;
  static constexpr uint32_t kLeft = 0xE00B;
  static constexpr uint32_t kRight = 0xE00C;
  static constexpr uint32_t kUp = 0xE00D;
  static constexpr uint32_t kDown = 0xE00E;

  bool press = true;
  // The X keysym (after Shift and the keyboard group); 0 when none.
  uint32_t keysym = 0;
  // codeOfKeysym(keysym); 0 when the key gives none (a dead key, a modifier).
  uint32_t code = 0;
  // CDisplay::kMod* held.
  uint32_t modifiers = 0;
  // Server time in milliseconds.
  uint32_t time = 0;

  // The library code of a keysym: the table's codes for the editing and
  // arrow keys (keypad forms alike), else the keysym's character (not the
  // control character Ctrl makes of it) when it lies in 1 to 0xFFFF outside
  // the surrogates; else 0.
  static uint32_t codeOfKeysym(uint32_t keysym) noexcept;
  // A record of a keysym with its code.
  static CKeyInput make(uint32_t keysym, uint32_t modifiers, bool press, uint32_t time = 0) noexcept;
};

} // namespace orv::plat

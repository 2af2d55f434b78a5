#pragma once

#include <cstdint>

namespace orv::plat {

// One pointer event of a native window, as the backend read it. Buttons are
// the X button numbers (1 left, 2 middle, 3 right, 4 and 5 the wheel up and
// down, 6 and 7 sideways, 8 and 9 back and forward); the window layer maps
// them to its own codes.
struct CMouseInput {
  enum class EKind : uint8_t {
    Press,
    Release,
    Move,
    // The pointer left the window (not into a child of it).
    Exit,
  };

  // A press of the same button within this time (server milliseconds) and
  // distance (points) of the previous press counts one up.
  static constexpr uint32_t kClickIntervalMs = 400;
  static constexpr double kClickDistance = 4.0;

  EKind kind = EKind::Move;
  // The X button of a press or release; 0 for moves and exits.
  uint8_t button = 0;
  // The press's click count (1, 2, 3 ...), counted by the window from the
  // previous presses; a release has the count of the press it ends (1 when
  // another button was pressed since); 0 for moves and exits.
  int32_t clickCount = 0;
  // The pointer in global screen points (top-left origin).
  double x = 0.0;
  double y = 0.0;
  // CDisplay::kButton* held after the event: a press adds its own button, a
  // release removes it.
  uint32_t buttons = 0;
  // CDisplay::kMod* held.
  uint32_t modifiers = 0;
  // Server time in milliseconds (wraps at 2^32).
  uint32_t time = 0;
};

} // namespace orv::plat

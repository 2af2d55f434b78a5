#pragma once

#include <cstdint>

namespace orv {

// The monotonic clock reading taken as the first step of static
// initialisation; log times are given relative to it.
class CStartTime {
public:
  static uint64_t nanos() noexcept;
  // Seconds from the start to the clock reading now.
  static double secondsAt(uint64_t now) noexcept;
};

} // namespace orv

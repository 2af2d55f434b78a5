#pragma once

#include <cstdint>

namespace orv::plat {

// The raw monotonic clock in nanoseconds. Tests may install a virtual clock.
class CClock {
public:
  using Source = uint64_t (*)();

  static uint64_t nowNanos() noexcept;
  static double nowSeconds() noexcept { return double(nowNanos()) * 1e-9; }

  // Replaces the clock (null restores the system clock); returns the old one.
  static Source setSource(Source source) noexcept;

  static uint64_t systemNanos() noexcept;
};

} // namespace orv::plat

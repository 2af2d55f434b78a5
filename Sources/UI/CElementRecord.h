#pragma once

#include <cstdint>

namespace orv {

// The value slots of one element: the first element-size entries hold the
// slots, the rest are 0. Interface parameters show at most four slots.
struct CElementRecord {
  static constexpr int32_t kSlots = 4;

  double& operator[](int32_t slot) noexcept { return values[slot]; }
  double operator[](int32_t slot) const noexcept { return values[slot]; }
  void clear() noexcept {
    for (double& v : values)
      v = 0.0;
  }

  double values[kSlots] = {0.0, 0.0, 0.0, 0.0};
};

} // namespace orv

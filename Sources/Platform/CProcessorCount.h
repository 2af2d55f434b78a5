#pragma once

#include <cstdint>

namespace orv::plat {

// The number of processors online, read once when the library loads (as
// the start time is), so that thread counts derived from it stay the same
// for the whole run. Tests and benchmarks may put another count in its
// place.
class CProcessorCount {
public:
  // The override when one is set, else the count read at load (at least 1).
  static int32_t online() noexcept;
  // The count read at load, whatever the override.
  static int32_t measured() noexcept;
  // A count of 1 or more replaces the measured one; 0 or less removes the
  // override. Returns the previous override (0 when none).
  static int32_t setOverride(int32_t count) noexcept;
};

} // namespace orv::plat

#pragma once

#include <cstdint>

namespace orv {

// One timed event of a host block, as a format adapter hands it to the
// plug-in instance: kind 0 is a plain event, kind 1 sets the host-visible
// parameter index to the normalised value (0 to 1); other kinds are skipped.
struct CAudioEvent {
  static constexpr int32_t kPlain = 0;
  static constexpr int32_t kParam = 1;

  // Sample position within the host block.
  int32_t offset = 0;
  int32_t kind = kPlain;
  int32_t index = 0;
  double value = 0.0;
};

} // namespace orv

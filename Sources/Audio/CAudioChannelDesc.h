#pragma once

#include <cstdint>

namespace orv {

// One output channel as a producer states it: code = output port x 16 +
// channel number (0..15, output port 0 or 1), the channel's group id and the
// latency in samples gathered along the path to it.
struct CAudioChannelDesc {
  int32_t code = 0;
  int32_t groupId = 0;
  int32_t latency = 0;
};

} // namespace orv

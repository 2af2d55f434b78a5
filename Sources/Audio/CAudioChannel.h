#pragma once

#include <cstdint>

namespace orv {

// One channel of a link sink (as the producer delivers it) or of an input
// port (as the consumer resolved it): its number (-1: free), group id,
// latency and this block's buffer. fourth is the producer's output port in a
// sink and the number of sources in a port.
struct CAudioChannel {
  int32_t channel = -1;
  int32_t groupId = 0;
  int32_t latency = 0;
  int32_t fourth = 0;
  CAudioChannel* next = nullptr;
  double* buffer = nullptr;
};

} // namespace orv

#pragma once

#include <cstdint>

#include "Audio/Processes/CDSPModDelay.h"
#include "Core/COrvMemAllocator.h"

namespace orv {

struct CAudioChannel;

// Brings one input channel whose latency lies below the process's input
// latency up to it: the channel it last served and its delay line.
class CAudioLatencyDelay : public COrvMemAllocator {
public:
  int32_t channel = -1;
  int32_t groupId = 0;
  CAudioChannel* source = nullptr;
  CDSPModDelay delay;
};

} // namespace orv

#pragma once

#include <cstdint>

#include "Audio/CAudioChannel.h"
#include "Audio/CAudioLatencyDelay.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CPtrArray.h"

namespace orv {

// The consumer's end of one link (or port forward): the layout the producer
// stated and, every block, one buffer reference per channel.
class CAudioLinkSink : public COrvMemAllocator {
public:
  static constexpr int32_t kMaxChannels = 32;

  // The producer's output port this link takes (0 for forwards).
  int32_t sourcePort = 0;
  // The consumer's inputChangeCount.
  int32_t* changeCount = nullptr;
  double sampleRate = 1.0;
  int32_t channelCount = 0;
  CAudioChannel channels[kMaxChannels];
  // By code (output port x 16 + channel number).
  CAudioChannel* channelByCode[kMaxChannels] = {};
  int32_t frames = 0;
  CPtrArray<CAudioLatencyDelay> latencyDelays;
};

} // namespace orv

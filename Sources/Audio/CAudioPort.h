#pragma once

#include <cstdint>

#include "Audio/CAudioChannel.h"
#include "Audio/CAudioLinkSink.h"
#include "Core/CArray.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CPtrArray.h"

namespace orv {

class CAudioProcessBase;

// One numbered input port of a process: the sinks of its links, the ports
// it forwards to, and its channels resolved from what the sinks deliver
// (ascending channel number). A channel with one source refers to that
// source's record; one with several owns a combined buffer per block.
class CAudioPort : public COrvMemAllocator {
public:
  static constexpr int32_t kMaxChannels = 16;

  struct CForward {
    CAudioProcessBase* target = nullptr;
    int32_t targetPort = 0;
    CAudioLinkSink* sink = nullptr;
  };

  explicit CAudioPort(int32_t n) noexcept : number(n) {}

  int32_t number = 0;
  CPtrArray<CAudioLinkSink> sinks;
  CArray<CForward, 2> forwards;
  CAudioChannel* channelRefs[kMaxChannels] = {};
  CAudioChannel channels[kMaxChannels];
  int32_t channelCount = 0;
  int32_t changeCount = 0;
  // Handles into the port (a module's side input): while any is held the
  // port stays, even without sinks.
  int32_t holds = 0;
};

} // namespace orv

#pragma once

#include <cstdint>

namespace orv {

// The ids an editor makes for its parameter listeners, registry listeners
// and undo entries: its counter for that kind plus 1 plus its client channel
// times 65,536. The audio side never makes one; it sends every answer about
// an id to the channel in the id's upper 16 bits (sign kept).
class CParamInterfaceListenerId {
public:
  static constexpr int32_t kChannelShift = 16;

  // Wraps like the 32-bit sum it is.
  static constexpr int32_t make(int32_t channel, int32_t counter) noexcept {
    return int32_t((uint32_t(channel) << kChannelShift) + uint32_t(counter) + 1u);
  }
  static constexpr int32_t channelOf(int32_t id) noexcept { return id >> kChannelShift; }
};

} // namespace orv

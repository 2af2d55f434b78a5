#pragma once

#include <cstdint>

#include "Audio/CAudioProcessBase.h"
#include "Platform/CThreadRole.h"

namespace orv {

// Every input channel of port 0 as a group-0 output; a single input feeds
// two outputs. "lr-swap" (slot 0, default 0) swaps outputs 0 and 1; the swap
// holds across layout changes.
class CModDualMono : public CAudioProcessBase {
public:
  CModDualMono() = default;
  ~CModDualMono() override;

  void regParams() override;
  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;

  int32_t getOutputCount() const noexcept { return outputCount; }
  int32_t getOutputSource(int32_t i) const noexcept { return outputMap[i]; }

private:
  const CSlot* swapSlot = nullptr;
  int32_t outputMap[CAudioPort::kMaxChannels] = {};
  int32_t outputCount = 0;
};

} // namespace orv

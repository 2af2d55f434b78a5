#pragma once

#include <cstdint>

#include "Audio/CAudioModule.h"
#include "Audio/Processes/CGainLaws.h"
#include "Platform/CThreadRole.h"

namespace orv {

// The channel pan of a whole process: one output per input channel, output
// 0 the left and output 1 the right mix of every input, each input weighted
// by the balance law of the panning (slot 0, −1 .. 1) of its own group;
// unbound, every gain is 1. Outputs beyond the second hand on the input of
// their number.
class CModChannelPanModule : public CAudioModule {
public:
  CModChannelPanModule() noexcept = default;
  ~CModChannelPanModule() override;

  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;
  void regParams() override;

  int32_t getChannelCount() const noexcept { return channelCount; }
  const CGainLaws::CPanPair& getPair(int32_t j) const noexcept { return pairs[j]; }

  CParamSlot panningSlot;

private:
  int32_t channelCount = 0;
  // Output i's input (the identity).
  int32_t inputOfOutput[kMaxOutputs] = {};
  CGainLaws::CPanPair pairs[kMaxInputs];
};

} // namespace orv

#pragma once

#include "Audio/CAudioModule.h"
#include "Audio/CDenormNoise.h"
#include "Platform/CThreadRole.h"

namespace orv {

// One channel of a gain: slot 0 the gain (linear, 1.0 unbound), slot 1
// mute, slot 2 phase invert (on from 0.5). A gain of 1 hands the input
// buffer on untouched; a muted one writes its own denormal noise, never
// exact zeros; any other multiplies into a new buffer.
class CModGainModule : public CAudioModule {
public:
  CModGainModule() noexcept = default;
  ~CModGainModule() override;

  // Seeds the noise from the process-wide counter.
  ORV_REALTIME void init() override;
  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;
  void regParams() override;

  double getGain() const noexcept { return gain; }
  bool isMuted() const noexcept { return muted; }
  bool isNonUnity() const noexcept { return nonUnity; }

  CParamSlot gainSlot;
  CParamSlot muteSlot;
  CParamSlot invertSlot;

private:
  bool muted = false;
  bool nonUnity = false;
  double gain = 1.0;
  CDenormNoise noise;
};

} // namespace orv

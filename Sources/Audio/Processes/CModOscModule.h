#pragma once

#include "Audio/CAudioModule.h"
#include "Audio/Processes/CSineOscillator.h"
#include "Platform/CThreadRole.h"

namespace orv {

// One channel of the oscillator: 0.5 + 0.5·sin(phase) with the period of
// slot 0 in seconds (0.1 s unbound). It starts at phase 0 (0.5, rising); a
// new period continues from the phase reached; reset starts again at 0.
// The module's input is not read.
class CModOscModule : public CAudioModule {
public:
  // Shorter periods are taken as this one (the parameter's least, 0.1 ms).
  static constexpr double kMinPeriod = 0.0001;

  CModOscModule() noexcept = default;
  ~CModOscModule() override;

  ORV_REALTIME void reset() override;
  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;
  // Unheard blocks only advance the oscillator's time.
  ORV_REALTIME bool skip() override;
  void regParams() override;

  const CSineOscillator& getOscillator() const noexcept { return oscillator; }

  CParamSlot periodSlot;

private:
  CSineOscillator oscillator;
};

} // namespace orv

#pragma once

#include "Audio/CAudioModule.h"
#include "Audio/Processes/CSignalGuard.h"
#include "Platform/CThreadRole.h"

namespace orv {

struct CAudioChannel;

// One channel of the tremolo: output = (1 − lfo × (1 − depth)) × input,
// with the depth (linear) of slot 0 (1.0 unbound) and the lfo from input
// port 1: the channel there that matches this module's input, else the last
// one of its group, bound at the first prepare. Without an lfo the input
// buffer is handed on. A block that is not finite plays silence and is
// reported.
class CModTremoloModule : public CAudioModule {
public:
  CModTremoloModule() noexcept = default;
  ~CModTremoloModule() override;

  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;
  void regParams() override;

  double getDepthFactor() const noexcept { return depthFactor; }
  bool hasLfo() const noexcept { return lfoInput != nullptr; }

  CParamSlot depthSlot;

private:
  double depthFactor = 0.0;
  // The port 1 channel slot of the lfo, or null.
  CAudioChannel* const* lfoInput = nullptr;
  CSignalGuard guard;
};

} // namespace orv

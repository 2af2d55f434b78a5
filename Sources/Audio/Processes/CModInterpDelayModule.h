#pragma once

#include <cstdint>

#include "Audio/CAudioModule.h"
#include "Audio/Processes/CDSPModInterpDelay.h"
#include "Audio/Processes/CSignalGuard.h"
#include "Platform/CThreadRole.h"

namespace orv {

// One channel of an interpolated delay: slot 0 the time in seconds (plus the
// definition's modifier, at most 12 s, at least 1 sample), slot 1 the glide
// length (0.01 s unbound, at least 0.0001 s), slot 2 the page length (64
// unbound, at least 64). The first prepare jumps to the delay; later time
// changes glide from where the line is. Where the instance has reserved
// delay memory at the module's rate, the line holds the longest delay from
// its set-up on, so any later delay reads real past input. A block with a
// non-finite sample resets the line, which then plays silence, and is
// reported.
class CModInterpDelayModule : public CAudioModule {
public:
  static constexpr double kMaxSeconds = 12.0;

  CModInterpDelayModule() noexcept = default;
  ~CModInterpDelayModule() override;

  ORV_REALTIME void init() override;
  ORV_REALTIME void reset() override;
  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;
  void regParams() override;

  // The delay in samples that a time in seconds gives at rate fs.
  static int32_t delayFor(double seconds, double fs) noexcept;

  const CDSPModInterpDelay& getLine() const noexcept { return line; }

  CParamSlot timeSlot;
  CParamSlot transitionTimeSlot;
  CParamSlot pageLengthSlot;
  double timeModifier = 0.0;

private:
  ORV_REALTIME void setUpLine() noexcept;
  ORV_REALTIME void applyTime() noexcept;
  // The line's ring at the reserved length, when the instance reserved one
  // at this rate.
  ORV_REALTIME void reserveLine() noexcept;

  CDSPModInterpDelay line;
  CSignalGuard guard;
};

} // namespace orv

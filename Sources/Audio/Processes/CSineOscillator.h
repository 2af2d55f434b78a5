#pragma once

#include <cstdint>

#include "Platform/CThreadRole.h"

namespace orv {

// A sine between 0 and 1 (0.5 + 0.5·sin(phase)) by the rotation recurrence
// v' = 2·cos Δ·v − v_previous: one multiplication and one subtraction per
// sample. A retune starts again from the phase reached, so the output does
// not jump; the recurrence is not renormalised in between.
//
// The math of the oscillator module, kept apart so that it can be tested
// without a graph. Nothing here allocates.
class CSineOscillator {
public:
  // Phase 0: the output starts at 0.5, rising.
  ORV_REALTIME void start(double periodSeconds, double sampleRate) noexcept;
  // A new period from the phase reached.
  ORV_REALTIME void retune(double periodSeconds, double sampleRate) noexcept;
  // Back to phase 0 at the stored frequency.
  ORV_REALTIME void restart(double sampleRate) noexcept;

  ORV_REALTIME void process(double* output, int32_t count) noexcept;
  // count samples that nobody hears: they are run at the next process when
  // they are at most a second of samples (the same recurrence, so the
  // output is the one of an oscillator that ran), else the recurrence
  // starts again from the phase they reach. A retune needs only their count.
  ORV_REALTIME void skip(int32_t count) noexcept;

  double getFrequency() const noexcept { return frequency; }
  double getPhaseStep() const noexcept { return phaseStep; }

private:
  // Sets the recurrence for the given phase and step.
  void setPhase(double phase, double step) noexcept;
  // The recurrence over count samples, written to output when there is one.
  template <bool kWrite>
  void run(double* output, int32_t count) noexcept;
  // Brings the recurrence to the skipped samples' end.
  void catchUp() noexcept;
  // The phase reached (from phase 0 at the last start, restart or retune).
  double phaseReached() const noexcept;

  double frequency = 0;
  double value = 0;
  double previousValue = 0;
  double amplitude = 0.5;
  double stepFactor = 0;
  double phaseStep = 0;
  double phaseOrigin = 0;
  uint64_t samplesSinceRetune = 0;
  uint64_t skipped = 0;
  double catchUpLimit = 0;
};

} // namespace orv

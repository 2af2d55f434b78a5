#include "Audio/Processes/CSineOscillator.h"

#include <cmath>
#include <numbers>

namespace orv {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double stepOf(double frequency, double sampleRate) noexcept {
  return kTwoPi * frequency / sampleRate;
}

} // namespace

void CSineOscillator::start(double periodSeconds, double sampleRate) noexcept {
  frequency = 1.0 / periodSeconds;
  restart(sampleRate);
}

void CSineOscillator::restart(double sampleRate) noexcept {
  const double step = stepOf(frequency, sampleRate);
  amplitude = 0.5;
  value = 0;
  previousValue = -0.5 * std::sin(step);
  stepFactor = 2.0 * std::cos(step);
  phaseStep = step;
  phaseOrigin = 0;
  samplesSinceRetune = 0;
  skipped = 0;
  catchUpLimit = sampleRate;
}

void CSineOscillator::retune(double periodSeconds, double sampleRate) noexcept {
  frequency = 1.0 / periodSeconds;
  samplesSinceRetune += skipped;
  skipped = 0;
  catchUpLimit = sampleRate;
  setPhase(phaseReached(), stepOf(frequency, sampleRate));
}

double CSineOscillator::phaseReached() const noexcept {
  const double travelled = std::fmod(double(samplesSinceRetune) * phaseStep, kTwoPi);
  return std::fmod(travelled + phaseOrigin, kTwoPi);
}

void CSineOscillator::setPhase(double phase, double step) noexcept {
  phaseOrigin = phase;
  value = amplitude * std::sin(phase);
  previousValue = amplitude * std::sin(phase - step);
  stepFactor = 2.0 * std::cos(step);
  phaseStep = step;
  samplesSinceRetune = 0;
}

template <bool kWrite>
void CSineOscillator::run(double* output, int32_t count) noexcept {
  double v = value, previous = previousValue;
  for (int32_t i = 0; i < count; ++i) {
    if constexpr (kWrite)
      output[i] = amplitude + v;
    const double next = stepFactor * v - previous;
    previous = v;
    v = next;
  }
  value = v;
  previousValue = previous;
  if (count > 0)
    samplesSinceRetune += uint64_t(count);
}

void CSineOscillator::process(double* output, int32_t count) noexcept {
  if (skipped != 0)
    catchUp();
  run<true>(output, count);
}

void CSineOscillator::skip(int32_t count) noexcept {
  if (count > 0)
    skipped += uint64_t(count);
}

void CSineOscillator::catchUp() noexcept {
  if (double(skipped) <= catchUpLimit) {
    run<false>(nullptr, int32_t(skipped));
  } else {
    samplesSinceRetune += skipped;
    setPhase(phaseReached(), phaseStep);
  }
  skipped = 0;
}

} // namespace orv

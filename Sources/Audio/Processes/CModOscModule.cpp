#include "Audio/Processes/CModOscModule.h"

#include <algorithm>

#include "Audio/CAudioBufferPool.h"

namespace orv {

CModOscModule::~CModOscModule() = default;

void CModOscModule::regParams() { regModuleParam(0, periodSlot); }

void CModOscModule::reset() { oscillator.restart(sampleRate); }

void CModOscModule::prepare() {
  // Also refuses NaN: a period of 0 or less would stop the recurrence.
  const double period = value(periodSlot, 0.1);
  const double seconds = period > kMinPeriod ? period : kMinPeriod;
  if (firstPrepare)
    oscillator.start(seconds, sampleRate);
  else
    oscillator.retune(seconds, sampleRate);
}

void CModOscModule::process() {
  double* out = bufferPool->getSamples(std::max(blockFrames, 1));
  oscillator.process(out, blockFrames);
  outputs[0].buffer = out;
}

bool CModOscModule::skip() {
  oscillator.skip(blockFrames);
  return true;
}

} // namespace orv

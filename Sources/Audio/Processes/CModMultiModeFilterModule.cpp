#include "Audio/Processes/CModMultiModeFilterModule.h"

#include <algorithm>

#include "Audio/CAudioBufferPool.h"

namespace orv {

CModMultiModeFilterModule::~CModMultiModeFilterModule() = default;

void CModMultiModeFilterModule::regParams() {
  regModuleParam(0, frequencySlot);
  regModuleParam(1, resonanceSlot);
  regModuleParam(2, driveSlot);
  regModuleParam(3, typeSlot);
}

void CModMultiModeFilterModule::reset() { filter.reset(); }

void CModMultiModeFilterModule::prepare() {
  const double frequency = value(frequencySlot, 1000.0);
  const double resonance = value(resonanceSlot, 1.0);
  const double drive = value(driveSlot, 0.1);
  const double type = value(typeSlot, 0.0);
  if (firstPrepare)
    filter.setup(sampleRate, frequency, resonance, drive, type);
  else
    filter.change(sampleRate, frequency, resonance, drive, type);
}

void CModMultiModeFilterModule::process() {
  double* out = bufferPool->getSamples(std::max(blockFrames, 1));
  const double* in = inputBuffer(0);
  if (in == nullptr) {
    std::fill(out, out + blockFrames, 0.0);
    in = out;
  }
  filter.process(in, out, blockFrames);
  if (!guard.check(*this, CSignalGuard::isFinite(out, blockFrames))) {
    reset();
    std::fill(out, out + blockFrames, 0.0);
  }
  outputs[0].buffer = out;
}

} // namespace orv

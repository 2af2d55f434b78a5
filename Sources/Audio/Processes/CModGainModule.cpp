#include "Audio/Processes/CModGainModule.h"

#include <algorithm>

#include "Audio/CAudioBufferPool.h"
#include "Audio/Processes/CGainLaws.h"

namespace orv {

CModGainModule::~CModGainModule() = default;

void CModGainModule::regParams() {
  regModuleParam(0, gainSlot);
  regModuleParam(1, muteSlot);
  regModuleParam(2, invertSlot);
}

void CModGainModule::init() { noise.seedFromGlobal(); }

void CModGainModule::prepare() {
  // An unbound mute reads 0: not muted.
  muted = value(muteSlot, 0.0) >= 0.5;
  gain = CGainLaws::gainFactor(muted, value(gainSlot, 1.0), value(invertSlot, 0.0));
  nonUnity = CGainLaws::isNonUnity(gain);
}

void CModGainModule::process() {
  double* in = const_cast<double*>(inputBuffer(0));
  if (!nonUnity && in != nullptr) {
    CAudioBufferPool::addRef(in);
    outputs[0].buffer = in;
    return;
  }
  double* out = bufferPool->getSamples(std::max(blockFrames, 1));
  if (muted || in == nullptr)
    noise.generate(out, blockFrames);
  else
    CGainLaws::scale(in, gain, out, blockFrames);
  outputs[0].buffer = out;
}

} // namespace orv

#include "Audio/Processes/CModTremoloModule.h"

#include <algorithm>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioChannel.h"
#include "Audio/CAudioProcessTerminalBase.h"
#include "Audio/Processes/CGainLaws.h"

namespace orv {

CModTremoloModule::~CModTremoloModule() = default;

void CModTremoloModule::regParams() { regModuleParam(0, depthSlot); }

void CModTremoloModule::prepare() {
  depthFactor = CGainLaws::depthFactor(value(depthSlot, 1.0));
  if (firstPrepare && terminal != nullptr)
    terminal->bindSourceLink(this, &lfoInput, 1, 1);
}

void CModTremoloModule::process() {
  double* in = const_cast<double*>(inputBuffer(0));
  const CAudioChannel* lfoChannel = lfoInput != nullptr ? *lfoInput : nullptr;
  const double* lfo = lfoChannel != nullptr ? lfoChannel->buffer : nullptr;
  // The tremolo keeps no signal state: a non-finite block plays silence.
  if (!guard.check(*this, CSignalGuard::isFinite(in, blockFrames)))
    in = nullptr;
  if (in != nullptr && lfo == nullptr) {
    CAudioBufferPool::addRef(in);
    outputs[0].buffer = in;
    return;
  }
  double* out = bufferPool->getSamples(std::max(blockFrames, 1));
  if (in == nullptr)
    std::fill(out, out + blockFrames, 0.0);
  else
    CGainLaws::tremolo(in, lfo, depthFactor, out, blockFrames);
  outputs[0].buffer = out;
}

} // namespace orv

#include "Audio/Processes/CModChannelPanModule.h"

#include <algorithm>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioChannel.h"
#include "Audio/CAudioProcessTerminalBase.h"

namespace orv {

CModChannelPanModule::~CModChannelPanModule() = default;

void CModChannelPanModule::regParams() { regModuleParam(0, panningSlot); }

void CModChannelPanModule::prepare() {
  if (firstPrepare) {
    // The terminal declared output i with input i's channel and group.
    channelCount = std::min(inputChannelCount, kMaxInputs);
    for (int32_t i = 0; i < outputChannelCount; ++i)
      inputOfOutput[i] = i;
    if (terminal != nullptr)
      terminal->markOutputLayoutChanged();
  }
  for (int32_t j = 0; j < channelCount; ++j) {
    const CAudioChannel* in = inputChannel(j);
    const int32_t g = in != nullptr ? in->groupId : group;
    // Unbound: 0, the centre, which is (1, 1).
    pairs[j] = CGainLaws::panPair(valueOf(panningSlot, g, 0, 0.0));
  }
}

void CModChannelPanModule::process() {
  const int32_t n = blockFrames;
  double* silent = nullptr;
  const double* inputs[kMaxInputs];
  for (int32_t j = 0; j < channelCount; ++j) {
    inputs[j] = inputBuffer(j);
    if (inputs[j] != nullptr)
      continue;
    if (silent == nullptr) {
      silent = bufferPool->getSamples(std::max(n, 1));
      std::fill(silent, silent + n, 0.0);
    }
    inputs[j] = silent;
  }
  for (int32_t o = 0; o < outputChannelCount; ++o) {
    const int32_t j = inputOfOutput[o];
    if (o >= 2 && j < channelCount) {
      double* in = const_cast<double*>(inputs[j]);
      CAudioBufferPool::addRef(in);
      outputs[o].buffer = in;
      continue;
    }
    double* out = bufferPool->getSamples(std::max(n, 1));
    CGainLaws::panMix(inputs, pairs, channelCount, o, out, n);
    if (channelCount == 0)
      std::fill(out, out + n, 0.0);
    outputs[o].buffer = out;
  }
  if (silent != nullptr)
    CAudioBufferPool::release(silent);
}

} // namespace orv

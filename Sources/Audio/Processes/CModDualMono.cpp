#include "Audio/Processes/CModDualMono.h"

#include <cmath>
#include <utility>

#include "Audio/Processes/CModDualMonoDef.h"

namespace orv {

CAudioProcessBase* CModDualMonoDef::newProcess() const { return new CModDualMono(); }

CModDualMono::~CModDualMono() = default;

void CModDualMono::regParams() { swapSlot = bindParam(0); }

void CModDualMono::prepare() {
  if (!layoutChanged && swapSlot->mask == 0)
    return;
  CAudioChannelDesc descs[CAudioPort::kMaxChannels];
  int32_t n = port0->channelCount;
  for (int32_t i = 0; i < n; ++i) {
    descs[i] = CAudioChannelDesc{port0->channels[i].channel, 0, inputLatency};
    outputMap[i] = i;
  }
  if (n == 1) {
    descs[1] = CAudioChannelDesc{1, 0, inputLatency};
    outputMap[1] = 0;
    n = 2;
  }
  setOutputLayout(descs, n, sampleRate);
  outputCount = n;
  // The map was rebuilt: the swap is applied again, also after a prepare
  // that only a layout change caused.
  if (std::round(slotValue(swapSlot)) != 0.0 && outputCount >= 2)
    std::swap(outputMap[0], outputMap[1]);
}

void CModDualMono::process() {
  gatherInputs();
  for (int32_t i = 0; i < outputCount; ++i)
    publishInput(i, port0->channelRefs[outputMap[i]]);
  endBlock();
}

} // namespace orv

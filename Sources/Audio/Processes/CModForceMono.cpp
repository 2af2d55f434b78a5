#include "Audio/Processes/CModForceMono.h"

#include <algorithm>
#include <cmath>

#include "Audio/Processes/CModForceMonoDef.h"

namespace orv {

CAudioProcessBase* CModForceMonoDef::newProcess() const { return new CModForceMono(); }

CModForceMono::~CModForceMono() = default;

CError* CModForceMono::init() {
  const auto* own = dynamic_cast<const CModForceMonoDef*>(paramDef);
  useInputGroups = own != nullptr && own->useInputGroups;
  mono = false;
  return nullptr;
}

void CModForceMono::regParams() { enableSlot = bindParam(0); }

void CModForceMono::rebuildLayout() noexcept {
  const int32_t count = mono ? std::min(port0->channelCount, 1) : std::min(port0->channelCount, 2);
  CAudioChannelDesc descs[2];
  for (int32_t i = 0; i < count; ++i)
    descs[i] = CAudioChannelDesc{port0->channels[i].channel, useInputGroups ? port0->channels[i].groupId : i,
                                 inputLatency};
  setOutputLayout(descs, count, sampleRate);
  outputCount = count;
}

void CModForceMono::prepare() {
  bool rebuild = layoutChanged;
  if (enableSlot->mask != 0) {
    const bool m = std::round(slotValue(enableSlot)) != 0.0;
    if (m != mono) {
      mono = m;
      rebuild = true;
    }
  }
  if (rebuild)
    rebuildLayout();
}

void CModForceMono::process() {
  gatherInputs();
  for (int32_t i = 0; i < outputCount; ++i)
    publishInput(i, port0->channelRefs[i]);
  endBlock();
}

} // namespace orv

#include "Audio/Processes/CModNode.h"

#include "Audio/Processes/CModNodeDef.h"

namespace orv {

CAudioProcessBase* CModNodeDef::newProcess() const { return new CModNode(); }

CModNode::~CModNode() = default;

void CModNode::prepare() {
  if (!layoutChanged)
    return;
  CAudioChannelDesc descs[CAudioPort::kMaxChannels];
  for (int32_t i = 0; i < port0->channelCount; ++i)
    descs[i] = CAudioChannelDesc{port0->channels[i].channel, port0->channels[i].groupId, port0->channels[i].latency};
  setOutputLayout(descs, port0->channelCount, sampleRate);
}

void CModNode::process() {
  gatherInputs();
  for (int32_t i = 0; i < port0->channelCount && i < outputChannelCount; ++i)
    publishInput(i, port0->channelRefs[i]);
  endBlock();
}

} // namespace orv

#include "Audio/Processes/CModFeedbackReaderModule.h"

#include <algorithm>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioProcessTerminalBase.h"
#include "Audio/Processes/CModFeedbackReaderDef.h"

namespace orv {

CModFeedbackReaderModule::~CModFeedbackReaderModule() = default;

void CModFeedbackReaderModule::init() {
  const auto* own = dynamic_cast<const CModFeedbackReaderDef*>(terminal->getDef());
  ring = CFeedbackDelayWorkspace::resolveRing(poolTable, own != nullptr ? own->id : emptyString,
                                              terminal->getFullName(), channel);
}

void CModFeedbackReaderModule::reset() {
  if (ring != nullptr)
    CFeedbackDelayWorkspace::clearRing(*ring);
}

void CModFeedbackReaderModule::prepare() {
  if (!firstPrepare || ring == nullptr)
    return;
  if (auto* workspace = CFeedbackDelayWorkspace::acquire(poolTable))
    workspace->sizeRing(*ring, CFeedbackDelayWorkspace::ringLength(sampleRate));
}

void CModFeedbackReaderModule::process() {
  double* out = bufferPool->getSamples(std::max(blockFrames, 1));
  if (ring != nullptr)
    CFeedbackDelayWorkspace::read(*ring, out, blockFrames);
  else
    std::fill(out, out + blockFrames, 0.0);
  outputs[0].buffer = out;
}

} // namespace orv

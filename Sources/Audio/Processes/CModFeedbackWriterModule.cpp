#include "Audio/Processes/CModFeedbackWriterModule.h"

#include <algorithm>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioChannel.h"
#include "Audio/CAudioProcessTerminalBase.h"
#include "Audio/Processes/CModFeedbackWriterDef.h"

namespace orv {

CModFeedbackWriterModule::~CModFeedbackWriterModule() = default;

void CModFeedbackWriterModule::init() {
  const auto* own = dynamic_cast<const CModFeedbackWriterDef*>(terminal->getDef());
  ring = CFeedbackDelayWorkspace::resolveRing(poolTable, own != nullptr ? own->id : emptyString,
                                              terminal->getFullName(), channel);
}

void CModFeedbackWriterModule::reset() {
  if (ring != nullptr)
    CFeedbackDelayWorkspace::clearRing(*ring);
}

void CModFeedbackWriterModule::store(const double* in) noexcept {
  const CSignalGuard::EScan found = CSignalGuard::scan(in, blockFrames);
  // A cleared ring has both positions at 0, as the next block expects.
  if (!guard.check(*this, found != CSignalGuard::kNonFinite)) {
    reset();
    return;
  }
  if (found == CSignalGuard::kWithinKnee) {
    CFeedbackDelayWorkspace::write(*ring, in, blockFrames);
    return;
  }
  double* limited = bufferPool->getSamples(std::max(blockFrames, 1));
  CSignalGuard::softLimit(in, limited, blockFrames);
  CFeedbackDelayWorkspace::write(*ring, limited, blockFrames);
  CAudioBufferPool::release(limited);
}

void CModFeedbackWriterModule::process() {
  double* in = const_cast<double*>(inputBuffer(0));
  if (ring != nullptr)
    store(in);
  if (in != nullptr) {
    CAudioBufferPool::addRef(in);
    outputs[0].buffer = in;
    return;
  }
  double* silent = bufferPool->getSamples(std::max(blockFrames, 1));
  std::fill(silent, silent + blockFrames, 0.0);
  outputs[0].buffer = silent;
}

} // namespace orv

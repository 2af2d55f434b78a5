#include "Audio/Processes/CModInterpDelayModule.h"

#include <algorithm>
#include <cmath>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioProcessContext.h"
#include "Audio/CAudioProcessTerminalBase.h"
#include "Audio/Processes/CModInterpDelayDef.h"

namespace orv {

namespace {

int32_t roundHalfAway(double v) noexcept {
  if (!(v == v))
    return 0;
  const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  return r >= 2147483647.0 ? INT32_MAX : r <= -2147483648.0 ? INT32_MIN : int32_t(r);
}

} // namespace

CModInterpDelayModule::~CModInterpDelayModule() = default;

void CModInterpDelayModule::regParams() {
  regModuleParam(0, timeSlot);
  regModuleParam(1, transitionTimeSlot);
  regModuleParam(2, pageLengthSlot);
}

void CModInterpDelayModule::init() {
  const auto* own = terminal != nullptr ? dynamic_cast<const CModInterpDelayDef*>(terminal->getDef()) : nullptr;
  timeModifier = own != nullptr ? own->timeModifier : 0.0;
}

void CModInterpDelayModule::reset() {
  line.reset();
  // A line set up before the instance reserved its memory takes it here.
  if (!line.isReserved())
    reserveLine();
}

int32_t CModInterpDelayModule::delayFor(double seconds, double fs) noexcept {
  const int32_t d = roundHalfAway(std::min(seconds, kMaxSeconds) * fs);
  return d < 2 ? 1 : d;
}

void CModInterpDelayModule::setUpLine() noexcept {
  const double transition = std::max(value(transitionTimeSlot, 0.01), 0.0001);
  const double pageLength = std::max(value(pageLengthSlot, 64.0), 64.0);
  const bool prime = terminal != nullptr && terminal->getDef() != nullptr && terminal->getDef()->isCompInput;
  line.setup(bufferPool, roundHalfAway(pageLength), roundHalfAway(transition * sampleRate), prime, 0);
  reserveLine();
}

void CModInterpDelayModule::reserveLine() noexcept {
  const CAudioProcessContext* context = terminal != nullptr ? terminal->getContext() : nullptr;
  if (context == nullptr || context->reservedDelayRate.load(std::memory_order_relaxed) != sampleRate)
    return;
  const double seconds = context->reservedDelaySeconds.load(std::memory_order_relaxed);
  if (seconds > 0.0)
    line.reserve(CDSPModInterpDelay::glideCapacity(1, delayFor(seconds, sampleRate)));
}

void CModInterpDelayModule::applyTime() noexcept {
  line.setDelay(delayFor(value(timeSlot, 0.0) + timeModifier, sampleRate));
}

void CModInterpDelayModule::prepare() {
  const bool setUp = firstPrepare || transitionTimeSlot.changed || pageLengthSlot.changed;
  if (setUp)
    setUpLine();
  // A new setup leaves the line at 1 sample: the time applies again.
  if (setUp || timeSlot.changed)
    applyTime();
}

void CModInterpDelayModule::process() {
  double* out = bufferPool->getSamples(std::max(blockFrames, 1));
  const double* in = inputBuffer(0);
  if (!guard.check(*this, CSignalGuard::isFinite(in, blockFrames))) {
    reset();
    in = nullptr;
  }
  if (in == nullptr) {
    std::fill(out, out + blockFrames, 0.0);
    in = out;
  }
  line.process(in, out, blockFrames);
  outputs[0].buffer = out;
}

} // namespace orv

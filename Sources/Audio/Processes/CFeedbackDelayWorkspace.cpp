#include "Audio/Processes/CFeedbackDelayWorkspace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioProcessDefBaseInit.h"
#include "Audio/CPagedTable.h"

namespace orv {

CFeedbackDelayWorkspace::~CFeedbackDelayWorkspace() {
  for (auto& byName : rings)
    for (auto& byChannel : byName.value)
      if (byChannel.value.samples != nullptr)
        CAudioBufferPool::release(byChannel.value.samples);
}

CFeedbackDelayWorkspace* CFeedbackDelayWorkspace::acquire(CPagedTable* context) {
  if (context == nullptr)
    return nullptr;
  if (CDCDAWContextWorkspace* found = context->findWorkspace(kKey))
    return static_cast<CFeedbackDelayWorkspace*>(found);
  auto* made = new CFeedbackDelayWorkspace(context);
  context->setWorkspace(kKey, made);
  return made;
}

CFeedbackDelayWorkspace::CRing* CFeedbackDelayWorkspace::findRing(const CString& name, int32_t channel) {
  return &rings[name][channel];
}

CFeedbackDelayWorkspace::CRing* CFeedbackDelayWorkspace::resolveRing(CPagedTable* context, const CString& id,
                                                                   const CString& processName, int32_t channel) {
  CFeedbackDelayWorkspace* workspace = acquire(context);
  if (workspace == nullptr)
    return nullptr;
  return workspace->findRing(CAudioProcessDefBaseInit::resolveName(id, processName), channel);
}

int32_t CFeedbackDelayWorkspace::ringLength(double fs) noexcept {
  const double v = fs * kRingSeconds;
  if (!(v > 0))
    return 0;
  return int32_t(std::min(std::floor(v + 0.5), 2147483647.0));
}

void CFeedbackDelayWorkspace::sizeRing(CRing& ring, int32_t length) noexcept {
  if (length != ring.length) {
    if (ring.samples != nullptr)
      CAudioBufferPool::release(ring.samples);
    ring.samples = length > 0 ? table->getRow(0)->getSamples(length) : nullptr;
    ring.length = ring.samples != nullptr ? length : 0;
    shortestKnown = false;
  }
  clearRing(ring);
}

void CFeedbackDelayWorkspace::clearRing(CRing& ring) noexcept {
  ring.readPosition = 0;
  ring.writePosition = 0;
  if (ring.samples != nullptr)
    std::fill(ring.samples, ring.samples + ring.length, 0.0);
}

void CFeedbackDelayWorkspace::read(CRing& ring, double* out, int32_t n) noexcept {
  if (ring.length <= 0) {
    std::fill(out, out + n, 0.0);
    return;
  }
  for (int32_t done = 0; done < n;) {
    const int32_t step = std::min(n - done, ring.length - ring.readPosition);
    std::memcpy(out + done, ring.samples + ring.readPosition, size_t(step) * sizeof(double));
    done += step;
    ring.readPosition += step;
    if (ring.readPosition == ring.length)
      ring.readPosition = 0;
  }
}

void CFeedbackDelayWorkspace::write(CRing& ring, const double* in, int32_t n) noexcept {
  if (ring.length <= 0)
    return;
  for (int32_t done = 0; done < n;) {
    const int32_t step = std::min(n - done, ring.length - ring.writePosition);
    if (in != nullptr)
      std::memcpy(ring.samples + ring.writePosition, in + done, size_t(step) * sizeof(double));
    else
      std::fill(ring.samples + ring.writePosition, ring.samples + ring.writePosition + step, 0.0);
    done += step;
    ring.writePosition += step;
    if (ring.writePosition == ring.length)
      ring.writePosition = 0;
  }
}

int32_t CFeedbackDelayWorkspace::getShortestRing() const noexcept {
  if (shortestKnown)
    return shortest;
  shortest = 0;
  for (const auto& byName : rings)
    for (const auto& byChannel : byName.value)
      if (byChannel.value.length > 0 && (shortest == 0 || byChannel.value.length < shortest))
        shortest = byChannel.value.length;
  shortestKnown = true;
  return shortest;
}

int32_t CFeedbackDelayWorkspace::maxBlockFrames(const CPagedTable* context, double fs) noexcept {
  int32_t frames = kMaxBlockFrames;
  if (const int32_t atRate = ringLength(fs); atRate > 0)
    frames = std::min(frames, atRate);
  const CDCDAWContextWorkspace* found = context != nullptr ? context->findWorkspace(kKey) : nullptr;
  const int32_t shortest = found != nullptr ? static_cast<const CFeedbackDelayWorkspace*>(found)->getShortestRing() : 0;
  return shortest > 0 ? std::min(frames, shortest) : frames;
}

} // namespace orv

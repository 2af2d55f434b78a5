#include "Audio/Processes/CDSPModDelay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace orv {

CDSPModDelay::~CDSPModDelay() = default;

void CDSPModDelay::configure(CAudioBufferPool* bufferPool, int32_t length, int32_t fadeLength, double fill,
                             bool primeFirst, int32_t minCapacity) noexcept {
  pool = bufferPool;
  pageLength = length;
  transitionLength = fadeLength;
  fillValue = fill;
  primeWithFirstSample = primeFirst;
  minimumCapacity = minCapacity;
  clearSlots();
  fade = CFade();
  rewind();
  updateCapacity();
}

void CDSPModDelay::updateCapacity() noexcept {
  resize(fade.active ? std::max(fade.delay, fade.previousDelay) : fade.delay);
}

void CDSPModDelay::startFade() noexcept {
  const double n = double(transitionLength);
  fade.active = true;
  fade.remaining = transitionLength;
  fade.weight = 0.5;
  fade.previousWeight = 0.5 * std::sin(std::numbers::pi / 2 - std::numbers::pi / n);
  fade.stepFactor = 2.0 * std::cos(std::numbers::pi / n);
  updateCapacity();
}

void CDSPModDelay::setDelay(int32_t samples) noexcept {
  samples = std::max(samples, 0);
  if (fade.active) {
    fade.pendingDelay = samples == fade.delay ? -1 : samples;
    return;
  }
  if (samples == fade.delay)
    return;
  if (fresh || transitionLength < 1) {
    fade.delay = samples;
    updateCapacity();
    return;
  }
  fade.previousDelay = fade.delay;
  fade.delay = samples;
  fade.pendingDelay = -1;
  startFade();
}

void CDSPModDelay::advanceCrossfade(int32_t count) noexcept {
  fade.remaining -= count;
  if (fade.remaining != 0)
    return;
  if (fade.pendingDelay >= 0) {
    fade.previousDelay = fade.delay;
    fade.delay = fade.pendingDelay;
    fade.pendingDelay = -1;
    startFade();
    return;
  }
  fade.active = false;
  updateCapacity();
}

void CDSPModDelay::reset() noexcept {
  releasePages();
  rewind();
  if (fade.active) {
    fade.active = false;
    if (fade.pendingDelay >= 0)
      fade.delay = fade.pendingDelay;
    fade.pendingDelay = -1;
  }
  updateCapacity();
}

void CDSPModDelay::readPlain(const double* in, double* out, int32_t n) noexcept {
  writeChunk(in, n);
  std::memcpy(out, readPointer(fade.delay), size_t(n) * sizeof(double));
}

void CDSPModDelay::readCrossfade(const double* in, double* out, int32_t n) noexcept {
  writeChunk(in, n);
  const double* oldTap = readPointer(fade.previousDelay);
  const double* newTap = readPointer(fade.delay);
  double c = fade.weight;
  double previous = fade.previousWeight;
  for (int32_t i = 0; i < n; ++i) {
    out[i] = (0.5 + c) * oldTap[i] + (0.5 - c) * newTap[i];
    const double next = fade.stepFactor * c - previous;
    previous = c;
    c = next;
  }
  fade.weight = c;
  fade.previousWeight = previous;
}

void CDSPModDelay::process(const double* in, double* out, int32_t count) noexcept {
  prime(in, count);
  while (count > 0) {
    int32_t n = std::min(chunkFor(count), readRoom(fade.delay));
    if (fade.active) {
      n = std::min({n, fade.remaining, readRoom(fade.previousDelay)});
      readCrossfade(in, out, n);
    } else {
      readPlain(in, out, n);
    }
    advance(n);
    if (fade.active)
      advanceCrossfade(n);
    in += n;
    out += n;
    count -= n;
  }
}

} // namespace orv

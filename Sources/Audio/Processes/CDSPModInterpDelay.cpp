#include "Audio/Processes/CDSPModInterpDelay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace orv {

CDSPModInterpDelay::~CDSPModInterpDelay() = default;

void CDSPModInterpDelay::setup(CAudioBufferPool* bufferPool, int32_t length, int32_t glideLength, bool primeFirst,
                               int32_t minCapacity) noexcept {
  pool = bufferPool;
  pageLength = std::max(length, 2);
  transitionLength = glideLength;
  fillValue = 0.0;
  primeWithFirstSample = primeFirst;
  minimumCapacity = minCapacity;
  clearSlots();
  const double g = double(std::max(glideLength, 1));
  for (int32_t i = 0; i < kCoefficientCount; ++i) {
    // 3 dB down at w: y += k (x - y).
    const double w = std::min(2.0 * std::numbers::pi * kStageTunings[i] / g, std::numbers::pi);
    const double c = std::cos(w);
    k[i] = c - 1.0 + std::sqrt((2.0 - c) * (2.0 - c) - 1.0);
  }
  targetDelay = 1;
  rewind();
  glideRemaining = 0;
  resize(3);
}

double CDSPModInterpDelay::stepSmoother(double x) noexcept {
  s[0] += k[0] * (x - s[0]) + k[4] * (x - s[3]);
  s[1] += k[1] * (s[0] - s[1]) + k[5] * (s[0] - s[3]);
  s[2] += k[2] * (s[1] - s[2]) + k[6] * (s[1] - s[3]);
  s[3] += k[3] * (s[2] - s[3]);
  return s[3];
}

void CDSPModInterpDelay::setDelay(int32_t samples) noexcept {
  samples = std::max(samples, 1);
  if (fresh || transitionLength < 1) {
    targetDelay = samples;
    glideRemaining = 0;
    resize(samples + 2);
    return;
  }
  // Already read at that delay: nothing glides.
  if (glideRemaining == 0 && samples == targetDelay)
    return;
  int32_t from = glideMaxDelay;
  if (glideRemaining == 0) {
    from = targetDelay;
    std::fill(s, s + 4, double(from));
    glideMaxDelay = from;
  }
  glideRemaining = transitionLength;
  targetDelay = samples;
  if (samples > from) {
    glideMaxDelay = samples;
    // The smoother overshoots the target by about 0.12 % of the step; the
    // ring holds that too, so the overshoot never reads overwritten samples.
    resize(glideCapacity(from, samples));
  }
}

void CDSPModInterpDelay::reset() noexcept {
  releasePages();
  rewind();
  glideRemaining = 0;
}

void CDSPModInterpDelay::readInteger(const double* in, double* out, int32_t n) noexcept {
  writeChunk(in, n);
  std::memcpy(out, readPointer(targetDelay), size_t(n) * sizeof(double));
}

void CDSPModInterpDelay::resolveWindow(CWindow& w, int64_t p) noexcept {
  const int32_t q = slotOf(p);
  w.start = p - offsetOf(p);
  w.pages[0] = pageAt((q + pageCount - 1) % pageCount);
  w.pages[1] = pageAt(q);
  w.pages[2] = pageAt((q + 1) % pageCount);
}

double CDSPModInterpDelay::windowSample(const CWindow& w, int32_t j) const noexcept {
  if (j < 0)
    return w.pages[0][pageLength + j];
  if (j < pageLength)
    return w.pages[1][j];
  return w.pages[2][j - pageLength];
}

void CDSPModInterpDelay::readGliding(const double* in, double* out, int32_t n) noexcept {
  writeChunk(in, n);
  // Positions count from writeCounter, so they stay at or above 0; y(m) lies
  // at base - m.
  const int64_t base = writeCounter;
  const int64_t wrap = total;
  CWindow w;
  for (int32_t i = 0; i < n; ++i) {
    const double e = stepSmoother(double(targetDelay)) - double(i);
    const double fl = std::floor(e);
    const int64_t m = int64_t(fl);
    const double u = 1.0 - (e - fl);
    int64_t p = base - m;
    p = p >= wrap ? p - wrap : p;
    if (p < w.start || p >= w.start + pageLength)
      resolveWindow(w, p);
    const int32_t r = int32_t(p - w.start);
    const double p0 = windowSample(w, r - 2);
    const double p1 = windowSample(w, r - 1);
    const double p2 = windowSample(w, r);
    const double p3 = windowSample(w, r + 1);
    const double c1 = 0.5 * (p2 - p0);
    const double c2 = p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3;
    const double c3 = 1.5 * (p1 - p2) + 0.5 * (p3 - p0);
    out[i] = p1 + u * (c1 + u * (c2 + u * c3));
  }
}

void CDSPModInterpDelay::process(const double* in, double* out, int32_t count) noexcept {
  prime(in, count);
  while (count > 0) {
    int32_t n = chunkFor(count);
    if (glideRemaining > 0) {
      n = std::min(n, glideRemaining);
      readGliding(in, out, n);
      glideRemaining -= n;
    } else {
      n = std::min(n, readRoom(targetDelay));
      readInteger(in, out, n);
    }
    advance(n);
    in += n;
    out += n;
    count -= n;
  }
}

} // namespace orv

// The measuring kernels and the peak window of CModMeterModule.

#include <algorithm>
#include <cmath>

#include "Audio/CAudioChannel.h"
#include "Audio/Processes/CModMeterModule.h"

namespace orv {

namespace {

ORV_REALTIME inline double at(const double* x, int32_t k) noexcept { return x != nullptr ? x[k] : 0.0; }

} // namespace

void CModMeterModule::accumulateStats() {
  const double* x = inputBuffer(0);
  const CAudioChannel* second = secondInput != nullptr ? *secondInput : nullptr;
  const double* y = second != nullptr ? second->buffer : nullptr;
  if (x != nullptr)
    x += runOffset;
  if (y != nullptr)
    y += runOffset;
  const bool extreme = keepsExtreme();
  int32_t done = 0;
  while (done < runLength) {
    const int32_t n = extreme ? std::min(runLength - done, samplesLeftInSubBlock) : runLength - done;
    const double* xs = x != nullptr ? x + done : nullptr;
    switch (kernel) {
    case kLevel:
      runLevel(xs, n);
      break;
    case kLoudness:
      runLoudness(xs, n);
      break;
    case kCompression:
      runCompression(xs, n);
      break;
    case kDifference:
      runDifference(xs, y != nullptr ? y + done : nullptr, n);
      break;
    }
    done += n;
    if (extreme && (samplesLeftInSubBlock -= n) <= 0)
      endSubBlock();
  }
}

void CModMeterModule::runLevel(const double* x, int32_t n) noexcept {
  double ms = meanSquare, lv = level, extreme = subBlockExtreme;
  for (int32_t k = 0; k < n; ++k) {
    const double p = at(x, k) * at(x, k);
    extreme = std::max(extreme, p);
    ms += (p - ms) * kRms;
    lv = ms > lv ? ms : lv + (ms - lv) * kRelease;
    extreme = std::max(extreme, lv);
  }
  meanSquare = ms;
  level = lv;
  subBlockExtreme = extreme;
}

void CModMeterModule::runLoudness(const double* x, int32_t n) noexcept {
  double sum = level, extreme = subBlockExtreme;
  for (int32_t k = 0; k < n; ++k) {
    const double v = at(x, k);
    extreme = std::max(extreme, std::fabs(v));
    const double w = kWeighting.run(v);
    const double q = w * w;
    if (windowFill > 0)
      --windowFill;
    else
      sum -= window[windowIndex];
    sum += q;
    window[windowIndex] = q;
    if (++windowIndex == windowLength)
      windowIndex = 0;
    // The running sum drifts by rounding: every window it restarts from
    // the exact total of the last window.
    resyncTotal += q;
    if (--resyncCountdown == 0) {
      sum = resyncTotal;
      resyncTotal = 0.0;
      resyncCountdown = windowLength;
    }
  }
  level = sum;
  subBlockExtreme = extreme;
}

void CModMeterModule::runCompression(const double* x, int32_t n) noexcept {
  double ms = meanSquare, lv = level, b = bias, extreme = subBlockExtreme;
  for (int32_t k = 0; k < n; ++k) {
    const double s = at(x, k) * at(x, k);
    const double p = useBias ? s / std::max(b, kBiasFloor) : s;
    extreme = std::min(extreme, p);
    ms += (p - ms) * kRms;
    if (useBias)
      b += (s - b) * kBias;
    lv = ms < lv ? ms : lv + (ms - lv) * kRelease;
    extreme = std::min(extreme, lv);
  }
  meanSquare = ms;
  level = lv;
  bias = b;
  subBlockExtreme = extreme;
}

void CModMeterModule::runDifference(const double* x, const double* y, int32_t n) noexcept {
  double ms = meanSquare, ms2 = meanSquare2, lv = level, b = bias, extreme = subBlockExtreme;
  for (int32_t k = 0; k < n; ++k) {
    ms += (at(x, k) * at(x, k) - ms) * kRms;
    ms2 += (at(y, k) * at(y, k) - ms2) * kRms;
    if (!useBias)
      continue;
    const double r = (ms + kDiffFloor) / (ms2 + kDiffFloor);
    b += (r - b) * kBias;
    lv = r / b;
    extreme = std::min(extreme, lv);
  }
  meanSquare = ms;
  meanSquare2 = ms2;
  level = lv;
  bias = b;
  subBlockExtreme = extreme;
}

void CModMeterModule::endSubBlock() noexcept {
  const bool isMax = kernel == kLevel || kernel == kLoudness;
  const double v = subBlockExtreme;
  if (history == nullptr) {
    historyExtreme = v;
  } else {
    history[historyIndex] = v;
    historyIndex = historyIndex == 0 ? historyCount - 1 : historyIndex - 1;
    if (isMax ? v >= historyExtreme : v <= historyExtreme) {
      historyExtreme = v;
      extremeLifetime = historyCount - 1;
    } else if (extremeLifetime > 0) {
      --extremeLifetime;
    } else {
      rescanHistory(isMax);
    }
  }
  windowExtreme = historyExtreme;
  subBlockExtreme = kernel == kLoudness ? 0.0 : level;
  samplesLeftInSubBlock = subBlockLength;
}

void CModMeterModule::rescanHistory(bool isMax) noexcept {
  // Oldest to newest: descending from historyIndex; the newest of equal
  // extremes wins, so it keeps the longest lifetime.
  int32_t index = historyIndex;
  double best = history[index];
  int32_t bestAge = historyCount - 1;
  for (int32_t i = 0; i < historyCount; ++i) {
    const double h = history[index];
    if (isMax ? h >= best : h <= best) {
      best = h;
      bestAge = historyCount - 1 - i;
    }
    index = index == 0 ? historyCount - 1 : index - 1;
  }
  historyExtreme = best;
  extremeLifetime = historyCount - 1 - bestAge;
}

} // namespace orv

#include "Audio/Processes/CSVFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "Core/CAttrValue.h"

namespace orv {

namespace {

// The bounds of the band state: beyond limit (bandLimit) the drive term
// would diverge, and a state held at the limit would flip between ±limit on
// every pass; such a state restarts at ±restart (1/√D), where the term gives
// 0. Beyond knee (bandKnee, never above the limit) a magnitude m bends to
// ceiling − width² / (m − knee + width), ceiling = knee + width: continuous
// with slope 1 at the knee, rising, never above the ceiling.
struct CBandBound {
  double limit;
  double restart;
  double knee;
  double width;
  double ceiling;
};

CBandBound boundOf(double D, double Q) noexcept {
  const double limit = CSVFilter::bandLimit(D);
  const double knee = std::min(CSVFilter::bandKnee(D, Q), limit);
  const double width = CSVFilter::kBandCeilingRatio * knee - knee;
  return {limit, limit * std::numbers::sqrt2 / 2.0, knee, width, knee + width};
}

// A band state beyond the knee, bounded.
inline double bounded(double band, const CBandBound& b) noexcept {
  double m = std::fabs(band);
  m = m > b.limit ? b.restart : m;
  m = m > b.knee ? b.ceiling - b.width * b.width / (m - b.knee + b.width) : m;
  return std::copysign(m, band);
}

// One pass of the filter: updates low and band, returns the output of Mode.
// The band output is the band state after the pass.
template <int32_t Mode>
inline double filterPass(double x, double F, double Q, double D, const CBandBound& bound, double& low,
                         double& band) noexcept {
  if (std::fabs(band) > bound.knee) [[unlikely]]
    band = bounded(band, bound);
  const double notch = x - Q * band;
  low = low + F * band;
  const double high = notch - low;
  band = band - D * (band * band * band) + F * high;
  if constexpr (Mode == CSVFilter::kHighPass)
    return high;
  else if constexpr (Mode == CSVFilter::kBandPass)
    return band;
  else if constexpr (Mode == CSVFilter::kLowPass)
    return low;
  else if constexpr (Mode == CSVFilter::kNotch)
    return notch;
  else
    return low - high;
}

} // namespace

double CSVFilter::frequencyCoefficient(double frequency, double sampleRate) noexcept {
  return std::min(2.0 * std::sin(std::numbers::pi * frequency / (2.0 * sampleRate)), 0.5);
}

double CSVFilter::dampingCoefficient(double resonance, double F) noexcept {
  const double root4 = std::sqrt(std::sqrt(resonance));
  return std::min({2.0 - 2.0 * root4, 2.0, 2.0 / F - F / 2.0});
}

double CSVFilter::bandLimit(double D) noexcept {
  return std::sqrt(2.0 / std::max(D, kBoundDrive));
}

double CSVFilter::bandKnee(double D, double Q) noexcept {
  return kKneeBase + kKneePerDamping * Q + kKneePerDrive * D;
}

int32_t CSVFilter::modeOf(double type) noexcept {
  const int32_t m = CAttrValue::roundToInt(type);
  return m >= kHighPass && m <= kNotch ? m : kPeak;
}

double CSVFilter::peakGain(const CCoefficients& c, int32_t mode) noexcept {
  using C = std::complex<double>;
  const double F = c.F, Q = c.Q;
  if (!std::isfinite(F) || !std::isfinite(Q))
    return std::numeric_limits<double>::infinity();
  // One pass for small signals, state (low, band): s' = A·s + B·x, and the
  // mode's output y = K·s + J·x from the state before the pass.
  const double a00 = 1.0, a01 = F, a10 = -F, a11 = 1.0 - F * Q - F * F;
  const double b0 = 0.0, b1 = F;
  double k0 = 0, k1 = 0, j = 0;
  switch (modeOf(double(mode))) {
  case kHighPass: k0 = -1.0, k1 = -(Q + F), j = 1.0; break;
  case kBandPass: k0 = a10, k1 = a11, j = F; break;
  case kLowPass: k0 = 1.0, k1 = F, j = 0.0; break;
  case kNotch: k0 = 0.0, k1 = -Q, j = 1.0; break;
  default: k0 = 2.0, k1 = Q + 2.0 * F, j = -1.0; break;
  }
  // The eigenvalues of A; the filter is undamped when one reaches the unit
  // circle (twice per sample, so A² has them squared).
  const double trace = a00 + a11, det = a00 * a11 - a01 * a10;
  const C root = std::sqrt(C(trace * trace / 4.0 - det));
  const C l1 = trace / 2.0 + root, l2 = trace / 2.0 - root;
  if (std::max(std::abs(l1), std::abs(l2)) >= 1.0 - 1e-12)
    return std::numeric_limits<double>::infinity();
  // Two passes per sample, the second with input 0: s'' = A²·s + A·B·x,
  // y = (K + K·A)·s + (J + K·B)·x.
  const double m00 = a00 * a00 + a01 * a10, m01 = a00 * a01 + a01 * a11;
  const double m10 = a10 * a00 + a11 * a10, m11 = a10 * a01 + a11 * a11;
  const double u0 = a00 * b0 + a01 * b1, u1 = a10 * b0 + a11 * b1;
  const double kt0 = k0 + k0 * a00 + k1 * a10, kt1 = k1 + k0 * a01 + k1 * a11;
  const double jt = j + k0 * b0 + k1 * b1;
  const auto gainAt = [&](double w) {
    const C z = std::polar(1.0, w);
    const C d00 = z - m00, d01 = -m01, d10 = -m10, d11 = z - m11;
    const C det2 = d00 * d11 - d01 * d10;
    const C v0 = (d11 * u0 - d01 * u1) / det2, v1 = (-d10 * u0 + d00 * u1) / det2;
    return std::abs(kt0 * v0 + kt1 * v1 + jt);
  };
  // A grid over 0 .. π, then the best neighbourhood and the poles' angle
  // (where a narrow resonance sits) refined.
  constexpr int32_t kGrid = 2048;
  const double step = std::numbers::pi / kGrid;
  double best = 0.0, bestAt = 0.0;
  for (int32_t i = 0; i <= kGrid; ++i) {
    const double g = gainAt(i * step);
    if (g > best)
      best = g, bestAt = i * step;
  }
  const auto refine = [&](double lo, double hi) {
    lo = std::max(lo, 0.0);
    hi = std::min(hi, std::numbers::pi);
    for (int32_t i = 0; i < 80 && hi - lo > 1e-12; ++i) {
      const double m1 = lo + (hi - lo) * 0.381966, m2 = hi - (hi - lo) * 0.381966;
      if (gainAt(m1) < gainAt(m2))
        lo = m1;
      else
        hi = m2;
    }
    best = std::max(best, gainAt(0.5 * (lo + hi)));
  };
  refine(bestAt - step, bestAt + step);
  const double poleAngle = std::abs(std::arg(l1 * l1));
  refine(poleAngle - step, poleAngle + step);
  return best;
}

void CSVFilter::setup(double sampleRate, double frequencyHz, double resonanceValue, double driveValue,
                      double type) noexcept {
  frequency = frequencyHz;
  resonance = resonanceValue;
  drive = driveValue;
  mode = modeOf(type);
  coef = target(sampleRate);
  nextCoef = coef;
  pendingCoef = coef;
  hasPending = false;
  low = band = 0;
  fadeRemaining = 0;
  fadeLength = CAttrValue::roundToInt(0.015 * sampleRate);
}

void CSVFilter::change(double sampleRate, double frequencyHz, double resonanceValue, double driveValue,
                       double type) noexcept {
  frequency = frequencyHz;
  resonance = resonanceValue;
  drive = driveValue;
  mode = modeOf(type);
  setCoefficients(sampleRate);
}

CSVFilter::CCoefficients CSVFilter::target(double sampleRate) const noexcept {
  CCoefficients c;
  c.F = frequencyCoefficient(frequency, sampleRate);
  c.Q = dampingCoefficient(resonance, c.F);
  c.D = drive;
  return c;
}

void CSVFilter::setCoefficients(double sampleRate) noexcept {
  const CCoefficients c = target(sampleRate);
  if (fadeRemaining > 0) {
    pendingCoef = c;
    hasPending = true;
    return;
  }
  nextCoef = c;
  startFade();
}

void CSVFilter::startFade() noexcept {
  if (fadeLength < 1) {
    coef = nextCoef;
    fadeRemaining = 0;
    return;
  }
  const double step = std::numbers::pi / double(fadeLength);
  weight = 0.5;
  previousWeight = 0.5 * std::sin(std::numbers::pi / 2.0 - step);
  stepFactor = 2.0 * std::cos(step);
  fadeRemaining = fadeLength;
}

void CSVFilter::endFade() noexcept {
  coef = nextCoef;
  if (!hasPending)
    return;
  nextCoef = pendingCoef;
  hasPending = false;
  startFade();
}

void CSVFilter::reset() noexcept {
  low = band = 0;
  // The last values set, never the ones a waiting change replaced.
  if (hasPending)
    coef = pendingCoef;
  else if (fadeRemaining > 0)
    coef = nextCoef;
  nextCoef = coef;
  fadeRemaining = 0;
  hasPending = false;
}

template <int32_t Mode>
void CSVFilter::run(const double* input, double* output, int32_t count) noexcept {
  const double F = coef.F, Q = coef.Q, D = coef.D;
  const CBandBound bound = boundOf(D, Q);
  double l = low, b = band;
  for (int32_t i = 0; i < count; ++i) {
    const double y1 = filterPass<Mode>(input[i], F, Q, D, bound, l, b);
    const double y2 = filterPass<Mode>(0.0, F, Q, D, bound, l, b);
    output[i] = y1 + y2;
  }
  low = l;
  band = b;
}

template <int32_t Mode>
void CSVFilter::runFading(const double* input, double* output, int32_t count) noexcept {
  double l = low, b = band;
  double c = weight, cPrev = previousWeight;
  // Drive and damping move between the two: the bounds of the larger drive
  // (the lower limit) and the larger damping hold for both.
  const CBandBound bound = boundOf(std::max(coef.D, nextCoef.D), std::max(coef.Q, nextCoef.Q));
  for (int32_t i = 0; i < count; ++i) {
    const double wOld = 0.5 + c, wNew = 0.5 - c;
    const double F = wOld * coef.F + wNew * nextCoef.F;
    const double Q = wOld * coef.Q + wNew * nextCoef.Q;
    const double D = wOld * coef.D + wNew * nextCoef.D;
    const double y1 = filterPass<Mode>(input[i], F, Q, D, bound, l, b);
    const double y2 = filterPass<Mode>(0.0, F, Q, D, bound, l, b);
    output[i] = y1 + y2;
    const double stepped = stepFactor * c - cPrev;
    cPrev = c;
    c = stepped;
  }
  low = l;
  band = b;
  weight = c;
  previousWeight = cPrev;
  fadeRemaining -= count;
}

void CSVFilter::process(const double* input, double* output, int32_t count) noexcept {
  while (count > 0) {
    if (fadeRemaining <= 0) {
      runMode<false>(input, output, count);
      return;
    }
    const int32_t n = std::min(count, fadeRemaining);
    runMode<true>(input, output, n);
    if (fadeRemaining == 0)
      endFade();
    input += n;
    output += n;
    count -= n;
  }
}

template <bool Fading>
void CSVFilter::runMode(const double* input, double* output, int32_t count) noexcept {
  switch (mode) {
  case kHighPass:
    return Fading ? runFading<kHighPass>(input, output, count) : run<kHighPass>(input, output, count);
  case kBandPass:
    return Fading ? runFading<kBandPass>(input, output, count) : run<kBandPass>(input, output, count);
  case kLowPass:
    return Fading ? runFading<kLowPass>(input, output, count) : run<kLowPass>(input, output, count);
  case kNotch:
    return Fading ? runFading<kNotch>(input, output, count) : run<kNotch>(input, output, count);
  default:
    return Fading ? runFading<kPeak>(input, output, count) : run<kPeak>(input, output, count);
  }
}

} // namespace orv

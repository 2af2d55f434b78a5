#include "TandemEcho/CEchoTail.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioWrapper.h"
#include "Audio/Processes/CSVFilter.h"
#include "Core/CString.h"

namespace orv {

namespace {

constexpr int32_t kLines = 2;

// Element 0 of group g of an echo parameter, or fallback.
double lineValue(CAudioParamCollector* collector, const char* name, int32_t g, double fallback) {
  CAudioParam* p = collector->findParam(CString("plugin.modMain.modTandemEcho.", CString(name)));
  if (p == nullptr)
    return fallback;
  CAudioParam::CLock lock(p, nullptr);
  const CAudioParamStorage& s = p->getValues();
  if (g < s.getGroupCount() && s.getElementCount(g) > 0)
    return s.getGroup(g)[0];
  const double* d = s.getDefaultElement(0);
  return d != nullptr ? *d : fallback;
}

// The lines' summed output at t seconds after the input stopped.
double levelAt(const CEchoTail::CLine* lines, int32_t count, double t) noexcept {
  double sum = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const CEchoTail::CLine& l = lines[i];
    if (t < l.delay) {
      sum += l.level;
    } else if (l.loopGain > 0.0 && l.period > 0.0) {
      sum += l.level * std::pow(l.loopGain, (t - l.delay) / l.period);
    }
  }
  return sum;
}

} // namespace

double CEchoTail::tremoloFactor(double loop, double cycle, double depthFactor) noexcept {
  if (!(depthFactor > 0.0) || !(cycle > 0.0) || !(loop > 0.0) || !std::isfinite(loop / cycle))
    return 1.0;
  depthFactor = std::min(depthFactor, 1.0);
  // The gain at phase φ: 1 − depthFactor·(0.5 + 0.5·sin φ).
  const auto gainAt = [depthFactor](double phase) { return 1.0 - depthFactor * (0.5 + 0.5 * std::sin(phase)); };
  const double ratio = loop / cycle;
  for (int32_t q = 1; q <= kMaxTremoloTrips; ++q) {
    const double p = std::round(ratio * q);
    if (p < 1.0 || std::fabs(ratio * q - p) > kCommensurate)
      continue;
    // Every q trips meet the same q phases, 2π/q apart: the best set.
    double best = 0.0;
    constexpr int32_t kSteps = 64;
    for (int32_t s = 0; s < kSteps; ++s) {
      double product = 1.0;
      for (int32_t j = 0; j < q; ++j)
        product *= gainAt(2.0 * std::numbers::pi * (double(s) / kSteps + j) / q);
      best = std::max(best, std::pow(product, 1.0 / q));
    }
    return best;
  }
  // Every phase alike: the cycle's geometric mean of c − b·sin φ.
  const double c = 1.0 - 0.5 * depthFactor, b = 0.5 * depthFactor;
  return 0.5 * (c + std::sqrt(c * c - b * b));
}

double CEchoTail::lineSeconds(double delay, double period, double feedback) noexcept {
  if (!std::isfinite(delay) || !std::isfinite(period) || !std::isfinite(feedback))
    return 0.0;
  delay = std::max(delay, 0.0);
  period = std::max(period, 0.0);
  if (feedback <= 0.0)
    return std::min(delay, kMaxSeconds);
  if (feedback >= 1.0)
    return kMaxSeconds;
  const double loops = kRangeDb / (-20.0 * std::log10(feedback));
  return std::min(delay + loops * period, kMaxSeconds);
}

double CEchoTail::fallSeconds(const CLine* lines, int32_t count) noexcept {
  const double floor = std::pow(10.0, -kRangeDb / 20.0);
  CLine clean[kLines * 4];
  int32_t n = 0;
  for (int32_t i = 0; i < count && n < int32_t(std::size(clean)); ++i) {
    const CLine& l = lines[i];
    if (!std::isfinite(l.delay) || !std::isfinite(l.period) || !std::isfinite(l.loopGain) ||
        !std::isfinite(l.level) || l.level <= 0.0)
      continue;
    clean[n++] = {std::max(l.delay, 0.0), std::max(l.period, 0.0), l.loopGain, l.level};
  }
  if (levelAt(clean, n, kMaxSeconds) > floor)
    return kMaxSeconds;
  // The sum never grows once every delay has passed: bisect its fall.
  double lo = 0.0, hi = kMaxSeconds;
  if (levelAt(clean, n, lo) <= floor)
    return 0.0;
  for (int32_t i = 0; i < 200 && hi - lo > 1e-9; ++i) {
    const double mid = 0.5 * (lo + hi);
    (levelAt(clean, n, mid) > floor ? lo : hi) = mid;
  }
  return hi;
}

double CEchoTail::seconds(CAudioWrapper& wrapper) {
  CAudioParamCollector* collector = wrapper.getCollector();
  if (collector == nullptr)
    return 0.0;
  const double rate = wrapper.getSampleRate();
  const double wet = std::fabs(lineValue(collector, "wetgain", 0, 1.0));
  CLine lines[kLines];
  for (int32_t g = 0; g < kLines; ++g) {
    CLine& l = lines[g];
    l.delay = lineValue(collector, "delay-time", g, 0.0);
    l.period = lineValue(collector, "period-time", g, 0.0);
    l.loopGain = std::fabs(lineValue(collector, "feedback", g, 0.0));
    // The filter sits in the loop and before the output; its drive only
    // lowers loud signals, so small ones see its linear peak.
    double peak = 1.0;
    if (lineValue(collector, "flt-enable", g, 0.0) >= 0.5) {
      CSVFilter::CCoefficients c;
      c.F = CSVFilter::frequencyCoefficient(lineValue(collector, "flt-freq", g, 1000.0), rate);
      c.Q = CSVFilter::dampingCoefficient(lineValue(collector, "flt-q", g, 1.0), c.F);
      peak = CSVFilter::peakGain(c, CSVFilter::modeOf(lineValue(collector, "flt-type", g, 0.0)));
    }
    l.loopGain *= peak;
    // Before the filter the tremolo is in the loop too (it never raises the
    // gain).
    if (lineValue(collector, "trem-enable", g, 0.0) >= 0.5 && lineValue(collector, "trem-pos", g, 0.0) < 0.5)
      l.loopGain *= tremoloFactor(l.period, lineValue(collector, "trem-time", g, 0.0),
                                  1.0 - lineValue(collector, "trem-depth", g, 1.0));
    if (!(l.loopGain < 1.0))
      return std::numeric_limits<double>::infinity();
    // A full-scale input that every trip adds to in phase.
    l.level = wet * std::fabs(lineValue(collector, "gain", g, 1.0)) * peak / (1.0 - l.loopGain);
  }
  return fallSeconds(lines, kLines);
}

} // namespace orv

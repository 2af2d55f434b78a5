#include "TandemEcho/CEchoTail.h"

#include <algorithm>
#include <cmath>

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioWrapper.h"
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

} // namespace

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

double CEchoTail::seconds(CAudioWrapper& wrapper) {
  CAudioParamCollector* collector = wrapper.getCollector();
  if (collector == nullptr)
    return 0.0;
  double longest = 0.0;
  for (int32_t g = 0; g < kLines; ++g) {
    const double delay = lineValue(collector, "delay-time", g, 0.0);
    const double period = lineValue(collector, "period-time", g, 0.0);
    const double feedback = lineValue(collector, "feedback", g, 0.0);
    longest = std::max(longest, lineSeconds(delay, period, feedback));
  }
  return longest;
}

} // namespace orv

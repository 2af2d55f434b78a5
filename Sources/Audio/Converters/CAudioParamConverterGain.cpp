#include "Audio/Converters/CAudioParamConverterGain.h"

#include <cmath>

#include "Core/CError.h"

namespace orv {

CAudioParamConverterGain::~CAudioParamConverterGain() = default;

CError* CAudioParamConverterGain::init() {
  if (CError* error = CAudioParamConverterLog::init())
    return ORV_ERROR(error, getFullName());
  const int32_t d = getAttrInt("decimals");
  if (d < 0 || d > 10) {
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioParamConverterGain_init_InvalidDecimals Invalid 'decimals' attribute value %1 specified.",
                     getAttrString("decimals"));
  }
  decimals = d;
  return nullptr;
}

double CAudioParamConverterGain::toDecibels(double factor) noexcept {
  if (factor > 0.0)
    return std::log(factor) * kDecibelFactor;
  return std::isnan(factor) ? factor : -HUGE_VAL;
}

double CAudioParamConverterGain::parseText(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                                           bool* ok) const {
  double d = 0.0;
  const bool read = readNumber(text, d);
  setOk(ok, read);
  if (!read)
    return minOf(info, component);
  return clampValue(info, component, std::exp(d / kDecibelFactor));
}

double CAudioParamConverterGain::parseNumber(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                                             bool* ok) const {
  (void)info;
  (void)component;
  double d = 0.0;
  setOk(ok, readNumber(text, d));
  return std::exp(d / kDecibelFactor);
}

CString CAudioParamConverterGain::formatValue(const CAudioParamRangeInfo& info, int32_t component,
                                              const CAudioParamData* data, int32_t style, double value) const {
  (void)info;
  (void)component;
  (void)data;
  const double a = toDecibels(value);
  // No decibel text for a factor of 0 or below.
  if (a == -HUGE_VAL)
    return CString("-inf");
  if (style == kCompact) {
    const double m = std::fabs(a);
    return round32(100.0 * m) > 0 && round32(10.0 * m) < 100 ? fixedText(a, 1) : intText(a);
  }
  if (style == kPrecise)
    return fixedText(a, 2);
  return decimals > 0 ? fixedText(a, decimals) : intText(a);
}

double CAudioParamConverterGain::toDisplay(const CAudioParamRangeInfo& info, int32_t component, double normalized) const {
  return toDecibels(toValue(info, component, normalized));
}

double CAudioParamConverterGain::fromDisplay(const CAudioParamRangeInfo& info, int32_t component, double display) const {
  return toNormalized(info, component, clampValue(info, component, std::exp(display / kDecibelFactor)));
}

} // namespace orv

#include "Audio/Converters/CAudioParamConverterTime.h"

#include <cmath>

#include "Core/CError.h"

namespace orv {

namespace {

const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4};

} // namespace

CAudioParamConverterTime::~CAudioParamConverterTime() = default;

CError* CAudioParamConverterTime::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  isLog = getAttrBool("is-log");
  scale = getAttrDouble("scale");
  isExact = getAttrBool("is-exact");
  isPrecise = getAttrBool("is-precise") ? 1 : 0;
  if (!(scale > 0.0)) {
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CAudioParamConverterTime_init_InvalidScale Invalid scale %1 specified.",
                     CString::formatFixed(round64(scale * 10000.0), 4));
  }
  return nullptr;
}

double CAudioParamConverterTime::toValue(const CAudioParamRangeInfo& info, int32_t component, double normalized) const {
  const double lo = minOf(info, component);
  const double hi = maxOf(info, component);
  if (isLog)
    return logSegment(lo, hi, normalized);
  if (isExact)
    return lo + (hi - lo) * normalized;
  return lo + (hi - lo) * normalized * normalized;
}

double CAudioParamConverterTime::toNormalized(const CAudioParamRangeInfo& info, int32_t component, double value) const {
  const double lo = minOf(info, component);
  const double hi = maxOf(info, component);
  if (isLog)
    return logPosition(lo, hi, value);
  const double t = hi != lo ? (value - lo) / (hi - lo) : 0.0;
  return isExact ? t : std::sqrt(std::fabs(t));
}

double CAudioParamConverterTime::toDisplay(const CAudioParamRangeInfo& info, int32_t component, double normalized) const {
  return toValue(info, component, normalized) / scale;
}

double CAudioParamConverterTime::fromDisplay(const CAudioParamRangeInfo& info, int32_t component, double display) const {
  return toNormalized(info, component, clampValue(info, component, display * scale));
}

double CAudioParamConverterTime::parseText(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                                           bool* ok) const {
  return parseScaled(info, component, text, ok, readNumber, scale, kClamped);
}

double CAudioParamConverterTime::parseNumber(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                                             bool* ok) const {
  return parseScaled(info, component, text, ok, readNumber, scale, 0);
}

CString CAudioParamConverterTime::formatValue(const CAudioParamRangeInfo& info, int32_t component,
                                              const CAudioParamData* data, int32_t style, double value) const {
  (void)info;
  (void)component;
  (void)data;
  const double c = value / scale;
  const int32_t D = round32(std::fabs(c));
  const int32_t P = isPrecise;
  if (style == kCompact) {
    if (round32(10.0 * std::fabs(c)) <= 0)
      return intText(c);
    if (D <= 9)
      return fixedText(c, 1);
    if (D <= 999)
      return intText(c);
    // Thousands of the display unit, marked with "*".
    const double y = value * 0.001 / scale;
    CString text = D < 10000 ? fixedText(y, 1) : intText(y);
    text += "*";
    return text;
  }
  if (isExact || D <= 9)
    return CString::formatFixed(round64(c * kPow10[P + 2]), P + 2);
  if (D >= 100)
    return P == 1 ? fixedText(c, 1) : intText(c);
  return CString::formatFixed(round64(c * kPow10[P + 1]), P + 1);
}

} // namespace orv

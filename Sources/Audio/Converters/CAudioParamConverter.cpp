#include "Audio/Converters/CAudioParamConverter.h"

#include <cmath>

#include "Audio/CAudioParamRangeInfo.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"

namespace orv {

namespace {

const double kPow10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

} // namespace

CAudioParamConverter::~CAudioParamConverter() = default;

CError* CAudioParamConverter::initChilds() {
  if (CError* error = CObject::initChilds())
    return CError::add(error, "Sources/Audio/CAudioParamConverter", __LINE__, getFullName());
  label = getAttrString("label");
  isDiscrete = getAttrBool("is-discrete");
  return nullptr;
}

double CAudioParamConverter::toValue(const CAudioParamRangeInfo& info, int32_t component, double normalized) const {
  const double lo = minOf(info, component);
  return lo + normalized * (maxOf(info, component) - lo);
}

double CAudioParamConverter::toNormalized(const CAudioParamRangeInfo& info, int32_t component, double value) const {
  const double lo = minOf(info, component);
  const double span = maxOf(info, component) - lo;
  return span != 0.0 ? (value - lo) / span : 0.0;
}

double CAudioParamConverter::toDisplay(const CAudioParamRangeInfo& info, int32_t component, double normalized) const {
  return toValue(info, component, normalized);
}

double CAudioParamConverter::fromDisplay(const CAudioParamRangeInfo& info, int32_t component, double display) const {
  return toNormalized(info, component, clampValue(info, component, display));
}

int64_t CAudioParamConverter::round64(double v) noexcept { return CAttrValue::roundToInt64(v); }

int32_t CAudioParamConverter::round32(double v) noexcept { return CAttrValue::roundToInt(v); }

double CAudioParamConverter::minOf(const CAudioParamRangeInfo& info, int32_t component) noexcept {
  return component >= 0 && component < info.minValues.count() ? info.minValues[component] : 0.0;
}

double CAudioParamConverter::maxOf(const CAudioParamRangeInfo& info, int32_t component) noexcept {
  return component >= 0 && component < info.maxValues.count() ? info.maxValues[component] : 1.0;
}

double CAudioParamConverter::clampValue(const CAudioParamRangeInfo& info, int32_t component, double v) noexcept {
  const double lo = minOf(info, component);
  const double hi = maxOf(info, component);
  if (std::isnan(v))
    return lo;
  const double a = lo <= hi ? lo : hi;
  const double b = lo <= hi ? hi : lo;
  return v < a ? a : (v > b ? b : v);
}

CString CAudioParamConverter::intText(double v) noexcept { return CString::fromInt64(round64(v)); }

CString CAudioParamConverter::fixedText(double v, int32_t decimals) noexcept {
  if (decimals < 0)
    decimals = 0;
  if (decimals > 15)
    decimals = 15;
  return CString::formatFixed(round64(v * kPow10[decimals]), decimals);
}

bool CAudioParamConverter::readNumber(const CString& text, double& out) noexcept {
  bool ok = false;
  const double d = text.toDouble(&ok);
  if (ok)
    out = d;
  return ok;
}

double CAudioParamConverter::parseScaled(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                                         bool* ok, Reader reader, double scale, uint32_t flags) {
  double d = 0.0;
  if ((flags & kSwitchNames) != 0 && info.findSwitchValue(text, d)) {
    setOk(ok, true);
    return clampValue(info, component, d);
  }
  const bool read = reader(text, d);
  setOk(ok, read);
  if ((flags & kClamped) != 0)
    return clampValue(info, component, read ? d * scale : minOf(info, component));
  return read ? d * scale : 0.0;
}

double CAudioParamConverter::logSegment(double lo, double hi, double t) noexcept {
  if (lo > 0.0 && hi > 0.0)
    return std::exp(std::log(hi / lo) * t + std::log(lo));
  if (lo < 0.0 && hi < 0.0)
    return -std::exp(std::log(hi / lo) * t + std::log(-lo));
  return lo + (hi - lo) * t;
}

double CAudioParamConverter::logPosition(double lo, double hi, double v) noexcept {
  const double range = hi / lo;
  if (!(range > 0.0) || range == 1.0 || std::isinf(range))
    return hi != lo ? (v - lo) / (hi - lo) : 0.0;
  const double ratio = v / lo;
  if (!(ratio > 0.0))
    return 0.0;
  return std::log(ratio) / std::log(range);
}

} // namespace orv

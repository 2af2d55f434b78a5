#include "Audio/Converters/CAudioParamConverterLog.h"

#include <cmath>

#include "Core/CError.h"

namespace orv {

namespace {

const char* const kLocation = "Sources/Audio/CAudioParamConverter";

} // namespace

CAudioParamConverterLog::~CAudioParamConverterLog() = default;

CError* CAudioParamConverterLog::init() {
  if (CError* error = CObject::init())
    return CError::add(error, kLocation, __LINE__, getFullName());
  const CString& powerText = getAttrString("scale-power");
  double power = 1.0;
  if (!readNumber(powerText, power))
    power = 1.0;
  if (!(power > 0.0)) {
    return CError::add(nullptr, kLocation, __LINE__, getFullName(),
                       "@orvstr_CAudioParamConverterLog_init_InvalidScalePower Invalid 'scale-power' attribute value %1 specified.",
                       powerText);
  }
  const CString& thresholdText = getAttrString("scale-threshold");
  double threshold = -1.0;
  if (!readNumber(thresholdText, threshold))
    threshold = -1.0;
  // A threshold of 1 leaves no room for the upper segment.
  if (threshold >= 1.0 || std::isnan(threshold)) {
    return CError::add(nullptr, kLocation, __LINE__, getFullName(),
                       "@orvstr_CAudioParamConverterLog_init_InvalidScaleThreshold Invalid 'scale-threshold' attribute value %1 specified.",
                       thresholdText);
  }
  scalePower = power;
  scaleThreshold = threshold;
  return nullptr;
}

bool CAudioParamConverterLog::powerIsOne() const noexcept {
  return std::fabs(scalePower - 1.0) <= (std::fabs(scalePower) + 1.0) * 2.2204461e-16;
}

double CAudioParamConverterLog::toValue(const CAudioParamRangeInfo& info, int32_t component, double normalized) const {
  const double lo = minOf(info, component);
  const double hi = maxOf(info, component);
  const double theta = scaleThreshold;
  if (theta > 0.0 && normalized >= theta)
    return logSegment(1.0, hi, (normalized - theta) / (1.0 - theta));
  double t = theta > 0.0 ? normalized / theta : normalized;
  if (!powerIsOne())
    t = std::pow(t, 1.0 / scalePower);
  return logSegment(lo, theta > 0.0 ? 1.0 : hi, t);
}

double CAudioParamConverterLog::toNormalized(const CAudioParamRangeInfo& info, int32_t component, double value) const {
  const double lo = minOf(info, component);
  const double hi = maxOf(info, component);
  const double theta = scaleThreshold;
  if (theta > 0.0 && value >= 1.0)
    return (1.0 - theta) * logPosition(1.0, hi, value) + theta;
  double t = logPosition(lo, theta > 0.0 ? 1.0 : hi, value);
  if (!powerIsOne())
    t = std::pow(t, scalePower);
  return theta > 0.0 ? theta * t : t;
}

} // namespace orv

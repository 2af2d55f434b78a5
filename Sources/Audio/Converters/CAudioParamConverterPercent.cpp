#include "Audio/Converters/CAudioParamConverterPercent.h"

#include "Audio/CAudioParamRangeInfo.h"

namespace orv {

CAudioParamConverterPercent::~CAudioParamConverterPercent() = default;

double CAudioParamConverterPercent::parseText(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                                              bool* ok) const {
  return parseScaled(info, component, text, ok, readNumber, 0.01, kSwitchNames | kClamped);
}

double CAudioParamConverterPercent::parseNumber(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                                                bool* ok) const {
  return parseScaled(info, component, text, ok, readNumber, 0.01, kSwitchNames);
}

CString CAudioParamConverterPercent::formatValue(const CAudioParamRangeInfo& info, int32_t component,
                                                 const CAudioParamData* data, int32_t style, double value) const {
  (void)component;
  (void)data;
  CString name;
  if (info.findSwitchName(value, name))
    return name;
  if (style == kCompact)
    return intText(100.0 * value);
  return CString::formatFixed(round64(1000.0 * value), 1);
}

double CAudioParamConverterPercent::toDisplay(const CAudioParamRangeInfo& info, int32_t component,
                                              double normalized) const {
  return toValue(info, component, normalized) * 100.0;
}

double CAudioParamConverterPercent::fromDisplay(const CAudioParamRangeInfo& info, int32_t component,
                                                double display) const {
  return toNormalized(info, component, clampValue(info, component, display * 0.01));
}

} // namespace orv

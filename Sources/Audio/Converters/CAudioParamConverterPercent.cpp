#include "Audio/Converters/CAudioParamConverterPercent.h"

#include "Audio/CAudioParamInfo.h"

namespace orv {

CAudioParamConverterPercent::~CAudioParamConverterPercent() = default;

double CAudioParamConverterPercent::parseText(const CAudioParamInfo& info, int32_t component, const CString& text,
                                              bool* ok) const {
  double d = 0.0;
  if (info.findSwitchValue(text, d)) {
    setOk(ok, true);
    return clampValue(info, component, d);
  }
  const bool read = readNumber(text, d);
  setOk(ok, read);
  return clampValue(info, component, read ? d * 0.01 : minOf(info, component));
}

double CAudioParamConverterPercent::parseNumber(const CAudioParamInfo& info, int32_t component, const CString& text,
                                                bool* ok) const {
  double d = 0.0;
  if (info.findSwitchValue(text, d)) {
    setOk(ok, true);
    return clampValue(info, component, d);
  }
  const bool read = readNumber(text, d);
  setOk(ok, read);
  return read ? d * 0.01 : 0.0;
}

CString CAudioParamConverterPercent::formatValue(const CAudioParamInfo& info, int32_t component,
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

double CAudioParamConverterPercent::toDisplay(const CAudioParamInfo& info, int32_t component,
                                              double normalized) const {
  return toValue(info, component, normalized) * 100.0;
}

double CAudioParamConverterPercent::fromDisplay(const CAudioParamInfo& info, int32_t component,
                                                double display) const {
  return toNormalized(info, component, clampValue(info, component, display * 0.01));
}

} // namespace orv

#include "Audio/Converters/CAudioParamConverterReal.h"

#include <cmath>

#include "Core/CError.h"

namespace orv {

CAudioParamConverterReal::~CAudioParamConverterReal() = default;

CError* CAudioParamConverterReal::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  const int32_t d = getAttrInt("decimals");
  if (d < 0 || d > 10) {
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioParamConverterReal_init_InvalidDecimals Invalid decimals %1 specified.",
                     getAttrString("decimals"));
  }
  decimals = d;
  return nullptr;
}

double CAudioParamConverterReal::parseText(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                                           bool* ok) const {
  return parseScaled(info, component, text, ok, readNumber, 1.0, kClamped);
}

double CAudioParamConverterReal::parseNumber(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                                             bool* ok) const {
  return parseScaled(info, component, text, ok, readNumber, 1.0, 0);
}

CString CAudioParamConverterReal::formatValue(const CAudioParamRangeInfo& info, int32_t component,
                                              const CAudioParamData* data, int32_t style, double value) const {
  (void)info;
  (void)component;
  (void)data;
  if (style == kCompact)
    return round32(10.0 * std::fabs(value)) < 100 ? fixedText(value, 1) : intText(value);
  return decimals > 0 ? fixedText(value, decimals) : intText(value);
}

} // namespace orv

#include "Audio/Converters/CAudioParamConverterFreq.h"

#include "Audio/CAudioParamRangeInfo.h"

namespace orv {

namespace {

// The text as hertz, a trailing "k" or "K" meaning thousands.
bool readHertz(const CString& text, double& out) {
  const int32_t n = text.length();
  if (n > 0 && (text[n - 1] == 'k' || text[n - 1] == 'K')) {
    double d = 0.0;
    if (!CAudioParamConverter::readNumber(text.mid(0, n - 1), d))
      return false;
    out = 1000.0 * d;
    return true;
  }
  return CAudioParamConverter::readNumber(text, out);
}

CString withSuffix(CString text) {
  text += "k";
  return text;
}

} // namespace

CAudioParamConverterFreq::~CAudioParamConverterFreq() = default;

double CAudioParamConverterFreq::parseText(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                                           bool* ok) const {
  return parseScaled(info, component, text, ok, readHertz, 1.0, kSwitchNames | kClamped);
}

double CAudioParamConverterFreq::parseNumber(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                                             bool* ok) const {
  return parseScaled(info, component, text, ok, readHertz, 1.0, kSwitchNames);
}

CString CAudioParamConverterFreq::formatValue(const CAudioParamRangeInfo& info, int32_t component,
                                              const CAudioParamData* data, int32_t style, double value) const {
  (void)component;
  (void)data;
  CString name;
  if (info.findSwitchName(value, name))
    return name;
  const int32_t t = round32(10.0 * value);
  const int32_t u = round32(value);
  const int32_t w = round32(0.1 * value);
  const double k = value * 0.001;
  if (style == kPrecise)
    return fixedText(value, 2);
  if (style == kCompact) {
    if (t <= 99)
      return CString::formatFixed(t, 1);
    if (t <= 9999)
      return CString::fromInt(u);
    if (t <= 99999)
      return withSuffix(fixedText(k, 1));
    return withSuffix(intText(k));
  }
  if (t <= 999)
    return CString::formatFixed(t, 1);
  if (u <= 999)
    return CString::fromInt(u);
  if (w <= 999)
    return withSuffix(fixedText(k, 2));
  return withSuffix(fixedText(k, 1));
}

} // namespace orv

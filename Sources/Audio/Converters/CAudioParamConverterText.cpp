#include "Audio/Converters/CAudioParamConverterText.h"

#include "Audio/CAudioParamData.h"

namespace orv {

CAudioParamConverterText::~CAudioParamConverterText() = default;

double CAudioParamConverterText::parseText(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                                           bool* ok) const {
  (void)info;
  (void)component;
  (void)text;
  setOk(ok, true);
  return 0.0;
}

double CAudioParamConverterText::parseNumber(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                                             bool* ok) const {
  return parseText(info, component, text, ok);
}

CString CAudioParamConverterText::formatValue(const CAudioParamRangeInfo& info, int32_t component,
                                              const CAudioParamData* data, int32_t style, double value) const {
  (void)info;
  (void)component;
  (void)style;
  if (data == nullptr)
    return CString();
  return data->getString(round32(value));
}

} // namespace orv

#pragma once

#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:cvt-text": values that are ids of string items in the
// parameter's data table; the text is the item's.
class CAudioParamConverterText : public CAudioParamConverter {
public:
  CAudioParamConverterText() noexcept = default;
  ~CAudioParamConverterText() override;

  static CObject* create() { return new CAudioParamConverterText(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // 0, always read: a string value's text does not pass through here.
  double parseText(const CAudioParamRangeInfo& info, int32_t component, const CString& text, bool* ok) const override;
  double parseNumber(const CAudioParamRangeInfo& info, int32_t component, const CString& text, bool* ok) const override;
  // The string item's text, else empty.
  CString formatValue(const CAudioParamRangeInfo& info, int32_t component, const CAudioParamData* data, int32_t style,
                      double value) const override;
};

} // namespace orv

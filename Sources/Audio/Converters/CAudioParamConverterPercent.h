#pragma once

#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:cvt-percent": fractions shown and typed as percentages, with
// the parameter's switch value named.
class CAudioParamConverterPercent : public CAudioParamConverter {
public:
  CAudioParamConverterPercent() noexcept = default;
  ~CAudioParamConverterPercent() override;

  static CObject* create() { return new CAudioParamConverterPercent(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  double parseText(const CAudioParamRangeInfo& info, int32_t component, const CString& text, bool* ok) const override;
  double parseNumber(const CAudioParamRangeInfo& info, int32_t component, const CString& text, bool* ok) const override;
  CString formatValue(const CAudioParamRangeInfo& info, int32_t component, const CAudioParamData* data, int32_t style,
                      double value) const override;
  double toDisplay(const CAudioParamRangeInfo& info, int32_t component, double normalized) const override;
  double fromDisplay(const CAudioParamRangeInfo& info, int32_t component, double display) const override;
};

} // namespace orv

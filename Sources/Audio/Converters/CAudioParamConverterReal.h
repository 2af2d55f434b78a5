#pragma once

#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:cvt-real": plain numbers shown with "decimals" (0 to 10) decimals.
class CAudioParamConverterReal : public CAudioParamConverter {
public:
  CAudioParamConverterReal() noexcept = default;
  ~CAudioParamConverterReal() override;

  static CObject* create() { return new CAudioParamConverterReal(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  [[nodiscard]] CError* init() override;

  double parseText(const CAudioParamRangeInfo& info, int32_t component, const CString& text, bool* ok) const override;
  double parseNumber(const CAudioParamRangeInfo& info, int32_t component, const CString& text, bool* ok) const override;
  CString formatValue(const CAudioParamRangeInfo& info, int32_t component, const CAudioParamData* data, int32_t style,
                      double value) const override;

  int32_t getDecimals() const noexcept { return decimals; }

private:
  int32_t decimals = 0;
};

} // namespace orv

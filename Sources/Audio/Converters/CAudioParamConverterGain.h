#pragma once

#include "Audio/Converters/CAudioParamConverterLog.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:cvt-gain": linear gain factors shown and typed in decibels, on
// the logarithmic mapping.
class CAudioParamConverterGain : public CAudioParamConverterLog {
public:
  // Decibels per natural-log unit (20 / ln 10).
  static constexpr double kDecibelFactor = 8.685889638065037;

  CAudioParamConverterGain() noexcept = default;
  ~CAudioParamConverterGain() override;

  static CObject* create() { return new CAudioParamConverterGain(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // The logarithmic init, then "decimals" (0 to 10).
  [[nodiscard]] CError* init() override;

  double parseText(const CAudioParamRangeInfo& info, int32_t component, const CString& text, bool* ok) const override;
  double parseNumber(const CAudioParamRangeInfo& info, int32_t component, const CString& text, bool* ok) const override;
  CString formatValue(const CAudioParamRangeInfo& info, int32_t component, const CAudioParamData* data, int32_t style,
                      double value) const override;
  double toDisplay(const CAudioParamRangeInfo& info, int32_t component, double normalized) const override;
  double fromDisplay(const CAudioParamRangeInfo& info, int32_t component, double display) const override;

  // Decibels of a factor; minus infinity for 0 and below.
  static double toDecibels(double factor) noexcept;

  int32_t getDecimals() const noexcept { return decimals; }

private:
  int32_t decimals = 0;
};

} // namespace orv

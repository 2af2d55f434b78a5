#pragma once

#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:cvt-time": times shown in one unit and stored in another
// (internal = display * "scale"), on a logarithmic ("is-log"), linear
// ("is-exact") or square-law sweep.
class CAudioParamConverterTime : public CAudioParamConverter {
public:
  CAudioParamConverterTime() noexcept = default;
  ~CAudioParamConverterTime() override;

  static CObject* create() { return new CAudioParamConverterTime(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // Reads the flags and "scale", which must be above 0.
  [[nodiscard]] CError* init() override;

  double parseText(const CAudioParamRangeInfo& info, int32_t component, const CString& text, bool* ok) const override;
  double parseNumber(const CAudioParamRangeInfo& info, int32_t component, const CString& text, bool* ok) const override;
  CString formatValue(const CAudioParamRangeInfo& info, int32_t component, const CAudioParamData* data, int32_t style,
                      double value) const override;
  double toValue(const CAudioParamRangeInfo& info, int32_t component, double normalized) const override;
  double toNormalized(const CAudioParamRangeInfo& info, int32_t component, double value) const override;
  double toDisplay(const CAudioParamRangeInfo& info, int32_t component, double normalized) const override;
  double fromDisplay(const CAudioParamRangeInfo& info, int32_t component, double display) const override;

  double getScale() const noexcept { return scale; }

private:
  bool isLog = false;
  double scale = 0.0;
  bool isExact = false;
  int32_t isPrecise = 0;
};

} // namespace orv

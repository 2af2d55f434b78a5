#pragma once

#include "Audio/Converters/CAudioParamConverterLog.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:cvt-freq": frequencies in hertz on the logarithmic mapping,
// with a kilohertz suffix "k" in text.
class CAudioParamConverterFreq : public CAudioParamConverterLog {
public:
  CAudioParamConverterFreq() noexcept = default;
  ~CAudioParamConverterFreq() override;

  static CObject* create() { return new CAudioParamConverterFreq(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  double parseText(const CAudioParamRangeInfo& info, int32_t component, const CString& text, bool* ok) const override;
  double parseNumber(const CAudioParamRangeInfo& info, int32_t component, const CString& text, bool* ok) const override;
  CString formatValue(const CAudioParamRangeInfo& info, int32_t component, const CAudioParamData* data, int32_t style,
                      double value) const override;
};

} // namespace orv

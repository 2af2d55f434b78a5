#pragma once

#include "Audio/Converters/CAudioParamConverterRound.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CStringArray.h"

namespace orv {

// Tag "audio:cvt-enum": whole-numbered states with names, the converter's
// own ("state-names") looked up before the parameter's. "is-boolean" adds
// the words true, false, 1 and 0.
class CAudioParamConverterEnum : public CAudioParamConverterRound {
public:
  CAudioParamConverterEnum() noexcept = default;
  ~CAudioParamConverterEnum() override;

  static CObject* create() { return new CAudioParamConverterEnum(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_ATTR(info, "is-boolean", CAudioParamConverterEnum, attrIsBoolean);
    ORV_BIND_ATTR(info, "state-names", CAudioParamConverterEnum, attrStateNames);
  }

  double parseText(const CAudioParamRangeInfo& info, int32_t component, const CString& text, bool* ok) const override;
  double parseNumber(const CAudioParamRangeInfo& info, int32_t component, const CString& text, bool* ok) const override;
  CString formatValue(const CAudioParamRangeInfo& info, int32_t component, const CAudioParamData* data, int32_t style,
                      double value) const override;

  [[nodiscard]] virtual CError* attrIsBoolean(CAttrValue& value);
  // "Long|Short;..." into both name lists.
  [[nodiscard]] virtual CError* attrStateNames(CAttrValue& value);

  // The state that the trimmed text names, ignoring case; out is written
  // only on success.
  bool matchItem(const CAudioParamRangeInfo& info, const CString& text, int32_t base, int32_t& out) const;

  bool getIsBoolean() const noexcept { return isBoolean; }
  const CStringArray& getStateNames() const noexcept { return stateNames; }
  const CStringArray& getStateShortNames() const noexcept { return stateShortNames; }

private:
  double parse(const CAudioParamRangeInfo& info, int32_t base, const CString& text, bool* ok) const;

  bool isBoolean = false;
  CStringArray stateNames;
  CStringArray stateShortNames;
};

} // namespace orv

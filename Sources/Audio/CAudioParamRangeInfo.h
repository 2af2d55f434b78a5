#pragma once

#include "Core/CArray.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"

namespace orv {

// The part of a parameter's information that converters read: the range of
// each component, the state names and the switch. A base of
// CAudioParamInfo, so that the converters do not depend on the information
// (which refers to them). Read-only once built.
class CAudioParamRangeInfo {
public:
  // Only the first switch counts. True when text equals its name exactly
  // (case counts); value then receives the switch value.
  bool findSwitchValue(const CString& text, double& value) const noexcept;
  // True when value lies within 0.5 % of the first switch value, or within
  // 0.005 of it; name then receives its name.
  bool findSwitchName(double value, CString& name) const noexcept;

  CArray<double, 8> maxValues;
  CArray<double, 8> minValues;
  CStringArray stateNames;
  CStringArray stateShortNames;
  CArray<double, 8> switchValues;
  // At least as many as switchValues; missing names count as empty.
  CStringArray switchNames;

protected:
  CAudioParamRangeInfo() noexcept = default;
  ~CAudioParamRangeInfo() = default;

private:
  const CString& firstSwitchName() const noexcept;
};

} // namespace orv

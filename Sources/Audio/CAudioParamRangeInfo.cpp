#include "Audio/CAudioParamRangeInfo.h"

#include <cmath>

namespace orv {

const CString& CAudioParamRangeInfo::firstSwitchName() const noexcept {
  if (switchNames.count() < 1 || switchNames[0] == nullptr)
    return emptyString;
  return *switchNames[0];
}

bool CAudioParamRangeInfo::findSwitchValue(const CString& text, double& value) const noexcept {
  if (switchValues.count() < 1 || text != firstSwitchName())
    return false;
  value = switchValues[0];
  return true;
}

bool CAudioParamRangeInfo::findSwitchName(double value, CString& name) const noexcept {
  if (switchValues.count() < 1)
    return false;
  const double s = switchValues[0];
  const double d = std::fabs(value - s);
  if (!(d < s * 0.005 || d < 0.005))
    return false;
  name = firstSwitchName();
  return true;
}

} // namespace orv

#include "Audio/CAudioProcessBypassStateDef.h"

#include <cmath>

#include "Audio/CAudioParamStorage.h"
#include "Core/CError.h"

namespace orv {

CAudioProcessBypassStateDef::~CAudioProcessBypassStateDef() = default;

CError* CAudioProcessBypassStateDef::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  id = getAttrInt("id");
  paramName = getAttrString("param");
  if (paramName.isEmpty())
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioProcessBypassStateDef_init_InvalidParam Invalid parameter name specified.");
  const CString& rangeText = getAttrString("range");
  if (!rangeText.isEmpty()) {
    if (!range.parse(rangeText))
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CAudioProcessBypassStateDef_init_InvalidRange Invalid 'range' attribute value '%1' "
                       "specified.",
                       rangeText);
  } else {
    value = getAttrDouble("value");
  }
  const CString& andRangeText = getAttrString("and-range");
  if (!andRangeText.isEmpty()) {
    if (!andRange.parse(andRangeText))
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CAudioProcessBypassStateDef_init_InvalidAndRange Invalid 'and-range' attribute value "
                       "'%1' specified.",
                       andRangeText);
  } else {
    andValue = getAttrDouble("and-value");
  }
  andParamName = getAttrString("and-param");
  isInverted = getAttrBool("is-inverted");
  return nullptr;
}

double CAudioProcessBypassStateDef::readValue(const CAudioParamStorage* values, int32_t group,
                                              int32_t element) noexcept {
  if (values == nullptr)
    return 0.0;
  const int32_t g = values->isSingleGroup ? 0 : group;
  const int32_t e = values->isSingleElement ? 0 : element;
  const int32_t size = values->elementSize > 0 ? values->elementSize : 1;
  if (e >= 0 && e < values->getElementCount(g))
    return values->getGroup(g)[int64_t(e) * size];
  const double* d = values->getDefaultElement(e);
  return d != nullptr ? *d : 0.0;
}

bool CAudioProcessBypassStateDef::isActiveFor(double v, double w) const noexcept {
  bool holds = range.valid ? range.contains(v) : std::fabs(v - value) <= kTolerance;
  if (holds && !andParamName.isEmpty())
    holds = andRange.valid ? andRange.contains(w) : std::fabs(w - andValue) <= kTolerance;
  return holds != isInverted;
}

bool CAudioProcessBypassStateDef::isActive(const CAudioParamStorage* values, const CAudioParamStorage* andValues,
                                           int32_t group, int32_t element) const noexcept {
  const double v = readValue(values, group, element);
  const double w = andParamName.isEmpty() ? 0.0 : readValue(andValues, group, element);
  return isActiveFor(v, w);
}

} // namespace orv

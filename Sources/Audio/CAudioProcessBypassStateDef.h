#pragma once

#include <cstdint>

#include "Audio/CAudioValueRange.h"
#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioParamStorage;
class CError;

// Tag "audio:process-bypass-state": a condition on one or two parameters
// (relative to the process holding the state). While it is active the
// processes and links naming its "id" are left out of the graph. Each
// condition is a range test of round(v / step), or |v - value| <= 0.1, so
// switches stored as 0.0 and 1.0 compare safely; "is-inverted" negates the
// pair.
class CAudioProcessBypassStateDef : public CObject {
public:
  static constexpr double kTolerance = 0.1;

  CAudioProcessBypassStateDef() noexcept = default;
  ~CAudioProcessBypassStateDef() override;

  static CObject* create() { return new CAudioProcessBypassStateDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  [[nodiscard]] CError* init() override;

  // The audio-side value of a parameter as the test reads it: element
  // element of group group (0 for a single-group or single-element
  // parameter), else the default of that element, else the first default;
  // 0.0 without any value (also for null).
  ORV_REALTIME static double readValue(const CAudioParamStorage* values, int32_t group, int32_t element) noexcept;
  // Whether the state is active for the values of "param" and "and-param"
  // (andValues is read only when there is an "and-param").
  ORV_REALTIME bool isActive(const CAudioParamStorage* values, const CAudioParamStorage* andValues, int32_t group,
                             int32_t element) const noexcept;
  // The test on plain values.
  ORV_REALTIME bool isActiveFor(double v, double w) const noexcept;

  int32_t id = 0;
  CString paramName;
  double value = 0.0;
  CAudioValueRange range;
  CString andParamName;
  double andValue = 0.0;
  CAudioValueRange andRange;
  bool isInverted = false;
};

} // namespace orv

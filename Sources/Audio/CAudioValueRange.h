#pragma once

#include <cstdint>

#include "Core/CCheckedObject.h"
#include "Core/CString.h"
#include "Platform/CThreadRole.h"

namespace orv {

// An interval of a bypass state, written "[lo;hi]" or "(lo;hi;step)": "[" and
// "]" include a bound, "(" and ")" exclude it, "*" leaves it open. Bounds are
// kept as multiples of the step (default 0.01), rounded half away from zero,
// and a value is tested as round(value / step).
struct CAudioValueRange : public CCheckedObject {
  bool valid = false;
  int32_t lower = 0;
  bool lowerUnlimited = false;
  bool lowerInclusive = false;
  int32_t upper = 0;
  bool upperUnlimited = false;
  bool upperInclusive = false;
  double step = 0.01;

  // Parses text; false (and not valid) when it is malformed, when a bound
  // lies above the other or when the step is not above 0.
  bool parse(const CString& text) noexcept;
  ORV_REALTIME bool contains(double value) const noexcept;

private:
  // "*" or a real divided by the step; false when it is neither.
  bool parseBound(const CString& text, int32_t& bound, bool& unlimited) const noexcept;
};

} // namespace orv

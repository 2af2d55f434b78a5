#include "Audio/CAudioValueRange.h"

#include <cmath>

#include "Core/CStringArray.h"

namespace orv {

namespace {

// Half away from zero, saturating; NaN gives 0.
int32_t roundToInt(double v) noexcept {
  if (!(v == v))
    return 0;
  const double r = std::round(v);
  if (r >= 2147483647.0)
    return INT32_MAX;
  if (r <= -2147483648.0)
    return INT32_MIN;
  return int32_t(r);
}

} // namespace

bool CAudioValueRange::parseBound(const CString& text, int32_t& bound, bool& unlimited) const noexcept {
  if (text == "*") {
    unlimited = true;
    bound = 0;
    return true;
  }
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v))
    return false;
  unlimited = false;
  bound = roundToInt(v / step);
  return true;
}

bool CAudioValueRange::parse(const CString& text) noexcept {
  *this = CAudioValueRange();
  const int32_t n = text.length();
  if (n < 5)
    return false;
  const uint32_t open = text.charAt(0);
  const uint32_t close = text.charAt(n - 1);
  if ((open != '[' && open != '(') || (close != ']' && close != ')'))
    return false;
  CStringArray items;
  text.mid(1, n - 2).split(items, ';', false, true);
  if (items.count() != 2 && items.count() != 3)
    return false;
  if (items.count() == 3) {
    bool ok = false;
    step = items[2]->trim().toDouble(&ok);
    // A step of 0 or below would divide by it.
    if (!ok || !(step > 0.0) || !std::isfinite(step))
      return false;
  }
  if (!parseBound(items[0]->trim(), lower, lowerUnlimited) || !parseBound(items[1]->trim(), upper, upperUnlimited))
    return false;
  lowerInclusive = open == '[';
  upperInclusive = close == ']';
  valid = lowerUnlimited || upperUnlimited || lower <= upper;
  return valid;
}

bool CAudioValueRange::contains(double value) const noexcept {
  const int32_t v = roundToInt(value / step);
  const bool aboveLower = lowerUnlimited || (lowerInclusive ? v >= lower : v > lower);
  const bool belowUpper = upperUnlimited || (upperInclusive ? v <= upper : v < upper);
  return aboveLower && belowUpper;
}

} // namespace orv

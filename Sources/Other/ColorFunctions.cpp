#include "Other/ColorFunctions.h"

#include <algorithm>
#include <cmath>

namespace orv {

void hueToRgb(double hue, double& r, double& g, double& b) noexcept {
  const double x = 6 * (hue > 0 ? std::min(hue, 1.0) : 0.0); // NaN counts as 0
  const double base = std::floor(x);
  const double f = x - base;
  switch (int(base) % 6) {
  case 0: r = 1, g = f, b = 0; break;
  case 1: r = std::fabs(1 - f), g = 1, b = 0; break;
  case 2: r = 0, g = 1, b = f; break;
  case 3: r = 0, g = std::fabs(1 - f), b = 1; break;
  case 4: r = f, g = 0, b = 1; break;
  default: r = 1, g = 0, b = std::fabs(1 - f); break;
  }
}

int32_t parseHexColor(const CString& text) noexcept {
  if (text.isEmpty())
    return -1;
  bool ok = false;
  const int32_t value = CString("$", text).toInt(-1, &ok);
  return ok ? value : -1;
}

} // namespace orv

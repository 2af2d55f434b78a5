#pragma once

#include <algorithm>
#include <cmath>

#include "Other/CIntRect.h"

namespace orv {

// A rectangle in window pixels as the layout computes it (doubles), with the
// pixel rule of paint layers and sprites: snap to 1/128 pixel, then round to
// a whole pixel, both half away from zero.
struct CViewRect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;

  static double snap(double v) noexcept { return std::round(std::round(v * 128.0) / 128.0); }
  // The edges snapped one by one, so neighbours share their edge pixels.
  CIntRect toPixels() const noexcept {
    const double l = snap(x), t = snap(y), r = snap(x + width), b = snap(y + height);
    return CIntRect{int32_t(l), int32_t(t), int32_t(std::max(0.0, r - l)), int32_t(std::max(0.0, b - t))};
  }
  // Wider by d on each side.
  CViewRect widened(double d) const noexcept { return CViewRect{x - d, y - d, width + 2 * d, height + 2 * d}; }
  // The common part; 0 x 0 at a's corner when they do not overlap.
  static CViewRect intersect(const CViewRect& a, const CViewRect& b) noexcept {
    const double l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    const double r = std::min(a.x + a.width, b.x + b.width), btm = std::min(a.y + a.height, b.y + b.height);
    if (r <= l || btm <= t)
      return CViewRect{a.x, a.y, 0.0, 0.0};
    return CViewRect{l, t, r - l, btm - t};
  }

  friend bool operator==(const CViewRect&, const CViewRect&) = default;
};

} // namespace orv

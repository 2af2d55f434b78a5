#pragma once

#include <algorithm>
#include <cmath>

#include "Core/CAttrValue.h"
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

  // Pixel edges lie within -kMaxPixel..kMaxPixel: any size between two of
  // them, and an edge plus or minus a window's size, fit in an int32.
  static constexpr int32_t kMaxPixel = (1 << 30) - 1;

  static double snap(double v) noexcept { return std::round(std::round(v * 128.0) / 128.0); }
  // The edge's pixel: snapped, held to the pixel range, NaN giving 0.
  static int32_t toPixel(double v) noexcept {
    return std::clamp(CAttrValue::roundToInt(snap(v)), -kMaxPixel, kMaxPixel);
  }
  // The edges snapped one by one, so neighbours share their edge pixels.
  CIntRect toPixels() const noexcept {
    const int32_t l = toPixel(x), t = toPixel(y), r = toPixel(x + width), b = toPixel(y + height);
    return CIntRect{l, t, std::max(0, r - l), std::max(0, b - t)};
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

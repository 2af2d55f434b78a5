#pragma once

#include <algorithm>
#include <cstdint>

namespace orv {

// A rectangle of whole pixels: its top-left corner and its size. A rectangle
// with a width or height of 0 or less is empty.
struct CIntRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  bool isEmpty() const noexcept { return width <= 0 || height <= 0; }
  // One past the last column and row, in 64 bits so that no sum overflows.
  int64_t right() const noexcept { return int64_t(x) + width; }
  int64_t bottom() const noexcept { return int64_t(y) + height; }

  // The common part of a and b; empty (0 x 0 at a's corner) when they do not overlap.
  static CIntRect intersect(const CIntRect& a, const CIntRect& b) noexcept {
    const int64_t left = std::max<int64_t>(a.x, b.x);
    const int64_t top = std::max<int64_t>(a.y, b.y);
    const int64_t r = std::min(a.right(), b.right());
    const int64_t btm = std::min(a.bottom(), b.bottom());
    if (r <= left || btm <= top || a.isEmpty() || b.isEmpty())
      return CIntRect{a.x, a.y, 0, 0};
    return CIntRect{int32_t(left), int32_t(top), int32_t(r - left), int32_t(btm - top)};
  }

  friend bool operator==(const CIntRect&, const CIntRect&) = default;
};

} // namespace orv

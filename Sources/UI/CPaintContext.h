#pragma once

#include <cstdint>

#include "Other/CIntRect.h"

namespace orv {

class CLinearBitmap;

// What a view's paint receives for one sector: the bitmap being painted, the
// window position of its top-left pixel and the rectangle to paint, in
// bitmap pixels (bitmap row r is window row r + y).
struct CPaintContext {
  CLinearBitmap* target = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  CIntRect clip;
  // The sector's number in the window's sector map.
  int32_t sector = 0;

  // The clip in window pixels.
  CIntRect windowClip() const noexcept { return CIntRect{clip.x + x, clip.y + y, clip.width, clip.height}; }
};

} // namespace orv

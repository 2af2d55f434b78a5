#pragma once

#include <cstdint>

#include "Platform/CNativeWindow.h"

namespace orv::plat {

// The row work of presenting R, G, B, X pixels: the swizzle into an X
// visual's order, a 32-bit word at a time, and the 2 x 2 box filter that
// shows a picture of pixel ratio 2 on a display of factor 1.
class CPixelRows {
public:
  using CPixelRect = CNativeWindow::CPixelRect;

  // One row of n R, G, B, X pixels into the visual's order: redLow (red in
  // the low byte of the pixel value), msbFirst (image byte order).
  static void swizzle(const uint8_t* from, uint8_t* to, int32_t n, bool redLow, bool msbFirst) noexcept;
  // One row of n destination pixels from two source rows: each channel the
  // rounded mean of its 2 x 2 block.
  static void halve(const uint8_t* top, const uint8_t* bottom, uint8_t* to, int32_t n) noexcept;
  // The 2 x 2 blocks that a picture area touches (its edges rounded out to
  // even), within the picture of width x height: false when none is left.
  static bool wholeBlocks(const CPixelRect& area, int32_t width, int32_t height, CPixelRect& blocks) noexcept;
};

} // namespace orv::plat

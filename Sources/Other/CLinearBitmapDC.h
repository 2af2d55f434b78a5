#pragma once

#include <cstdint>

#include "Other/CIntRect.h"
#include "Other/CLinearBitmap.h"

namespace orv {

namespace plat {
class CNativeWindow;
}

// A window's bitmap with the geometry of its presentation: the scale (pixels
// per point), the pixel step that presented rectangles snap to, and where its
// pixels lie in the window. present copies a part of it out to the window;
// here into a caller's R, G, B buffer (headless), later into the X11 window.
class CLinearBitmapDC : public CLinearBitmap {
public:
  // The part of rect that present copies: rect intersected with the pixel
  // rectangle, snapped outward to the step (multiples of step in window
  // pixels) and kept inside the pixel rectangle. Empty when they do not meet.
  CIntRect presentRect(const CIntRect& rect) const noexcept;

  // Copies presentRect(rect) into a window-sized buffer of R, G, B bytes
  // (rgbPitch bytes per row, rgbWidth x rgbHeight pixels), clipped to the
  // buffer and to the bitmap. Returns the rectangle written, empty for none.
  CIntRect present(const CIntRect& rect, uint8_t* rgb, int32_t rgbWidth, int32_t rgbHeight,
                   int32_t rgbPitch) const noexcept;

  // Shows presentRect(rect), within the bitmap's own pixels and the
  // picture's, in the native window, through staging: the picture of the
  // window's pixels times ratio (1, or 2 for a picture the window halves;
  // resized to it when it differs), of which only that part is written.
  // The rectangle shown; empty for none.
  CIntRect present(plat::CNativeWindow& window, const CIntRect& rect, CLinearBitmap& staging,
                   int32_t ratio = 1) const;

  double scale = 1.0;
  int32_t step = 1;
  CIntRect pixelRect;

private:
  // presentRect(rect) within the bitmap's own pixels and a target of
  // targetWidth x targetHeight window pixels.
  CIntRect shownRect(const CIntRect& rect, int32_t targetWidth, int32_t targetHeight) const noexcept;
};

} // namespace orv

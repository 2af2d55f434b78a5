#pragma once

#include <cstdint>

#include "Core/CError.h"
#include "Core/COrvMemAllocator.h"
#include "Other/CIntRect.h"

namespace orv {

class CColor;
class CSpriteBlit;

// A 32-bit pixel surface: rows of R, G, B, X bytes (in memory order), pitch
// bytes apart. Fills and blits write bytes 0 to 2 only; byte 3 is left as it
// is. Every drawing operation clips to the bitmap as well as to the rectangle
// it is given.
class CLinearBitmap : public COrvMemAllocator {
public:
  CLinearBitmap() noexcept = default;
  ~CLinearBitmap();
  CLinearBitmap(const CLinearBitmap&) = delete;
  CLinearBitmap& operator=(const CLinearBitmap&) = delete;

  // Keeps the pixels when the size stays, otherwise replaces them (their
  // content is then undefined); clear sets every byte to 0. A negative size or
  // one above 2 GiB is an error and changes nothing.
  [[nodiscard]] CError* resize(int32_t w, int32_t h, bool clear = false);
  void freePixels() noexcept;
  // Takes the source's size when it differs, then copies all of its pixels.
  [[nodiscard]] CError* copyFrom(const CLinearBitmap& source);
  // Takes the source's size when it differs, then copies the rectangle's
  // pixels to the same place.
  [[nodiscard]] CError* copyRect(const CLinearBitmap& source, const CIntRect& rect);
  // Sets every byte of the rectangle's pixels to 0, as a cleared resize does.
  void clearRect(const CIntRect& rect) noexcept;

  CIntRect bounds() const noexcept { return CIntRect{0, 0, width, height}; }
  uint8_t* pixel(int32_t x, int32_t y) noexcept { return pixels + int64_t(y) * pitch + 4 * int64_t(x); }
  const uint8_t* pixel(int32_t x, int32_t y) const noexcept {
    return pixels + int64_t(y) * pitch + 4 * int64_t(x);
  }

  // Blits a prepared sprite: the layer's image frame at (x, y), so its pixels
  // start at (x + blit.x, y + blit.y), clipped to clip. Grey layers take their
  // colour through the tint table, alpha layers the ramp entry of their sample
  // value, B, G, R, A layers their own colour. Rows or spans that leave the
  // layer's data end the row; nothing outside the data is read.
  static void drawSprite(CLinearBitmap& bitmap, const CSpriteBlit& blit, int32_t x, int32_t y,
                         const CIntRect& clip) noexcept;
  // alpha = opacity * 32768 * the ramp's opacity, rounded half away from
  // zero: below 129 nothing is drawn, from 32640 on the entry is written
  // solid, otherwise d += (s - d) * alpha / 32768 on bytes 0 to 2.
  static void fillRectColor(CLinearBitmap& bitmap, const CIntRect& rect, const CColor& color,
                            int32_t entry, double opacity) noexcept;
  // XORs every pixel of the rectangle with the four bytes, in memory order.
  static void xorRect(CLinearBitmap& bitmap, const CIntRect& rect, uint8_t b0, uint8_t b1,
                      uint8_t b2, uint8_t b3) noexcept;

  static constexpr int32_t kMinFillAlpha = 129;

  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
};

} // namespace orv

#pragma once

#include <cstdint>

#include "UI/CView.h"

namespace orv {

class CLinearBitmap;

// "ui:gradient-base": a vertical gradient over the view with three stops,
// top, centre and bottom, the row's position p taken over the whole view
// (so sectors continue each other). In multiplier mode it scales bytes 0 to
// 2 of what lies beneath by 1 + draw opacity x (m - 1), m running from
// "mult-top" through "mult-center" to "mult-bottom"; with "is-rgb-mode" it
// writes opaque rows of "color-top", "color-center" and "color-bottom"
// (integers 0xRRGGBB) mixed the same way. A draw opacity of 0, or a view
// less than one pixel high, paints nothing. The attributes are read once,
// by init; the class table is the view's.
class CGradientBase : public CView {
public:
  CGradientBase() noexcept = default;
  ~CGradientBase() override = default;

  [[nodiscard]] CError* init() override;
  void paint(const CPaintContext& context) override;

  // The row factor in 16.16 fixed point for a row at p (0 top, 1 bottom):
  // 1 + a x (m - 1), held within 0 and 256 (every byte 255 beyond).
  static int64_t rowFactor(double p, const double mult[3], double a) noexcept;
  // The channel of a row at p between three stops, rounded.
  static uint8_t rowChannel(double p, uint8_t top, uint8_t center, uint8_t bottom) noexcept;
  // rect (bitmap pixels) of bitmap, whose row r lies at window height
  // r + originY, in a view top..top + height high.
  static void paintMultiplier(CLinearBitmap& bitmap, const CIntRect& rect, int32_t originY, double top,
                              double height, const double mult[3], double a) noexcept;
  static void paintRgb(CLinearBitmap& bitmap, const CIntRect& rect, int32_t originY, double top, double height,
                       const uint8_t colors[3][3]) noexcept;

  bool isRgb() const noexcept { return isRgbMode; }
  double getMult(int32_t stop) const noexcept { return mult[stop]; }
  const uint8_t* getStopColor(int32_t stop) const noexcept { return colors[stop]; }

  static CObject* create();

protected:
  // Red, green and blue of top, centre and bottom.
  uint8_t colors[3][3] = {};
  bool isRgbMode = false;
  // Top, centre and bottom.
  double mult[3] = {};
};

} // namespace orv

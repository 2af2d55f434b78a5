#include "UI/Controls/CGradientBase.h"

#include <algorithm>
#include <cmath>

#include "Core/CError.h"
#include "Other/CLinearBitmap.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

namespace {

constexpr int64_t kOne = 65536;
// Beyond this factor every byte above 0 gives 255.
constexpr int64_t kMaxFactor = 256 * kOne;

// The row's place in the view and its half: g = 2p, and for the lower half
// (p >= 0.5, the centre stop included) t = g - 1.
inline bool lowerHalf(double p, double& w) noexcept {
  const double g = 2.0 * p;
  if (p >= 0.5) {
    w = g - 1.0;
    return true;
  }
  w = g;
  return false;
}

inline double roundHalfAway(double v) noexcept { return v >= 0.0 ? std::floor(v + 0.5) : -std::floor(0.5 - v); }

void splitColor(int32_t value, uint8_t* out) noexcept {
  out[0] = uint8_t((value >> 16) & 0xFF);
  out[1] = uint8_t((value >> 8) & 0xFF);
  out[2] = uint8_t(value & 0xFF);
}

} // namespace

CObject* CGradientBase::create() {
  return CControlCreator<CGradientBase>::create();
}

CError* CGradientBase::init() {
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  splitColor(getAttrInt("color-top"), colors[0]);
  splitColor(getAttrInt("color-center"), colors[1]);
  splitColor(getAttrInt("color-bottom"), colors[2]);
  isRgbMode = getAttrBool("is-rgb-mode");
  mult[0] = getAttrDouble("mult-top");
  mult[1] = getAttrDouble("mult-center");
  mult[2] = getAttrDouble("mult-bottom");
  return nullptr;
}

int64_t CGradientBase::rowFactor(double p, const double m3[3], double a) noexcept {
  double w = 0.0;
  const double m = lowerHalf(p, w) ? m3[1] * (1.0 - w) + m3[2] * w : m3[0] + w * (m3[1] - m3[0]);
  const double f = (m - 1.0) * a * double(kOne) + double(kOne);
  // A negative factor (negative stops) darkens to black.
  if (!(f > 0.0))
    return 0;
  return f >= double(kMaxFactor) ? kMaxFactor : int64_t(f);
}

uint8_t CGradientBase::rowChannel(double p, uint8_t top, uint8_t center, uint8_t bottom) noexcept {
  double w = 0.0;
  const double v = lowerHalf(p, w) ? center * (1.0 - w) + bottom * w : top * (1.0 - w) + center * w;
  return uint8_t(std::clamp(roundHalfAway(v), 0.0, 255.0));
}

void CGradientBase::paintMultiplier(CLinearBitmap& bitmap, const CIntRect& rect, int32_t originY, double top,
                                    double height, const double m3[3], double a) noexcept {
  const CIntRect area = CIntRect::intersect(rect, bitmap.bounds());
  if (area.isEmpty() || bitmap.pixels == nullptr || !(height >= 1.0))
    return;
  for (int32_t y = area.y; y < area.bottom(); ++y) {
    const int64_t f = rowFactor((double(y + originY) - top) / height, m3, a);
    if (f == kOne)
      continue;
    uint8_t* d = bitmap.pixel(area.x, y);
    for (int32_t x = 0; x < area.width; ++x, d += 4)
      for (int c = 0; c < 3; ++c) {
        const int64_t v = (int64_t(d[c]) * f) >> 16;
        d[c] = uint8_t(v >= 255 ? 255 : v);
      }
  }
}

void CGradientBase::paintRgb(CLinearBitmap& bitmap, const CIntRect& rect, int32_t originY, double top,
                             double height, const uint8_t c3[3][3]) noexcept {
  const CIntRect area = CIntRect::intersect(rect, bitmap.bounds());
  if (area.isEmpty() || bitmap.pixels == nullptr || !(height >= 1.0))
    return;
  for (int32_t y = area.y; y < area.bottom(); ++y) {
    const double p = (double(y + originY) - top) / height;
    uint8_t row[4] = {0, 0, 0, 255};
    for (int c = 0; c < 3; ++c)
      row[c] = rowChannel(p, c3[0][c], c3[1][c], c3[2][c]);
    uint8_t* d = bitmap.pixel(area.x, y);
    for (int32_t x = 0; x < area.width; ++x, d += 4)
      for (int c = 0; c < 4; ++c)
        d[c] = row[c];
  }
}

void CGradientBase::paint(const CPaintContext& context) {
  const double a = getDrawOpacity();
  CIntRect clip;
  if (a == 0.0 || context.target == nullptr || !clipRectToSector(0, context, clip))
    return;
  const CViewRect& full = getArea().getRect();
  if (isRgbMode)
    paintRgb(*context.target, clip, context.y, full.y, full.height, colors);
  else
    paintMultiplier(*context.target, clip, context.y, full.y, full.height, mult, a);
}

} // namespace orv

#include "Other/CLinearBitmapDC.h"

#include <cstdint>
#include <cstring>

#include "Core/CError.h"
#include "Platform/CNativeWindow.h"

namespace orv {
namespace {

int64_t floorTo(int64_t v, int64_t step) {
  const int64_t q = v / step;
  return (q * step > v ? q - 1 : q) * step;
}

int64_t ceilTo(int64_t v, int64_t step) {
  return -floorTo(-v, step);
}

} // namespace

CIntRect CLinearBitmapDC::presentRect(const CIntRect& rect) const noexcept {
  const CIntRect hit = CIntRect::intersect(rect, pixelRect);
  if (hit.isEmpty())
    return CIntRect{};
  if (step <= 1)
    return hit;
  const int64_t left = floorTo(hit.x, step), top = floorTo(hit.y, step);
  const CIntRect snapped{int32_t(left), int32_t(top), int32_t(ceilTo(hit.right(), step) - left),
                         int32_t(ceilTo(hit.bottom(), step) - top)};
  return CIntRect::intersect(snapped, pixelRect);
}

CIntRect CLinearBitmapDC::shownRect(const CIntRect& rect, int32_t targetWidth, int32_t targetHeight) const noexcept {
  // The bitmap's own pixels, placed in the window, and the target's bounds.
  const CIntRect mine{pixelRect.x, pixelRect.y, width, height};
  const CIntRect area = CIntRect::intersect(presentRect(rect), mine);
  return CIntRect::intersect(area, CIntRect{0, 0, targetWidth, targetHeight});
}

CIntRect CLinearBitmapDC::present(const CIntRect& rect, uint8_t* rgb, int32_t rgbWidth,
                                  int32_t rgbHeight, int32_t rgbPitch) const noexcept {
  if (rgb == nullptr || pixels == nullptr || int64_t(rgbWidth) * 3 > rgbPitch)
    return CIntRect{};
  const CIntRect area = shownRect(rect, rgbWidth, rgbHeight);
  if (area.isEmpty())
    return CIntRect{};
  for (int32_t y = area.y; y < area.bottom(); ++y) {
    const uint8_t* s = pixel(area.x - pixelRect.x, y - pixelRect.y);
    uint8_t* d = rgb + int64_t(y) * rgbPitch + int64_t(area.x) * 3;
    for (int32_t i = 0; i < area.width; ++i, s += 4, d += 3) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
  return area;
}

CIntRect CLinearBitmapDC::present(plat::CNativeWindow& window, const CIntRect& rect, CLinearBitmap& staging,
                                  int32_t ratio) const {
  if (pixels == nullptr || (ratio != 1 && ratio != 2))
    return CIntRect{};
  const int32_t w = window.pixelWidth() * ratio, h = window.pixelHeight() * ratio;
  const CIntRect area = shownRect(rect, w, h);
  if (area.isEmpty())
    return CIntRect{};
  if (staging.width != w || staging.height != h)
    if (CError* err = staging.resize(w, h, true)) {
      logAndRelease(err);
      return CIntRect{};
    }
  for (int32_t y = area.y; y < area.bottom(); ++y)
    std::memcpy(staging.pixel(area.x, y), pixel(area.x - pixelRect.x, y - pixelRect.y), size_t(area.width) * 4);
  const plat::CNativeWindow::CPixelRect shown{area.x, area.y, area.width, area.height};
  if (!window.present(staging.pixels, staging.pitch, staging.width, staging.height, shown))
    return CIntRect{};
  return area;
}

} // namespace orv

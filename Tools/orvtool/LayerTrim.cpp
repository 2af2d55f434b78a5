#include "LayerTrim.h"

#include <algorithm>
#include <cstring>

#include "Other/CImageLayerData.h"

namespace orv::tool {

void trimLayer(CImageLayerData& d) {
  const int32_t f = d.format, w = d.width, h = d.height;
  int32_t left = w, right = -1, top = h, bottom = -1;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = d.pixels.data() + int64_t(y) * w * f;
    for (int32_t x = 0; x < w; ++x) {
      if (row[int64_t(x) * f + f - 1] == 0)
        continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  const int32_t extentW = w + d.fullWidth, extentH = h + d.fullHeight;
  if (right < 0) {
    d.pixels.setLength(0);
    d.width = d.height = 0;
    d.fullWidth = extentW;
    d.fullHeight = extentH;
    return;
  }
  const int32_t tw = right - left + 1, th = bottom - top + 1;
  if (tw == w && th == h)
    return;
  CByteArray cropped;
  cropped.setLength(tw * th * f);
  for (int32_t y = 0; y < th; ++y)
    std::memcpy(cropped.data() + int64_t(y) * tw * f, d.pixels.data() + (int64_t(top + y) * w + left) * f,
                size_t(tw) * f);
  d.pixels = static_cast<CByteArray&&>(cropped);
  d.xOffset += left;
  d.yOffset += top;
  d.width = tw;
  d.height = th;
  d.fullWidth = extentW - tw;
  d.fullHeight = extentH - th;
}

bool layerInsideExtent(const CImageLayerData& d) {
  return d.xOffset >= 0 && d.yOffset >= 0 && d.fullWidth >= 0 && d.fullHeight >= 0 &&
         int64_t(d.xOffset) + d.width <= int64_t(d.width) + d.fullWidth &&
         int64_t(d.yOffset) + d.height <= int64_t(d.height) + d.fullHeight;
}

} // namespace orv::tool

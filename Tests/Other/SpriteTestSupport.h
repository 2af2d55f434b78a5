#pragma once

// Layers of random pixels and a plain per-pixel reference of the sprite blit,
// for the bitmap tests and the benchmark's checks.

#include <cstdint>
#include <random>
#include <vector>

#include "Other/CColor.h"
#include "Other/CImageLayerData.h"
#include "Other/CIntRect.h"
#include "Other/CLinearBitmap.h"
#include "Other/CSpriteBlit.h"

namespace orv::test {

// Raw pixels of a format with a mix of transparent, opaque and partial alpha.
inline std::vector<uint8_t> randomRawPixels(int32_t w, int32_t h, int32_t format, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> raw(size_t(w) * size_t(h) * size_t(format));
  for (size_t p = 0; p < size_t(w) * size_t(h); ++p) {
    for (int32_t c = 0; c < format; ++c)
      raw[p * format + c] = uint8_t(rng());
    const uint32_t kind = rng() % 3;
    raw[p * format + format - 1] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(rng());
  }
  return raw;
}

// A raw layer of those bytes.
inline void setRaw(CImageLayerData& layer, const std::vector<uint8_t>& raw, int32_t w, int32_t h,
                   int32_t format, int32_t ox = 0, int32_t oy = 0) {
  layer.reset();
  layer.width = w;
  layer.height = h;
  layer.format = format;
  layer.xOffset = ox;
  layer.yOffset = oy;
  layer.pixels.assign(raw.data(), int32_t(raw.size()));
}

inline void fillBitmap(CLinearBitmap& b, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int32_t i = 0; i < b.pitch * b.height; ++i)
    b.pixels[i] = uint8_t(rng());
}

// The blit done pixel by pixel on the raw bytes: no spans, no fast paths.
inline void referenceBlit(CLinearBitmap& bitmap, const std::vector<uint8_t>& raw, int32_t w, int32_t h,
                          int32_t format, int32_t ox, int32_t oy, int32_t sampleValue,
                          const CSpriteBlit& blit, int32_t x, int32_t y, const CIntRect& clip) {
  if (blit.alpha <= 0)
    return;
  const CIntRect area = CIntRect::intersect(clip, bitmap.bounds());
  const uint8_t* tint = blit.tint != nullptr ? blit.tint : CColor::whiteTable();
  const int32_t a = blit.partial ? blit.alpha : CSpriteBlit::kFullAlpha;
  for (int32_t py = 0; py < h; ++py) {
    for (int32_t px = 0; px < w; ++px) {
      const int64_t bx = int64_t(x) + ox + px, by = int64_t(y) + oy + py;
      if (bx < area.x || bx >= area.right() || by < area.y || by >= area.bottom() || area.isEmpty())
        continue;
      const uint8_t* s = &raw[(size_t(py) * w + px) * format];
      uint8_t rgb[3];
      if (format == 1) {
        const uint8_t* e = tint + 4 * (sampleValue < 0 ? 255 : sampleValue);
        rgb[0] = e[0], rgb[1] = e[1], rgb[2] = e[2];
      } else if (format == 2) {
        rgb[0] = tint[4 * s[0]], rgb[1] = tint[4 * s[0] + 1], rgb[2] = tint[4 * s[0] + 2];
      } else {
        rgb[0] = s[2], rgb[1] = s[1], rgb[2] = s[0];
      }
      const int32_t weight = s[format - 1] * a / 255;
      uint8_t* d = bitmap.pixel(int32_t(bx), int32_t(by));
      for (int c = 0; c < 3; ++c)
        d[c] = uint8_t(d[c] + (int32_t(rgb[c]) - d[c]) * weight / 32768);
    }
  }
}

} // namespace orv::test

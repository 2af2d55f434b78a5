#include "Other/CLinearBitmap.h"

#include <cmath>
#include <cstring>

#include "Other/CColor.h"
#include "Other/CImageLayerData.h"
#include "Other/CSpriteBlit.h"
#include "Other/CSpriteRle.h"

namespace orv {
namespace {

constexpr int64_t kMaxBytes = int64_t(1) << 31;

int32_t roundHalfAway(double v) {
  const double r = v >= 0 ? std::floor(v + 0.5) : -std::floor(0.5 - v);
  return r >= INT32_MAX ? INT32_MAX : r <= INT32_MIN ? INT32_MIN : int32_t(r);
}

// One channel blended toward s by w / 32768.
inline uint8_t blend(uint8_t d, uint8_t s, int32_t w) {
  return uint8_t(d + (int32_t(s) - int32_t(d)) * w / 32768);
}

// The R, G, B of a sprite pixel and its alpha, per layer format.
template <int Format>
inline const uint8_t* sourceColor(const uint8_t* px, const uint8_t* tint, const uint8_t* mask,
                                  uint8_t* rgb) {
  if constexpr (Format == 1) {
    (void)px, (void)tint, (void)rgb;
    return mask;
  } else if constexpr (Format == 2) {
    (void)mask, (void)rgb;
    return tint + 4 * px[0];
  } else {
    (void)tint, (void)mask;
    rgb[0] = px[2];
    rgb[1] = px[1];
    rgb[2] = px[0];
    return rgb;
  }
}

// count pixels of one span, whose first pixel is src, into dst. weights maps
// a pixel's alpha to its blend weight (alpha * blit alpha / 255).
template <int Format, bool Partial>
inline void blitSpan(uint8_t* __restrict dst, const uint8_t* __restrict src, int32_t count,
                     bool opaque, const uint8_t* tint, const uint8_t* mask,
                     const int32_t* weights) {
  uint8_t rgb[3];
  if (opaque && !Partial) {
    for (int32_t i = 0; i < count; ++i, dst += 4, src += Format) {
      const uint8_t* s = sourceColor<Format>(src, tint, mask, rgb);
      dst[0] = s[0];
      dst[1] = s[1];
      dst[2] = s[2];
    }
    return;
  }
  if (opaque) {
    const int32_t w = weights[255];
    for (int32_t i = 0; i < count; ++i, dst += 4, src += Format) {
      const uint8_t* s = sourceColor<Format>(src, tint, mask, rgb);
      dst[0] = blend(dst[0], s[0], w);
      dst[1] = blend(dst[1], s[1], w);
      dst[2] = blend(dst[2], s[2], w);
    }
    return;
  }
  for (int32_t i = 0; i < count; ++i, dst += 4, src += Format) {
    const uint8_t* s = sourceColor<Format>(src, tint, mask, rgb);
    const int32_t w = weights[src[Format - 1]];
    dst[0] = blend(dst[0], s[0], w);
    dst[1] = blend(dst[1], s[1], w);
    dst[2] = blend(dst[2], s[2], w);
  }
}

struct CRowBlit {
  const uint8_t* data;
  int32_t width;        // of the sprite
  int32_t clipLeft;     // visible columns [clipLeft, clipRight) in sprite pixels
  int32_t clipRight;
  const uint8_t* tint;
  const uint8_t* mask;  // the colour of an alpha-only layer
  const int32_t* weights;
};

// The spans of bytes [p, end) into row, the bitmap pixel of column clipLeft.
template <int Format, bool Partial>
void blitRow(const CRowBlit& b, int64_t p, int64_t end, uint8_t* row) {
  CSpriteRle::walkRow(b.data, p, end, b.width, Format, b.clipLeft, b.clipRight,
                      [&](int64_t x, int32_t n, const uint8_t* src, bool opaque) {
                        blitSpan<Format, Partial>(row + 4 * (x - b.clipLeft), src, n, opaque,
                                                  b.tint, b.mask, b.weights);
                      });
}

template <int Format, bool Partial>
void blitRows(CLinearBitmap& bitmap, const CRowBlit& b, int64_t size, int32_t height,
              int32_t top, const CIntRect& area) {
  for (int64_t y = area.y; y < area.bottom(); ++y) {
    int64_t begin = 0, end = 0;
    if (!CSpriteRle::rowBounds(b.data, size, height, int32_t(y - top), begin, end))
      return;
    blitRow<Format, Partial>(b, begin, end, bitmap.pixel(area.x, int32_t(y)));
  }
}

template <int Format>
void blitFormat(CLinearBitmap& bitmap, const CRowBlit& b, bool partial, int64_t size,
                int32_t height, int32_t top, const CIntRect& area) {
  if (partial)
    blitRows<Format, true>(bitmap, b, size, height, top, area);
  else
    blitRows<Format, false>(bitmap, b, size, height, top, area);
}

} // namespace

CLinearBitmap::~CLinearBitmap() {
  freePixels();
}

void CLinearBitmap::freePixels() noexcept {
  if (pixels != nullptr)
    COrvMemAllocator::free(pixels);
  pixels = nullptr;
  width = height = pitch = 0;
}

CError* CLinearBitmap::resize(int32_t w, int32_t h, bool clear) {
  const int64_t bytes = int64_t(w) * h * 4;
  if (w < 0 || h < 0 || bytes > kMaxBytes)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CLinearBitmap_resize_BadSize Invalid bitmap size %1 x %2.",
                     CString::fromInt(w), CString::fromInt(h));
  if (w != width || h != height) {
    freePixels();
    if (bytes > 0)
      pixels = static_cast<uint8_t*>(COrvMemAllocator::allocate(uint64_t(bytes)));
    width = w;
    height = h;
    pitch = w * 4;
  }
  if (clear && pixels != nullptr)
    std::memset(pixels, 0, size_t(bytes));
  return nullptr;
}

CError* CLinearBitmap::copyFrom(const CLinearBitmap& source) {
  return copyRect(source, source.bounds());
}

CError* CLinearBitmap::copyRect(const CLinearBitmap& source, const CIntRect& rect) {
  if (&source == this)
    return nullptr;
  if (source.width != width || source.height != height) {
    if (CError* err = resize(source.width, source.height))
      return ORV_ERROR(err);
  }
  const CIntRect area = CIntRect::intersect(rect, bounds());
  for (int32_t y = area.y; y < area.bottom() && !area.isEmpty(); ++y)
    std::memcpy(pixel(area.x, y), source.pixel(area.x, y), size_t(area.width) * 4);
  return nullptr;
}

void CLinearBitmap::clearRect(const CIntRect& rect) noexcept {
  const CIntRect area = CIntRect::intersect(rect, bounds());
  if (pixels == nullptr || area.isEmpty())
    return;
  for (int32_t y = area.y; y < area.bottom(); ++y)
    std::memset(pixel(area.x, y), 0, size_t(area.width) * 4);
}

void CLinearBitmap::drawSprite(CLinearBitmap& bitmap, const CSpriteBlit& blit, int32_t x, int32_t y,
                               const CIntRect& clip) noexcept {
  const CImageLayerData* layer = blit.layer;
  if (blit.alpha <= 0 || layer == nullptr || !layer->encoded || bitmap.pixels == nullptr ||
      blit.width <= 0 || blit.height <= 0 || layer->format != blit.format)
    return;
  const int64_t left = int64_t(x) + blit.x, top = int64_t(y) + blit.y;
  if (left < INT32_MIN || left > INT32_MAX || top < INT32_MIN || top > INT32_MAX)
    return;
  const CIntRect sprite{int32_t(left), int32_t(top), blit.width, blit.height};
  const CIntRect area = CIntRect::intersect(CIntRect::intersect(clip, bitmap.bounds()), sprite);
  if (area.isEmpty())
    return;
  // Columns count from the sprite's first one, which may lie outside the
  // bitmap; only columns inside the area are written.
  const int32_t sample = layer->sampleValue < 0 ? 255 : layer->sampleValue;
  const uint8_t* tint = blit.tint != nullptr ? blit.tint : CColor::whiteTable();
  // A pixel of alpha a blends by a * alpha / 255; not partial counts as 32768.
  const int32_t alpha = blit.partial ? blit.alpha : CSpriteBlit::kFullAlpha;
  int32_t weights[256];
  for (int32_t a = 0; a < 256; ++a)
    weights[a] = a * alpha / 255;
  const CRowBlit b{layer->pixels.data(),
                   blit.width,
                   int32_t(area.x - left),
                   int32_t(area.right() - left),
                   tint,
                   tint + 4 * (sample > 255 ? 255 : sample),
                   weights};
  const int64_t size = layer->pixels.length();
  switch (blit.format) {
  case 1: blitFormat<1>(bitmap, b, blit.partial, size, blit.height, sprite.y, area); break;
  case 2: blitFormat<2>(bitmap, b, blit.partial, size, blit.height, sprite.y, area); break;
  case 4: blitFormat<4>(bitmap, b, blit.partial, size, blit.height, sprite.y, area); break;
  default: break;
  }
}

void CLinearBitmap::fillRectColor(CLinearBitmap& bitmap, const CIntRect& rect, const CColor& color,
                                  int32_t entry, double opacity) noexcept {
  const int32_t alpha = roundHalfAway(opacity * 32768 * color.opacity);
  const CIntRect area = CIntRect::intersect(rect, bitmap.bounds());
  if (alpha < kMinFillAlpha || area.isEmpty() || bitmap.pixels == nullptr)
    return;
  const uint8_t* s = color.entry(entry);
  if (alpha >= CSpriteBlit::kSolidAlpha) {
    for (int32_t y = area.y; y < area.bottom(); ++y) {
      uint8_t* d = bitmap.pixel(area.x, y);
      for (int32_t i = 0; i < area.width; ++i, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    }
    return;
  }
  // One table per channel: the blend of every destination value toward s.
  uint8_t table[3][256];
  for (int c = 0; c < 3; ++c) {
    for (int32_t d = 0; d < 256; ++d)
      table[c][d] = blend(uint8_t(d), s[c], alpha);
  }
  for (int32_t y = area.y; y < area.bottom(); ++y) {
    uint8_t* d = bitmap.pixel(area.x, y);
    for (int32_t i = 0; i < area.width; ++i, d += 4) {
      d[0] = table[0][d[0]];
      d[1] = table[1][d[1]];
      d[2] = table[2][d[2]];
    }
  }
}

void CLinearBitmap::xorRect(CLinearBitmap& bitmap, const CIntRect& rect, uint8_t b0, uint8_t b1,
                            uint8_t b2, uint8_t b3) noexcept {
  const CIntRect area = CIntRect::intersect(rect, bitmap.bounds());
  if (area.isEmpty() || bitmap.pixels == nullptr)
    return;
  const uint8_t pattern[4] = {b0, b1, b2, b3};
  uint32_t word;
  std::memcpy(&word, pattern, 4);
  for (int32_t y = area.y; y < area.bottom(); ++y) {
    uint8_t* d = bitmap.pixel(area.x, y);
    for (int32_t i = 0; i < area.width; ++i, d += 4) {
      uint32_t v;
      std::memcpy(&v, d, 4);
      v ^= word;
      std::memcpy(d, &v, 4);
    }
  }
}

} // namespace orv

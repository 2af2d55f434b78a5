#include "UI/Controls/CSpotlightBase.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

#include "Core/CError.h"
#include "Core/CString.h"
#include "Other/CColor.h"
#include "Other/CLinearBitmap.h"
#include "UI/CDynamicPalette.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

namespace {

constexpr double kIndexScale = 14.285714285714285;
constexpr double kEpsilon = 2.2204461e-16;
// Weights are held where a product with a byte difference stays inside 32
// bits, whatever "brightness" says.
constexpr double kMaxWeight = 8388607.0;
// Columns whose squared distances one pass keeps on the stack.
constexpr int32_t kChunk = 256;

inline uint8_t blendByte(int32_t c, int32_t target, int32_t w) noexcept {
  return uint8_t((c + (((target - c) * w) >> 15)) & 0xFF);
}

inline void blendPixel(uint8_t* d, int32_t c0, int32_t c1, int32_t c2, int32_t w) noexcept {
  d[0] = blendByte(d[0], c0, w);
  d[1] = blendByte(d[1], c1, w);
  d[2] = blendByte(d[2], c2, w);
}

inline bool fits16(int32_t w) noexcept { return uint32_t(w + 32768) <= 65535u; }

// Two pixels as eight 16-bit bytes: each byte c + (((colour - c) x w) >> 15)
// kept to 8 bits; the mask holds the fourth byte's difference at 0.
inline __m128i blend2(__m128i c, __m128i colour16, __m128i w, __m128i mask, __m128i low8) noexcept {
  const __m128i diff = _mm_and_si128(_mm_sub_epi16(colour16, c), mask);
  const __m128i pl = _mm_mullo_epi16(diff, w), ph = _mm_mulhi_epi16(diff, w);
  const __m128i a = _mm_srai_epi32(_mm_unpacklo_epi16(pl, ph), 15);
  const __m128i b = _mm_srai_epi32(_mm_unpackhi_epi16(pl, ph), 15);
  return _mm_and_si128(_mm_add_epi16(c, _mm_packs_epi32(a, b)), low8);
}

} // namespace

CObject* CSpotlightBase::create() {
  return CControlCreator<CSpotlightBase>::create();
}

CError* CSpotlightBase::init() {
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  centerX = centerY = 0.5;
  isGeometryDirty = true;
  radius = 0.0;
  lastAmplitude = -1.0;
  brightness = getAttrDouble("brightness");
  CDynamicPalette* palette = findPalette();
  color = palette != nullptr ? palette->findColor(getAttrString("color")) : nullptr;
  useWindowSizeCenter = getAttrBool("use-window-size-center");
  return nullptr;
}

CError* CSpotlightBase::handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) {
  if (CError* err = CView::handleViewAreaUpdate(full, visible))
    return ORV_ERROR(err, getFullName());
  isGeometryDirty = true;
  return nullptr;
}

double CSpotlightBase::readLength(const char* name, double base) const {
  const CString& text = getAttrString(name);
  bool ok = false;
  double v = 0.0;
  if (matchWildcard(text, "*%", 0)) {
    v = text.mid(0, text.length() - 1).toDouble(&ok) * 0.01 * base;
  } else {
    v = text.toDouble(&ok) * getDisplayScale();
  }
  return ok ? v : 0.0;
}

void CSpotlightBase::computeGeometry() {
  const CViewRect& own = getArea().getRect();
  const CView* root = getRootView();
  const CViewRect& window = useWindowSizeCenter && root != nullptr ? root->getArea().getRect() : own;
  centerX = readLength("center-x", window.width) + readLength("offset-x", own.x);
  centerY = readLength("center-y", window.height) + readLength("offset-y", own.y);
  radius = readLength("radius", std::max(own.width, own.height));
}

void CSpotlightBase::buildTable(double b, double* table, double& tail) noexcept {
  for (int32_t i = 0; i < kTableSize; ++i) {
    const double e = 0.07 * i;
    table[i] = b * (11.768513091756 - e) /
               (0.7445819484211781 * i + 11.768513091756 + e * e * (e * e + 5.82967906616499));
  }
  tail = b * 0.0017196962734455372;
}

bool CSpotlightBase::prepareDraw() {
  isLit = false;
  if (color == nullptr) {
    // Palettes found after init (a view made before its window's palette).
    if (CDynamicPalette* palette = findPalette())
      color = palette->findColor(getAttrString("color"));
  }
  if (isGeometryDirty) {
    computeGeometry();
    isGeometryDirty = false;
  }
  if (color == nullptr || !(radius > 0.0) || !std::isfinite(radius))
    return true;
  const double b = color->opacity * 32768.0 * brightness;
  if (!std::isfinite(b))
    return true;
  if (std::fabs(b - lastAmplitude) > (std::fabs(b) + std::fabs(lastAmplitude)) * kEpsilon) {
    lastAmplitude = b;
    buildTable(b, falloff, falloffTail);
  }
  const uint8_t* full = color->hasTable() ? color->entry(255) : nullptr;
  for (int c = 0; c < 3; ++c)
    lightColor[c] = full != nullptr ? full[c] : 255;
  isLit = true;
  return true;
}

void CSpotlightBase::paint(const CPaintContext& context) {
  CIntRect clip;
  if (!isLit || context.target == nullptr || !clipRectToSector(1, context, clip))
    return;
  const CViewPaintLayer* area = getPaintLayer(0);
  if (area == nullptr)
    return;
  lightRect(*context.target, clip, context.x, context.y, area->rect.x + centerX, area->rect.y + centerY, radius,
            falloff, falloffTail, lightColor);
}

int32_t CSpotlightBase::weightAt(double v, const double* table, double tail) noexcept {
  double w = tail;
  if (v < double(kTableSize)) {
    const int32_t k = int32_t(v);
    const double next = k + 1 < kTableSize ? table[k + 1] : tail;
    w = table[k] + (next - table[k]) * (v - k);
  }
  return int32_t(std::clamp(w, -kMaxWeight, kMaxWeight));
}

void CSpotlightBase::lightRect(CLinearBitmap& bitmap, const CIntRect& rect, int32_t originX, int32_t originY,
                               double centerX, double centerY, double radius, const double* table, double tail,
                               const uint8_t* color) noexcept {
  const CIntRect area = CIntRect::intersect(rect, bitmap.bounds());
  if (area.isEmpty() || bitmap.pixels == nullptr || !(radius > 0.0) || !std::isfinite(radius))
    return;
  const double t = 1.5 / radius;
  const double q = t * t;
  // The table with the tail as entry 100, and each entry's step to the next.
  double value[kTableSize + 1], step[kTableSize + 1];
  for (int32_t i = 0; i < kTableSize; ++i)
    value[i] = table[i];
  value[kTableSize] = tail;
  for (int32_t i = 0; i < kTableSize; ++i)
    step[i] = value[i + 1] - value[i];
  step[kTableSize] = 0.0;
  const __m128d vq = _mm_set1_pd(q), vScale = _mm_set1_pd(kIndexScale), vLimit = _mm_set1_pd(double(kTableSize));
  const __m128d vMaxWeight = _mm_set1_pd(kMaxWeight), vMinWeight = _mm_set1_pd(-kMaxWeight);
  const int32_t tailWeight = int32_t(std::clamp(tail, -kMaxWeight, kMaxWeight));
  const int32_t c0 = color[0], c1 = color[1], c2 = color[2];
  const __m128i zero = _mm_setzero_si128(), low8 = _mm_set1_epi16(0xFF);
  const __m128i colour16 = _mm_setr_epi16(int16_t(c0), int16_t(c1), int16_t(c2), 0, int16_t(c0), int16_t(c1),
                                          int16_t(c2), 0);
  const __m128i mask = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
  uint8_t tailBlend[3][256];
  bool tailBlendReady = false;

  double dx2[kChunk];
  int32_t weights[kChunk];
  for (int32_t x0 = area.x; x0 < area.right(); x0 += kChunk) {
    const int32_t n = int32_t(std::min<int64_t>(kChunk, area.right() - x0));
    // The column nearest the centre has the least squared distance.
    int32_t nearest = 0;
    for (int32_t i = 0; i < n; ++i) {
      const double dx = double(x0 + i + originX) - centerX;
      dx2[i] = dx * dx;
      if (dx2[i] < dx2[nearest])
        nearest = i;
    }
    for (int32_t y = area.y; y < area.bottom(); ++y) {
      const double dy = double(y + originY) - centerY;
      const double dy2 = dy * dy;
      const __m128d vdy2 = _mm_set1_pd(dy2);
      uint8_t* d = bitmap.pixel(x0, y);
      if (!((dx2[nearest] + dy2) * q * kIndexScale < double(kTableSize))) {
        // The whole run lies beyond the table: one weight, one table per channel.
        if (!tailBlendReady) {
          for (int32_t c = 0; c < 256; ++c) {
            tailBlend[0][c] = blendByte(c, c0, tailWeight);
            tailBlend[1][c] = blendByte(c, c1, tailWeight);
            tailBlend[2][c] = blendByte(c, c2, tailWeight);
          }
          tailBlendReady = true;
        }
        for (int32_t i = 0; i < n; ++i, d += 4) {
          d[0] = tailBlend[0][d[0]];
          d[1] = tailBlend[1][d[1]];
          d[2] = tailBlend[2][d[2]];
        }
        continue;
      }
      // Two columns at a time: v held to 100, where entry 100 is the tail
      // with a step of 0, gives the rule's weight without a branch.
      int32_t i = 0;
      for (; i + 1 < n; i += 2) {
        const __m128d v = _mm_min_pd(
            _mm_mul_pd(_mm_mul_pd(_mm_add_pd(_mm_loadu_pd(dx2 + i), vdy2), vq), vScale), vLimit);
        const __m128i k = _mm_cvttpd_epi32(v);
        const int32_t k0 = _mm_cvtsi128_si32(k), k1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(k, 1));
        const __m128d t = _mm_sub_pd(v, _mm_cvtepi32_pd(k));
        const __m128d w = _mm_add_pd(_mm_set_pd(value[k1], value[k0]), _mm_mul_pd(_mm_set_pd(step[k1], step[k0]), t));
        const __m128i wi = _mm_cvttpd_epi32(_mm_max_pd(_mm_min_pd(w, vMaxWeight), vMinWeight));
        weights[i] = _mm_cvtsi128_si32(wi);
        weights[i + 1] = _mm_cvtsi128_si32(_mm_shuffle_epi32(wi, 1));
      }
      for (; i < n; ++i) {
        const double r = (dx2[i] + dy2) * q * kIndexScale;
        const double v = r < double(kTableSize) ? r : double(kTableSize);
        const int32_t k = int32_t(v);
        weights[i] = int32_t(std::clamp(value[k] + step[k] * (v - k), -kMaxWeight, kMaxWeight));
      }
      // Four pixels at a time while their weights fit 16 bits: byte
      // differences times weights in 32 bits from the low and high halves.
      for (i = 0; i + 3 < n; i += 4, d += 16) {
        const int32_t* w = weights + i;
        if (!fits16(w[0]) || !fits16(w[1]) || !fits16(w[2]) || !fits16(w[3])) {
          for (int32_t j = 0; j < 4; ++j)
            blendPixel(d + 4 * j, c0, c1, c2, w[j]);
          continue;
        }
        const __m128i w16 = _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)), zero);
        const __m128i w2 = _mm_unpacklo_epi16(w16, w16);
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i lo = _mm_unpacklo_epi8(px, zero), hi = _mm_unpackhi_epi8(px, zero);
        const __m128i outLo = blend2(lo, colour16, _mm_unpacklo_epi32(w2, w2), mask, low8);
        const __m128i outHi = blend2(hi, colour16, _mm_unpackhi_epi32(w2, w2), mask, low8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(outLo, outHi));
      }
      for (; i < n; ++i, d += 4)
        blendPixel(d, c0, c1, c2, weights[i]);
    }
  }
}

} // namespace orv

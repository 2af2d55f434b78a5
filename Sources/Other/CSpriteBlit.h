#pragma once

#include <cstdint>

namespace orv {

class CColor;
class CImageLayerData;

// The blit descriptor of one sprite: what CLinearBitmap::drawSprite needs of
// an encoded layer, its tint and its opacity, worked out once before a paint.
class CSpriteBlit {
public:
  // Opacity below this draws nothing.
  static constexpr double kMinOpacity = 0.005;
  // Alpha at or above this draws as fully opaque.
  static constexpr int32_t kSolidAlpha = 32640;
  static constexpr int32_t kFullAlpha = 32768;

  // Unless ignoreColorOpacity, opacity is multiplied by the colour's. Below
  // kMinOpacity, or for a missing or empty layer, alpha = 0 (draw nothing).
  // Otherwise the blit takes the layer's size, offset and format, the
  // colour's table and the layer; alpha = opacity * 32768 rounded half away
  // from zero (at most 32768), partial = alpha < 32640. A null colour paints
  // as a ramp without a table.
  static void prepare(CSpriteBlit& blit, const CImageLayerData* layer, const CColor* color,
                      bool ignoreColorOpacity, double opacity) noexcept;

  int32_t width = 0;
  int32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
  // Free for the owner's lists; the blit never reads it.
  void* link = nullptr;
  // The colour's 256 R, G, B, A entries, or null for opaque white.
  const uint8_t* tint = nullptr;
  const CImageLayerData* layer = nullptr;
  int32_t format = 0;
  int32_t alpha = 0;
  uint8_t partial = 0;
};

} // namespace orv

#include "Other/CSpriteBlit.h"

#include <cmath>

#include "Other/CColor.h"
#include "Other/CImageLayerData.h"

namespace orv {

void CSpriteBlit::prepare(CSpriteBlit& blit, const CImageLayerData* layer, const CColor* color,
                          bool ignoreColorOpacity, double opacity) noexcept {
  if (!ignoreColorOpacity && color != nullptr)
    opacity *= color->opacity;
  if (!(opacity >= kMinOpacity) || layer == nullptr || layer->width <= 0 || layer->height <= 0) {
    blit.alpha = 0;
    blit.partial = 0;
    return;
  }
  blit.width = layer->width;
  blit.height = layer->height;
  blit.x = layer->xOffset;
  blit.y = layer->yOffset;
  blit.tint = color != nullptr ? color->table() : nullptr;
  blit.layer = layer;
  blit.format = layer->format;
  const double scaled = std::floor(opacity * kFullAlpha + 0.5);
  blit.alpha = scaled >= kFullAlpha ? kFullAlpha : int32_t(scaled);
  blit.partial = blit.alpha < kSolidAlpha ? 1 : 0;
}

} // namespace orv

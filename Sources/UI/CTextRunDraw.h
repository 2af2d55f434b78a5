#pragma once

#include <cstdint>


namespace orv {

class CSpriteBlit;

// One visible item of a text view's line, as its prepareDraw left it for
// the paint: its horizontal extent, the pixel at which its layers are
// drawn and their prepared sprites.
class CTextRunDraw {
public:
  static constexpr int32_t kMaxLayers = 8;

  // Window x of the item's start, and of its start plus its advance.
  double left = 0.0;
  double right = 0.0;
  int32_t x = 0;
  int32_t y = 0;
  const CSpriteBlit* images[kMaxLayers] = {};
  int32_t layerCount = 0;
};

} // namespace orv

#pragma once

#include <cstdint>

#include "Other/CImageLayerData.h"

namespace orv {

// One layer of an image: its colour slot and its pixels. The slot (also
// called the layer's kind) names the colour that tints the layer, and the
// "[kind]" a text asks for.
class CImageLayer {
public:
  int16_t kind() const noexcept { return slot; }

  int16_t slot = 0;
  CImageLayerData data;
};

} // namespace orv

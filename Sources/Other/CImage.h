#pragma once

#include <cstdint>

#include "Core/CPtrArray.h"
#include "Other/CImageLayer.h"

namespace orv {

// One image of an image set or font: its layers, drawn in order.
class CImage {
public:
  int32_t layerCount() const noexcept { return layers.count(); }
  CImageLayer* layer(int32_t index) const noexcept {
    return index >= 0 && index < layers.count() ? layers[index] : nullptr;
  }
  // Appends an empty layer and returns it.
  CImageLayer* addLayer();
  // The first layer whose slot is the given one, or null.
  CImageLayer* findLayer(int16_t slot) const noexcept;

  CPtrArray<CImageLayer> layers;
};

} // namespace orv

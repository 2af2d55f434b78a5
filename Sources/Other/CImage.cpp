#include "Other/CImage.h"

namespace orv {

CImageLayer* CImage::addLayer() {
  return layers.addNew();
}

CImageLayer* CImage::findLayer(int16_t slot) const noexcept {
  for (CImageLayer* l : layers) {
    if (l->slot == slot)
      return l;
  }
  return nullptr;
}

} // namespace orv

#pragma once

// Small image sets built in memory for the image-set and font tests.

#include <cstdint>
#include <string>
#include <vector>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Other/CImageSet.h"

namespace orv::test {

// Image i has i % 3 + 1 layers of (i + 1) x 2 pixels of format 1, 2 or 4;
// ranges "a" = 0..0 and "b" = 1..count-1 when there are images enough.
inline void fillImageSet(CImageSet& set, int32_t count, uint8_t seed = 1) {
  set.clear();
  const int32_t formats[3] = {1, 2, 4};
  for (int32_t i = 0; i < count; ++i) {
    CImage* image = set.addImage();
    for (int32_t l = 0; l <= i % 3; ++l) {
      CImageLayer* layer = image->addLayer();
      layer->slot = int16_t(l * 2);
      CImageLayerData& d = layer->data;
      d.width = i + 1;
      d.height = 2;
      d.format = formats[(i + l) % 3];
      d.xOffset = -i;
      d.yOffset = l;
      d.fullWidth = 3;
      d.sampleValue = 255;
      d.advance = i + 0.5;
      d.scale = l == 0 ? 1.0 : 2.0;
      d.invScale = 1 / d.scale;
      d.pixels.setLength(int32_t(d.rawSize()));
      for (int32_t b = 0; b < d.pixels.length(); ++b)
        d.pixels[b] = uint8_t(seed + b * 7 + i);
    }
  }
  if (count > 0)
    set.names.set("a", 0, 0);
  if (count > 1)
    set.names.set("b", 1, count - 1);
}

inline std::vector<uint8_t> bytesOf(const CDataSet& set) {
  CByteArray bytes;
  if (CError* err = set.saveMemory(bytes)) {
    CError::release(err);
    return {};
  }
  return std::vector<uint8_t>(bytes.data(), bytes.data() + bytes.length());
}

inline CByteArray byteArray(const std::vector<uint8_t>& bytes) {
  CByteArray a;
  a.assign(bytes.data(), int32_t(bytes.size()));
  return a;
}

} // namespace orv::test

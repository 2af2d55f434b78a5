#pragma once

#include <cstdint>

#include "Core/CDataSet.h"
#include "Core/CPtrArray.h"
#include "Other/CImage.h"
#include "Other/CRangeTable.h"

namespace orv {

class CByteArray;

// An image set (".is"): images by index and a table of named ranges.
// Stored as uint32 1, then one QRAZ block of id 0 holding, little-endian:
//   int32 imageCount; per image int32 layerCount, then per layer: int16 slot,
//   f64 scale, int16 width, int16 height, int32 xOffset, yOffset, fullWidth,
//   fullHeight, int32 format, uint8 encoded, int32 sampleValue, f64 advance,
//   blob pixels (raw rows, or the run-length form when encoded);
//   int32 rangeCount; per range string name, int32 first, int32 last, by name.
// A set that fails to read changes nothing.
class CImageSet : public CDataSet {
public:
  static constexpr uint32_t kVersion = 1;
  static constexpr uint32_t kBlockId = 0;
  // The largest content a set may unpack to.
  static constexpr int32_t kMaxRawSize = 64 << 20;

  uint32_t typeId() const noexcept override { return kImageSetTypeId; }
  CError* read(CInputStream& in) noexcept override;
  CError* write(COutputStream& out) const noexcept override;

  int32_t imageCount() const noexcept { return images.count(); }
  CImage* image(int32_t index) const noexcept {
    return index >= 0 && index < images.count() ? images[index] : nullptr;
  }
  CImage* addImage() { return images.addNew(); }
  void clear() noexcept;
  // Exchanges the contents (images and ranges) with other.
  void swap(CImageSet& other) noexcept;

  // The block's content alone, without version and block framing.
  CError* readContent(const uint8_t* data, int32_t size) noexcept;
  CError* writeContent(CByteArray& out) const noexcept;

  CPtrArray<CImage> images;
  CRangeTable names;
};

} // namespace orv

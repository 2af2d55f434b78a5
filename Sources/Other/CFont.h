#pragma once

#include <cstdint>

#include "Core/CDataSet.h"
#include "Other/CImageSet.h"

namespace orv {

// A bitmap font (".fnt"): an image set whose images are indexed by character
// code, and its metrics. Stored as uint32 1, the image set, then f64 ascent,
// descent, line gap and height. A font that fails to read changes nothing.
class CFont : public CDataSet {
public:
  static constexpr uint32_t kVersion = 1;
  // The glyph drawn for a code the font lacks.
  static constexpr int32_t kMissingGlyph = 164;
  // Codes below this have no glyph (control characters take no room).
  static constexpr uint32_t kFirstPrintable = 32;

  uint32_t typeId() const noexcept override { return kFontTypeId; }
  CError* read(CInputStream& in) noexcept override;
  CError* write(COutputStream& out) const noexcept override;

  int32_t imageCount() const noexcept { return images.imageCount(); }
  // The glyph of a code: null below 32; a code at or above the image count,
  // or one whose image has no layer, gives glyph 164 when the font has 165
  // images or more (and that one has a layer), else null. A glyph returned
  // always has a layer.
  const CImage* glyph(uint32_t code) const noexcept;

  void swap(CFont& other) noexcept;

  CImageSet images;
  double ascent = 0;
  double descent = 0;
  double lineGap = 0;
  double height = 0;
};

} // namespace orv

#pragma once

#include <cstdint>

namespace orv {

class CImage;

// One drawn element of a wrapped line: a font glyph or an inline image, with
// the colour the mark-up chose and its place on the line.
class CCharItem {
public:
  // 0 the text colour, 1 and 2 the view's alternative text colours.
  int32_t color = 0;
  const CImage* image = nullptr;
  // Index into the paragraph's image colour names; -1 for none.
  int32_t colorName = -1;
  // Horizontal distance to the next item, in pixels.
  double advance = 0.0;
  // False for an image drawn in a named palette colour.
  bool plain = true;
  bool glyph = true;
  // The separator rule image.
  bool rule = false;
  // Made by the character 32.
  bool space = false;
  // Index of the item's first character in the text the line was built from.
  int32_t textIndex = 0;
  // Offset of the item's origin below the line's top.
  double shift = 0.0;
};

} // namespace orv

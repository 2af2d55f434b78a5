#pragma once

#include <cstdint>

namespace orv {

// A position between the items of a wrapped text; its paragraph is the one
// of the line at its line top.
class CCaretPos {
public:
  // -1 for no caret, -1000 when placed on no line.
  double lineTop = -1.0;
  // Index in the display text of the line's paragraph; the position stands
  // before that character.
  int32_t textIndex = 0;
  double x = 0.0;
  // Kept while moving up and down through lines.
  double preferredX = 0.0;
};

} // namespace orv

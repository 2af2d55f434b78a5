#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "UI/CCharItem.h"

namespace orv {

// One wrapped line of a paragraph, linked to its neighbours across the
// whole text.
class CLine {
public:
  CArray<CCharItem, 1> items;
  // The slot's height, after the line-height modifier.
  double height = 0.0;
  // The content's height before the modifier.
  double naturalHeight = 0.0;
  CLine* next = nullptr;
  // Where the line begins in the text it was built from.
  int32_t startIndex = 0;
  int32_t paragraphIndex = 0;
  CLine* previous = nullptr;
  // Left edge after alignment.
  double x = 0.0;
  // The top at which the line is drawn.
  double top = 0.0;
  // Added to every item's shift; set when an image is taller than the text.
  double contentOffset = 0.0;
  // Each item counts its advance plus one pixel.
  double width = 0.0;
  // Extra width after every space item of a justified line.
  double justifySpace = 0.0;
};

} // namespace orv

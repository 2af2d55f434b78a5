#pragma once

#include <cstdint>

#include "Other/CIntRect.h"

namespace orv {

// One paint layer of a view, in window pixels: its rectangle, the part of it
// inside its parent layer's clipped part, and an optional opaque rectangle.
// Layer 0 is the view's area, layer 1 the area widened by "spread" (what the
// render pass clips and culls with); added layers clip to layer 0 unless
// given another parent.
struct CViewPaintLayer {
  CIntRect rect;
  CIntRect clipped;
  CIntRect opaque;
  // -1: none (layers 0 and 1 are clipped by the layout).
  int32_t parent = 0;
  bool hasOpaque = false;
};

} // namespace orv

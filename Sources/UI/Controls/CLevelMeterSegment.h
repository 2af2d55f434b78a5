#pragma once

#include <cstdint>

namespace orv {

class CColor;
class CImageLayerData;
class CSpriteBlit;

// One drawing record of a level meter's frame: a run of lamps (part of a
// pre-coloured bar image at one opacity, clipped by its own rectangle), a
// peak marker (a lamp shape in the peak colour) or a threshold line (a
// filled rectangle). Rebuilt at every prepareDraw.
struct CLevelMeterSegment {
  double opacity = 1.0;
  // Relative to the view's origin: the paint layer's rectangle.
  double rectX = 0.0;
  double rectY = 0.0;
  double rectWidth = 0.0;
  double rectHeight = 0.0;
  // Window position of the image's top-left corner.
  int32_t imageX = 0;
  int32_t imageY = 0;
  const CImageLayerData* image = nullptr;
  const CColor* color = nullptr;
  const CSpriteBlit* prepared = nullptr;
  bool hasRect = false;
};

} // namespace orv

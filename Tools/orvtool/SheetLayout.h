#pragma once

#include <cstdint>
#include <string>

#include "Other/CIntRect.h"

namespace orv {
class CFont;
class CImageSet;
} // namespace orv

namespace orv::tool {

// The grid of a contact sheet: equal cells, each the largest image drawn at
// the display scale with its label above it, in image order row by row,
// with about as many rows as columns of pixels.
class CSheetLayout {
public:
  static constexpr int32_t kPad = 4;
  static constexpr int32_t kMaxSide = 16384;

  // False with a reason for a set without images or a grid above kMaxSide
  // pixels a side.
  bool plan(const CImageSet& set, const CFont& font, double scale, std::string& message);

  // The label of image i: its range and its index in it, "#I" when no
  // range holds it (the narrowest range holding it when several do).
  static std::string label(const CImageSet& set, int32_t i);
  // The pixel width of text set in font at scale 1.
  static int32_t textWidth(const CFont& font, const std::string& text);

  CIntRect cellRect(int32_t i) const;
  // Where image i's frame goes (its top left; the image is drawn there).
  CIntRect imageRect(int32_t i) const;

  int32_t width = 0, height = 0;
  int32_t columns = 1, rows = 1;
  int32_t cellWidth = 0, cellHeight = 0;
  int32_t labelHeight = 0;
};

} // namespace orv::tool

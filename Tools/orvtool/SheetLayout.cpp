#include "SheetLayout.h"

#include <algorithm>
#include <cmath>

#include "Other/CFont.h"
#include "Other/CImageSet.h"
#include "ToolSupport.h"

namespace orv::tool {

std::string CSheetLayout::label(const CImageSet& set, int32_t i) {
  std::string best;
  int32_t bestFirst = 0, bestSpan = INT32_MAX;
  for (const auto& node : set.names.ranges) {
    const int32_t first = node.value.first, last = node.value.last;
    if (i >= first && i <= last && last - first < bestSpan) {
      best = toUTF8(node.key);
      bestFirst = first;
      bestSpan = last - first;
    }
  }
  return best.empty() ? "#" + std::to_string(i) : best + " " + std::to_string(i - bestFirst);
}

int32_t CSheetLayout::textWidth(const CFont& font, const std::string& text) {
  double w = 0;
  for (const char c : text)
    if (const CImage* glyph = font.glyph(uint8_t(c)))
      w += std::lround(glyph->layer(0)->data.advance * glyph->layer(0)->data.invScale);
  return int32_t(w);
}

bool CSheetLayout::plan(const CImageSet& set, const CFont& font, double scale, std::string& message) {
  const int32_t n = set.imageCount();
  if (n == 0) {
    message = "the set holds no images";
    return false;
  }
  int64_t imageW = 1, imageH = 1, labelW = 1;
  for (int32_t i = 0; i < n; ++i) {
    const CImage* image = set.image(i);
    for (int32_t l = 0; l < image->layerCount(); ++l) {
      int64_t w = 0, h = 0;
      image->layer(l)->data.getDrawnSize(scale, w, h);
      imageW = std::max(imageW, w);
      imageH = std::max(imageH, h);
    }
    labelW = std::max<int64_t>(labelW, textWidth(font, label(set, i)));
  }
  labelHeight = int32_t(std::ceil(font.height > 0 ? font.height : font.ascent + font.descent));
  const int64_t cw = std::max(imageW, labelW) + 3 * kPad, ch = labelHeight + imageH + 4 * kPad;
  if (cw > kMaxSide || ch > kMaxSide) {
    message = "one cell is larger than " + std::to_string(kMaxSide) + " pixels a side";
    return false;
  }
  cellWidth = int32_t(cw);
  cellHeight = int32_t(ch);
  columns = std::clamp(int32_t(std::ceil(std::sqrt(double(n) * ch / cw))), 1, n);
  rows = (n + columns - 1) / columns;
  const int64_t w = int64_t(columns) * cw + kPad, h = int64_t(rows) * ch + kPad;
  if (w > kMaxSide || h > kMaxSide) {
    message = "the grid of " + std::to_string(n) + " images would be " + std::to_string(w) + " x " +
              std::to_string(h) + " pixels, more than " + std::to_string(kMaxSide) + " a side";
    return false;
  }
  width = int32_t(w);
  height = int32_t(h);
  return true;
}

CIntRect CSheetLayout::cellRect(int32_t i) const {
  return CIntRect{kPad + (i % columns) * cellWidth, kPad + (i / columns) * cellHeight, cellWidth - kPad,
                  cellHeight - kPad};
}

CIntRect CSheetLayout::imageRect(int32_t i) const {
  const CIntRect cell = cellRect(i);
  return CIntRect{cell.x + kPad, cell.y + 2 * kPad + labelHeight, cell.width - 2 * kPad,
                  cell.height - 3 * kPad - labelHeight};
}

} // namespace orv::tool

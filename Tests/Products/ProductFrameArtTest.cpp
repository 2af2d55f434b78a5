// The product's nine-piece frames in the order the frame draws them: in
// every range of the frame, decoration, button, list, caption and shadow
// sets each corner meets its two edges without a seam, and every edge
// tiles along its length.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/CObject.h"
#include "Other/CImage.h"
#include "Other/CImageLayer.h"
#include "Other/CImageSet.h"
#include "Products/ProductApplication.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv {
namespace {

// Image indices from the start of a range.
enum Piece { kBottom, kLeft, kRight, kTop, kBottomLeft, kBottomRight, kTopLeft, kTopRight, kCentre };

// A layer's grey and alpha at a pixel of its extent (0, 0 outside what is
// stored: layers are kept trimmed).
struct CLayerView {
  explicit CLayerView(const CImageLayerData& d) : data(d) {
    int64_t w = 0, h = 0;
    d.getDrawnSize(d.scale, w, h);
    width = int32_t(w);
    height = int32_t(h);
  }
  void at(int32_t x, int32_t y, int& grey, int& alpha) const {
    const int32_t lx = x - data.xOffset, ly = y - data.yOffset;
    grey = alpha = 0;
    if (lx < 0 || ly < 0 || lx >= data.width || ly >= data.height)
      return;
    const uint8_t* p = data.pixels.data() + (size_t(ly) * size_t(data.width) + size_t(lx)) * size_t(data.format);
    alpha = p[data.format - 1];
    grey = data.format >= 2 ? p[0] : 255;
  }
  // The largest difference of premultiplied grey or alpha between a column
  // (or row) of this layer and one of another, over the same length.
  int differenceTo(bool columns, int32_t mine, const CLayerView& other, int32_t theirs) const {
    const int32_t length = columns ? height : width;
    if (length != (columns ? other.height : other.width))
      return 256;
    int worst = 0;
    for (int32_t i = 0; i < length; ++i) {
      int g0 = 0, a0 = 0, g1 = 0, a1 = 0;
      columns ? at(mine, i, g0, a0) : at(i, mine, g0, a0);
      columns ? other.at(theirs, i, g1, a1) : other.at(i, theirs, g1, a1);
      worst = std::max({worst, std::abs(a0 - a1), std::abs(g0 * a0 - g1 * a1) / 255});
    }
    return worst;
  }
  const CImageLayerData& data;
  int32_t width = 0;
  int32_t height = 0;
};

struct FrameRange {
  const char* set;
  const char* range;
};

const FrameRange kFrames[] = {
    {"frame", "Panel"},       {"frame", "Group"},          {"frame", "Well"},
    {"framedecor", "TitleBar"}, {"framex1", "Button"},     {"framex1", "ButtonPushed"},
    {"framex1", "ButtonFlat"}, {"framex1", "ButtonFlatPushed"}, {"framex2", "List"},
    {"framex2", "Field"},     {"groupcaption", "Caption"}, {"shadow", "Shadow"},
    {"shadowhard", "Shadow"},
};

// Levels of 255 that anti-aliased curves may leave at a seam.
constexpr int kSeamTolerance = 6;

class ProductFrameArtTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(test::startProductApplication(), nullptr); }
  void TearDown() override { test::stopProductApplication(); }
};

TEST_F(ProductFrameArtTest, CornersMeetTheirEdgesInTheFramesOrder) {
  // (corner, edge, the corner's column or row at the seam, the edge's)
  // for columns (true) and rows (false); -1 counts from the far side.
  struct Seam {
    Piece corner;
    Piece edge;
    bool columns;
    int32_t cornerLine;
    int32_t edgeLine;
    const char* what;
  } seams[] = {
      {kTopLeft, kTop, true, -1, 0, "top-left corner, top edge"},
      {kTopRight, kTop, true, 0, -1, "top-right corner, top edge"},
      {kBottomLeft, kBottom, true, -1, 0, "bottom-left corner, bottom edge"},
      {kBottomRight, kBottom, true, 0, -1, "bottom-right corner, bottom edge"},
      {kTopLeft, kLeft, false, -1, 0, "top-left corner, left edge"},
      {kBottomLeft, kLeft, false, 0, -1, "bottom-left corner, left edge"},
      {kTopRight, kRight, false, -1, 0, "top-right corner, right edge"},
      {kBottomRight, kRight, false, 0, -1, "bottom-right corner, right edge"},
  };
  for (const FrameRange& f : kFrames) {
    SCOPED_TRACE(std::string(f.set) + " " + f.range);
    const auto* object = dynamic_cast<CImageSetObject*>(
        CObject::getSharedRoot()->findObject(CString((std::string("shared::is.") + f.set).c_str())));
    ASSERT_NE(object, nullptr);
    const CImageSet& set = object->getImageSet();
    int32_t first = 0, last = -1;
    ASSERT_TRUE(set.names.lookup(CString(f.range), first, last));
    ASSERT_EQ(last - first + 1, 9);
    std::vector<CLayerView> pieces;
    for (int32_t i = 0; i < 9; ++i) {
      ASSERT_NE(set.image(first + i), nullptr);
      ASSERT_GE(set.image(first + i)->layerCount(), 1);
      pieces.emplace_back(set.image(first + i)->layer(0)->data);
    }
    for (const Seam& s : seams) {
      const CLayerView& corner = pieces[s.corner];
      const CLayerView& edge = pieces[s.edge];
      const int32_t across = s.columns ? corner.width : corner.height;
      const int32_t cornerLine = s.cornerLine < 0 ? across + s.cornerLine : s.cornerLine;
      const int32_t edgeLine = s.edgeLine < 0 ? (s.columns ? edge.width : edge.height) + s.edgeLine : s.edgeLine;
      EXPECT_LE(corner.differenceTo(s.columns, cornerLine, edge, edgeLine), kSeamTolerance) << s.what;
    }
    // Edges repeat along their length: their first and last lines agree.
    for (const Piece e : {kTop, kBottom})
      EXPECT_LE(pieces[e].differenceTo(true, 0, pieces[e], pieces[e].width - 1), kSeamTolerance) << "edge " << e;
    for (const Piece e : {kLeft, kRight})
      EXPECT_LE(pieces[e].differenceTo(false, 0, pieces[e], pieces[e].height - 1), kSeamTolerance) << "edge " << e;
    // The centre repeats both ways.
    const CLayerView& centre = pieces[kCentre];
    EXPECT_LE(centre.differenceTo(true, 0, centre, centre.width - 1), kSeamTolerance);
    EXPECT_LE(centre.differenceTo(false, 0, centre, centre.height - 1), kSeamTolerance);
  }
}

} // namespace
} // namespace orv

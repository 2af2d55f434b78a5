// The gradient overlay: its multiplier and RGB modes on the pixels beneath,
// the row position taken over the whole view (so sectors continue each
// other), and the cases where it paints nothing.

#include "UI/Controls/CGradientBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Other/CLinearBitmap.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"

namespace orv::test {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("gradient"));

// Every pixel's three bytes v, byte 3 marked.
void fill(CLinearBitmap& bitmap, uint8_t v) {
  for (int y = 0; y < bitmap.height; ++y)
    for (int x = 0; x < bitmap.width; ++x) {
      uint8_t* p = bitmap.pixel(x, y);
      p[0] = p[1] = p[2] = v;
      p[3] = 0x5A;
    }
}

std::vector<int> bytes(const CLinearBitmap& bitmap, int x, int y) {
  const uint8_t* p = bitmap.pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

class CGradientBaseTest : public CViewTestFixture {
protected:
  // A gradient over the whole 100 x 80 window unless rect says otherwise.
  CGradientBase* gradient(CViewTestTree& tree, const CViewTestTree::Attrs& attrs,
                          const CViewRect& rect = {0, 0, 100, 80}) {
    auto* g = tree.add<CGradientBase>(tree.window, "ui:gradient-base", "gradient", attrs);
    if (g != nullptr)
      tree.place(g, rect);
    return g;
  }
  // One sector at window (sx, sy) of the bitmap's size.
  static void paint(CGradientBase* g, CLinearBitmap& bitmap, int sx = 0, int sy = 0) {
    ASSERT_TRUE(g->runPrepareDraw());
    g->paint(CPaintContext{&bitmap, sx, sy, bitmap.bounds(), 0});
  }
};

TEST_F(CGradientBaseTest, MultiplierModeScalesTheBytesBeneath) {
  struct Case {
    const char* name;
    const char* opacity;
    const char* m;  // all three stops
    uint8_t before, after;
  } cases[] = {
      // 1 + 0.66 x (0.9 - 1) = 0.934 in 16.16: 61210; 200 x 61210 >> 16.
      {"a 0.66, m 0.9", "0.66", "0.9", 200, 186},
      {"a 0.66, m 1.2", "0.66", "1.2", 200, 226},
      {"factors 1.0 change nothing", "1", "1.0", 137, 137},
      {"factor 0 at full draw opacity is black", "1", "0", 200, 0},
      {"factor 2 reaches 255", "1", "2", 200, 255},
      {"a negative factor is black", "1", "-3", 200, 0},
      {"a huge factor stays 255", "1", "1e30", 1, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CViewTestTree tree;
    CGradientBase* g = gradient(
        tree, {{"draw-opacity", c.opacity}, {"mult-top", c.m}, {"mult-center", c.m}, {"mult-bottom", c.m}});
    ASSERT_NE(g, nullptr);
    CLinearBitmap bitmap;
    ASSERT_EQ(bitmap.resize(100, 80), nullptr);
    fill(bitmap, c.before);
    paint(g, bitmap);
    for (int y : {0, 40, 79})
      for (int x : {0, 99})
        EXPECT_EQ(bytes(bitmap, x, y), (std::vector<int>{c.after, c.after, c.after, 0x5A})) << x << ", " << y;
  }
}

// Stops 0.5, 1.0 and 1.5 on a view 100 pixels high over bytes 200: the
// quarter rows take the factors halfway between their stops.
TEST_F(CGradientBaseTest, TheFactorRunsThroughTheThreeStopsOverTheView) {
  CViewTestTree tree({}, {{"height", "120"}});
  tree.window->getArea().setRect(CViewRect{0, 0, 100, 120});
  CGradientBase* g = gradient(tree, {{"mult-top", "0.5"}, {"mult-center", "1.0"}, {"mult-bottom", "1.5"}},
                              {0, 10, 100, 100});
  ASSERT_NE(g, nullptr);
  CLinearBitmap bitmap;
  ASSERT_EQ(bitmap.resize(100, 120), nullptr);
  fill(bitmap, 200);
  paint(g, bitmap);
  const struct {
    int row;
    int byte;
  } rows[] = {
      {10, 100},  // p 0: the top stop
      {35, 150},  // p 0.25: 0.75
      {60, 200},  // p 0.5: the centre exactly
      {85, 250},  // p 0.75: 1.25
      {109, 255}, // p 0.99: 1.49
  };
  for (const auto& r : rows)
    EXPECT_EQ(bitmap.pixel(50, r.row)[0], r.byte) << "row " << r.row;
  // Rows outside the view stay.
  EXPECT_EQ(bitmap.pixel(50, 9)[0], 200);
  EXPECT_EQ(bitmap.pixel(50, 110)[0], 200);
  EXPECT_EQ(CGradientBase::rowFactor(0.5, std::vector<double>{0.5, 1.0, 1.5}.data(), 1.0), 65536);
}

TEST_F(CGradientBaseTest, RgbModeWritesOpaqueRowsOfTheStops) {
  CViewTestTree tree({}, {{"height", "101"}});
  tree.window->getArea().setRect(CViewRect{0, 0, 100, 101});
  // Red, black and blue; the draw opacity plays no part.
  CGradientBase* g = gradient(tree,
                              {{"is-rgb-mode", "true"}, {"color-top", "16711680"}, {"color-center", "0"},
                               {"color-bottom", "255"}, {"draw-opacity", "0.4"}, {"mult-top", "5"}},
                              {0, 0, 100, 100});
  ASSERT_NE(g, nullptr);
  CLinearBitmap bitmap;
  ASSERT_EQ(bitmap.resize(100, 101), nullptr);
  fill(bitmap, 77);
  paint(g, bitmap);
  EXPECT_EQ(bytes(bitmap, 0, 0), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(bytes(bitmap, 99, 25), (std::vector<int>{128, 0, 0, 255}));  // 127.5 rounds up
  EXPECT_EQ(bytes(bitmap, 50, 50), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(bytes(bitmap, 50, 99), (std::vector<int>{0, 0, 250, 255}));  // p 0.99
  EXPECT_EQ(bytes(bitmap, 50, 100), (std::vector<int>{77, 77, 77, 0x5A})) << "below the view";
}

TEST_F(CGradientBaseTest, PaintsNothingAtDrawOpacityZeroOrBelowOnePixel) {
  struct Case {
    const char* name;
    CViewTestTree::Attrs attrs;
    CViewRect rect;
  } cases[] = {
      {"multiplier at draw opacity 0", {{"draw-opacity", "0"}, {"mult-top", "0"}}, {0, 0, 100, 80}},
      {"rgb at draw opacity 0", {{"draw-opacity", "0"}, {"is-rgb-mode", "true"}}, {0, 0, 100, 80}},
      {"height 0", {{"mult-top", "0"}}, {0, 10, 100, 0}},
      {"half a pixel high", {{"is-rgb-mode", "true"}}, {0, 10, 100, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CViewTestTree tree;
    CGradientBase* g = gradient(tree, c.attrs, c.rect);
    ASSERT_NE(g, nullptr);
    CLinearBitmap bitmap;
    ASSERT_EQ(bitmap.resize(100, 80), nullptr);
    fill(bitmap, 123);
    paint(g, bitmap);
    int changed = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x)
        changed += bytes(bitmap, x, y) != std::vector<int>{123, 123, 123, 0x5A};
    EXPECT_EQ(changed, 0);
  }
  // Below one pixel the rule itself refuses, whatever called it.
  CLinearBitmap bitmap;
  ASSERT_EQ(bitmap.resize(4, 4), nullptr);
  fill(bitmap, 9);
  const double m[3] = {0, 0, 0};
  CGradientBase::paintMultiplier(bitmap, bitmap.bounds(), 0, 0.0, 0.0, m, 1.0);
  EXPECT_EQ(bitmap.pixel(0, 0)[0], 9);
}

// Sectors of 100 x 30 at window rows 0, 30, 60 and 90 give the picture of
// one pass over the whole window, in both modes.
TEST_F(CGradientBaseTest, PaintedInSectorsItEqualsOnePass) {
  const CViewTestTree::Attrs modes[] = {
      {{"draw-opacity", "0.7"}, {"mult-top", "0.3"}, {"mult-center", "1.1"}, {"mult-bottom", "1.9"}},
      {{"is-rgb-mode", "true"}, {"color-top", "1193046"}, {"color-center", "11259375"}, {"color-bottom", "65280"}},
  };
  for (const auto& attrs : modes) {
    SCOPED_TRACE(attrs.front().first);
    CViewTestTree tree({}, {{"height", "120"}});
    tree.window->getArea().setRect(CViewRect{0, 0, 100, 120});
    CGradientBase* g = gradient(tree, attrs, {0, 5, 100, 103});
    ASSERT_NE(g, nullptr);
    CLinearBitmap whole;
    ASSERT_EQ(whole.resize(100, 120), nullptr);
    fill(whole, 180);
    paint(g, whole);
    for (int top = 0; top < 120; top += 30) {
      CLinearBitmap sector;
      ASSERT_EQ(sector.resize(100, 30), nullptr);
      fill(sector, 180);
      paint(g, sector, 0, top);
      for (int y = 0; y < 30; ++y)
        ASSERT_EQ(std::memcmp(sector.pixel(0, y), whole.pixel(0, top + y), 400), 0) << "row " << top + y;
    }
  }
}

TEST_F(CGradientBaseTest, ReadsItsAttributesOnceAtInit) {
  CViewTestTree tree;
  CGradientBase* g = gradient(tree, {{"color-top", "1193046"}, {"mult-center", "0.9"}});
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(std::vector<int>(g->getStopColor(0), g->getStopColor(0) + 3), (std::vector<int>{0x12, 0x34, 0x56}));
  EXPECT_EQ(std::vector<int>(g->getStopColor(2), g->getStopColor(2) + 3), (std::vector<int>{0, 0, 0}));
  EXPECT_DOUBLE_EQ(g->getMult(1), 0.9);
  EXPECT_DOUBLE_EQ(g->getMult(0), 0.0);
  ASSERT_EQ(g->setAttrDouble(CString("mult-center"), 2.0, true), nullptr);
  EXPECT_DOUBLE_EQ(g->getMult(1), 0.9);
}

} // namespace
} // namespace orv::test

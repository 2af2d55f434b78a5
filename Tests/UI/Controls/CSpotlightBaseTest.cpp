// The spotlight: its geometry from numbers and percentages, the fall-off
// table, the light on the pixels against the per-pixel rule written out
// plainly, and the cases where it draws nothing.

#include "UI/Controls/CSpotlightBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Other/CColor.h"
#include "Other/CLinearBitmap.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"

namespace orv::test {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("spotlight"));

// The rule as stated, pixel by pixel, over the whole bitmap.
void plainRule(CLinearBitmap& bitmap, double cx, double cy, double radius, double b, const uint8_t* color) {
  double f[101];
  for (int i = 0; i < 100; ++i) {
    const double e = 0.07 * i;
    f[i] = b * (11.768513091756 - e) / (0.7445819484211781 * i + 11.768513091756 + e * e * (e * e + 5.82967906616499));
  }
  f[100] = b * 0.0017196962734455372;
  for (int y = 0; y < bitmap.height; ++y)
    for (int x = 0; x < bitmap.width; ++x) {
      const double dx = x - cx, dy = y - cy;
      const double v = (dx * dx + dy * dy) * ((1.5 / radius) * (1.5 / radius)) * 14.285714285714285;
      const int k = v < 100 ? int(v) : 100;
      const double w = k > 99 ? f[100] : f[k] + (f[k + 1] - f[k]) * (v - k);
      const int W = int(w);
      uint8_t* p = bitmap.pixel(x, y);
      for (int c = 0; c < 3; ++c)
        p[c] = uint8_t((p[c] + (((color[c] - p[c]) * W) >> 15)) & 0xFF);
    }
}

// Every pixel a different grey-ish colour, byte 3 marked.
void pattern(CLinearBitmap& bitmap) {
  for (int y = 0; y < bitmap.height; ++y)
    for (int x = 0; x < bitmap.width; ++x) {
      uint8_t* p = bitmap.pixel(x, y);
      p[0] = uint8_t(x * 7 + y);
      p[1] = uint8_t(255 - x * 3);
      p[2] = uint8_t(y * 5);
      p[3] = 0x5A;
    }
}

class CSpotlightBaseTest : public CViewTestFixture {
protected:
  // A spotlight in "Light" (entry 255 = 240, 241, 244, opacity 0.35), placed.
  CSpotlightBase* light(CViewTestTree& tree, const CViewTestTree::Attrs& attrs, const CViewRect& rect) {
    auto* s = tree.add<CSpotlightBase>(tree.window, "ui:spotlight-base", "light", attrs);
    if (s != nullptr)
      tree.place(s, rect);
    return s;
  }
  static void paint(CSpotlightBase* s, CLinearBitmap& bitmap, const CIntRect& sector) {
    ASSERT_TRUE(s->runPrepareDraw());
    s->paint(CPaintContext{&bitmap, sector.x, sector.y, CIntRect{0, 0, sector.width, sector.height}, 0});
  }
  static void addLight(CViewTestTree& tree) {
    tree.add<CObject>(tree.palette, "ui:dynamic-color", "Light",
                      {{"tone", "f0f1f4"}, {"contrast", "0.5"}, {"opacity", "0.35"}});
  }
};

TEST_F(CSpotlightBaseTest, GeometryFromNumbersAndPercentages) {
  struct Case {
    const char* name;
    double scale;
    CViewTestTree::Attrs attrs;
    CViewRect rect;
    double cx, cy, radius;
  } cases[] = {
      {"radius 10% of the larger side", 1, {{"radius", "10%"}}, {0, 0, 400, 300}, 0, 0, 40},
      {"radius in units at total scale 2", 2, {{"radius", "320"}}, {0, 0, 50, 50}, 0, 0, 640},
      {"centre in units", 2, {{"center-x", "12"}, {"center-y", "-3.5"}}, {0, 0, 50, 50}, 24, -7, 0},
      {"centre in % of its own size", 1, {{"center-x", "30%"}, {"center-y", "20%"}}, {10, 5, 60, 40}, 18, 8, 0},
      {"centre in % of the root view's size, before the offset",
       1,
       {{"use-window-size-center", "true"}, {"center-x", "30%"}, {"center-y", "20%"}},
       {10, 5, 60, 40},
       30,
       16,
       0},
      {"offsets in % of the area's window position",
       1,
       {{"use-window-size-center", "true"}, {"center-x", "30%"}, {"offset-x", "50%"}, {"offset-y", "4"}},
       {20, 10, 60, 40},
       30 + 10,
       4,
       0},
      {"text that is no number reads 0", 1, {{"center-x", "left"}, {"radius", "wide%"}}, {0, 0, 50, 50}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CViewTestTree tree;
    addLight(tree);
    tree.window->getArea().setScale(c.scale, 1.0);
    CViewTestTree::Attrs attrs = c.attrs;
    attrs.push_back({"color", "Light"});
    CSpotlightBase* s = light(tree, attrs, c.rect);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->runPrepareDraw());
    EXPECT_DOUBLE_EQ(s->getCenterX(), c.cx);
    EXPECT_DOUBLE_EQ(s->getCenterY(), c.cy);
    EXPECT_DOUBLE_EQ(s->getRadius(), c.radius);
  }
}

TEST_F(CSpotlightBaseTest, TheTableFallsFromTheAmplitudeToItsTail) {
  double table[CSpotlightBase::kTableSize], tail = 0;
  const double b = 0.35 * 32768;
  CSpotlightBase::buildTable(b, table, tail);
  EXPECT_DOUBLE_EQ(table[0], b);
  EXPECT_DOUBLE_EQ(tail, b * 0.0017196962734455372);
  EXPECT_NEAR(table[99] / b, 1.0 / 552, 1e-4);
  for (int i = 1; i < CSpotlightBase::kTableSize; ++i)
    EXPECT_LT(table[i], table[i - 1]) << i;
  // Interpolated between entries; entry 99 runs into the tail; beyond, the tail.
  EXPECT_EQ(CSpotlightBase::weightAt(0.0, table, tail), int32_t(b));
  EXPECT_EQ(CSpotlightBase::weightAt(2.25, table, tail), int32_t(table[2] + (table[3] - table[2]) * 0.25));
  EXPECT_EQ(CSpotlightBase::weightAt(99.5, table, tail), int32_t(table[99] + (tail - table[99]) * 0.5));
  EXPECT_EQ(CSpotlightBase::weightAt(100.0, table, tail), 19);
  EXPECT_EQ(CSpotlightBase::weightAt(1e300, table, tail), 19);
}

TEST_F(CSpotlightBaseTest, LightsPixelsByThePerPixelRule) {
  struct Case {
    const char* name;
    double cx, cy, radius, b;
  } cases[] = {
      {"centre inside, on a pixel", 37, 21, 25, 0.35 * 32768},
      {"centre between pixels, table beyond the bitmap", 50.25, 40.75, 300, 0.35 * 32768},
      {"centre far outside: tail only", -900, 30, 20, 0.35 * 32768},
      {"bright: weights above full strength", 20, 20, 10, 3.0 * 32768},
  };
  const uint8_t color[3] = {240, 241, 244};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double table[CSpotlightBase::kTableSize], tail = 0;
    CSpotlightBase::buildTable(c.b, table, tail);
    CLinearBitmap expected, got;
    ASSERT_EQ(expected.resize(301, 70), nullptr);
    ASSERT_EQ(got.resize(301, 70), nullptr);
    pattern(expected);
    pattern(got);
    plainRule(expected, c.cx, c.cy, c.radius, c.b, color);
    CSpotlightBase::lightRect(got, got.bounds(), 0, 0, c.cx, c.cy, c.radius, table, tail, color);
    int differing = 0;
    for (int y = 0; y < got.height; ++y)
      for (int x = 0; x < got.width; ++x)
        differing += std::memcmp(got.pixel(x, y), expected.pixel(x, y), 4) != 0;
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(CSpotlightBaseTest, ThePixelsUnderTheLight) {
  struct Case {
    const char* name;
    CViewTestTree::Attrs attrs;
    int x, y;               // the pixel looked at
    uint8_t before[4];
    uint8_t after[4];
  } cases[] = {
      // 11468 / 32768 of the way: 240 x 11468 >> 15 = 83.
      {"the centre pixel", {{"brightness", "1"}}, 40, 30, {0, 0, 0, 7}, {83, 84, 85, 7}},
      {"brightness 0 leaves the pixel", {{"brightness", "0"}}, 40, 30, {9, 99, 199, 7}, {9, 99, 199, 7}},
      // Weight 1972 from 1.76 radii on: 240 x 1972 >> 15 = 14.
      {"beyond 1.76 radii the tail holds", {{"brightness", "100"}, {"radius", "5"}}, 95, 75, {0, 0, 0, 7}, {14, 14, 14, 7}},
      // Weight 19 there: only a pixel above the colour moves, by the floor.
      {"the shipped tail", {{"brightness", "1"}, {"radius", "5"}}, 95, 75, {255, 255, 255, 7}, {254, 254, 254, 7}},
      {"a colour without a table lights towards white", {{"brightness", "1"}, {"color", "Unknown"}}, 40, 30,
       {0, 0, 0, 7}, {255, 255, 255, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLogCapture log;
    CViewTestTree tree;
    addLight(tree);
    CViewTestTree::Attrs attrs{{"color", "Light"}, {"center-x", "40"}, {"center-y", "30"}, {"radius", "20"}};
    for (const auto& a : c.attrs) {
      bool replaced = false;
      for (auto& have : attrs)
        if (have.first == a.first)
          have.second = a.second, replaced = true;
      if (!replaced)
        attrs.push_back(a);
    }
    CSpotlightBase* s = light(tree, attrs, {0, 0, 100, 80});
    ASSERT_NE(s, nullptr);
    CLinearBitmap bitmap;
    ASSERT_EQ(bitmap.resize(100, 80, true), nullptr);
    std::memcpy(bitmap.pixel(c.x, c.y), c.before, 4);
    paint(s, bitmap, {0, 0, 100, 80});
    const uint8_t* p = bitmap.pixel(c.x, c.y);
    EXPECT_EQ(std::vector<int>(p, p + 4), std::vector<int>(c.after, c.after + 4));
  }
}

TEST_F(CSpotlightBaseTest, PaintsItsLayerInTheSectorAtTheAreasOrigin) {
  CViewTestTree tree;
  addLight(tree);
  CSpotlightBase* s = light(tree,
                            {{"color", "Light"}, {"brightness", "1"}, {"center-x", "5"}, {"center-y", "6"},
                             {"radius", "12"}},
                            {30, 20, 40, 30});
  ASSERT_NE(s, nullptr);
  // The sector: window x 50 to 99, y 10 to 49, in a bitmap of its own.
  CLinearBitmap got;
  ASSERT_EQ(got.resize(50, 40, true), nullptr);
  paint(s, got, {50, 10, 50, 40});
  CLinearBitmap whole;
  ASSERT_EQ(whole.resize(40, 30, true), nullptr);
  const uint8_t color[3] = {240, 241, 244};
  plainRule(whole, 5, 6, 12, s->getAmplitude(), color);
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x) {
      const int wx = x + 50 - 30, wy = y + 10 - 20;  // in the spotlight's area
      const bool inside = wx >= 0 && wx < 40 && wy >= 0 && wy < 30;
      const uint8_t* p = got.pixel(x, y);
      if (inside)
        ASSERT_EQ(std::memcmp(p, whole.pixel(wx, wy), 3), 0) << x << ", " << y;
      else
        ASSERT_EQ(p[0] | p[1] | p[2], 0) << "outside the area: " << x << ", " << y;
    }
}

TEST_F(CSpotlightBaseTest, DrawsNothingWithoutAPaletteOrAUsableRadius) {
  struct Case {
    const char* name;
    const char* radius;
    bool palette;
  } cases[] = {
      {"radius 0", "0", true},      {"negative radius", "-5", true},  {"radius that is no number", "far", true},
      {"infinite radius", "1e999", true}, {"no palette", "20", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLogCapture log;
    CViewTestTree tree;
    addLight(tree);
    if (!c.palette)
      tree.palette->destroy();
    CSpotlightBase* s = light(tree, {{"color", "Light"}, {"brightness", "1"}, {"center-x", "40"}, {"center-y", "30"},
                                     {"radius", c.radius}},
                              {0, 0, 100, 80});
    ASSERT_NE(s, nullptr);
    CLinearBitmap bitmap;
    ASSERT_EQ(bitmap.resize(100, 80, true), nullptr);
    paint(s, bitmap, {0, 0, 100, 80});
    int lit = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x)
        lit += bitmap.pixel(x, y)[0] != 0;
    EXPECT_EQ(lit, 0);
  }
}

} // namespace
} // namespace orv::test

#include "Other/CColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "Core/COrvMemAllocator.h"

namespace orv {
namespace {

void expectEntry(const CColor& c, int32_t i, int r, int g, int b, int a) {
  const uint8_t* e = c.entry(i);
  EXPECT_EQ(e[0], r) << "entry " << i;
  EXPECT_EQ(e[1], g) << "entry " << i;
  EXPECT_EQ(e[2], b) << "entry " << i;
  EXPECT_EQ(e[3], a) << "entry " << i;
}

TEST(CColorTest, ARampWithoutTableIsOpaqueWhite) {
  CColor c;
  EXPECT_FALSE(c.hasTable());
  EXPECT_EQ(c.opacity, 1.0);
  for (int32_t i : {-1, 0, 255, 256})
    expectEntry(c, i, 255, 255, 255, 255);
}

TEST(CColorTest, SetShadedKeepsTheColourAtEntry255AndFlattensTheFirstNine) {
  CColor c;
  c.setShaded(255, 0, 0, 0.5, 1, 0);
  ASSERT_TRUE(c.hasTable());
  EXPECT_EQ(COrvMemAllocator::capacity(c.table()), 1024u);
  expectEntry(c, 255, 255, 0, 0, 255);
  for (int32_t i = 0; i <= 8; ++i) {
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(c.entry(i)[k], c.entry(8)[k]) << "entry " << i;
  }
  EXPECT_LT(c.entry(8)[0], c.entry(20)[0]);
  // Lightness grows with the index: entries only get brighter.
  for (int32_t i = 1; i < 256; ++i)
    EXPECT_GE(c.entry(i)[0], c.entry(i - 1)[0]) << "entry " << i;
}

TEST(CColorTest, SetShadedRoundTripsColoursAtEntry255WithContrastHalf) {
  const int colours[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 64, 200},
                            {255, 255, 255}, {0, 0, 0}, {17, 240, 99}, {200, 200, 200}};
  for (const auto& rgb : colours) {
    CColor c;
    c.setShaded(rgb[0], rgb[1], rgb[2], 0.5, 0.25, 0);
    expectEntry(c, 255, rgb[0], rgb[1], rgb[2], 255);
    EXPECT_EQ(c.opacity, 0.25);
  }
}

TEST(CColorTest, SetShadedContrastAndBrightnessShapeTheRamp) {
  // Contrast 1 makes the exponent 0: every entry is the colour itself.
  CColor flat;
  flat.setShaded(40, 120, 220, 1.0, 1, 0);
  for (int32_t i = 0; i < 256; i += 51)
    expectEntry(flat, i, 40, 120, 220, 255);
  // Grey ramps stay grey; a lower contrast darkens the middle entries.
  CColor soft, hard;
  soft.setShaded(200, 200, 200, 0.25, 1, 0);
  hard.setShaded(200, 200, 200, 0.75, 1, 0);
  EXPECT_EQ(soft.entry(128)[0], soft.entry(128)[1]);
  EXPECT_EQ(soft.entry(128)[1], soft.entry(128)[2]);
  EXPECT_LT(soft.entry(128)[0], hard.entry(128)[0]);
  // A positive offset brightens, a large negative one gives black.
  CColor bright, dark;
  bright.setShaded(100, 100, 100, 0.5, 1, 20);
  dark.setShaded(100, 100, 100, 0.5, 1, -200);
  EXPECT_GT(bright.entry(255)[0], 100);
  expectEntry(dark, 255, 0, 0, 0, 255);
}

// Offsets far beyond lightness make inf - inf in the conversion back: a NaN
// component is 0, never a byte out of an undefined conversion.
TEST(CColorTest, SetShadedGivesBlackForComponentsThatAreNoNumber) {
  for (const double offset : {1.15e164, 1e300}) {
    CColor c;
    c.setShaded(100, 150, 200, 0.5, 1, offset);
    for (int32_t i = 0; i < 256; i += 17)
      expectEntry(c, i, 0, 0, 0, 255);
  }
}

TEST(CColorTest, EveryRebuildAdvancesTheCounterAndReusesTheTable) {
  CColor c;
  EXPECT_EQ(c.changeCounter(), 0);
  c.setShaded(1, 2, 3, 0.5, 1, 0);
  const uint8_t* table = c.table();
  EXPECT_EQ(c.changeCounter(), 1);
  c.setShaded(1, 2, 3, 0.5, 1, 0);
  EXPECT_EQ(c.changeCounter(), 2);
  c.setLinear(9, 9, 9);
  EXPECT_EQ(c.changeCounter(), 3);
  EXPECT_EQ(c.table(), table);
}

TEST(CColorTest, SetLinearIsTheColourTimesTheIndex) {
  CColor c;
  c.opacity = 0.3;
  c.setLinear(255, 128, 7);
  EXPECT_EQ(c.opacity, 1.0);
  for (int32_t i = 0; i < 256; ++i)
    expectEntry(c, i, 255 * i / 255, 128 * i / 255, 7 * i / 255, 255);
}

TEST(CColorTest, RgbToHsv) {
  const struct {
    double r, g, b, h, s, v;
  } cases[] = {
      {0, 1, 0, 1.0 / 3, 1, 1},   {1, 0, 0, 0, 1, 1},       {0, 0, 1, 2.0 / 3, 1, 1},
      {1, 0, 1, 5.0 / 6, 1, 1},   {0.5, 0.5, 0.5, 0, 0, 0.5}, {0, 0, 0, 0, 0, 0},
      {1, 0.5, 0, 1.0 / 12, 1, 1}, {1, 0, 0.5, 11.0 / 12, 1, 1},
      // Equal within the relative epsilon counts as grey.
      {0.3, 0.3 * (1 + 1e-17), 0.3, 0, 0, 0.3},
  };
  for (const auto& c : cases) {
    double h = -1, s = -1, v = -1;
    CColor::rgbToHsv(c.r, c.g, c.b, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-12) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(s, c.s, 1e-12) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(v, c.v, 1e-12) << c.r << " " << c.g << " " << c.b;
    EXPECT_GE(h, 0);
    EXPECT_LT(h, 1);
  }
}

} // namespace
} // namespace orv

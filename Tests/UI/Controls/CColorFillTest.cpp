// The colour fill: the full-tone entry of its own ramp over its area at its
// draw opacity, white before anything set the ramp.

#include "UI/Controls/CColorFill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Other/CLinearBitmap.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"

namespace orv::test {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("colorfill"));

class CColorFillTest : public CViewTestFixture {};

TEST_F(CColorFillTest, FillsItsAreaWithTheRampsFullTone) {
  struct Case {
    const char* name;
    const char* opacity;
    bool set;              // the ramp set to 20, 200, 90 (shaded, contrast 0.5)
    std::vector<int> inside;
  } cases[] = {
      {"never set: opaque white", "1", false, {255, 255, 255, 7}},
      {"set: the colour itself", "1", true, {20, 200, 90, 7}},
      // 0.5 x 32768 of the way from 0.
      {"half draw opacity", "0.5", true, {10, 100, 45, 7}},
      // 0.003 x 32768 = 98, below the least alpha that paints.
      {"draw opacity 0.003 paints nothing", "0.003", true, {0, 0, 0, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CViewTestTree tree;
    auto* f = tree.add<CColorFill>(tree.window, "ui:color-fill", "fill", {{"draw-opacity", c.opacity}});
    ASSERT_NE(f, nullptr);
    tree.place(f, {10, 20, 30, 40});
    if (c.set)
      f->getFillColor().setShaded(20, 200, 90, 0.5, 1.0, 0.0);
    CLinearBitmap bitmap;
    ASSERT_EQ(bitmap.resize(100, 80, true), nullptr);
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x)
        bitmap.pixel(x, y)[3] = 7;
    ASSERT_TRUE(f->runPrepareDraw());
    f->paint(CPaintContext{&bitmap, 0, 0, bitmap.bounds(), 0});
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 20}, {39, 59}, {25, 40}}) {
      const uint8_t* p = bitmap.pixel(x, y);
      EXPECT_EQ(std::vector<int>(p, p + 4), c.inside) << x << ", " << y;
    }
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{9, 20}, {40, 59}, {25, 60}, {25, 19}}) {
      const uint8_t* p = bitmap.pixel(x, y);
      EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{0, 0, 0, 7})) << "outside " << x << ", " << y;
    }
  }
}

} // namespace
} // namespace orv::test

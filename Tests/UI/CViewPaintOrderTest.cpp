// Paint order and the root's sector map: ascending z-index with tree order
// as the tiebreak, "topmost" above every plain value, children without a
// z-index above their parents, hidden subtrees left out, and "unclip-level"
// -1 painting outside the parent but inside the window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Other/CLinearBitmap.h"
#include "Support/CFillProbeView.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CHeadlessRender.h"
#include "UI/CViewPaintOrder.h"

namespace orv {
namespace {

using test::CFillProbeView;
using test::errorLines;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("paintorder"));

class CViewPaintOrderTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    ASSERT_EQ(CObject::registerCreators(test::kFillProbeRows), nullptr);
  }
  static std::vector<std::string> order(CView* root) {
    CArray<CView*> views;
    CViewPaintOrder::collect(root, views);
    std::vector<std::string> names;
    for (CView* v : views)
      names.push_back(test::str(v->getShortName()));
    return names;
  }
  // The pixel's R, G, B bytes as RRGGBB.
  static unsigned rgbAt(const CLinearBitmap& bitmap, int32_t x, int32_t y) {
    const uint8_t* p = bitmap.pixel(x, y);
    return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
  }
};

TEST_F(CViewPaintOrderTest, RootInitMakesTheSectorMapOnce) {
  test::CViewTestTree tree;
  EXPECT_EQ(tree.sink.sectorMapsMade, 1);
  EXPECT_EQ(tree.sink.sectorScale, 1.0);
  EXPECT_EQ(tree.sink.sectorWidth, 256);
  EXPECT_EQ(tree.sink.sectorHeight, 128);
  EXPECT_EQ(errorLines(tree.window->init()), std::vector<std::string>{});
  EXPECT_EQ(tree.sink.sectorMapsMade, 2) << "a second init makes it anew";
  tree.add(tree.window, "ui:view", "child");
  EXPECT_EQ(tree.sink.sectorMapsMade, 2) << "only a root view makes one";
}

TEST_F(CViewPaintOrderTest, ZIndexThenTreeOrder) {
  test::CViewTestTree tree;
  tree.add(tree.window, "ui:view", "top", {{"z-index", "topmost 45"}});
  tree.add(tree.window, "ui:view", "plain", {{"z-index", "999999999"}});
  CView* parent = tree.add(tree.window, "ui:view", "parent", {{"z-index", "300"}});
  tree.add(parent, "ui:view", "child");
  tree.add(parent, "ui:view", "below", {{"z-index", "-1"}});
  tree.add(tree.window, "ui:view", "sibling", {{"z-index", "300"}});
  tree.add(tree.window, "ui:view", "first");
  CView* hidden = tree.add(tree.window, "ui:view", "hidden", {{"is-hidden", "1"}});
  tree.add(hidden, "ui:view", "inside");
  EXPECT_EQ(order(tree.window), (std::vector<std::string>{"below", "win", "first", "parent", "child", "sibling",
                                                          "plain", "top"}));
}

TEST_F(CViewPaintOrderTest, HigherZPaintsOverEarlierSiblings) {
  test::CViewTestTree tree;
  auto* over = tree.add<CFillProbeView>(tree.window, "test:fill-probe", "over", {{"z-index", "topmost 1"}, {"test-rgb", "ff0000"}});
  auto* under = tree.add<CFillProbeView>(tree.window, "test:fill-probe", "under", {{"z-index", "900"}, {"test-rgb", "0000ff"}});
  auto* kid = tree.add<CFillProbeView>(under, "test:fill-probe", "kid", {{"test-rgb", "00ff00"}});
  ASSERT_TRUE(over && under && kid);
  tree.place(over, {10, 10, 20, 20});
  tree.place(under, {0, 0, 60, 60});
  tree.place(kid, {0, 0, 30, 30});
  CLinearBitmap picture;
  ASSERT_EQ(errorLines(CHeadlessRender::render(tree.window, picture, 0, 0)), std::vector<std::string>{});
  EXPECT_EQ(rgbAt(picture, 15, 15), 0xff0000u) << "topmost above a higher tree position";
  EXPECT_EQ(rgbAt(picture, 5, 5), 0x00ff00u) << "a child without z-index above its parent";
  EXPECT_EQ(rgbAt(picture, 40, 40), 0x0000ffu);
  EXPECT_EQ(rgbAt(picture, 70, 70), 0x000000u);
}

TEST_F(CViewPaintOrderTest, UnclipLevelMinusOnePaintsOutsideItsParentInsideTheWindow) {
  struct Case {
    const char* level;
    unsigned outsideParent;
  };
  for (const Case c : {Case{"0", 0x000000u}, Case{"-1", 0xffff00u}}) {
    test::CViewTestTree tree;
    CView* parent = tree.add(tree.window, "ui:view", "parent");
    tree.place(parent, {20, 20, 20, 20});
    auto* v = tree.add<CFillProbeView>(parent, "test:fill-probe", "v", {{"unclip-level", c.level}, {"test-rgb", "ffff00"}});
    ASSERT_NE(v, nullptr);
    tree.place(v, {-30, -30, 200, 200});
    CLinearBitmap picture;
    ASSERT_EQ(errorLines(CHeadlessRender::render(tree.window, picture, 0, 0)), std::vector<std::string>{});
    ASSERT_EQ(picture.width, 100);
    ASSERT_EQ(picture.height, 80);
    EXPECT_EQ(rgbAt(picture, 25, 25), 0xffff00u) << c.level;
    EXPECT_EQ(rgbAt(picture, 0, 0), c.outsideParent) << c.level;
    EXPECT_EQ(rgbAt(picture, 99, 79), c.outsideParent) << c.level;
    const CIntRect clipped = v->getPaintLayer(1)->clipped;
    EXPECT_LE(clipped.right(), 100) << "never outside the window";
    EXPECT_LE(clipped.bottom(), 80);
  }
}

} // namespace
} // namespace orv

// The sector map: the grid that setup builds for each size and pixel ratio,
// the in-place adjustment that keeps caches, clamped sector ranges, the z
// order of hit tests and what each view operation marks dirty or drops.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CSectorMap.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("sectormap"));

CViewRect toView(const CIntRect& r) { return CViewRect{double(r.x), double(r.y), double(r.width), double(r.height)}; }

class CSectorMapTest : public test::CViewTestFixture {
protected:
  // The dirty set's keys in order.
  static std::vector<int32_t> dirtyKeys(const CSectorMap& map) {
    std::vector<int32_t> keys;
    for (auto* n = map.dirtySet.first(); n != nullptr; n = CMap<int32_t, bool>::next(n))
      keys.push_back(n->key);
    return keys;
  }
  static bool inZList(const CSector* s, int32_t z, CView* v) {
    const CSector::CViewList* list = s->findZList(z);
    return list != nullptr && list->indexOf(v) >= 0;
  }
  static void forgetDirt(CSectorMap& map) {
    map.dirtySet.clear();
    map.dirtyBounds = CViewRect{};
    for (CSector* s : map.sectors)
      s->dirty = CViewRect{};
  }
};

TEST_F(CSectorMapTest, SetupGridForSizeAndScale) {
  struct Row {
    double width, height, scale;
    int32_t sectorWidth, sectorHeight, columns, rows, lastWidth, lastHeight;
  };
  const Row rows[] = {
      {756, 458, 1.0, 240, 144, 4, 4, 36, 26},   {1512, 916, 2.0, 240, 144, 7, 7, 72, 52},
      {800, 480, 1.5, 240, 150, 4, 4, 80, 30},   {800, 480, 1.25, 250, 250, 4, 2, 50, 230},
      {800, 480, 1.75, 350, 175, 3, 3, 100, 130}, {800, 480, 2.5, 250, 150, 4, 4, 50, 30},
      {300, 500, 1.0, 144, 240, 3, 3, 12, 20},   {400, 400, 1.0, 240, 144, 2, 3, 160, 112},
  };
  test::CViewTestTree tree;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.width << " x " << r.height << " at " << r.scale);
    CSectorMap map;
    map.setup(tree.window, r.width, r.height, r.scale);
    EXPECT_EQ(map.sectorWidth, r.sectorWidth);
    EXPECT_EQ(map.sectorHeight, r.sectorHeight);
    ASSERT_EQ(map.columns, r.columns);
    ASSERT_EQ(map.rows, r.rows);
    ASSERT_EQ(map.sectors.count(), r.columns * r.rows);
    const CSector* last = map.sectorAt(r.columns - 1, r.rows - 1);
    EXPECT_EQ(last->local, (CIntRect{0, 0, r.lastWidth, r.lastHeight}));
    EXPECT_EQ(last->position, (CIntRect{(r.columns - 1) * r.sectorWidth, (r.rows - 1) * r.sectorHeight,
                                        r.sectorWidth, r.sectorHeight}));
    EXPECT_EQ(last->bitmap.width, r.sectorWidth);
    EXPECT_EQ(last->bitmap.scale, r.scale);
    EXPECT_EQ(map.sectorAt(0, 0)->local, (CIntRect{0, 0, r.sectorWidth, r.sectorHeight}));
    EXPECT_EQ(int32_t(map.dirtySet.count()), r.columns * r.rows) << "a rebuild marks every sector dirty";
    EXPECT_EQ(map.dirtyBounds, (CViewRect{0, 0, r.width, r.height}));
  }
}

TEST_F(CSectorMapTest, WideningKeepsEverySectorButTheLastColumn) {
  test::CViewTestTree tree;
  CSectorMap map;
  map.setup(tree.window, 756, 458, 1.0);
  std::vector<CSector*> before(map.sectors.begin(), map.sectors.end());
  for (CSector* s : map.sectors)
    s->cacheList.add(tree.window);
  forgetDirt(map);

  map.setup(tree.window, 760, 458, 1.0);
  ASSERT_EQ(map.columns, 4);
  ASSERT_EQ(map.rows, 4);
  std::vector<int32_t> lastColumn;
  for (int32_t j = 0; j < 4; ++j)
    for (int32_t i = 0; i < 4; ++i) {
      const CSector* s = map.sectorAt(i, j);
      EXPECT_EQ(s, before[size_t(j * 4 + i)]) << i << ", " << j;
      EXPECT_EQ(s->isCacheValid(), i != 3) << i << ", " << j;
      EXPECT_EQ(s->local.width, i == 3 ? 40 : 240);
      if (i == 3)
        lastColumn.push_back(s->key());
    }
  EXPECT_EQ(dirtyKeys(map), lastColumn);
  EXPECT_EQ(map.dirtyBounds, (CViewRect{720, 0, 40, 458}));

  forgetDirt(map);
  map.setup(tree.window, 760, 458, 1.0);
  EXPECT_TRUE(map.dirtySet.isEmpty()) << "the same size changes nothing";
  EXPECT_TRUE(map.sectorAt(0, 0)->isCacheValid());
}

TEST_F(CSectorMapTest, SectorRangeClampsIntoTheGrid) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    CViewRect r;
    CSectorMap::CRange range;
  };
  const Row rows[] = {
      {{-5, 10, 10, 10}, {0, 0, 0, 0}},
      {{-500, 10, 10, 10}, {0, 0, 0, 0}},
      {{230, 140, 20, 10}, {0, 1, 0, 1}},
      {{240, 144, 240, 144}, {1, 1, 1, 1}},
      {{10, 10, 1e300, 1e300}, {0, 3, 0, 3}},
      {{1e300, 1e300, 10, 10}, {3, 3, 3, 3}},
      {{-1e300, 0, 1e300, 10}, {0, 0, 0, 0}},
      {{10, 10, 1e-6, 10}, {0, -1, 0, -1}},
      {{nan, 10, 10, 10}, {0, -1, 0, -1}},
      {{10, 10, nan, 10}, {0, -1, 0, -1}},
  };
  test::CViewTestTree tree;
  CSectorMap map;
  EXPECT_TRUE(map.sectorRange({0, 0, 10, 10}).isEmpty()) << "no grid before setup";
  map.setup(tree.window, 756, 458, 1.0);
  for (const Row& r : rows)
    EXPECT_EQ(map.sectorRange(r.r), r.range) << r.r.x << " " << r.r.y << " " << r.r.width << " " << r.r.height;
  EXPECT_EQ(map.viewAt(false, false, nan, 10), nullptr);
  EXPECT_EQ(map.viewAt(false, false, 1e300, -1e300), nullptr);
}

TEST_F(CSectorMapTest, InvalidateRectMarksTheSectorsItReaches) {
  test::CViewTestTree tree;
  CView* v = tree.add(tree.window, "ui:view", "v");
  CSectorMap map;
  map.setup(tree.window, 756, 458, 1.0);
  forgetDirt(map);
  map.invalidateRect({10, 10, 1e-6, 50}, v);
  EXPECT_TRUE(map.dirtySet.isEmpty());
  EXPECT_EQ(map.dirtyBounds, CViewRect{});

  map.sectorAt(1, 0)->cacheList.add(v);
  map.sectorAt(0, 0)->cacheList.add(tree.window);
  map.invalidateRect({230, 10, 20, 10}, v);
  EXPECT_EQ(dirtyKeys(map), (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(map.sectorAt(0, 0)->isCacheValid()) << "the cache holds another view";
  EXPECT_FALSE(map.sectorAt(1, 0)->isCacheValid());
  map.invalidateRect({245, 5, 2, 2}, v);
  EXPECT_EQ(map.sectorAt(1, 0)->dirty, (CViewRect{230, 5, 20, 15}));
  EXPECT_EQ(map.dirtyBounds, (CViewRect{230, 5, 20, 15}));
}

TEST_F(CSectorMapTest, ViewAtPrefersHigherZThenTheLaterView) {
  test::CViewTestTree tree;
  CView* high = tree.add(tree.window, "ui:view", "high", {{"z-index", "7"}});
  CView* low = tree.add(tree.window, "ui:view", "low", {{"z-index", "5"}});
  CView* first = tree.add(tree.window, "ui:view", "first", {{"z-index", "3"}});
  CView* second = tree.add(tree.window, "ui:view", "second", {{"z-index", "3"}});
  CView* tipped = tree.add(tree.window, "ui:view", "tipped", {{"z-index", "2"}, {"hint", "Parent tip"}});
  CView* plain = tree.add(tipped, "ui:view", "plain", {{"z-index", "2"}});
  CView* deco = tree.add(tree.window, "ui:view", "deco",
                         {{"z-index", "9"}, {"is-decorative", "1"}, {"hint", "Deco tip"}});
  ASSERT_TRUE(high && low && first && second && tipped && plain && deco);
  tree.place(high, {0, 0, 20, 20});
  tree.place(low, {0, 0, 20, 20});
  tree.place(first, {30, 0, 20, 20});
  tree.place(second, {30, 0, 20, 20});
  tree.place(tipped, {60, 0, 20, 20});
  tree.place(plain, {60, 0, 20, 20});
  tree.place(deco, {30, 0, 10, 10});
  CSectorMap map;
  map.setup(tree.window, 100, 80, 1.0);
  EXPECT_EQ(map.viewAt(false, false, 5, 5), high);
  EXPECT_EQ(map.viewAt(false, false, 35, 5), second);
  EXPECT_EQ(map.viewAt(true, false, 35, 5), deco) << "a decorative view counts with its hint";
  EXPECT_EQ(map.viewAt(true, false, 45, 5), nullptr) << "no hint on second, first or the window";
  EXPECT_EQ(map.viewAt(false, false, 65, 5), plain);
  EXPECT_EQ(map.viewAt(true, false, 65, 5), tipped) << "the hint of the parent";
  EXPECT_EQ(map.viewAt(false, false, 90, 70), tree.window);
  EXPECT_EQ(map.viewAt(false, false, 100, 70), nullptr) << "right edge excluded";
  EXPECT_EQ(map.viewAt(false, false, -1, 5), nullptr);
}

TEST_F(CSectorMapTest, ViewOperationsDirtyAndDropCaches) {
  test::CViewTestTree tree;
  CView* v = tree.add(tree.window, "ui:view", "v");
  CView* other = tree.add(tree.window, "ui:view", "other");
  ASSERT_TRUE(v && other);
  tree.place(v, {10, 10, 20, 20});
  tree.place(other, {200, 10, 100, 200});
  CSectorMap map;
  map.setup(tree.window, 756, 458, 1.0);
  CSector* s0 = map.sectorAt(0, 0);
  CSector* s1 = map.sectorAt(1, 0);
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j)
      EXPECT_EQ(inZList(map.sectorAt(i, j), 0, other), i <= 1 && j <= 1) << i << ", " << j;
  const CSector::CViewList& joined = *s0->findZList(0);
  ASSERT_EQ(joined.count(), 3);
  EXPECT_TRUE(joined[0] == tree.window && joined[1] == v && joined[2] == other) << "tree order, parents first";
  EXPECT_TRUE(inZList(s0, 0, v));
  EXPECT_FALSE(inZList(s1, 0, v));

  // Moving into the next sector: joins it, leaves the old one, whose cache goes.
  forgetDirt(map);
  s0->cacheList.add(v);
  s1->cacheList.add(other);
  map.updateViewRect(v, toView(v->getArea().getPixelRect()), {250, 10, 20, 20});
  EXPECT_FALSE(inZList(s0, 0, v));
  EXPECT_TRUE(inZList(s1, 0, v));
  EXPECT_FALSE(s0->isCacheValid());
  EXPECT_TRUE(s1->isCacheValid());
  EXPECT_EQ(s0->dirty, (CViewRect{10, 10, 20, 20}));
  EXPECT_EQ(s1->dirty, (CViewRect{250, 10, 20, 20}));
  EXPECT_EQ(dirtyKeys(map), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(map.dirtyBounds, (CViewRect{10, 10, 260, 20}));

  // Removing a cached view drops the cache and grows no rectangle.
  forgetDirt(map);
  s1->cacheList.add(v);
  map.removeView(v, {250, 10, 20, 20});
  EXPECT_FALSE(s1->isCacheValid());
  EXPECT_EQ(s1->dirty, CViewRect{});
  EXPECT_FALSE(inZList(s1, 0, v));
  EXPECT_EQ(dirtyKeys(map), std::vector<int32_t>{1});

  // Dropping over the whole window: every sector dirty, no rectangle grows.
  forgetDirt(map);
  CSector* s2 = map.sectorAt(2, 0);
  s0->cacheList.add(other);
  s2->cacheList.add(v);
  map.dropView({0, 0, 756, 458}, v);
  EXPECT_EQ(int32_t(map.dirtySet.count()), 16);
  EXPECT_EQ(map.dirtyBounds, CViewRect{});
  for (CSector* s : map.sectors)
    EXPECT_EQ(s->dirty, CViewRect{});
  EXPECT_TRUE(s0->isCacheValid());
  EXPECT_FALSE(s2->isCacheValid());
  EXPECT_TRUE(map.isCached(s0, other));
  EXPECT_FALSE(map.isCached(s2, v));
}

TEST_F(CSectorMapTest, DirtyPixelRectSnapsToPoints) {
  CSectorMap map;
  EXPECT_EQ(map.dirtyPixelRect(), (CIntRect{0, 0, 0, 0}));
  test::CViewTestTree tree;
  map.setup(tree.window, 200, 200, 2.0);
  map.dirtyBounds = CViewRect{3, 5, 10, 1};
  EXPECT_EQ(map.dirtyPixelRect(), (CIntRect{2, 4, 12, 2}));
  map.dirtyBounds = CViewRect{195, 195, 30, 30};
  EXPECT_EQ(map.dirtyPixelRect(), (CIntRect{194, 194, 6, 6})) << "clipped to the window";
  map.dirtyBounds = CViewRect{};
  EXPECT_EQ(map.dirtyPixelRect(), (CIntRect{0, 0, 0, 0}));
  map.destroy();
  EXPECT_EQ(map.columns, 0);
  EXPECT_EQ(map.viewAt(false, false, 5, 5), nullptr);
}

} // namespace
} // namespace orv

// The window's render pass: the render tick and the paint, the worker count
// and the work units, the rectangle subtraction, each sector's cache and
// the views hidden by opaque ones, pictures made by several threads and by
// one, equal to the headless render, views at an opacity, the persistent
// worker threads, which allocate nothing in a paint.

#include <gtest/gtest.h>

#include <dirent.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CWorkerThreadPool.h"
#include "Core/CreatorTable.h"
#include "Other/CColor.h"
#include "Other/CLinearBitmap.h"
#include "Platform/CClock.h"
#include "Platform/CHeadlessDisplay.h"
#include "Platform/CMainLoop.h"
#include "Platform/CNativeWindow.h"
#include "Platform/CNativeWindowHeadless.h"
#include "Support/CAllocationWatch.h"
#include "Support/CEventProbe.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "UI/CHeadlessRender.h"
#include "UI/CSectorMap.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CViewColorSlot.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowRendererThread.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("renderpaint"));

using Strings = std::vector<std::string>;
using test::errorLines;

pthread_t gMainThread;

// Paints its content layer in "test-rgb" (RRGGBB) and counts its paints
// and the pixels they covered. "test-opaque" 1: its whole area is opaque
// with coverage 1. Threads other than the main one that paint it are
// marked for the allocation watch.
class CCountingView : public CView {
public:
  static CObject* create() { return new CCountingView(); }
  static void registerEvents(CClassInfo* info) {
    CView::registerEvents(info);
    ORV_BIND_ATTR(info, "test-rgb", CCountingView, attrRgb);
    ORV_BIND_ATTR(info, "test-opaque", CCountingView, attrOpaque);
  }
  CError* attrRgb(CAttrValue& value) {
    CString text;
    value.getText(text);
    const long rgb = std::strtol(CString::copyNarrow(text).narrowData(), nullptr, 16);
    fill.setLinear(int32_t(rgb >> 16 & 255), int32_t(rgb >> 8 & 255), int32_t(rgb & 255));
    return nullptr;
  }
  CError* attrOpaque(CAttrValue& value) {
    bool on = false;
    opaque = value.getBool(on) && on;
    return nullptr;
  }
  bool prepareDraw() override {
    ++prepares;
    preparedPaintSeen = getPreparedPaint();
    disabledSeen = isEffectivelyDisabled();
    const CViewColorSlot* colors = getColorSlot();
    colorStateSeen = test::str(*colors->getStates()[colors->getStateIndex()]);
    if (opaque)
      setPaintLayerOpaque(1, getPaintLayer(1)->rect);
    return true;
  }
  double getOpaqueCoverage() const override { return opaque ? 1.0 : 0.0; }
  void paint(const CPaintContext& context) override {
    if (!pthread_equal(pthread_self(), gMainThread)) {
      test::CAllocationWatch::watchThread(true);
      workerPaints.fetch_add(1);
    }
    paints.fetch_add(1);
    pixels.fetch_add(int64_t(context.clip.width) * context.clip.height);
    fillPaintLayer(context, 1, &fill);
  }
  void resetCounts() {
    paints = 0;
    pixels = 0;
  }

  static inline std::atomic<int64_t> workerPaints{0};
  CColor fill;
  bool opaque = false;
  int prepares = 0;
  int32_t preparedPaintSeen = 0;
  bool disabledSeen = false;
  std::string colorStateSeen;
  std::atomic<int> paints{0};
  std::atomic<int64_t> pixels{0};
};

const CreatorTable kRows[] = {
    {"test:counting-view", &CCountingView::create, &CCountingView::registerEvents},
    {nullptr, nullptr, nullptr},
};

// Threads of this process named "worker-thread".
int workerThreads() {
  int count = 0;
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr)
    return -1;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.')
      continue;
    std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    count += name == "worker-thread" ? 1 : 0;
  }
  closedir(dir);
  return count;
}

class CWindowRendererPaintTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    gMainThread = pthread_self();
    test::CViewTestFixture::SetUp();
    test::registerWindowRenderer();
    ASSERT_EQ(CObject::registerCreators(kRows), nullptr);
    CWindowRenderer::setForcedWorkers(-1);
    tree.emplace();
  }
  // A new, empty tree for the next window.
  void renew() {
    tree.reset();
    tree.emplace();
  }
  void TearDown() override {
    CWindowRenderer::setForcedWorkers(-1);
    tree.reset();
    // No pool thread outlives the test program's memory.
    CWorkerThreadPool::deleteFreeThreads();
    test::CViewTestFixture::TearDown();
  }

  // A window of w x h with the views given (data-set nodes).
  void open(int32_t w, int32_t h, const std::vector<std::string>& views = {}, const char* rootDynamic = "0") {
    ASSERT_EQ(tree->load({tree->window(
                  "win", {{"width", std::to_string(w)}, {"height", std::to_string(h)}, {"is-dynamic", rootDynamic}},
                  {}, nullptr, views)}),
              Strings{});
    root = tree->view("ui.win");
    window = tree->renderer("ui.win");
    ASSERT_NE(window, nullptr);
    map = window->getSectorMap();
    ASSERT_NE(map, nullptr);
  }
  std::string view(const std::string& name, const std::string& rgb, const test::CDataSetBuilder::Attrs& more = {}) {
    test::CDataSetBuilder::Attrs attrs{{"test-rgb", rgb}};
    attrs.insert(attrs.end(), more.begin(), more.end());
    return tree->b.child("test:counting-view", name, tree->b.element(attrs));
  }
  CCountingView* counting(const std::string& name) const {
    return dynamic_cast<CCountingView*>(tree->find(("ui.win." + name).c_str()));
  }
  // Gives the view its rectangle and lays the window out.
  void place(CView* v, const CViewRect& rect) {
    v->getArea().setRect(rect);
    root->getAreaGraph()->queueChanged(&v->getArea());
    ASSERT_EQ(errorLines(root->updateLayout()), Strings{});
  }
  // The sector grid for the root's size, every sector dirty.
  void setupSectors() {
    const CViewRect& r = root->getArea().getRect();
    map->setup(root, r.width, r.height, 1.0);
  }
  Strings paint(double x = 0, double y = 0, double w = 0, double h = 0) {
    CAttrMap data;
    data.entry(CString("x")).setReal(x);
    data.entry(CString("y")).setReal(y);
    data.entry(CString("width")).setReal(w);
    data.entry(CString("height")).setReal(h);
    return errorLines(window->runEvent(CString("paint"), data));
  }
  void dirty(CView* v) {
    const CIntRect& p = v->getArea().getPixelRect();
    map->invalidateRect(CViewRect{double(p.x), double(p.y), double(p.width), double(p.height)}, v);
  }
  // The window's pixels as the sectors hold them, R, G, B per pixel.
  std::vector<uint8_t> picture() const {
    const CIntRect& p = root->getArea().getPixelRect();
    std::vector<uint8_t> out(size_t(p.width) * p.height * 4);
    for (int32_t y = 0; y < p.height; ++y)
      for (int32_t x = 0; x < p.width; ++x) {
        const CSector* s = map->sectorAt(x / map->sectorWidth, y / map->sectorHeight);
        const uint8_t* px = s->bitmap.pixel(x - s->position.x, y - s->position.y);
        std::memcpy(&out[(size_t(y) * p.width + x) * 4], px, 3);
      }
    return out;
  }

  std::optional<test::CWindowTestTree> tree;
  CView* root = nullptr;
  CWindowRenderer* window = nullptr;
  CSectorMap* map = nullptr;
};

TEST_F(CWindowRendererPaintTest, WorkerCountFromTheProcessorsOnline) {
  struct Row {
    int32_t processors, workers;
  };
  const Row rows[] = {{1, 0},  {2, 0},  {3, 1},  {5, 1},  {6, 2},  {8, 2},  {9, 3},
                      {11, 4}, {14, 5}, {17, 6}, {19, 7}, {22, 8}, {24, 8}, {64, 8}};
  for (const Row& row : rows)
    EXPECT_EQ(CWindowRendererThread::allowedWorkers(row.processors), row.workers) << row.processors;
}

TEST_F(CWindowRendererPaintTest, WorkersFromTheWorkUnits) {
  struct Row {
    const char* what;
    int64_t units;
    int32_t allowed, workers;
  };
  const int64_t views100 = 100 * CWindowRendererThread::kUnitsPerViewPaint + 2000000;
  const Row rows[] = {
      {"100 view paints and 2,000,000 pixels", views100, 8, 3},
      {"the same when only 2 are allowed", views100, 2, 2},
      {"299,999 units", 299999, 8, 0},
      {"300,000 units", 300000, 8, 1},
      {"none allowed (1 or 2 processors)", 10000000, 0, 0},
  };
  EXPECT_EQ(views100, 2040000);
  for (const Row& row : rows)
    EXPECT_EQ(CWindowRendererThread::workersFor(row.units, row.allowed), row.workers) << row.what;
}

TEST_F(CWindowRendererPaintTest, SubtractRect) {
  struct Row {
    const char* what;
    CIntRect a, b;
    std::vector<CIntRect> parts;
  };
  const Row rows[] = {
      {"apart", {0, 0, 10, 10}, {10, 0, 5, 5}, {{0, 0, 10, 10}}},
      {"b inside a: left, right, top, bottom", {0, 0, 10, 10}, {3, 4, 2, 2},
       {{0, 0, 3, 10}, {5, 0, 5, 10}, {3, 0, 2, 4}, {3, 6, 2, 4}}},
      {"b covers a", {2, 2, 4, 4}, {0, 0, 10, 10}, {}},
      {"b over the right half", {0, 0, 10, 10}, {5, -5, 20, 20}, {{0, 0, 5, 10}}},
      {"b over the top edge", {0, 0, 10, 10}, {-1, -1, 12, 3}, {{0, 2, 10, 8}}},
  };
  for (const Row& row : rows) {
    CSector::CRectList out;
    CWindowRenderer::subtractRect(row.a, row.b, out);
    ASSERT_EQ(out.count(), int32_t(row.parts.size())) << row.what;
    for (int32_t i = 0; i < out.count(); ++i)
      EXPECT_EQ(out[i], row.parts[size_t(i)]) << row.what << " part " << i;
  }
}

TEST_F(CWindowRendererPaintTest, ARenderTickBeforeTheFirstPaintSendsNoRender) {
  open(100, 80);
  CObject* listener = nullptr;
  ASSERT_EQ(errorLines(tree->find("ui")->addChild(listener, CString("test:event-probe"), CString("probe"), false)),
            Strings{});
  auto* events = dynamic_cast<test::CEventProbe*>(listener);
  ASSERT_NE(events, nullptr);
  events->listenObject(window->getFullName(), CString("render"), CString("ping"));
  ASSERT_EQ(errorLines(window->runEvent(CString("render-timer"))), Strings{});
  plat::CMainLoop::instance().runPending();
  EXPECT_EQ(events->lines.size(), 0u) << "the first paint does the first render";
  EXPECT_EQ(paint(), Strings{});
  ASSERT_EQ(errorLines(window->runEvent(CString("render-timer"))), Strings{});
  plat::CMainLoop::instance().runPending();
  EXPECT_EQ(events->lines.size(), 2u) << "the first paint's and the tick's";
}

TEST_F(CWindowRendererPaintTest, FirstRenderTimeIsLoggedAtTheFirstPaintOnly) {
  open(100, 80, {view("a", "ff0000")});
  test::CLogCapture capture;
  ASSERT_EQ(paint(), Strings{});
  ASSERT_EQ(paint(), Strings{});
  int lines = 0;
  for (const std::string& line : capture.lines())
    if (line.rfind("First render time: ", 0) == 0) {
      ++lines;
      EXPECT_NE(line.find(" s @ "), std::string::npos) << line;
      EXPECT_NE(line.find(" // ui.win.window-renderer"), std::string::npos) << line;
    }
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(window->getPaintCount(), 2);
}

TEST_F(CWindowRendererPaintTest, APaintWithNothingDirtyPaintsNothing) {
  open(300, 200, {view("a", "ff0000")});
  CCountingView* a = counting("a");
  place(a, {10, 10, 280, 180});
  setupSectors();
  ASSERT_EQ(paint(), Strings{});
  EXPECT_EQ(a->prepares, 1) << "prepared once, though it spans " << map->columns * map->rows << " sectors";
  EXPECT_EQ(a->paints, map->columns * map->rows);
  const std::vector<uint8_t> before = picture();
  a->resetCounts();
  ASSERT_EQ(paint(0, 0, 300, 200), Strings{});
  EXPECT_EQ(a->prepares, 1);
  EXPECT_EQ(a->paints, 0);
  EXPECT_EQ(picture(), before);
}

TEST_F(CWindowRendererPaintTest, ViewsArePreparedOncePerPaintWithTheirDisabledFlagAndColourState) {
  open(300, 200, {tree->b.child("ui:view", "group", tree->b.element({}, {view("a", "ff0000")}))});
  CCountingView* a = dynamic_cast<CCountingView*>(tree->find("ui.win.group.a"));
  ASSERT_NE(a, nullptr);
  CView* group = tree->view("ui.win.group");
  place(group, {0, 0, 300, 200});
  place(a, {10, 10, 280, 180});
  setupSectors();
  ASSERT_EQ(errorLines(a->setState(CString("pressed"))), Strings{});
  // Disabled through its parent.
  ASSERT_EQ(errorLines(group->setAttrString(CString("is-disabled"), CString("1"), true)), Strings{});
  ASSERT_EQ(paint(), Strings{});
  EXPECT_EQ(a->prepares, 1) << "once for its " << map->columns * map->rows << " sectors";
  EXPECT_EQ(a->preparedPaintSeen, -1) << "while being prepared";
  EXPECT_EQ(a->getPreparedPaint(), 1) << "then the paint's number";
  EXPECT_TRUE(a->disabledSeen);
  EXPECT_EQ(a->colorStateSeen, "pressed");
  dirty(a);
  ASSERT_EQ(paint(), Strings{});
  EXPECT_EQ(a->prepares, 2);
  EXPECT_EQ(a->getPreparedPaint(), 2);
  // Enabled again through its parent, which redraws it.
  ASSERT_EQ(errorLines(group->setAttrString(CString("is-disabled"), CString("0"), true)), Strings{});
  ASSERT_EQ(paint(), Strings{});
  EXPECT_EQ(a->prepares, 3);
  EXPECT_FALSE(a->disabledSeen);
}

TEST_F(CWindowRendererPaintTest, DamageIsTheDirtyRectangleInPointsAndNothingBelowAPoint) {
  struct Row {
    const char* what;
    int32_t x, y, w, h;
    double backing;
    CIntRect damage;
  };
  const Row rows[] = {
      {"factor 1", 4, 6, 10, 20, 1.0, {4, 6, 10, 20}},
      {"factor 2: halved, rounded half away from zero", 3, 5, 9, 21, 2.0, {2, 3, 5, 11}},
      {"0.33 point wide at factor 3", 0, 0, 1, 30, 3.0, {}},
      {"no height", 0, 0, 30, 0, 1.0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    plat::CHeadlessDisplay::instance().setBackingFactor(row.backing);
    open(100, 80);
    window->invalidateNativeRect(row.x, row.y, row.w, row.h, 1, 1);
    EXPECT_EQ(window->getDamage(), row.damage);
    renew();
  }
  plat::CHeadlessDisplay::instance().setBackingFactor(1.0);
}

TEST_F(CWindowRendererPaintTest, AChangedViewIsDamageThatPresentsOnlyTheSectorsItCovers) {
  open(600, 300, {view("back", "203040"), view("knob", "c08010", {{"is-dynamic", "1"}})});
  ASSERT_TRUE(window->isWindowOpen());
  auto* native = dynamic_cast<plat::CNativeWindowHeadless*>(window->getNativeWindow());
  ASSERT_NE(native, nullptr);
  place(counting("back"), {0, 0, 600, 300});
  place(counting("knob"), {20, 20, 74, 74});
  ASSERT_EQ(paint(0, 0, 600, 300), Strings{});
  // The framebuffer holds the sectors' bytes, B, G, R, X.
  const std::vector<uint8_t> painted = picture();
  const std::vector<uint8_t>& fb = native->framebuffer();
  ASSERT_EQ(fb.size(), painted.size());
  bool same = true;
  for (size_t i = 0; i < fb.size() && same; i += 4)
    same = fb[i] == painted[i + 2] && fb[i + 1] == painted[i + 1] && fb[i + 2] == painted[i];
  EXPECT_TRUE(same);
  // The knob inside one sector changes: the tick's damage is its
  // rectangle, painted at the loop's turn with one present.
  const int before = native->presents();
  counting("knob")->invalidate();
  ASSERT_EQ(errorLines(window->runEvent(CString("render-timer"))), Strings{});
  EXPECT_EQ(window->getDamage(), (CIntRect{20, 20, 74, 74}));
  counting("knob")->resetCounts();
  counting("back")->resetCounts();
  plat::CMainLoop::instance().runTurns();
  EXPECT_TRUE(window->getDamage().isEmpty());
  EXPECT_EQ(native->presents(), before + 1);
  EXPECT_EQ(counting("knob")->paints, 1);
  EXPECT_EQ(counting("back")->paints, 0) << "restored from the sector's cache";
}

TEST_F(CWindowRendererPaintTest, APendingSizeResizesTheWindowAndSendsNoDamage) {
  open(300, 200, {view("a", "ff0000")});
  place(counting("a"), {10, 10, 50, 50});
  ASSERT_EQ(paint(0, 0, 300, 200), Strings{});
  ASSERT_NE(window->getNativeWindow(), nullptr);
  counting("a")->invalidate();
  ASSERT_EQ(errorLines(root->setAttrString(CString("width"), CString("400"), true)), Strings{});
  ASSERT_EQ(errorLines(root->updateLayout()), Strings{});
  ASSERT_EQ(errorLines(window->runEvent(CString("render-timer"))), Strings{});
  EXPECT_EQ(window->getNativeWindow()->frame().width, 400.0);
  EXPECT_TRUE(window->getDamage().isEmpty());
}

TEST_F(CWindowRendererPaintTest, AStaticViewThatJoinedAfterTheCacheIsPaintedOverTheRestoredCache) {
  open(200, 100, {view("back", "102030"), view("late", "ff0000")});
  CCountingView* back = counting("back");
  CCountingView* late = counting("late");
  place(back, {0, 0, 200, 100});
  place(late, {0, 0, 0, 0});
  setupSectors();
  ASSERT_EQ(paint(), Strings{});
  CSector* s = map->sectorAt(0, 0);
  ASSERT_TRUE(s->isCacheValid());
  EXPECT_TRUE(s->isInCache(back));
  EXPECT_FALSE(s->isInCache(late));
  // The late view joins the sector; the back view's cached pixels stay.
  place(late, {20, 20, 30, 30});
  map->invalidateRect(CViewRect{20, 20, 30, 30}, late);
  back->resetCounts();
  late->resetCounts();
  ASSERT_EQ(paint(), Strings{});
  EXPECT_EQ(back->paints, 0) << "restored from the cache";
  EXPECT_EQ(late->paints, 1);
  EXPECT_EQ(late->pixels, 30 * 30);
  const uint8_t* px = s->bitmap.pixel(25, 25);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(s->bitmap.pixel(5, 5)[0], 0x10) << "the cache under the clip";
}

TEST_F(CWindowRendererPaintTest, OpaqueStaticViewsHideWhatIsBelowThemUpToTheNextDynamicView) {
  struct Row {
    const char* what;
    bool dynamicBetween;
    int64_t hiddenPixels;
  };
  const Row rows[] = {
      {"covered by a later opaque static view: not painted", false, 0},
      {"covered by an opaque view after a dynamic one: painted in full", true, 40 * 40},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    open(200, 100,
         {view("hidden", "00ff00"),
          view("between", "0000ff", {{"is-dynamic", row.dynamicBetween ? "1" : "0"}}),
          view("cover", "ff0000", {{"test-opaque", "1"}})});
    place(counting("hidden"), {10, 10, 40, 40});
    place(counting("between"), {100, 10, 20, 20});
    place(counting("cover"), {0, 0, 80, 80});
    setupSectors();
    ASSERT_EQ(paint(), Strings{});
    EXPECT_EQ(counting("hidden")->pixels, row.hiddenPixels);
    EXPECT_EQ(counting("hidden")->prepares, 1);
    EXPECT_EQ(counting("cover")->pixels, 80 * 80);
    renew();
  }
}

TEST_F(CWindowRendererPaintTest, TheCacheHoldsTheStaticViewsBelowTheFirstDynamicOne) {
  struct Row {
    const char* what;
    const char* rootDynamic;
    const char* firstDynamic;
    const char* secondDynamic;
    int32_t cached;
  };
  const Row rows[] = {
      {"all static: the snapshot after the last view", "0", "0", "0", 3},
      {"the second view dynamic: the root and the first view", "0", "0", "1", 2},
      {"the first view (the root) dynamic: the background only, no cache list", "1", "0", "1", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    open(200, 100, {view("one", "00ff00", {{"is-dynamic", row.firstDynamic}}),
                    view("two", "ff00ff", {{"is-dynamic", row.secondDynamic}})},
         row.rootDynamic);
    place(counting("one"), {10, 10, 40, 40});
    place(counting("two"), {30, 30, 40, 40});
    setupSectors();
    ASSERT_EQ(paint(), Strings{});
    // The root view is first in every sector.
    CSector* s = map->sectorAt(0, 0);
    EXPECT_EQ(s->cacheList.count(), row.cached);
    if (row.cached == 3) {
      for (int32_t y = 0; y < s->local.height; ++y)
        ASSERT_EQ(std::memcmp(s->cache.pixel(0, y), s->bitmap.pixel(0, y), size_t(s->local.width) * 4), 0) << y;
    }
    renew();
  }
}

// 200 views of every kind at random places.
std::vector<std::string> randomScene(test::CDataSetBuilder& b, std::vector<CViewRect>& rects) {
  std::mt19937 random(20261228);
  std::vector<std::string> views;
  rects.clear();
  for (int i = 0; i < 200; ++i) {
    char rgb[8];
    std::snprintf(rgb, sizeof rgb, "%06x", unsigned(random() & 0xffffff));
    test::CDataSetBuilder::Attrs attrs{{"test-rgb", rgb}};
    if (random() % 3 == 0)
      attrs.push_back({"is-dynamic", "1"});
    if (random() % 4 == 0)
      attrs.push_back({"test-opaque", "1"});
    if (random() % 5 == 0)
      attrs.push_back({"draw-opacity", "0.6"});
    if (random() % 7 == 0)
      attrs.push_back({"opacity", "0.5"});
    attrs.push_back({"z-index", std::to_string(random() % 4)});
    views.push_back(b.child("test:counting-view", "v" + std::to_string(i), b.element(attrs)));
    rects.push_back(CViewRect{double(random() % 900), double(random() % 500), double(10 + random() % 300),
                              double(10 + random() % 200)});
  }
  return views;
}

TEST_F(CWindowRendererPaintTest, FifteenWorkersPaintTheSamePictureAsNone) {
  std::vector<std::vector<uint8_t>> pictures;
  for (int32_t workers : {0, 15}) {
    SCOPED_TRACE(workers);
    CWindowRenderer::setForcedWorkers(workers);
    renew();
    std::vector<CViewRect> rects;
    const std::vector<std::string> views = randomScene(tree->b, rects);
    ASSERT_EQ(tree->load({tree->window("win", {{"width", "1000"}, {"height", "600"}}, {}, nullptr, views)}),
              Strings{});
    root = tree->view("ui.win");
    window = tree->renderer("ui.win");
    map = window->getSectorMap();
    for (size_t i = 0; i < rects.size(); ++i)
      counting("v" + std::to_string(i))->getArea().setRect(rects[i]);
    for (size_t i = 0; i < rects.size(); ++i)
      root->getAreaGraph()->queueChanged(&counting("v" + std::to_string(i))->getArea());
    ASSERT_EQ(errorLines(root->updateLayout()), Strings{});
    setupSectors();
    ASSERT_EQ(paint(), Strings{});
    // A second paint over the caches after a third of the views changed.
    for (size_t i = 0; i < rects.size(); i += 3)
      dirty(counting("v" + std::to_string(i)));
    ASSERT_EQ(paint(), Strings{});
    pictures.push_back(picture());
  }
  ASSERT_EQ(pictures[0].size(), pictures[1].size());
  EXPECT_TRUE(pictures[0] == pictures[1]);
}

TEST_F(CWindowRendererPaintTest, AStaticSceneEqualsTheHeadlessRender) {
  open(500, 300, {view("back", "203040", {{"test-opaque", "1"}}), view("box", "c08010", {{"spread", "2"}}),
                  view("half", "ffffff", {{"draw-opacity", "0.5"}}), view("edge", "00ff80")});
  place(counting("back"), {0, 0, 500, 300});
  place(counting("box"), {30.4, 20.6, 341.3, 117.2});
  place(counting("half"), {245, 5, 250, 270});
  place(counting("edge"), {230, 130, 40, 40});
  setupSectors();
  ASSERT_EQ(paint(), Strings{});
  const std::vector<uint8_t> painted = picture();
  CLinearBitmap headless;
  ASSERT_EQ(errorLines(CHeadlessRender::render(root, headless, 0, 0)), Strings{});
  ASSERT_EQ(headless.width, 500);
  std::vector<uint8_t> expected(painted.size());
  for (int32_t y = 0; y < headless.height; ++y)
    for (int32_t x = 0; x < headless.width; ++x)
      std::memcpy(&expected[(size_t(y) * 500 + x) * 4], headless.pixel(x, y), 3);
  EXPECT_TRUE(painted == expected);
}

TEST_F(CWindowRendererPaintTest, AViewAtOpacityIsItsOpaquePictureBlendedByTheIntegerRule) {
  open(100, 80, {view("back", "2060a0"), view("top", "f0c010", {{"opacity", "0.5"}})});
  place(counting("back"), {0, 0, 100, 80});
  place(counting("top"), {20, 20, 40, 30});
  setupSectors();
  ASSERT_EQ(paint(), Strings{});
  const CSector* s = map->sectorAt(0, 0);
  // d + (s - d) x 16384 / 32768, truncated towards zero.
  const uint8_t back[3] = {0x20, 0x60, 0xa0}, top[3] = {0xf0, 0xc0, 0x10};
  for (int c = 0; c < 3; ++c) {
    const int expected = back[c] + (top[c] - back[c]) * 16384 / 32768;
    EXPECT_EQ(s->bitmap.pixel(30, 30)[c], expected) << c;
    EXPECT_EQ(s->bitmap.pixel(10, 10)[c], back[c]) << c;
  }
}

uint64_t gMorphNow = 0;

TEST_F(CWindowRendererPaintTest, AMorphingStateChangeCrossFadesFromTheOldPictureToTheNew) {
  const plat::CClock::Source previous = plat::CClock::setSource([] { return gMorphNow; });
  gMorphNow = 50'000'000'000ull;
  const std::string lamp = tree->b.child(
      "test:counting-view", "lamp",
      tree->b.element({{"test-rgb", "204080"}},
                      {tree->b.child("ui:view-state", "lit",
                                     tree->b.element({{"test-rgb", "f0c010"}, {"morph-duration", "0.2"}}))}));
  open(200, 100, {view("back", "101010"), view("neighbour", "306030"), lamp});
  place(counting("back"), {0, 0, 200, 100});
  place(counting("neighbour"), {150, 10, 30, 30});
  place(counting("lamp"), {10, 10, 60, 40});
  setupSectors();
  ASSERT_EQ(paint(), Strings{});
  const CSector* s = map->sectorAt(0, 0);
  auto at = [&](int32_t x, int32_t y) {
    const uint8_t* p = s->bitmap.pixel(x, y);
    return std::vector<int>{p[0], p[1], p[2]};
  };
  const std::vector<int> before{0x20, 0x40, 0x80}, after{0xf0, 0xc0, 0x10};
  ASSERT_EQ(at(30, 30), before);
  CCountingView* v = counting("lamp");
  ASSERT_EQ(errorLines(v->setState(CString("lit"))), Strings{});
  struct Step {
    uint64_t ms;
    std::vector<int> rgb;
  };
  // The old picture over the new at 32768 x (1 - t), by the integer rule.
  auto mid = [&](int32_t alpha) {
    std::vector<int> out(3);
    for (int c = 0; c < 3; ++c)
      out[c] = after[c] + (before[c] - after[c]) * alpha / 32768;
    return out;
  };
  const Step steps[] = {{0, before}, {50, mid(24576)}, {100, mid(16384)}, {200, after}};
  for (const Step& step : steps) {
    gMorphNow = 50'000'000'000ull + step.ms * 1'000'000ull;
    dirty(v);
    ASSERT_EQ(paint(), Strings{});
    EXPECT_EQ(at(30, 30), step.rgb) << "clock + " << step.ms << " ms";
    EXPECT_EQ(at(5, 5), (std::vector<int>{0x10, 0x10, 0x10})) << "outside the view";
    EXPECT_EQ(at(160, 20), (std::vector<int>{0x30, 0x60, 0x30})) << "another view";
    // (At + 0.2 itself the clock's rounding decides; the picture is new either way.)
    if (step.ms < 200) {
      EXPECT_TRUE(v->countsAsDynamic()) << "while the cross-fade runs";
    }
  }
  // Later paints, from the sector's cache, show the new picture as well.
  gMorphNow += 50'000'000ull;
  dirty(counting("neighbour"));
  ASSERT_EQ(paint(), Strings{});
  EXPECT_FALSE(v->countsAsDynamic());
  dirty(counting("neighbour"));
  ASSERT_EQ(paint(), Strings{});
  EXPECT_EQ(at(30, 30), after);
  plat::CClock::setSource(previous);
}

TEST_F(CWindowRendererPaintTest, WorkerThreadsPersistAndAllocateNothingInAPaint) {
  std::vector<std::string> views;
  for (int i = 0; i < 40; ++i)
    views.push_back(view("v" + std::to_string(i), "406080", {{"is-dynamic", "1"}}));
  open(1000, 600, views);
  for (int i = 0; i < 40; ++i)
    place(counting("v" + std::to_string(i)), {double(i * 23), double(i * 13), 200, 150});
  CWindowRenderer::setForcedWorkers(4);
  setupSectors();
  ASSERT_EQ(paint(), Strings{});
  const int threads = workerThreads();
  EXPECT_GE(threads, 4);
  test::CAllocationWatch watch;
  CCountingView::workerPaints = 0;
  for (int i = 0; i < 100; ++i) {
    for (int j = 0; j < 40; j += 7)
      dirty(counting("v" + std::to_string(j)));
    ASSERT_EQ(paint(), Strings{});
  }
  EXPECT_EQ(workerThreads(), threads);
  EXPECT_GT(CCountingView::workerPaints.load(), 0) << "the workers painted";
  if (test::CAllocationWatch::available()) {
    EXPECT_EQ(watch.threadCount(), 0) << "system-heap allocations on the workers";
  }
  test::CAllocationWatch::watchThread(false);
}

} // namespace
} // namespace orv

// The box layout: docking in child order, sizes and their grammar, borders,
// compact sizes measured bottom-up, "match", the root's size and scale,
// clipping levels, z-index, incremental updates and the redraw queue.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Core/CError.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CViewAreaGraph.h"

namespace orv {
namespace {

using test::errorLines;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("viewarea"));

// Counts its measures and area updates; with growTo > 0 its first area
// update sets its own "height".
class CLayoutProbe : public CView {
public:
  static CObject* create() { return new CLayoutProbe(); }
  CError* updateContentSize() override {
    ++measures;
    return nullptr;
  }
  CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) override {
    if (CError* err = CView::handleViewAreaUpdate(full, visible))
      return err;
    ++updates;
    if (growTo > 0 && full.height != growTo)
      return setAttrString(CString("height"), CString(std::to_string(growTo).c_str()), true);
    return nullptr;
  }
  int measures = 0;
  int updates = 0;
  int growTo = 0;
};

const CreatorTable kProbeRows[] = {
    {"test:layout-probe", &CLayoutProbe::create, &CView::registerEvents},
    {nullptr, nullptr, nullptr},
};

class CViewAreaTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    ASSERT_EQ(CObject::registerCreators(kProbeRows), nullptr);
  }
  static void update(test::CViewTestTree& tree) { EXPECT_EQ(errorLines(tree.window->updateLayout()), std::vector<std::string>{}); }
  static void expectRect(const CView* v, const CViewRect& r) {
    const CViewRect& a = v->getArea().getRect();
    EXPECT_NEAR(a.x, r.x, 1e-9) << test::str(v->getFullName());
    EXPECT_NEAR(a.y, r.y, 1e-9) << test::str(v->getFullName());
    EXPECT_NEAR(a.width, r.width, 1e-9) << test::str(v->getFullName());
    EXPECT_NEAR(a.height, r.height, 1e-9) << test::str(v->getFullName());
  }
};

TEST_F(CViewAreaTest, DocksStripsInChildOrderAndFullTakesTheRest) {
  test::CViewTestTree tree;  // window 100 x 80
  CView* top = tree.add(tree.window, "ui:view", "top", {{"placement", "top"}, {"height", "10"}});
  CView* bottom = tree.add(tree.window, "ui:view", "bottom", {{"placement", "bottom"}, {"compact-height", "5"}});
  CView* left = tree.add(tree.window, "ui:view", "left", {{"placement", "left"}, {"width", "25%"}});
  CView* right = tree.add(tree.window, "ui:view", "right",
                          {{"placement", "right"}, {"compact-width", "15"}, {"outer-border", "L2 R3"}});
  CView* full = tree.add(tree.window, "ui:view", "full", {{"placement", "full"}, {"outer-border", "4"}});
  CView* loose = tree.add(tree.window, "ui:view", "loose");
  tree.place(loose, {1, 2, 3, 4});
  expectRect(top, {0, 0, 100, 10});
  expectRect(bottom, {0, 75, 100, 5});
  expectRect(left, {0, 10, 25, 65});
  expectRect(right, {100 - 3 - 15, 10, 15, 65});
  expectRect(full, {25 + 4, 10 + 4, 100 - 25 - 20 - 8, 65 - 8});
  expectRect(loose, {1, 2, 3, 4});  // no placement: the rectangle it was given
}

TEST_F(CViewAreaTest, SizeGrammar) {
  struct Case {
    const char* width;
    const char* minWidth;
    double expected;
  } cases[] = {
      {"30", "", 30}, {"50%", "", 50}, {"compact", "", 40}, {"compact 25%", "", 25}, {"compact 60%", "", 40},
      {"", "", 40},   {"10", "20", 20}, {"0", "", 0},
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    test::CViewTestTree::Attrs attrs{{"placement", "left"}, {"compact-width", "40"}, {"width", c.width}};
    if (*c.minWidth)
      attrs.push_back({"min-width", c.minWidth});
    CView* v = tree.add(tree.window, "ui:view", "v", attrs);
    update(tree);
    EXPECT_DOUBLE_EQ(v->getArea().getRect().width, c.expected) << c.width << " min " << c.minWidth;
  }
}

TEST_F(CViewAreaTest, ContainerMeasuresItsDockedChildren) {
  test::CViewTestTree tree;
  CView* panel = tree.add(tree.window, "ui:view", "panel", {{"placement", "left"}, {"inner-border", "2"}});
  CView* a = tree.add(panel, "ui:view", "a", {{"placement", "top"}, {"compact-width", "30"}, {"compact-height", "10"}});
  CView* b = tree.add(panel, "ui:view", "b",
                      {{"placement", "top"}, {"compact-width", "40"}, {"height", "12"}, {"outer-border", "T1"}});
  CView* rest = tree.add(tree.window, "ui:view", "rest", {{"placement", "full"}});
  update(tree);
  EXPECT_DOUBLE_EQ(panel->getArea().measuredWidth, 44);
  EXPECT_DOUBLE_EQ(panel->getArea().measuredHeight, 10 + 12 + 1 + 4);
  expectRect(panel, {0, 0, 44, 80});
  expectRect(a, {2, 2, 40, 10});
  expectRect(b, {2, 13, 40, 12});
  expectRect(rest, {44, 0, 56, 80});

  // A leaf's compact size change reaches the panel and its sibling at the
  // next update, not at once.
  ASSERT_EQ(errorLines(b->setAttrString(CString("compact-width"), CString("60"), true)), std::vector<std::string>{});
  expectRect(rest, {44, 0, 56, 80});
  update(tree);
  expectRect(panel, {0, 0, 64, 80});
  expectRect(rest, {64, 0, 36, 80});
}

TEST_F(CViewAreaTest, PlacementChangeMovesAtTheNextUpdate) {
  test::CViewTestTree tree;
  CView* status = tree.add(tree.window, "ui:view", "status", {{"placement", "bottom"}, {"height", "8"}});
  update(tree);
  expectRect(status, {0, 72, 100, 8});
  ASSERT_EQ(errorLines(status->setAttrString(CString("placement"), CString("top"), true)), std::vector<std::string>{});
  expectRect(status, {0, 72, 100, 8});
  update(tree);
  expectRect(status, {0, 0, 100, 8});
}

TEST_F(CViewAreaTest, RootSizeAndScaleRecord) {
  const CViewArea::CScale s = CViewArea::makeScale(1.5, 2.0);
  EXPECT_DOUBLE_EQ(s.pixelRatio, 2.0);
  EXPECT_DOUBLE_EQ(s.invPixelRatio, 0.5);
  EXPECT_DOUBLE_EQ(s.total, 3.0);
  EXPECT_DOUBLE_EQ(s.invTotal, 1.0 / 3.0);

  test::CViewTestTree tree;
  tree.window->getArea().setScale(3.0, 1.0);
  ASSERT_EQ(errorLines(tree.window->setAttrString(CString("width"), CString("400"), true)), std::vector<std::string>{});
  ASSERT_EQ(errorLines(tree.window->setAttrString(CString("height"), CString("300"), true)), std::vector<std::string>{});
  tree.sink.windowEvents.clear();
  update(tree);
  expectRect(tree.window, {0, 0, 1200, 900});
  EXPECT_EQ(tree.window->getArea().getPixelRect(), (CIntRect{0, 0, 1200, 900}));
  EXPECT_EQ(tree.sink.windowEvents, std::vector<std::string>{"update-window-bounds"});

  // A scale that is not finite or not positive keeps the record.
  tree.window->getArea().setScale(std::numeric_limits<double>::infinity(), 1.0);
  tree.window->getArea().setScale(2.0, 0.0);
  EXPECT_DOUBLE_EQ(tree.window->getDisplayScale(), 3.0);
}

TEST_F(CViewAreaTest, EditBoxMatchesTheListItCovers) {
  test::CViewTestTree tree;
  tree.window->getArea().setScale(2.0, 2.0);
  CView* list = tree.add(tree.window, "ui:view", "list",
                         {{"placement", "left"}, {"width", "30"}, {"outer-border", "L5 T3"}, {"z-index", "7"}});
  CView* edit = tree.add(tree.window, "ui:view", "edit",
                         {{"placement", "match"},
                          {"placement-match", "list"},
                          {"outer-border", "L6.0000 T45.0000"},
                          {"width", "compact"},
                          {"height", "compact"},
                          {"compact-width", "20"},
                          {"compact-height", "9"},
                          {"z-index", "10007"}});
  update(tree);
  const CViewRect& l = list->getArea().getRect();
  expectRect(list, {10, 6, 60, 80 - 6});
  expectRect(edit, {l.x + 12, l.y + 90, 40, 18});
  EXPECT_EQ(edit->getZIndex(), list->getZIndex() + 10000);
}

TEST_F(CViewAreaTest, MatchFallsBackToTheParentAndBreaksCycles) {
  struct Case {
    const char* name;
    const char* matchA;
    const char* matchB;
  } cases[] = {
      {"missing", "nowhere", "a"},
      {"itself", "a", "a"},
      {"cycle", "b", "a"},
  };
  for (const Case& c : cases) {
    test::CLogCapture log;
    test::CViewTestTree tree;
    CView* a = tree.add(tree.window, "ui:view", "a", {{"placement", "match"}, {"placement-match", c.matchA}});
    CView* b = tree.add(tree.window, "ui:view", "b", {{"placement", "match"}, {"placement-match", c.matchB}});
    update(tree);
    tree.window->getAreaGraph()->queueChanged(&tree.window->getArea());
    update(tree);
    expectRect(a, {0, 0, 100, 80});
    expectRect(b, {0, 0, 100, 80});
    int notices = 0;
    for (const std::string& line : log.lines())
      notices += line.find("placement-match") != std::string::npos && line.find("ui.win.a") != std::string::npos;
    EXPECT_EQ(notices, 1) << c.name;
  }
}

TEST_F(CViewAreaTest, NonFiniteOrMalformedSizesKeepTheOldValue) {
  test::CViewTestTree tree;
  CView* v = tree.add(tree.window, "ui:view", "v", {{"placement", "left"}, {"width", "20"}, {"min-width", "5"}});
  update(tree);
  for (const char* attr : {"width", "height", "min-width", "min-height", "compact-width", "compact-height"})
    for (const char* bad : {"inf", "nan", "-inf", "12abc", "compact x%"}) {
      const std::vector<std::string> lines = errorLines(v->setAttrString(CString(attr), CString(bad), true));
      bool named = false;
      for (const std::string& line : lines)
        named = named || line.find("Invalid value") != std::string::npos;
      EXPECT_TRUE(named) << attr << " " << bad;
    }
  EXPECT_FALSE(errorLines(v->setAttrString(CString("placement"), CString("sideways"), true)).empty());
  update(tree);
  expectRect(v, {0, 0, 20, 80});
}

TEST_F(CViewAreaTest, UnclipLevelChoosesTheClippingAncestor) {
  struct Case {
    const char* level;
    CViewRect clip;
  } cases[] = {
      {"0", {20, 20, 20, 20}},   // the parent
      {"1", {10, 10, 40, 40}},   // skips the parent: the grandparent
      {"-1", {0, 0, 100, 80}},   // only the window
      {"9", {0, 0, 100, 80}},    // more levels than ancestors: the window
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    CView* outer = tree.add(tree.window, "ui:view", "outer");
    tree.place(outer, {10, 10, 40, 40});
    CView* inner = tree.add(outer, "ui:view", "inner");
    tree.place(inner, {20, 20, 20, 20});
    CView* v = tree.add(inner, "ui:view", "v", {{"unclip-level", c.level}});
    tree.place(v, {-50, -50, 300, 300});
    EXPECT_EQ(v->getArea().getClip(), c.clip) << c.level;
  }
}

TEST_F(CViewAreaTest, ZIndexTopmostAndInheritance) {
  test::CViewTestTree tree;
  CView* plain = tree.add(tree.window, "ui:view", "plain", {{"z-index", "999999999"}});
  CView* top = tree.add(tree.window, "ui:view", "top", {{"z-index", "topmost 45"}});
  CView* parent = tree.add(tree.window, "ui:view", "parent", {{"z-index", "300"}});
  CView* child = tree.add(parent, "ui:view", "child");
  EXPECT_GT(top->getZIndex(), plain->getZIndex());
  EXPECT_EQ(top->getZIndex(), 1000045);
  EXPECT_GE(child->getZIndex(), parent->getZIndex());
}

TEST_F(CViewAreaTest, HiddenViewsLeaveTheLayout) {
  test::CViewTestTree tree;
  CView* a = tree.add(tree.window, "ui:view", "a", {{"placement", "left"}, {"width", "30"}});
  CView* b = tree.add(tree.window, "ui:view", "b", {{"placement", "left"}, {"width", "20"}});
  update(tree);
  expectRect(b, {30, 0, 20, 80});
  ASSERT_EQ(errorLines(a->setAttrString(CString("is-hidden"), CString("1"), true)), std::vector<std::string>{});
  update(tree);
  expectRect(b, {0, 0, 20, 80});
  ASSERT_EQ(errorLines(a->setAttrString(CString("opacity"), CString("0"), true)), std::vector<std::string>{});
  ASSERT_EQ(errorLines(a->setAttrString(CString("is-hidden"), CString("0"), true)), std::vector<std::string>{});
  update(tree);
  expectRect(b, {30, 0, 20, 80});  // opacity 0 keeps its place
}

TEST_F(CViewAreaTest, SizeSetDuringTheAreaUpdateIsHonouredInTheSameUpdate) {
  test::CViewTestTree tree;
  auto* probe = tree.add<CLayoutProbe>(tree.window, "test:layout-probe", "p", {{"placement", "top"}, {"height", "10"}});
  CView* below = tree.add(tree.window, "ui:view", "below", {{"placement", "top"}, {"height", "5"}});
  ASSERT_NE(probe, nullptr);
  probe->growTo = 30;
  ASSERT_EQ(errorLines(probe->setAttrString(CString("height"), CString("11"), true)), std::vector<std::string>{});
  update(tree);
  expectRect(probe, {0, 0, 100, 30});
  expectRect(below, {0, 30, 100, 5});
  EXPECT_FALSE(tree.window->getAreaGraph()->hasPendingUpdate());
}

TEST_F(CViewAreaTest, QueuesMeasureAndRedrawOnce) {
  test::CViewTestTree tree;
  auto* probe = tree.add<CLayoutProbe>(tree.window, "test:layout-probe", "p", {{"placement", "left"}});
  ASSERT_NE(probe, nullptr);
  update(tree);
  CViewAreaGraph* graph = tree.window->getAreaGraph();
  CArray<CViewArea*> drawn;
  graph->takeRedrawList(drawn);
  probe->measures = 0;
  graph->queueMeasure(&probe->getArea());
  graph->queueMeasure(&probe->getArea());
  update(tree);
  EXPECT_EQ(probe->measures, 1);

  graph->takeRedrawList(drawn);
  probe->invalidateRect(0, 0, 1e-6, 10);
  graph->takeRedrawList(drawn);
  EXPECT_EQ(drawn.count(), 0);
  EXPECT_TRUE(probe->getDirtyRects().isEmpty());
  probe->invalidateRect(1, 1, 2, 2);
  probe->invalidate();
  probe->invalidateRect(3, 3, 2, 2);
  graph->takeRedrawList(drawn);
  ASSERT_EQ(drawn.count(), 1);
  EXPECT_EQ(drawn[0], &probe->getArea());
  graph->takeRedrawList(drawn);
  EXPECT_EQ(drawn.count(), 0);  // a new list started
}

} // namespace
} // namespace orv

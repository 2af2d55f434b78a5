// The box layout: docking in child order, sizes and their grammar, borders,
// compact sizes measured bottom-up, "match", the root's size and scale,
// clipping levels, z-index, incremental updates and the redraw queue, the
// pixel setters and scrolling.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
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

TEST_F(CViewAreaTest, ZIndexFollowsAParentThatChangesLater) {
  test::CViewTestTree tree;
  CView* parent = tree.add(tree.window, "ui:view", "parent", {{"z-index", "300"}});
  CView* child = tree.add(parent, "ui:view", "child");
  CView* grandchild = tree.add(child, "ui:view", "grandchild");
  CView* own = tree.add(parent, "ui:view", "own", {{"z-index", "5"}});
  ASSERT_EQ(errorLines(parent->setAttrString(CString("z-index"), CString("topmost 2"), true)), std::vector<std::string>{});
  EXPECT_EQ(child->getZIndex(), 1000002);
  EXPECT_EQ(grandchild->getZIndex(), 1000002);
  EXPECT_EQ(own->getZIndex(), 5) << "a z-index of its own stays";
  // Cleared: the view follows its parent again.
  ASSERT_EQ(errorLines(own->setAttrString(CString("z-index"), CString(""), true)), std::vector<std::string>{});
  EXPECT_EQ(own->getZIndex(), 1000002);
  ASSERT_EQ(errorLines(parent->setAttrString(CString("z-index"), CString("40"), true)), std::vector<std::string>{});
  EXPECT_EQ(own->getZIndex(), 40);
  EXPECT_EQ(grandchild->getZIndex(), 40);
}

TEST_F(CViewAreaTest, PixelSettersQueueTheAreaAndRefuseNonFiniteValues) {
  using Setter = bool (CViewArea::*)(double) noexcept;
  struct Case {
    const char* name;
    Setter set;
    CViewRect expected;  // after set(7)
  } cases[] = {
      {"width", &CViewArea::setWidthPixels, {3, 4, 7, 20}},
      {"height", &CViewArea::setHeightPixels, {3, 4, 10, 7}},
      {"left", &CViewArea::setOuterBorderLeft, {7, 4, 10, 20}},
      {"top", &CViewArea::setOuterBorderTop, {3, 7, 10, 20}},
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    tree.window->getArea().setScale(2.0, 1.0);
    CView* v = tree.add(tree.window, "ui:view", "v",
                        {{"placement", "overlay"}, {"outer-border", "L1.5 T2"}, {"compact-width", "5"}, {"compact-height", "10"}});
    update(tree);
    expectRect(v, {3, 4, 10, 20});
    EXPECT_TRUE((v->getArea().*c.set)(7)) << c.name;
    EXPECT_TRUE(tree.window->getAreaGraph()->hasPendingUpdate()) << c.name;
    update(tree);
    expectRect(v, c.expected);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()})
      EXPECT_FALSE((v->getArea().*c.set)(bad)) << c.name;
    EXPECT_FALSE(tree.window->getAreaGraph()->hasPendingUpdate()) << c.name;
    tree.window->getAreaGraph()->queueChanged(&tree.window->getArea());
    update(tree);
    expectRect(v, c.expected);
  }
}

TEST_F(CViewAreaTest, KnobLabelCaptionsLandOnTheirCircle) {
  // A labels overlay over a knob; each caption is placed by its left and
  // top outer border so that its centre lies at radius R x S from the
  // knob's centre, at angle theta.
  const double kScale = 2.0, kRadius = 38.5;
  test::CViewTestTree tree;
  tree.window->getArea().setScale(kScale, 1.0);
  CView* knob = tree.add(tree.window, "ui:view", "knob",
                         {{"placement", "overlay"}, {"outer-border", "L3.3 T5.1"}, {"width", "37"}, {"height", "37"}});
  CView* labels = tree.add(knob, "ui:view", "labels", {{"placement", "overlay"}, {"outer-border", "L-20 T-20"},
                                                      {"width", "77"}, {"height", "77"}});
  const int kCount = 7;
  std::vector<CView*> captions;
  for (int i = 0; i < kCount; ++i)
    captions.push_back(tree.add(labels, "ui:view", ("label" + std::to_string(i)).c_str(),
                                {{"placement", "overlay"}, {"compact-width", std::to_string(6 + i * 1.3)},
                                 {"compact-height", "4.5"}}));
  update(tree);
  auto q = [](double v) { return std::round(v * 128.0) / 128.0; };
  const CViewRect& k = knob->getArea().getRect();
  const CViewRect& l = labels->getArea().getRect();
  const double cx = q(k.x + k.width * 0.5 - l.x), cy = q(k.y + k.height * 0.5 - l.y);
  for (int i = 0; i < kCount; ++i) {
    const double theta = (0.15 + 0.7 * double(i) / (kCount - 1)) * 2.0 * std::numbers::pi - std::numbers::pi / 2.0;
    const CViewArea& a = captions[i]->getArea();
    const double wc = a.measuredWidth, hc = a.measuredHeight;
    const double dx = std::round(q(std::cos(theta) * kRadius * kScale + wc * 0.5));
    const double dy = std::round(q(std::sin(theta) * kRadius * kScale + hc * 0.5));
    ASSERT_TRUE(captions[i]->getArea().setOuterBorderLeft(std::round(cx) - dx));
    ASSERT_TRUE(captions[i]->getArea().setOuterBorderTop(std::round(cy) - dy));
  }
  update(tree);
  for (int i = 0; i < kCount; ++i) {
    const double theta = (0.15 + 0.7 * double(i) / (kCount - 1)) * 2.0 * std::numbers::pi - std::numbers::pi / 2.0;
    const CViewRect& r = captions[i]->getArea().getRect();
    const double centreX = r.x + r.width * 0.5 - l.x, centreY = r.y + r.height * 0.5 - l.y;
    EXPECT_NEAR(centreX, cx - std::cos(theta) * kRadius * kScale, 1.0) << i;
    EXPECT_NEAR(centreY, cy - std::sin(theta) * kRadius * kScale, 1.0) << i;
  }
}

TEST_F(CViewAreaTest, ScrollRatiosFollowTheContent) {
  struct Case {
    double contentHeight;  // units, at scale 1
    const char* offsetY;
    double ratio;
    double offset;
  } cases[] = {
      {100, "0", 0.5, 0},          // ratio = visible / content
      {100, "0.3", 0.5, 0.3},
      {100, "0.8", 0.5, 0.5},      // above 1 - ratio: pulled back
      {50.5, "0.2", 1.0, 0},       // 1 % taller: no scrolling
      {40, "0.5", 1.0, 0},         // smaller: fits
      {400, "0.99", 0.125, 0.875},
      {100, "50%", 0.5, 0.5},      // a fraction of the content
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    CView* list = tree.add(tree.window, "ui:view", "list",
                           {{"placement", "top"}, {"height", "50"}, {"is-scrollable", "1"}, {"offset-y", c.offsetY}});
    CView* rows = tree.add(list, "ui:view", "rows",
                           {{"placement", "top"}, {"compact-height", std::to_string(c.contentHeight)}});
    CView* bar = tree.add(list, "ui:view", "bar", {{"placement", "scroller-v"}, {"width", "4"}});
    update(tree);
    const CViewArea& a = list->getArea();
    EXPECT_TRUE(a.hasScrollVariables());
    EXPECT_DOUBLE_EQ(a.ratioY, c.ratio) << c.contentHeight << " " << c.offsetY;
    EXPECT_DOUBLE_EQ(a.offsetY, c.offset) << c.contentHeight << " " << c.offsetY;
    EXPECT_DOUBLE_EQ(a.ratioX, 1.0);
    // The children move by -offset x content; the scroller stays.
    EXPECT_NEAR(rows->getArea().getRect().y, -c.offset * std::max(c.contentHeight, 0.0), 1e-9) << c.contentHeight;
    expectRect(bar, {96, 0, 4, 50});
  }
}

TEST_F(CViewAreaTest, MinRatioAndScrollingAtTheNextUpdate) {
  test::CViewTestTree tree;
  CView* list = tree.add(tree.window, "ui:view", "list",
                         {{"placement", "full"}, {"is-scrollable", "1"}, {"inner-border", "T2 B2"}, {"min-ratio-y", "0.25"}});
  CView* rows = tree.add(list, "ui:view", "rows", {{"placement", "top"}, {"compact-height", "796"}});
  update(tree);
  const CViewArea& a = list->getArea();
  EXPECT_DOUBLE_EQ(a.minRatioY, 0.25);
  EXPECT_DOUBLE_EQ(a.ratioY, 0.25) << "80 / 800 is below the floor";
  ASSERT_EQ(errorLines(list->setAttrString(CString("offset-y"), CString("0.5"), true)), std::vector<std::string>{});
  expectRect(rows, {0, 2, 100, 796});
  update(tree);
  EXPECT_DOUBLE_EQ(a.offsetY, 0.5);
  expectRect(rows, {0, 2 - 400, 100, 796});
  // The floors are clamped to 0.0001 .. 1; bad text keeps the old value.
  for (const auto& [text, expected] : std::vector<std::pair<const char*, double>>{
           {"0", 0.0001}, {"-3", 0.0001}, {"7", 1.0}, {"", 0.0001}, {"0.5", 0.5}}) {
    ASSERT_EQ(errorLines(list->setAttrString(CString("min-ratio-x"), CString(text), true)), std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(a.minRatioX, expected) << text;
  }
  for (const char* bad : {"nan", "inf", "x"}) {
    EXPECT_FALSE(errorLines(list->setAttrString(CString("min-ratio-x"), CString(bad), true)).empty()) << bad;
    EXPECT_FALSE(errorLines(list->setAttrString(CString("offset-y"), CString(bad), true)).empty()) << bad;
  }
  EXPECT_DOUBLE_EQ(a.minRatioX, 0.5);
  update(tree);
  EXPECT_DOUBLE_EQ(a.offsetY, 0.5);
}

TEST_F(CViewAreaTest, OffsetsShiftViewsThatDoNotScroll) {
  struct Case {
    const char* x;
    const char* y;
    CViewRect expected;
  } cases[] = {
      {"3", "-2", {10 + 6, 5 - 4, 20, 10}},    // units, at scale 2
      {"50%", "10%", {10 + 10, 5 + 1, 20, 10}}, // of its own size
      {"", "", {10, 5, 20, 10}},
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    tree.window->getArea().setScale(2.0, 1.0);
    CView* v = tree.add(tree.window, "ui:view", "v",
                        {{"placement", "overlay"}, {"outer-border", "L5 T2.5"}, {"width", "10"}, {"height", "5"},
                         {"offset-x", c.x}, {"offset-y", c.y}});
    update(tree);
    EXPECT_FALSE(v->getArea().hasScrollVariables());
    expectRect(v, c.expected);
  }
}

} // namespace
} // namespace orv

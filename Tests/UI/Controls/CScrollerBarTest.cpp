// The scroller bar on a scrollable view of the recording sink: the model
// (offset, ratio, the drawn thumb), its synchronisation with the view and
// the parameters, snapshots, and the input on the virtual clock with a
// 25-ms scroll timer fired by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Core/CAttrMap.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Other/CImageLayerData.h"
#include "UI/CUIParam.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/CUpdateTimer.h"
#include "UI/Controls/CScrollerBar.h"

namespace orv {
namespace {

using test::errorLines;
using Attrs = test::CViewTestTree::Attrs;
using Mode = CScrollerBar::ERatioMode;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("scroller"));

constexpr double kEps = 1e-9;
// The bar's left edge in the window: the list is 400 x 400 at the origin
// and its vertical scroller 10 pixels wide on its right.
constexpr double kBarX = 390.0;

// The shipped values of every scroll container.
const Attrs kShipped = {{"scroll-step-size", "0.1"},
                        {"scroll-frame-size", "0.9"},
                        {"scroll-fast-fps", "8"},
                        {"scroll-hold-time", "0.2"},
                        {"scroll-screens-per-second", "4"},
                        {"scroll-timer", ".scroll-timer"}};

Attrs merged(Attrs base, const Attrs& extra) {
  for (const auto& [k, v] : extra) {
    bool found = false;
    for (auto& a : base)
      if (a.first == k) {
        a.second = v;
        found = true;
      }
    if (!found)
      base.push_back({k, v});
  }
  return base;
}

std::string num(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

class CScrollerBarTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"ui:ui-param", &CUIParam::create, &CUIParam::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
    tree.reset();
    tree = std::make_unique<test::CViewTestTree>();
    tree->place(tree->window, {0, 0, 500, 500});
  }
  void TearDown() override {
    tree.reset();
    test::CViewTestFixture::TearDown();
  }

  // A scrollable list 400 x 400 at the origin whose content nothing
  // measures (its ratio is what it is told), with a vertical scroller
  // container ("scroller-v", 10 wide, "scrolled-view" "^") holding the bar,
  // its 25-ms timer and, with params, its offset and ratio parameters.
  CScrollerBar* make(const Attrs& barAttrs = {}, bool params = false, const Attrs& listAttrs = {}) {
    list = tree->add(tree->window, "ui:view", "list", merged({{"is-scrollable", "true"}}, listAttrs));
    tree->place(list, {0, 0, 400, 400});
    container = tree->add(list, "ui:view", "scroller-v",
                          {{"placement", "scroller-v"}, {"width", "10"}, {"scrolled-view", "^"}});
    CObject* made = nullptr;
    EXPECT_EQ(errorLines(container->addChild(made, CString("ui:scroller-bar"), CString("bar"), false)),
              std::vector<std::string>{});
    bar = dynamic_cast<CScrollerBar*>(made);
    if (bar == nullptr)
      return nullptr;
    for (const auto& [k, v] : merged(merged({{"placement", "full"}, {"is-vertical", "true"}}, kShipped), barAttrs))
      EXPECT_EQ(bar->setAttrStringFromDataSet(CString(k.c_str()), CString(v.c_str()), false), nullptr);
    EXPECT_EQ(errorLines(bar->init()), std::vector<std::string>{});
    timer = tree->add<CUpdateTimer>(bar, "ui:update-timer", "scroll-timer", {{"fps", "40"}});
    if (params) {
      const Attrs simple = {{"is-simple-attr", "true"}, {"simple-min-value", "0"}, {"simple-max-value", "1"}};
      offsetParam = tree->add<CUIParam>(bar, "ui:ui-param", "ui-param-offset", simple);
      ratioParam = tree->add<CUIParam>(bar, "ui:ui-param", "ui-param-ratio", simple);
    }
    EXPECT_EQ(errorLines(bar->postInit()), std::vector<std::string>{});
    EXPECT_EQ(errorLines(bar->initChilds()), std::vector<std::string>{});
    layout();
    return bar;
  }
  void layout() { EXPECT_EQ(errorLines(tree->window->updateLayout()), std::vector<std::string>{}); }
  // The list scrolled to offset with ratio, as its own layout would.
  void view(double offset, double ratio) {
    EXPECT_EQ(errorLines(list->setAttrDouble(CString("ratio-y"), ratio, true)), std::vector<std::string>{});
    EXPECT_EQ(errorLines(list->setAttrDouble(CString("offset-y"), offset, true)), std::vector<std::string>{});
    layout();
  }
  double listOffset() const { return list->getArea().offsetY; }
  double listRatio() const { return list->getArea().ratioY; }

  static CAttrMap event(const Attrs& fields) {
    CAttrMap data;
    for (const auto& [k, v] : fields)
      data.setFromString(CString(k.c_str()), CString(v.c_str()));
    return data;
  }
  std::vector<std::string> run(const char* name, const Attrs& fields = {}) {
    CAttrMap data = event(fields);
    return errorLines(bar->runEvent(CString(name), data));
  }
  // A mouse event at y along the bar (bar coordinates), the pointer there too.
  std::vector<std::string> mouse(const char* name, double y, const Attrs& extra = {}) {
    tree->sink.movePointer(kBarX + 5.0, y, false);
    return run(name, merged({{"x", "5"}, {"y", num(y)}}, extra));
  }
  // Ticks of the 25-ms timer between the clock's from and to, each in the
  // middle of its period; the times at which the offset changed.
  std::vector<double> tick(double from, double to) {
    std::vector<double> moves;
    for (double t = from + 0.0125; t < to; t += 0.025) {
      tree->sink.clock = t;
      const double before = bar->getOffset();
      EXPECT_EQ(errorLines(timer->fireTick()), std::vector<std::string>{});
      if (bar->getOffset() != before)
        moves.push_back(t);
    }
    return moves;
  }

  std::unique_ptr<test::CViewTestTree> tree;
  CView* list = nullptr;
  CView* container = nullptr;
  CScrollerBar* bar = nullptr;
  CUpdateTimer* timer = nullptr;
  CUIParam* offsetParam = nullptr;
  CUIParam* ratioParam = nullptr;
};

// ---------------------------------------------------------------- model

TEST_F(CScrollerBarTest, AShortRangeDrawsAFortyPixelThumbCentredOnItAndClampedToTheEnds) {
  ASSERT_NE(make({{"is-resizeable", "true"}}), nullptr);
  ASSERT_EQ(bar->getArea().getRect().height, 400.0);
  EXPECT_NEAR(bar->getMinThumbLength(), 0.1, kEps);
  // A centred zoom to ratio 0.05 from each view.
  const struct {
    double offset, ratio;
    double newOffset, thumbStart;
  } cases[] = {{0.0, 0.25, 0.1, 0.075}, {0.4, 0.25, 0.5, 0.475}, {0.0, 0.06, 0.005, 0.0}, {0.94, 0.06, 0.945, 0.9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    view(c.offset, c.ratio);
    ASSERT_EQ(errorLines(bar->setRatio(0.05, Mode::Centred, true)), std::vector<std::string>{});
    EXPECT_NEAR(bar->getRatio(), 0.05, kEps);
    EXPECT_NEAR(bar->getOffset(), c.newOffset, kEps);
    EXPECT_NEAR(bar->getThumbLength(), 0.1, kEps);
    EXPECT_NEAR(bar->getThumbStart(), c.thumbStart, kEps);
    // The body spans the thumb (the bar has no image set: no caps).
    const CIntRect body = bar->getPaintLayer(bar->getPieceLayer(0))->rect;
    EXPECT_EQ(body.y, std::lround(c.thumbStart * 400.0));
    EXPECT_EQ(body.height, 40);
    EXPECT_EQ(body.x, int32_t(kBarX));
    EXPECT_EQ(body.width, 10);
    const CScrollerBar::CZone& zone = bar->getZone(CScrollerBar::kZoneBody);
    EXPECT_NEAR(zone.y, c.thumbStart * 400.0, kEps);
    EXPECT_NEAR(zone.height, 40.0, kEps);
  }
  // A range of at least 40 pixels is drawn as it is.
  view(0.3, 0.25);
  EXPECT_NEAR(bar->getThumbStart(), 0.3, kEps);
  EXPECT_NEAR(bar->getThumbLength(), 0.25, kEps);
  // At total scale 2 the 40 units are 80 pixels of the 400.
  tree->window->getArea().setScale(2.0, 1.0);
  EXPECT_NEAR(bar->getMinThumbLength(), 0.2, kEps);
}

TEST_F(CScrollerBarTest, TheSameOffsetTwiceWritesNothingAndRedrawsNothing) {
  ASSERT_NE(make({}, true), nullptr);
  ASSERT_TRUE(bar->isUIParamActive());
  view(0.0, 0.25);
  ASSERT_EQ(errorLines(bar->setOffset(0.3, true, true)), std::vector<std::string>{});
  EXPECT_NEAR(listOffset(), 0.3, kEps);
  EXPECT_NEAR(offsetParam->getNormValue(0, -1)[0], 0.3, kEps);
  // Marks that a second write would overwrite.
  list->getArea().offsetY = 0.5;
  CElementRecord mark;
  mark[0] = 0.7;
  offsetParam->setNormValue(0, -1, mark);
  bar->clearDirty();
  list->clearDirty();
  ASSERT_EQ(errorLines(bar->setOffset(0.3, true, true)), std::vector<std::string>{});
  EXPECT_EQ(listOffset(), 0.5);
  EXPECT_NEAR(offsetParam->getNormValue(0, -1)[0], 0.7, kEps);
  EXPECT_FALSE(bar->isWholeDirty());
  EXPECT_TRUE(bar->getDirtyRects().isEmpty());
  EXPECT_FALSE(list->isWholeDirty());
  // A value that is no number changes nothing either.
  ASSERT_EQ(errorLines(bar->setOffset(std::nan(""), true, true)), std::vector<std::string>{});
  ASSERT_EQ(errorLines(bar->setRatio(std::nan(""), Mode::Centred, true)), std::vector<std::string>{});
  EXPECT_NEAR(bar->getOffset(), 0.3, kEps);
  EXPECT_NEAR(bar->getRatio(), 0.25, kEps);
}

TEST_F(CScrollerBarTest, AViewThatDoesNotScrollReadsZeroAndOneAndHidesTheContainer) {
  ASSERT_NE(make(), nullptr);
  view(0.3, 0.5);
  EXPECT_TRUE(container->isStateOn(CString("shown")));
  ASSERT_EQ(errorLines(list->setAttrString(CString("is-scrollable"), CString("false"), true)),
            std::vector<std::string>{});
  EXPECT_EQ(run("update-scroller"), std::vector<std::string>{});
  EXPECT_EQ(bar->getOffset(), 0.0);
  EXPECT_EQ(bar->getRatio(), 1.0);
  EXPECT_FALSE(container->isStateOn(CString("shown")));
}

TEST_F(CScrollerBarTest, RatiosAreKeptBetweenTheViewsMinimumAndOne) {
  ASSERT_NE(make({{"is-resizeable", "true"}}, false, {{"min-ratio-y", "0.2"}}), nullptr);
  view(0.0, 0.5);
  const struct {
    double asked;
    double ratio;
  } cases[] = {{0.1, 0.2}, {0.3, 0.3}, {1.5, 1.0}, {0.2, 0.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    ASSERT_EQ(errorLines(bar->setRatio(c.asked, Mode::Centred, true)), std::vector<std::string>{});
    EXPECT_NEAR(bar->getRatio(), c.ratio, kEps);
    EXPECT_NEAR(listRatio(), c.ratio, kEps);
  }
  // A resizeable bar's container is always shown, also at ratio 1.
  EXPECT_TRUE(container->isStateOn(CString("shown")));
}

TEST_F(CScrollerBarTest, ResizingKeepsTheFixedEdgeAndACentredZoomAtTheEndKeepsTheEndVisible) {
  ASSERT_NE(make({{"is-resizeable", "true"}}), nullptr);
  const struct {
    const char* what;
    double offset, ratio, asked;
    Mode mode;
    double newOffset, newRatio;
  } cases[] = {
      {"centred at the end", 0.8, 0.2, 0.4, Mode::Centred, 0.6, 0.4},
      {"centred in the middle", 0.4, 0.2, 0.3, Mode::Centred, 0.35, 0.3},
      {"start fixed", 0.4, 0.2, 0.3, Mode::StartFixed, 0.4, 0.3},
      {"start fixed, at most to the end", 0.7, 0.2, 0.5, Mode::StartFixed, 0.7, 0.3},
      {"end fixed", 0.4, 0.2, 0.3, Mode::EndFixed, 0.3, 0.3},
      {"end fixed, grows only as far as there is room", 0.05, 0.2, 0.4, Mode::EndFixed, 0.0, 0.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view(c.offset, c.ratio);
    ASSERT_NEAR(bar->getOffset(), c.offset, kEps);
    ASSERT_EQ(errorLines(bar->setRatio(c.asked, c.mode, true)), std::vector<std::string>{});
    EXPECT_NEAR(bar->getOffset(), c.newOffset, kEps);
    EXPECT_NEAR(bar->getRatio(), c.newRatio, kEps);
    EXPECT_NEAR(listOffset(), c.newOffset, kEps);
    EXPECT_NEAR(listRatio(), c.newRatio, kEps);
  }
}

TEST_F(CScrollerBarTest, TwoDoubleClicksWithSnapshotsReturnToTheFirstView) {
  ASSERT_NE(make({{"is-snapshots-enabled", "true"}}, true), nullptr);
  view(0.5, 0.2);
  const Attrs twice = {{"is-double-click", "true"}, {"button", "76"}};
  EXPECT_EQ(mouse("mouse-press", 50.0, twice), std::vector<std::string>{});
  EXPECT_EQ(mouse("mouse-release", 50.0), std::vector<std::string>{});
  layout();
  EXPECT_NEAR(listOffset(), 0.0, kEps);
  EXPECT_NEAR(listRatio(), 1.0, kEps);
  EXPECT_NEAR(bar->getRatio(), 1.0, kEps);
  EXPECT_NEAR(ratioParam->getNormValue(0, -1)[0], 1.0, kEps);
  EXPECT_EQ(mouse("mouse-press", 50.0, twice), std::vector<std::string>{});
  EXPECT_EQ(mouse("mouse-release", 50.0), std::vector<std::string>{});
  layout();
  EXPECT_NEAR(listOffset(), 0.5, kEps);
  EXPECT_NEAR(listRatio(), 0.2, kEps);
  EXPECT_NEAR(bar->getOffset(), 0.5, kEps);
  EXPECT_NEAR(bar->getRatio(), 0.2, kEps);
  EXPECT_NEAR(offsetParam->getNormValue(0, -1)[0], 0.5, kEps);
}

TEST_F(CScrollerBarTest, ParameterNoticesMoveTheViewUnlessTheyNameChangedElements) {
  ASSERT_NE(make({}, true), nullptr);
  view(0.1, 0.2);
  CElementRecord o, r;
  o[0] = 0.4;
  r[0] = 0.25;
  // The notices the parameters send are the ones under test: set quietly.
  ASSERT_EQ(errorLines(offsetParam->setLocalValue(o[0])), std::vector<std::string>{});
  ASSERT_EQ(errorLines(ratioParam->setLocalValue(r[0])), std::vector<std::string>{});
  view(0.1, 0.2);
  const struct {
    int32_t count;
    double offset, ratio;
  } cases[] = {{1, 0.1, 0.2}, {0, 0.4, 0.25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    CUIParamUpdateHandler::CSlotChange change;
    change.elementCount = c.count;
    change.param = offsetParam;
    ASSERT_EQ(errorLines(bar->uiParamSlotChanged(change)), std::vector<std::string>{});
    EXPECT_NEAR(listOffset(), c.offset, kEps);
    EXPECT_NEAR(listRatio(), c.ratio, kEps);
    EXPECT_NEAR(bar->getOffset(), c.offset, kEps);
    EXPECT_NEAR(bar->getRatio(), c.ratio, kEps);
  }
}

// ---------------------------------------------------------------- input

TEST_F(CScrollerBarTest, AHeldArrowStepsAtOnceThenEveryTickAfterTheHoldTime) {
  ASSERT_NE(make(), nullptr);
  ASSERT_EQ(timer->getInterval(), 25);
  view(0.2, 0.1);
  EXPECT_EQ(run("scroll-start", {{"delta", "1"}}), std::vector<std::string>{});
  // 0.1 screen at once.
  EXPECT_NEAR(bar->getOffset(), 0.21, kEps);
  EXPECT_NEAR(listOffset(), 0.21, kEps);
  EXPECT_TRUE(tick(0.0, 0.2).empty());
  // Then 0.1 screen at every tick: 4 screens in the next second.
  EXPECT_EQ(tick(0.2, 1.2).size(), 40u);
  EXPECT_NEAR(bar->getOffset(), 0.61, 1e-6);
  EXPECT_EQ(run("scroll-stop"), std::vector<std::string>{});
  EXPECT_TRUE(tick(1.2, 1.5).empty());
  // Backwards: every "delta" that is not above 0.
  for (const char* delta : {"-1", "0", "x"}) {
    SCOPED_TRACE(delta);
    const double before = bar->getOffset();
    tree->sink.clock = 2.0;
    EXPECT_EQ(run("scroll-start", {{"delta", delta}}), std::vector<std::string>{});
    EXPECT_NEAR(bar->getOffset(), before - 0.01, 1e-6);
    EXPECT_EQ(run("scroll-stop"), std::vector<std::string>{});
  }
}

TEST_F(CScrollerBarTest, APressOnTheFreePartPagesTowardsThePointerAndFollowsIt) {
  ASSERT_NE(make(), nullptr);
  view(0.5, 0.1);
  // The thumb lies at 200 .. 240; the press at 100 is before it.
  EXPECT_EQ(mouse("mouse-press", 100.0, {{"button", "76"}}), std::vector<std::string>{});
  EXPECT_EQ(bar->getDragZone(), -1);
  EXPECT_NEAR(bar->getOffset(), 0.41, kEps);
  // 8 pages a second after 0.2 s, until the range reaches the pointer at 0.25.
  const std::vector<double> moves = tick(0.0, 1.0);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_NEAR(moves[0], 0.2125, kEps);
  EXPECT_NEAR(moves[1], 0.3375, kEps);
  EXPECT_NEAR(bar->getOffset(), 0.23, kEps);
  EXPECT_TRUE(bar->isScrolling());
  // Past the thumb the direction reverses.
  EXPECT_EQ(mouse("mouse-move", 380.0, {{"button", "76"}}), std::vector<std::string>{});
  EXPECT_GT(bar->getScrollTickStep(), 0.0);
  EXPECT_NEAR(bar->getScrollTarget(), 0.95, kEps);
  EXPECT_EQ(tick(1.0, 1.5).size(), 4u);
  EXPECT_NEAR(bar->getOffset(), 0.59, 1e-6);
  EXPECT_EQ(mouse("mouse-release", 380.0), std::vector<std::string>{});
  EXPECT_FALSE(bar->isScrolling());
  EXPECT_TRUE(tick(1.5, 2.0).empty());
  // A right press never pages.
  EXPECT_EQ(mouse("mouse-press-r", 10.0, {{"button", "82"}}), std::vector<std::string>{});
  EXPECT_FALSE(bar->isScrolling());
  EXPECT_NEAR(bar->getOffset(), 0.59, 1e-6);
}

TEST_F(CScrollerBarTest, APageScrollWithoutARateMovesOnceAfterTheHoldTime) {
  ASSERT_NE(make({{"scroll-fast-fps", "0"}}), nullptr);
  view(0.5, 0.1);
  EXPECT_EQ(mouse("mouse-press", 390.0, {{"button", "76"}}), std::vector<std::string>{});
  EXPECT_NEAR(bar->getOffset(), 0.59, kEps);
  EXPECT_EQ(tick(0.0, 2.0).size(), 1u);
  EXPECT_NEAR(bar->getOffset(), 0.68, kEps);
}

TEST_F(CScrollerBarTest, TheWheelZoomsAResizeableBarAndScrollsAnyOther) {
  const struct {
    bool resizeable;
    double delta, offset, ratio;
  } cases[] = {{true, 1.0, 0.35, 0.3}, {true, -1.0, 0.45, 0.1}, {false, -1.0, 0.5, 0.2}, {false, 1.0, 0.3, 0.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.resizeable) + " " + num(c.delta));
    tree.reset();
    tree = std::make_unique<test::CViewTestTree>();
    tree->place(tree->window, {0, 0, 500, 500});
    ASSERT_NE(make({{"is-resizeable", c.resizeable ? "true" : "false"}}), nullptr);
    view(0.4, 0.2);
    EXPECT_EQ(mouse("mouse-wheel", 20.0, {{"delta", num(c.delta)}}), std::vector<std::string>{});
    EXPECT_NEAR(bar->getOffset(), c.offset, kEps);
    EXPECT_NEAR(bar->getRatio(), c.ratio, kEps);
    EXPECT_NEAR(listOffset(), c.offset, kEps);
  }
}

TEST_F(CScrollerBarTest, ADragStaysInsideTheRangeAndDropsTheMotionBeyondIt) {
  ASSERT_NE(make(), nullptr);
  view(0.1, 0.25);
  // The thumb lies at 40 .. 140.
  EXPECT_EQ(mouse("mouse-press", 90.0, {{"button", "76"}}), std::vector<std::string>{});
  ASSERT_EQ(bar->getDragZone(), CScrollerBar::kZoneBody);
  const struct {
    double y;
    double offset;
  } moves[] = {{130.0, 0.2}, {490.0, 0.75}, {700.0, 0.75}, {660.0, 0.65}, {-300.0, 0.0}, {-260.0, 0.1}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.y);
    EXPECT_EQ(mouse("mouse-move", m.y, {{"button", "76"}}), std::vector<std::string>{});
    EXPECT_NEAR(bar->getOffset(), m.offset, kEps);
    EXPECT_NEAR(listOffset(), m.offset, kEps);
  }
  EXPECT_EQ(mouse("mouse-release", -260.0), std::vector<std::string>{});
  EXPECT_EQ(bar->getDragZone(), -1);
  // Updates from the view are taken again.
  view(0.3, 0.25);
  EXPECT_NEAR(bar->getOffset(), 0.3, kEps);
}

TEST_F(CScrollerBarTest, ARightDragOnABarThatIsNotResizeableMovesLikeALeftDrag) {
  ASSERT_NE(make(), nullptr);
  view(0.1, 0.25);
  EXPECT_EQ(mouse("mouse-press-r", 90.0, {{"button", "82"}}), std::vector<std::string>{});
  EXPECT_EQ(mouse("mouse-move", 130.0, {{"button", "82"}}), std::vector<std::string>{});
  EXPECT_NEAR(bar->getOffset(), 0.2, kEps);
  EXPECT_NEAR(bar->getRatio(), 0.25, kEps);
  EXPECT_EQ(mouse("mouse-release-r", 130.0), std::vector<std::string>{});
  EXPECT_EQ(bar->getDragZone(), -1);
}

TEST_F(CScrollerBarTest, AReleaseAfterADragThatHidTheCursorShowsItAtTheDraggedZonesCentre) {
  ASSERT_NE(make(), nullptr);
  // Ratio 0.05 draws the thumb enlarged, so a body drag hides the cursor.
  view(0.5, 0.05);
  EXPECT_EQ(mouse("mouse-press", 200.0, {{"button", "76"}}), std::vector<std::string>{});
  ASSERT_EQ(bar->getDragZone(), CScrollerBar::kZoneBody);
  EXPECT_EQ(mouse("mouse-move", 240.0, {{"button", "76"}}), std::vector<std::string>{});
  EXPECT_EQ(tree->sink.hides, 1);
  const CScrollerBar::CZone zone = bar->getZone(CScrollerBar::kZoneBody);
  tree->sink.warps.clear();
  EXPECT_EQ(mouse("mouse-release", 240.0), std::vector<std::string>{});
  ASSERT_EQ(tree->sink.warps.size(), 1u);
  EXPECT_EQ(tree->sink.warps[0], CRecordingViewSink::numberText(kBarX + 5.0) + " " +
                                     CRecordingViewSink::numberText(zone.y + zone.height / 2.0));
  EXPECT_EQ(tree->sink.hides, 0);
}

TEST_F(CScrollerBarTest, HoverFollowsTheZonesAndPicksTheColourStates) {
  ASSERT_NE(make({{"is-resizeable", "true"}}), nullptr);
  view(0.25, 0.5);
  const struct {
    double y;
    int32_t piece;
  } cases[] = {{50.0, -1}, {150.0, CScrollerBar::kZoneBody}, {320.0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(mouse("mouse-move", c.y), std::vector<std::string>{});
    EXPECT_EQ(bar->getHoverPiece(), c.piece);
  }
  EXPECT_EQ(mouse("mouse-move", 150.0), std::vector<std::string>{});
  EXPECT_EQ(run("mouse-exit"), std::vector<std::string>{});
  EXPECT_EQ(bar->getHoverPiece(), -1);
}

TEST_F(CScrollerBarTest, InAPopupALeftButtonMoveWithoutAPressDragsUntilThePointerLeaves) {
  tree.reset();
  tree = std::make_unique<test::CViewTestTree>(std::vector<std::string>{}, Attrs{{"is-popup-window", "true"}});
  tree->place(tree->window, {0, 0, 500, 500});
  ASSERT_NE(make(), nullptr);
  view(0.1, 0.25);
  // The button went down before the popup opened: no press reaches the bar.
  EXPECT_EQ(mouse("mouse-move", 90.0, {{"button", "76"}}), std::vector<std::string>{});
  EXPECT_EQ(bar->getDragZone(), CScrollerBar::kZoneBody);
  EXPECT_FALSE(bar->isScrolling());
  EXPECT_EQ(mouse("mouse-move", 130.0, {{"button", "76"}}), std::vector<std::string>{});
  EXPECT_NEAR(bar->getOffset(), 0.2, kEps);
  // Such a drag never hides the cursor.
  EXPECT_EQ(tree->sink.hides, 0);
  EXPECT_EQ(run("mouse-exit"), std::vector<std::string>{});
  EXPECT_EQ(bar->getDragZone(), -1);
  // Without the button it is a hover.
  EXPECT_EQ(mouse("mouse-move", 90.0), std::vector<std::string>{});
  EXPECT_EQ(bar->getDragZone(), -1);
  EXPECT_EQ(bar->getHoverPiece(), CScrollerBar::kZoneBody);
}

TEST_F(CScrollerBarTest, TheRealRangeBandSpansTheTrueRangeInTheMiddleFifth) {
  ASSERT_NE(make({{"is-show-real-range", "true"}, {"is-resizeable", "true"}}), nullptr);
  view(0.0, 0.25);
  ASSERT_EQ(errorLines(bar->setRatio(0.05, Mode::Centred, true)), std::vector<std::string>{});
  ASSERT_GE(bar->getRealRangeLayer(), 0);
  const CIntRect band = bar->getPaintLayer(bar->getRealRangeLayer())->rect;
  EXPECT_EQ(band.y, 40);
  EXPECT_EQ(band.height, 20);
  EXPECT_EQ(band.x, int32_t(kBarX) + 4);
  EXPECT_EQ(band.width, 2);
  // The thumb over it is the enlarged one.
  EXPECT_EQ(bar->getPaintLayer(bar->getPieceLayer(0))->rect.y, 30);
}

// Five pieces 10 pixels across: body 4, end cap 3 and start cap 3 long,
// resize handles 10 long (grips of 6).
TEST_F(CScrollerBarTest, ThePiecesAndZonesOfAResizeableBarAndTheirDrags) {
  CObject* group = tree->add<CObject>(tree->shared, "core:object", "is");
  auto* set = group != nullptr ? tree->add<CImageSetObject>(group, "imageset", "bar") : nullptr;
  ASSERT_NE(set, nullptr);
  for (int h : {4, 3, 3, 10, 10}) {
    std::vector<uint32_t> block(size_t(10 * h), 0xFFFFFFFFu);
    CImageLayerData& d = set->set.addImage()->addLayer()->data;
    ASSERT_EQ(d.setPixels(10, h, 0, 0, 1.0, 0, 4, 255, block.data(), 32), nullptr);
  }
  set->set.names.set(CString("VBar"), 0, 4);
  ASSERT_NE(make({{"is-resizeable", "true"}, {"image-set", "is.bar"}, {"image-set-range", "VBar"}}), nullptr);
  view(0.25, 0.5);
  // The thumb spans 100 .. 300.
  auto layer = [&](int32_t piece) { return bar->getPaintLayer(bar->getPieceLayer(piece))->rect; };
  const struct {
    int32_t piece;
    int32_t y, height;
  } pieces[] = {{2, 100, 3}, {1, 297, 3}, {0, 103, 194}, {4, 100, 10}, {3, 290, 10}};
  for (const auto& p : pieces) {
    SCOPED_TRACE(p.piece);
    EXPECT_EQ(layer(p.piece).y, p.y);
    EXPECT_EQ(layer(p.piece).height, p.height);
  }
  const struct {
    int32_t zone;
    double y, height;
  } zones[] = {{CScrollerBar::kZoneStart, 100, 6}, {CScrollerBar::kZoneBody, 106, 188}, {CScrollerBar::kZoneEnd, 294, 6}};
  for (const auto& z : zones) {
    SCOPED_TRACE(z.zone);
    EXPECT_NEAR(bar->getZone(z.zone).y, z.y, kEps);
    EXPECT_NEAR(bar->getZone(z.zone).height, z.height, kEps);
  }
  // Hover names the zone under the pointer.
  EXPECT_EQ(mouse("mouse-move", 297.0), std::vector<std::string>{});
  EXPECT_EQ(bar->getHoverPiece(), CScrollerBar::kZoneEnd);
  // The end handle moves the end, the start handle the start.
  const struct {
    double press, to;
    double offset, ratio;
  } drags[] = {{297.0, 337.0, 0.25, 0.6}, {103.0, 63.0, 0.15, 0.7}, {200.0, 240.0, 0.25, 0.7}};
  for (const auto& d : drags) {
    SCOPED_TRACE(d.press);
    EXPECT_EQ(mouse("mouse-press", d.press, {{"button", "76"}}), std::vector<std::string>{});
    EXPECT_EQ(mouse("mouse-move", d.to, {{"button", "76"}}), std::vector<std::string>{});
    EXPECT_EQ(mouse("mouse-release", d.to), std::vector<std::string>{});
    EXPECT_NEAR(bar->getOffset(), d.offset, kEps);
    EXPECT_NEAR(bar->getRatio(), d.ratio, kEps);
    EXPECT_NEAR(listRatio(), d.ratio, kEps);
  }
  // A right drag on the body of a resizeable bar zooms: down narrows a vertical one.
  EXPECT_EQ(mouse("mouse-press-r", 200.0, {{"button", "82"}}), std::vector<std::string>{});
  EXPECT_EQ(mouse("mouse-move", 240.0, {{"button", "82"}}), std::vector<std::string>{});
  EXPECT_EQ(mouse("mouse-release-r", 240.0), std::vector<std::string>{});
  EXPECT_NEAR(bar->getRatio(), 0.6, kEps);
  EXPECT_NEAR(bar->getOffset(), 0.3, kEps);
}

TEST_F(CScrollerBarTest, TimedScrollingIsRefusedWithoutAPositiveStepSize) {
  for (const char* step : {"0", "-0.1", "", "fast"}) {
    SCOPED_TRACE(step);
    tree.reset();
    tree = std::make_unique<test::CViewTestTree>();
    tree->place(tree->window, {0, 0, 500, 500});
    ASSERT_NE(make({{"scroll-step-size", step}}), nullptr);
    view(0.5, 0.1);
    EXPECT_EQ(run("scroll-start", {{"delta", "1"}}), std::vector<std::string>{});
    EXPECT_FALSE(bar->isScrolling());
    EXPECT_EQ(mouse("mouse-press", 100.0, {{"button", "76"}}), std::vector<std::string>{});
    EXPECT_FALSE(bar->isScrolling());
    EXPECT_TRUE(tick(0.0, 1.0).empty());
    EXPECT_NEAR(bar->getOffset(), 0.5, kEps);
  }
}

} // namespace
} // namespace orv

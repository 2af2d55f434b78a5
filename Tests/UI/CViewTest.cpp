// The view chain: links to parent and root, the fixed class table, paint
// layer rectangles, borders, the disabled flag through the tree, hiding and
// the redraw queue.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Core/CClassInfo.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CViewClassTable.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("view"));

// Counts the disabled notices it gets.
class CDisabledProbe : public CView {
public:
  static CObject* create() { return new CDisabledProbe(); }
  void notifyDisabledChanged() override {
    ++notices;
    CView::notifyDisabledChanged();
  }
  int notices = 0;
};

// Asks for a redraw while it is being prepared.
class CPrepareProbe : public CView {
public:
  static CObject* create() { return new CPrepareProbe(); }
  bool prepareDraw() override {
    invalidate();
    return false;
  }
};

const CreatorTable kProbeRows[] = {
    {"test:disabled-probe", &CDisabledProbe::create, &CView::registerEvents},
    {"test:prepare-probe", &CPrepareProbe::create, &CView::registerEvents},
    {nullptr, nullptr, nullptr},
};

class CViewTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    ASSERT_EQ(CObject::registerCreators(kProbeRows), nullptr);
  }
};

template <size_t N>
std::set<std::string> names(const char* const (&list)[N]) {
  return std::set<std::string>(list, list + N);
}

TEST_F(CViewTest, AnswersExactlyTheClassTable) {
  test::CViewTestTree tree;
  for (const char* tag : {"ui:view", "ui:multichange-display-item"}) {
    CView* view = tree.add(tree.window, tag, "v");
    ASSERT_NE(view, nullptr) << tag;
    std::set<std::string> attrs;
    for (auto& entry : *view->getAttrHandlers())
      attrs.insert(str(entry.key));
    EXPECT_EQ(attrs, names(CViewClassTable::kAttributes)) << tag;
    std::set<std::string> plain, withData;
    for (auto& entry : view->getEventTable()->entries())
      (entry.value.takesData ? withData : plain).insert(str(entry.key));
    std::set<std::string> expectedData = names(CViewClassTable::kEventsWithData);
    expectedData.insert("release-child-bridged");
    EXPECT_EQ(plain, names(CViewClassTable::kEventsWithoutData)) << tag;
    EXPECT_EQ(withData, expectedData) << tag;
    for (const char* stored : CViewClassTable::kStored)
      EXPECT_EQ(view->getAttrHandlers()->lookup(CString(stored)), nullptr) << stored;
    view->destroy();
  }
}

TEST_F(CViewTest, LinksParentRootAndWindowOwner) {
  test::CViewTestTree tree;
  CView* child = tree.add(tree.window, "ui:view", "child");
  CView* grandchild = tree.add(child, "ui:view", "grandchild");
  CView* popupRoot = tree.add(child, "ui:view", "popup", {{"is-root-view", "1"}});
  CView* inPopup = tree.add(popupRoot, "ui:view", "row");
  ASSERT_NE(inPopup, nullptr);
  struct Case {
    CView* view;
    CView* parent;
    CView* root;
  } const cases[] = {
      {tree.window, nullptr, tree.window}, {child, tree.window, tree.window}, {grandchild, child, tree.window},
      {popupRoot, nullptr, popupRoot},     {inPopup, popupRoot, popupRoot},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.view->getParentView(), c.parent) << str(c.view->getFullName());
    EXPECT_EQ(c.view->getRootView(), c.root) << str(c.view->getFullName());
    EXPECT_EQ(c.view->getWindowOwner(), c.root) << str(c.view->getFullName());
    EXPECT_EQ(c.view->isRootView(), c.view == c.root) << str(c.view->getFullName());
  }
  EXPECT_NE(popupRoot->getAreaGraph(), tree.window->getAreaGraph());
  EXPECT_EQ(grandchild->getSink(), &tree.sink);
  EXPECT_EQ(inPopup->getSink(), nullptr) << "a window of its own, not open";
  // init made layers 0 and 1; the root's initChilds placed it and told its window.
  EXPECT_EQ(tree.window->getPaintLayerCount(), 2);
  EXPECT_EQ(tree.sink.windowEvents, (std::vector<std::string>{"update-window-bounds", "content-ready"}));
}

TEST_F(CViewTest, PaintLayerRectangles) {
  test::CViewTestTree tree;
  CView* view = tree.add(tree.window, "ui:view", "v", {{"spread", "2"}});
  tree.place(view, {20, 10, 40, 30});
  EXPECT_EQ(view->getPaintLayer(0)->rect, (CIntRect{20, 10, 40, 30}));
  EXPECT_EQ(view->getPaintLayer(1)->rect, (CIntRect{18, 8, 44, 34})) << "widened by spread";
  const int32_t layer = view->addPaintLayer();
  EXPECT_EQ(layer, 2);
  struct Case {
    const char* title;
    int32_t index;
    double x, y, w, h;
    CIntRect rect;
    CIntRect clipped;
  } const cases[] = {
      {"layer 0 is ignored", 0, 1, 1, 1, 1, {20, 10, 40, 30}, {20, 10, 40, 30}},
      {"layer 1 is ignored", 1, 1, 1, 1, 1, {18, 8, 44, 34}, {18, 8, 44, 34}},
      {"whole pixels", layer, 10.3, 5, 10, 10, {30, 15, 10, 10}, {30, 15, 10, 10}},
      {"1/128 grid first", layer, 10.4999, 0, 10, 10, {31, 10, 10, 10}, {31, 10, 10, 10}},
      {"partly outside", layer, 30, -5, 20, 10, {50, 5, 20, 10}, {50, 10, 10, 5}},
      {"disjoint", layer, 100, 0, 10, 10, {120, 10, 10, 10}, {120, 10, 0, 0}},
  };
  for (const Case& c : cases) {
    view->setPaintLayerRect(c.index, c.x, c.y, c.w, c.h);
    EXPECT_EQ(view->getPaintLayer(c.index)->rect, c.rect) << c.title;
    EXPECT_EQ(view->getPaintLayer(c.index)->clipped, c.clipped) << c.title;
  }
}

TEST_F(CViewTest, ParsesBorders) {
  test::CViewTestTree tree;
  CView* view = tree.add(tree.window, "ui:view", "v");
  struct Case {
    const char* text;
    double scale;
    double l, t, r, b;
  } const cases[] = {
      {"LT1 BR-1", 1, 1, 1, -1, -1},
      {"TB2", 1, 0, 2, 0, 2},
      {"LR6", 1, 6, 0, 6, 0},
      {"L6.0000 T45.0000", 2, 12, 90, 0, 0},
  };
  test::CLogCapture capture;
  for (const Case& c : cases) {
    tree.window->getArea().setScale(c.scale, c.scale);
    double l = 9, t = 9, r = 9, b = 9;
    EXPECT_TRUE(view->parseBorder(CString(c.text), l, t, r, b, false, true)) << c.text;
    EXPECT_EQ((std::vector<double>{l, t, r, b}), (std::vector<double>{c.l, c.t, c.r, c.b})) << c.text;
  }
  EXPECT_EQ(capture.count(), 0u);
  double l = 9, t = 9, r = 9, b = 9;
  EXPECT_FALSE(view->parseBorder(CString("Q3"), l, t, r, b, false, true));
  EXPECT_EQ((std::vector<double>{l, t, r, b}), (std::vector<double>{9, 9, 9, 9}));
  ASSERT_GE(capture.count(), 1u);
  EXPECT_EQ(capture.lines()[0], "Invalid border syntax: 'Q3' (1)");
  EXPECT_TRUE(capture.contains("ui.win.v")) << capture.text();

  // The attribute keeps the old border on malformed text.
  tree.window->getArea().setScale(1, 1);
  ASSERT_EQ(view->setAttrString(CString("outer-border"), CString("LT1 BR-1"), true), nullptr);
  ASSERT_EQ(view->setAttrString(CString("outer-border"), CString("L2 X"), true), nullptr);
  EXPECT_EQ(view->getArea().outerBorder, (CViewBorder{1, 1, -1, -1}));
  EXPECT_TRUE(capture.contains("Invalid border syntax: 'X' (1)"));
}

TEST_F(CViewTest, DisabledReachesTheSubtreeOnce) {
  test::CViewTestTree tree;
  auto* grandparent = tree.add<CDisabledProbe>(tree.window, "test:disabled-probe", "gp");
  auto* parent = tree.add<CDisabledProbe>(grandparent, "test:disabled-probe", "p");
  auto* grandchild = tree.add<CDisabledProbe>(parent, "test:disabled-probe", "gc");
  ASSERT_NE(grandchild, nullptr);
  ASSERT_EQ(grandparent->setAttrString(CString("is-disabled"), CString("1"), true), nullptr);
  EXPECT_TRUE(grandparent->isDisabled());
  EXPECT_FALSE(grandchild->isDisabled());
  EXPECT_TRUE(grandchild->isEffectivelyDisabled());
  EXPECT_EQ(errorLines(grandparent->setDisabled(true)), std::vector<std::string>{});
  EXPECT_EQ(grandparent->notices, 1) << "the same value again notifies nothing";
  EXPECT_EQ(grandchild->notices, 1);
  EXPECT_EQ(errorLines(grandparent->setDisabled(false)), std::vector<std::string>{});
  EXPECT_FALSE(grandchild->isEffectivelyDisabled());
  EXPECT_EQ(grandchild->notices, 2);
  // A view made under a disabled parent starts disabled.
  EXPECT_EQ(errorLines(parent->setDisabled(true)), std::vector<std::string>{});
  CView* late = tree.add(parent, "ui:view", "late");
  EXPECT_TRUE(late->isEffectivelyDisabled());
}

TEST_F(CViewTest, RedrawQueueAndHiding) {
  test::CViewTestTree tree;
  CView* view = tree.add(tree.window, "ui:view", "v");
  CViewAreaGraph* graph = tree.window->getAreaGraph();
  CArray<CViewArea*> redraws;
  graph->takeRedrawList(redraws);
  view->invalidate();
  graph->takeRedrawList(redraws);
  EXPECT_TRUE(redraws.isEmpty()) << "not placed yet";
  tree.sink.calls.clear();
  tree.place(view, {10, 10, 20, 20});
  EXPECT_EQ(tree.sink.calls, (std::vector<std::string>{"update ui.win.v 0 0 0 0 -> 10 10 20 20"}));
  graph->takeRedrawList(redraws);
  EXPECT_EQ(redraws.count(), 1);
  view->invalidate();
  view->invalidate();
  view->invalidateRect(1, 1, 2, 2);
  graph->takeRedrawList(redraws);
  ASSERT_EQ(redraws.count(), 1) << "each area once";
  EXPECT_TRUE(view->isWholeDirty());
  view->clearDirty();
  view->invalidateRect(1, 2, 3, 4);
  view->invalidateRect(1, 2, 0, 4);
  ASSERT_EQ(view->getDirtyRects().count(), 1);
  EXPECT_EQ(view->getDirtyRects()[0], (CViewRect{11, 12, 3, 4})) << "moved by the area's origin";

  tree.sink.calls.clear();
  ASSERT_EQ(view->setAttrString(CString("is-hidden"), CString("1"), true), nullptr);
  EXPECT_EQ(tree.sink.calls, (std::vector<std::string>{"drop ui.win.v 0 0 100 80"}));
  view->clearDirty();
  view->invalidate();
  EXPECT_FALSE(view->isWholeDirty()) << "hidden views do not redraw";

  tree.sink.calls.clear();
  view->destroy();
  EXPECT_EQ(tree.sink.calls, (std::vector<std::string>{"remove ui.win.v 10 10 20 20"}));

  // Mid-prepare, redraw requests are ignored.
  CView* probe = tree.add(tree.window, "test:prepare-probe", "probe");
  tree.place(probe, {0, 0, 5, 5});
  probe->clearDirty();
  graph->takeRedrawList(redraws);
  EXPECT_FALSE(probe->runPrepareDraw());
  EXPECT_FALSE(probe->getLastPrepareResult());
  EXPECT_EQ(probe->getPreparedPaint(), 1);
  EXPECT_FALSE(probe->isWholeDirty());
  graph->takeRedrawList(redraws);
  EXPECT_TRUE(redraws.isEmpty());
}

TEST_F(CViewTest, ReportsAreaChangesToListenersThatAsked) {
  test::CViewTestTree tree;
  auto* listener = tree.add<test::CEventProbe>(tree.ui, "test:event-probe", "listener");
  CView* view = tree.add(tree.window, "ui:view", "v");
  listener->listenObject(view->getFullName(), CString("view-area-update"), CString("ping"));
  tree.place(view, {1, 1, 5, 5});
  EXPECT_TRUE(listener->lines.empty()) << "not asked for";
  ASSERT_EQ(errorLines(view->runEvent(CString("request-view-area-updates"))), std::vector<std::string>{});
  tree.place(view, {2, 1, 5, 5});
  EXPECT_EQ(listener->lines, std::vector<std::string>{"ping event-name=view-area-update sender=ui.win.v"});
  tree.place(view, {2, 1, 5, 5});
  EXPECT_EQ(listener->lines.size(), 1u) << "an unchanged area sends nothing";
}

TEST_F(CViewTest, LayoutNumbersStayInRange) {
  test::CViewTestTree tree;
  // Offsets are scroll positions on a scrollable view (a shift elsewhere).
  CView* view = tree.add(tree.window, "ui:view", "v", {{"is-scrollable", "1"}});
  struct Case {
    const char* attr;
    const char* text;
    double CViewArea::*field;
    double expected;
  } const cases[] = {
      {"ratio-x", "0.25", &CViewArea::ratioX, 0.25},    {"offset-x", "0.9", &CViewArea::offsetX, 0.75},
      {"ratio-y", "0", &CViewArea::ratioY, 0.0001},     {"offset-y", "-1", &CViewArea::offsetY, 0.0},
      {"compact-width", "12", &CViewArea::compactWidth, 12}, {"compact-height", "-3", &CViewArea::compactHeight, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(errorLines(view->setAttrString(CString(c.attr), CString(c.text), true)), std::vector<std::string>{});
    EXPECT_EQ(view->getArea().*c.field, c.expected) << c.attr;
  }
  ASSERT_EQ(errorLines(view->setAttrString(CString("opacity"), CString("0.5"), true)), std::vector<std::string>{});
  const std::vector<std::string> lines = errorLines(view->setAttrString(CString("opacity"), CString("dim"), true));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Invalid value 'dim' of 'opacity'.");
  EXPECT_EQ(view->getOpacity(), 0.5) << "a bad value changes nothing";
}

} // namespace
} // namespace orv

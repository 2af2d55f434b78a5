// What makes a ruler lay out again: the stepping parameter's text over the
// attribute's table, the pointer entering and leaving, the maxed ruler's
// hover timer near its min/max read-outs (but not while a button is held).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CMinMax.h"
#include "UI/CUIParam.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CRuler.h"

namespace orv {
namespace {

using test::errorLines;
using Strings = std::vector<std::string>;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("rulerevents"));

class CRulerEventsTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"ui:min-max", &CMinMax::create, &CMinMax::registerEvents},
        {"ui:ui-param", &CUIParam::create, &CUIParam::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
  }

  // A ruler under "ui.win.meter" (200 x 14 at 20, 10); children made
  // between init and initChilds, as a data set makes them.
  CRuler* makeRuler(test::CViewTestTree& tree, const test::CViewTestTree::Attrs& extra, bool withSteppingParam,
                    bool withReadouts = false) {
    tree.place(tree.window, {0, 0, 300, 120});
    tree.add<CMinMax>(tree.ui, "ui:min-max", "range", {{"min", "-60"}, {"max", "6"}, {"scale-power", "1"}});
    tree.add(tree.window, "ui:view", "meter",
             {{"placement", "overlay"}, {"outer-border", "L20 T10"}, {"width", "200"}, {"height", "14"}});
    CObject* made = nullptr;
    EXPECT_EQ(errorLines(tree.window->addChild(made, CString("ui:ruler"), CString("ruler"), false)), Strings{});
    auto* ruler = dynamic_cast<CRuler*>(made);
    if (ruler == nullptr)
      return nullptr;
    test::CViewTestTree::Attrs attrs = {{"placement", "overlay"},
                                        {"outer-border", "L20 T24"},
                                        {"width", "200"},
                                        {"height", "30"},
                                        {"hairline-lengths", "4 5 6 8"},
                                        {"ruler-stepping", "0.5/1/3 1/3/6 3/6/12"},
                                        {"label-format", "%.0f"},
                                        {"label-size", "13"},
                                        {"ruler-size", "30"},
                                        {"min-max", "ui.range"},
                                        {"ruled-view", "ui.win.meter"},
                                        {"is-hide-overlapping-labels", "1"},
                                        {"is-show-labels", "1"}};
    attrs.insert(attrs.end(), extra.begin(), extra.end());
    for (const auto& [name, value] : attrs)
      EXPECT_EQ(errorLines(ruler->setAttrStringFromDataSet(CString(name.c_str()), CString(value.c_str()), false)),
                Strings{});
    EXPECT_EQ(errorLines(ruler->init()), Strings{});
    EXPECT_EQ(errorLines(ruler->postInit()), Strings{});
    if (withSteppingParam)
      tree.add<CUIParam>(ruler, "ui:ui-param", "ui-param-ruler-stepping", {{"is-simple-attr", "true"}});
    // The min/max read-outs: placed relative to the ruler, clipped by the window only.
    if (withReadouts)
      for (const char* name : {"rmin", "rmax"})
        tree.add(ruler, "ui:view", name,
                 {{"placement", "overlay"}, {"unclip-level", "-1"}, {"width", "10"}, {"height", "10"}});
    EXPECT_EQ(errorLines(ruler->initChilds()), Strings{});
    EXPECT_EQ(errorLines(tree.window->updateLayout()), Strings{});
    return ruler;
  }
  static bool pending(test::CViewTestTree& tree) { return tree.window->getAreaGraph()->hasPendingUpdate(); }
};

TEST_F(CRulerEventsTest, TheSteppingParameterReplacesTheTableUntilItsTextIsEmpty) {
  test::CViewTestTree tree;
  CRuler* ruler = makeRuler(tree, {}, true);
  ASSERT_NE(ruler, nullptr);
  auto* param = dynamic_cast<CUIParam*>(ruler->findChild(CString("ui-param-ruler-stepping")));
  ASSERT_NE(param, nullptr);
  ASSERT_EQ(ruler->getSlotParam(ruler->steppingSlot), param);
  struct Step {
    const char* text;
    int32_t entries;
    double coarse;  // the first entry's third step
    int32_t coarseMarks;
  } steps[] = {
      {"2/4/8", 1, 8, 7},  // -8 ... -56
      {"", 3, 3, 4},       // the attribute's table: 3/6/12 chosen
      {"2/4/8", 1, 8, 7},
      {"1/2/3/4", 3, 3, 4},  // not a table: the attribute's again
  };
  for (const Step& s : steps) {
    ASSERT_EQ(errorLines(param->setAttrString(CString("shared-attribute-value"), CString(s.text), true)), Strings{})
        << s.text;
    EXPECT_TRUE(pending(tree)) << s.text;
    EXPECT_EQ(errorLines(tree.window->updateLayout()), Strings{});
    ASSERT_EQ(ruler->scale.stepping.count(), s.entries) << s.text;
    EXPECT_DOUBLE_EQ(ruler->scale.stepping[0].step[2], s.coarse) << s.text;
    EXPECT_EQ(ruler->hairlines[2].count(), s.coarseMarks) << s.text;
  }
}

TEST_F(CRulerEventsTest, ThePointerShowsTheMinMaxReadouts) {
  {  // A plain ruler follows enter and exit.
    test::CViewTestTree tree;
    tree.add(tree.window, "ui:view", "rmin", {{"placement", "overlay"}, {"width", "10"}, {"height", "10"}});
    tree.add(tree.window, "ui:view", "rmax", {{"placement", "overlay"}, {"width", "10"}, {"height", "10"}});
    CRuler* ruler = makeRuler(tree, {{"readout-min", "ui.win.rmin"}, {"readout-max", "ui.win.rmax"}}, false);
    ASSERT_NE(ruler, nullptr);
    auto* rmax = dynamic_cast<CView*>(tree.ui->findObject(CString("ui.win.rmax")));
    ASSERT_NE(rmax, nullptr);
    EXPECT_DOUBLE_EQ(rmax->getOpacity(), 0.0);
    ASSERT_EQ(errorLines(ruler->runEvent(CString("mouse-enter"))), Strings{});
    EXPECT_TRUE(ruler->isHovered);
    EXPECT_TRUE(pending(tree));
    EXPECT_EQ(errorLines(tree.window->updateLayout()), Strings{});
    EXPECT_DOUBLE_EQ(rmax->getOpacity(), 1.0);
    // The maximum's read-out sits on the maximum's label box (13 wide, 6 left of x 219).
    EXPECT_DOUBLE_EQ(rmax->getArea().outerBorder.left, 213 - 20);
    EXPECT_DOUBLE_EQ(rmax->getArea().width.value, 13);
    ASSERT_EQ(errorLines(ruler->runEvent(CString("mouse-exit"))), Strings{});
    EXPECT_FALSE(ruler->isHovered);
    EXPECT_EQ(errorLines(tree.window->updateLayout()), Strings{});
    EXPECT_DOUBLE_EQ(rmax->getOpacity(), 0.0);
  }
  {  // A maxed ruler ignores them; its hover timer tests the pointer near the read-outs.
    test::CViewTestTree tree;
    auto* shared =
        dynamic_cast<CWindowSharedData*>(tree.addObject(tree.ui, "ui:window-shared-data", "window-shared-data"));
    ASSERT_NE(shared, nullptr);
    CRuler* ruler = makeRuler(tree,
                              {{"is-maxed", "1"},
                               {"readout-min", ".rmin"},
                               {"readout-max", ".rmax"},
                               {"maxed-readout-hover-threshold", "5"}},
                              false, true);
    ASSERT_NE(ruler, nullptr);
    ASSERT_EQ(errorLines(ruler->runEvent(CString("mouse-enter"))), Strings{});
    EXPECT_FALSE(ruler->isHovered);
    EXPECT_FALSE(pending(tree));
    // The read-outs stand where the layout put them; near is within 5
    // pixels of the minimum's.
    auto* rmin = dynamic_cast<CView*>(ruler->findChild(CString("rmin")));
    ASSERT_NE(rmin, nullptr);
    const CViewRect c = rmin->getArea().getClip();
    ASSERT_GT(c.width, 0);
    struct Case {
      double x, y;
      bool button;
      bool hovered;
    } cases[] = {
        {c.x + 1, c.y + 1, false, true},
        {c.x + c.width + 5, c.y, false, false},
        {c.x + c.width + 4.9, c.y + c.height + 4.9, false, true},
        {c.x - 5, c.y - 5, false, true},
        {c.x - 5.1, c.y, false, false},
        {c.x + 1, c.y + 1, true, false},  // a button held: nothing changes
        {c.x + 1, c.y + 1, false, true},
        {c.x + 100, c.y + 100, true, true},  // held: stays hovered
        {c.x + 100, c.y + 100, false, false},
    };
    tree.sink.isOpen = true;
    for (const Case& k : cases) {
      tree.sink.movePointer(k.x, k.y, false);
      shared->getHIDInfo().leftButton = k.button;
      ASSERT_EQ(errorLines(ruler->runEvent(CString("hover-update-timer"))), Strings{});
      EXPECT_EQ(ruler->isHovered, k.hovered) << k.x - c.x << " " << k.y - c.y << " " << k.button;
    }
  }
}

} // namespace
} // namespace orv

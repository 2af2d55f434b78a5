// The multi-change display on a knob of the knob fixture: showing and
// hiding with the controller's flag, its rows from the active groups, its
// placement inside the window and its own "offset-y".

#include "UI/Controls/CMultiChangeDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CKnobTestSupport.h"
#include "Platform/CMainLoop.h"
#include "Support/CScratchStores.h"

namespace orv::test {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("multichange"));

class CMultiChangeDisplayTest : public CKnobFixture {
protected:
  void SetUp() override {
    CKnobFixture::SetUp();
    tag("ui:multichange-display-item", &CView::create, &CView::registerEvents);
    make(root->findChild(CString("cvt")), "audio:cvt-real", "real1", {{"decimals", "1"}});
    CObject* row = make(ui, "core:object", "ui:multichange-display-item", {{"width", "60"}, {"height", "12"}});
    ui->addRuntimeTemplate(row, CString("ui:multichange-display-item"));
    // Three elements, the groups' values 10 apart.
    CParamFixture desc;
    desc.max = 100;
    desc.converter = "cvt.real1";
    desc.defaults = {0, 0, 0};
    desc.groups = {{1, 2, 3}, {11, 12, 13}, {21, 22, 23}};
    inform(bridge("delay-bridge", "plugin.delay"), desc);
  }
  CMultiChangeDisplay* display(CKnob* k) {
    return static_cast<CMultiChangeDisplay*>(k->findChild(CString("multichange-display")));
  }
  // The display's list of active groups.
  void groupsOf(CMultiChangeDisplay* d, const std::vector<const char*>& items) {
    CStringArray list;
    for (const char* i : items)
      list.add(CString(i));
    auto* values = static_cast<CValueList*>(d->findChild(CString("active-audio-groups")));
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->setValues(list), nullptr);
  }
  static CObject* items(CMultiChangeDisplay* d) { return d->findChild(CString("items")); }
  // Each row's "group-name=value", hidden rows marked.
  static std::vector<std::string> rows(CMultiChangeDisplay* d) {
    std::vector<std::string> out;
    CObject* box = items(d);
    for (int32_t i = 0; i < box->getChildCount(); ++i) {
      CObject* row = box->getChild(i);
      std::string line = str(row->getAttrString("group-name")) + "=" + str(row->getAttrString("value"));
      if (row->getAttrBool("is-hidden"))
        line += " hidden";
      out.push_back(line);
    }
    return out;
  }
  CUIParamController* controllerOf(CKnob* k) { return k->getController(); }
};

TEST_F(CMultiChangeDisplayTest, ShowAndHideSwitchTheStateAndTheControllerOnce) {
  CKnob* k = knob("a", line(1));
  CMultiChangeDisplay* d = display(k);
  ASSERT_NE(d, nullptr);
  struct Step {
    bool show;
    bool shown;
  } steps[] = {{false, false}, {true, true}, {true, true}, {false, false}, {false, false}, {true, true}};
  for (const Step& s : steps) {
    ASSERT_EQ(takeMessage(d->setShown(s.show)), "");
    EXPECT_EQ(d->isShown(), s.shown);
    EXPECT_EQ(d->isStateOn(CString("show")), s.shown);
    EXPECT_EQ(controllerOf(k)->isMultiChange(), s.shown);
  }
  ASSERT_EQ(takeMessage(d->setShown(false)), "");

  // Without its controller nothing happens, and rebuild makes no rows.
  auto* lone = static_cast<CMultiChangeDisplay*>(
      make(window, "ui:multichange-display", "lone", {{"owner-path", "^"}, {"ui-param-controller-path", "^nothing"}}));
  make(lone, "ui:view", "items", {});
  ASSERT_EQ(takeMessage(lone->setShown(true)), "");
  EXPECT_FALSE(lone->isShown());
  EXPECT_FALSE(lone->isStateOn(CString("show")));
  ASSERT_EQ(takeMessage(lone->rebuild()), "");
  EXPECT_EQ(items(lone)->getChildCount(), 0);
}

TEST_F(CMultiChangeDisplayTest, RowsFollowTheActiveGroups) {
  CKnob* k = knob("a", line(1));
  CMultiChangeDisplay* d = display(k);
  ASSERT_EQ(d->setAttrInt(CString("element"), 2, true), nullptr);
  groupsOf(d, {"LEFT;1", "RIGHT;2", "odd", "A;B;C"});
  ASSERT_EQ(takeMessage(d->rebuild()), "");
  EXPECT_EQ(items(d)->getChildCount(), 0) << "hidden: nothing is built";
  ASSERT_EQ(takeMessage(d->setShown(true)), "");
  ASSERT_EQ(takeMessage(d->rebuild()), "");
  EXPECT_EQ(rows(d), (std::vector<std::string>{"LEFT=3.0", "RIGHT=13.0"}))
      << "element 2 in groups 0 and 1; items without exactly one ';' are skipped";

  groupsOf(d, {"1;1", "2;2", "3;3"});
  ASSERT_EQ(takeMessage(d->rebuild()), "");
  EXPECT_EQ(rows(d), (std::vector<std::string>{"1=3.0", "2=13.0", "3=23.0"}));
  groupsOf(d, {"3;3"});
  ASSERT_EQ(takeMessage(d->rebuild()), "");
  EXPECT_EQ(rows(d), (std::vector<std::string>{"3=23.0", "2=13.0 hidden", "3=23.0 hidden"}))
      << "the surplus rows are hidden at once";
  plat::CMainLoop::instance().runPending();
  EXPECT_EQ(rows(d), (std::vector<std::string>{"3=23.0"})) << "and released through the event bridge";

  // Rows waiting for their release are not taken again.
  groupsOf(d, {"1;1", "2;2", "3;3"});
  ASSERT_EQ(takeMessage(d->rebuild()), "");
  groupsOf(d, {"1;1"});
  ASSERT_EQ(takeMessage(d->rebuild()), "");
  groupsOf(d, {"1;1", "2;2"});
  ASSERT_EQ(takeMessage(d->rebuild()), "");
  plat::CMainLoop::instance().runPending();
  EXPECT_EQ(rows(d), (std::vector<std::string>{"1=3.0", "2=13.0"}));

  // Without the row container rebuild fails with the lookup's message.
  items(d)->destroy();
  EXPECT_NE(takeMessage(d->rebuild()).find("Unable to find object"), std::string::npos);
}

TEST_F(CMultiChangeDisplayTest, ThePopOverIsCentredOverItsOwnerInsideTheWindow) {
  struct Case {
    double ownerX;
    double left;
  } cases[] = {{10, -10}, {700, -64}, {300, -40}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(CMultiChangeDisplay::placeLeft(120, 40, c.ownerX, 756), c.left) << c.ownerX;

  // The same through rebuild: a 40-unit owner at 700 in a window 756 wide.
  window->getArea().setRect(CViewRect{0, 0, 756, 300});
  window->getAreaGraph()->queueChanged(&window->getArea());
  CKnob* k = knob("a", line(1), {}, {}, CViewRect{700, 0, 40, 40});
  CMultiChangeDisplay* d = display(k);
  ASSERT_EQ(d->setAttrString(CString("placement"), CString("overlay"), true), nullptr);
  ASSERT_EQ(d->setAttrString(CString("width"), CString("120"), true), nullptr);
  ASSERT_EQ(d->setAttrString(CString("height"), CString("20"), true), nullptr);
  ASSERT_EQ(d->setAttrString(CString("offset-y"), CString("-50"), true), nullptr);
  groupsOf(d, {"LEFT;1"});
  ASSERT_EQ(takeMessage(d->setShown(true)), "");
  ASSERT_EQ(takeMessage(d->rebuild()), "");
  EXPECT_DOUBLE_EQ(d->getArea().outerBorder.left, -64);
  EXPECT_DOUBLE_EQ(d->getArea().outerBorder.top, -50);
}

TEST_F(CMultiChangeDisplayTest, ItsOffsetIsItsOwnAndScaledOnlyWhenPlaced) {
  window->getArea().setScale(2.0, 2.0);
  CKnob* k = knob("a", line(1));
  CMultiChangeDisplay* d = display(k);
  const double top = d->getArea().outerBorder.top;
  ASSERT_EQ(d->setAttrString(CString("offset-y"), CString("-50"), true), nullptr);
  EXPECT_DOUBLE_EQ(d->getOwnOffsetY(), -50);
  EXPECT_DOUBLE_EQ(d->getArea().outerBorder.top, top) << "the display does not move as a view would";
  groupsOf(d, {"LEFT;1"});
  ASSERT_EQ(takeMessage(d->setShown(true)), "");
  ASSERT_EQ(takeMessage(d->rebuild()), "");
  EXPECT_DOUBLE_EQ(d->getArea().outerBorder.top, -100) << "-50 at window scale 2";

  EXPECT_DOUBLE_EQ(d->getArea().offsetY, 0.0) << "the view's own offset is left alone";
  // On a plain view "offset-y" is its placement offset.
  CView* plain = static_cast<CView*>(make(window, "ui:view", "plain", {}));
  ASSERT_EQ(plain->setAttrString(CString("offset-y"), CString("-50"), true), nullptr);
  EXPECT_DOUBLE_EQ(plain->getArea().offsetY, -50.0);
}

} // namespace
} // namespace orv::test

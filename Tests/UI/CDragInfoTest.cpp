// The drag tracker on the recording sink: steps and limits, fine travel,
// program moves that are no travel, tablet mode, masters and the cursor.

#include "UI/CDragInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CGlobalSettings.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("draginfo"));

class CDragInfoTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    tree = std::make_unique<test::CViewTestTree>();
    settings = tree->add<CGlobalSettings>(tree->ui, "ui:global-settings", "global-settings");
    view = tree->add(tree->window, "ui:view", "v");
    ASSERT_NE(view, nullptr);
    tree->place(view, {10, 10, 40, 40});
    tree->sink.movePointer(300, 200, false);
  }
  void TearDown() override {
    tree.reset();
    test::CViewTestFixture::TearDown();
  }
  // A user's move by dx, dy.
  void move(double dx, double dy) { tree->sink.movePointer(tree->sink.pointerX + dx, tree->sink.pointerY + dy, false); }

  std::unique_ptr<test::CViewTestTree> tree;
  CGlobalSettings* settings = nullptr;
  CView* view = nullptr;
};

TEST_F(CDragInfoTest, LimitsHoldThePositionAsTheirKindSays) {
  enum Op { kStep, kRange, kReset };
  struct Step {
    Op op;
    double value;  // a step's travel, a range's maximum
    double dx, x;  // the step and position after it
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"sticky range -40..60",
       {{kStep, 55, 55, 55},
        {kRange, 60, 0, 55},
        {kStep, 10, 5, 60},
        {kStep, 10, 0, 60},
        {kStep, -10, 0, 60},   // the raw sum 65 is still beyond
        {kStep, -10, -10, 50}, // raw 55: applied in full
        {kStep, -100, -90, -40}}},
      {"plain limit after resetAtLimit at 75",
       {{kStep, 75, 75, 75}, {kReset, 0, 0, 75}, {kStep, 10, 10, 75}, {kStep, 10, 10, 75}, {kStep, -5, -5, 70}}},
      {"resetAtLimit at 0 is a minimum",
       {{kReset, 0, 0, 0}, {kStep, -10, -10, 0}, {kStep, 5, 5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDragInfo drag;
    ASSERT_EQ(drag.beginDrag(view, nullptr, false, false, false), nullptr);
    int n = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(n++);
      if (s.op == kRange) {
        drag.setAxisRange(-40, s.value);
        continue;
      }
      if (s.op == kReset) {
        drag.resetAtLimit();
        continue;
      }
      move(s.value, 3);
      drag.update(false, true);
      EXPECT_DOUBLE_EQ(drag.getItem().dx, s.dx);
      EXPECT_DOUBLE_EQ(drag.getItem().x, s.x);
      EXPECT_EQ(drag.getItem().dy, 3.0) << "the other axis is free";
    }
    drag.endDrag();
  }
}

TEST_F(CDragInfoTest, ShiftScalesOnlyTheTravelMadeWhileHeld) {
  CDragInfo drag;
  ASSERT_EQ(drag.beginDrag(view, nullptr, true, false, false), nullptr);
  const double fine = settings->shiftPrecision;
  move(0, -10);
  drag.update(false, true);
  move(0, -10);
  drag.update(true, true);
  EXPECT_DOUBLE_EQ(drag.getItem().y, -10 - 10 * fine);
  drag.update(false, true); // Shift released, no motion
  EXPECT_DOUBLE_EQ(drag.getItem().y, -10 - 10 * fine);
  move(0, -10);
  drag.update(false, true);
  EXPECT_DOUBLE_EQ(drag.getItem().y, -20 - 10 * fine);
  drag.endDrag();
}

TEST_F(CDragInfoTest, AMoveTheProgramMakesIsNoStep) {
  tree->sink.screenWidth = 1000;
  tree->sink.screenHeight = 800;
  struct Case {
    const char* name;
    void (*act)(CDragInfo&);
  } cases[] = {
      {"wrap", [](CDragInfo& d) { d.wrapCursor(); }},
      {"returnCursorToStart", [](CDragInfo& d) { d.returnCursorToStart(); }},
      {"setCursorPosition", [](CDragInfo& d) { d.setCursorPosition({0, 0, 20, 20}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree->sink.movePointer(300, 200, false);
    tree->sink.warps.clear();
    CDragInfo drag;
    ASSERT_EQ(drag.beginDrag(view, nullptr, false, true, false), nullptr);
    move(-260, 0); // 40: within 70 points of the left edge
    drag.update(false, true);
    c.act(drag);
    EXPECT_EQ(tree->sink.warps.size(), 1u) << "the pointer moved";
    drag.update(false, true);
    EXPECT_EQ(drag.getItem().dx, 0.0);
    EXPECT_EQ(drag.getItem().x, -260.0);
    move(5, 0);
    drag.update(false, true);
    EXPECT_EQ(drag.getItem().x, -255.0);
    drag.endDrag();
  }
  tree->sink.movePointer(40, 200, false);
  CDragInfo drag;
  ASSERT_EQ(drag.beginDrag(view, nullptr, false, true, false), nullptr);
  drag.wrapCursor();
  EXPECT_EQ(tree->sink.pointerX, 900) << "across by the width less 140";
  drag.endDrag();
}

TEST_F(CDragInfoTest, TabletModeNeverHidesWrapsOrMovesTheCursor) {
  ASSERT_EQ(settings->setAttrString(CString("tablet-mode"), CString("true"), true), nullptr);
  tree->sink.screenWidth = 1000;
  tree->sink.screenHeight = 800;
  tree->sink.movePointer(40, 200, false);
  CDragInfo drag;
  ASSERT_EQ(drag.beginDrag(view, nullptr, true, true, true), nullptr);
  move(0, -30);
  drag.update(false, true);
  drag.hideCursor();
  drag.wrapCursor();
  drag.returnCursorToStart();
  drag.setCursorPosition({0, 0, 10, 10});
  drag.endDrag();
  EXPECT_EQ(tree->sink.hides, 0);
  EXPECT_EQ(tree->sink.mismatches, 0);
  EXPECT_EQ(tree->sink.warps, std::vector<std::string>{});
}

TEST_F(CDragInfoTest, AFollowerCopiesItsMastersStepWithoutReadingThePointer) {
  CDragInfo master, follower;
  ASSERT_EQ(master.beginDrag(view, nullptr, true, true, true), nullptr);
  move(50, 50);
  ASSERT_EQ(follower.beginDrag(view, &master, true, false, false), nullptr);
  EXPECT_EQ(follower.startX, 300.0) << "the master's start point";
  EXPECT_EQ(follower.startY, 200.0);
  master.update(false, true);
  move(0, 1000); // the follower does not see this
  follower.update(false, true);
  EXPECT_EQ(follower.getItem().dy, 50.0);
  EXPECT_EQ(follower.getItem().y, 50.0);
  follower.endDrag();
  master.endDrag();
}

TEST_F(CDragInfoTest, EndDragShowsAHiddenCursorAndReturnsItWhenAsked) {
  struct Case {
    bool returnCursor;
    std::vector<std::string> warps;
  } cases[] = {{true, {"300 200"}}, {false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.returnCursor);
    tree->sink.movePointer(300, 200, false);
    tree->sink.warps.clear();
    CDragInfo drag;
    drag.endDrag(); // idle: nothing
    EXPECT_EQ(tree->sink.warps, std::vector<std::string>{});
    ASSERT_EQ(drag.beginDrag(view, nullptr, true, true, c.returnCursor), nullptr);
    EXPECT_EQ(tree->sink.hides, 0) << "hidden from the first move on";
    move(0, -40);
    drag.update(false, true);
    EXPECT_EQ(tree->sink.hides, 1);
    EXPECT_EQ(tree->sink.pointerInput.updateHandlers.count(), 1);
    drag.endDrag();
    EXPECT_EQ(tree->sink.hides, 0);
    EXPECT_EQ(tree->sink.mismatches, 0);
    EXPECT_EQ(tree->sink.warps, c.warps);
    EXPECT_EQ(tree->sink.pointerInput.updateHandlers.count(), 0);
    drag.endDrag();
    EXPECT_EQ(tree->sink.mismatches, 0) << "a second end shows nothing";
  }
}

TEST_F(CDragInfoTest, ATrackerDestroyedMidDragOnlyLeavesAndShowsTheCursor) {
  {
    CDragInfo drag;
    ASSERT_EQ(drag.beginDrag(view, nullptr, true, true, true), nullptr);
    move(0, -40);
    drag.update(false, true);
    ASSERT_EQ(tree->sink.pointerInput.updateHandlers.count(), 1);
  }
  EXPECT_EQ(tree->sink.pointerInput.updateHandlers.count(), 0);
  EXPECT_EQ(tree->sink.warps, std::vector<std::string>{}) << "never moves the pointer";
  EXPECT_EQ(tree->sink.hides, 0);
  EXPECT_EQ(tree->sink.mismatches, 0);
}

TEST_F(CDragInfoTest, LimitToAreaKeepsTheMovedRectangleTouching) {
  CDragInfo drag;
  ASSERT_EQ(drag.beginDrag(view, nullptr, false, false, false), nullptr);
  drag.limitToArea({0, 0, 100, 50}, {10, 10, 20, 20});
  move(500, -500);
  drag.update(false, true);
  EXPECT_EQ(drag.getItem().x, 90.0);
  EXPECT_EQ(drag.getItem().y, -30.0);
  drag.endDrag();
}

} // namespace
} // namespace orv

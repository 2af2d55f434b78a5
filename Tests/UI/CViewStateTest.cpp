// View states and view commands: hover from the mouse events, transitions
// on the view clock, the selector's commands with forwarded parameters, the
// toggle and shared-attribute forms, and targets that do not resolve.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CAppDataLocal.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"

namespace orv {
namespace {

using test::CEventProbe;
using test::errorLines;
using test::str;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("viewstate"));

class CViewStateTest : public test::CViewTestFixture {
protected:
  // Runs the view's state transitions at the clock time.
  static void advance(test::CViewTestTree& tree, CView* view, double clock) {
    tree.sink.clock = clock;
    bool running = false;
    EXPECT_EQ(errorLines(view->updateStateAnimations(running)), std::vector<std::string>{});
  }
};

TEST_F(CViewStateTest, MouseEnterSetsHoverAndRunsItsCommands) {
  test::CViewTestTree tree;
  auto* probe = tree.add<CEventProbe>(tree.ui, "test:event-probe", "probe");
  CView* view = tree.add(tree.window, "ui:view", "v");
  tree.add<CObject>(view, "ui:view-state", "hover", {{"draw-opacity", "0.5"}});
  tree.add<CObject>(view, "ui:view-command", "on-enter",
                    {{"on-event", "mouse-enter"}, {"run-event", "ping"}, {"run-event-target", "/ui.probe"}});
  tree.add<CObject>(view, "ui:view-command", "on-exit",
                    {{"on-event", "mouse-exit"}, {"run-event", "ping"}, {"run-event-target", "/ui.probe"},
                     {"run-event-params", "^params"}});
  CObject* params = tree.add<CObject>(view, "core:object", "params");
  tree.add<CObject>(params, "core:object", "p", {{"attr", "left"}, {"value", "1"}});

  ASSERT_EQ(errorLines(view->runEvent(CString("mouse-enter"))), std::vector<std::string>{});
  EXPECT_TRUE(view->isStateOn(CString("hover")));
  EXPECT_EQ(str(view->getCurrentStateName()), "hover");
  EXPECT_EQ(view->getDrawOpacity(), 0.5);
  EXPECT_EQ(probe->lines, std::vector<std::string>{"ping"});
  ASSERT_EQ(errorLines(view->runEvent(CString("mouse-exit"))), std::vector<std::string>{});
  EXPECT_FALSE(view->isStateOn(CString("hover")));
  EXPECT_EQ(view->getDrawOpacity(), 1.0) << "the value before the state";
  EXPECT_EQ(probe->lines, (std::vector<std::string>{"ping", "ping left=1"}));
  // Presses and releases run their commands; the wheel does nothing.
  CAttrMap none;
  EXPECT_EQ(errorLines(view->runEvent(CString("mouse-wheel"), none)), std::vector<std::string>{});
  EXPECT_EQ(probe->lines.size(), 2u);
}

TEST_F(CViewStateTest, StatesMoveRealValuesOnTheViewClock) {
  test::CViewTestTree tree;
  CView* view = tree.add(tree.window, "ui:view", "display", {{"opacity", "0.0"}, {"z-index", "3"}});
  tree.add<CObject>(view, "ui:view-state", "show",
                    {{"opacity", "1.0"}, {"duration", "0.2"}, {"morph-duration", "0.06"}, {"z-index", "7"}});
  EXPECT_EQ(view->getOpacity(), 0.0);
  tree.sink.clock = 10.0;
  ASSERT_EQ(errorLines(view->setState(CString("show"))), std::vector<std::string>{});
  EXPECT_EQ(view->getOpacity(), 0.0);
  EXPECT_EQ(view->getZIndex(), 7) << "integers switch at once";
  EXPECT_TRUE(view->isAnimating());
  tree.sink.clock = 10.03;
  EXPECT_NEAR(view->getMorphFraction(), 0.5, 1e-9);
  struct Step {
    double clock;
    double opacity;
  } const steps[] = {{10.1, 0.5}, {10.15, 0.75}, {10.2, 1.0}};
  for (const Step& s : steps) {
    advance(tree, view, s.clock);
    EXPECT_NEAR(view->getOpacity(), s.opacity, 1e-9) << s.clock;
    EXPECT_NEAR(view->getAttrDouble("opacity"), s.opacity, 1e-9) << s.clock;
  }
  EXPECT_FALSE(view->isAnimating());
  // Off again: back to the earlier values, over the same duration.
  ASSERT_EQ(errorLines(view->unsetState(CString("show"))), std::vector<std::string>{});
  EXPECT_EQ(view->getZIndex(), 3);
  advance(tree, view, 10.3);
  EXPECT_NEAR(view->getOpacity(), 0.5, 1e-9);
  advance(tree, view, 11.0);
  EXPECT_EQ(view->getOpacity(), 0.0);
  // On again halfway back: the earlier value stays the one to return to.
  ASSERT_EQ(errorLines(view->setState(CString("show"))), std::vector<std::string>{});
  advance(tree, view, 12.0);
  ASSERT_EQ(errorLines(view->unsetState(CString("show"))), std::vector<std::string>{});
  advance(tree, view, 12.1);
  ASSERT_EQ(errorLines(view->setState(CString("show"))), std::vector<std::string>{});
  advance(tree, view, 12.2);
  EXPECT_NEAR(view->getOpacity(), 0.75, 1e-9) << "from 0.5 towards 1";
  ASSERT_EQ(errorLines(view->unsetState(CString("show"))), std::vector<std::string>{});
  advance(tree, view, 13.0);
  EXPECT_EQ(view->getOpacity(), 0.0);
  // Immediately: no transition.
  ASSERT_EQ(errorLines(view->setState(CString("show"), true)), std::vector<std::string>{});
  EXPECT_EQ(view->getOpacity(), 1.0);
  EXPECT_FALSE(view->isAnimating());
  // A state without a child state is still on; nothing changes.
  ASSERT_EQ(errorLines(view->setState(CString("hover pressed"))), std::vector<std::string>{});
  EXPECT_TRUE(view->isStateOn(CString("pressed")));
  EXPECT_EQ(str(view->getCurrentStateName()), "pressed");
}

TEST_F(CViewStateTest, LaterStatesWinAndTheBaseComesBack) {
  test::CViewTestTree tree;
  CView* view = tree.add(tree.window, "ui:view", "v", {{"draw-opacity", "0.9"}});
  tree.add<CObject>(view, "ui:view-state", "a", {{"draw-opacity", "0.5"}});
  tree.add<CObject>(view, "ui:view-state", "b", {{"draw-opacity", "0.25"}});
  struct Step {
    const char* set;
    const char* unset;
    double drawOpacity;
  } const steps[] = {{"b", "", 0.25}, {"a", "", 0.25}, {"", "b", 0.5}, {"", "a", 0.9}};
  for (const Step& s : steps) {
    if (*s.set) {
      ASSERT_EQ(errorLines(view->setState(CString(s.set))), std::vector<std::string>{});
    }
    if (*s.unset) {
      ASSERT_EQ(errorLines(view->unsetState(CString(s.unset))), std::vector<std::string>{});
    }
    EXPECT_EQ(view->getDrawOpacity(), s.drawOpacity) << s.set << s.unset;
  }
}

TEST_F(CViewStateTest, SelectorCommandsForwardTheirParameters) {
  test::CViewTestTree tree;
  auto* selector = tree.add<CEventProbe>(tree.ui, "test:event-probe", "selector");
  CView* button = tree.add(tree.window, "ui:view", "button3");
  CObject* params = tree.add<CObject>(button, "core:object", "run-event-params");
  tree.add<CObject>(params, "core:object", "param", {{"attr", "index"}, {"value", "3"}});
  struct Row {
    const char* child;
    const char* onEvent;
    const char* runEvent;
  } const rows[] = {
      {"cmd-release", "mouse-release", "button-released"},
      {"cmd-cancel", "mouse-cancel-r", "button-cancelled-r"},
      {"cmd-press-r", "mouse-press-r", "button-pressed-r"},
      {"cmd-release-r", "mouse-release-r", "button-released-r"},
      {"cmd-enter", "mouse-enter", "button-enter"},
      {"cmd-exit", "mouse-exit", "button-exit"},
      {"cmd-xbutton", "mouse-xbutton-release", "button-xbutton"},
  };
  for (const Row& r : rows) {
    test::CViewTestTree::Attrs attrs = {{"on-event", r.onEvent},
                                        {"run-event", r.runEvent},
                                        {"run-event-target", str(selector->getFullName())},
                                        {"run-event-params", str(params->getFullName())}};
    if (std::string(r.child) == "cmd-xbutton")
      attrs.push_back({"run-event-forward-params", "xbutton"});
    tree.add<CObject>(button, "ui:view-command", r.child, attrs);
  }
  for (const Row& r : rows) {
    selector->lines.clear();
    CAttrMap data;
    data.setFromString(CString("xbutton"), CString("4"));
    data.setFromString(CString("x"), CString("12"));
    ASSERT_EQ(errorLines(button->runCommand(CString(r.onEvent), &data)), std::vector<std::string>{});
    const std::string expected =
        std::string(r.runEvent) + " index=3" + (std::string(r.child) == "cmd-xbutton" ? " xbutton=4" : "");
    EXPECT_EQ(selector->lines, std::vector<std::string>{expected}) << r.onEvent;
  }
  // Through the event itself.
  selector->lines.clear();
  CAttrMap press;
  ASSERT_EQ(errorLines(button->runEvent(CString("mouse-release"), press)), std::vector<std::string>{});
  EXPECT_EQ(selector->lines, std::vector<std::string>{"button-released index=3"});
}

TEST_F(CViewStateTest, ToggleResetAndMissingTargets) {
  test::CViewTestTree tree;
  auto* probe = tree.add<CEventProbe>(tree.ui, "test:event-probe", "probe");
  tree.add<CObject>(tree.ui, "core:shared-attribute", "fps",
                    {{"attribute", "value"}, {"storage-type", "local"}, {"def-value", "40"},
                     {"data-name", "view-test-fps"}});
  ASSERT_EQ(CAppDataLocal::instance().saveString(CString("view-test-fps"), CString("60"), nullptr), nullptr);
  CView* view = tree.add(tree.window, "ui:view", "v");
  tree.add<CObject>(view, "ui:view-command", "toggle", {{"on-event", "mouse-press"}, {"toggle-attr", "is-active"}});
  tree.add<CObject>(view, "ui:view-command", "reset", {{"on-event", "mouse-press"}, {"reset-shared-attr", "/ui.fps"}});
  tree.add<CObject>(view, "ui:view-command", "lost",
                    {{"on-event", "mouse-press"}, {"run-event", "ping"}, {"run-event-target", "/ui.nowhere"}});
  test::CLogCapture capture;
  CAttrMap data;
  ASSERT_EQ(errorLines(view->runEvent(CString("mouse-press"), data)), std::vector<std::string>{});
  EXPECT_TRUE(view->getAttrBool("is-active"));
  EXPECT_EQ(str(CAppDataLocal::instance().loadString(CString("view-test-fps"), CString("?"))), "40");
  EXPECT_TRUE(probe->lines.empty());
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"View command: run-event-target '/ui.nowhere' not found // ui.win.v.lost"});
  ASSERT_EQ(errorLines(view->runEvent(CString("mouse-press"), data)), std::vector<std::string>{});
  EXPECT_FALSE(view->getAttrBool("is-active"));
}

} // namespace
} // namespace orv

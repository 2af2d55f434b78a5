// Popups and the window through the sink: the toggle, results and their
// loops, the close handshake, error popups, the pointer and the cursor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"

namespace orv {
namespace {

using test::CEventProbe;
using test::errorLines;
using test::str;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("viewpopup"));

class CViewPopupTest : public test::CViewTestFixture {
protected:
  static CError* toggle(CView* view, const char* tag, bool alwaysCreate = false) {
    CAttrMap data;
    data.setFromString(CString("popup-tag"), CString(tag));
    if (alwaysCreate)
      data.entry(CString("is-popup-toggle-always-create")).setBool(true);
    return view->runEvent(CString("popup-toggle"), data);
  }
};

TEST_F(CViewPopupTest, ToggleOpensAndClosesThroughTheSink) {
  test::CViewTestTree tree;
  CView* view = tree.add(tree.window, "ui:view", "menu");
  tree.place(view, {10, 20, 30, 10});
  ASSERT_EQ(errorLines(toggle(view, "ui:popup-list")), std::vector<std::string>{});
  EXPECT_EQ(tree.sink.popups, std::vector<std::string>{"ui.win.menu ui:popup-list"});
  EXPECT_TRUE(view->isPopupOpen());
  EXPECT_EQ(str(view->getCurrentPopup()), "popup-ui:popup-list");
  ASSERT_EQ(errorLines(toggle(view, "ui:popup-list")), std::vector<std::string>{});
  EXPECT_EQ(tree.sink.closed, std::vector<std::string>{"popup-ui:popup-list"}) << "a second toggle closes";
  EXPECT_EQ(tree.sink.popups.size(), 1u);
  EXPECT_FALSE(view->isPopupOpen());
  ASSERT_EQ(errorLines(toggle(view, "ui:popup-list")), std::vector<std::string>{});
  ASSERT_EQ(errorLines(toggle(view, "ui:popup-other", true)), std::vector<std::string>{});
  EXPECT_EQ(tree.sink.closed.size(), 2u);
  EXPECT_EQ(tree.sink.popups.back(), "ui.win.menu ui:popup-other") << "always-create opens after closing";
  // The popup window closed by itself: the next toggle opens again.
  CAttrMap closed;
  closed.setFromString(CString("window"), view->getCurrentPopup());
  ASSERT_EQ(errorLines(view->runEvent(CString("popup-closed"), closed)), std::vector<std::string>{});
  ASSERT_EQ(errorLines(toggle(view, "ui:popup-list")), std::vector<std::string>{});
  EXPECT_EQ(tree.sink.popups.size(), 4u);
}

TEST_F(CViewPopupTest, ResultsForwardAndLoopsStop) {
  test::CViewTestTree tree;
  auto* target = tree.add<CEventProbe>(tree.ui, "test:event-probe", "target");
  CView* list = tree.add(tree.window, "ui:view", "list", {{"popup-result-target", "/ui.target"}});
  tree.add<CObject>(list, "ui:view-command", "cmd", {{"on-event", "popup-result"}, {"run-event", "ping"},
                                                      {"run-event-target", "/ui.target"},
                                                      {"run-event-forward-params", "index"}});
  CAttrMap result;
  result.setFromString(CString("index"), CString("2"));
  result.setFromString(CString("source"), CString("ui.popup"));
  ASSERT_EQ(errorLines(list->runEvent(CString("popup-result"), result)), std::vector<std::string>{});
  EXPECT_EQ(target->lines, (std::vector<std::string>{"ping index=2", "popup-result index=2 source=ui.win.list"}));
  EXPECT_EQ(tree.sink.windowEvents.back(), "popup-close");

  test::CLogCapture capture;
  target->lines.clear();
  result.setFromString(CString("source"), list->getFullName());
  ASSERT_EQ(errorLines(list->runEvent(CString("popup-result"), result)), std::vector<std::string>{});
  EXPECT_TRUE(target->lines.empty());
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"Infinite loop caused by popup-result-target"});

  // Two views that name each other stop too.
  capture.clear();
  CView* a = tree.add(tree.window, "ui:view", "a", {{"popup-result-target", "^b"}});
  tree.add(tree.window, "ui:view", "b", {{"popup-result-target", "^a"}});
  result.setFromString(CString("source"), CString("ui.popup"));
  ASSERT_EQ(errorLines(a->runEvent(CString("popup-result"), result)), std::vector<std::string>{});
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"Infinite loop caused by popup-result-target"});
}

TEST_F(CViewPopupTest, CloseHandshakeAndWindowEvents) {
  test::CViewTestTree tree;
  auto* closer = tree.add<CEventProbe>(tree.ui, "test:event-probe", "closer");
  CView* view = tree.add(tree.window, "ui:view", "v");
  CAttrMap ask;
  ask.setFromString(CString("queue-id"), CString("7"));
  ask.setFromString(CString("window-closer"), closer->getFullName());
  ASSERT_EQ(errorLines(view->runEvent(CString("pre-close-window"), ask)), std::vector<std::string>{});
  EXPECT_EQ(closer->lines, std::vector<std::string>{"confirm-close-window queue-id=7 window=ui.win.v"});
  ask.setFromString(CString("window-closer"), CString("ui.gone"));
  const std::vector<std::string> lines = errorLines(view->runEvent(CString("pre-close-window"), ask));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Window closer 'ui.gone' not found.");

  tree.sink.windowEvents.clear();
  ASSERT_EQ(errorLines(view->runEvent(CString("minimize-window"))), std::vector<std::string>{});
  ASSERT_EQ(errorLines(view->runEvent(CString("close-window"))), std::vector<std::string>{});
  ASSERT_EQ(errorLines(view->releaseKeyFocus()), std::vector<std::string>{});
  EXPECT_EQ(tree.sink.windowEvents, (std::vector<std::string>{"minimize-window", "close-window", "focus-lost"}));
}

TEST_F(CViewPopupTest, ErrorPopups) {
  test::CViewTestTree tree;
  CView* view = tree.add(tree.window, "ui:view", "v", {{"win-error-message-tag", "ui:win-error"}});
  EXPECT_FALSE(view->reportError(nullptr, CString("Load"), true));
  EXPECT_TRUE(tree.sink.popups.empty());
  EXPECT_TRUE(view->reportError(ORV_ERROR(nullptr, emptyString, "Broken preset."), CString("Load"), false));
  EXPECT_EQ(tree.sink.popups, std::vector<std::string>{"ui.win.v ui:win-error"});
  // Another error opens another popup, never closing the first.
  view->showErrorPopup(CString("Second."), CString(), false);
  EXPECT_EQ(tree.sink.popups.size(), 2u);
}

TEST_F(CViewPopupTest, PointerAndCursor) {
  test::CViewTestTree tree;
  CView* view = tree.add(tree.window, "ui:view", "v", {{"inner-border", "L2 T3"}});
  tree.place(view, {10, 20, 30, 10});
  struct Case {
    double px, py;
    bool inner;
    double x, y;
    bool inside;
  } const cases[] = {
      {15, 25, false, 5, 5, true},   {40.005, 30, false, 30.005, 10, true}, {41, 25, false, 31, 5, false},
      {15, 25, true, 3, 2, true},    {9, 25, false, -1, 5, false},
  };
  for (const Case& c : cases) {
    tree.sink.pointerX = c.px;
    tree.sink.pointerY = c.py;
    double x = 0, y = 0;
    EXPECT_EQ(view->getMousePos(x, y, c.inner), c.inside) << c.px;
    EXPECT_NEAR(x, c.x, 1e-9) << c.px;
    EXPECT_NEAR(y, c.y, 1e-9) << c.px;
  }
  tree.sink.isOpen = false;
  double x = 0, y = 0;
  EXPECT_FALSE(view->getPointerPosition(x, y));
  EXPECT_EQ((std::vector<double>{x, y}), (std::vector<double>{-1, -1}));

  tree.sink.windowEvents.clear();
  tree.window->getArea().setScale(2, 2);
  view->moveMouseCursor(30, 50);
  EXPECT_EQ(tree.sink.windowEvents,
            (std::vector<std::string>{"update-window-origin", "move-mouse-cursor x=15.0000 y=25.0000"}));

  test::CLogCapture capture;
  view->showCursor(false);
  view->showCursor(true);
  EXPECT_EQ(capture.count(), 0u);
  view->showCursor(true);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"ERROR: Number of cursor hide/show calls mismatch"});
}

} // namespace
} // namespace orv

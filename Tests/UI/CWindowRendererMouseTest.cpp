// The window's mouse routing on the headless display: which view receives
// presses, releases, cancels, moves and wheel turns; the one-button state
// machine, capture by intercepting views, drop-down popups, screenshots on
// double clicks, the hover cleared off the views, the auto click on the
// shared clock, the host's wheel, and program moves of the pointer told to
// the pointer handlers in order before the warp.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CStartTime.h"
#include "Platform/CClock.h"
#include "Platform/CHeadlessDisplay.h"
#include "Platform/CNativeWindowHeadless.h"
#include "Support/CLogCapture.h"
#include "Support/CJournalView.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "UI/CHIDInfoUpdateHandler.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("windowmouse"));

using Strings = std::vector<std::string>;
using Attrs = test::CDataSetBuilder::Attrs;
using test::errorLines;
using test::recorded;

// The clock the shared data reads while a test sets it.
uint64_t gFakeNanos = 0;
uint64_t fakeClock() { return gFakeNanos; }

constexpr int32_t kL = 'L';
constexpr int32_t kR = 'R';

class CWindowRendererMouseTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    test::registerWindowRenderer();
    ASSERT_TRUE(test::registerJournalViews());
    tree.emplace();
  }
  void TearDown() override {
    tree.reset();
    plat::CClock::setSource(nullptr);
    test::viewJournal().clear();
    test::CViewTestFixture::TearDown();
  }

  // The window "win" of 200 x 100 pixels with the views given.
  void open(const std::vector<std::string>& views, const Attrs& rootAttrs = {}, const Attrs& rendererAttrs = {},
            const std::vector<std::string>* rendererChildren = nullptr) {
    Attrs attrs{{"width", "200"}, {"height", "100"}};
    attrs.insert(attrs.end(), rootAttrs.begin(), rootAttrs.end());
    ASSERT_EQ(tree->load({tree->window("win", attrs, rendererAttrs, rendererChildren, views)}), Strings{});
    win = tree->renderer("ui.win");
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(win->isWindowOpen());
    shared = tree->sharedData();
    origin = *win->getActualPos();
  }
  std::string view(const std::string& name, const Attrs& attrs = {}, const std::vector<std::string>& children = {},
                   const char* tag = "test:journal-view") {
    return tree->b.child(tag, name, tree->b.element(attrs, children));
  }
  CView* at(const std::string& path) const { return tree->view(("ui.win." + path).c_str()); }
  // Gives the view its rectangle in window pixels and lays the window out.
  void place(const std::string& path, const CViewRect& rect) {
    CView* v = at(path);
    ASSERT_NE(v, nullptr) << path;
    v->getArea().setRect(rect);
    v->getRootView()->getAreaGraph()->queueChanged(&v->getArea());
    ASSERT_EQ(errorLines(v->getRootView()->updateLayout()), Strings{});
  }
  // A window event at (x, y) points from the window's corner.
  Strings run(CWindowRenderer* w, const char* event, double x, double y, const Attrs& more = {}) {
    CAttrMap data;
    data.entry(CString("x")).setReal(origin.x + x);
    data.entry(CString("y")).setReal(origin.y + y);
    for (const auto& [k, v] : more)
      data.setFromString(CString(k.c_str()), CString(v.c_str()));
    return errorLines(w->runEvent(CString(event), data));
  }
  Strings button(int32_t b, bool down, double x, double y, const Attrs& more = {}) {
    Attrs attrs{{"button", std::to_string(b)}, {"is-button-down", down ? "1" : "0"}};
    attrs.insert(attrs.end(), more.begin(), more.end());
    return run(win, "mouse-button", x, y, attrs);
  }
  Strings move(double x, double y, const Attrs& more = {}) { return run(win, "mouse-move", x, y, more); }
  // The shared data's clock at that many seconds since the library started.
  void setTime(double seconds) {
    plat::CClock::setSource(&fakeClock);
    gFakeNanos = CStartTime::nanos() + uint64_t(seconds * 1e9);
    shared->updateTime();
  }
  // Press and release events only, with the position.
  static Strings clicks() {
    return recorded({"x", "y"}, {"mouse-press", "mouse-press-r", "mouse-release", "mouse-release-r", "mouse-cancel",
                                 "mouse-cancel-r", "take-screenshot"});
  }

  std::optional<test::CWindowTestTree> tree;
  CWindowRenderer* win = nullptr;
  CWindowSharedData* shared = nullptr;
  CWindowRenderer::CPoint origin;
};

TEST_F(CWindowRendererMouseTest, AReleaseOffThePressedViewCancelsItAndReachesNoOther) {
  open({view("a"), view("b")});
  place("a", {10, 10, 40, 20});
  place("b", {100, 10, 40, 20});
  ASSERT_EQ(button(kL, true, 20, 15), Strings{});
  ASSERT_EQ(move(110, 15), Strings{});
  ASSERT_EQ(button(kL, false, 110, 15), Strings{});
  EXPECT_EQ(clicks(), (Strings{"a mouse-press x=10 y=5", "a mouse-cancel"}));
  EXPECT_EQ(shared->getPressedView(), nullptr);
  EXPECT_EQ(shared->getPressedButton(), CWindowSharedData::kNoButton);
  // The move went to the view under the pointer, which is hovered.
  EXPECT_EQ(recorded({"x", "y"}, {"mouse-move"}), Strings{"b mouse-move x=10 y=5"});
  EXPECT_TRUE(at("b")->isStateOn(CString("hover")));
}

TEST_F(CWindowRendererMouseTest, ARoutedPointerEventReadsTheWindowsPositionOnce) {
  open({view("a"), view("b")});
  place("a", {10, 10, 40, 20});
  place("b", {100, 10, 40, 20});
  auto* native = dynamic_cast<plat::CNativeWindowHeadless*>(win->getNativeWindow());
  ASSERT_NE(native, nullptr);
  struct Row {
    const char* name;
    std::function<Strings()> event;
  } const rows[] = {
      {"a move onto a view", [&] { return move(20, 15); }},
      {"a move onto another", [&] { return move(110, 15); }},
      {"a press", [&] { return button(kL, true, 110, 15); }},
      {"a drag off it", [&] { return move(20, 15); }},
      {"a release", [&] { return button(kL, false, 20, 15); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const int32_t before = native->positionReads();
    ASSERT_EQ(r.event(), Strings{});
    EXPECT_EQ(native->positionReads() - before, 1);
  }
  // The next event reads the window's new place.
  test::viewJournal().clear();
  native->setActualPosition(origin.x + 5, origin.y);
  ASSERT_EQ(move(20, 15), Strings{});
  EXPECT_EQ(recorded({"x", "y"}, {"mouse-move"}), Strings{"a mouse-move x=5 y=5"});
}

TEST_F(CWindowRendererMouseTest, RightClicksOfferTheKeyFocusExceptToTextViews) {
  open({view("knob", {{"is-focusable", "1"}}), view("text", {{"is-focusable", "1"}}, {}, "test:journal-text-view"),
        view("other", {{"is-focusable", "1"}})});
  place("knob", {0, 0, 50, 50});
  place("text", {60, 0, 50, 50});
  place("other", {120, 0, 50, 50});
  ASSERT_EQ(button(kR, true, 10, 10), Strings{});
  ASSERT_EQ(button(kR, false, 12, 11), Strings{});
  EXPECT_EQ(clicks(), (Strings{"knob mouse-press-r x=10 y=10", "knob mouse-release-r x=12 y=11"}));
  EXPECT_EQ(shared->getKeyFocusView(), at("knob"));
  EXPECT_EQ(shared->getPressWindow(), win);
  // A left click moves the focus; a right click on the text view leaves it.
  ASSERT_EQ(button(kL, true, 130, 10), Strings{});
  ASSERT_EQ(button(kL, false, 130, 10), Strings{});
  EXPECT_EQ(shared->getKeyFocusView(), at("other"));
  test::viewJournal().clear();
  ASSERT_EQ(button(kR, true, 70, 10), Strings{});
  ASSERT_EQ(button(kR, false, 70, 10), Strings{});
  EXPECT_EQ(clicks(), (Strings{"text mouse-press-r x=10 y=10", "text mouse-release-r x=10 y=10"}));
  EXPECT_EQ(shared->getKeyFocusView(), at("other"));
  // A simulated right click (a right press) ends with a left release, which
  // counts as the right one.
  test::viewJournal().clear();
  ASSERT_EQ(button(kR, true, 10, 10, {{"is-right-click-simulated", "1"}}), Strings{});
  ASSERT_EQ(button(kL, false, 10, 10), Strings{});
  EXPECT_EQ(clicks(), (Strings{"knob mouse-press-r x=10 y=10", "knob mouse-release-r x=10 y=10"}));
  EXPECT_EQ(shared->getPressedButton(), CWindowSharedData::kNoButton);
}

TEST_F(CWindowRendererMouseTest, OneButtonAtATime) {
  open({view("a")});
  place("a", {0, 0, 50, 50});
  struct Step {
    int32_t button;
    bool down;
    int32_t pressedAfter;
  };
  // Left while right is down: dropped, and so is its release; a release
  // with nothing down is dropped too.
  for (const Step& s : {Step{kR, true, kR}, Step{kL, true, kR}, Step{kL, false, kR}, Step{kR, false, '?'},
                        Step{kR, false, '?'}}) {
    ASSERT_EQ(button(s.button, s.down, 10, 10), Strings{});
    EXPECT_EQ(shared->getPressedButton(), s.pressedAfter) << s.button << " " << s.down;
  }
  EXPECT_EQ(clicks(), (Strings{"a mouse-press-r x=10 y=10", "a mouse-release-r x=10 y=10"}));
  // The same button pressed again counts as a fresh press.
  test::viewJournal().clear();
  ASSERT_EQ(button(kL, true, 10, 10), Strings{});
  ASSERT_EQ(button(kL, true, 11, 10), Strings{});
  ASSERT_EQ(button(kL, false, 12, 10), Strings{});
  EXPECT_EQ(clicks(), (Strings{"a mouse-press x=10 y=10", "a mouse-press x=11 y=10", "a mouse-release x=12 y=10"}));
}

TEST_F(CWindowRendererMouseTest, ExtraButtonsArriveAsXButtonEvents) {
  open({view("a")});
  place("a", {0, 0, 50, 50});
  // Back (X button 8) is button 3 with "xbutton" 2; forward (9) button 4 with 1.
  for (const auto& [b, x] : {std::pair{3, "2"}, std::pair{4, "1"}})
    for (const bool down : {true, false})
      ASSERT_EQ(run(win, "mouse-xbutton", 10, 10,
                    {{"button", std::to_string(b)}, {"is-button-down", down ? "1" : "0"}, {"xbutton", x}}),
                Strings{});
  EXPECT_EQ(recorded({"xbutton", "x"}),
            (Strings{"a mouse-xbutton-press xbutton=2 x=10", "a mouse-xbutton-release xbutton=2 x=10",
                     "a mouse-xbutton-press xbutton=1 x=10", "a mouse-xbutton-release xbutton=1 x=10"}));
  EXPECT_EQ(shared->getPressedButton(), CWindowSharedData::kNoButton);
}

TEST_F(CWindowRendererMouseTest, AnInterceptingViewCapturesThePointerUntilTheRelease) {
  open({view("c", {{"is-intercepting", "1"}}), view("b")});
  place("c", {10, 10, 40, 20});
  place("b", {100, 10, 40, 20});
  ASSERT_EQ(button(kL, true, 20, 15), Strings{});
  EXPECT_EQ(shared->getCaptureView(), at("c"));
  // Beyond its size and to its left: still its moves, in its coordinates.
  ASSERT_EQ(move(110, 15, {{"is-button-l", "1"}}), Strings{});
  ASSERT_EQ(move(2, 95, {{"is-button-l", "1"}}), Strings{});
  ASSERT_EQ(button(kL, false, 110, 15), Strings{});
  EXPECT_EQ(recorded({"x", "y", "button", "is-button-l"}, {"mouse-move", "mouse-press", "mouse-release"}),
            (Strings{"c mouse-press x=10 y=5", "c mouse-move x=100 y=5 button=76 is-button-l=1",
                     "c mouse-move x=-8 y=85 button=76 is-button-l=1", "c mouse-release x=100 y=5"}));
  EXPECT_EQ(shared->getCaptureView(), nullptr);
  // Released: moves go to the view under the pointer again.
  test::viewJournal().clear();
  ASSERT_EQ(move(110, 15), Strings{});
  EXPECT_EQ(recorded({"button"}, {"mouse-move"}), Strings{"b mouse-move button=63"});
}

TEST_F(CWindowRendererMouseTest, AllowChildsLetsMovesReachTheCapturingViewsDescendants) {
  open({view("c", {{"is-intercepting", "1"}, {"is-intercepting-allow-childs", "1"}}, {view("d")}), view("b")});
  place("c", {10, 10, 80, 40});
  place("c.d", {20, 20, 20, 20});
  place("b", {100, 10, 40, 20});
  ASSERT_EQ(button(kL, true, 15, 15), Strings{});
  ASSERT_EQ(move(25, 25), Strings{});   // over d
  ASSERT_EQ(move(110, 15), Strings{});  // over b, outside c: c's
  ASSERT_EQ(move(60, 15), Strings{});   // over c itself
  EXPECT_EQ(recorded({"x", "y"}, {"mouse-move"}),
            (Strings{"d mouse-move x=5 y=5", "c mouse-move x=100 y=5", "c mouse-move x=50 y=5"}));
}

TEST_F(CWindowRendererMouseTest, AReleaseOverADescendantOfThePressedViewCancelsThenReleasesIt) {
  open({view("p", {}, {view("child"), view("through", {{"is-click-through", "1"}})})});
  place("p", {10, 10, 100, 60});
  place("p.child", {20, 20, 20, 20});
  place("p.through", {60, 20, 20, 20});
  ASSERT_EQ(button(kL, true, 15, 15), Strings{});
  ASSERT_EQ(button(kL, false, 25, 25), Strings{});
  EXPECT_EQ(clicks(), (Strings{"p mouse-press x=5 y=5", "p mouse-cancel", "p mouse-release x=15 y=15"}));
  // Over a click-through descendant the press target is the pressed view.
  test::viewJournal().clear();
  ASSERT_EQ(button(kL, true, 15, 15), Strings{});
  ASSERT_EQ(button(kL, false, 65, 25), Strings{});
  EXPECT_EQ(clicks(), (Strings{"p mouse-press x=5 y=5", "p mouse-release x=55 y=15"}));
}

// A drop-down: the popup window "pop" is a child of its opener "opener".
class CWindowRendererDropDownTest : public CWindowRendererMouseTest {
protected:
  void SetUp() override {
    CWindowRendererMouseTest::SetUp();
    // The popup's root view records "close-window" and stays open.
    auto& b = tree->b;
    const std::string renderer =
        b.child("ui:window-renderer", "window-renderer",
                b.element({{"timer-tag", "ui:update-timer"}, {"fps", "40"}}, tree->timers({"deactivate-timer"})));
    const std::string popup = view("pop",
                                   {{"is-root-view", "true"}, {"is-popup-window", "true"}, {"width", "60"},
                                    {"height", "40"}, {"window-alignment", "bottom"}, {"window-x", "400"},
                                    {"window-y", "300"}, {"opener", "ui.win.opener"}, {"test-keeps-window", "1"}},
                                   {renderer, view("item")});
    open({view("opener", openerAttrs, {popup}), view("elsewhere")});
    place("opener", {10, 10, 40, 20});
    place("elsewhere", {100, 10, 40, 20});
    pop = tree->renderer("ui.win.opener.pop");
    ASSERT_NE(pop, nullptr);
    ASSERT_EQ(shared->getPopupWindow(), pop);
    place("opener.pop.item", {0, 0, 60, 20});
    popOrigin = *pop->getActualPos();
  }
  // The popup's item at (x, y) of the popup, in points of "win".
  double popX(double x) const { return popOrigin.x - origin.x + x; }
  double popY(double y) const { return popOrigin.y - origin.y + y; }

  Attrs openerAttrs;
  CWindowRenderer* pop = nullptr;
  CWindowRenderer::CPoint popOrigin;
};

TEST_F(CWindowRendererDropDownTest, AReleaseOnTheOpenerIsDroppedAndOneOnAnItemDelivered) {
  ASSERT_EQ(button(kL, true, 20, 15), Strings{});
  ASSERT_EQ(button(kL, false, 21, 15), Strings{});
  EXPECT_EQ(clicks(), Strings{"opener mouse-press x=10 y=5"});
  ASSERT_EQ(button(kL, true, 20, 15), Strings{});
  ASSERT_EQ(button(kL, false, popX(5), popY(6)), Strings{});
  EXPECT_EQ(clicks(), (Strings{"opener mouse-press x=10 y=5", "opener mouse-press x=10 y=5",
                               "item mouse-release x=5 y=6"}));
  EXPECT_EQ(shared->getPopupWindow(), pop);
}

TEST_F(CWindowRendererDropDownTest, APressOutsideClosesThePopupThenIsDelivered) {
  // The popup's root view hears "close-window" before the press goes on.
  ASSERT_EQ(button(kL, true, 110, 15), Strings{});
  EXPECT_EQ(recorded({"x", "y"}, {"close-window", "mouse-press"}),
            (Strings{"pop close-window", "elsewhere mouse-press x=10 y=5"}));
  ASSERT_EQ(button(kL, false, 110, 15), Strings{});
  // A press inside the popup closes nothing.
  test::viewJournal().clear();
  ASSERT_EQ(button(kL, true, popX(5), popY(6)), Strings{});
  ASSERT_EQ(button(kL, false, popX(5), popY(6)), Strings{});
  EXPECT_EQ(recorded({"x", "y"}, {"close-window", "mouse-press", "mouse-release"}),
            (Strings{"item mouse-press x=5 y=6", "item mouse-release x=5 y=6"}));
  // On nothing at all (outside the window): only the close.
  test::viewJournal().clear();
  ASSERT_EQ(button(kL, true, 150, 150), Strings{});
  EXPECT_EQ(recorded({}, {"close-window", "mouse-press"}), Strings{"pop close-window"});
  EXPECT_EQ(shared->getPressedButton(), kL);
}

class CWindowRendererDropDownDisabledTest : public CWindowRendererDropDownTest {
protected:
  void SetUp() override {
    openerAttrs = {{"is-drop-down-behavior-disabled", "1"}};
    CWindowRendererDropDownTest::SetUp();
  }
};

TEST_F(CWindowRendererDropDownDisabledTest, WithoutTheDropDownBehaviourTheOpenerTakesItsRelease) {
  ASSERT_EQ(button(kL, true, 20, 15), Strings{});
  ASSERT_EQ(button(kL, false, 21, 15), Strings{});
  EXPECT_EQ(clicks(), (Strings{"opener mouse-press x=10 y=5", "opener mouse-release x=11 y=5"}));
}

TEST_F(CWindowRendererMouseTest, ADoubleClickTakesTheNamedScreenshotBeforeThePress) {
  open({view("shot"), view("a", {{"is-screenshot-on-double-click", "ui.win.shot"}}),
        view("b", {{"is-screenshot-on-double-click", "ui.win.missing"}})});
  place("a", {0, 0, 50, 50});
  place("b", {60, 0, 50, 50});
  ASSERT_EQ(button(kL, true, 10, 10, {{"is-double-click", "1"}}), Strings{});
  ASSERT_EQ(button(kL, false, 10, 10), Strings{});
  // A single click takes none; a path that names nothing sends nothing.
  ASSERT_EQ(button(kL, true, 10, 10), Strings{});
  ASSERT_EQ(button(kL, false, 10, 10), Strings{});
  ASSERT_EQ(button(kL, true, 70, 10, {{"is-double-click", "1"}}), Strings{});
  EXPECT_EQ(recorded({"is-double-click"}, {"mouse-press", "take-screenshot"}),
            (Strings{"shot take-screenshot", "a mouse-press is-double-click=1", "a mouse-press is-double-click=0",
                     "b mouse-press is-double-click=1"}));
}

TEST_F(CWindowRendererMouseTest, TheWheelGoesToTheViewUnderThePointerAndNoFurther) {
  open({view("parent", {}, {view("child")})});
  place("parent", {0, 0, 100, 100});
  place("parent.child", {10, 10, 30, 30});
  EXPECT_FALSE(win->isPointerMoved());
  for (const char* delta : {"3", "-7"})
    ASSERT_EQ(run(win, "mouse-wheel", 15, 15, {{"delta", delta}}), Strings{});
  // The window's pointer-moved flag is set by the wheel as by moves.
  EXPECT_TRUE(win->isPointerMoved());
  EXPECT_EQ(recorded({"delta", "x", "y"}, {"mouse-wheel"}),
            (Strings{"child mouse-wheel delta=1 x=5 y=5", "child mouse-wheel delta=-1 x=5 y=5"}));
}

TEST_F(CWindowRendererMouseTest, TheHostsWheelStepsAtTheLastPosition) {
  open({view("a")});
  place("a", {0, 0, 100, 100});
  ASSERT_EQ(move(20, 30), Strings{});
  plat::CHeadlessDisplay::instance().setModifiers(plat::CDisplay::kModShift);
  for (const bool down : {false, true})
    EXPECT_TRUE(win->onHostWheel(down));
  EXPECT_EQ(recorded({"delta", "is-shift", "x", "y"}, {"mouse-wheel"}),
            (Strings{"a mouse-wheel delta=1 is-shift=1 x=20 y=30", "a mouse-wheel delta=-1 is-shift=1 x=20 y=30"}));
}

TEST_F(CWindowRendererMouseTest, LeavingTheViewsClearsHoverAndHintOnceLikeAnExit) {
  open({view("a", {{"hint", "The A"}})}, {{"inner-border", "10"}});
  place("a", {10, 10, 100, 60});
  ASSERT_EQ(move(20, 20), Strings{});
  EXPECT_TRUE(win->isPointerInside());
  EXPECT_TRUE(at("a")->isStateOn(CString("hover")));
  EXPECT_EQ(test::str(win->getRootView()->getAttrString("title")), "The A");
  // Onto the inner border: no view there.
  for (double x : {5.0, 4.0})
    ASSERT_EQ(move(x, 20), Strings{});
  EXPECT_FALSE(win->isPointerInside());
  EXPECT_FALSE(at("a")->isStateOn(CString("hover")));
  EXPECT_EQ(test::str(win->getRootView()->getAttrString("title")), "");
  EXPECT_EQ(recorded({}, {"mouse-enter", "mouse-exit"}), (Strings{"a mouse-enter", "a mouse-exit"}));
}

TEST_F(CWindowRendererMouseTest, ContentReadyHoversTheViewUnderThePointerWithoutMovingIt) {
  open({view("a")});
  place("a", {10, 10, 50, 50});
  shared->getHIDInfo().x = origin.x + 20;
  shared->getHIDInfo().y = origin.y + 20;
  ASSERT_EQ(errorLines(win->runEvent(CString("content-ready"))), Strings{});
  EXPECT_TRUE(at("a")->isStateOn(CString("hover")));
  EXPECT_EQ(recorded({"x", "y"}, {"mouse-enter", "mouse-move"}), (Strings{"a mouse-move x=10 y=10", "a mouse-enter"}));
  // Not a move of the pointer: the window's position is not stored for it.
  EXPECT_FALSE(win->isPointerMoved());
}

TEST_F(CWindowRendererMouseTest, AWindowOpeningMidDragKeepsTheHeldButtonAndModifiers) {
  open({view("a")});
  place("a", {10, 10, 50, 50});
  CHIDInfo& hid = shared->getHIDInfo();
  hid.x = origin.x + 20;
  hid.y = origin.y + 20;
  hid.leftButton = hid.ctrl = hid.shift = true;
  ASSERT_EQ(errorLines(win->runEvent(CString("content-ready"))), Strings{});
  EXPECT_TRUE(hid.leftButton);
  EXPECT_FALSE(hid.rightButton);
  EXPECT_TRUE(hid.ctrl);
  EXPECT_TRUE(hid.shift);
  EXPECT_FALSE(hid.alt);
  EXPECT_EQ(recorded({"is-alt", "is-button-l", "is-button-r", "is-ctrl", "is-shift"}, {"mouse-move"}),
            Strings{"a mouse-move is-alt=0 is-button-l=1 is-button-r=0 is-ctrl=1 is-shift=1"});
}

TEST_F(CWindowRendererMouseTest, TheAutoClickComesAtMostOncePerTimeout) {
  std::vector<std::string> timers = tree->timers({"auto-click-timer"});
  open({view("list", {}, {}, "test:journal-text-view"), view("plain")}, {{"auto-click-timeout", "0.5"}}, {},
       &timers);
  place("list", {0, 0, 50, 50});
  place("plain", {60, 0, 50, 50});
  ASSERT_NE(win->getAutoClickTimer(), nullptr);
  ASSERT_EQ(move(10, 20), Strings{});
  const double start = 10.0;
  struct Tick {
    double at;   // seconds after start
    int clicks;  // auto clicks so far
  };
  // The first tick only sets the due time; then one per 0.5 s at most.
  for (const Tick& t : {Tick{0.0, 0}, Tick{0.1, 0}, Tick{0.49, 0}, Tick{0.51, 1}, Tick{0.6, 1}, Tick{1.0, 1},
                        Tick{1.02, 2}, Tick{2.7, 3}, Tick{2.8, 3}}) {
    setTime(start + t.at);
    ASSERT_EQ(errorLines(win->runEvent(CString("auto-click-timer"))), Strings{});
    EXPECT_EQ(int(recorded({}, {"auto-click"}).size()), t.clicks) << t.at;
  }
  // A reset puts the due time a timeout after now.
  ASSERT_EQ(errorLines(win->runEvent(CString("reset-auto-click"))), Strings{});
  EXPECT_DOUBLE_EQ(win->getAutoClickDue(), shared->getTime() + 0.5);
  EXPECT_EQ(recorded({"x", "y"}, {"auto-click"}).back(), "list auto-click x=10 y=20");
  // Over a view that is no text view: none.
  ASSERT_EQ(move(70, 20), Strings{});
  setTime(start + 10.0);
  ASSERT_EQ(errorLines(win->runEvent(CString("auto-click-timer"))), Strings{});
  EXPECT_EQ(recorded({}, {"auto-click"}).size(), 3u);
}

// A pointer handler that notes where the pointer was when it was told.
class CNotedHandler : public CHIDInfoUpdateHandler {
public:
  CNotedHandler(const char* name, const CHIDInfo& hid, Strings& out) : name(name), hid(hid), out(out) {}
  void updateHIDInfo() override {
    out.push_back(std::string(name) + " " + std::to_string(int(hid.dragX)) + " " + std::to_string(int(hid.dragY)) +
                  " warps " + std::to_string(plat::CHeadlessDisplay::instance().warps().size()));
  }
  const char* name;
  const CHIDInfo& hid;
  Strings& out;
};

TEST_F(CWindowRendererMouseTest, AProgramMoveTellsEveryPointerHandlerInOrderThenWarps) {
  open({view("a")});
  Strings told;
  CHIDInfo& hid = shared->getHIDInfo();
  CNotedHandler first("first", hid, told), second("second", hid, told), third("third", hid, told);
  for (CNotedHandler* h : {&second, &first, &third})
    hid.addUpdateHandler(h);
  CAttrMap data;
  data.entry(CString("x")).setReal(300.0);
  data.entry(CString("y")).setReal(300.0);
  ASSERT_EQ(errorLines(win->runEvent(CString("move-mouse-cursor"), data)), Strings{});
  EXPECT_EQ(told, (Strings{"second 300 300 warps 0", "first 300 300 warps 0", "third 300 300 warps 0"}));
  EXPECT_EQ(hid.x, 300.0);
  EXPECT_EQ(hid.y, 300.0);
  const auto& warps = plat::CHeadlessDisplay::instance().warps();
  ASSERT_EQ(warps.size(), 1u);
  EXPECT_EQ(warps[0].x, 300.0);
  EXPECT_EQ(warps[0].y, 300.0);
  // A view's move comes in window pixels through its seam, which adds the
  // window's origin.
  at("a")->moveMouseCursor(10.0, 20.0);
  ASSERT_EQ(warps.size(), 2u);
  EXPECT_EQ(warps[1].x, origin.x + 10.0);
  EXPECT_EQ(warps[1].y, origin.y + 20.0);
  // A coordinate missing or not finite keeps the pointer's.
  CAttrMap bad;
  bad.entry(CString("x")).setReal(std::numeric_limits<double>::quiet_NaN());
  ASSERT_EQ(errorLines(win->runEvent(CString("move-mouse-cursor"), bad)), Strings{});
  EXPECT_EQ(hid.x, origin.x + 10.0);
  EXPECT_EQ(hid.y, origin.y + 20.0);
  ASSERT_EQ(warps.size(), 3u);
  EXPECT_EQ(warps[2].x, origin.x + 10.0);
  EXPECT_EQ(warps[2].y, origin.y + 20.0);
  for (CNotedHandler* h : {&first, &second, &third})
    hid.removeUpdateHandler(h);
}

TEST_F(CWindowRendererMouseTest, ABlockedWindowRoutesNothing) {
  open({view("a")});
  place("a", {0, 0, 100, 100});
  ASSERT_EQ(win->getRootView()->setAttrInt(CString("is-blocked"), 1, true), nullptr);
  ASSERT_EQ(move(10, 10), Strings{});
  ASSERT_EQ(button(kL, true, 10, 10), Strings{});
  ASSERT_EQ(button(kL, false, 10, 10), Strings{});
  EXPECT_EQ(test::viewJournal(), Strings{});
}

TEST_F(CWindowRendererMouseTest, DisabledTargetsGetNothingButThePressStillCounts) {
  open({view("a", {{"is-disabled", "1"}, {"is-intercepting", "1"}})});
  place("a", {0, 0, 100, 100});
  // Disabling clears the hover at load.
  test::viewJournal().clear();
  ASSERT_EQ(button(kL, true, 10, 10), Strings{});
  EXPECT_EQ(shared->getPressedView(), at("a"));
  EXPECT_EQ(shared->getCaptureView(), at("a"));
  ASSERT_EQ(move(20, 10), Strings{});
  ASSERT_EQ(button(kL, false, 20, 10), Strings{});
  EXPECT_EQ(test::viewJournal(), Strings{});
  EXPECT_EQ(shared->getCaptureView(), nullptr);
}

} // namespace
} // namespace orv

// Window renderers in interface trees loaded as the editor's is: init's
// failures and its links, the scale record from the visual scale, the
// backing factor and the main window's retina mode, the timers initChilds
// needs, the chain of windows opened from each other, and the class table.

#include "UI/CWindowRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Core/CAppDataLocal.h"
#include "Core/CClassInfo.h"
#include "Platform/CHeadlessDisplay.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "UI/CIntervalTimer.h"
#include "UI/CKeyFocus.h"
#include "UI/CSectorMap.h"
#include "UI/CUpdateTimer.h"
#include "UI/CWindowSharedData.h"
#include "UI/CWindowSink.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("windowrenderer"));

using test::str;
using Strings = std::vector<std::string>;
using test::errorLines;
const auto errorLinesOf = [](CError* err) { return errorLines(err); };

std::vector<std::string> names(const CStringArray& array) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < array.count(); ++i)
    out.push_back(str(*array[i]));
  return out;
}

class CWindowRendererTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    test::registerWindowRenderer();
  }
  void TearDown() override {
    EXPECT_EQ(CAppDataLocal::instance().saveString(CString("ui-scale"), CString(), nullptr), nullptr);
    test::CViewTestFixture::TearDown();
  }
};

TEST_F(CWindowRendererTest, InitFailsWithoutRootViewSectorMapOrEventBridge) {
  // A renderer under "ui", not under a view; "ui.other" is a window root
  // without a renderer.
  {
    test::CWindowTestTree tree;
    auto& b = tree.b;
    ASSERT_EQ(tree.load({b.child("ui:view", "other", b.element({}))}), Strings{});
    CObject* made = nullptr;
    Strings errors =
        test::errorLines(tree.find("ui")->addChild(made, CString("ui:window-renderer"), CString("window-renderer"), false));
    ASSERT_EQ(errors, Strings{});
    errors = test::errorLines(made->init());
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "Unable to find root view.");
    EXPECT_EQ(tree.sharedData()->getWindowNames().count(), 0);
    EXPECT_EQ(str(tree.find("ui.other")->getAttrString("window")), "");
    EXPECT_EQ(str(tree.find("ui")->getAttrString("window")), "");
  }
  // A root view whose window is a recording sink.
  {
    test::CViewTestTree tree;
    tree.addObject(tree.window, "ui:window-renderer", "window-renderer");
    ASSERT_FALSE(tree.errors.empty());
    EXPECT_EQ(tree.errors[0], "Unable to find sector map.");
  }
  // Made on another thread than the event bridge's.
  {
    test::CWindowTestTree tree;
    auto& b = tree.b;
    ASSERT_EQ(tree.load({b.child("ui:view", "win", b.element({{"width", "100"}, {"height", "80"}}))}), Strings{});
    CObject* win = tree.find("ui.win");
    CObject* made = nullptr;
    Strings errors;
    std::thread([&] {
      errors = test::errorLines(win->addChild(made, CString("ui:window-renderer"), CString("window-renderer"), false));
      if (errors.empty())
        errors = test::errorLines(made->init());
    }).join();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "Unable to locate a suitable event bridge.");
    ASSERT_NE(made, nullptr);
    made->destroy();
    EXPECT_EQ(tree.sharedData()->getWindowNames().count(), 0) << "a destroyed renderer is no longer registered";
  }
}

TEST_F(CWindowRendererTest, InitLinksTheRootViewAndRegisters) {
  test::CWindowTestTree tree;
  test::CLogCapture capture;
  // No width: the window stays closed where "window-x" and "window-y" put it.
  ASSERT_EQ(tree.load({tree.window("main", {{"width", "0"}, {"window-x", "30"}, {"window-y", "40"}, {"unique-name", "editor"}},
                                   {{"is-main-window", "true"}})}),
            Strings{});
  CWindowRenderer* main = tree.renderer("ui.main");
  ASSERT_NE(main, nullptr);
  EXPECT_THAT(capture.lines(),
              testing::Contains(testing::MatchesRegex("Open window on: [0-9]+\\.[0-9]{4} s // ui\\.main\\.window-renderer")));
  EXPECT_EQ(str(tree.find("ui.main")->getAttrString("window")), "ui.main.window-renderer");
  EXPECT_EQ(CWindowRenderer::ofView(tree.view("ui.main")), main);
  EXPECT_EQ(main->getRootView(), tree.view("ui.main"));
  auto* sink = dynamic_cast<CWindowSink*>(tree.view("ui.main")->getSink());
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(main->getSectorMap(), sink->getSectorMap());
  EXPECT_EQ(str(main->getUniqueName()), "editor");
  // "x" and "y" were queued by init and applied by postInit.
  EXPECT_EQ(main->getAttrDouble("x"), 30.0);
  EXPECT_EQ(main->getAttrDouble("y"), 40.0);
  EXPECT_EQ(main->getRequestedPos().x, 30.0);
  EXPECT_EQ(main->getRequestedPos().y, 40.0);
  EXPECT_EQ(names(tree.sharedData()->getWindowNames()), Strings{"ui.main.window-renderer"});
  EXPECT_EQ(tree.sharedData()->getMainWindow(), main);
  EXPECT_FALSE(main->isWindowOpen());
  EXPECT_EQ(main->getNativeWindow(), nullptr);
}

TEST_F(CWindowRendererTest, ScaleRecord) {
  struct Row {
    const char* visualScale; // "" for none
    double backing;
    const char* storedScale; // "ui-scale", "" for none
    bool retinaMain;         // the record is the popup's, under a retina main window
    CViewArea::CScale record;
  };
  const Row rows[] = {
      {"1.5", 2.0, "", false, {2.0, 0.5, 3.0, 1.0 / 3.0}},
      {"1.0", 0.005, "", false, {1.0, 1.0, 1.0, 1.0}},
      {"0", 1.0, "", false, {1.0, 1.0, 1.0, 1.0}},
      {"", 2.0, "", false, {2.0, 0.5, 2.0, 0.5}},
      {"", 2.0, "1.25", false, {2.0, 0.5, 2.5, 0.4}},
      {"1.0", 1.0, "", true, {2.0, 0.5, 2.0, 0.5}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.visualScale) + " on " + std::to_string(r.backing) + (r.retinaMain ? ", retina" : ""));
    ASSERT_EQ(CAppDataLocal::instance().saveString(CString("ui-scale"), CString(r.storedScale), nullptr), nullptr);
    test::CWindowTestTree tree(*r.visualScale ? test::CWindowTestTree::Attrs{{"VisualScale", r.visualScale}}
                                              : test::CWindowTestTree::Attrs{});
    plat::CHeadlessDisplay::instance().setBackingFactor(r.backing);
    std::vector<std::string> windows{
        tree.window("main", {}, {{"is-main-window", "true"}, {"is-retina-mode", r.retinaMain ? "true" : ""}})};
    const std::vector<std::string> popupTimers = tree.timers({"deactivate-timer"});
    if (r.retinaMain)
      windows.push_back(tree.window("popup", {{"is-popup-window", "true"}}, {}, &popupTimers));
    ASSERT_EQ(tree.load(windows), Strings{});
    const CWindowRenderer* w = tree.renderer(r.retinaMain ? "ui.popup" : "ui.main");
    ASSERT_NE(w, nullptr);
    const CViewArea::CScale& s = w->getRootView()->getArea().getScale();
    EXPECT_DOUBLE_EQ(s.pixelRatio, r.record.pixelRatio);
    EXPECT_DOUBLE_EQ(s.invPixelRatio, r.record.invPixelRatio);
    EXPECT_DOUBLE_EQ(s.total, r.record.total);
    EXPECT_DOUBLE_EQ(s.invTotal, r.record.invTotal);
    EXPECT_EQ(w->getScale(), 1.0) << "the pointer factor stays 1";
  }
}

TEST_F(CWindowRendererTest, TheMainWindowsRetinaModeReachesEveryWindow) {
  test::CWindowTestTree tree;
  const std::vector<std::string> popupTimers = tree.timers({"deactivate-timer"});
  ASSERT_EQ(tree.load({tree.window("main", {}, {{"is-main-window", "true"}}),
                       tree.window("popup", {{"is-popup-window", "true"}}, {}, &popupTimers)}),
            Strings{});
  CWindowRenderer* main = tree.renderer("ui.main");
  CView* popupRoot = tree.view("ui.popup");
  ASSERT_EQ(popupRoot->getArea().getRect().width, 100.0);
  for (int32_t mode : {1, 0}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(errorLinesOf(main->setAttrInt(CString("is-retina-mode"), mode, true)), Strings{});
    const double e = mode != 0 ? 2.0 : 1.0;
    EXPECT_EQ(tree.renderer("ui.popup")->getAttrInt("is-retina-mode"), mode);
    EXPECT_EQ(main->getRootView()->getArea().getScale().pixelRatio, e);
    EXPECT_EQ(popupRoot->getArea().getScale().pixelRatio, e);
    EXPECT_EQ(popupRoot->getArea().getRect().width, 100.0 * e) << "laid out again";
  }
}

TEST_F(CWindowRendererTest, UpdateScaleLaysOutOnlyWhenTheScaleChanged) {
  test::CWindowTestTree tree;
  ASSERT_EQ(tree.load({tree.window("main", {{"width", "100"}}, {{"is-main-window", "true"}})}), Strings{});
  CWindowRenderer* main = tree.renderer("ui.main");
  CView* root = tree.view("ui.main");
  ASSERT_EQ(root->getArea().getRect().width, 100.0);
  // A size change waits for the next layout update.
  ASSERT_EQ(root->setAttrString(CString("width"), CString("150"), true), nullptr);
  ASSERT_EQ(main->updateScale(false), nullptr);
  EXPECT_EQ(root->getArea().getRect().width, 100.0) << "e and f unchanged: no layout";
  plat::CHeadlessDisplay::instance().setBackingFactor(2.0);
  ASSERT_EQ(main->updateScale(false), nullptr);
  EXPECT_EQ(root->getArea().getScale().pixelRatio, 2.0);
  EXPECT_EQ(root->getArea().getRect().width, 300.0) << "laid out at f = 2";
  CViewRect r{7.0, 9.0, 0.0, 0.0};
  main->getWindowSize(r);
  EXPECT_EQ(r, (CViewRect{7.0, 9.0, 150.0, 80.0})) << "points";
  main->getWindowRect(r);
  EXPECT_EQ(r, (CViewRect{670.0, 410.0, 150.0, 80.0})) << "opened centred on the main screen at 100 x 80";
}

TEST_F(CWindowRendererTest, InitChildsFindsTheTimersTheWindowNeeds) {
  struct Row {
    const char* name;
    test::CWindowTestTree::Attrs view;
    std::vector<std::string> timers; // besides render and actual-position
    bool wrongRenderTimer;
    std::string error; // line 0, "" for success
  };
  const Row rows[] = {
      {"popup without deactivate timer",
       {{"is-popup-window", "true"}},
       {},
       false,
       "Unable to find object '.deactivate-timer' ('ui.win.window-renderer.deactivate-timer') at "
       "ui.win.window-renderer."},
      {"popup", {{"is-popup-window", "true"}}, {"deactivate-timer"}, false, ""},
      {"plain window", {}, {}, false, ""},
      {"auto-click timeout -1", {{"auto-click-timeout", "-1"}}, {}, false, ""},
      {"auto-click timeout 0.5",
       {{"auto-click-timeout", "0.5"}},
       {},
       false,
       "Unable to find object '.auto-click-timer' ('ui.win.window-renderer.auto-click-timer') at "
       "ui.win.window-renderer."},
      {"auto-click timer", {{"auto-click-timeout", "0.5"}}, {"auto-click-timer"}, false, ""},
      {"render timer of another class",
       {},
       {},
       true,
       "Incompatible type of object '.render-timer' ('ui.win.window-renderer.render-timer') at "
       "ui.win.window-renderer."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test::CWindowTestTree tree;
    std::vector<std::string> children = tree.timers(r.timers);
    if (r.wrongRenderTimer)
      children[0] = tree.b.child("ui:interval-timer", "render-timer", tree.b.element({}));
    const Strings errors = tree.load({tree.window("win", r.view, {}, &children)});
    if (!r.error.empty()) {
      ASSERT_FALSE(errors.empty());
      EXPECT_EQ(errors[0], r.error);
      continue;
    }
    ASSERT_EQ(errors, Strings{});
    const CWindowRenderer* w = tree.renderer("ui.win");
    EXPECT_EQ(w->getRenderTimer(), tree.find("ui.win.window-renderer.render-timer"));
    EXPECT_EQ(w->getUpdateActualPosTimer(), tree.find("ui.win.window-renderer.update-actual-pos-timer"));
    EXPECT_EQ(w->getDeactivateTimer(), tree.find("ui.win.window-renderer.deactivate-timer"));
    EXPECT_EQ(w->getAutoClickTimer(), tree.find("ui.win.window-renderer.auto-click-timer"));
  }
}

TEST_F(CWindowRendererTest, ChainOfWindows) {
  // "ui.main" holds the panel "p", under which the popup window "pop" lies;
  // "pop2" lies under a view of "pop".
  test::CWindowTestTree tree;
  auto& b = tree.b;
  const std::string pop2 = tree.window("pop2", {{"is-root-view", "true"}});
  const std::string inner = b.child("ui:view", "row", b.element({}, {pop2}));
  const std::string pop = tree.window("pop", {{"is-root-view", "true"}}, {}, nullptr, {inner});
  const std::string panel = b.child("ui:view", "p", b.element({}, {pop}));
  ASSERT_EQ(tree.load({tree.window("main", {}, {{"is-main-window", "true"}}, nullptr, {panel}), tree.window("other")}),
            Strings{});
  CWindowRenderer* main = tree.renderer("ui.main");
  CWindowRenderer* pop1 = tree.renderer("ui.main.p.pop");
  CWindowRenderer* popInner = tree.renderer("ui.main.p.pop.row.pop2");
  CWindowRenderer* other = tree.renderer("ui.other");
  ASSERT_TRUE(main && pop1 && popInner && other);
  struct Case {
    CWindowRenderer* window;
    CWindowRenderer* parent;
    CWindowRenderer* top;
  } const cases[] = {
      {main, nullptr, main},
      {other, nullptr, other},
      {pop1, main, main},
      {popInner, pop1, main},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.window->getFullName()));
    EXPECT_EQ(c.window->getParentWindow(), c.parent);
    EXPECT_EQ(c.window->getRootWindow(), c.top);
  }
}

TEST_F(CWindowRendererTest, ADestroyedWindowLeavesTheKeyFocus) {
  // A helper window is never registered as the focus holder's by the
  // shared data, yet its renderer releases the holder when it goes.
  test::CWindowTestTree tree;
  ASSERT_EQ(tree.load({tree.window("main", {}, {{"is-main-window", "true"}}),
                       tree.window("helper", {{"is-helper-window", "true"}})}),
            Strings{});
  CKeyFocus::instance().setWindow(tree.renderer("ui.helper"));
  tree.find("ui.helper")->destroy();
  EXPECT_EQ(CKeyFocus::instance().getWindow(), nullptr);
  CKeyFocus::instance().setWindow(tree.renderer("ui.main"));
  tree.find("ui.main.window-renderer")->destroy();
  EXPECT_EQ(CKeyFocus::instance().getWindow(), nullptr);
}

TEST_F(CWindowRendererTest, EveryWindowEventHasItsHandlerAndAnswersInALoneWindow) {
  test::CWindowTestTree tree;
  ASSERT_EQ(tree.load({tree.window("win")}), Strings{});
  CWindowRenderer* w = tree.renderer("ui.win");
  // The events of opening and placing the window, the render pass, which
  // renders and presents nothing while the window is closed, keys, which
  // no view has the focus for, and the mouse routing, whose missing data
  // reads as 0 or false.
  for (const char* event : {"content-ready", "update-window-bounds", "constrain-window", "update-window-origin",
                            "update-actual-pos-timer", "popup-position-timer", "paint", "render-timer",
                            "key-press", "key-release", "auto-click-timer", "mouse-button", "mouse-exit",
                            "mouse-move", "mouse-wheel", "mouse-xbutton", "move-mouse-cursor", "reset-auto-click"})
    EXPECT_EQ(test::errorLines(w->runEvent(CString(event))), Strings{}) << event;
  // The window events that find nothing to do in a lone window.
  for (const char* event : {"activate-window", "deactivate-window", "deactivate-timer", "change-key-focus",
                            "focus-lost", "close-app", "minimize-window", "drop-files", "popup-changed",
                            "popup-close", "update-pixel-size"})
    EXPECT_EQ(test::errorLines(w->runEvent(CString(event))), Strings{}) << event;
  EXPECT_EQ(w->getEventTable()->count(), 34) << "33 window events and release-child-bridged";
  for (const char* attr : {"is-retina-mode", "x", "y"})
    EXPECT_NE(w->getAttrHandlers()->lookup(CString(attr)), nullptr) << attr;
}

} // namespace
} // namespace orv

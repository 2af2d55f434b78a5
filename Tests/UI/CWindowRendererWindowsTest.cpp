// Window renderers with native windows of the headless display: when the
// window opens, the kind of window each root view gets, the editor's child
// in the host's window and the host asked to resize, the actual position,
// the placement (alignments, the flip above the opener, stored positions,
// holding the window on its screen) and the hit test over screen frames.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Core/CAppDataLocal.h"
#include "Platform/CHeadlessDisplay.h"
#include "Platform/CNativeWindowHeadless.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "UI/CSectorMap.h"
#include "UI/CUpdateTimer.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CWindowContent.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/IHostWindow.h"

namespace orv {
namespace {

const auto* const gStores =
    ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("windowrendererwindows"));

using test::str;
using Strings = std::vector<std::string>;
using EKind = plat::CDisplay::EWindowKind;
using Attrs = test::CWindowTestTree::Attrs;

// The host's window of an editor: its id and the sizes it was asked for.
class CFakeHost final : public IHostWindow {
public:
  explicit CFakeHost(uint64_t id) : id(id) {}
  uint64_t getHostWindowId() const noexcept override { return id; }
  bool requestHostResize(int32_t width, int32_t height) override {
    resizes.emplace_back(width, height);
    return true;
  }
  uint64_t id;
  std::vector<std::pair<int32_t, int32_t>> resizes;
};

plat::CNativeWindowHeadless* headless(const CWindowRenderer* w) {
  return w != nullptr ? dynamic_cast<plat::CNativeWindowHeadless*>(w->getNativeWindow()) : nullptr;
}

// One screen: its frame and its visible frame.
void setScreen(const plat::CDisplay::CFrame& frame, const plat::CDisplay::CFrame& visible) {
  plat::CHeadlessDisplay::instance().setScreens({plat::CDisplay::CScreen{frame, visible, true}});
}

class CWindowRendererWindowsTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    test::registerWindowRenderer();
  }
  void TearDown() override {
    plat::CHeadlessDisplay::instance().reset();
    test::CViewTestFixture::TearDown();
  }
  static std::vector<std::string> popupTimers(test::CWindowTestTree& tree) { return tree.timers({"deactivate-timer"}); }
  // The stored position of a key; empty when none.
  static std::string stored(const char* key) {
    return str(CAppDataLocal::instance().loadString(CString(key), CString()));
  }
  static void store(const char* key, const char* value) {
    ASSERT_EQ(CAppDataLocal::instance().saveString(CString(key), CString(value), nullptr), nullptr);
  }
};

// ---------------------------------------------------------------- opening

TEST_F(CWindowRendererWindowsTest, AWindowOpensOnlyWithAtLeastOnePixel) {
  struct Row {
    const char* width; // units at e = 1
    bool opens;
  } const rows[] = {{"0.5", false}, {"0", false}, {"1", true}, {"100", true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.width);
    test::CWindowTestTree tree;
    ASSERT_EQ(tree.load({tree.window("win", {{"width", r.width}})}), Strings{});
    CWindowRenderer* w = tree.renderer("ui.win");
    ASSERT_EQ(test::errorLines(w->runEvent(CString("content-ready"))), Strings{}) << "a later content-ready";
    EXPECT_EQ(w->isWindowOpen(), r.opens);
    EXPECT_EQ(w->getNativeWindow() != nullptr, r.opens);
    EXPECT_EQ(plat::CHeadlessDisplay::instance().windowsMade(), r.opens ? 1 : 0);
    if (!r.opens) {
      ASSERT_EQ(w->updateWindowBounds(), nullptr);
      EXPECT_EQ(w->getSectorMap()->columns, 0) << "no bounds to set up";
    }
  }
}

TEST_F(CWindowRendererWindowsTest, TheEditorsMainWindowIsAChildOfTheHostsWindowAtTheOrigin) {
  CFakeHost host(0x5001);
  test::CWindowTestTree tree;
  plat::CHeadlessDisplay& display = plat::CHeadlessDisplay::instance();
  display.setBackingFactor(2.0);
  ASSERT_EQ(tree.root->setAttrPtr(CString("ParentWindow"), static_cast<IHostWindow*>(&host), false), nullptr);
  ASSERT_EQ(tree.load({tree.window("main", {{"window-x", "30"}, {"window-y", "40"}}, {{"is-main-window", "true"}})}),
            Strings{});
  CWindowRenderer* main = tree.renderer("ui.main");
  plat::CNativeWindowHeadless* native = headless(main);
  ASSERT_NE(native, nullptr);
  EXPECT_TRUE(main->isEmbedded());
  EXPECT_EQ(main->getOwnWindow(), nullptr);
  EXPECT_EQ(main->getHostWindow(), &host);
  EXPECT_EQ(native->kind(), EKind::Embedded);
  EXPECT_EQ(native->parentId(), 0x5001u);
  EXPECT_TRUE(native->isMapped());
  EXPECT_EQ(native->frame().x, 0.0);
  EXPECT_EQ(native->frame().y, 0.0);
  EXPECT_EQ(native->frame().width, 100.0) << "points";
  EXPECT_EQ(native->pixelWidth(), 200);
  EXPECT_EQ(main->getNativeFrame(), (CWindowRenderer::CNativeFrame{0, 0, 100, 80})) << "whatever x and y say";
  EXPECT_EQ(host.resizes.size(), 0u) << "the host sized its window before";

  // A new layout size: the child follows and the host is asked in pixels.
  CView* root = tree.view("ui.main");
  ASSERT_EQ(root->setAttrString(CString("width"), CString("150"), true), nullptr);
  root->getAreaGraph()->queueMeasure(&root->getArea());
  ASSERT_EQ(root->updateLayout(), nullptr);
  EXPECT_EQ(native->frame().width, 150.0);
  EXPECT_EQ(native->frame().x, 0.0);
  EXPECT_EQ(main->getNativeFrame(), (CWindowRenderer::CNativeFrame{0, 0, 150, 80}));
  EXPECT_EQ(host.resizes, (std::vector<std::pair<int32_t, int32_t>>{{300, 160}}));

  // The tree goes: so does the window.
  tree.find("ui.main")->destroy();
  EXPECT_TRUE(display.windows().empty());
}

TEST_F(CWindowRendererWindowsTest, AWindowTheDisplayCannotMakeStaysClosed) {
  CFakeHost host(0); // the headless display refuses parent 0
  test::CWindowTestTree tree;
  test::CLogCapture capture;
  ASSERT_EQ(tree.root->setAttrPtr(CString("ParentWindow"), static_cast<IHostWindow*>(&host), false), nullptr);
  ASSERT_EQ(tree.load({tree.window("main", {}, {{"is-main-window", "true"}})}), Strings{});
  EXPECT_THAT(capture.lines(), testing::Contains(testing::MatchesRegex(
                                   "Unable to create the window: .+ // ui\\.main\\.window-renderer")));
  CWindowRenderer* main = tree.renderer("ui.main");
  EXPECT_FALSE(main->isWindowOpen());
  EXPECT_FALSE(main->isEmbedded());
  EXPECT_EQ(main->getHostWindow(), nullptr);
  EXPECT_TRUE(plat::CHeadlessDisplay::instance().windows().empty());
  // A later content-ready tries again.
  host.id = 0x5001;
  ASSERT_EQ(test::errorLines(main->runEvent(CString("content-ready"))), Strings{});
  EXPECT_TRUE(main->isWindowOpen());
  EXPECT_TRUE(main->isEmbedded());
}

TEST_F(CWindowRendererWindowsTest, OwnWindowsGetTheKindTheirRootViewAsksFor) {
  CFakeHost host(0x5001);
  plat::CHeadlessDisplay& display = plat::CHeadlessDisplay::instance();
  test::CWindowTestTree tree;
  display.setHostTopLevel(0x5001, 0x7007);
  ASSERT_EQ(tree.root->setAttrPtr(CString("ParentWindow"), static_cast<IHostWindow*>(&host), false), nullptr);
  auto& b = tree.b;
  const std::vector<std::string> popup = popupTimers(tree);
  // Loaded closed (no width), opened once the main window is open, as
  // windows opened from the editor are.
  const std::vector<std::string> windows{
      tree.window("modal", {{"is-root-view", "true"}, {"width", "0"}, {"is-modal-window", "true"}, {"title", "Notice"}}),
      tree.window("popup", {{"is-root-view", "true"}, {"width", "0"}, {"is-popup-window", "true"}}, {}, &popup),
      tree.window("helper", {{"is-root-view", "true"}, {"width", "0"}, {"is-helper-window", "true"}}),
      tree.window("plain", {{"is-root-view", "true"}, {"width", "0"}}),
  };
  const std::string panel = b.child("ui:view", "p", b.element({}, windows));
  ASSERT_EQ(tree.load({tree.window("main", {}, {{"is-main-window", "true"}}, nullptr, {panel})}), Strings{});
  for (const char* path : {"ui.main.p.modal", "ui.main.p.popup", "ui.main.p.helper", "ui.main.p.plain"}) {
    CView* root = tree.view(path);
    ASSERT_EQ(root->setAttrString(CString("width"), CString("100"), true), nullptr);
    root->getAreaGraph()->queueMeasure(&root->getArea());
    ASSERT_EQ(root->updateLayout(), nullptr);
    ASSERT_EQ(test::errorLines(tree.renderer(path)->runEvent(CString("content-ready"))), Strings{}) << path;
  }
  struct Row {
    const char* path;
    EKind kind;
    bool positionTimer;
  } const rows[] = {
      {"ui.main.p.modal", EKind::Modal, false},
      {"ui.main.p.popup", EKind::Popup, true},
      {"ui.main.p.helper", EKind::Helper, true},
      {"ui.main.p.plain", EKind::Utility, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    CWindowRenderer* w = tree.renderer(r.path);
    plat::CNativeWindowHeadless* native = headless(w);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->kind(), r.kind);
    EXPECT_EQ(w->getOwnWindow(), native);
    EXPECT_FALSE(w->isEmbedded());
    EXPECT_EQ(native->transientFor(), 0x7007u) << "the host's top-level";
    EXPECT_TRUE(native->isMapped());
    EXPECT_EQ(tree.find((std::string(r.path) + ".window-renderer.popup-position-timer").c_str()) != nullptr,
              r.positionTimer);
    if (auto* t = dynamic_cast<CUpdateTimer*>(
            tree.find((std::string(r.path) + ".window-renderer.popup-position-timer").c_str())))
      EXPECT_EQ(t->getInterval(), 25) << "at the renderer's 40 fps";
  }
  EXPECT_EQ(headless(tree.renderer("ui.main.p.modal"))->title(), "Notice");
  // The popup was mapped above the windows opened before it.
  const std::vector<uint64_t>& stacking = display.stacking();
  ASSERT_EQ(stacking.size(), 4u);
  EXPECT_EQ(stacking[1], headless(tree.renderer("ui.main.p.popup"))->nativeId());
}

TEST_F(CWindowRendererWindowsTest, AStandAloneMainWindowIsCentredOnTheMainScreen) {
  test::CWindowTestTree tree;
  setScreen({0, 0, 1440, 900}, {0, 25, 1440, 875});
  ASSERT_EQ(tree.load({tree.window("main", {{"width", "400"}, {"height", "300"}}, {{"is-main-window", "true"}})}),
            Strings{});
  plat::CNativeWindowHeadless* native = headless(tree.renderer("ui.main"));
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->kind(), EKind::Utility);
  EXPECT_EQ(native->transientFor(), 0u);
  EXPECT_EQ(native->frame().x, 520.0);
  EXPECT_EQ(native->frame().y, 313.0) << "(875 - 300) / 2 + 25, rounded half away from zero";
}

TEST_F(CWindowRendererWindowsTest, TheActualPosition) {
  test::CWindowTestTree tree;
  ASSERT_EQ(tree.load({tree.window("closed", {{"width", "0"}, {"window-x", "7"}, {"window-y", "9"}}),
                       tree.window("open", {{"window-x", "60"}, {"window-y", "50"}})}),
            Strings{});
  // Without a native window the attributes still follow the fields.
  CWindowRenderer* closed = tree.renderer("ui.closed");
  ASSERT_EQ(closed->updateActualPos(false), nullptr);
  EXPECT_EQ(closed->getAttrDouble("actual-x"), 0.0);
  EXPECT_EQ(closed->getAttrDouble("actual-y"), 0.0);
  EXPECT_EQ(closed->getAttrDouble("x"), 7.0);
  EXPECT_EQ(closed->getAttrDouble("y"), 9.0);
  double x = -1, y = -1;
  tree.view("ui.closed")->getWindowOrigin(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(0.0, 0.0)) << "not open";

  CWindowRenderer* open = tree.renderer("ui.open");
  tree.view("ui.open")->getWindowOrigin(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(60.0, 50.0));
  // Moved by a window manager: views read it anew, the timer quietly.
  headless(open)->setActualPosition(321, 123);
  tree.view("ui.open")->getWindowOrigin(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(321.0, 123.0));
  headless(open)->setActualPosition(300, 100);
  ASSERT_EQ(test::errorLines(open->runEvent(CString("update-actual-pos-timer"))), Strings{});
  EXPECT_EQ(open->getActualPos()->x, 300.0);
  EXPECT_EQ(open->getRequestedPos().x, 60.0) << "quiet";
  ASSERT_EQ(test::errorLines(open->runEvent(CString("update-window-origin"))), Strings{});
  EXPECT_EQ(open->getRequestedPos().x, 300.0);
  EXPECT_EQ(open->getRequestedPos().y, 100.0);
  EXPECT_EQ(open->getAttrDouble("actual-x"), 300.0);
  EXPECT_EQ(open->getAttrDouble("y"), 100.0);
}

TEST_F(CWindowRendererWindowsTest, TheNativeWindowsInputReachesItsRenderer) {
  CFakeHost host(0x5001);
  test::CWindowTestTree tree;
  test::CLogCapture capture;
  ASSERT_EQ(tree.root->setAttrPtr(CString("ParentWindow"), static_cast<IHostWindow*>(&host), false), nullptr);
  ASSERT_EQ(tree.load({tree.window("main", {}, {{"is-main-window", "true"}}), tree.window("closed", {{"width", "0"}}),
                       tree.window("win", {{"window-y", "50"}})}),
            Strings{});
  CWindowRenderer* main = tree.renderer("ui.main");
  CWindowRenderer* win = tree.renderer("ui.win");
  ASSERT_NE(win->getContentView(), nullptr);
  EXPECT_EQ(CWindowContent::ofWindow(win), win->getContentView());
  EXPECT_EQ(tree.renderer("ui.closed")->getContentView(), nullptr);
  // A press becomes the renderer's "mouse-button": the left button is down
  // at the press's point.
  plat::CMouseInput press;
  press.kind = plat::CMouseInput::EKind::Press;
  press.button = 1;
  press.x = 10;
  press.y = 60;
  headless(win)->injectMouse(press);
  EXPECT_THAT(capture.take(), testing::Not(testing::Contains(testing::HasSubstr("Unknown event"))));
  EXPECT_EQ(tree.sharedData()->getPressedButton(), 'L');
  EXPECT_EQ(tree.sharedData()->getHIDInfo().x, 10.0);
  EXPECT_EQ(tree.sharedData()->getHIDInfo().y, 60.0);
  // Destroyed on purpose: no "close-window" comes back.
  tree.find("ui.win")->destroy();
  EXPECT_THAT(capture.take(), testing::Not(testing::Contains(testing::HasSubstr("close-window"))));
  // The host destroys its window: "close-window" once, which asks the shared
  // data (here without a closer) to close it.
  plat::CHeadlessDisplay::instance().destroyHostWindow(0x5001);
  int closes = 0;
  for (const std::string& line : capture.take())
    closes += line.find("Unable to find the window closer.") != std::string::npos ? 1 : 0;
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(main->getContentView()->getWindow(), main);
}

// ---------------------------------------------------------------- placement

TEST_F(CWindowRendererWindowsTest, CursorAlignmentPutsTheWindowBesideTheMouse) {
  test::CWindowTestTree tree;
  ASSERT_EQ(tree.load({tree.window("main", {{"window-alignment", "cursor"}}, {{"is-main-window", "true"}})}),
            Strings{});
  CWindowRenderer* main = tree.renderer("ui.main");
  tree.sharedData()->getHIDInfo().x = 100;
  tree.sharedData()->getHIDInfo().y = 200;
  ASSERT_EQ(main->createWindow(), nullptr);
  EXPECT_EQ(main->getRequestedPos().x, 105.0);
  EXPECT_EQ(main->getRequestedPos().y, 203.0) << "not centred although a main window";
  EXPECT_EQ(main->getAttrDouble("x"), 105.0);
}

TEST_F(CWindowRendererWindowsTest, AlignmentToTheOpener) {
  // e = 2: the opener's window 800 x 600 pixels, its view (100, 500, 50, 20),
  // the own root 400 x 300 pixels, anchor (300, 400).
  struct Row {
    const char* alignment;
    double x, y;
  } const rows[] = {
      {"center", 350, 215},
      {"bottom-center", 350, 400},
      {"bottom-local-center", 212.5, 400},
      {"center-overlay", 212.5, 330},
      {"left", 50, 140},
      {"right", 650, 140},
      {"bottom", 300, 400},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.alignment);
    test::CWindowTestTree tree;
    plat::CHeadlessDisplay::instance().setBackingFactor(2.0);
    auto& b = tree.b;
    const std::string opener = b.child("ui:view", "opener", b.element({}));
    const std::string own =
        tree.window("dlg", {{"width", "200"}, {"height", "150"}, {"window-alignment", r.alignment},
                            {"window-x", "300"}, {"window-y", "400"}, {"opener", "ui.win.opener"}});
    ASSERT_EQ(tree.load({tree.window("win", {{"width", "400"}, {"height", "300"}}, {}, nullptr, {opener}), own}),
              Strings{});
    tree.view("ui.win.opener")->getArea().setRect(CViewRect{100, 500, 50, 20});
    CWindowRenderer* dlg = tree.renderer("ui.dlg");
    ASSERT_EQ(dlg->createWindow(), nullptr);
    EXPECT_DOUBLE_EQ(dlg->getRequestedPos().x, r.x);
    EXPECT_DOUBLE_EQ(dlg->getRequestedPos().y, r.y);
  }
}

TEST_F(CWindowRendererWindowsTest, AnAlignmentOutsideTheEightFailsTheOpening) {
  struct Row {
    const char* alignment; // "" reads as an absent one does
    const char* message;
  } const rows[] = {
      {"top", "Invalid window alignment 'top'"},
      {"", "Invalid window alignment ''"},
      {"Bottom", "Invalid window alignment 'Bottom'"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.message);
    test::CWindowTestTree tree;
    const std::string node = tree.window("win", {{"window-alignment", r.alignment}});
    const Strings errors = tree.load({node});
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], r.message);
    EXPECT_EQ(plat::CHeadlessDisplay::instance().windowsMade(), 0) << "nothing created";
  }
}

TEST_F(CWindowRendererWindowsTest, APopupThatReachesBelowItsScreenFlipsAboveItsOpener) {
  // The opener's window at y 300, its view 100 points below the window's
  // top; a popup 200 points high anchored at y 700 unless said otherwise.
  struct Row {
    const char* name;
    plat::CDisplay::CFrame visible;
    double openerY;    // the opening view's top in its window
    const char* popupY; // the anchor
    bool manual;
    double y;
  } const rows[] = {
      {"900 > 850: above the view", {0, 25, 1440, 875}, 100, "700", false, 200},
      {"top of the visible frame at 150", {0, 150, 1440, 750}, 100, "700", false, 200},
      {"within 50 of the visible top: stays", {0, 160, 1440, 740}, 100, "700", false, 700},
      {"fits, view in the upper half: stays", {0, 25, 1440, 875}, 100, "100", false, 100},
      {"fits, view in the lower half: flips", {0, 25, 1440, 875}, 300, "100", false, 400},
      {"manual coordinates: above the anchor", {0, 25, 1440, 875}, 100, "700", true, 500},
      {"manual coordinates that fit", {0, 25, 1440, 875}, 100, "600", true, 600},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test::CWindowTestTree tree;
    setScreen({0, 0, 1440, 900}, r.visible);
    auto& b = tree.b;
    const std::string opener = b.child("ui:view", "opener", b.element({}));
    const std::vector<std::string> timers = popupTimers(tree);
    Attrs popup{{"is-popup-window", "true"}, {"width", "100"}, {"height", "200"},
                {"window-y", r.popupY}, {"opener", "ui.win.opener"}};
    if (r.manual)
      popup.emplace_back("is-manual-coords", "true");
    ASSERT_EQ(tree.load({tree.window("win", {{"height", "400"}, {"window-x", "0"}, {"window-y", "300"}}, {},
                                     nullptr, {opener}),
                         tree.window("pop", popup, {}, &timers)}),
              Strings{});
    headless(tree.renderer("ui.win"))->setActualPosition(0, 300);
    tree.view("ui.win.opener")->getArea().setRect(CViewRect{0, r.openerY, 50, 20});
    CWindowRenderer* pop = tree.renderer("ui.pop");
    ASSERT_EQ(pop->createWindow(), nullptr);
    EXPECT_EQ(pop->getRequestedPos().y, r.y);
  }
}

TEST_F(CWindowRendererWindowsTest, AStoredPositionIsRestoredOnItsMonitor) {
  // A window of 400 x 300 points without a parent window, its anchor (0, 0):
  // placed at the visible frame's top when nothing is restored.
  struct Row {
    const char* value;
    double x, y;
  } const rows[] = {
      {"12 34", 12, 34},
      {"  12   34 ", 12, 34},
      {"1300 800", 1040, 600},
      {"2000 2000", 0, 25},
      {"12", 0, 25},
      {"1 2 3", 0, 25},
      {"", 0, 25},
      {"12 abc", 0, 25},
      {"12,34", 0, 25},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("'") + r.value + "'");
    store("winpos-settings", r.value);
    test::CWindowTestTree tree;
    setScreen({0, 0, 1440, 900}, {0, 25, 1440, 875});
    ASSERT_EQ(tree.load({tree.window("win", {{"width", "400"}, {"height", "300"},
                                             {"is-window-position-stored", "true"},
                                             {"is-window-position-storing-enabled", "true"},
                                             {"window-position-id", "settings"}})}),
              Strings{});
    const plat::CNativeWindowHeadless* native = headless(tree.renderer("ui.win"));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->frame().x, r.x);
    EXPECT_EQ(native->frame().y, r.y);
  }
  // Storing not enabled: nothing restored.
  store("winpos-settings", "12 34");
  test::CWindowTestTree tree;
  ASSERT_EQ(tree.load({tree.window("win", {{"is-window-position-stored", "true"}, {"window-position-id", "settings"}})}),
            Strings{});
  EXPECT_EQ(headless(tree.renderer("ui.win"))->frame().x, 0.0);
  store("winpos-settings", "");
}

TEST_F(CWindowRendererWindowsTest, APositionRelativeToTheParentIsSavedAndRestoredAtItsScale) {
  // Visual scale 1.5 on pixel ratio 2.
  test::CWindowTestTree tree(Attrs{{"VisualScale", "1.5"}});
  plat::CHeadlessDisplay::instance().setBackingFactor(2.0);
  const std::string child = tree.window("settings", {{"is-root-view", "true"},
                                                     {"is-window-position-stored", "true"},
                                                     {"is-window-position-storing-enabled", "true"},
                                                     {"window-position-id", "settings"}});
  const std::string panel = tree.b.child("ui:view", "p", tree.b.element({}, {child}));
  ASSERT_EQ(tree.load({tree.window("main", {{"window-position-id", "plugin"}}, {}, nullptr, {panel})}), Strings{});
  CWindowRenderer* main = tree.renderer("ui.main");
  CWindowRenderer* settings = tree.renderer("ui.main.p.settings");
  EXPECT_EQ(str(settings->getWindowPositionKey()), "winpos-plugin-settings");
  EXPECT_EQ(str(main->getWindowPositionKey()), "winpos-plugin");
  headless(main)->setActualPosition(100, 100);
  headless(settings)->setActualPosition(160, 130);

  settings->saveWindowPosition();
  EXPECT_EQ(stored("winpos-plugin-settings"), "") << "the pointer never moved";
  settings->markPointerMoved();
  settings->saveWindowPosition();
  EXPECT_EQ(stored("winpos-plugin-settings"), "40 20");

  headless(main)->setActualPosition(300, 50);
  ASSERT_EQ(settings->restoreWindowPosition(), nullptr);
  EXPECT_EQ(settings->getRequestedPos().x, 360.0);
  EXPECT_EQ(settings->getRequestedPos().y, 80.0);
  EXPECT_EQ(headless(settings)->frame().x, 360.0) << "moved at once";

  // The detach saves it too.
  store("winpos-plugin-settings", "");
  headless(settings)->setActualPosition(450, 80);
  tree.find("ui.main.p.settings")->destroy();
  EXPECT_EQ(stored("winpos-plugin-settings"), "100 20");
  store("winpos-plugin-settings", "");
}

TEST_F(CWindowRendererWindowsTest, PositionIds) {
  // Without a parent window the key is the own id.
  {
    test::CWindowTestTree tree;
    ASSERT_EQ(tree.load({tree.window("win", {{"window-position-id", "settings"}})}), Strings{});
    EXPECT_EQ(str(tree.renderer("ui.win")->getWindowPositionKey()), "winpos-settings");
  }
  // An empty own id with storing on fails the opening.
  {
    test::CWindowTestTree tree;
    const Strings errors = tree.load({tree.window(
        "win", {{"is-window-position-stored", "true"}, {"is-window-position-storing-enabled", "true"}})});
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "Window position ID is empty.");
    EXPECT_EQ(plat::CHeadlessDisplay::instance().windowsMade(), 0);
  }
  // A parent without an id: logged, and the window opens.
  {
    test::CWindowTestTree tree;
    test::CLogCapture capture;
    const std::string child = tree.window("settings", {{"is-root-view", "true"},
                                                       {"is-window-position-stored", "true"},
                                                       {"is-window-position-storing-enabled", "true"},
                                                       {"window-position-id", "settings"}});
    ASSERT_EQ(tree.load({tree.window("main", {}, {}, nullptr, {child})}), Strings{});
    EXPECT_THAT(capture.lines(),
                testing::Contains("Parent window position ID is empty. // ui.main.settings.window-renderer"));
    EXPECT_TRUE(tree.renderer("ui.main.settings")->isWindowOpen());
  }
}

TEST_F(CWindowRendererWindowsTest, AWindowMostlyOffItsScreenIsMovedBack) {
  // A screen 1200 points wide, its visible frame from y 25.
  struct Row {
    const char* name;
    const char* width;
    double x, y;       // where the window is
    double toX, toY;   // where it is asked to be then; x, y: not moved
  } const rows[] = {
      {"1000 wide: more than four fifths", "1000", 500, 100, 500, 100},
      {"150 beyond the right edge", "300", 1050, 100, 1050, 100},
      {"250 beyond the right edge", "300", 1150, 100, 900, 100},
      {"10 above the visible frame", "300", 100, 15, 100, 25},
      {"on the screen", "300", 100, 100, 100, 100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test::CWindowTestTree tree;
    setScreen({0, 0, 1200, 900}, {0, 25, 1200, 875});
    ASSERT_EQ(tree.load({tree.window("win", {{"width", r.width}, {"height", "100"}})}), Strings{});
    CWindowRenderer* w = tree.renderer("ui.win");
    EXPECT_EQ(w->getRequestedPos().y, std::string(r.width) == "1000" ? 0.0 : 25.0)
        << "held on the screen as it opened, unless too large";
    headless(w)->setActualPosition(r.x, r.y);
    if (r.toX != r.x || r.toY != r.y) {
      ASSERT_EQ(test::errorLines(w->runEvent(CString("constrain-window"))), Strings{});
      EXPECT_EQ(w->getRequestedPos().x, r.toX);
      EXPECT_EQ(w->getRequestedPos().y, r.toY);
      EXPECT_EQ(headless(w)->frame().x, r.toX);
    } else {
      const CWindowRenderer::CPoint before = w->getRequestedPos();
      ASSERT_EQ(w->constrainToScreen(), nullptr);
      EXPECT_EQ(w->getRequestedPos().x, before.x);
      EXPECT_EQ(w->getRequestedPos().y, before.y);
    }
  }
}

// ---------------------------------------------------------------- hit test

TEST_F(CWindowRendererWindowsTest, TheViewAtTheMouseOverScreenFrames) {
  // A window at (0, 50), 400 x 300; a popup at (200, 100), 100 x 80.
  test::CWindowTestTree tree;
  const std::vector<std::string> timers = popupTimers(tree);
  ASSERT_EQ(tree.load({tree.window("win", {{"width", "400"}, {"height", "300"}, {"window-y", "50"}}),
                       tree.window("pop", {{"is-popup-window", "true"}, {"window-x", "200"}, {"window-y", "100"}}, {},
                                   &timers)}),
            Strings{});
  CWindowSharedData* shared = tree.sharedData();
  CWindowRenderer* win = tree.renderer("ui.win");
  ASSERT_EQ(shared->getPopupWindow(), tree.renderer("ui.pop"));
  struct Row {
    const char* name;
    double x, y;
    bool blocked;
    const char* view; // null for none
  } const rows[] = {
      {"inside the popup", 250, 140, false, "ui.pop"},
      {"the popup's left edge", 200, 140, false, nullptr},
      {"the popup's top edge", 250, 100, false, nullptr},
      {"the popup's right edge", 300, 140, false, "ui.win"},
      {"the popup's bottom edge", 250, 180, false, "ui.win"},
      {"the window, blocked", 50, 200, true, nullptr},
      {"the popup over a blocked window", 250, 140, true, "ui.pop"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(win->setAttrInt(CString("is-blocked"), r.blocked ? 1 : 0, true), nullptr);
    shared->getHIDInfo().x = r.x;
    shared->getHIDInfo().y = r.y;
    EXPECT_EQ(shared->viewAtMouse(win, false, false), r.view != nullptr ? tree.view(r.view) : nullptr);
  }
}

} // namespace
} // namespace orv

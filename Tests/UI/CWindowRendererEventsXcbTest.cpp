// Popups of the editor under a private Xvfb: the window opener makes a popup
// from its run-time template as an override-redirect window over the
// editor's child in the host's top-level, and the popup closes (its X window
// destroyed) when the host's top-level moves, at the first popup-position
// tick after, or loses the focus, at the next deactivate tick; XTest clicks
// open it from its opener and send an item's result. Ticks are
// counted on the main loop's clock, never waited for.

#include <gtest/gtest.h>
#include <time.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CreatorTable.h"
#include "Platform/CDisplay.h"
#include "Platform/CMainLoop.h"
#include "Platform/CNativeWindow.h"
#include "Platform/CXcbDisplay.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "Support/CXTest.h"
#include "Support/CXvfb.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CWindowOpener.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/IHostWindow.h"
#include "UI/IWindowCloser.h"

namespace orv {
namespace {

const auto* const gStores =
    ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("windowrenderereventsxcb"));

using Strings = std::vector<std::string>;
using test::CXTest;
using test::CXvfb;

int64_t nowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Every window of a close queue confirms at once: the performer closes.
class CConfirmingCloser : public CObject, public IWindowCloser {
public:
  static CObject* create() { return new CConfirmingCloser(); }
  int32_t newQueue(const CString& window) override {
    performer = window;
    return 1;
  }
  void addQueueWindow(int32_t, const CString&) override {}
  CError* requestClose(int32_t) override {
    CObject* w = findObject(performer);
    return w != nullptr ? w->runEvent(CString("perform-close-window")) : nullptr;
  }
  CString performer;
};

// The popup's opener: the results that reach it.
class CResultOwner : public CView {
public:
  static CObject* create() { return new CResultOwner(); }
  CError* onPopupResult(CAttrMap& data) override {
    CString value;
    data.getText("value", value);
    results.push_back(test::str(value));
    return CView::onPopupResult(data);
  }
  // A press runs the hook first (the test opens the popup there).
  CError* onMousePress(CAttrMap& data) override {
    if (pressHook)
      pressHook();
    return CView::onMousePress(data);
  }
  static Strings results;
  static std::function<void()> pressHook;
};
Strings CResultOwner::results;
std::function<void()> CResultOwner::pressHook;

// A popup's item whose release sends its result, as a list row's
// "mouse-release" command does.
class CResultItem : public CView {
public:
  static CObject* create() { return new CResultItem(); }
  CError* onMouseRelease(CAttrMap& data) override {
    CError* err = CView::onMouseRelease(data);
    if (err != nullptr)
      return err;
    CAttrMap result;
    result.entry(CString("value")).setText(CString("7"));
    return runEvent(CString("popup-result"), result);
  }
};

class CHost final : public IHostWindow {
public:
  uint64_t getHostWindowId() const noexcept override { return id; }
  bool requestHostResize(int32_t, int32_t) override { return true; }
  uint64_t id = 0;
};

class CWindowRendererEventsXcbTest : public test::CViewTestFixture {
protected:
  static void SetUpTestSuite() {
    std::string error;
    server = new CXvfb();
    ASSERT_TRUE(server->start(error)) << error;
  }
  static void TearDownTestSuite() {
    plat::CXcbDisplay::instance().close();
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    ASSERT_NE(server, nullptr);
    static const CreatorTable rows[] = {
        {"ui:window-renderer", &CWindowRenderer::create, &CWindowRenderer::registerEvents},
        {"ui:window-opener", &CWindowOpener::create, &CWindowOpener::registerEvents},
        {"test:window-closer", &CConfirmingCloser::create, &CObject::registerEvents},
        {"test:result-owner", &CResultOwner::create, &CView::registerEvents},
        {"test:result-item", &CResultItem::create, &CView::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
    display.close();
    std::string error;
    ASSERT_TRUE(xtest.open(error)) << error;
    c = xtest.connection();
    plat::CDisplay::setCurrent(&display);
  }
  void TearDown() override {
    tree.reset();
    plat::CDisplay::setCurrent(nullptr);
    display.close();
    if (hostWindow.id != 0)
      xcb_destroy_window(c, xcb_window_t(hostWindow.id));
    xtest.sync();
    xtest.close();
    plat::CMainLoop::instance().reset();
    test::CViewTestFixture::TearDown();
  }

  // The host's mapped top-level at (100, 50), the editor's main window in
  // it with the view "ui.main.owner", and the run-time template of a popup
  // window.
  void openEditor() {
    hostWindow.id = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, xcb_window_t(hostWindow.id), xtest.root(), 100, 50, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, xcb_window_t(hostWindow.id));
    ASSERT_TRUE(xtest.sync());
    CResultOwner::results.clear();
    CResultOwner::pressHook = nullptr;
    tree = std::make_unique<test::CWindowTestTree>();
    ASSERT_EQ(tree->root->setAttrPtr(CString("ParentWindow"), static_cast<IHostWindow*>(&hostWindow), false),
              nullptr);
    auto& b = tree->b;
    const std::vector<std::string> popupTimers = tree->timers({"deactivate-timer"});
    const std::string popup = b.templ(
        "test:popup", "ui:view",
        b.element({{"is-root-view", "true"}, {"is-popup-window", "true"}, {"width", "120"}, {"height", "60"},
                   {"window-alignment", "bottom"}, {"window-x", "150"}, {"window-y", "120"}},
                  {b.child("ui:window-renderer", "window-renderer",
                           b.element({{"timer-tag", "ui:update-timer"}, {"fps", "40"}}, popupTimers)),
                   b.child("test:result-item", "item",
                           b.element({{"popup-result-target", "ui.main.owner"}, {"width", "120"}, {"height", "60"}}))}));
    const std::string owner = b.child("test:result-owner", "owner", b.element({{"width", "100"}, {"height", "50"}}));
    ASSERT_EQ(tree->load({tree->window("main", {{"width", "300"}, {"height", "200"}}, {{"is-main-window", "true"}},
                                       nullptr, {owner}),
                          popup},
                         {b.child("test:window-closer", "window-closer", b.element({})),
                          b.child("ui:window-opener", "window-opener",
                                  b.element({{"timer-tag", "ui:update-timer"}, {"update-interval", "0.2"},
                                             {"wait-timeout", "5"}}))}),
              Strings{});
    ASSERT_NE(tree->renderer("ui.main")->getNativeWindow(), nullptr);
    pump();
  }
  // The popup, as a view's "popup-toggle" asks for it; its X window.
  xcb_window_t openPopup() {
    CAttrMap params;
    params.entry(CString("opener")).setText(CString("ui.main.owner"));
    EXPECT_EQ(test::errorLines(tree->sharedData()->openWindow(CString("ui.main.owner"), CString("test:popup"),
                                                              CString("popup"), params, CString(), false)),
              Strings{});
    popup = tree->renderer("ui.main.owner.popup");
    if (popup == nullptr)
      return 0;
    if (!popup->isWindowOpen())
      CError::release(popup->runEvent(CString("content-ready")));
    pump();
    return popup->getNativeWindow() != nullptr ? xcb_window_t(popup->getNativeWindow()->nativeId()) : 0;
  }
  // The window's attributes as the server has them; false when it is gone.
  bool attributes(xcb_window_t id, xcb_get_window_attributes_reply_t& out) {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    if (reply == nullptr)
      return false;
    out = *reply;
    std::free(reply);
    return true;
  }
  // The display's requests reach the server and its events are drained.
  void pump() {
    if (display.isConnected()) {
      xcb_connection_t* own = display.connection();
      std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
    }
    loop.pollWatches(0);
    loop.runPending();
  }
  bool pollUntil(const std::function<bool()>& done) {
    const int64_t end = nowMs() + 5000;
    while (!done()) {
      if (nowMs() >= end)
        return false;
      loop.pollWatches(20);
      loop.runPending();
    }
    return true;
  }
  // One tick of the 40 fps timers.
  void tick() {
    loop.advance(25);
    loop.runPending();
    pump();
  }
  // The view's rectangle in its window's pixels.
  void place(const char* name, const CViewRect& rect) {
    auto* view = dynamic_cast<CView*>(tree->find(name));
    ASSERT_NE(view, nullptr) << name;
    view->getArea().setRect(rect);
    view->getRootView()->getAreaGraph()->queueChanged(&view->getArea());
    ASSERT_EQ(test::errorLines(view->getRootView()->updateLayout()), Strings{});
  }
  bool popupClosed() const { return tree->sharedData()->getPopupWindow() == nullptr; }

  static CXvfb* server;
  plat::CMainLoop& loop = plat::CMainLoop::instance();
  plat::CXcbDisplay& display = plat::CXcbDisplay::instance();
  CXTest xtest;
  xcb_connection_t* c = nullptr;
  CHost hostWindow;
  std::unique_ptr<test::CWindowTestTree> tree;
  CWindowRenderer* popup = nullptr;
};

CXvfb* CWindowRendererEventsXcbTest::server = nullptr;

TEST_F(CWindowRendererEventsXcbTest, APopupIsAnOverrideRedirectWindowThatClosesWhenTheHostsTopLevelMoves) {
  openEditor();
  const xcb_window_t id = openPopup();
  ASSERT_NE(id, 0u);
  ASSERT_EQ(tree->sharedData()->getPopupWindow(), popup);
  xcb_get_window_attributes_reply_t a{};
  ASSERT_TRUE(attributes(id, a));
  EXPECT_EQ(a.override_redirect, 1);
  EXPECT_EQ(a.map_state, XCB_MAP_STATE_VIEWABLE);
  EXPECT_EQ(popup->getOpenerPos().x, 100.0) << "the editor's corner on the screen";
  EXPECT_EQ(popup->getOpenerPos().y, 50.0);
  for (int i = 0; i < 3; ++i)
    tick();
  ASSERT_FALSE(popupClosed()) << "not moved";
  const uint32_t to[] = {160, 90};
  xcb_configure_window(c, xcb_window_t(hostWindow.id), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
  ASSERT_TRUE(xtest.sync());
  tick();
  EXPECT_TRUE(popupClosed()) << "at the first tick after the move";
  EXPECT_FALSE(attributes(id, a)) << "the X window is destroyed at once";
  loop.runPending();
  EXPECT_EQ(tree->find("ui.main.owner.popup"), nullptr) << "the renderer later, through the bridge";
}

TEST_F(CWindowRendererEventsXcbTest, APopupClosesAtTheNextDeactivateTickOnceTheHostsTopLevelLosesTheFocus) {
  openEditor();
  const xcb_window_t id = openPopup();
  ASSERT_NE(id, 0u);
  // No window manager: the test moves the focus itself.
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, xcb_window_t(hostWindow.id), XCB_CURRENT_TIME);
  ASSERT_TRUE(xtest.sync());
  pump();
  tick();
  ASSERT_FALSE(popupClosed());
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, xtest.root(), XCB_CURRENT_TIME);
  ASSERT_TRUE(xtest.sync());
  ASSERT_TRUE(pollUntil([&] { return popup->getAttrBool("popup-deactivated"); })) << "FocusOut of the host";
  ASSERT_FALSE(popupClosed()) << "only a tick closes it";
  tick();
  EXPECT_TRUE(popupClosed());
  xcb_get_window_attributes_reply_t a{};
  EXPECT_FALSE(attributes(id, a));
}

TEST_F(CWindowRendererEventsXcbTest, AnItemsResultReachesTheOpenerAndThePopupGoes) {
  openEditor();
  const xcb_window_t id = openPopup();
  ASSERT_NE(id, 0u);
  // What the item's "mouse-release" command sends, injected.
  CAttrMap result;
  result.entry(CString("value")).setText(CString("3"));
  ASSERT_EQ(test::errorLines(tree->find("ui.main.owner.popup.item")->runEvent(CString("popup-result"), result)),
            Strings{});
  EXPECT_EQ(CResultOwner::results, Strings{"3"});
  EXPECT_TRUE(popupClosed());
  xcb_get_window_attributes_reply_t a{};
  EXPECT_FALSE(attributes(id, a)) << "unmapped and destroyed";
}

TEST_F(CWindowRendererEventsXcbTest, AClickOnTheOpenerMapsThePopupAndAClickOnItsItemSendsTheResult) {
  openEditor();
  xcb_window_t id = 0;
  CResultOwner::pressHook = [&] { id = openPopup(); };
  // The owner lies at the main window's corner, the host's top-level at
  // (100, 50) of the screen.
  place("ui.main.owner", {0, 0, 100, 50});
  ASSERT_TRUE(xtest.motion(120, 70));
  ASSERT_TRUE(xtest.button(1, true));
  ASSERT_TRUE(xtest.button(1, false));
  ASSERT_TRUE(pollUntil([&] { return id != 0; })) << "the press opened the popup";
  CResultOwner::pressHook = nullptr;
  xcb_get_window_attributes_reply_t a{};
  ASSERT_TRUE(attributes(id, a));
  EXPECT_EQ(a.override_redirect, 1);
  EXPECT_EQ(a.map_state, XCB_MAP_STATE_VIEWABLE);
  // The opener's release is not the item's: no result yet.
  pump();
  EXPECT_TRUE(CResultOwner::results.empty());

  place("ui.main.owner.popup.item", {0, 0, 120, 60});
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
  ASSERT_NE(g, nullptr);
  const int16_t x = int16_t(g->x + 10);
  const int16_t y = int16_t(g->y + 10);
  std::free(g);
  ASSERT_TRUE(xtest.motion(x, y));
  ASSERT_TRUE(xtest.button(1, true));
  ASSERT_TRUE(xtest.button(1, false));
  ASSERT_TRUE(pollUntil([&] { return !CResultOwner::results.empty(); })) << "the item's release";
  EXPECT_EQ(CResultOwner::results, Strings{"7"});
  EXPECT_TRUE(popupClosed());
  EXPECT_FALSE(attributes(id, a)) << "unmapped and destroyed";
}

} // namespace
} // namespace orv

// The mouse routing end to end on a private Xvfb: the main window embedded
// in a host window of the test's own connection, input from XTest. A click
// reaches the view under it in the view's pixels at pixel ratios 1 and 2, a
// program move warps the X pointer, and motions the server made before a
// warp never reach the views.

#include <gtest/gtest.h>
#include <time.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Platform/CMainLoop.h"
#include "Platform/CXcbDisplay.h"
#include "Platform/CNativeWindowXcb.h"
#include "Support/CFillProbeView.h"
#include "Support/CJournalView.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "Support/CXTest.h"
#include "Support/CXvfb.h"
#include "UI/CHIDInfoUpdateHandler.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/IHostWindow.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("windowmousex"));

using Strings = std::vector<std::string>;
using Attrs = test::CDataSetBuilder::Attrs;
using test::errorLines;
using test::recorded;

int64_t nowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The host's window as the editor view hands it over.
class CHost final : public IHostWindow {
public:
  uint64_t getHostWindowId() const noexcept override { return id; }
  bool requestHostResize(int32_t, int32_t) override { return true; }
  uint64_t id = 0;
};

// Counts the program moves it is told of.
class CCountingHandler : public CHIDInfoUpdateHandler {
public:
  void updateHIDInfo() override { ++told; }
  int told = 0;
};

class CWindowRendererMouseXTest : public test::CViewTestFixture {
protected:
  // The host window's place on the root window.
  static constexpr int16_t kHostX = 30;
  static constexpr int16_t kHostY = 40;

  static void SetUpTestSuite() {
    std::string error;
    server = new test::CXvfb();
    ASSERT_TRUE(server->start(error)) << error;
  }
  static void TearDownTestSuite() {
    plat::CXcbDisplay::instance().close();
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(server, nullptr);
    test::CViewTestFixture::SetUp();
    test::registerWindowRenderer();
    ASSERT_TRUE(test::registerJournalViews());
    ASSERT_EQ(CObject::registerCreators(test::kFillProbeRows), nullptr);
    display.close();
    std::string error;
    ASSERT_TRUE(xtest.open(error)) << error;
    c = xtest.connection();
    const std::string resources = "Xft.dpi:\t96\n";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xtest.root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        uint32_t(resources.size()), resources.data());
    ASSERT_TRUE(xtest.sync());
    plat::CDisplay::setCurrent(&display);
  }
  void TearDown() override {
    tree.reset();
    plat::CDisplay::setCurrent(nullptr);
    display.close();
    if (host.id != 0)
      xcb_destroy_window(c, xcb_window_t(host.id));
    xtest.sync();
    xtest.close();
    plat::CMainLoop::instance().reset();
    test::viewJournal().clear();
    test::CViewTestFixture::TearDown();
  }

  // The host's top-level at (kHostX, kHostY) and in it the main window of
  // 200 x 100 units with the view "a" at (20, 10, 100, 50) pixels, or with
  // the views given.
  void open(bool retina, const std::vector<std::string>* views = nullptr) {
    const xcb_window_t id = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, xtest.root(), kHostX, kHostY, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, id);
    ASSERT_TRUE(xtest.sync());
    host.id = id;
    if (!tree)
      tree.emplace();
    ASSERT_EQ(tree->root->setAttrPtr(CString("ParentWindow"), static_cast<IHostWindow*>(&host), false), nullptr);
    Attrs renderer{{"is-main-window", "true"}};
    if (retina)
      renderer.emplace_back("is-retina-mode", "1");
    const std::vector<std::string> plain{tree->b.child("test:journal-view", "a", tree->b.element({}))};
    ASSERT_EQ(tree->load({tree->window("win", {{"width", "200"}, {"height", "100"}}, renderer, nullptr,
                                       views != nullptr ? *views : plain)}),
              Strings{});
    win = tree->renderer("ui.win");
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(win->isWindowOpen());
    ASSERT_TRUE(win->isEmbedded());
    if (views == nullptr)
      place("a", {20, 10, 100, 50});
    roundTrip();
  }
  void place(const std::string& name, const CViewRect& rect) {
    CView* view = tree->view(("ui.win." + name).c_str());
    ASSERT_NE(view, nullptr) << name;
    view->getArea().setRect(rect);
    view->getRootView()->getAreaGraph()->queueChanged(&view->getArea());
    ASSERT_EQ(errorLines(view->getRootView()->updateLayout()), Strings{});
  }
  // The window's pixel at (x, y) as the server holds it: B, G, R.
  std::string pixel(int16_t x, int16_t y) {
    roundTrip();
    auto* native = dynamic_cast<plat::CNativeWindowXcb*>(win->getNativeWindow());
    if (native == nullptr)
      return "no X window";
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(native->nativeId()), x, y, 1, 1, ~0u), nullptr);
    if (image == nullptr)
      return "no image";
    const uint8_t* p = xcb_get_image_data(image);
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x", p[2], p[1], p[0]);
    std::free(image);
    return text;
  }
  // The render tick and the paint at the end of the loop's turn.
  void renderTurn() {
    ASSERT_EQ(errorLines(win->runEvent(CString("render-timer"))), Strings{});
    plat::CMainLoop::instance().runTurns();
  }
  bool pollUntil(const std::function<bool()>& done) {
    const int64_t end = nowMs() + 5000;
    while (!done()) {
      if (nowMs() >= end)
        return false;
      plat::CMainLoop::instance().pollWatches(50);
    }
    return true;
  }
  // The server has handled the display's requests.
  void roundTrip() {
    xcb_connection_t* own = display.connection();
    std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
  }
  static bool has(const Strings& lines, const std::string& text) {
    for (const std::string& line : lines)
      if (line == text)
        return true;
    return false;
  }

  static inline test::CXvfb* server = nullptr;
  plat::CXcbDisplay& display = plat::CXcbDisplay::instance();
  test::CXTest xtest;
  xcb_connection_t* c = nullptr;
  CHost host;
  std::optional<test::CWindowTestTree> tree;
  CWindowRenderer* win = nullptr;
};

TEST_F(CWindowRendererMouseXTest, AClickReachesTheViewInItsPixelsAtPixelRatiosOneAndTwo) {
  struct Case {
    bool retina;
    const char* press;
  };
  // Global (65, 60) is (35, 20) points into the window: times e, less the
  // view's (20, 10).
  for (const Case& k : {Case{false, "a mouse-press x=15 y=10"}, Case{true, "a mouse-press x=50 y=30"}}) {
    SCOPED_TRACE(k.retina ? "e = 2" : "e = 1");
    open(k.retina);
    EXPECT_EQ(win->getRootView()->getScaleRecord().pixelRatio, k.retina ? 2.0 : 1.0);
    ASSERT_TRUE(xtest.motion(kHostX + 35, kHostY + 20));
    ASSERT_TRUE(xtest.button(1, true));
    ASSERT_TRUE(xtest.button(1, false));
    ASSERT_TRUE(pollUntil([] { return !recorded({}, {"mouse-release"}).empty(); }));
    EXPECT_EQ(recorded({"x", "y"}, {"mouse-press"}), Strings{k.press});
    EXPECT_EQ(win->getActualPos()->x, double(kHostX));
    EXPECT_EQ(win->getActualPos()->y, double(kHostY));
    tree.reset();
    // The tree's main loop went with it: the next window opens a connection
    // the new loop watches.
    display.close();
    xcb_destroy_window(c, xcb_window_t(host.id));
    host.id = 0;
    ASSERT_TRUE(xtest.sync());
    test::viewJournal().clear();
  }
}

TEST_F(CWindowRendererMouseXTest, AMoveOntoAViewShowsItsHoverColourInTheWindowsPixels) {
  auto& b = tree.emplace().b;
  const std::vector<std::string> views{
      b.child("test:fill-probe", "cold", b.element({{"test-rgb", "ff0000"}})),
      b.child("test:fill-probe", "hot",
              b.element({{"test-rgb", "0000ff"}}, {b.child("ui:view-state", "hover", b.element({{"test-rgb", "00ff00"}}))})),
  };
  open(false, &views);
  place("cold", {0, 0, 100, 100});
  place("hot", {100, 0, 100, 100});
  CAttrMap all;
  all.entry(CString("width")).setReal(200);
  all.entry(CString("height")).setReal(100);
  ASSERT_EQ(errorLines(win->runEvent(CString("paint"), all)), Strings{});
  EXPECT_EQ(pixel(150, 50), "0000ff");
  CView* hot = tree->view("ui.win.hot");
  ASSERT_TRUE(xtest.motion(kHostX + 150, kHostY + 50));
  ASSERT_TRUE(pollUntil([&] { return hot->isStateOn(CString("hover")); }));
  renderTurn();
  EXPECT_EQ(pixel(150, 50), "00ff00");
  EXPECT_EQ(pixel(50, 50), "ff0000");
  // Off again: its own colour back.
  ASSERT_TRUE(xtest.motion(kHostX + 50, kHostY + 50));
  ASSERT_TRUE(pollUntil([&] { return !hot->isStateOn(CString("hover")); }));
  renderTurn();
  EXPECT_EQ(pixel(150, 50), "0000ff");
}

TEST_F(CWindowRendererMouseXTest, AProgramMoveWarpsTheXPointer) {
  open(false);
  CAttrMap data;
  data.entry(CString("x")).setReal(300.0);
  data.entry(CString("y")).setReal(300.0);
  ASSERT_EQ(errorLines(win->runEvent(CString("move-mouse-cursor"), data)), Strings{});
  roundTrip();
  xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(c, xcb_query_pointer(c, xtest.root()), nullptr);
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(pointer->root_x, 300);
  EXPECT_EQ(pointer->root_y, 300);
  std::free(pointer);
}

TEST_F(CWindowRendererMouseXTest, MotionsQueuedBeforeAWarpNeverReachTheViews) {
  open(false);
  CCountingHandler handler;
  CHIDInfo& hid = tree->sharedData()->getHIDInfo();
  hid.addUpdateHandler(&handler);
  // Into the view and settled there.
  ASSERT_TRUE(xtest.motion(kHostX + 40, kHostY + 30));
  ASSERT_TRUE(pollUntil([] { return !recorded({}, {"mouse-move"}).empty(); }));
  test::viewJournal().clear();
  const int32_t droppedBefore = display.droppedMotions();
  // Two motions the server handles while nothing reads them, then the warp.
  ASSERT_TRUE(xtest.motion(kHostX + 50, kHostY + 35));
  ASSERT_TRUE(xtest.motion(kHostX + 60, kHostY + 40));
  CAttrMap data;
  data.entry(CString("x")).setReal(kHostX + 100.0);
  data.entry(CString("y")).setReal(kHostY + 45.0);
  ASSERT_EQ(errorLines(win->runEvent(CString("move-mouse-cursor"), data)), Strings{});
  EXPECT_EQ(handler.told, 1);
  roundTrip();
  // The first motion after the warp arrives.
  ASSERT_TRUE(xtest.motion(kHostX + 110, kHostY + 50));
  ASSERT_TRUE(pollUntil([] { return has(recorded({"x", "y"}, {"mouse-move"}), "a mouse-move x=90 y=40"); }));
  const Strings moves = recorded({"x", "y"}, {"mouse-move"});
  for (const std::string& line : moves)
    EXPECT_TRUE(line == "a mouse-move x=80 y=35" || line == "a mouse-move x=90 y=40") << line;
  EXPECT_EQ(moves.back(), "a mouse-move x=90 y=40");
  EXPECT_EQ(display.droppedMotions() - droppedBefore, 2);
  EXPECT_EQ(handler.told, 1);
  EXPECT_EQ(hid.x, kHostX + 110.0);
  hid.removeUpdateHandler(&handler);
}

} // namespace
} // namespace orv

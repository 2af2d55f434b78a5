// Window events from the X server: the editor's child in a host window of
// the test's own connection on a private Xvfb, input from XTest, the host
// destroying its window, and Xft.dpi changes.

#include "UI/CWindowContent.h"

#include <gtest/gtest.h>
#include <time.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/CObject.h"
#include "Platform/CMainLoop.h"
#include "Platform/CNativeWindow.h"
#include "Platform/CXcbDisplay.h"
#include "Support/CWindowProbe.h"
#include "Support/CXTest.h"
#include "Support/CXvfb.h"
#include "UI/CKeyFocus.h"

namespace orv {
namespace {

using Strings = std::vector<std::string>;
using plat::CDisplay;
using test::CWindowProbe;
using test::CXTest;
using test::CXvfb;

int64_t nowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

class CWindowContentXcbTest : public ::testing::Test {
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
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(CWindowProbe::registerOnce());
    loop.reset();
    display.close();
    std::string error;
    ASSERT_TRUE(xtest.open(error)) << error;
    c = xtest.connection();
    setResources("Xft.dpi:\t96\n");
    root = CObject::create();
    root->initRoot(nullptr);
    CObject* child = nullptr;
    ASSERT_EQ(root->addChild(child, CString("test:window-probe"), CString("win"), false), nullptr);
    probe = static_cast<CWindowProbe*>(child);
    content = std::make_unique<CWindowContent>(probe);
  }
  void TearDown() override {
    CKeyFocus::instance().releaseWindow(probe);
    window.reset();
    content.reset();
    root->destroy();
    display.close();
    if (host != 0)
      xcb_destroy_window(c, host);
    xtest.sync();
    loop.reset();
  }

  void setResources(const std::string& text) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xtest.root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        uint32_t(text.size()), text.data());
    ASSERT_TRUE(xtest.sync());
  }
  // The host's mapped top-level at (0, 0) with the editor's child in it.
  void open(uint16_t width = 1000, uint16_t height = 700) {
    host = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, host, xtest.root(), 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, host);
    ASSERT_TRUE(xtest.sync());
    std::string error;
    window = display.createEmbeddedWindow(host, CDisplay::CFrame{0, 0, 800, 480}, content.get(), error);
    ASSERT_NE(window, nullptr) << error;
    window->map();
    ASSERT_TRUE(xtest.sync());
    // The first exposure says the child is on screen.
    ASSERT_TRUE(pollUntil([&] { return !probe->lines.empty(); }));
    probe->lines.clear();
  }
  // A device event the server handles delayMs after the previous one.
  void fake(uint8_t type, uint8_t detail, uint32_t delayMs) {
    xcb_test_fake_input(c, type, detail, delayMs, XCB_NONE, 0, 0, 0);
    ASSERT_TRUE(xtest.sync());
  }
  void click(uint8_t button, uint32_t delayMs) {
    fake(XCB_BUTTON_PRESS, button, delayMs);
    fake(XCB_BUTTON_RELEASE, button, 0);
  }
  bool pollUntil(const std::function<bool()>& done) {
    const int64_t end = nowMs() + 5000;
    while (!done()) {
      if (nowMs() >= end)
        return false;
      loop.pollWatches(50);
    }
    return true;
  }
  // A round trip on the display's connection: the server has handled its
  // requests before the test reads from its own connection.
  void roundTrip() {
    if (!display.isConnected())
      return;
    xcb_connection_t* own = display.connection();
    std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
  }
  xcb_get_geometry_reply_t geometry(uint64_t id) {
    roundTrip();
    xcb_get_geometry_reply_t out{};
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(id)), nullptr);
    if (reply != nullptr)
      out = *reply;
    std::free(reply);
    return out;
  }

  static CXvfb* server;
  plat::CMainLoop& loop = plat::CMainLoop::instance();
  plat::CXcbDisplay& display = plat::CXcbDisplay::instance();
  CXTest xtest;
  xcb_connection_t* c = nullptr;
  xcb_window_t host = 0;
  CObject* root = nullptr;
  CWindowProbe* probe = nullptr;
  std::unique_ptr<CWindowContent> content;
  std::unique_ptr<plat::CNativeWindow> window;
};

CXvfb* CWindowContentXcbTest::server = nullptr;

TEST_F(CWindowContentXcbTest, ButtonsFromXTest) {
  open();
  ASSERT_TRUE(xtest.motion(100, 200));
  // Four clicks 100 ms apart, a press 500 ms after the last, the middle button.
  for (int i = 0; i < 4; ++i)
    click(1, i == 0 ? 0 : 100);
  click(1, 500);
  click(2, 0);
  ASSERT_TRUE(pollUntil([&] { return probe->lines.size() >= 12; }));
  const Strings presses = [&] {
    Strings out;
    for (const std::string& line : probe->only({"button", "is-button-down", "is-double-click", "x", "y"}))
      if (line.find("is-button-down=1") != std::string::npos)
        out.push_back(line);
    return out;
  }();
  EXPECT_EQ(presses, (Strings{"mouse-button button=76 is-button-down=1 is-double-click=0 x=100.0000 y=200.0000",
                              "mouse-button button=76 is-button-down=1 is-double-click=1 x=100.0000 y=200.0000",
                              "mouse-button button=76 is-button-down=1 is-double-click=0 x=100.0000 y=200.0000",
                              "mouse-button button=76 is-button-down=1 is-double-click=1 x=100.0000 y=200.0000",
                              "mouse-button button=76 is-button-down=1 is-double-click=0 x=100.0000 y=200.0000",
                              "mouse-button button=2 is-button-down=1 is-double-click=0 x=100.0000 y=200.0000"}));
  // The press holds its own button, the release no longer.
  const Strings buttons = probe->named("mouse-button");
  ASSERT_GE(buttons.size(), 2u);
  EXPECT_NE(buttons[0].find("is-button-l=1"), std::string::npos) << buttons[0];
  EXPECT_NE(buttons[1].find("is-button-l=0"), std::string::npos) << buttons[1];
}

TEST_F(CWindowContentXcbTest, KeysFromXTestWhileTheWindowHoldsTheFocus) {
  open();
  ASSERT_TRUE(xtest.motion(100, 200));
  window->takeFocus();
  CKeyFocus::instance().setWindow(probe);
  ASSERT_TRUE(xtest.sync());
  const struct {
    uint32_t keysym;
    uint32_t modifier;
  } keys[] = {
      {XKB_KEY_Return, 0}, {XKB_KEY_Left, 0}, {XKB_KEY_a, 0}, {XKB_KEY_a, CXTest::kShiftL}, {XKB_KEY_a, CXTest::kControlL},
  };
  for (const auto& k : keys) {
    if (k.modifier != 0) {
      ASSERT_TRUE(xtest.keysym(k.modifier, true));
    }
    ASSERT_TRUE(xtest.keysym(k.keysym, true));
    ASSERT_TRUE(xtest.keysym(k.keysym, false));
    if (k.modifier != 0) {
      ASSERT_TRUE(xtest.keysym(k.modifier, false));
    }
  }
  ASSERT_TRUE(pollUntil([&] { return probe->named("key-press").size() >= 5; }));
  loop.pollWatches(20);
  EXPECT_EQ(probe->named("key-press"),
            (Strings{"key-press is-alt=0 is-ctrl=0 is-shift=0 keycode=57350",
                     "key-press is-alt=0 is-ctrl=0 is-shift=0 keycode=57355",
                     "key-press is-alt=0 is-ctrl=0 is-shift=0 keycode=97",
                     "key-press is-alt=0 is-ctrl=0 is-shift=1 keycode=65",
                     "key-press is-alt=0 is-ctrl=1 is-shift=0 keycode=97"}));
  // No window holds the key focus: the key is not ours.
  probe->lines.clear();
  CKeyFocus::instance().releaseWindow(probe);
  ASSERT_TRUE(xtest.keysym(XKB_KEY_a, true));
  ASSERT_TRUE(xtest.keysym(XKB_KEY_a, false));
  loop.pollWatches(50);
  EXPECT_TRUE(probe->named("key-press").empty());
}

TEST_F(CWindowContentXcbTest, DestroyingTheHostsWindowClosesExactlyOnce) {
  open();
  xcb_destroy_window(c, host);
  host = 0;
  ASSERT_TRUE(xtest.sync());
  ASSERT_TRUE(pollUntil([&] { return !probe->named("close-window").empty(); }));
  window.reset();
  loop.pollWatches(20);
  EXPECT_EQ(probe->named("close-window"), Strings{"close-window"});

  // After detachWindow nothing is sent.
  probe->lines.clear();
  content = std::make_unique<CWindowContent>(probe);
  open();
  content->detachWindow();
  xcb_destroy_window(c, host);
  host = 0;
  ASSERT_TRUE(xtest.sync());
  ASSERT_TRUE(pollUntil([&] { return window->isDestroyed(); }));
  EXPECT_TRUE(probe->named("close-window").empty());
}

TEST_F(CWindowContentXcbTest, XftDpiScalesTheChild) {
  setResources("Xft.dpi:\t192\n");
  open(1800, 1000);
  EXPECT_EQ(geometry(window->nativeId()).width, 1600);
  EXPECT_EQ(geometry(window->nativeId()).height, 960);
  setResources("Xft.dpi:\t96\n");
  ASSERT_TRUE(pollUntil([&] { return !probe->lines.empty(); }));
  loop.pollWatches(20);
  EXPECT_EQ(probe->only({}), Strings{"update-pixel-size"}) << testing::PrintToString(probe->lines);
  EXPECT_EQ(geometry(window->nativeId()).width, 800);
  EXPECT_EQ(geometry(window->nativeId()).height, 480);
}

TEST_F(CWindowContentXcbTest, ALostConnectionClosesEveryWindowOnce) {
  // A server of this test's own, which it then stops.
  CXvfb lost;
  display.close();
  xtest.close();
  std::string error;
  ASSERT_TRUE(lost.start(error)) << error;
  CObject* child = nullptr;
  ASSERT_EQ(root->addChild(child, CString("test:window-probe"), CString("popup"), false), nullptr);
  auto* popupProbe = static_cast<CWindowProbe*>(child);
  CWindowContent popupContent(popupProbe);
  CDisplay::CWindowParams params;
  params.kind = CDisplay::EWindowKind::Popup;
  params.frame = CDisplay::CFrame{10, 10, 100, 50};
  std::unique_ptr<plat::CNativeWindow> popup = display.createTopLevelWindow(params, &popupContent, error);
  ASSERT_NE(popup, nullptr) << error;
  params.kind = CDisplay::EWindowKind::Utility;
  window = display.createTopLevelWindow(params, content.get(), error);
  ASSERT_NE(window, nullptr) << error;
  lost.stop();
  ASSERT_TRUE(pollUntil([&] { return !display.isConnected(); }));
  loop.pollWatches(10);
  EXPECT_EQ(probe->named("close-window"), Strings{"close-window"});
  EXPECT_EQ(popupProbe->named("close-window"), Strings{"close-window"});
  EXPECT_TRUE(popup->isDestroyed());
  EXPECT_FALSE(popup->setSize(20, 20));
  popup.reset();
  // The suite's server again for the teardown.
  ASSERT_TRUE(xtest.open(error)) << error;
  c = xtest.connection();
}

} // namespace
} // namespace orv

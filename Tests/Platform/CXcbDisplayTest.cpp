#include "Platform/CXcbDisplay.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <time.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/CMainLoop.h"
#include "Platform/CRunLoopBackend.h"
#include "Support/CFakeRunLoop.h"
#include "Support/CLogCapture.h"
#include "Support/CXTest.h"
#include "Support/CXvfb.h"

namespace orv::plat {
namespace {

using test::CXTest;
using test::CXvfb;

int64_t nowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// What the display told its listener.
class CRecordingListener : public CXcbDisplay::IListener {
public:
  void onXEvent(const xcb_generic_event_t& event) override {
    const uint8_t type = event.response_type & 0x7F;
    if (type == 0)
      ++errors;
    if (type == XCB_PROPERTY_NOTIFY &&
        reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == XCB_ATOM_RESOURCE_MANAGER)
      ++resourceNotifies;
  }
  void onBackingFactorChanged(double factor) override { factors.push_back(factor); }
  void onConnectionLost() override { ++lost; }

  int errors = 0;
  int resourceNotifies = 0;
  int lost = 0;
  std::vector<double> factors;
};

// Each test on a private server of its own, the display closed between.
class CXcbDisplayTest : public ::testing::Test {
protected:
  void SetUp() override {
    loop.reset();
    display.close();
    std::string error;
    ASSERT_TRUE(xvfb.start(error)) << error;
    ASSERT_TRUE(xtest.open(error)) << error;
    display.addListener(&listener);
    connections = display.connectionCount();
    errors = display.errorCount();
  }
  void TearDown() override {
    display.removeListener(&listener);
    display.close();
    loop.reset();
  }

  // Sets a root property from the test's own connection.
  void setRootProperty(xcb_atom_t property, xcb_atom_t type, uint8_t format, uint32_t count, const void* data) {
    xcb_change_property(xtest.connection(), XCB_PROP_MODE_REPLACE, xtest.root(), property, type, format, count, data);
    ASSERT_TRUE(xtest.sync());
  }
  void setResources(const std::string& text) {
    setRootProperty(XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8, uint32_t(text.size()), text.data());
  }
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        xtest.connection(), xcb_intern_atom(xtest.connection(), 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
  }

  // Runs the headless loop's watches until done() holds; false after 5 s.
  bool pollUntil(const std::function<bool()>& done) {
    const int64_t end = nowMs() + 5000;
    while (!done()) {
      if (nowMs() >= end)
        return false;
      loop.pollWatches(50);
    }
    return true;
  }

  CMainLoop& loop = CMainLoop::instance();
  CXcbDisplay& display = CXcbDisplay::instance();
  CXvfb xvfb;
  CXTest xtest;
  CRecordingListener listener;
  // The display's counts before the test (it lives as long as the program).
  int32_t connections = 0;
  int32_t errors = 0;
};

TEST_F(CXcbDisplayTest, PointerAndModifiersFromTheServer) {
  ASSERT_TRUE(xtest.motion(100, 200));
  ASSERT_TRUE(xtest.keysym(CXTest::kShiftL, true));
  CDisplay::CPointerState state;
  ASSERT_TRUE(display.queryPointer(state));
  EXPECT_DOUBLE_EQ(state.x, 100.0);
  EXPECT_DOUBLE_EQ(state.y, 200.0);
  EXPECT_EQ(state.modifiers, CDisplay::kModShift);
  EXPECT_EQ(state.buttons, 0u);
  ASSERT_TRUE(xtest.keysym(CXTest::kShiftL, false));

  struct {
    uint32_t keysym;
    uint8_t button;
    uint32_t modifiers;
    uint32_t buttons;
  } cases[] = {
      {CXTest::kControlL, 0, CDisplay::kModCtrl, 0},
      {CXTest::kAltL, 0, CDisplay::kModAlt, 0},
      {0, 1, 0, CDisplay::kButtonLeft},
      {0, 2, 0, CDisplay::kButtonMiddle},
      {0, 3, 0, CDisplay::kButtonRight},
  };
  for (const auto& c : cases) {
    if (c.keysym != 0) {
      ASSERT_TRUE(xtest.keysym(c.keysym, true));
    }
    if (c.button != 0) {
      ASSERT_TRUE(xtest.button(c.button, true));
    }
    ASSERT_TRUE(display.queryPointer(state));
    EXPECT_EQ(state.modifiers, c.modifiers) << c.keysym << "/" << int(c.button);
    EXPECT_EQ(state.buttons, c.buttons) << c.keysym << "/" << int(c.button);
    if (c.keysym != 0) {
      ASSERT_TRUE(xtest.keysym(c.keysym, false));
    }
    if (c.button != 0) {
      ASSERT_TRUE(xtest.button(c.button, false));
    }
  }
  EXPECT_EQ(display.connectionCount(), connections + 1);
  EXPECT_EQ(listener.errors, 0);
}

TEST_F(CXcbDisplayTest, BackingFactorFollowsTheRootsResources) {
  setResources("Xft.antialias:\t1\nXft.dpi:\t192\n");
  EXPECT_DOUBLE_EQ(display.backingFactor(), 2.0);
  // Positions are points.
  ASSERT_TRUE(xtest.motion(101, 200));
  CDisplay::CPointerState state;
  ASSERT_TRUE(display.queryPointer(state));
  EXPECT_DOUBLE_EQ(state.x, 50.5);
  EXPECT_DOUBLE_EQ(state.y, 100.0);

  // A change arrives as an event on the watched connection.
  setResources("Xft.dpi:\t144\n");
  ASSERT_TRUE(pollUntil([&] { return !listener.factors.empty(); }));
  EXPECT_EQ(listener.factors, std::vector<double>{1.5});
  EXPECT_DOUBLE_EQ(display.backingFactor(), 1.5);

  // Removed: 1 again.
  xcb_delete_property(xtest.connection(), xtest.root(), XCB_ATOM_RESOURCE_MANAGER);
  ASSERT_TRUE(xtest.sync());
  ASSERT_TRUE(pollUntil([&] { return listener.factors.size() == 2; }));
  EXPECT_DOUBLE_EQ(display.backingFactor(), 1.0);
}

TEST_F(CXcbDisplayTest, ScreensOfTheServer) {
  std::vector<CDisplay::CScreen> screens;
  ASSERT_TRUE(display.screens(screens));
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_TRUE(screens[0].isMain);
  EXPECT_DOUBLE_EQ(screens[0].frame.width, 1440.0);
  EXPECT_DOUBLE_EQ(screens[0].frame.height, 900.0);
  EXPECT_DOUBLE_EQ(screens[0].visible.height, 900.0);

  // A panel of 30 pixels at the top, on a doubled desktop.
  const uint32_t workArea[4] = {0, 30, 1440, 870};
  setRootProperty(atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 32, 4, workArea);
  setResources("Xft.dpi:\t192\n");
  display.close();
  ASSERT_TRUE(display.screens(screens));
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_DOUBLE_EQ(screens[0].frame.width, 720.0);
  EXPECT_DOUBLE_EQ(screens[0].frame.height, 450.0);
  EXPECT_DOUBLE_EQ(screens[0].visible.y, 15.0);
  EXPECT_DOUBLE_EQ(screens[0].visible.height, 435.0);
}

TEST_F(CXcbDisplayTest, TheConnectionIsWatchedOnceOnTheHostsRunLoop) {
  test::CFakeRunLoop host;
  {
    CRunLoopBackend backend;
    ASSERT_NE(backend.attach(&host), nullptr);
    ASSERT_NE(display.connection(), nullptr);
    const int fd = xcb_get_file_descriptor(display.connection());
    auto registrations = [&] {
      int n = 0;
      for (const test::CFakeRunLoop::CEventEntry& e : host.events)
        n += e.fd == fd ? 1 : 0;
      return n;
    };
    EXPECT_EQ(registrations(), 1);
    EXPECT_GT(display.watchId(), 0);
    // Further uses open nothing new.
    CDisplay::CPointerState state;
    ASSERT_TRUE(display.queryPointer(state));
    EXPECT_EQ(registrations(), 1);
    EXPECT_EQ(display.connectionCount(), connections + 1);

    // An event arriving runs the watch from the host's dispatch.
    setResources("Xft.dpi:\t96\n");
    const int64_t end = nowMs() + 5000;
    while (listener.resourceNotifies == 0 && nowMs() < end) {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 50);
      host.dispatch();
    }
    EXPECT_EQ(listener.resourceNotifies, 1);
    backend.detach(&host);
    EXPECT_TRUE(host.events.empty());
    // Headless again, the loop keeps the watch.
    EXPECT_TRUE(loop.hasFdWatch(display.watchId()));
  }
  display.close();
  EXPECT_EQ(loop.fdWatchCount(), 0);
  EXPECT_EQ(host.refs, 0);
}

TEST_F(CXcbDisplayTest, ALostConnectionIsReportedOnceAndTheNextUseReconnects) {
  test::CLogCapture capture;
  CDisplay::CPointerState state;
  ASSERT_TRUE(display.queryPointer(state));
  const int32_t oldWatch = display.watchId();
  xtest.close();
  xvfb.stop();

  // The watch sees the end; one error, one line, the listeners told.
  ASSERT_TRUE(pollUntil([&] { return !display.isConnected(); }));
  EXPECT_EQ(display.errorCount(), errors + 1);
  EXPECT_EQ(listener.lost, 1);
  EXPECT_FALSE(loop.hasFdWatch(oldWatch));
  for (int i = 0; i < 3; ++i)
    loop.pollWatches(0);
  EXPECT_EQ(display.errorCount(), errors + 1);
  const std::string log = capture.text();
  EXPECT_NE(log.find("X connection lost"), std::string::npos) << log;
  EXPECT_EQ(log.find("X connection lost"), log.rfind("X connection lost")) << log;

  // A new server: the next use opens a new connection.
  std::string error;
  ASSERT_TRUE(xvfb.start(error)) << error;
  ASSERT_TRUE(xtest.open(error)) << error;
  ASSERT_TRUE(xtest.motion(30, 40));
  ASSERT_TRUE(display.queryPointer(state));
  EXPECT_DOUBLE_EQ(state.x, 30.0);
  EXPECT_EQ(display.connectionCount(), connections + 2);
  EXPECT_EQ(display.errorCount(), errors + 1);
  EXPECT_EQ(loop.fdWatchCount(), 1);
}

TEST_F(CXcbDisplayTest, AtomsAreAskedTogetherAndKnownForTheConnectionsLife) {
  ASSERT_NE(display.connection(), nullptr);
  const xcb_atom_t made = atom("ORV_TEST_MADE");
  const char* const names[] = {"ORV_TEST_MADE", "ORV_TEST_ABSENT", "WM_NAME"};
  xcb_atom_t found[3] = {1, 1, 1};
  display.atoms(names, 3, false, found);
  EXPECT_EQ(found[0], made);
  EXPECT_EQ(found[1], xcb_atom_t(XCB_ATOM_NONE));
  EXPECT_EQ(found[2], xcb_atom_t(XCB_ATOM_WM_NAME));
  // Asked to, the display makes the one the server lacked.
  const xcb_atom_t absent = display.atom("ORV_TEST_ABSENT", true);
  EXPECT_NE(absent, xcb_atom_t(XCB_ATOM_NONE));
  EXPECT_EQ(absent, atom("ORV_TEST_ABSENT"));

  // With the server gone, the atoms found still answer (no request); the
  // next connection starts with none known.
  test::CLogCapture capture;
  xtest.close();
  xvfb.stop();
  EXPECT_EQ(display.atom("ORV_TEST_ABSENT", false), absent);
  ASSERT_TRUE(pollUntil([&] { return !display.isConnected(); }));
  std::string error;
  ASSERT_TRUE(xvfb.start(error)) << error;
  ASSERT_NE(display.connection(), nullptr);
  EXPECT_EQ(display.atom("ORV_TEST_ABSENT", false), xcb_atom_t(XCB_ATOM_NONE));
  // Without a connection (none is opened for it) every atom is none.
  display.close();
  display.atoms(names, 1, true, found);
  EXPECT_EQ(found[0], xcb_atom_t(XCB_ATOM_NONE));
  EXPECT_FALSE(display.isConnected());
}

TEST_F(CXcbDisplayTest, DrainSoonHandsOutTheEventsAWaitReadOnTheNextTurn) {
  xcb_connection_t* c = display.connection();
  ASSERT_NE(c, nullptr);
  const int32_t pending = loop.pendingCount();
  // The notify comes in with the reply, into xcb's queue: no watch sees it.
  setResources("Xft.dpi:\t96\n");
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  loop.pollWatches(0);
  EXPECT_EQ(listener.resourceNotifies, 0);
  display.drainSoon();
  display.drainSoon();
  EXPECT_EQ(loop.pendingCount(), pending + 1) << "one task while one is pending";
  loop.runPending();
  EXPECT_EQ(listener.resourceNotifies, 1);
  display.drainSoon();
  EXPECT_EQ(loop.pendingCount(), pending + 1) << "the task ran: the next call posts again";
  // A task left when the connection closes does not hold back the next
  // connection's.
  display.close();
  ASSERT_NE(display.connection(), nullptr);
  display.drainSoon();
  EXPECT_EQ(loop.pendingCount(), pending + 2);
  loop.runPending();
  // Nor does one that a loop reset dropped.
  display.drainSoon();
  loop.reset();
  display.drainSoon();
  EXPECT_EQ(loop.pendingCount(), 1);
  loop.runPending();
}

TEST_F(CXcbDisplayTest, NoServer) {
  test::CLogCapture capture;
  xtest.close();
  xvfb.stop();
  const char* saved = std::getenv("DISPLAY");
  const std::string keep = saved != nullptr ? saved : "";
  ::unsetenv("DISPLAY");
  CDisplay::CPointerState state;
  state.x = 7.0;
  EXPECT_FALSE(display.queryPointer(state));
  EXPECT_DOUBLE_EQ(state.x, 7.0);
  EXPECT_DOUBLE_EQ(display.backingFactor(), 1.0);
  std::vector<CDisplay::CScreen> screens;
  EXPECT_FALSE(display.screens(screens));
  EXPECT_EQ(display.connection(), nullptr);
  // Reported once for the whole streak.
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"Cannot open the X display"});
  EXPECT_EQ(loop.fdWatchCount(), 0);
  display.hideCursor();
  EXPECT_TRUE(display.isCursorHidden());
  display.showCursor();
  if (saved != nullptr)
    ::setenv("DISPLAY", keep.c_str(), 1);
}

TEST_F(CXcbDisplayTest, CursorHiddenOnItsWindows) {
  xcb_connection_t* c = display.connection();
  ASSERT_NE(c, nullptr);
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, display.root(), 0, 0, 100, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  display.addCursorWindow(window);
  display.hideCursor();
  // A window added while hidden gets the hidden cursor too.
  const xcb_window_t second = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, second, display.root(), 0, 0, 10, 10, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  display.addCursorWindow(second);
  EXPECT_TRUE(display.isCursorHidden());
  display.showCursor();
  EXPECT_FALSE(display.isCursorHidden());
  display.removeCursorWindow(second);
  // The server took every request: no error came back.
  CDisplay::CPointerState state;
  ASSERT_TRUE(display.queryPointer(state));
  EXPECT_EQ(listener.errors, 0);
}

TEST_F(CXcbDisplayTest, RefusedOffTheMainThread) {
  test::CLogCapture capture;
  CDisplay::CPointerState state;
  ASSERT_TRUE(display.queryPointer(state));
  loop.setMainThread(pthread_self());
  bool answered = true;
  std::thread([&] {
    answered = display.queryPointer(state);
    display.queryPointer(state);
    display.hideCursor();
  }).join();
  EXPECT_FALSE(answered);
  EXPECT_FALSE(display.isCursorHidden());
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"X display: used off the main thread; refused."});
  EXPECT_TRUE(display.queryPointer(state));
}

// The X tests' own server: a clear failure without Xvfb.
TEST(CXvfb, FailsClearlyWithoutTheServer) {
  const char* path = std::getenv("PATH");
  const std::string keep = path != nullptr ? path : "";
  ::setenv("PATH", "/nonexistent", 1);
  CXvfb xvfb;
  std::string error;
  EXPECT_FALSE(xvfb.start(error));
  ::setenv("PATH", keep.c_str(), 1);
  EXPECT_NE(error.find("Xvfb cannot start"), std::string::npos) << error;
  EXPECT_FALSE(xvfb.isRunning());
}

} // namespace
} // namespace orv::plat

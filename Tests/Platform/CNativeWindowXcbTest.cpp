// The X server's native windows, read back from a private Xvfb through the
// test's own connection: the top-level kinds' attributes and properties,
// the editor's child in a host window, its end when the host destroys its
// window, sizes in points on a scaled desktop, and X errors reported once.

#include "Platform/CNativeWindowXcb.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/CMainLoop.h"
#include "Platform/CXcbDisplay.h"
#include "Platform/INativeWindowSink.h"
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

class CRecordingSink : public INativeWindowSink {
public:
  void onMouseInput(CNativeWindow&, const CMouseInput& input) override { mice.push_back(input); }
  void onKeyInput(CNativeWindow&, const CKeyInput& input) override { keys.push_back(input); }
  void onExpose(CNativeWindow&, const CDisplay::CFrame& area) override { exposed.push_back(area); }
  void onDestroyed(CNativeWindow&) override { ++destroyed; }
  void onCloseRequest(CNativeWindow&) override { ++closeRequests; }
  void onScaleChanged(CNativeWindow&, double factor) override { factors.push_back(factor); }

  std::vector<CMouseInput> mice;
  std::vector<CKeyInput> keys;
  std::vector<double> factors;
  std::vector<CDisplay::CFrame> exposed;
  int destroyed = 0;
  int closeRequests = 0;
};

class CNativeWindowXcbTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    std::string error;
    server = new CXvfb();
    ASSERT_TRUE(server->start(error)) << error;
  }
  static void TearDownTestSuite() {
    CXcbDisplay::instance().close();
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(server, nullptr);
    loop.reset();
    display.close();
    std::string error;
    ASSERT_TRUE(xtest.open(error)) << error;
    setResources("Xft.dpi:\t96\n");
    c = xtest.connection();
  }
  void TearDown() override {
    display.close();
    for (xcb_window_t w : hostWindows)
      xcb_destroy_window(c, w);
    xtest.sync();
    loop.reset();
  }

  void setResources(const std::string& text) {
    xcb_change_property(xtest.connection(), XCB_PROP_MODE_REPLACE, xtest.root(), XCB_ATOM_RESOURCE_MANAGER,
                        XCB_ATOM_STRING, 8, uint32_t(text.size()), text.data());
    ASSERT_TRUE(xtest.sync());
  }
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
  }
  // A property's 32-bit values, or its bytes as text (format 8).
  std::vector<uint32_t> property32(xcb_window_t window, const char* name) {
    roundTrip();
    std::vector<uint32_t> out;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom(name), XCB_ATOM_ANY, 0, 64), nullptr);
    if (reply != nullptr && reply->format == 32) {
      const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
      out.assign(v, v + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
  }
  std::string property8(xcb_window_t window, const char* name) {
    roundTrip();
    std::string out;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom(name), XCB_ATOM_ANY, 0, 64), nullptr);
    if (reply != nullptr && reply->format == 8)
      out.assign(static_cast<const char*>(xcb_get_property_value(reply)), size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return out;
  }
  // A mapped top-level of the "host", with a child that is the host's
  // window for the editor.
  xcb_window_t makeHost(int16_t x, int16_t y, uint16_t width, uint16_t height, xcb_window_t parent = 0) {
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent != 0 ? parent : xtest.root(), x, y, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_map_window(c, w);
    EXPECT_TRUE(xtest.sync());
    if (parent == 0)
      hostWindows.push_back(w);
    return w;
  }
  std::vector<xcb_window_t> children(xcb_window_t window) {
    roundTrip();
    std::vector<xcb_window_t> out;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (tree != nullptr) {
      const xcb_window_t* w = xcb_query_tree_children(tree);
      out.assign(w, w + xcb_query_tree_children_length(tree));
    }
    std::free(tree);
    return out;
  }
  // A round trip on the display's connection: the server has handled its
  // requests before the test reads from its own connection.
  void roundTrip() {
    if (!display.isConnected())
      return;
    xcb_connection_t* own = display.connection();
    std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
  }
  xcb_get_geometry_reply_t geometry(uint64_t window) {
    roundTrip();
    xcb_get_geometry_reply_t out{};
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window)), nullptr);
    if (reply != nullptr)
      out = *reply;
    std::free(reply);
    return out;
  }
  // Reads the display's connection until done() holds; false after 5 s.
  bool pollUntil(const std::function<bool()>& done) {
    const int64_t end = nowMs() + 5000;
    while (!done()) {
      if (nowMs() >= end)
        return false;
      loop.pollWatches(50);
    }
    return true;
  }
  std::unique_ptr<CNativeWindow> topLevel(CDisplay::EWindowKind kind, uint64_t transientFor, const char* title,
                                          CDisplay::CFrame frame = {200, 100, 300, 150}) {
    CDisplay::CWindowParams params;
    params.kind = kind;
    params.frame = frame;
    params.title = title;
    params.transientFor = transientFor;
    std::string error;
    std::unique_ptr<CNativeWindow> window = display.createTopLevelWindow(params, &sink, error);
    EXPECT_NE(window, nullptr) << error;
    return window;
  }

  static CXvfb* server;
  CMainLoop& loop = CMainLoop::instance();
  CXcbDisplay& display = CXcbDisplay::instance();
  CXTest xtest;
  xcb_connection_t* c = nullptr;
  std::vector<xcb_window_t> hostWindows;
  CRecordingSink sink;
};

CXvfb* CNativeWindowXcbTest::server = nullptr;

TEST_F(CNativeWindowXcbTest, WindowKinds) {
  const xcb_window_t host = makeHost(0, 0, 1000, 700);
  using K = CDisplay::EWindowKind;
  const xcb_atom_t dialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
  const xcb_atom_t utility = atom("_NET_WM_WINDOW_TYPE_UTILITY");
  const xcb_atom_t modal = atom("_NET_WM_STATE_MODAL");
  const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
  struct {
    K kind;
    bool overrideRedirect;
    std::vector<uint32_t> hints;
    std::vector<uint32_t> type;
    std::vector<uint32_t> state;
    std::vector<uint32_t> transient;
    std::vector<uint32_t> motif;
    std::string name;
    std::vector<uint32_t> protocols;
  } cases[] = {
      {K::Popup, true, {1, 0, 0, 0, 0, 0, 0, 0, 0}, {}, {}, {}, {}, "", {}},
      {K::Helper, true, {1, 0, 0, 0, 0, 0, 0, 0, 0}, {}, {}, {}, {}, "", {}},
      {K::Modal, false, {}, {dialog}, {modal}, {host}, {2, 0, 0, 0, 0}, "Save preset", {deleteWindow}},
      {K::Utility, false, {}, {utility}, {}, {host}, {2, 0, 0, 0, 0}, "Settings", {deleteWindow}},
  };
  for (const auto& k : cases) {
    std::unique_ptr<CNativeWindow> window = topLevel(k.kind, host, k.name.c_str());
    ASSERT_NE(window, nullptr);
    const xcb_window_t id = xcb_window_t(window->nativeId());
    const int kind = int(k.kind);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes->override_redirect != 0, k.overrideRedirect) << kind;
    EXPECT_EQ(attributes->bit_gravity, XCB_GRAVITY_NORTH_WEST) << kind;
    std::free(attributes);
    EXPECT_EQ(property32(id, "WM_HINTS"), k.hints) << kind;
    EXPECT_EQ(property32(id, "_NET_WM_WINDOW_TYPE"), k.type) << kind;
    EXPECT_EQ(property32(id, "_NET_WM_STATE"), k.state) << kind;
    EXPECT_EQ(property32(id, "WM_TRANSIENT_FOR"), k.transient) << kind;
    EXPECT_EQ(property32(id, "_MOTIF_WM_HINTS"), k.motif) << kind;
    EXPECT_EQ(property8(id, "WM_NAME"), k.name) << kind;
    EXPECT_EQ(property32(id, "WM_PROTOCOLS"), k.protocols) << kind;
    EXPECT_EQ(window->topLevelId(), window->nativeId());
    // Without a window manager the window is exactly where it was asked.
    const xcb_get_geometry_reply_t g = geometry(id);
    EXPECT_EQ(g.x, 200);
    EXPECT_EQ(g.y, 100);
    EXPECT_EQ(g.width, 300);
    EXPECT_EQ(g.border_width, 0);
  }
}

TEST_F(CNativeWindowXcbTest, PopupsAreMappedAboveTheOthers) {
  std::unique_ptr<CNativeWindow> popup = topLevel(CDisplay::EWindowKind::Popup, 0, "");
  std::unique_ptr<CNativeWindow> utility = topLevel(CDisplay::EWindowKind::Utility, 0, "");
  utility->map();
  popup->map();
  ASSERT_TRUE(xtest.sync());
  std::vector<xcb_window_t> stack = children(xtest.root());
  ASSERT_FALSE(stack.empty());
  EXPECT_EQ(stack.back(), popup->nativeId());
  // Mapping again raises it again.
  utility->raise();
  ASSERT_TRUE(xtest.sync());
  EXPECT_EQ(children(xtest.root()).back(), utility->nativeId());
  popup->unmap();
  popup->map();
  ASSERT_TRUE(xtest.sync());
  EXPECT_EQ(children(xtest.root()).back(), popup->nativeId());
  double x = 0;
  double y = 0;
  ASSERT_TRUE(popup->actualPosition(x, y));
  EXPECT_EQ(x, 200.0);
  EXPECT_EQ(y, 100.0);
  ASSERT_TRUE(popup->setFrame(CDisplay::CFrame{40, 50, 60, 70}));
  ASSERT_TRUE(popup->actualPosition(x, y));
  EXPECT_EQ(x, 40.0);
  EXPECT_EQ(geometry(popup->nativeId()).height, 70);
}

TEST_F(CNativeWindowXcbTest, EmbeddedChildOfTheHostsWindow) {
  const xcb_window_t top = makeHost(30, 40, 1000, 700);
  const xcb_window_t view = makeHost(10, 20, 900, 600, top);
  std::string error;
  std::unique_ptr<CNativeWindow> window =
      display.createEmbeddedWindow(view, CDisplay::CFrame{75, 80, 800, 480}, &sink, error);
  ASSERT_NE(window, nullptr) << error;
  window->map();
  EXPECT_EQ(window->parentId(), view);
  EXPECT_EQ(window->topLevelId(), top);
  const std::vector<xcb_window_t> kids = children(view);
  ASSERT_EQ(kids.size(), 1u);
  EXPECT_EQ(kids[0], window->nativeId());
  const xcb_get_geometry_reply_t g = geometry(window->nativeId());
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.width, 800);
  EXPECT_EQ(g.height, 480);
  EXPECT_EQ(g.border_width, 0);
  double x = 0;
  double y = 0;
  ASSERT_TRUE(window->actualPosition(x, y));
  EXPECT_EQ(x, 40.0);
  EXPECT_EQ(y, 60.0);
  ASSERT_TRUE(window->setSize(400, 300));
  EXPECT_EQ(geometry(window->nativeId()).width, 400);
  EXPECT_EQ(geometry(window->nativeId()).x, 0);

  // The host destroys its window: the child's end is told once.
  xcb_destroy_window(c, top);
  hostWindows.clear();
  ASSERT_TRUE(xtest.sync());
  ASSERT_TRUE(pollUntil([&] { return sink.destroyed > 0; }));
  EXPECT_TRUE(window->isDestroyed());
  EXPECT_FALSE(window->setSize(100, 100));
  window.reset();
  ASSERT_TRUE(xtest.sync());
  loop.pollWatches(10);
  EXPECT_EQ(sink.destroyed, 1);
}

TEST_F(CNativeWindowXcbTest, DestroyingTheObjectLeavesNoWindowAndTellsNothing) {
  const xcb_window_t view = makeHost(0, 0, 900, 600);
  std::string error;
  std::unique_ptr<CNativeWindow> window =
      display.createEmbeddedWindow(view, CDisplay::CFrame{0, 0, 800, 480}, &sink, error);
  ASSERT_NE(window, nullptr) << error;
  window.reset();
  ASSERT_TRUE(xtest.sync());
  EXPECT_TRUE(children(view).empty());
  loop.pollWatches(10);
  EXPECT_EQ(sink.destroyed, 0);
  // After the connection closed the window asks nothing of the server.
  window = display.createEmbeddedWindow(view, CDisplay::CFrame{0, 0, 800, 480}, &sink, error);
  ASSERT_NE(window, nullptr) << error;
  display.close();
  EXPECT_FALSE(window->setSize(10, 10));
  window.reset();
}

TEST_F(CNativeWindowXcbTest, ABadParentFailsWithTheXError) {
  test::CLogCapture capture;
  std::string error;
  EXPECT_EQ(display.createEmbeddedWindow(0x7FFFFF, CDisplay::CFrame{0, 0, 800, 480}, &sink, error), nullptr);
  EXPECT_NE(error.find("BadWindow"), std::string::npos) << error;
  EXPECT_TRUE(capture.contains(error)) << testing::PrintToString(capture.lines());
  error.clear();
  EXPECT_EQ(display.createEmbeddedWindow(0, CDisplay::CFrame{0, 0, 800, 480}, &sink, error), nullptr);
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_EQ(display.createEmbeddedWindow(1, CDisplay::CFrame{0, 0, -5, 480}, &sink, error), nullptr);
  EXPECT_EQ(error, "Invalid window size");
}

TEST_F(CNativeWindowXcbTest, XErrorsAboutOurWindowsAreReportedOncePerKind) {
  const xcb_window_t view = makeHost(0, 0, 900, 600);
  std::string error;
  std::unique_ptr<CNativeWindow> window =
      display.createEmbeddedWindow(view, CDisplay::CFrame{0, 0, 800, 480}, &sink, error);
  ASSERT_NE(window, nullptr) << error;
  // The host destroys its window before we heard of it: our next requests
  // fail with errors that come as events.
  xcb_destroy_window(c, view);
  hostWindows.clear();
  ASSERT_TRUE(xtest.sync());
  test::CLogCapture capture;
  window->raise();
  window->raise();
  window->unmap();
  ASSERT_TRUE(pollUntil([&] { return sink.destroyed > 0 && !capture.lines().empty(); }));
  double x = 0;
  window->actualPosition(x, x);
  ASSERT_TRUE(xtest.sync());
  loop.pollWatches(20);
  int bad = 0;
  for (const std::string& line : capture.lines())
    bad += line.find("X error on the interface's window: BadWindow (3, request 12.") != std::string::npos;
  EXPECT_EQ(bad, 1) << testing::PrintToString(capture.lines());
  EXPECT_EQ(sink.destroyed, 1);
}

TEST_F(CNativeWindowXcbTest, SizesArePointsOnAScaledDesktop) {
  setResources("Xft.dpi:\t192\n");
  const xcb_window_t view = makeHost(0, 0, 1800, 1000);
  std::string error;
  std::unique_ptr<CNativeWindow> window =
      display.createEmbeddedWindow(view, CDisplay::CFrame{0, 0, 800, 480}, &sink, error);
  ASSERT_NE(window, nullptr) << error;
  EXPECT_EQ(window->backingFactor(), 2.0);
  EXPECT_EQ(geometry(window->nativeId()).width, 1600);
  EXPECT_EQ(geometry(window->nativeId()).height, 960);
  std::unique_ptr<CNativeWindow> popup = topLevel(CDisplay::EWindowKind::Popup, 0, "", {150, 100, 50, 25});
  EXPECT_EQ(geometry(popup->nativeId()).x, 300);
  EXPECT_EQ(geometry(popup->nativeId()).width, 100);
  double x = 0;
  double y = 0;
  ASSERT_TRUE(popup->actualPosition(x, y));
  EXPECT_EQ(x, 150.0);
  EXPECT_EQ(y, 100.0);

  // A change at run time: the windows keep their points.
  setResources("Xft.dpi:\t96\n");
  ASSERT_TRUE(pollUntil([&] { return sink.factors.size() == 2; }));
  EXPECT_EQ(sink.factors, (std::vector<double>{1.0, 1.0}));
  ASSERT_TRUE(xtest.sync());
  EXPECT_EQ(geometry(window->nativeId()).width, 800);
  EXPECT_EQ(geometry(window->nativeId()).height, 480);
  EXPECT_EQ(geometry(popup->nativeId()).x, 150);
  EXPECT_EQ(window->frame().width, 800.0);

  struct {
    const char* resources;
    double factor;
  } cases[] = {{"Xft.dpi:\t120\n", 1.25}, {"Xft.dpi:\t500\n", 3.0}};
  for (const auto& k : cases) {
    setResources(k.resources);
    ASSERT_TRUE(pollUntil([&] { return window->backingFactor() == k.factor; })) << k.resources;
    EXPECT_EQ(display.backingFactor(), k.factor);
  }
  EXPECT_EQ(geometry(window->nativeId()).width, 2400);
}

TEST_F(CNativeWindowXcbTest, CloseRequestsAndFocus) {
  std::unique_ptr<CNativeWindow> utility = topLevel(CDisplay::EWindowKind::Utility, 0, "Settings");
  utility->map();
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = xcb_window_t(utility->nativeId());
  message.type = atom("WM_PROTOCOLS");
  message.data.data32[0] = atom("WM_DELETE_WINDOW");
  xcb_send_event(c, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  ASSERT_TRUE(xtest.sync());
  ASSERT_TRUE(pollUntil([&] { return sink.closeRequests == 1; }));

  // A round trip on the window's connection orders its requests before the
  // test's reads (actualPosition makes one).
  double x = 0;
  utility->takeFocus();
  EXPECT_TRUE(utility->hasFocus());
  ASSERT_TRUE(utility->actualPosition(x, x));
  xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->focus, utility->nativeId());
  std::free(focus);
  utility->releaseFocus();
  EXPECT_FALSE(utility->hasFocus());
  ASSERT_TRUE(utility->actualPosition(x, x));
  focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->focus, XCB_INPUT_FOCUS_POINTER_ROOT);
  std::free(focus);
}

TEST_F(CNativeWindowXcbTest, TheEmbeddedWindowGivesTheFocusBackToTheHostsWindow) {
  const xcb_window_t top = makeHost(0, 0, 1000, 700);
  const xcb_window_t view = makeHost(0, 0, 900, 600, top);
  std::string error;
  std::unique_ptr<CNativeWindow> window =
      display.createEmbeddedWindow(view, CDisplay::CFrame{0, 0, 800, 480}, &sink, error);
  ASSERT_NE(window, nullptr) << error;
  window->map();
  window->takeFocus();
  double x = 0;
  ASSERT_TRUE(window->actualPosition(x, x));
  auto focused = [&] {
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t w = focus != nullptr ? focus->focus : 0;
    std::free(focus);
    return w;
  };
  EXPECT_EQ(focused(), window->nativeId());
  window->releaseFocus();
  ASSERT_TRUE(window->actualPosition(x, x));
  EXPECT_EQ(focused(), view);
  // Released again (or never held): the focus stays where the host put it.
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, top, XCB_CURRENT_TIME);
  ASSERT_TRUE(xtest.sync());
  window->releaseFocus();
  ASSERT_TRUE(window->actualPosition(x, x));
  EXPECT_EQ(focused(), top);
}

TEST_F(CNativeWindowXcbTest, AHostWindowOfAnotherVisual) {
  // A host window of the 32-bit visual (with alpha) that Xvfb offers beside
  // the root's: our child keeps the root's visual with a colormap of its own.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_visualid_t deep = 0;
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0 && deep == 0;
       xcb_depth_next(&d))
    if (d.data->depth == 32)
      for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0 && deep == 0;
           xcb_visualtype_next(&v))
        if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
          deep = v.data->visual_id;
  if (deep == 0)
    GTEST_SKIP() << "the server offers no 32-bit visual";
  const xcb_colormap_t colormap = xcb_generate_id(c);
  xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, deep);
  const xcb_window_t host = xcb_generate_id(c);
  const uint32_t values[] = {0, colormap};
  xcb_create_window(c, 32, host, screen->root, 0, 0, 900, 600, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, deep,
                    XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, values);
  xcb_map_window(c, host);
  ASSERT_TRUE(xtest.sync());
  hostWindows.push_back(host);
  std::string error;
  std::unique_ptr<CNativeWindow> window =
      display.createEmbeddedWindow(host, CDisplay::CFrame{0, 0, 800, 480}, &sink, error);
  ASSERT_NE(window, nullptr) << error;
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window->nativeId())), nullptr);
  ASSERT_NE(attributes, nullptr);
  EXPECT_EQ(attributes->visual, screen->root_visual);
  EXPECT_NE(attributes->colormap, screen->default_colormap);
  std::free(attributes);
  EXPECT_EQ(geometry(window->nativeId()).depth, screen->root_depth);
  window.reset();
  xcb_free_colormap(c, colormap);
}

TEST_F(CNativeWindowXcbTest, ARunOfExposuresIsOneArea) {
  setResources("Xft.dpi:\t192\n");
  const xcb_window_t view = makeHost(0, 0, 1800, 1000);
  // A window of the host over the middle of ours: the server exposes the
  // frame around it as several rectangles.
  const xcb_window_t cover = xcb_generate_id(c);
  const uint32_t overrideRedirect = 1;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, xtest.root(), 300, 200, 100, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
  xcb_map_window(c, cover);
  ASSERT_TRUE(xtest.sync());
  hostWindows.push_back(cover);
  std::string error;
  std::unique_ptr<CNativeWindow> window =
      display.createEmbeddedWindow(view, CDisplay::CFrame{0, 0, 400, 300}, &sink, error);
  ASSERT_NE(window, nullptr) << error;
  window->map();
  ASSERT_TRUE(pollUntil([&] { return !sink.exposed.empty(); }));
  ASSERT_TRUE(xtest.sync());
  loop.pollWatches(20);
  ASSERT_EQ(sink.exposed.size(), 1u);
  // Points: the union of the pixels around the cover, halved.
  EXPECT_EQ(sink.exposed[0].x, 0.0);
  EXPECT_EQ(sink.exposed[0].y, 0.0);
  EXPECT_EQ(sink.exposed[0].width, 400.0);
  EXPECT_EQ(sink.exposed[0].height, 300.0);
}

// A screen of one depth with one visual, laid out as the server sends it.
struct CFakeScreen {
  xcb_screen_t screen;
  xcb_depth_t depth;
  xcb_visualtype_t visual;
};

TEST(CNativeWindowXcbVisual, OnlyEightBitTrueColorInThirtyTwoBitPixels) {
  struct {
    const char* what;
    uint8_t depth;
    uint8_t visualClass;
    uint8_t bits;
    uint32_t red;
    uint32_t green;
    uint32_t blue;
    bool root;
    bool supported;
  } cases[] = {
      {"24-bit TrueColor, R G B", 24, XCB_VISUAL_CLASS_TRUE_COLOR, 8, 0xFF0000, 0xFF00, 0xFF, true, true},
      {"24-bit TrueColor, B G R", 24, XCB_VISUAL_CLASS_TRUE_COLOR, 8, 0xFF, 0xFF00, 0xFF0000, true, true},
      {"32-bit TrueColor", 32, XCB_VISUAL_CLASS_TRUE_COLOR, 8, 0xFF0000, 0xFF00, 0xFF, true, true},
      {"16-bit 5-6-5", 16, XCB_VISUAL_CLASS_TRUE_COLOR, 6, 0xF800, 0x7E0, 0x1F, true, false},
      {"30-bit deep colour", 30, XCB_VISUAL_CLASS_TRUE_COLOR, 10, 0x3FF00000, 0xFFC00, 0x3FF, true, false},
      {"8-bit PseudoColor", 8, XCB_VISUAL_CLASS_PSEUDO_COLOR, 8, 0, 0, 0, true, false},
      {"DirectColor", 24, XCB_VISUAL_CLASS_DIRECT_COLOR, 8, 0xFF0000, 0xFF00, 0xFF, true, false},
      {"odd masks", 24, XCB_VISUAL_CLASS_TRUE_COLOR, 8, 0xFF00, 0xFF0000, 0xFF, true, false},
      {"the root visual is not listed", 24, XCB_VISUAL_CLASS_TRUE_COLOR, 8, 0xFF0000, 0xFF00, 0xFF, false, false},
  };
  for (const auto& k : cases) {
    CFakeScreen fake{};
    fake.screen.root_depth = k.depth;
    fake.screen.root_visual = 0x21;
    fake.screen.allowed_depths_len = 1;
    fake.depth.depth = k.depth;
    fake.depth.visuals_len = 1;
    fake.visual.visual_id = k.root ? 0x21 : 0x22;
    fake.visual._class = k.visualClass;
    fake.visual.bits_per_rgb_value = k.bits;
    fake.visual.red_mask = k.red;
    fake.visual.green_mask = k.green;
    fake.visual.blue_mask = k.blue;
    EXPECT_EQ(CNativeWindowXcb::isSupportedVisual(fake.screen), k.supported) << k.what;
  }
}

} // namespace
} // namespace orv::plat

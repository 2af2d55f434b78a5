// "orvload edit": its command line, the host calls it prints, its run loop (references dropped inside
// unregister, handlers that unregister themselves) and its frame (resizeView
// resizes the host window, then calls onSize) on a private Xvfb, and the
// command run on the product's bundle.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CComponentHandler.h"
#include "CEditHost.h"
#include "CEditRunLoop.h"
#include "CHostUnknown.h"
#include "Support/CXTest.h"
#include "Support/CXvfb.h"
#include "Support/TestCommands.h"
#include "pluginterfaces/gui/iplugview.h"

namespace {

using namespace Steinberg;
using orv::test::runCommand;

// A handler of the plug-in side: counts its calls and references; its
// callback may do something to the loop.
class CHandler final : public Linux::IEventHandler, public Linux::ITimerHandler {
public:
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return uint32(++refs); }
  uint32 PLUGIN_API release() override { return uint32(--refs); }
  void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override {
    ++calls;
    if (action)
      action();
  }
  void PLUGIN_API onTimer() override {
    ++calls;
    if (action)
      action();
  }

  int refs = 1;
  int calls = 0;
  std::function<void()> action;
};

// A readable descriptor (a pipe with a byte in it).
class CReadable {
public:
  CReadable() {
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], "x", 1), 1);
  }
  ~CReadable() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  int fd() const { return fds[0]; }

private:
  int fds[2] = {-1, -1};
};

TEST(OrvloadEditTest, TheCommandLineIsCheckedFirst) {
  struct Case {
    std::string arguments;
    int status;
    std::string says;
  };
  for (const Case& c : {Case{"edit", 2, "orvload: edit wants a MODULE"},
                        Case{"edit a.vst3 b.vst3", 2, "orvload: edit takes one MODULE"},
                        Case{"edit a.vst3 --seconds -1", 2, "--seconds wants 0 to 86400 seconds"},
                        Case{"edit a.vst3 --seconds soon", 2, "--seconds"},
                        Case{"edit a.vst3 --seconds", 2, "--seconds"},
                        Case{"edit a.vst3 --frame 2", 2, "unknown option --frame of edit"},
                        Case{"edit /nonexistent/None.vst3 --seconds 1", 1, "orvload: "},
                        Case{"edit --help", 0, "usage: orvload edit MODULE [--seconds N]"}}) {
    int status = -1;
    const std::string out = runCommand(std::string(ORVLOAD_PATH) + " " + c.arguments, &status);
    EXPECT_EQ(status, c.status) << c.arguments << "\n" << out;
    EXPECT_THAT(out, testing::HasSubstr(c.says)) << c.arguments;
  }
}

TEST(OrvloadEditTest, EveryComponentHandlerCallIsOneLine) {
  orvload::CComponentHandler handler;
  std::ostringstream out;
  handler.echoTo(&out);
  handler.beginEdit(7);
  handler.performEdit(7, 0.25);
  handler.performEdit(7, 1.0 / 3.0);
  handler.endEdit(7);
  handler.restartComponent(Vst::kParamValuesChanged | Vst::kLatencyChanged);
  handler.echoTo(nullptr);
  handler.beginEdit(8);
  handler.endEdit(8);
  // Values read back exactly; nothing once the echo is off.
  EXPECT_EQ(out.str(),
            "beginEdit 7\n"
            "performEdit 7 0.25\n"
            "performEdit 7 0.33333333333333331\n"
            "endEdit 7\n"
            "restartComponent 12\n");
  EXPECT_EQ(handler.edits.size(), 2u);
  EXPECT_TRUE(handler.faults.empty());
}

TEST(OrvloadEditTest, WithoutADisplayNothingOpens) {
  int status = -1;
  const std::string out =
      runCommand("env -u DISPLAY " ORVLOAD_PATH " edit " ORV_TANDEMECHO_BUNDLE " --seconds 1", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_THAT(out, testing::HasSubstr("orvload: Cannot open the X display"));
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("host window")));
}

TEST(OrvloadEditTest, TheRunLoopDropsReferencesInsideUnregister) {
  orvload::CEditRunLoop loop;
  CReadable readable;
  CHandler self;
  CHandler other;
  CHandler timer;
  // A handler that unregisters itself from its callback: its reference goes
  // inside that call, and it is not called again.
  int refsAfterUnregister = -1;
  self.action = [&] {
    EXPECT_EQ(loop.unregisterEventHandler(&self), kResultTrue);
    refsAfterUnregister = self.refs;
  };
  ASSERT_EQ(loop.registerEventHandler(&self, readable.fd()), kResultTrue);
  EXPECT_EQ(self.refs, 2);
  EXPECT_EQ(loop.registerEventHandler(&self, readable.fd()), kResultFalse);
  EXPECT_EQ(loop.registerEventHandler(nullptr, readable.fd()), kInvalidArgument);
  EXPECT_EQ(loop.registerEventHandler(&other, -1), kInvalidArgument);
  // other, readable in the same turn, is still served.
  ASSERT_EQ(loop.registerEventHandler(&other, readable.fd()), kResultTrue);
  loop.runOnce(0);
  EXPECT_EQ(self.calls, 1);
  // The loop held one of its own while the callback ran.
  EXPECT_EQ(refsAfterUnregister, 2);
  EXPECT_EQ(self.refs, 1);
  EXPECT_EQ(other.calls, 1);
  loop.runOnce(0);
  EXPECT_EQ(self.calls, 1);
  EXPECT_EQ(other.calls, 2);

  // A timer that unregisters the descriptor handler and then itself.
  timer.action = [&] {
    loop.unregisterEventHandler(&other);
    loop.unregisterTimer(&timer);
  };
  EXPECT_EQ(loop.registerTimer(&timer, 0), kInvalidArgument);
  ASSERT_EQ(loop.registerTimer(&timer, 1), kResultTrue);
  for (int turn = 0; turn < 1000 && timer.calls == 0; ++turn)
    loop.runOnce(50);
  EXPECT_EQ(timer.calls, 1);
  EXPECT_EQ(timer.refs, 1);
  EXPECT_EQ(other.refs, 1);
  EXPECT_EQ(loop.handlerCount(), 0);
  EXPECT_EQ(loop.timerCount(), 0);
  EXPECT_EQ(loop.unregisterTimer(&timer), kResultFalse);

  // What the plug-in leaves registered is given back when the loop goes.
  {
    orvload::CEditRunLoop shortLived;
    ASSERT_EQ(shortLived.registerTimer(&timer, 1000), kResultTrue);
    ASSERT_EQ(shortLived.registerEventHandler(&other, readable.fd()), kResultTrue);
  }
  EXPECT_EQ(timer.refs, 1);
  EXPECT_EQ(other.refs, 1);
}

// A view that answers what a host asks before attaching and records onSize.
class CSizedView final : public orvload::CHostUnknown<IPlugView> {
public:
  tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override {
    return std::string(type) == kPlatformTypeX11EmbedWindowID ? kResultTrue : kResultFalse;
  }
  tresult PLUGIN_API attached(void* parent, FIDString) override {
    parentId = uintptr_t(parent);
    // A view that asks for a new size inside attached.
    ViewRect wanted(0, 0, 320, 200);
    return frame != nullptr ? (frame->resizeView(this, &wanted), kResultOk) : kResultFalse;
  }
  tresult PLUGIN_API removed() override {
    ++removes;
    return kResultOk;
  }
  tresult PLUGIN_API onWheel(float) override { return kResultFalse; }
  tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
  tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
  tresult PLUGIN_API getSize(ViewRect* size) override {
    *size = ViewRect(0, 0, 640, 400);
    return kResultTrue;
  }
  tresult PLUGIN_API onSize(ViewRect* size) override {
    sizes.push_back(*size);
    return kResultTrue;
  }
  tresult PLUGIN_API onFocus(TBool) override { return kResultFalse; }
  tresult PLUGIN_API setFrame(IPlugFrame* f) override {
    frame = f;
    return kResultTrue;
  }
  tresult PLUGIN_API canResize() override { return kResultFalse; }
  tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return kResultFalse; }

  IPlugFrame* frame = nullptr;
  uintptr_t parentId = 0;
  int removes = 0;
  std::vector<ViewRect> sizes;
};

TEST(OrvloadEditTest, TheFrameResizesTheHostWindowThenTellsTheView) {
  orv::test::CXvfb xvfb;
  std::string error;
  ASSERT_TRUE(xvfb.start(error)) << error;
  orvload::CEditHost host;
  ASSERT_TRUE(host.open(100, 100, "test", error)) << error;
  CSizedView view;
  ASSERT_TRUE(host.attach(&view, error)) << error;
  EXPECT_EQ(view.parentId, host.window());
  EXPECT_EQ(view.frame, static_cast<IPlugFrame*>(&host));
  // The resize asked inside attached came back inside the same call.
  ASSERT_EQ(view.sizes.size(), 1u);
  EXPECT_EQ(view.sizes[0].getWidth(), 320);
  EXPECT_EQ(view.sizes[0].getHeight(), 200);
  // The frame offers its run loop.
  Linux::IRunLoop* runLoop = nullptr;
  ASSERT_EQ(host.queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&runLoop)), kResultOk);
  EXPECT_EQ(runLoop, static_cast<Linux::IRunLoop*>(&host.runLoop()));
  runLoop->release();

  // The window has the size, as another client sees it.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(c), 0);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, host.window()), nullptr);
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(geometry->width, 320);
  EXPECT_EQ(geometry->height, 200);
  std::free(geometry);
  // Bad sizes are refused before they reach the server or the view.
  ViewRect empty(0, 0, 0, 10);
  EXPECT_EQ(host.resizeView(&view, &empty), kInvalidArgument);
  EXPECT_EQ(host.resizeView(&view, nullptr), kInvalidArgument);
  EXPECT_EQ(view.sizes.size(), 1u);

  // A window closed by its user ends the run.
  xcb_intern_atom_reply_t* protocols =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "WM_PROTOCOLS"), nullptr);
  xcb_intern_atom_reply_t* remove = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 16, "WM_DELETE_WINDOW"), nullptr);
  ASSERT_NE(protocols, nullptr);
  ASSERT_NE(remove, nullptr);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = host.window();
  message.type = protocols->atom;
  message.data.data32[0] = remove->atom;
  xcb_send_event(c, 0, host.window(), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(c);
  std::free(protocols);
  std::free(remove);
  EXPECT_TRUE(host.run(0.0));
  host.detach();
  EXPECT_EQ(view.removes, 1);
  EXPECT_EQ(view.frame, nullptr);
  xcb_disconnect(c);
  host.close();
  EXPECT_TRUE(view.checkBalanced());
  EXPECT_TRUE(host.checkBalanced());
}

TEST(OrvloadEditTest, TheProductsEditorOpensInTheHostWindow) {
  orv::test::CXvfb xvfb;
  std::string error;
  ASSERT_TRUE(xvfb.start(error)) << error;
  int status = -1;
  const std::string out =
      runCommand("timeout 120 " ORVLOAD_PATH " edit " ORV_TANDEMECHO_BUNDLE " --seconds 2", &status);
  EXPECT_THAT(out, testing::MatchesRegex("host window 0x[0-9a-f]+\n(.|\n)*"));
  // The product's editor attaches into the host window and the command ends
  // by itself after the given time.
  EXPECT_EQ(out.find("the editor did not attach"), std::string::npos) << out;
  EXPECT_EQ(status, 0) << out;
}

// A host window that goes on its own (destroyed by another client, or with
// the whole X server) is a failure: exit code 1 and the reason, where a
// window closed by its user or a run that reached its time is not.
TEST(OrvloadEditTest, AHostWindowThatGoesOnItsOwnExitsWithAFailure) {
  struct Case {
    const char* what;
    void (*end)(orv::test::CXvfb& xvfb, xcb_window_t window);
  };
  for (const Case& c : {Case{"destroyed by another client",
                             [](orv::test::CXvfb&, xcb_window_t window) {
                               xcb_connection_t* other = xcb_connect(nullptr, nullptr);
                               ASSERT_EQ(xcb_connection_has_error(other), 0);
                               xcb_destroy_window(other, window);
                               std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
                               xcb_disconnect(other);
                             }},
                        Case{"the X server ended", [](orv::test::CXvfb& xvfb, xcb_window_t) { xvfb.stop(); }}}) {
    orv::test::CXvfb xvfb;
    std::string error;
    ASSERT_TRUE(xvfb.start(error)) << error;
    FILE* pipe = popen("timeout 120 " ORVLOAD_PATH " edit " ORV_TANDEMECHO_BUNDLE " 2>&1", "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char line[4096];
    unsigned window = 0;
    while (window == 0 && std::fgets(line, sizeof line, pipe) != nullptr) {
      out += line;
      if (std::sscanf(line, "host window 0x%x", &window) != 1)
        window = 0;
    }
    if (window != 0) {
      // Once the editor's window is in the host window, the editor attached.
      xcb_connection_t* watch = xcb_connect(nullptr, nullptr);
      for (int turn = 0; turn < 1200 && xcb_connection_has_error(watch) == 0; ++turn) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(watch, xcb_query_tree(watch, window), nullptr);
        const bool attached = tree != nullptr && tree->children_len > 0;
        std::free(tree);
        if (attached)
          break;
        ::usleep(50000);
      }
      xcb_disconnect(watch);
      c.end(xvfb, xcb_window_t(window));
    }
    while (std::fgets(line, sizeof line, pipe) != nullptr)
      out += line;
    const int raw = pclose(pipe);
    ASSERT_NE(window, 0u) << c.what << "\n" << out;
    EXPECT_TRUE(WIFEXITED(raw)) << c.what << "\n" << out;
    EXPECT_EQ(WEXITSTATUS(raw), 1) << c.what << "\n" << out;
    EXPECT_THAT(out, testing::HasSubstr("orvload: the host window was destroyed or the X connection broke"))
        << c.what;
  }
}

// orvload edit on the product's bundle under a private Xvfb: once the
// editor's window is mapped in the host window, input gives the XTest input
// at the editor's origin on the root window; the host calls orvload prints
// are read until the first endEdit, then the host window is closed by its
// user and the run ends.
struct CEditRun {
  bool shown = false;
  std::vector<std::string> edits;
  std::string out;
  int raw = -1;
};

CEditRun runEdit(const std::function<void(orv::test::CXTest&, int16_t, int16_t)>& input) {
  CEditRun run;
  FILE* pipe = popen("timeout 120 " ORVLOAD_PATH " edit " ORV_TANDEMECHO_BUNDLE " --seconds 60 2>&1", "r");
  if (pipe == nullptr)
    return run;
  char line[4096];
  unsigned window = 0;
  while (window == 0 && std::fgets(line, sizeof line, pipe) != nullptr) {
    run.out += line;
    if (std::sscanf(line, "host window 0x%x", &window) != 1)
      window = 0;
  }
  xcb_connection_t* watch = xcb_connect(nullptr, nullptr);
  // Once the editor's window is mapped in the host window, it takes input.
  for (int turn = 0; window != 0 && !run.shown && turn < 1200 && xcb_connection_has_error(watch) == 0; ++turn) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(watch, xcb_query_tree(watch, window), nullptr);
    if (tree != nullptr && tree->children_len > 0) {
      xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
          watch, xcb_get_window_attributes(watch, xcb_query_tree_children(tree)[0]), nullptr);
      run.shown = a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(a);
    }
    std::free(tree);
    if (!run.shown)
      ::usleep(50000);
  }
  if (run.shown) {
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        watch,
        xcb_translate_coordinates(watch, window, xcb_setup_roots_iterator(xcb_get_setup(watch)).data->root, 0, 0),
        nullptr);
    EXPECT_NE(at, nullptr);
    orv::test::CXTest xtest;
    std::string error;
    EXPECT_TRUE(xtest.open(error)) << error;
    if (at != nullptr)
      input(xtest, at->dst_x, at->dst_y);
    std::free(at);
    // The host calls as orvload prints them, until the gesture ends.
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
      run.out += line;
      std::string text(line);
      if (!text.empty() && text.back() == '\n')
        text.pop_back();
      if (text.rfind("beginEdit", 0) == 0 || text.rfind("performEdit", 0) == 0 || text.rfind("endEdit", 0) == 0)
        run.edits.push_back(text);
      if (text.rfind("endEdit", 0) == 0)
        break;
    }
    // Closed by its user: the run ends.
    xcb_intern_atom_reply_t* protocols =
        xcb_intern_atom_reply(watch, xcb_intern_atom(watch, 0, 12, "WM_PROTOCOLS"), nullptr);
    xcb_intern_atom_reply_t* remove =
        xcb_intern_atom_reply(watch, xcb_intern_atom(watch, 0, 16, "WM_DELETE_WINDOW"), nullptr);
    EXPECT_NE(protocols, nullptr);
    EXPECT_NE(remove, nullptr);
    if (protocols != nullptr && remove != nullptr) {
      xcb_client_message_event_t message{};
      message.response_type = XCB_CLIENT_MESSAGE;
      message.format = 32;
      message.window = window;
      message.type = protocols->atom;
      message.data.data32[0] = remove->atom;
      xcb_send_event(watch, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
      xcb_flush(watch);
    }
    std::free(protocols);
    std::free(remove);
  }
  xcb_disconnect(watch);
  while (std::fgets(line, sizeof line, pipe) != nullptr)
    run.out += line;
  run.raw = pclose(pipe);
  return run;
}

// An XTest click on the bypass switch of the title bar (the editor's pixels
// 700 to 714, 7 to 21 at scale 1) reaches the host as one gesture:
// beginEdit, performEdit with 1 and endEdit of parameter 0.
TEST(OrvloadEditTest, AnXTestClickOnBypassIsOneHostGesture) {
  orv::test::CXvfb xvfb;
  std::string error;
  ASSERT_TRUE(xvfb.start(error)) << error;
  const CEditRun run = runEdit([](orv::test::CXTest& input, int16_t x, int16_t y) {
    EXPECT_TRUE(input.motion(int16_t(x + 707), int16_t(y + 14)));
    EXPECT_TRUE(input.button(1, true));
    EXPECT_TRUE(input.button(1, false));
  });
  ASSERT_TRUE(run.shown) << run.out;
  EXPECT_THAT(run.edits, testing::ElementsAre("beginEdit 0", "performEdit 0 1", "endEdit 0")) << run.out;
  EXPECT_TRUE(WIFEXITED(run.raw)) << run.out;
  EXPECT_EQ(WEXITSTATUS(run.raw), 0) << run.out;
}

// An XTest drag on the LEFT line's delay knob (its centre at the editor's
// pixel 48, 115 at scale 1), forty points up, is one gesture of parameter 9:
// beginEdit, a rising performEdit per move that reached the knob, endEdit;
// the pointer is back at the press point after the release. At the default
// drag precision 0.8 a point is 0.05 x 50^-0.8 of the range.
TEST(OrvloadEditTest, AnXTestDragOnADelayKnobIsOneHostGesture) {
  orv::test::CXvfb xvfb;
  std::string error;
  ASSERT_TRUE(xvfb.start(error)) << error;
  const CEditRun run = runEdit([](orv::test::CXTest& input, int16_t x, int16_t y) {
    EXPECT_TRUE(input.motion(int16_t(x + 48), int16_t(y + 115)));
    EXPECT_TRUE(input.button(1, true));
    for (int i = 1; i <= 40; ++i) {
      // A motion the editor reads at each of its turns.
      ::usleep(5000);
      EXPECT_TRUE(input.motion(int16_t(x + 48), int16_t(y + 115 - i)));
    }
    ::usleep(50000);
    EXPECT_TRUE(input.button(1, false));
    // The pointer goes back to the press point at the release.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t screenRoot = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    bool back = false;
    for (int turn = 0; turn < 100 && !back; ++turn) {
      xcb_query_pointer_reply_t* p = xcb_query_pointer_reply(c, xcb_query_pointer(c, screenRoot), nullptr);
      back = p != nullptr && p->root_x == x + 48 && p->root_y == y + 115;
      std::free(p);
      if (!back)
        ::usleep(20000);
    }
    xcb_disconnect(c);
    EXPECT_TRUE(back) << "the pointer is not back at the press point";
  });
  ASSERT_TRUE(run.shown) << run.out;
  ASSERT_GE(run.edits.size(), 3u) << run.out;
  EXPECT_EQ(run.edits.front(), "beginEdit 9") << run.out;
  EXPECT_EQ(run.edits.back(), "endEdit 9") << run.out;
  double previous = 0.5;
  for (size_t i = 1; i + 1 < run.edits.size(); ++i) {
    double value = 0.0;
    unsigned id = 0;
    ASSERT_EQ(std::sscanf(run.edits[i].c_str(), "performEdit %u %lf", &id, &value), 2) << run.edits[i];
    EXPECT_EQ(id, 9u);
    EXPECT_GT(value, previous) << run.edits[i];
    previous = value;
  }
  // The tracker starts from the pointer where the editor reads it at the
  // press, which a busy server may already have moved on by a point or two.
  const double point = 0.05 * std::pow(50.0, -0.8);
  EXPECT_LE(previous, 0.5 + 40 * point + 1e-9) << run.out;
  EXPECT_GE(previous, 0.5 + 37 * point) << run.out;
  EXPECT_TRUE(WIFEXITED(run.raw)) << run.out;
  EXPECT_EQ(WEXITSTATUS(run.raw), 0) << run.out;
}

} // namespace

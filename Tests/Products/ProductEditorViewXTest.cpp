// The editor view on a VST3 instance in-process with the X display: a
// private Xvfb, the host's window made on the test's own connection. The
// host window is checked with the server, a failed open or an unknown
// window fails the attach, and the connection's descriptor is watched
// through the host's run loop only while attached.

#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/CDisplay.h"
#include "Platform/CMainLoop.h"
#include "Platform/CXcbDisplay.h"
#include "Products/EditorViewTestSupport.h"
#include "Support/CAllocationWatch.h"
#include "Support/CJournalView.h"
#include "Support/RegisterRowsOnce.h"
#include "Support/CViewTestTree.h"
#include "Support/CXTest.h"
#include "Support/CXvfb.h"
#include "UI/CWindowRenderer.h"
#include "UI/CTextWrapper.h"
#include "UI/CWindowSharedData.h"
#include "UI/Resources/CFontObject.h"
#include "UI/TextTestSupport.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace orv {
namespace {

using namespace Steinberg;
using plat::CXcbDisplay;
using test::CInterfaceDataOverride;
using test::interfaceDataSet;

bool contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos)
      return true;
  return false;
}

// A focusable view that types the keys it gets into its text wrapper.
class CTypingView : public CView {
public:
  static CObject* create() { return new CTypingView(); }
  CError* onKeyPress(CAttrMap& data) override {
    int32_t code = 0;
    int32_t ctrl = 0;
    int32_t shift = 0;
    data.entry(CString("keycode")).getInt(code);
    data.entry(CString("is-ctrl")).getInt(ctrl);
    data.entry(CString("is-shift")).getInt(shift);
    bool finished = false;
    wrapper.processKey(uint32_t(code), ctrl != 0, shift != 0, finished);
    return nullptr;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < wrapper.getParagraphCount(); ++i)
      out.push_back(test::str(wrapper.getParagraph(i).displayText));
    return out;
  }
  CTextWrapper wrapper{this};
};

class ProductEditorViewXTest : public test::CEditorViewFixture {
protected:
  void SetUp() override {
    CEditorViewFixture::SetUp();
    display.close();
    std::string error;
    ASSERT_TRUE(xvfb.start(error)) << error;
    host = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(host), 0);
    plat::CDisplay::setCurrent(&display);
  }
  void TearDown() override {
    plat::CDisplay::setCurrent(nullptr);
    display.close();
    if (host != nullptr)
      xcb_disconnect(host);
    xvfb.stop();
    CEditorViewFixture::TearDown();
  }

  // A top-level window of the host, mapped.
  xcb_window_t hostWindow(uint16_t width, uint16_t height) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(host)).data;
    const xcb_window_t id = xcb_generate_id(host);
    xcb_create_window(host, XCB_COPY_FROM_PARENT, id, screen->root, 10, 20, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(host, id);
    std::free(xcb_get_input_focus_reply(host, xcb_get_input_focus(host), nullptr));
    return id;
  }
  // The windows below the host's window.
  int childCount(xcb_window_t window) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(host, xcb_query_tree(host, window), nullptr);
    const int count = tree != nullptr ? xcb_query_tree_children_length(tree) : -1;
    std::free(tree);
    return count;
  }
  static void* parentOf(xcb_window_t window) { return reinterpret_cast<void*>(uintptr_t(window)); }
  // The one window below window; 0 when there is not exactly one.
  xcb_window_t onlyChild(xcb_window_t window) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(host, xcb_query_tree(host, window), nullptr);
    const xcb_window_t child =
        tree != nullptr && xcb_query_tree_children_length(tree) == 1 ? xcb_query_tree_children(tree)[0] : 0;
    std::free(tree);
    return child;
  }
  // The window holding the X input focus, as the server says.
  xcb_window_t inputFocus() {
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(host, xcb_get_input_focus(host), nullptr);
    const xcb_window_t focus = reply != nullptr ? reply->focus : 0;
    std::free(reply);
    return focus;
  }
  // A round trip on the editor's connection: its requests have been handled.
  void flushOwn() {
    xcb_connection_t* own = display.connection();
    if (own != nullptr)
      std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
  }
  // A focusable view of the tag made in the main window of the attached
  // view's interface; null (the test failed) otherwise.
  CView* addFocusable(IPlugView* view, const char* tag, const char* name) {
    CObject* root = editorOf(view)->getInterfaceRoot();
    CObject* window = root != nullptr ? root->findObject(CString("ui.main-window")) : nullptr;
    CObject* made = nullptr;
    EXPECT_NE(window, nullptr);
    if (window == nullptr)
      return nullptr;
    EXPECT_EQ(test::errorLines(window->addChild(made, CString(tag), CString(name), false)), std::vector<std::string>{});
    if (made == nullptr)
      return nullptr;
    EXPECT_EQ(test::errorLines(test::CViewTestTree::initChild(made, {{"is-focusable", "true"}})),
              std::vector<std::string>{});
    return dynamic_cast<CView*>(made);
  }
  static CWindowSharedData* sharedOf(IPlugView* view) {
    CObject* root = editorOf(view)->getInterfaceRoot();
    return root != nullptr ? dynamic_cast<CWindowSharedData*>(root->findObject(CString("ui.window-shared-data")))
                           : nullptr;
  }
  // Runs the host loop's descriptor handlers until done, at most 5 s.
  bool pollUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end)
        return false;
      std::vector<pollfd> fds;
      for (const auto& entry : runLoop.events)
        fds.push_back(pollfd{entry.fd, POLLIN, 0});
      ::poll(fds.data(), nfds_t(fds.size()), 50);
      runLoop.dispatch();
    }
    return true;
  }

  CXcbDisplay& display = CXcbDisplay::instance();
  test::CXvfb xvfb;
  xcb_connection_t* host = nullptr;
};

TEST_F(ProductEditorViewXTest, AttachesToTheHostsWindowAndWatchesTheConnectionWhileAttached) {
  CInterfaceDataOverride data(interfaceDataSet(true));
  const xcb_window_t window = hostWindow(800, 480);
  IPlugView* view = makeView();
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parentOf(window), kPlatformTypeX11EmbedWindowID), kResultOk);
  const CAudioWrapperVST3Editor::CHostWindow* record = editorOf(view)->getHostWindow();
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->headless);
  EXPECT_EQ(record->windowId, window);
  EXPECT_EQ(record->width, 800);
  EXPECT_EQ(record->height, 480);
  // The connection's descriptor is one of the host's watches.
  ASSERT_TRUE(display.isConnected());
  const int fd = xcb_get_file_descriptor(display.connection());
  int watched = 0;
  for (const auto& entry : runLoop.events)
    watched += entry.fd == fd ? 1 : 0;
  EXPECT_EQ(watched, 1);

  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_TRUE(runLoop.events.empty());
  EXPECT_TRUE(runLoop.timers.empty());
  EXPECT_EQ(childCount(window), 0);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

TEST_F(ProductEditorViewXTest, TheProductsMainWindowIsOneChildOfTheHostWindowAtTheOrigin) {
  // The product's own interface data set, at the display's scale of 1.
  const xcb_window_t window = hostWindow(800, 480);
  IPlugView* view = makeView();
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parentOf(window), kPlatformTypeX11EmbedWindowID), kResultOk);
  runLoop.dispatch();
  ASSERT_EQ(childCount(window), 1);
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(host, xcb_query_tree(host, window), nullptr);
  ASSERT_NE(tree, nullptr);
  const xcb_window_t child = xcb_query_tree_children(tree)[0];
  std::free(tree);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(host, xcb_get_geometry(host, child), nullptr);
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(geometry->x, 0);
  EXPECT_EQ(geometry->y, 0);
  EXPECT_EQ(geometry->width, 800);
  EXPECT_EQ(geometry->height, 480);
  std::free(geometry);
  ViewRect size;
  EXPECT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), 800);
  EXPECT_EQ(size.getHeight(), 480);

  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(childCount(window), 0);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

// The host resizes its window, then calls onSize: the server has the child
// at (0, 0) with the host's size, read back from the test's connection.
TEST_F(ProductEditorViewXTest, OnSizeResizesTheChildInTheHostsWindow) {
  const xcb_window_t window = hostWindow(800, 480);
  IPlugView* view = makeView();
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parentOf(window), kPlatformTypeX11EmbedWindowID), kResultOk);
  runLoop.dispatch();
  const xcb_window_t child = onlyChild(window);
  ASSERT_NE(child, 0u);
  struct Case {
    uint16_t width;
    uint16_t height;
    uint16_t childWidth;
    uint16_t childHeight;
  };
  for (const Case& c : {Case{1000, 600, 1000, 600}, Case{640, 400, 640, 400}, Case{0, 300, 640, 400},
                        Case{800, 480, 800, 480}}) {
    const uint32_t hostSize[] = {std::max<uint32_t>(c.width, 1), std::max<uint32_t>(c.height, 1)};
    xcb_configure_window(host, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, hostSize);
    std::free(xcb_get_input_focus_reply(host, xcb_get_input_focus(host), nullptr));
    ViewRect size(0, 0, c.width, c.height);
    EXPECT_EQ(view->onSize(&size), kResultTrue);
    flushOwn();
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(host, xcb_get_geometry(host, child), nullptr);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->x, 0);
    EXPECT_EQ(geometry->y, 0);
    EXPECT_EQ(geometry->width, c.childWidth) << c.width << " x " << c.height;
    EXPECT_EQ(geometry->height, c.childHeight) << c.width << " x " << c.height;
    std::free(geometry);
    EXPECT_EQ(onlyChild(window), child) << "the same window, resized";
  }
  EXPECT_TRUE(frame.resizes.empty());

  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(childCount(window), 0);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

TEST_F(ProductEditorViewXTest, AHostWindowTheServerDoesNotKnowFailsTheAttach) {
  CInterfaceDataOverride data(interfaceDataSet(true));
  // A window that existed once.
  const xcb_window_t gone = hostWindow(100, 100);
  xcb_destroy_window(host, gone);
  std::free(xcb_get_input_focus_reply(host, xcb_get_input_focus(host), nullptr));
  struct Case {
    void* parent;
    const char* logged;
  };
  for (const Case& c : {Case{parentOf(gone), "X error 3 (BadWindow)"}, Case{nullptr, "is no X window id"}}) {
    IPlugView* view = makeView();
    view->setFrame(&frame);
    capture.take();
    EXPECT_EQ(view->attached(c.parent, kPlatformTypeX11EmbedWindowID), kResultFalse);
    const std::vector<std::string> lines = capture.take();
    EXPECT_TRUE(contains(lines, c.logged)) << testing::PrintToString(lines);
    EXPECT_EQ(editorOf(view)->getInterfaceRoot(), nullptr);
    EXPECT_TRUE(runLoop.events.empty());
    EXPECT_TRUE(runLoop.timers.empty());
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
  }
  // The connection survived the error: a real window attaches.
  IPlugView* view = makeView();
  view->setFrame(&frame);
  EXPECT_EQ(view->attached(parentOf(hostWindow(200, 100)), kPlatformTypeX11EmbedWindowID), kResultOk);
  EXPECT_EQ(view->removed(), kResultOk);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

TEST_F(ProductEditorViewXTest, WithoutADisplayTheAttachFails) {
  CInterfaceDataOverride data(interfaceDataSet(true));
  const std::string saved = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
  display.close();
  unsetenv("DISPLAY");
  for (int attempt = 0; attempt < 2; ++attempt) {
    IPlugView* view = makeView();
    view->setFrame(&frame);
    capture.take();
    EXPECT_EQ(view->attached(parentOf(0x200001), kPlatformTypeX11EmbedWindowID), kResultFalse);
    // Said at every failed attach, not only at the display's first.
    EXPECT_TRUE(contains(capture.take(), "Cannot open the X display")) << attempt;
    EXPECT_EQ(editorOf(view)->getInterfaceRoot(), nullptr);
    EXPECT_TRUE(runLoop.events.empty());
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
  }
  setenv("DISPLAY", saved.c_str(), 1);
}

TEST_F(ProductEditorViewXTest, TwentyRoundsWatchOneDescriptorAtATimeAndLeaveNoWindow) {
  CInterfaceDataOverride data(interfaceDataSet(true));
  const xcb_window_t window = hostWindow(800, 480);
  const int32_t connections = display.connectionCount();
  for (int round = 0; round < 20; ++round) {
    IPlugView* view = makeView();
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(parentOf(window), kPlatformTypeX11EmbedWindowID), kResultOk) << round;
    // The connection's watch and the loop's wake handler.
    EXPECT_LE(runLoop.events.size(), 2u) << round;
    runLoop.dispatch();
    EXPECT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    ASSERT_EQ(view->release(), 0u);
    ASSERT_TRUE(runLoop.events.empty()) << round;
    ASSERT_TRUE(runLoop.timers.empty()) << round;
    ASSERT_EQ(childCount(window), 0) << round;
  }
  // One connection served every round.
  EXPECT_LE(display.connectionCount() - connections, 1);
}

// The product's editor opens into an X window, paints at its frame rate and
// closes, three times, while another thread processes audio: that thread
// allocates nothing and its output stays finite.
TEST_F(ProductEditorViewXTest, TheAudioThreadAllocatesNothingWhileTheEditorOpensPaintsAndCloses) {
  using namespace Steinberg::Vst;
  constexpr int32 kFrames = 256;
  IAudioProcessor* processor = nullptr;
  ASSERT_EQ(unknown->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor)), kResultOk);
  ProcessSetup setup{kRealtime, kSample32, kFrames, 48000.0};
  ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
  ASSERT_EQ(component->setActive(true), kResultOk);
  ASSERT_EQ(processor->setProcessing(true), kResultOk);

  std::vector<float> in(2 * kFrames), out(2 * kFrames);
  float* inChannels[2] = {in.data(), in.data() + kFrames};
  float* outChannels[2] = {out.data(), out.data() + kFrames};
  AudioBusBuffers inBus{}, outBus{};
  inBus.numChannels = outBus.numChannels = 2;
  inBus.channelBuffers32 = inChannels;
  outBus.channelBuffers32 = outChannels;
  ProcessData data{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = kSample32;
  data.numSamples = kFrames;
  data.numInputs = data.numOutputs = 1;
  data.inputs = &inBus;
  data.outputs = &outBus;

  std::atomic<bool> stop{false};
  std::atomic<int64_t> blocks{0};
  std::atomic<bool> finite{true};
  int64_t allocations = -1;
  std::thread audio([&] {
    test::CAllocationWatch watch;
    int64_t n = 0;
    while (!stop.load()) {
      // A click every block, so the echo has something to carry.
      in[0] = in[kFrames] = (n % 8 == 0) ? 0.5f : 0.0f;
      test::CAllocationWatch::watchThread(true);
      processor->process(data);
      test::CAllocationWatch::watchThread(false);
      for (float v : out)
        if (!std::isfinite(v))
          finite.store(false);
      blocks.store(++n);
      std::this_thread::yield();
    }
    allocations = watch.threadCount();
  });

  const xcb_window_t window = hostWindow(800, 480);
  for (int round = 0; round < 3; ++round) {
    IPlugView* view = makeView();
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(parentOf(window), kPlatformTypeX11EmbedWindowID), kResultOk) << round;
    // At least half a second of the editor's timers (20 render ticks at
    // 40 fps), and on until the server's events brought the first paint.
    const CWindowRenderer* renderer = editorOf(view)->getWindowRenderer();
    for (int tick = 0; tick < 20 || (renderer->getPaintCount() == 0 && tick < 1000); ++tick) {
      runLoop.dispatch();
      runLoop.advance(25);
      if (renderer->getPaintCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(renderer->getPaintCount(), 0) << round;
    EXPECT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
  }
  // The audio side ran all along the three rounds.
  const int64_t before = blocks.load();
  while (blocks.load() < before + 10)
    std::this_thread::yield();
  stop.store(true);
  audio.join();
  if (test::CAllocationWatch::available()) {
    EXPECT_EQ(allocations, 0);
  }
  EXPECT_TRUE(finite.load());
  EXPECT_EQ(processor->setProcessing(false), kResultOk);
  EXPECT_EQ(component->setActive(false), kResultOk);
  processor->release();
}

TEST_F(ProductEditorViewXTest, AKeyTypedReachesTheFocusViewAndBlurGivesTheXFocusBack) {
  ASSERT_TRUE(test::registerJournalViews());
  CInterfaceDataOverride data(interfaceDataSet(true));
  const xcb_window_t window = hostWindow(800, 480);
  IPlugView* view = makeView();
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parentOf(window), kPlatformTypeX11EmbedWindowID), kResultOk);
  runLoop.dispatch();
  auto* keys = dynamic_cast<test::CJournalView*>(addFocusable(view, "test:recording-view", "keys"));
  CWindowSharedData* shared = sharedOf(view);
  ASSERT_NE(keys, nullptr);
  ASSERT_NE(shared, nullptr);
  const xcb_window_t child = onlyChild(window);
  ASSERT_NE(child, 0u);

  // The view takes the key focus, and its window the X focus.
  ASSERT_EQ(test::errorLines(shared->setKeyFocus(keys, false)), std::vector<std::string>{});
  flushOwn();
  EXPECT_EQ(inputFocus(), child);
  keys->lines.clear();

  test::CXTest xtest;
  std::string error;
  ASSERT_TRUE(xtest.open(error)) << error;
  ASSERT_TRUE(xtest.keysym(XKB_KEY_a, true));
  ASSERT_TRUE(xtest.keysym(XKB_KEY_a, false));
  ASSERT_TRUE(pollUntil([&] { return !keys->lines.empty(); }));
  EXPECT_EQ(keys->lines, std::vector<std::string>{"key-press is-alt=0 is-ctrl=0 is-shift=0 keycode=97"});

  // "blur": the X focus goes back to the host's window.
  keys->lines.clear();
  ASSERT_EQ(test::errorLines(shared->setKeyFocus(nullptr, false)), std::vector<std::string>{});
  EXPECT_EQ(keys->lines, std::vector<std::string>{"blur"});
  flushOwn();
  EXPECT_EQ(inputFocus(), window);

  EXPECT_EQ(view->removed(), kResultOk);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

TEST_F(ProductEditorViewXTest, TypingIntoAFocusedTextWrapperEditsAndControlZUndoes) {
  static const CreatorTable rows[] = {
      {"test:typing-view", &CTypingView::create, &CView::registerEvents},
      {nullptr, nullptr, nullptr},
  };
  ASSERT_TRUE(test::registerRowsOnce(rows));
  CInterfaceDataOverride data(interfaceDataSet(true));
  const xcb_window_t window = hostWindow(800, 480);
  IPlugView* view = makeView();
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parentOf(window), kPlatformTypeX11EmbedWindowID), kResultOk);
  runLoop.dispatch();
  // Synthetic fonts for the wrapper's layout.
  CObject* made = nullptr;
  CObject* ui = editorOf(view)->getInterfaceRoot()->findObject(CString("ui"));
  ASSERT_EQ(test::errorLines(ui->addChild(made, CString("font"), CString("typing-font"), false)),
            std::vector<std::string>{});
  ASSERT_EQ(test::errorLines(test::CViewTestTree::initChild(made, {})), std::vector<std::string>{});
  auto* font = dynamic_cast<CFontObject*>(made);
  ASSERT_NE(font, nullptr);
  for (int s = 0; s < CFontObject::kStyleCount; ++s)
    font->style[s] = test::makeTextFont(test::kTextAdvance[s]);
  auto* typing = dynamic_cast<CTypingView*>(addFocusable(view, "test:typing-view", "typing"));
  ASSERT_NE(typing, nullptr);
  ASSERT_EQ(test::errorLines(typing->wrapper.setFontObject(font)), std::vector<std::string>{});
  typing->wrapper.setAvailableWidth(200);
  typing->wrapper.setTextAlignment(CTextWrapper::kAlignLeft);
  typing->wrapper.beginEdit(false, false);
  ASSERT_EQ(test::errorLines(sharedOf(view)->setKeyFocus(typing, false)), std::vector<std::string>{});

  test::CXTest xtest;
  std::string error;
  ASSERT_TRUE(xtest.open(error)) << error;
  for (const uint32_t sym : {XKB_KEY_a, XKB_KEY_b, XKB_KEY_space, XKB_KEY_c, XKB_KEY_d}) {
    ASSERT_TRUE(xtest.keysym(sym, true));
    ASSERT_TRUE(xtest.keysym(sym, false));
  }
  ASSERT_TRUE(pollUntil([&] { return typing->texts() == std::vector<std::string>{"ab cd"}; }))
      << testing::PrintToString(typing->texts());
  ASSERT_TRUE(xtest.keysym(test::CXTest::kControlL, true));
  ASSERT_TRUE(xtest.keysym(XKB_KEY_z, true));
  ASSERT_TRUE(xtest.keysym(XKB_KEY_z, false));
  ASSERT_TRUE(xtest.keysym(test::CXTest::kControlL, false));
  ASSERT_TRUE(pollUntil([&] { return typing->texts() == std::vector<std::string>{"ab"}; }))
      << testing::PrintToString(typing->texts());

  EXPECT_EQ(view->removed(), kResultOk);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

} // namespace
} // namespace orv

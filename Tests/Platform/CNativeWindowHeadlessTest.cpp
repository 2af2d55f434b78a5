#include "Platform/CNativeWindowHeadless.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/CHeadlessDisplay.h"
#include "Platform/INativeWindowSink.h"

namespace orv::plat {
namespace {

// What a window told its owner, one line per call.
class CRecordingSink : public INativeWindowSink {
public:
  void onMouseInput(CNativeWindow& window, const CMouseInput& input) override {
    (void)window;
    mice.push_back(input);
  }
  void onKeyInput(CNativeWindow& window, const CKeyInput& input) override {
    (void)window;
    keys.push_back(input);
  }
  void onExpose(CNativeWindow& window, const CDisplay::CFrame& area) override {
    (void)window;
    exposed.push_back(area);
  }
  void onDestroyed(CNativeWindow& window) override {
    ++destroyed;
    if (ownsWindow != nullptr && ownsWindow->get() == &window)
      ownsWindow->reset();
  }
  void onCloseRequest(CNativeWindow& window) override {
    (void)window;
    ++closeRequests;
  }
  void onScaleChanged(CNativeWindow& window, double factor) override {
    factors.push_back(factor);
    pixelWidthAtChange = window.pixelWidth();
    bufferAtChange = static_cast<CNativeWindowHeadless&>(window).framebuffer().size();
  }

  std::vector<CMouseInput> mice;
  std::vector<CKeyInput> keys;
  std::vector<CDisplay::CFrame> exposed;
  std::vector<double> factors;
  int32_t pixelWidthAtChange = 0;
  size_t bufferAtChange = 0;
  int destroyed = 0;
  int closeRequests = 0;
  // Set: the window destroys itself from onDestroyed, as an owner would.
  std::unique_ptr<CNativeWindow>* ownsWindow = nullptr;
};

CMouseInput press(uint8_t button, uint32_t time, double x = 10.0, double y = 20.0) {
  CMouseInput input;
  input.kind = CMouseInput::EKind::Press;
  input.button = button;
  input.time = time;
  input.x = x;
  input.y = y;
  return input;
}

class CNativeWindowHeadlessTest : public ::testing::Test {
protected:
  void SetUp() override { display.reset(); }
  void TearDown() override { display.reset(); }

  std::unique_ptr<CNativeWindow> embedded(uint64_t parent, double width = 800.0, double height = 480.0) {
    std::string error;
    std::unique_ptr<CNativeWindow> window =
        display.createEmbeddedWindow(parent, CDisplay::CFrame{50.0, 60.0, width, height}, &sink, error);
    EXPECT_TRUE(window != nullptr) << error;
    return window;
  }
  std::unique_ptr<CNativeWindow> topLevel(CDisplay::EWindowKind kind, const char* title = "",
                                          uint64_t transientFor = 0) {
    CDisplay::CWindowParams params;
    params.kind = kind;
    params.frame = CDisplay::CFrame{100.0, 120.0, 300.0, 200.0};
    params.title = title;
    params.transientFor = transientFor;
    std::string error;
    std::unique_ptr<CNativeWindow> window = display.createTopLevelWindow(params, &sink, error);
    EXPECT_TRUE(window != nullptr) << error;
    return window;
  }
  static CNativeWindowHeadless& headless(const std::unique_ptr<CNativeWindow>& window) {
    return static_cast<CNativeWindowHeadless&>(*window);
  }

  CHeadlessDisplay display;
  CRecordingSink sink;
};

TEST_F(CNativeWindowHeadlessTest, ClickCountFollowsTimeDistanceAndButton) {
  struct {
    const char* what;
    std::vector<CMouseInput> presses;
    std::vector<int32_t> counts;
  } cases[] = {
      {"four clicks 100 ms apart", {press(1, 1000), press(1, 1100), press(1, 1200), press(1, 1300)}, {1, 2, 3, 4}},
      {"500 ms after the last", {press(1, 1000), press(1, 1500)}, {1, 1}},
      {"exactly 400 ms still counts", {press(1, 1000), press(1, 1400)}, {1, 2}},
      {"another button", {press(1, 1000), press(3, 1100), press(3, 1200)}, {1, 1, 2}},
      {"4 points away counts, 5 does not",
       {press(1, 1000, 10, 20), press(1, 1100, 14, 20), press(1, 1200, 19, 20)},
       {1, 2, 1}},
      {"the server clock wraps", {press(1, 0xFFFFFF9Cu), press(1, 100)}, {1, 2}},
      {"a clock that went back", {press(1, 5000), press(1, 4900)}, {1, 1}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CNativeWindow> window = embedded(7);
    sink.mice.clear();
    for (const CMouseInput& input : c.presses) {
      headless(window).injectMouse(input);
      // Releases and moves between the presses count nothing.
      CMouseInput release = input;
      release.kind = CMouseInput::EKind::Release;
      headless(window).injectMouse(release);
    }
    // Each release carries the count of the press it ends.
    std::vector<int32_t> counts;
    for (size_t i = 0; i + 1 < sink.mice.size(); i += 2) {
      counts.push_back(sink.mice[i].clickCount);
      EXPECT_EQ(sink.mice[i + 1].clickCount, sink.mice[i].clickCount) << c.what;
    }
    EXPECT_EQ(counts, c.counts) << c.what;
  }
}

TEST_F(CNativeWindowHeadlessTest, ReleasesAndMovesCarryTheirCount) {
  std::unique_ptr<CNativeWindow> window = embedded(7);
  CMouseInput move;
  move.kind = CMouseInput::EKind::Move;
  CMouseInput releaseOther = press(3, 1150);
  releaseOther.kind = CMouseInput::EKind::Release;
  for (const CMouseInput& input : {press(1, 1000), press(1, 1100), move, releaseOther})
    headless(window).injectMouse(input);
  ASSERT_EQ(sink.mice.size(), 4u);
  EXPECT_EQ(sink.mice[2].clickCount, 0) << "a move";
  EXPECT_EQ(sink.mice[3].clickCount, 1) << "the release of a button not pressed last";
  // A release does not start a count of its own.
  headless(window).injectMouse(press(1, 1200));
  EXPECT_EQ(sink.mice.back().clickCount, 3);
}

TEST(CKeyInput, CodeOfKeysym) {
  struct {
    uint32_t keysym;
    uint32_t code;
  } cases[] = {
      {XKB_KEY_Return, 0xE006},      {XKB_KEY_KP_Enter, 0xE006},  {XKB_KEY_Escape, 0xE001},
      {XKB_KEY_BackSpace, 0xE004},   {XKB_KEY_Delete, 0xE003},    {XKB_KEY_KP_Delete, 0xE003},
      {XKB_KEY_Tab, 0xE005},         {XKB_KEY_ISO_Left_Tab, 0xE005}, {XKB_KEY_Home, 0xE007},
      {XKB_KEY_End, 0xE008},         {XKB_KEY_Prior, 0xE009},     {XKB_KEY_Next, 0xE00A},
      {XKB_KEY_Left, 0xE00B},        {XKB_KEY_Right, 0xE00C},     {XKB_KEY_Up, 0xE00D},
      {XKB_KEY_Down, 0xE00E},        {XKB_KEY_KP_Left, 0xE00B},   {XKB_KEY_KP_Down, 0xE00E},
      {XKB_KEY_a, 97},               {XKB_KEY_A, 65},             {XKB_KEY_space, 32},
      {XKB_KEY_KP_5, '5'},           {XKB_KEY_udiaeresis, 0xFC},  {XKB_KEY_EuroSign, 0x20AC},
      // No character: dead keys, modifiers, characters beyond 16 bits.
      {XKB_KEY_dead_acute, 0},       {XKB_KEY_Shift_L, 0},        {XKB_KEY_Control_L, 0},
      {0x1001F600, 0},               {0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CKeyInput::codeOfKeysym(c.keysym), c.code) << std::hex << c.keysym;
    const CKeyInput input = CKeyInput::make(c.keysym, CDisplay::kModShift, true, 5);
    EXPECT_EQ(input.code, c.code);
  }
}

TEST_F(CNativeWindowHeadlessTest, EmbeddedWindowSitsAtTheOriginOfItsParent) {
  display.setHostTopLevel(7, 3);
  std::unique_ptr<CNativeWindow> window = embedded(7);
  EXPECT_TRUE(window->isEmbedded());
  EXPECT_EQ(window->parentId(), 7u);
  EXPECT_EQ(window->topLevelId(), 3u);
  EXPECT_EQ(window->frame().x, 0.0);
  EXPECT_EQ(window->frame().y, 0.0);
  ASSERT_TRUE(window->setFrame(CDisplay::CFrame{30.0, 40.0, 400.0, 300.0}));
  EXPECT_EQ(window->frame().x, 0.0);
  EXPECT_EQ(window->frame().width, 400.0);
  // Embedded windows are not stacked among the top-level ones.
  window->map();
  EXPECT_TRUE(window->isMapped());
  EXPECT_TRUE(display.stacking().empty());
  ASSERT_EQ(display.windows().size(), 1u);
  window.reset();
  EXPECT_TRUE(display.windows().empty());
}

TEST_F(CNativeWindowHeadlessTest, CreationErrors) {
  std::string error;
  EXPECT_EQ(display.createEmbeddedWindow(0, CDisplay::CFrame{0, 0, 10, 10}, &sink, error), nullptr);
  EXPECT_NE(error.find("BadWindow"), std::string::npos) << error;
  display.destroyHostWindow(9);
  error.clear();
  EXPECT_EQ(display.createEmbeddedWindow(9, CDisplay::CFrame{0, 0, 10, 10}, &sink, error), nullptr);
  EXPECT_NE(error.find("BadWindow"), std::string::npos) << error;
  error.clear();
  EXPECT_EQ(display.createEmbeddedWindow(8, CDisplay::CFrame{0, 0, -1, 10}, &sink, error), nullptr);
  EXPECT_EQ(error, "Invalid window size");
  CDisplay::CWindowParams params;
  params.kind = CDisplay::EWindowKind::Embedded;
  error.clear();
  EXPECT_EQ(display.createTopLevelWindow(params, &sink, error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(display.windows().empty());
  EXPECT_EQ(display.windowsMade(), 0);
  // A refused size keeps the frame.
  std::unique_ptr<CNativeWindow> window = embedded(8);
  EXPECT_FALSE(window->setFrame(CDisplay::CFrame{0, 0, 1e300, 10}));
  EXPECT_EQ(window->frame().width, 800.0);
}

TEST_F(CNativeWindowHeadlessTest, TopLevelKindsStackingAndFocus) {
  std::unique_ptr<CNativeWindow> utility = topLevel(CDisplay::EWindowKind::Utility, "Settings", 3);
  std::unique_ptr<CNativeWindow> modal = topLevel(CDisplay::EWindowKind::Modal, "Save", 3);
  std::unique_ptr<CNativeWindow> popup = topLevel(CDisplay::EWindowKind::Popup);
  EXPECT_EQ(headless(utility).title(), "Settings");
  EXPECT_EQ(headless(modal).transientFor(), 3u);
  EXPECT_TRUE(popup->isOverrideRedirect());
  EXPECT_FALSE(modal->isOverrideRedirect());
  EXPECT_EQ(popup->topLevelId(), popup->nativeId());
  EXPECT_EQ(popup->frame().x, 100.0);

  popup->map();
  utility->map();
  modal->map();
  const std::vector<uint64_t> mapped = {popup->nativeId(), utility->nativeId(), modal->nativeId()};
  EXPECT_EQ(display.stacking(), mapped);
  // Mapping a popup again raises it; raise does so for any kind.
  popup->map();
  utility->raise();
  const std::vector<uint64_t> raised = {modal->nativeId(), popup->nativeId(), utility->nativeId()};
  EXPECT_EQ(display.stacking(), raised);
  modal->unmap();
  EXPECT_FALSE(modal->isMapped());
  EXPECT_EQ(display.stacking().size(), 2u);

  utility->takeFocus();
  EXPECT_TRUE(utility->hasFocus());
  modal->takeFocus();
  EXPECT_FALSE(utility->hasFocus());
  EXPECT_EQ(display.focusWindow(), modal->nativeId());
  utility->releaseFocus();
  EXPECT_EQ(display.focusWindow(), modal->nativeId());
  modal.reset();
  EXPECT_EQ(display.focusWindow(), 0u);

  double x = 0.0;
  double y = 0.0;
  ASSERT_TRUE(utility->actualPosition(x, y));
  EXPECT_EQ(x, 100.0);
  headless(utility).setActualPosition(110.0, 150.0);
  ASSERT_TRUE(utility->actualPosition(x, y));
  EXPECT_EQ(y, 150.0);
  utility->minimise();
  EXPECT_EQ(headless(utility).minimises(), 1);
}

// As on X: an unmapped or destroyed window holds no focus, and neither
// stays in the stacking.
TEST_F(CNativeWindowHeadlessTest, UnmappedAndDestroyedWindowsLeaveTheFocusAndTheStacking) {
  struct {
    const char* what;
    void (*end)(CNativeWindowHeadless& window);
  } cases[] = {
      {"unmapped", [](CNativeWindowHeadless& w) { w.unmap(); }},
      {"destroyed", [](CNativeWindowHeadless& w) { w.injectDestroyed(); }},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CNativeWindow> other = topLevel(CDisplay::EWindowKind::Utility);
    std::unique_ptr<CNativeWindow> window = topLevel(CDisplay::EWindowKind::Modal);
    other->map();
    window->map();
    window->takeFocus();
    ASSERT_TRUE(window->hasFocus()) << c.what;
    c.end(headless(window));
    EXPECT_FALSE(window->hasFocus()) << c.what;
    EXPECT_EQ(display.focusWindow(), 0u) << c.what;
    EXPECT_EQ(display.stacking(), std::vector<uint64_t>{other->nativeId()}) << c.what;
    // Another window's focus is not touched.
    other->takeFocus();
    c.end(headless(window));
    EXPECT_EQ(display.focusWindow(), other->nativeId()) << c.what;
  }
  // An embedded window whose host window goes loses the focus too.
  std::unique_ptr<CNativeWindow> child = embedded(7);
  child->map();
  child->takeFocus();
  display.destroyHostWindow(7);
  EXPECT_FALSE(child->hasFocus());
  EXPECT_EQ(display.focusWindow(), 0u);
}

TEST_F(CNativeWindowHeadlessTest, HostDestroyingItsWindowIsToldOnceAndNotAfterDetach) {
  std::unique_ptr<CNativeWindow> first = embedded(7);
  std::unique_ptr<CNativeWindow> second = embedded(7);
  std::unique_ptr<CNativeWindow> other = embedded(8);
  CRecordingSink detached;
  headless(second).detachSink();
  display.destroyHostWindow(7);
  EXPECT_EQ(sink.destroyed, 1);
  EXPECT_TRUE(first->isDestroyed());
  EXPECT_TRUE(second->isDestroyed());
  EXPECT_FALSE(other->isDestroyed());
  display.destroyHostWindow(7);
  headless(first).injectDestroyed();
  EXPECT_EQ(sink.destroyed, 1);
  // An owner may destroy the window from the call.
  sink.ownsWindow = &other;
  display.destroyHostWindow(8);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(sink.destroyed, 2);
}

TEST_F(CNativeWindowHeadlessTest, BackingFactorSizesPixelsAndFramebuffer) {
  display.setBackingFactor(1.25);
  std::unique_ptr<CNativeWindow> window = embedded(7, 801.0, 2.0);
  // 1001.25 and 2.5 round half away from zero.
  EXPECT_EQ(window->pixelWidth(), 1001);
  EXPECT_EQ(window->pixelHeight(), 3);
  EXPECT_EQ(headless(window).framebuffer().size(), size_t(1001 * 3 * 4));
  display.changeBackingFactor(2.0);
  ASSERT_EQ(sink.factors, std::vector<double>{2.0});
  EXPECT_EQ(sink.pixelWidthAtChange, 1602);
  EXPECT_EQ(sink.bufferAtChange, size_t(1602 * 4 * 4));
  EXPECT_EQ(window->frame().width, 801.0);
  display.changeBackingFactor(2.0);
  EXPECT_EQ(sink.factors.size(), 1u);
}

TEST_F(CNativeWindowHeadlessTest, PresentSwizzlesIntoTheFramebuffer) {
  std::unique_ptr<CNativeWindow> window = embedded(7, 3.0, 2.0);
  // R, G, B, X rows of 3 pixels with 4 spare bytes each.
  std::vector<uint8_t> pixels(2 * 16, 0);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = uint8_t(i + 1);
  ASSERT_TRUE(window->present(pixels.data(), 16, 3, 2, CNativeWindow::CPixelRect{1, 1, 2, 1}));
  const std::vector<uint8_t>& fb = headless(window).framebuffer();
  const std::vector<uint8_t> expected = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                         0,  0,  0,  0,  23, 22, 21, 24, 27, 26, 25, 28};
  EXPECT_EQ(fb, expected);
  struct {
    CNativeWindow::CPixelRect area;
    int32_t pitch;
  } refused[] = {
      {{2, 0, 2, 1}, 16}, {{0, 1, 1, 2}, 16}, {{-1, 0, 1, 1}, 16}, {{0, 0, 0, 1}, 16}, {{0, 0, 1, 1}, 8},
  };
  for (const auto& r : refused)
    EXPECT_FALSE(window->present(pixels.data(), r.pitch, 3, 2, r.area)) << r.area.x << "," << r.area.y;
  EXPECT_FALSE(window->present(nullptr, 16, 3, 2, CNativeWindow::CPixelRect{0, 0, 1, 1}));
  EXPECT_EQ(headless(window).presents(), 1);
}

TEST_F(CNativeWindowHeadlessTest, APictureOfTwiceTheWindowsSizeIsHalvedByBlocks) {
  std::unique_ptr<CNativeWindow> window = embedded(7, 2.0, 1.0);
  // 4 x 2 pixels of R, G, B, X: two 2 x 2 blocks.
  const std::vector<uint8_t> pixels = {0,   0, 0,  0, 4,  0, 0,  0, 100, 10, 0, 0, 100, 10, 0, 0,
                                       255, 0, 8,  0, 1,  0, 0,  0, 100, 11, 1, 0, 100, 11, 1, 0};
  // One pixel of the second block presents the whole block.
  ASSERT_TRUE(window->present(pixels.data(), 16, 4, 2, CNativeWindow::CPixelRect{3, 1, 1, 1}));
  const std::vector<uint8_t>& fb = headless(window).framebuffer();
  EXPECT_EQ(fb, (std::vector<uint8_t>{0, 0, 0, 0, 1, 11, 100, 0}));
  ASSERT_TRUE(window->present(pixels.data(), 16, 4, 2, CNativeWindow::CPixelRect{0, 0, 4, 2}));
  // B, G, R, X of each rounded mean: (0 + 4 + 255 + 1 + 2) / 4 = 65.
  EXPECT_EQ(fb, (std::vector<uint8_t>{2, 0, 65, 0, 1, 11, 100, 0}));
}

TEST_F(CNativeWindowHeadlessTest, InjectedRecordsReachTheSinkUntilDetached) {
  std::unique_ptr<CNativeWindow> window = embedded(7);
  headless(window).injectKey(CKeyInput::make(XKB_KEY_a, CDisplay::kModCtrl, true, 9));
  headless(window).injectExpose(CDisplay::CFrame{1, 2, 3, 4});
  headless(window).injectCloseRequest();
  ASSERT_EQ(sink.keys.size(), 1u);
  EXPECT_EQ(sink.keys[0].code, 97u);
  EXPECT_EQ(sink.keys[0].modifiers, CDisplay::kModCtrl);
  ASSERT_EQ(sink.exposed.size(), 1u);
  EXPECT_EQ(sink.exposed[0].height, 4.0);
  EXPECT_EQ(sink.closeRequests, 1);
  window->detachSink();
  headless(window).injectKey(CKeyInput::make(XKB_KEY_a, 0, true));
  headless(window).injectMouse(press(1, 0));
  headless(window).injectCloseRequest();
  EXPECT_EQ(sink.keys.size(), 1u);
  EXPECT_TRUE(sink.mice.empty());
  EXPECT_EQ(sink.closeRequests, 1);
}

} // namespace
} // namespace orv::plat

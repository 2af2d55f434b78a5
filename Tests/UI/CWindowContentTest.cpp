// A native window's content: the window's input records become the named
// window events of its window object with their data, keys follow the
// key-focus holder, and the native window's end closes the window object
// once unless it was detached.

#include "UI/CWindowContent.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CObject.h"
#include "Core/CreatorTable.h"
#include "Platform/CHeadlessDisplay.h"
#include "Platform/CNativeWindowHeadless.h"
#include "Support/CLogCapture.h"
#include "Support/CWindowProbe.h"
#include "Support/TestText.h"
#include "UI/CKeyFocus.h"

namespace orv {
namespace {

using Strings = std::vector<std::string>;
using plat::CDisplay;
using plat::CKeyInput;
using plat::CMouseInput;
using test::CWindowProbe;

CMouseInput mouse(CMouseInput::EKind kind, uint8_t button, uint32_t time) {
  CMouseInput input;
  input.kind = kind;
  input.button = button;
  input.time = time;
  input.x = 100.0;
  input.y = 200.0;
  return input;
}
CMouseInput press(uint8_t button, uint32_t time) {
  return mouse(CMouseInput::EKind::Press, button, time);
}
CMouseInput release(uint8_t button, uint32_t time) {
  return mouse(CMouseInput::EKind::Release, button, time);
}

class CWindowContentTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(CWindowProbe::registerOnce());
    display.reset();
    root = CObject::create();
    root->initRoot(nullptr);
    probe = addProbe("win");
    other = addProbe("other");
    content = std::make_unique<CWindowContent>(probe);
    std::string error;
    window = display.createEmbeddedWindow(7, CDisplay::CFrame{0, 0, 800, 480}, content.get(), error);
    ASSERT_NE(window, nullptr) << error;
    CKeyFocus::instance().setWindow(probe);
  }
  void TearDown() override {
    CKeyFocus::instance().releaseWindow(probe);
    CKeyFocus::instance().releaseWindow(other);
    window.reset();
    content.reset();
    root->destroy();
    display.reset();
  }

  CWindowProbe* addProbe(const char* name) {
    CObject* child = nullptr;
    EXPECT_EQ(root->addChild(child, CString("test:window-probe"), CString(name), false), nullptr);
    return static_cast<CWindowProbe*>(child);
  }
  plat::CNativeWindowHeadless& headless() { return static_cast<plat::CNativeWindowHeadless&>(*window); }

  plat::CHeadlessDisplay display;
  CObject* root = nullptr;
  CWindowProbe* probe = nullptr;
  CWindowProbe* other = nullptr;
  std::unique_ptr<CWindowContent> content;
  std::unique_ptr<plat::CNativeWindow> window;
};

TEST_F(CWindowContentTest, WindowEventsFromInputRecords) {
  struct {
    const char* what;
    std::vector<CMouseInput> mice;
    std::vector<CKeyInput> keys;
    Strings events;
  } cases[] = {
      {"4 clicks 100 ms apart",
       {press(1, 1000), release(1, 1050), press(1, 1100), press(1, 1200), press(1, 1300)},
       {},
       {"mouse-button button=76 is-button-down=1 is-double-click=0",
        "mouse-button button=76 is-button-down=0 is-double-click=0",
        "mouse-button button=76 is-button-down=1 is-double-click=1",
        "mouse-button button=76 is-button-down=1 is-double-click=0",
        "mouse-button button=76 is-button-down=1 is-double-click=1"}},
      {"a press 500 ms after the last",
       {press(3, 1000), press(3, 1500)},
       {},
       {"mouse-button button=82 is-button-down=1 is-double-click=0",
        "mouse-button button=82 is-button-down=1 is-double-click=0"}},
      {"X button 2", {press(2, 0)}, {}, {"mouse-button button=2 is-button-down=1 is-double-click=0"}},
      {"X button 8",
       {press(8, 0), release(8, 10)},
       {},
       {"mouse-xbutton button=3 is-button-down=1 is-double-click=0 xbutton=2",
        "mouse-xbutton button=3 is-button-down=0 is-double-click=0 xbutton=2"}},
      {"X button 9", {press(9, 0)}, {}, {"mouse-xbutton button=4 is-button-down=1 is-double-click=0 xbutton=1"}},
      {"X buttons 4 and 5, press only",
       {press(4, 0), release(4, 5), press(5, 10), release(5, 15)},
       {},
       {"mouse-wheel delta=1", "mouse-wheel delta=-1"}},
      {"X buttons 6, 7 and beyond", {press(6, 0), release(6, 1), press(7, 2), press(10, 3)}, {}, {}},
      {"a move and an exit",
       {mouse(CMouseInput::EKind::Move, 0, 0), mouse(CMouseInput::EKind::Exit, 0, 1)},
       {},
       {"mouse-move", "mouse-exit"}},
      {"Return, KP_Enter",
       {},
       {CKeyInput::make(XKB_KEY_Return, 0, true), CKeyInput::make(XKB_KEY_KP_Enter, 0, true)},
       {"key-press keycode=57350", "key-press keycode=57350"}},
      {"Escape, BackSpace, Delete",
       {},
       {CKeyInput::make(XKB_KEY_Escape, 0, true), CKeyInput::make(XKB_KEY_BackSpace, 0, true),
        CKeyInput::make(XKB_KEY_Delete, 0, true)},
       {"key-press keycode=57345", "key-press keycode=57348", "key-press keycode=57347"}},
      {"Left, Right, Up, Down",
       {},
       {CKeyInput::make(XKB_KEY_Left, 0, true), CKeyInput::make(XKB_KEY_Right, 0, true),
        CKeyInput::make(XKB_KEY_Up, 0, true), CKeyInput::make(XKB_KEY_Down, 0, true)},
       {"key-press keycode=57355", "key-press keycode=57356", "key-press keycode=57357", "key-press keycode=57358"}},
      {"a dead key; any KeyRelease",
       {},
       {CKeyInput::make(XKB_KEY_dead_acute, 0, true), CKeyInput::make(XKB_KEY_a, 0, false),
        CKeyInput::make(XKB_KEY_Return, 0, false)},
       {}},
  };
  for (const auto& c : cases) {
    probe->lines.clear();
    // A window of its own for each row, so no click count carries over.
    std::string error;
    window = display.createEmbeddedWindow(7, CDisplay::CFrame{0, 0, 800, 480}, content.get(), error);
    ASSERT_NE(window, nullptr) << error;
    for (const CMouseInput& input : c.mice)
      headless().injectMouse(input);
    for (const CKeyInput& input : c.keys)
      headless().injectKey(input);
    EXPECT_EQ(probe->only({"button", "is-button-down", "is-double-click", "xbutton", "delta", "keycode"}), c.events)
        << c.what;
  }
}

TEST_F(CWindowContentTest, MouseAndKeyDataInFull) {
  CMouseInput input = press(1, 0);
  input.buttons = CDisplay::kButtonLeft | CDisplay::kButtonRight;
  input.modifiers = CDisplay::kModCtrl;
  input.x = 12.5;
  headless().injectMouse(input);
  CMouseInput wheel = press(4, 10);
  wheel.modifiers = CDisplay::kModShift | CDisplay::kModAlt;
  headless().injectMouse(wheel);
  CMouseInput move = mouse(CMouseInput::EKind::Move, 0, 20);
  move.buttons = CDisplay::kButtonRight;
  headless().injectMouse(move);
  EXPECT_EQ(probe->lines,
            (Strings{"mouse-button button=76 is-alt=0 is-button-down=1 is-button-l=1 is-button-r=1 is-ctrl=1 "
                     "is-double-click=0 is-shift=0 x=12.5000 y=200.0000",
                     "mouse-wheel delta=1 is-alt=1 is-button-l=0 is-button-r=0 is-ctrl=0 is-shift=1 x=100.0000 "
                     "y=200.0000",
                     "mouse-move is-alt=0 is-button-l=0 is-button-r=1 is-ctrl=0 is-shift=0 x=100.0000 y=200.0000"}));

  // The modifiers of a key; Super arrives as Alt (Mod4 and Mod1 alike).
  probe->lines.clear();
  const struct {
    uint32_t keysym;
    uint32_t modifiers;
  } keys[] = {
      {XKB_KEY_a, 0},
      {XKB_KEY_A, CDisplay::kModShift},
      {XKB_KEY_a, CDisplay::kModCtrl},
      {XKB_KEY_a, CDisplay::kModAlt},
  };
  for (const auto& k : keys)
    headless().injectKey(CKeyInput::make(k.keysym, k.modifiers, true));
  EXPECT_EQ(probe->lines, (Strings{"key-press is-alt=0 is-ctrl=0 is-shift=0 keycode=97",
                                   "key-press is-alt=0 is-ctrl=0 is-shift=1 keycode=65",
                                   "key-press is-alt=0 is-ctrl=1 is-shift=0 keycode=97",
                                   "key-press is-alt=1 is-ctrl=0 is-shift=0 keycode=97"}));
}

TEST_F(CWindowContentTest, KeysFollowTheKeyFocusHolder) {
  CWindowContent otherContent(other);
  const CKeyInput a = CKeyInput::make(XKB_KEY_a, 0, true);

  CKeyFocus::instance().releaseWindow(probe);
  EXPECT_FALSE(content->handleKey(a)) << "no window holds the focus: the host keeps the key";
  headless().injectKey(a);
  EXPECT_TRUE(probe->lines.empty());

  CKeyFocus::instance().setWindow(other);
  EXPECT_TRUE(content->handleKey(a));
  headless().injectKey(a);
  EXPECT_TRUE(probe->lines.empty());
  EXPECT_EQ(other->only({"keycode"}), (Strings{"key-press keycode=97", "key-press keycode=97"}));

  // A holder without a content swallows the key.
  other->lines.clear();
  CWindowProbe* closed = addProbe("closed");
  CKeyFocus::instance().setWindow(closed);
  EXPECT_TRUE(content->handleKey(a));
  EXPECT_TRUE(other->lines.empty());
  EXPECT_TRUE(closed->lines.empty());
  CKeyFocus::instance().releaseWindow(closed);

  // Releases are swallowed while a window of ours holds the focus.
  CKeyFocus::instance().setWindow(probe);
  EXPECT_TRUE(content->handleKey(CKeyInput::make(XKB_KEY_a, 0, false)));
  EXPECT_TRUE(probe->lines.empty());
}

TEST_F(CWindowContentTest, DestroyingTheHostWindowClosesOnceAndNotAfterDetach) {
  display.destroyHostWindow(7);
  display.destroyHostWindow(7);
  headless().injectDestroyed();
  EXPECT_EQ(probe->lines, Strings{"close-window"});

  // Detached: the window object destroys the native window itself.
  probe->lines.clear();
  std::string error;
  window = display.createEmbeddedWindow(8, CDisplay::CFrame{0, 0, 10, 10}, nullptr, error);
  CWindowContent detached(probe);
  detached.detachWindow();
  detached.onDestroyed(*window);
  EXPECT_TRUE(probe->lines.empty());

  // The window object may destroy the content from its "close-window".
  content = std::make_unique<CWindowContent>(probe);
  window = display.createEmbeddedWindow(9, CDisplay::CFrame{0, 0, 10, 10}, content.get(), error);
  probe->content = &content;
  display.destroyHostWindow(9);
  EXPECT_EQ(content, nullptr);
  EXPECT_EQ(probe->lines, Strings{"close-window"});
  probe->content = nullptr;
}

TEST_F(CWindowContentTest, PaintScaleCloseRequestAndDrops) {
  headless().injectExpose(CDisplay::CFrame{10, 20, 30.5, 40});
  display.changeBackingFactor(2.0);
  headless().injectCloseRequest();
  content->dropFiles({"/tmp/a.wav", "/tmp/b c.wav", "/tmp/d"}, 5, 6);
  content->dropFiles({}, 1, 2);
  EXPECT_EQ(probe->lines, (Strings{"paint height=40.0000 width=30.5000 x=10.0000 y=20.0000", "update-pixel-size",
                                   "close-window",
                                   "drop-files 0=/tmp/a.wav 1=/tmp/b c.wav 2=/tmp/d count=3 x=5.0000 y=6.0000",
                                   "drop-files count=0 x=1.0000 y=2.0000"}));
  // Without a window object nothing runs.
  probe->lines.clear();
  content->clearWindow();
  headless().injectMouse(press(1, 0));
  headless().injectCloseRequest();
  EXPECT_FALSE(content->handleKey(CKeyInput::make(XKB_KEY_a, 0, true)));
  EXPECT_TRUE(probe->lines.empty());
}

TEST_F(CWindowContentTest, HandlerErrorsAreLogged) {
  // A window object without the window events answers each with an error.
  CObject* bare = nullptr;
  ASSERT_EQ(root->addChild(bare, CString("test:no-such-tag"), CString("bare"), false), nullptr);
  CWindowContent plain(bare);
  test::CLogCapture capture;
  plain.onScaleChanged(*window, 2.0);
  EXPECT_TRUE(capture.contains("Unknown event 'update-pixel-size'.")) << testing::PrintToString(capture.lines());
}

} // namespace
} // namespace orv

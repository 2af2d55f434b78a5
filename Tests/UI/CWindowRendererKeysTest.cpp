// Keys through the window renderer: the Control key's command table, the
// codes never delivered, the key-focus view missing or disabled, releases,
// a blocked window and the view's errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/CJournalView.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "UI/CHIDInfo.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

namespace orv {
namespace {

using test::CJournalView;
using test::errorLines;
using Strings = std::vector<std::string>;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("windowkeys"));

constexpr int32_t kLeft = 0xE00B;

CAttrMap keyData(int32_t code, bool ctrl, bool shift = false, bool alt = false) {
  CAttrMap data;
  data.entry(CString("keycode")).setInt(code);
  data.entry(CString("is-ctrl")).setInt(ctrl ? 1 : 0);
  data.entry(CString("is-shift")).setInt(shift ? 1 : 0);
  data.entry(CString("is-alt")).setInt(alt ? 1 : 0);
  return data;
}

std::string delivered(const char* event, int32_t code, bool ctrl, bool shift, bool alt = false) {
  return std::string(event) + " is-alt=" + (alt ? "1" : "0") + " is-ctrl=" + (ctrl ? "1" : "0") +
         " is-shift=" + (shift ? "1" : "0") + " keycode=" + std::to_string(code);
}

// A main window whose root view holds "edit" and the panel "panel" with
// "inner"; "edit" has the key focus.
class CWindowRendererKeysTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    test::registerWindowRenderer();
    ASSERT_TRUE(test::registerJournalViews());
    auto& b = tree.b;
    const std::string inner = b.child("test:recording-view", "inner", b.element({{"is-focusable", "true"}}));
    ASSERT_EQ(tree.load({tree.window("main", {}, {{"is-main-window", "true"}}, nullptr,
                                     {b.child("test:recording-view", "edit", b.element({{"is-focusable", "true"}})),
                                      b.child("ui:view", "panel", b.element({}, {inner}))})}),
              Strings{});
    window = tree.renderer("ui.main");
    edit = dynamic_cast<CJournalView*>(tree.view("ui.main.edit"));
    inner_ = dynamic_cast<CJournalView*>(tree.view("ui.main.panel.inner"));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(inner_, nullptr);
    ASSERT_EQ(errorLines(tree.sharedData()->setKeyFocus(edit, false)), Strings{});
    edit->lines.clear();
  }
  Strings press(int32_t code, bool ctrl, bool shift = false, bool alt = false, const char* event = "key-press") {
    CAttrMap data = keyData(code, ctrl, shift, alt);
    return errorLines(window->runEvent(CString(event), data));
  }

  test::CWindowTestTree tree;
  CWindowRenderer* window = nullptr;
  CJournalView* edit = nullptr;
  CJournalView* inner_ = nullptr;
};

TEST_F(CWindowRendererKeysTest, TheControlKeyFoldsTheCommands) {
  struct Row {
    const char* keys;
    int32_t code;
    bool ctrl;
    bool shift;
    int32_t delivered;  // 0: nothing reaches the view
  };
  const Row rows[] = {
      {"Ctrl+Z", 'z', true, false, 0xE018},
      {"Ctrl+Shift+Z", 'Z', true, true, 0xE019},
      {"Ctrl+Y", 'y', true, false, 0xE019},
      {"Ctrl+A", 'a', true, false, 0xE014},
      {"Ctrl+Shift+A", 'A', true, true, 0xE014},
      {"Ctrl+X", 'x', true, false, 0xE015},
      {"Ctrl+C", 'c', true, false, 0xE016},
      {"Ctrl+V", 'V', true, false, 0xE017},
      {"Ctrl+Q", 'q', true, false, 0},
      {"Ctrl+Up", 0xE00D, true, false, 0},
      {"Ctrl+Return", 0xE006, true, false, 0},
      {"Ctrl+Tab", 0xE005, true, false, 0},
      {"Ctrl+Escape", 0xE001, true, false, 0},
      {"Ctrl+1", '1', true, false, 0},
      {"Ctrl+Left", kLeft, true, false, kLeft},
      {"Ctrl+Right", 0xE00C, true, false, 0xE00C},
      {"Ctrl+Home", 0xE007, true, false, 0xE007},
      {"Ctrl+End", 0xE008, true, false, 0xE008},
      {"Ctrl+Backspace", 0xE004, true, false, 0xE004},
      {"Ctrl+Delete", 0xE003, true, false, 0xE003},
      {"Ctrl+Shift+Left", kLeft, true, true, kLeft},
      {"Shift+Left", kLeft, false, true, kLeft},
      {"Shift+A", 'A', false, true, 65},
      {"Z alone", 'z', false, false, 'z'},
      {"Shift+Z without Ctrl", 'Z', false, true, 'Z'},
      {"Tab", 0xE005, false, false, 0xE005},
      {"the codes never delivered", 0xE00F, false, false, 0},
      {"", 0xE010, false, true, 0},
      {"no code", 0, false, false, 0},
  };
  for (const Row& row : rows) {
    edit->lines.clear();
    EXPECT_EQ(press(row.code, row.ctrl, row.shift), Strings{}) << row.keys;
    const Strings expected =
        row.delivered == 0 ? Strings{} : Strings{delivered("key-press", row.delivered, row.ctrl, row.shift)};
    EXPECT_EQ(edit->lines, expected) << row.keys;
  }
  // The table itself, for the codes that no keyboard here produces.
  EXPECT_EQ(CWindowRenderer::commandCodeOf(0xE002, true, false), 0xE016);
  EXPECT_EQ(CWindowRenderer::commandCodeOf(0xE002, false, true), 0xE017);
  EXPECT_EQ(CWindowRenderer::commandCodeOf(0xE002, true, true), 0xE016) << "Control takes it first";
  EXPECT_EQ(CWindowRenderer::commandCodeOf(0xE018, false, true), 0xE019);
}

TEST_F(CWindowRendererKeysTest, ReleasesRouteLikePresses) {
  for (const bool ctrl : {false, true}) {
    edit->lines.clear();
    EXPECT_EQ(press('z', ctrl, false, true, "key-release"), Strings{});
    EXPECT_EQ(edit->lines, Strings{delivered("key-release", ctrl ? 0xE018 : 'z', ctrl, false, true)});
  }
  edit->lines.clear();
  EXPECT_EQ(press('q', true, false, false, "key-release"), Strings{});
  EXPECT_EQ(edit->lines, Strings{}) << "dropped alike";
}

TEST_F(CWindowRendererKeysTest, MissingFieldsAreFalseAndZero) {
  CAttrMap onlyCode;
  onlyCode.entry(CString("keycode")).setInt('k');
  EXPECT_EQ(errorLines(window->runEvent(CString("key-press"), onlyCode)), Strings{});
  CAttrMap textCode;
  textCode.setFromString(CString("keycode"), CString("k"));
  EXPECT_EQ(errorLines(window->runEvent(CString("key-press"), textCode)), Strings{});
  EXPECT_EQ(errorLines(window->runEvent(CString("key-press"))), Strings{});
  EXPECT_EQ(edit->lines, Strings{delivered("key-press", 'k', false, false)}) << "a code that is no number is none";
}

TEST_F(CWindowRendererKeysTest, OnlyAnEnabledFocusViewGetsKeys) {
  // The focus view disabled, then its parent disabled.
  ASSERT_EQ(errorLines(edit->setAttrInt(CString("is-disabled"), 1, true)), Strings{});
  EXPECT_EQ(press('a', false), Strings{});
  EXPECT_EQ(edit->lines, Strings{});
  ASSERT_EQ(errorLines(edit->setAttrInt(CString("is-disabled"), 0, true)), Strings{});
  EXPECT_EQ(press('a', false), Strings{});
  EXPECT_EQ(edit->lines, Strings{delivered("key-press", 'a', false, false)});

  ASSERT_EQ(errorLines(tree.sharedData()->setKeyFocus(inner_, false)), Strings{});
  inner_->lines.clear();
  ASSERT_EQ(errorLines(tree.view("ui.main.panel")->setAttrInt(CString("is-disabled"), 1, true)), Strings{});
  EXPECT_EQ(press('a', false), Strings{});
  EXPECT_EQ(inner_->lines, Strings{}) << "a disabled ancestor";

  // No focus view, and a focus view that went: dropped without error.
  ASSERT_EQ(errorLines(tree.sharedData()->setKeyFocus(nullptr, false)), Strings{});
  EXPECT_EQ(press('a', false), Strings{});
  ASSERT_EQ(errorLines(tree.sharedData()->setKeyFocus(edit, false)), Strings{});
  edit->lines.clear();
  edit->destroy();
  EXPECT_EQ(press('a', false), Strings{});
}

TEST_F(CWindowRendererKeysTest, ABlockedWindowIgnoresKeysButReadsTheModifiers) {
  CHIDInfo& input = tree.sharedData()->getHIDInfo();
  ASSERT_EQ(errorLines(window->setAttrInt(CString("is-blocked"), 1, true)), Strings{});
  EXPECT_EQ(press('a', true, true, true), Strings{});
  EXPECT_EQ(edit->lines, Strings{});
  EXPECT_TRUE(input.ctrl);
  EXPECT_TRUE(input.shift);
  EXPECT_TRUE(input.alt);
  EXPECT_EQ(press('a', false, false, false, "key-release"), Strings{});
  EXPECT_FALSE(input.ctrl || input.shift || input.alt);
  EXPECT_EQ(edit->lines, Strings{});

  ASSERT_EQ(errorLines(window->setAttrInt(CString("is-blocked"), 0, true)), Strings{});
  EXPECT_EQ(press('a', false, true), Strings{});
  EXPECT_TRUE(input.shift);
  EXPECT_EQ(edit->lines, Strings{delivered("key-press", 'a', false, true)});
}

TEST_F(CWindowRendererKeysTest, TheViewsErrorIsPassedOnWithTheWindowsName) {
  edit->failWith = "key refused";
  const Strings lines = press('a', false);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "key refused");
  bool located = false;
  for (const std::string& line : lines)
    located = located || (line.rfind("Sources/UI/CWindowRenderer", 0) == 0 &&
                          line.find("// ui.main.window-renderer") != std::string::npos);
  EXPECT_TRUE(located) << testing::PrintToString(lines);
}

} // namespace
} // namespace orv

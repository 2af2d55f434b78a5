// The text wrapper as an editor and a list: keys, the caret across lines
// and paragraphs, undo and redo, the clipboard, and the rows a pointer
// hovers, presses and releases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CString.h"
#include "Core/CSystem.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/TextTestSupport.h"

namespace orv {
namespace {

using test::str;
using W = CTextWrapper;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("textedit"));

class CTextWrapperEditTest : public test::CViewTestFixture {};

// An editor over the tree's window holding the paragraphs.
struct CEditor : test::CTextFixture {
  CEditor(test::CViewTestTree& tree, const std::vector<std::string>& texts) : CTextFixture(tree) {
    for (const std::string& t : texts)
      wrapper.addParagraph(CString(t.c_str()));
    wrapper.beginEdit(false, false);
  }
  // Clicks at the place of (paragraph, index).
  void placeCaret(int32_t paragraph, int32_t index) {
    CCaretPos at;
    wrapper.setCaretFromIndex(paragraph, index, at, false, false, false);
    wrapper.pressAt(at.x, at.lineTop + 0.5, false);
    wrapper.releaseAt(at.x, at.lineTop + 0.5);
  }
  void key(uint32_t code, bool control = false, bool shift = false) {
    bool finished = false;
    wrapper.processKey(code, control, shift, finished);
  }
  void type(const char* text) {
    for (const char* p = text; *p != 0; ++p)
      key(uint8_t(*p));
  }
  // Paragraph and index of the caret; -1 without a caret line.
  std::pair<int32_t, int32_t> caret() {
    const CLine* line = wrapper.getCaretLine();
    return {line != nullptr ? line->paragraphIndex : -1, wrapper.getCaret().textIndex};
  }
  void pasteText(const char* text) {
    CString s;
    s.setUTF8(text);
    CSystem::setClipboardText(s);
    key(W::kKeyPaste, true);
  }
};

std::string clipboard() {
  CString s;
  CSystem::getClipboardText(s);
  return str(s);
}

TEST_F(CTextWrapperEditTest, KeysEditAroundTheCaret) {
  struct Case {
    std::vector<std::string> texts;
    std::pair<int32_t, int32_t> at;
    uint32_t code;
    bool control;
    std::vector<std::string> expected;
    std::pair<int32_t, int32_t> caret;
  } cases[] = {
      // Backspace at a paragraph's start joins it to the one before.
      {{"ab", "cd"}, {1, 0}, W::kKeyBackspace, false, {"abcd"}, {0, 2}},
      {{"ab", "cd"}, {0, 2}, W::kKeyDelete, false, {"abcd"}, {0, 2}},
      {{"abc"}, {0, 2}, W::kKeyBackspace, false, {"ac"}, {0, 1}},
      {{"abc"}, {0, 0}, W::kKeyBackspace, false, {"abc"}, {0, 0}},
      // Control and delete remove up to the next space and keep it.
      {{"ab cd"}, {0, 0}, W::kKeyDelete, true, {" cd"}, {0, 0}},
      {{"ab cd ef"}, {0, 8}, W::kKeyBackspace, true, {"ab cd "}, {0, 6}},
      // Return splits; with control it inserts a line break.
      {{"abcd"}, {0, 2}, W::kKeyReturn, false, {"ab", "cd"}, {1, 0}},
      {{"abcd"}, {0, 2}, W::kKeyReturn, true, {"ab\ncd"}, {0, 3}},
      {{"ab"}, {0, 1}, W::kKeyTab, true, {"a    b"}, {0, 5}},
      // Moves: by words, to the line's ends, across paragraphs.
      {{"ab cd ef"}, {0, 8}, W::kKeyLeft, true, {"ab cd ef"}, {0, 6}},
      {{"ab cd"}, {0, 0}, W::kKeyRight, true, {"ab cd"}, {0, 2}},
      {{"ab", "cd"}, {0, 2}, W::kKeyRight, false, {"ab", "cd"}, {1, 0}},
      {{"ab", "cd"}, {1, 0}, W::kKeyLeft, false, {"ab", "cd"}, {0, 1}},
      {{"abc"}, {0, 1}, W::kKeyEnd, false, {"abc"}, {0, 3}},
      {{"abc", "de"}, {1, 1}, W::kKeyHome, true, {"abc", "de"}, {0, 0}},
      {{"abc", "de"}, {0, 1}, W::kKeyEnd, true, {"abc", "de"}, {1, 2}},
      {{"abc", "de"}, {0, 1}, W::kKeyUp, false, {"abc", "de"}, {0, 0}},
      {{"abc", "de"}, {1, 1}, W::kKeyDown, false, {"abc", "de"}, {1, 2}},
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    CEditor e(tree, c.texts);
    e.placeCaret(c.at.first, c.at.second);
    ASSERT_EQ(e.caret(), c.at) << c.texts[0] << " key " << std::hex << c.code;
    e.key(c.code, c.control);
    EXPECT_EQ(e.texts(), c.expected) << c.texts[0] << " key " << std::hex << c.code;
    EXPECT_EQ(e.caret(), c.caret) << c.texts[0] << " key " << std::hex << c.code;
  }
}

TEST_F(CTextWrapperEditTest, LineBreakTypedWithControlIsShownAsABreak) {
  test::CViewTestTree tree;
  CEditor e(tree, {"abcd"});
  e.placeCaret(0, 2);
  e.key(W::kKeyReturn, true);
  EXPECT_EQ(e.lineTexts(0), (std::vector<std::string>{"ab", "cd"}));
}

TEST_F(CTextWrapperEditTest, MovingThroughAShortLineKeepsTheColumn) {
  test::CViewTestTree tree;
  CEditor e(tree, {"abcdefgh", "ab", "abcdefgh"});
  e.placeCaret(0, 6);
  e.key(W::kKeyDown);
  EXPECT_EQ(e.caret(), std::make_pair(1, 2));
  e.key(W::kKeyDown);
  EXPECT_EQ(e.caret(), std::make_pair(2, 6));
  e.key(W::kKeyUp);
  e.key(W::kKeyUp);
  EXPECT_EQ(e.caret(), std::make_pair(0, 6));
  // Shift extends the selection from where the caret was.
  e.key(W::kKeyDown, false, true);
  e.key(W::kKeyCopy, true);
  EXPECT_EQ(clipboard(), "gh\r\nab");
}

TEST_F(CTextWrapperEditTest, UndoRestoresTheTextBeforeEachTypedSpaceAndRedoComesBack) {
  test::CViewTestTree tree;
  CEditor e(tree, {});
  e.type("ab cd");
  EXPECT_EQ(e.texts(), std::vector<std::string>{"ab cd"});
  e.key(W::kKeyUndo, true);
  EXPECT_EQ(e.texts(), std::vector<std::string>{"ab"});
  EXPECT_EQ(e.caret(), std::make_pair(0, 2));
  e.key(W::kKeyRedo, true);
  EXPECT_EQ(e.texts(), std::vector<std::string>{"ab cd"});
  e.key(W::kKeyRedo, true);  // nothing newer
  EXPECT_EQ(e.texts(), std::vector<std::string>{"ab cd"});
  e.key(W::kKeyUndo, true);
  EXPECT_EQ(e.texts(), std::vector<std::string>{"ab"});
  e.key(W::kKeyUndo, true);  // nothing older
  EXPECT_EQ(e.texts(), std::vector<std::string>{"ab"});
  // An edit after an undo drops what redo could reach.
  e.type("x");
  EXPECT_EQ(e.texts(), std::vector<std::string>{"abx"});
  e.key(W::kKeyRedo, true);
  EXPECT_EQ(e.texts(), std::vector<std::string>{"abx"});

  // Several steps back and forth, and a new saved state drops the newer ones.
  test::CViewTestTree other;
  CEditor f(other, {});
  f.type("ab cd ef");
  f.key(W::kKeyUndo, true);
  f.key(W::kKeyUndo, true);
  EXPECT_EQ(f.texts(), std::vector<std::string>{"ab"});
  f.key(W::kKeyRedo, true);
  EXPECT_EQ(f.texts(), std::vector<std::string>{"ab cd"});
  f.key(W::kKeyRedo, true);
  EXPECT_EQ(f.texts(), std::vector<std::string>{"ab cd ef"});
  f.key(W::kKeyUndo, true);
  f.type(" g");
  EXPECT_EQ(f.texts(), std::vector<std::string>{"ab cd g"});
  EXPECT_EQ(f.wrapper.getUndoCount(), f.wrapper.getUndoPosition() + 1);
  f.key(W::kKeyUndo, true);
  EXPECT_EQ(f.texts(), std::vector<std::string>{"ab cd"});
  f.key(W::kKeyRedo, true);
  EXPECT_EQ(f.texts(), std::vector<std::string>{"ab cd g"});
}

TEST_F(CTextWrapperEditTest, CopyJoinsParagraphsAndPasteSplitsThemAgain) {
  test::CViewTestTree tree;
  CEditor e(tree, {"ab", "c\nd"});
  e.key(W::kKeySelectAll, true);  // keys need a caret
  EXPECT_EQ(e.wrapper.getSelectionEnd().textIndex, 0);
  e.placeCaret(0, 1);
  e.key(W::kKeySelectAll, true);
  e.key(W::kKeyCopy, true);
  EXPECT_EQ(clipboard(), "ab\r\nc[BR]d");
  test::CViewTestTree other;
  CEditor f(other, {});
  f.key(W::kKeyPaste, true);
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"ab", "c\nd"}));
  EXPECT_EQ(f.caret(), std::make_pair(1, 3));
  // Within one paragraph the text is copied as it is; cut removes it.
  e.placeCaret(1, 0);
  e.key(W::kKeyRight, false, true);
  e.key(W::kKeyRight, false, true);
  e.key(W::kKeyCut, true);
  EXPECT_EQ(clipboard(), "c\n");
  EXPECT_EQ(e.texts(), (std::vector<std::string>{"ab", "d"}));
}

TEST_F(CTextWrapperEditTest, PasteSplitsAtLineFeedsAndKeepsWhatIsAccepted) {
  struct Case {
    const char* clipboard;
    const char* accepted;
    int32_t maxLength;
    std::vector<std::string> texts;
  } cases[] = {
      {"ab\n\ncd", "", 0, {"ab", "cd"}},          // the empty part is dropped
      {"ab\r\n\r\ncd", "", 0, {"ab", "", "cd"}},  // a lone CR is a part, then removed
      {"ab\n", "", 0, {"ab"}},                    // a final line feed adds none
      {"a[BR]b", "", 0, {"a\nb"}},
      {"12a3", "0123456789", 0, {"123"}},
      {"1\n2", "0123456789", 0, {"12"}},          // line feeds go unless accepted
      {"abcdefghijklmnopqrst", "", 8, {"abcdefgh"}},
      {"", "", 0, {""}},
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    CEditor e(tree, {});
    e.wrapper.setAcceptChars(CString(c.accepted));
    e.wrapper.maxParagraphLength = c.maxLength;
    e.pasteText(c.clipboard);
    EXPECT_EQ(e.texts(), c.texts) << c.clipboard;
  }
}

TEST_F(CTextWrapperEditTest, RefusedCharactersAndTheLengthLimitStopTyping) {
  test::CViewTestTree tree;
  CEditor e(tree, {});
  e.wrapper.setAcceptChars(CString("0123456789"));
  e.type("1a2 3");
  EXPECT_EQ(e.texts(), std::vector<std::string>{"123"});
  test::CViewTestTree other;
  CEditor f(other, {});
  f.wrapper.maxParagraphLength = 3;
  f.type("abcd");
  EXPECT_EQ(f.texts(), std::vector<std::string>{"abc"});
  // A read-only text ignores keys and presses.
  f.wrapper.readOnly = true;
  f.key(W::kKeyBackspace);
  f.type("x");
  EXPECT_EQ(f.texts(), std::vector<std::string>{"abc"});
}

TEST_F(CTextWrapperEditTest, RowsFollowThePointerAndSkipUnavailableOnes) {
  test::CViewTestTree tree;
  test::CTextFixture f(tree);
  f.wrapper.selectable = true;
  f.wrapper.hoverable = true;
  for (const char* t : {"one", "[N/A]two", "[IMG=is.button#HR:Action]", "four"})
    f.wrapper.addParagraph(CString(t));
  auto yOf = [&](int32_t row) { return f.wrapper.getParagraph(row).lines[0]->top + 0.5; };
  f.wrapper.releaseAt(5, yOf(0));
  EXPECT_EQ(f.wrapper.getSelectedRow(), 0);
  // An unavailable row keeps the selection.
  EXPECT_FALSE(f.wrapper.setSelectedParagraph(1));
  f.wrapper.releaseAt(5, yOf(1));
  EXPECT_EQ(f.wrapper.getSelectedRow(), 0);
  // The separator row selects nothing.
  f.wrapper.releaseAt(5, yOf(2));
  EXPECT_EQ(f.wrapper.getSelectedRow(), 0);
  EXPECT_TRUE(f.wrapper.setSelectedParagraph(3));
  EXPECT_EQ(f.wrapper.getSelectedRow(), 3);
  // Hover: the row under the pointer, none over unavailable rows or outside.
  f.wrapper.trackPointer(5, yOf(3), false);
  EXPECT_EQ(f.wrapper.getHoverRow(), 3);
  f.wrapper.trackPointer(5, yOf(1), false);
  EXPECT_EQ(f.wrapper.getHoverRow(), -1);
  f.wrapper.trackPointer(5, yOf(0), false);
  f.wrapper.trackPointer(-1, yOf(0), false);
  EXPECT_EQ(f.wrapper.getHoverRow(), -1);
  EXPECT_TRUE(f.wrapper.isUnavailableAt(yOf(1)));
  EXPECT_FALSE(f.wrapper.isUnavailableAt(yOf(3)));
  // Not selectable: nothing changes.
  f.wrapper.selectable = false;
  EXPECT_FALSE(f.wrapper.setSelectedParagraph(0));
}

TEST_F(CTextWrapperEditTest, EditBegunWithEverythingSelectedKeepsItUntilTheRelease) {
  test::CViewTestTree tree;
  CEditor e(tree, {"abc", "de"});
  e.wrapper.beginEdit(true, true);
  auto selection = [&] {
    e.key(W::kKeyCopy, true);
    return clipboard();
  };
  CSystem::setClipboardText(CString());
  EXPECT_EQ(selection(), "abc\r\nde");
  const double y = e.wrapper.getParagraph(0).lines[0]->top + 0.5;
  e.wrapper.pressAt(7, y, false);
  e.wrapper.trackPointer(3, y, true);  // dragging changes nothing yet
  EXPECT_TRUE(e.wrapper.isSelectAllOnFirstClick());
  EXPECT_EQ(selection(), "abc\r\nde");
  e.wrapper.releaseAt(7, y);
  EXPECT_FALSE(e.wrapper.isSelectAllOnFirstClick());
  EXPECT_EQ(selection(), "abc\r\nde");
  // Later presses place the caret and drags select.
  e.wrapper.pressAt(0, y, false);
  e.wrapper.trackPointer(12, y, true);
  EXPECT_EQ(selection(), "ab");
  EXPECT_GT(e.wrapper.getSelectionRect(0).width, 0);
  // Escape ends the edit as cancelled.
  bool finished = false;
  e.wrapper.processKey(W::kKeyEscape, false, false, finished);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(e.wrapper.isCancelled());
}

} // namespace
} // namespace orv

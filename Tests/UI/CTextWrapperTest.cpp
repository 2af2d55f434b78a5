// The text wrapper's mark-up and layout: the items each tag and character
// make, how lines wrap, align and stack, the line lookup by height and the
// layout dump.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/CError.h"
#include "Core/CStringArray.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/TextTestSupport.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("textwrapper"));

class CTextWrapperTest : public test::CViewTestFixture {};

// The font slot of a glyph item: 'b' bold, 'J' bold italic, 'i' italic,
// 'r' regular, 's' superscript, 'm' an image.
char fontOf(const CFontObject* font, const CCharItem& item, uint32_t code) {
  if (!item.glyph)
    return 'm';
  static const char kSlots[] = "bJirs";
  for (int s = 0; s < CFontObject::kStyleCount; ++s)
    if (font->style[s]->glyph(code) == item.image)
      return kSlots[s];
  return '?';
}

TEST_F(CTextWrapperTest, MarkUpChoosesFontsColoursAndIndexes) {
  struct Item {
    int32_t textIndex;
    char font;
    int32_t color;
  };
  struct Case {
    const char* text;
    std::vector<Item> items;
  } cases[] = {
      // Tags take no room and leave the indexes of the text.
      {"a[B]b[/B]c", {{0, 'r', 0}, {4, 'b', 0}, {9, 'r', 0}}},
      // Another case, an unknown tag and a "[" without "]" are text.
      {"[b]x", {{0, 'r', 0}, {1, 'r', 0}, {2, 'r', 0}, {3, 'r', 0}}},
      {"[Q]", {{0, 'r', 0}, {1, 'r', 0}, {2, 'r', 0}}},
      {"a[B", {{0, 'r', 0}, {1, 'r', 0}, {2, 'r', 0}}},
      // Switches, not pairs: they overlap and a lone closing tag does nothing.
      {"[B][I]x[/B]y[/I]", {{6, 'J', 0}, {11, 'i', 0}}},
      {"[/B]x", {{4, 'r', 0}}},
      {"[I][B][SUP]1[/SUP]x", {{11, 's', 0}, {18, 'J', 0}}},
      // Colour 2 wins over colour 1.
      {"[C1][C2]x[/C2]y[/C1]z", {{8, 'r', 2}, {14, 'r', 1}, {20, 'r', 0}}},
      // Control characters take no room and keep no item.
      {"a\tb\rc", {{0, 'r', 0}, {2, 'r', 0}, {4, 'r', 0}}},
      // Images: a set that does not exist is text; without "#" the set's first image.
      {"[IMG=nope#x]", {{0, 'r', 0}, {1, 'r', 0}, {2, 'r', 0}, {3, 'r', 0}, {4, 'r', 0}, {5, 'r', 0},
                        {6, 'r', 0}, {7, 'r', 0}, {8, 'r', 0}, {9, 'r', 0}, {10, 'r', 0}, {11, 'r', 0}}},
      {"a[C1][IMG=is.button]", {{0, 'r', 0}, {5, 'm', 1}}},
      {"[IMG=]", {{0, 'r', 0}, {1, 'r', 0}, {2, 'r', 0}, {3, 'r', 0}, {4, 'r', 0}, {5, 'r', 0}}},
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    test::CTextFixture f(tree);
    f.wrapper.addParagraph(CString(c.text));
    const CParagraph& p = f.wrapper.getParagraph(0);
    ASSERT_EQ(p.lines.count(), 1) << c.text;
    const CLine& line = *p.lines[0];
    ASSERT_EQ(line.items.count(), int32_t(c.items.size())) << c.text;
    for (size_t k = 0; k < c.items.size(); ++k) {
      const CCharItem& item = line.items[int32_t(k)];
      EXPECT_EQ(item.textIndex, c.items[k].textIndex) << c.text << " item " << k;
      EXPECT_EQ(fontOf(f.font, item, c.text[item.textIndex]), c.items[k].font) << c.text << " item " << k;
      EXPECT_EQ(item.color, c.items[k].color) << c.text << " item " << k;
    }
  }
}

TEST_F(CTextWrapperTest, ImageWithoutSharpSignIsTheSetsFirstImage) {
  test::CViewTestTree tree;
  test::CTextFixture f(tree);
  f.wrapper.addParagraph(CString("[IMG=is.button:Accent]"));
  const CParagraph& p = f.wrapper.getParagraph(0);
  ASSERT_EQ(p.lines[0]->items.count(), 1);
  const CCharItem& item = p.lines[0]->items[0];
  EXPECT_EQ(item.image, f.images->set.image(0));
  EXPECT_FALSE(item.glyph);
  EXPECT_FALSE(item.plain);
  EXPECT_DOUBLE_EQ(item.advance, 4);  // width + full width, cut to a whole pixel
  ASSERT_EQ(p.imageColorNames.count(), 1);
  EXPECT_EQ(str(*p.imageColorNames[0]), "Accent");
}

TEST_F(CTextWrapperTest, SuperscriptSitsHalfAFontHeightHigher) {
  test::CViewTestTree tree;
  test::CTextFixture f(tree);
  f.wrapper.setLineHeightModifier(3);  // base 2
  f.wrapper.addParagraph(CString("1[SUP]2[/SUP]"));
  const CLine& line = *f.wrapper.getParagraph(0).lines[0];
  ASSERT_EQ(line.items.count(), 2);
  // base + ceil(ascent + descent) - ceil(descent) = 2 + 10 - 2
  EXPECT_DOUBLE_EQ(line.items[0].shift, 10);
  EXPECT_DOUBLE_EQ(line.items[1].shift, 10 - 0.5 * 10);
  EXPECT_EQ(fontOf(f.font, line.items[1], '2'), 's');
}

TEST_F(CTextWrapperTest, OnlyTheLastGlyphBeforeABreakIsRounded) {
  struct Case {
    const char* text;
    std::vector<std::vector<double>> advances;
  } cases[] = {
      // The glyph before "[BR]" keeps its floored advance.
      {"ab[BR]cd", {{5, 5}, {5, 6}}},
      // Before the character 10 it is rounded.
      {"ab\ncd", {{5, 6}, {5, 6}}},
      {"a[B]b", {{5, 7}}},  // bold 6.5 rounds half away from zero
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    test::CTextFixture f(tree);
    f.wrapper.addParagraph(CString(c.text));
    const CParagraph& p = f.wrapper.getParagraph(0);
    ASSERT_EQ(p.lines.count(), int32_t(c.advances.size())) << c.text;
    for (int32_t j = 0; j < p.lines.count(); ++j) {
      std::vector<double> got;
      for (const CCharItem& item : p.lines[j]->items)
        got.push_back(item.advance);
      EXPECT_EQ(got, c.advances[size_t(j)]) << c.text << " line " << j;
    }
  }
}

TEST_F(CTextWrapperTest, TallImageRaisesItsLineAndCentresTheText) {
  test::CViewTestTree tree;
  test::CTextFixture f(tree);
  f.wrapper.addParagraph(CString("x[IMG=is.button#big]y"));
  const CLine& line = *f.wrapper.getParagraph(0).lines[0];
  const double ascent = f.wrapper.getAscent();
  const double descent = f.wrapper.getDescent();
  const double h = 20;  // twice the font's height
  EXPECT_DOUBLE_EQ(line.naturalHeight, h);
  EXPECT_DOUBLE_EQ(line.height, 20);
  EXPECT_DOUBLE_EQ(line.contentOffset, 10 * 0.5 + h * 0.5 - ascent);
  ASSERT_EQ(line.items.count(), 3);
  EXPECT_DOUBLE_EQ(line.items[1].shift, (ascent + descent) * 0.5 - h * 0.5);
  EXPECT_DOUBLE_EQ(line.items[1].advance, 6);
}

TEST_F(CTextWrapperTest, SeparatorIsOneUnalignedRuleRowSkippedByTheMouse) {
  test::CViewTestTree tree;
  test::CTextFixture f(tree);
  f.wrapper.setTextAlignment(CTextWrapper::kAlignCenter);
  f.wrapper.setLineHeightModifier(3);  // base 2
  f.wrapper.addParagraph(CString("above"));
  f.wrapper.addParagraph(CString("[IMG=is.button#HR:Action]"));
  const CParagraph& p = f.wrapper.getParagraph(1);
  ASSERT_EQ(p.lines.count(), 1);
  const CLine& line = *p.lines[0];
  EXPECT_DOUBLE_EQ(line.height, std::ceil(2 * 2 + 3.0));
  EXPECT_DOUBLE_EQ(line.contentOffset, 0);
  EXPECT_DOUBLE_EQ(line.x, 0);
  ASSERT_EQ(line.items.count(), 1);
  EXPECT_TRUE(line.items[0].rule);
  EXPECT_DOUBLE_EQ(line.items[0].advance, 0);
  EXPECT_DOUBLE_EQ(line.items[0].shift, 2);
  ASSERT_EQ(line.items[0].colorName, 0);
  EXPECT_EQ(str(*p.imageColorNames[0]), "Action");
  const double y = line.top + 1;
  EXPECT_EQ(f.wrapper.getLineAtY(y, false), nullptr);
  EXPECT_EQ(f.wrapper.getLineAtY(y, true), &line);
  // The rule spelled another way is an image row like any other.
  f.wrapper.setParagraphText(1, CString("[IMG=is.button#HR]"));
  EXPECT_NE(f.wrapper.getLineAtY(f.wrapper.getParagraph(1).lines[0]->top + 1, false), nullptr);
}

TEST_F(CTextWrapperTest, EmptyTextHasOneEmptyCentredLine) {
  test::CViewTestTree tree;
  tree.window->getArea().setScale(2.0, 2.0);
  test::CTextFixture f(tree);
  f.wrapper.setTextAlignment(CTextWrapper::kAlignCenter);
  f.wrapper.setLineHeightModifier(3);
  ASSERT_EQ(f.wrapper.getParagraphCount(), 1);
  const CParagraph& p = f.wrapper.getParagraph(0);
  ASSERT_EQ(p.lines.count(), 1);
  const CLine& line = *p.lines[0];
  EXPECT_EQ(line.items.count(), 0);
  EXPECT_DOUBLE_EQ(line.height, std::ceil(2 * std::round(3 * 0.5 * 2) + 8 * 2 * 0.9998 + 2 * 2));
  EXPECT_DOUBLE_EQ(line.x, 200 * 0.5);
  // Allowed to be empty, the list stays empty.
  test::CViewTestTree other;
  test::CTextFixture g(other);
  g.wrapper.allowNoParagraphs = true;
  EXPECT_EQ(g.wrapper.getParagraphCount(), 0);
  EXPECT_EQ(g.wrapper.getLineAtY(0, true), nullptr);
}

TEST_F(CTextWrapperTest, UnavailablePrefixAndMaximumLength) {
  test::CViewTestTree tree;
  test::CTextFixture f(tree);
  f.wrapper.addParagraph(CString("[N/A]Name"));
  EXPECT_EQ(str(f.wrapper.getParagraph(0).displayText), "Name");
  EXPECT_TRUE(f.wrapper.getParagraph(0).unavailable);
  EXPECT_EQ(f.lineTexts(0), std::vector<std::string>{"Name"});
  EXPECT_TRUE(f.wrapper.setParagraphText(0, CString("Name")));
  EXPECT_FALSE(f.wrapper.getParagraph(0).unavailable);
  EXPECT_TRUE(f.wrapper.setParagraphText(0, CString("[N/A]Name")));
  EXPECT_FALSE(f.wrapper.setParagraphText(0, CString("[N/A]Name")));
  EXPECT_TRUE(f.wrapper.getParagraph(0).unavailable);
  EXPECT_FALSE(f.wrapper.setParagraphText(1, CString("x")));  // outside the list

  test::CViewTestTree other;
  test::CTextFixture g(other);
  g.wrapper.maxParagraphLength = 3;
  g.wrapper.addParagraph(CString("abcdef"));
  EXPECT_EQ(str(g.wrapper.getParagraph(0).sourceText), "abcdef");
  EXPECT_EQ(g.lineTexts(0), std::vector<std::string>{"abc"});
}

TEST_F(CTextWrapperTest, WrappingBreaksAtSpacesOnly) {
  // Regular glyphs take 5 + 1 pixels (the last 6 + 1), the space 3 + 1.
  struct Case {
    const char* text;
    double breakingWidth;
    std::vector<std::string> lines;
  } cases[] = {
      {"abcdefgh", 20, {"abcdefgh"}},     // a word never splits
      {"ab cd", 14, {"ab", "cd"}},        // the space crosses the edge: broken there, not shown
      {"ab cd", 16, {"ab", "cd"}},        // the word crosses it: back to the space before it
      {"ab cd", 40, {"ab cd"}},
      {" abcd", 12, {" abcd"}},           // a space at a line's start is no break point
      {"aa bb cc", 20, {"aa", "bb", "cc"}},
      {"[B]aa bb[/B] cc", 35, {"aa bb", "cc"}},  // a re-scan after the break keeps the style
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    test::CTextFixture f(tree);
    f.wrapper.marginLeft = 3;
    f.wrapper.marginRight = 2;
    f.wrapper.setAvailableWidth(c.breakingWidth + 5);
    f.wrapper.setTextWrapped(true);
    f.wrapper.addParagraph(CString(c.text));
    EXPECT_EQ(f.lineTexts(0), c.lines) << c.text << " in " << c.breakingWidth;
  }
  test::CViewTestTree tree;
  test::CTextFixture f(tree);
  f.wrapper.addParagraph(CString("[B]aa bb[/B] cc"));
  f.wrapper.setAvailableWidth(35);
  f.wrapper.setTextWrapped(true);
  const CParagraph& p = f.wrapper.getParagraph(0);
  ASSERT_EQ(p.lines.count(), 2);
  EXPECT_EQ(fontOf(f.font, p.lines[1]->items[0], 'c'), 'r');
  EXPECT_EQ(p.lines[1]->startIndex, 13);
  // No room at all: no lines, and nothing at any height.
  f.wrapper.setAvailableWidth(0.5);
  EXPECT_EQ(f.wrapper.getParagraph(0).lines.count(), 0);
  EXPECT_EQ(f.wrapper.getLineAtY(0, true), nullptr);
}

TEST_F(CTextWrapperTest, JustifiedLinesEndedByWrappingSpanTheBreakingWidth) {
  struct Case {
    const char* text;
    std::vector<bool> stretched;
  } cases[] = {
      {"aa bb cc dd", {true, false}},          // the last line stays left
      {"aa bb[BR]cc dd", {false, false}},      // so does a line ended by "[BR]"
      {"aa bb cc dd ee ff gg", {true, true, true, false}},
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    test::CTextFixture f(tree);
    f.wrapper.marginLeft = 3;
    f.wrapper.marginRight = 2;
    f.wrapper.setAvailableWidth(45);  // breaking width 40
    f.wrapper.setTextWrapped(true);
    f.wrapper.setTextAlignment(CTextWrapper::kAlignJustify);
    f.wrapper.addParagraph(CString(c.text));
    const CParagraph& p = f.wrapper.getParagraph(0);
    ASSERT_EQ(p.lines.count(), int32_t(c.stretched.size())) << c.text;
    for (int32_t j = 0; j < p.lines.count(); ++j) {
      const CLine& line = *p.lines[j];
      int32_t spaces = 0;
      for (const CCharItem& item : line.items)
        spaces += item.space ? 1 : 0;
      EXPECT_DOUBLE_EQ(line.x, 3) << c.text << " line " << j;
      if (c.stretched[size_t(j)])
        EXPECT_DOUBLE_EQ(line.width + spaces * line.justifySpace, 40) << c.text << " line " << j;
      else
        EXPECT_DOUBLE_EQ(line.justifySpace, 0) << c.text << " line " << j;
    }
  }
}

TEST_F(CTextWrapperTest, RightAndCentredAlignment) {
  struct Case {
    int32_t alignment;
    double scale;
    double expectedRight;  // x + width
  } cases[] = {
      {CTextWrapper::kAlignRight, 1, 120 - 2 - 7},
      {CTextWrapper::kAlignRight, 2, 120 - 4 - 7},
      {CTextWrapper::kAlignCenter, 1, -1},  // -1: centred in the whole width
      {CTextWrapper::kAlignCenter, 2, -1},
      {CTextWrapper::kAlignLeft, 1, -2},    // -2: from the left margin
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    tree.window->getArea().setScale(c.scale, c.scale);
    test::CTextFixture f(tree);
    f.wrapper.marginLeft = 11;
    f.wrapper.marginRight = 7;
    f.wrapper.setAvailableWidth(120);
    f.wrapper.setTextAlignment(c.alignment);
    f.wrapper.addParagraph(CString("abc"));
    const CLine& line = *f.wrapper.getParagraph(0).lines[0];
    if (c.expectedRight == -1)
      EXPECT_DOUBLE_EQ(line.x, (120 - line.width) * 0.5) << c.scale;
    else if (c.expectedRight == -2)
      EXPECT_DOUBLE_EQ(line.x, 11);
    else
      EXPECT_DOUBLE_EQ(line.x + line.width, c.expectedRight) << c.scale;
  }
}

TEST_F(CTextWrapperTest, ParagraphSpacingIsScaledAndCountsAboveTheParagraph) {
  test::CViewTestTree tree;
  tree.window->getArea().setScale(2.0, 2.0);
  test::CTextFixture f(tree);
  f.wrapper.setParagraphSpacing(4);
  for (const char* t : {"one", "two", "three"})
    f.wrapper.addParagraph(CString(t));
  const CParagraph& first = f.wrapper.getParagraph(0);
  const CParagraph& second = f.wrapper.getParagraph(1);
  const double g = f.wrapper.getAscent() + f.wrapper.getDescent();
  EXPECT_DOUBLE_EQ(first.height, std::ceil(g));
  EXPECT_DOUBLE_EQ(second.startY, first.height);
  EXPECT_DOUBLE_EQ(second.lines[0]->top, first.height + 8 + (std::ceil(g) - g) * 0.5);
  double w = 0, h = 0;
  f.wrapper.getTextSize(w, h);
  EXPECT_DOUBLE_EQ(h, 3 * std::ceil(g) + 2 * 8);
  // Only positions change with the spacing.
  f.wrapper.setParagraphSpacing(0);
  EXPECT_DOUBLE_EQ(f.wrapper.getParagraph(1).lines[0]->top, first.height + (std::ceil(g) - g) * 0.5);
}

TEST_F(CTextWrapperTest, VerticalCentringAndTheLineLookup) {
  test::CViewTestTree tree;
  test::CTextFixture f(tree);
  f.wrapper.setAvailableHeight(10);
  f.wrapper.addParagraph(CString("one"));
  // One line: found for any y above its bottom, negative ones too.
  const CLine* only = f.wrapper.getParagraph(0).lines[0];
  EXPECT_EQ(f.wrapper.getLineAtY(-50, false), only);
  EXPECT_EQ(f.wrapper.getLineAtY(only->top + only->height - 0.01, false), only);
  EXPECT_EQ(f.wrapper.getLineAtY(only->top + only->height, false), nullptr);
  f.wrapper.addParagraph(CString("two"));
  f.wrapper.addParagraph(CString("three"));
  EXPECT_EQ(f.wrapper.getLineAtY(-0.5, false), nullptr);
  EXPECT_EQ(f.wrapper.getLineAtY(0.5, false), f.wrapper.getParagraph(0).lines[0]);
  EXPECT_EQ(f.wrapper.getLineAtY(25, false), f.wrapper.getParagraph(2).lines[0]);
  // Slots tile the text: a line drawn a little lower in its slot is found
  // from the slot's top on.
  const CLine* second = f.wrapper.getParagraph(1).lines[0];
  ASSERT_GT(second->top, 10);
  EXPECT_EQ(f.wrapper.getLineAtY(0, false), f.wrapper.getParagraph(0).lines[0]);
  EXPECT_EQ(f.wrapper.getLineAtY(10, false), second);
  EXPECT_EQ(f.wrapper.getLineAtY(31, false), nullptr);

  auto offsetLine = [&] {
    CStringArray dump;
    f.wrapper.dumpLayout(dump);
    for (CString* line : dump)
      if (str(*line).rfind("AlignOffsetY", 0) == 0)
        return str(*line);
    return std::string();
  };
  EXPECT_EQ(offsetLine(), "AlignOffsetY 0.00");
  f.wrapper.setVerticalAlignment(CTextWrapper::kVAlignCenter);
  EXPECT_EQ(offsetLine(), "AlignOffsetY -10.00");  // (10 - 30) / 2
  EXPECT_DOUBLE_EQ(f.wrapper.getParagraph(0).startY, -10);
  // The index holds the shown heights: the second line now starts at 0.
  EXPECT_EQ(f.wrapper.getLineAtY(0.5, false), f.wrapper.getParagraph(1).lines[0]);
}

TEST_F(CTextWrapperTest, AnotherScaleRemeasuresAndRewrapsAtTheNextQuery) {
  test::CViewTestTree tree;
  test::CTextFixture f(tree);
  f.wrapper.addParagraph(CString("ab"));
  EXPECT_DOUBLE_EQ(f.wrapper.getParagraph(0).lines[0]->items[0].advance, 5);
  tree.window->getArea().setScale(2.0, 2.0);
  const CLine& line = *f.wrapper.getParagraph(0).lines[0];
  EXPECT_DOUBLE_EQ(f.wrapper.getAscent(), 16 * 0.9998);
  EXPECT_DOUBLE_EQ(line.items[0].advance, 11);
  EXPECT_DOUBLE_EQ(line.items[1].advance, 11);
  EXPECT_DOUBLE_EQ(line.height, 20);
}

TEST_F(CTextWrapperTest, LayoutDumpWritesTwoDecimals) {
  test::CViewTestTree tree;
  test::CTextFixture f(tree);
  f.wrapper.setLineHeightModifier(3);
  f.wrapper.setAvailableHeight(50);
  f.wrapper.addParagraph(CString("ab"));
  CStringArray dump;
  f.wrapper.dumpLayout(dump);
  std::vector<std::string> lines;
  for (CString* line : dump)
    lines.push_back(str(*line));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "FontAscent 8.00", "FontDescent 2.00", "FontHeight 10.00",
                       "LineHeightModifier 4.00 (original 3.00, winscale 1.00)", "TextSize 13.00 x 14.00",
                       "AvailableHeight 50.00", "AlignOffsetY 0.00", "Paragraph[0].StartY 0.00",
                       "Paragraph[0].Line[0].StartY 0.00", "Paragraph[0].Line[0].Height 14.00",
                       "Paragraph[0].Line[0].Char[0].ShiftY 10.00", "Paragraph[0].Line[0].Char[1].ShiftY 10.00"}));

  CTextWrapper bare(tree.window);
  CStringArray none;
  bare.dumpLayout(none);
  EXPECT_EQ(none.count(), 0);
  const std::vector<std::string> error = errorLines(bare.setFontObject(nullptr));
  ASSERT_EQ(error.size(), 2u);
  EXPECT_EQ(error[0], "Font object is empty.");
  EXPECT_EQ(error[1].rfind("Sources/UI/CTextWrapper( ", 0), 0u) << error[1];
}

TEST_F(CTextWrapperTest, EditsRewrapOnlyWhatTheyChange) {
  test::CViewTestTree tree;
  test::CTextFixture f(tree);
  for (const char* t : {"one", "two", "three"})
    f.wrapper.addParagraph(CString(t));
  const CLine* kept = f.wrapper.getParagraph(2).lines[0];
  f.wrapper.setParagraphText(0, CString("first"));
  f.wrapper.insertParagraph(1, CString("new"));
  EXPECT_EQ(f.texts(), (std::vector<std::string>{"first", "new", "two", "three"}));
  EXPECT_EQ(f.wrapper.getParagraph(3).lines[0], kept);  // not rebuilt
  EXPECT_EQ(kept->paragraphIndex, 3);
  EXPECT_EQ(f.lineTexts(0), std::vector<std::string>{"first"});
  EXPECT_EQ(f.lineTexts(1), std::vector<std::string>{"new"});
  // A change waiting for its re-wrap follows its row when another one goes.
  f.wrapper.setParagraphText(2, CString("2"));
  f.wrapper.removeParagraph(1);
  EXPECT_EQ(f.lineTexts(1), std::vector<std::string>{"2"});
  EXPECT_EQ(f.wrapper.getParagraph(2).lines[0]->paragraphIndex, 2);
  // The active row is laid out behind its prefix.
  f.wrapper.activePrefix = CString("> ");
  f.wrapper.setActiveParagraph(1);
  EXPECT_EQ(f.wrapper.getParagraph(1).lines[0]->items.count(), 3);
  f.wrapper.setActiveParagraph(-1);
  EXPECT_EQ(f.wrapper.getParagraph(1).lines[0]->items.count(), 1);
  // A password shows stars of the text's length.
  f.wrapper.password = true;
  f.wrapper.invalidateLayout();
  const CLine& hidden = *f.wrapper.getParagraph(0).lines[0];
  ASSERT_EQ(hidden.items.count(), 5);
  EXPECT_EQ(hidden.items[0].image, f.font->style[CFontObject::kRegular]->glyph('*'));
  f.wrapper.clearParagraphs();
  EXPECT_EQ(f.wrapper.getParagraphCount(), 1);
  EXPECT_EQ(f.wrapper.getParagraph(5).lines.count(), 0);
}

TEST_F(CTextWrapperTest, IncrementalLayoutMatchesAFreshOne) {
  // After each change the layout, the links and the lookup equal those of a
  // wrapper given the same texts at once.
  struct Step {
    int32_t paragraph;
    const char* text;  // null: remove the paragraph
  } steps[] = {
      {1, "two!"},                 // same lines, same height
      {2, "three [B]bold[/B]"},    // wider than all
      {2, "3"},                    // the widest line narrower
      {0, "one one one one one"},  // wraps into more lines
      {0, "1"},                    // and back
      {3, "[IMG=is.button#big]"},  // taller
      {1, nullptr},
  };
  auto dump = [](CTextWrapper& w) {
    CStringArray lines;
    w.dumpLayout(lines);
    std::vector<std::string> out;
    for (CString* line : lines)
      out.push_back(str(*line));
    double width = 0, height = 0;
    w.getTextSize(width, height);
    for (double y = -5; y < height + 5; y += 1.5) {
      const CLine* line = w.getLineAtY(y, true);
      out.push_back(line != nullptr ? std::to_string(line->paragraphIndex) + " " + std::to_string(line->startIndex)
                                    : "-");
    }
    int32_t count = 0;
    const CLine* last = nullptr;
    for (int32_t i = 0; i < w.getParagraphCount(); ++i)
      for (const CLine* line : w.getParagraph(i).lines) {
        EXPECT_EQ(line->previous, last);
        if (last != nullptr) {
          EXPECT_EQ(last->next, line);
        }
        last = line;
        ++count;
      }
    if (last != nullptr) {
      EXPECT_EQ(last->next, nullptr);
    }
    out.push_back(std::to_string(count) + " lines");
    return out;
  };
  test::CViewTestTree tree;
  test::CTextFixture f(tree);
  f.wrapper.setTextWrapped(true);
  f.wrapper.setAvailableWidth(60);
  f.wrapper.setParagraphSpacing(1.5);
  std::vector<std::string> texts = {"one", "two", "three", "four", "five"};
  for (const std::string& t : texts)
    f.wrapper.addParagraph(CString(t.c_str()));
  dump(f.wrapper);
  for (const Step& step : steps) {
    if (step.text != nullptr) {
      f.wrapper.setParagraphText(step.paragraph, CString(step.text));
      texts[size_t(step.paragraph)] = step.text;
    } else {
      f.wrapper.removeParagraph(step.paragraph);
      texts.erase(texts.begin() + step.paragraph);
    }
    CTextWrapper fresh(tree.window);
    ASSERT_EQ(fresh.setFontObject(f.font), nullptr);
    fresh.setTextAlignment(CTextWrapper::kAlignLeft);
    fresh.setTextWrapped(true);
    fresh.setAvailableWidth(60);
    fresh.setParagraphSpacing(1.5);
    for (const std::string& t : texts)
      fresh.addParagraph(CString(t.c_str()));
    EXPECT_EQ(dump(f.wrapper), dump(fresh)) << "after setting " << step.paragraph;
  }
}

} // namespace
} // namespace orv

// The text view in the layout: its compact size is its text's, and with
// "max-text-height" it grows with the text up to 8 units past the limit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CreatorTable.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CTextView.h"

namespace orv {
namespace {

using test::errorLines;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("textview"));

// A text view whose text has the size the test gives (window pixels).
class CSizedText : public CTextView {
public:
  static CObject* create() { return new CSizedText(); }
  void getTextSize(double& width, double& height) const override {
    width = textWidth;
    height = textHeight;
  }
  double textWidth = 0;
  double textHeight = 0;
};

const CreatorTable kRows[] = {
    {"test:sized-text", &CSizedText::create, &CTextView::registerEvents},
    {nullptr, nullptr, nullptr},
};

class CTextViewTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    ASSERT_EQ(CObject::registerCreators(kRows), nullptr);
  }
};

TEST_F(CTextViewTest, GrowsWithItsTextUpToTheLimit) {
  struct Case {
    double scale;
    double textHeight;  // units
    double viewHeight;  // units
  } cases[] = {
      {1.0, 45, 45.3}, {1.0, 49, 40}, {1.0, 30, 30.3}, {1.0, 47.9, 48.2}, {2.0, 45, 45.3}, {2.0, 49, 40},
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    tree.window->getArea().setScale(c.scale, 1.0);
    auto* text = tree.add<CSizedText>(tree.window, "test:sized-text", "t",
                                      {{"placement", "top"}, {"max-text-height", "40"}, {"height", "10"}});
    ASSERT_NE(text, nullptr);
    text->textHeight = c.textHeight * c.scale;
    tree.window->getAreaGraph()->queueChanged(&text->getArea());
    ASSERT_EQ(errorLines(tree.window->updateLayout()), std::vector<std::string>{});
    EXPECT_NEAR(text->getArea().getRect().height, c.viewHeight * c.scale, 1e-9) << c.textHeight << " at " << c.scale;
    EXPECT_FALSE(tree.window->getAreaGraph()->hasPendingUpdate());
  }
}

TEST_F(CTextViewTest, CompactSizeIsTheTextsRoundedUp) {
  // An editable unwrapped text leaves 2 pixels for the caret.
  struct Case {
    const char* readOnly;
    double width;  // units
  } cases[] = {{"1", 6.6}, {"0", 7.6}};
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    tree.window->getArea().setScale(2.0, 1.0);
    auto* text = tree.add<CSizedText>(tree.window, "test:sized-text", "t",
                                      {{"placement", "left"}, {"is-read-only", c.readOnly}});
    ASSERT_NE(text, nullptr);
    text->textWidth = 13.2;
    text->textHeight = 13.2;
    tree.window->getAreaGraph()->queueMeasure(&text->getArea());
    ASSERT_EQ(errorLines(tree.window->updateLayout()), std::vector<std::string>{});
    EXPECT_NEAR(text->getAttrDouble("compact-width"), c.width, 1e-9) << c.readOnly;
    EXPECT_DOUBLE_EQ(text->getAttrDouble("compact-height"), 7.0);
    EXPECT_NEAR(text->getArea().getRect().width, c.width * 2, 1e-9);
  }
}

TEST_F(CTextViewTest, ContentTallerThanTheViewScrolls) {
  test::CViewTestTree tree({}, {{"height", "300"}});
  auto* list = tree.add<CSizedText>(tree.window, "test:sized-text", "list",
                                    {{"placement", "top"}, {"height", "50"}, {"is-scrollable", "1"}, {"offset-y", "0.9"}});
  ASSERT_NE(list, nullptr);
  list->textHeight = 200;
  tree.window->getAreaGraph()->queueMeasure(&list->getArea());
  ASSERT_EQ(errorLines(tree.window->updateLayout()), std::vector<std::string>{});
  EXPECT_DOUBLE_EQ(list->getArea().getRect().height, 50);
  EXPECT_DOUBLE_EQ(list->getArea().ratioY, 0.25);
  EXPECT_DOUBLE_EQ(list->getArea().offsetY, 0.75);
  ASSERT_EQ(errorLines(list->setAttrString(CString("height"), CString("100"), true)), std::vector<std::string>{});
  list->textHeight = 101;
  tree.window->getAreaGraph()->queueMeasure(&list->getArea());
  ASSERT_EQ(errorLines(tree.window->updateLayout()), std::vector<std::string>{});
  EXPECT_DOUBLE_EQ(list->getArea().ratioY, 1.0) << "1 % taller: no scrolling";
  EXPECT_DOUBLE_EQ(list->getArea().offsetY, 0.0);
}

TEST_F(CTextViewTest, NonFiniteLimitIsRefused) {
  test::CViewTestTree tree;
  auto* text = tree.add<CSizedText>(tree.window, "test:sized-text", "t", {{"max-text-height", "40"}});
  ASSERT_NE(text, nullptr);
  for (const char* bad : {"inf", "nan", "4x"})
    EXPECT_FALSE(errorLines(text->setAttrString(CString("max-text-height"), CString(bad), true)).empty()) << bad;
  EXPECT_DOUBLE_EQ(text->getMaxTextHeight(), 40);
}

} // namespace
} // namespace orv

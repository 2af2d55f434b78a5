// The text view's two drawing passes: prepareDraw caches only the visible
// lines, with colours by row and mark-up; paint fills the rows and blits
// what was cached.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/CError.h"
#include "Core/CreatorTable.h"
#include "Other/CImage.h"
#include "Other/CImageLayer.h"
#include "Other/CLinearBitmap.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CDynListObject.h"
#include "UI/CTextView.h"
#include "UI/CValueList.h"
#include "UI/TextTestSupport.h"

namespace orv {
namespace {

using test::errorLines;
using Lines = std::vector<std::string>;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("textdraw"));

// Shows the line draw cache.
class CDrawnText : public CTextView {
public:
  static CObject* create() { return new CDrawnText(); }
  std::vector<double> cachedTops() const {
    std::vector<double> out;
    for (const CTextLineDraw* r : lineDraws)
      out.push_back(r->top);
    return out;
  }
  const CTextLineDraw& record(int32_t k) const { return *lineDraws[k]; }
  int32_t records() const { return lineDraws.count(); }
};

// Three items; the second opens a sub-list, the third is the separator.
class CArrowList : public CDynListObject {
public:
  static CObject* create() { return new CArrowList(); }
  void getListItems(int32_t listId, CStringArray& out) override {
    (void)listId;
    out.add("plain");
    out.add("more");
    out.add("[IMG=is.button#HR:Action]");
  }
  int32_t getChildListId(int32_t listId, int32_t index) override {
    return listId == -1 ? 0 : index == 1 ? 3 : -1;
  }
};

const CreatorTable kRows[] = {
    {"test:drawn-text", &CDrawnText::create, &CTextView::registerEvents},
    {"test:arrow-list", &CArrowList::create, &CObject::registerEvents},
    {nullptr, nullptr, nullptr},
};

const std::vector<std::string> kColors = {"Text", "Text1", "Sel", "SelText", "Hover"};

class CTextViewDrawTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    ASSERT_EQ(CObject::registerCreators(kRows), nullptr);
  }
  // A list of count rows "row N" in a scrollable view 100 x 50.
  CDrawnText* makeList(test::CViewTestTree& tree, int count, const test::CViewTestTree::Attrs& more = {}) {
    EXPECT_NE(test::addTextFonts(tree), nullptr);
    auto* values = tree.add<CValueList>(tree.window, "ui:value-list-manual", "values");
    CStringArray rows;
    for (int i = 0; i < count; ++i)
      rows.add(CString(("row " + std::to_string(i)).c_str()));
    EXPECT_EQ(values->setValues(rows), nullptr);
    test::CViewTestTree::Attrs attrs{{"font-name", "ui.font"},
                                     {"text-source", ".^values"},
                                     {"text-source-single-value", "-1"},
                                     {"text-alignment", "left"},
                                     {"text-alignment-v", "top"},
                                     {"is-read-only", "1"},
                                     {"is-paragraph-selectable", "1"},
                                     {"is-paragraph-hoverable", "1"},
                                     {"is-scrollable", "1"},
                                     {"selected-paragraph", "-1"},
                                     {"text-color", "/Text"},
                                     {"text-color1", "/Text1"},
                                     {"paragraph-select-color", "/Sel"},
                                     {"paragraph-select-text-color", "/SelText"},
                                     {"paragraph-hover-color", "/Hover"},
                                     {"placement", "top"},
                                     {"height", "50"}};
    attrs.insert(attrs.end(), more.begin(), more.end());
    auto* text = tree.add<CDrawnText>(tree.window, "test:drawn-text", "list", attrs);
    tree.window->getAreaGraph()->queueChanged(&text->getArea());
    EXPECT_EQ(errorLines(tree.window->updateLayout()), Lines{});
    return text;
  }
};

TEST_F(CTextViewDrawTest, CachesOnlyTheVisibleLines) {
  test::CViewTestTree tree(kColors, {{"height", "300"}});
  CDrawnText* list = makeList(tree, 30);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->prepareDraw());
  // Rows are 10 pixels high: 5 fill the 50 visible pixels.
  EXPECT_EQ(list->cachedTops(), (std::vector<double>{0, 10, 20, 30, 40}));
  EXPECT_EQ(list->record(0).runs.count(), 5) << "\"row 0\"";

  // In a frame 50 high scrolled by 15 pixels: the first cached line is the
  // one reaching into the visible top.
  test::CViewTestTree framed(kColors, {{"height", "300"}});
  ASSERT_NE(test::addTextFonts(framed), nullptr);
  CView* frame = framed.add(framed.window, "ui:view", "frame",
                            {{"placement", "top"}, {"height", "50"}, {"is-scrollable", "1"}});
  auto* values = framed.add<CValueList>(framed.window, "ui:value-list-manual", "values");
  CStringArray rows;
  for (int i = 0; i < 30; ++i)
    rows.add(CString(("row " + std::to_string(i)).c_str()));
  ASSERT_EQ(values->setValues(rows), nullptr);
  auto* inner = framed.add<CDrawnText>(frame, "test:drawn-text", "list",
                                       {{"font-name", "ui.font"}, {"text-source", "ui.win.values"},
                                        {"text-source-single-value", "-1"}, {"text-alignment-v", "top"},
                                        {"is-read-only", "1"}, {"placement", "top"}, {"height", "300"},
                                        {"selected-paragraph", "-1"}});
  ASSERT_NE(inner, nullptr);
  framed.window->getAreaGraph()->queueChanged(&frame->getArea());
  ASSERT_EQ(errorLines(framed.window->updateLayout()), Lines{});
  ASSERT_EQ(errorLines(frame->setAttrDouble(CString("offset-y"), 15.0 / 300.0, true)), Lines{});
  framed.window->getAreaGraph()->queueChanged(&frame->getArea());
  ASSERT_EQ(errorLines(framed.window->updateLayout()), Lines{});
  const double top = inner->getArea().getVisible().y - inner->getArea().getRect().y;
  ASSERT_NEAR(top, 15.0, 1e-9);
  ASSERT_TRUE(inner->prepareDraw());
  EXPECT_EQ(inner->cachedTops(), (std::vector<double>{10, 20, 30, 40, 50, 60}));
}

TEST_F(CTextViewDrawTest, AScrolledLineMovesItsRunsAndThePointersPlaceLeft) {
  // One editable line, far wider than its view of 50 pixels, scrolled by 20.
  test::CViewTestTree tree(kColors, {{"height", "300"}});
  ASSERT_NE(test::addTextFonts(tree), nullptr);
  auto* line = tree.add<CDrawnText>(tree.window, "test:drawn-text", "line",
                                    {{"font-name", "ui.font"},
                                     {"title", "abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz"},
                                     {"text-alignment", "left"},
                                     {"text-alignment-v", "top"},
                                     {"text-color", "/Text"},
                                     {"is-scrollable", "1"},
                                     {"placement", "left"},
                                     {"width", "50"},
                                     {"height", "20"}});
  ASSERT_NE(line, nullptr);
  tree.window->getAreaGraph()->queueChanged(&line->getArea());
  ASSERT_EQ(errorLines(tree.window->updateLayout()), Lines{});
  ASSERT_LT(line->getArea().ratioX, 1.0);
  ASSERT_TRUE(line->prepareDraw());
  ASSERT_EQ(line->records(), 1);
  std::vector<double> lefts;
  for (const CTextRunDraw* run : line->record(0).runs)
    lefts.push_back(run->left);
  ASSERT_EQ(lefts.front(), 0.0);

  ASSERT_EQ(errorLines(line->setAttrDouble(CString("offset-x"), 20.0 / line->getArea().contentWidth(), true)),
            Lines{});
  ASSERT_EQ(errorLines(tree.window->updateLayout()), Lines{});
  ASSERT_EQ(line->getScrollPixelsX(), 20.0);
  ASSERT_TRUE(line->prepareDraw());
  const auto& runs = line->record(0).runs;
  ASSERT_GT(runs.count(), 0);
  // The first run is the one reaching the view's left edge, and every run
  // stands 20 pixels left of its unscrolled place.
  EXPECT_LE(runs[0]->left, 0.0);
  EXPECT_GE(runs[0]->right, 0.0);
  size_t first = 0;
  while (first < lefts.size() && lefts[first] - 20.0 != runs[0]->left)
    ++first;
  ASSERT_LT(first, lefts.size()) << "the first run is one of the unscrolled ones";
  for (int32_t j = 0; j < runs.count() && first + size_t(j) < lefts.size(); ++j)
    EXPECT_EQ(runs[j]->left, lefts[first + size_t(j)] - 20.0) << j;
  // A press 1 pixel into the view places the caret 21 pixels into the text.
  CAttrMap press;
  press.entry(CString("x")).setReal(1.0);
  press.entry(CString("y")).setReal(5.0);
  ASSERT_EQ(errorLines(line->runEvent(CString("mouse-press"), press)), Lines{});
  EXPECT_NEAR(line->getWrapper()->getCaret().x, 21.0, 5.0);
}

TEST_F(CTextViewDrawTest, RowsAreFilledInTheirColours) {
  test::CViewTestTree tree(kColors, {{"height", "300"}});
  CDrawnText* list = makeList(tree, 4);
  ASSERT_NE(list, nullptr);
  CTextWrapper* w = list->getWrapper();
  w->setSelectedParagraph(1);
  w->setHoverRow(2);
  list->updatePaintLayers();
  ASSERT_TRUE(list->prepareDraw());
  CLinearBitmap bitmap;
  ASSERT_EQ(bitmap.resize(100, 50, true), nullptr);
  const CPaintContext sector{&bitmap, 0, 0, CIntRect{0, 0, 100, 50}, 0};
  list->paint(sector);
  const uint8_t* sel = tree.ramp("Sel")->entry(255);
  const uint8_t* hover = tree.ramp("Hover")->entry(255);
  auto at = [&](int x, int y) {
    return std::vector<int>{bitmap.pixel(x, y)[0], bitmap.pixel(x, y)[1], bitmap.pixel(x, y)[2]};
  };
  // Far right of the rows, where no glyph lies.
  EXPECT_EQ(at(95, 15), (std::vector<int>{sel[0], sel[1], sel[2]}));
  EXPECT_EQ(at(95, 25), (std::vector<int>{hover[0], hover[1], hover[2]}));
  EXPECT_EQ(at(95, 5), (std::vector<int>{0, 0, 0}));

  // The hover row is not filled when it is the selected one.
  w->setHoverRow(1);
  list->updatePaintLayers();
  ASSERT_EQ(bitmap.resize(100, 50, true), nullptr);
  list->paint(sector);
  EXPECT_EQ(at(95, 15), (std::vector<int>{sel[0], sel[1], sel[2]}));
  EXPECT_EQ(at(95, 25), (std::vector<int>{0, 0, 0}));

  // Under a disabled parent the selected row is not filled.
  ASSERT_EQ(errorLines(tree.window->setDisabled(true)), Lines{});
  ASSERT_TRUE(list->isEffectivelyDisabled());
  ASSERT_EQ(bitmap.resize(100, 50, true), nullptr);
  list->paint(sector);
  EXPECT_EQ(at(95, 15), (std::vector<int>{0, 0, 0}));
}

TEST_F(CTextViewDrawTest, SelectedRowGlyphsTakeTheSelectTextColour) {
  test::CViewTestTree tree(kColors, {{"height", "300"}});
  CDrawnText* list = makeList(tree, 3);
  ASSERT_NE(list, nullptr);
  list->getWrapper()->setSelectedParagraph(0);
  ASSERT_TRUE(list->prepareDraw());
  ASSERT_GE(list->records(), 2);
  const CTextRunDraw& selected = *list->record(0).runs[0];
  const CTextRunDraw& plain = *list->record(1).runs[0];
  ASSERT_EQ(selected.layerCount, 1);
  ASSERT_NE(selected.images[0], nullptr);
  ASSERT_NE(plain.images[0], nullptr);
  EXPECT_EQ(selected.images[0]->tint, tree.ramp("SelText")->entry(0));
  EXPECT_EQ(plain.images[0]->tint, tree.ramp("Text")->entry(0));
}

TEST_F(CTextViewDrawTest, EachLayerTakesTheColourOfItsRowItsMarkUpOrItsImagesName) {
  std::vector<std::string> colors(kColors);
  colors.insert(colors.end(), {"HIDIcon", "HIDIcon[2]"});
  test::CViewTestTree tree(colors, {{"height", "300"}});
  CImageSetObject* images = test::addButtonImages(tree);
  ASSERT_NE(images, nullptr);
  // An icon of two layers, of kinds 0 and 2.
  CImage* icon = images->set.addImage();
  std::vector<uint32_t> block(16, 0xFFFFFFFFu);
  for (int16_t kind : {int16_t(0), int16_t(2)}) {
    CImageLayer* layer = icon->addLayer();
    layer->slot = kind;
    ASSERT_EQ(layer->data.setPixels(4, 4, 0, 0, 1.0, 0, 4, 255, block.data(), 32), nullptr);
  }
  images->set.names.set(CString("icon"), 3, 3);
  CDrawnText* list = makeList(tree, 3);
  ASSERT_NE(list, nullptr);
  CTextWrapper* w = list->getWrapper();
  ASSERT_TRUE(w->setParagraphText(1, CString("[C1]one")));
  ASSERT_TRUE(w->setParagraphText(2, CString("[IMG=is.button#icon:HIDIcon]")));
  w->setSelectedParagraph(0);
  ASSERT_TRUE(list->prepareDraw());
  ASSERT_EQ(list->records(), 3);
  const CTextRunDraw& selected = *list->record(0).runs[0];
  const CTextRunDraw& marked = *list->record(1).runs[0];
  const CTextRunDraw& image = *list->record(2).runs[0];
  struct Case {
    const char* what;
    const CSpriteBlit* sprite;
    const char* color;
  } cases[] = {
      {"a glyph of the selected row", selected.images[0], "SelText"},
      {"a glyph in mark-up colour 1", marked.images[0], "Text1"},
      {"the image's layer of kind 0", image.images[0], "HIDIcon"},
      {"the image's layer of kind 2", image.images[1], "HIDIcon[2]"},
  };
  ASSERT_EQ(image.layerCount, 2);
  for (const Case& c : cases) {
    ASSERT_NE(c.sprite, nullptr) << c.what;
    EXPECT_EQ(c.sprite->tint, tree.ramp(c.color)->entry(0)) << c.what;
  }
}

TEST_F(CTextViewDrawTest, UnavailableRowsAreDrawnAtTheDisabledOpacity) {
  test::CViewTestTree tree(kColors, {{"height", "300"}});
  CDrawnText* list = makeList(tree, 2, {{"disabled-paragraph-opacity", "0.33"}});
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->getWrapper()->setParagraphText(1, CString("[N/A]row 1")));
  ASSERT_TRUE(list->prepareDraw());
  ASSERT_GE(list->records(), 2);
  const int32_t full = list->record(0).runs[0]->images[0]->alpha;
  const int32_t faded = list->record(1).runs[0]->images[0]->alpha;
  EXPECT_GT(full, 0);
  EXPECT_NEAR(double(faded) / full, 0.33, 0.01);
}

TEST_F(CTextViewDrawTest, SubListArrowAndSeparatorRows) {
  test::CViewTestTree tree(kColors, {{"height", "300"}});
  ASSERT_NE(test::addTextFonts(tree), nullptr);
  CImageSetObject* images = test::addButtonImages(tree);
  ASSERT_NE(images, nullptr);
  // The arrow, 4 x 6.
  std::vector<uint32_t> block(24, 0xFFFFFFFFu);
  CImageLayerData& d = images->set.addImage()->addLayer()->data;
  ASSERT_EQ(d.setPixels(4, 6, 0, 0, 1.0, 0, 4, 255, block.data(), 32), nullptr);
  images->set.names.set(CString("DynListArrow"), 3, 3);
  ASSERT_NE(tree.add<CArrowList>(tree.window, "test:arrow-list", "items"), nullptr);
  auto* text = tree.add<CDrawnText>(tree.window, "test:drawn-text", "list",
                                    {{"font-name", "ui.font"}, {"text-source", ".^items"},
                                     {"dynamic-list-parent-id", "-1"}, {"text-alignment", "left"},
                                     {"text-alignment-v", "top"}, {"is-read-only", "1"}, {"text-color", "/Text"},
                                     {"selected-paragraph", "-1"}, {"placement", "top"}, {"height", "50"}});
  ASSERT_NE(text, nullptr);
  tree.window->getAreaGraph()->queueChanged(&text->getArea());
  ASSERT_EQ(errorLines(tree.window->updateLayout()), Lines{});
  ASSERT_TRUE(text->prepareDraw());
  ASSERT_EQ(text->records(), 3);
  EXPECT_FALSE(text->record(0).hasSubList);
  ASSERT_TRUE(text->record(1).hasSubList);
  const CLine* line = text->getWrapper()->getParagraph(1).lines[0];
  EXPECT_EQ(text->record(1).arrowX, 100 - 4) << "at the view's right edge";
  EXPECT_EQ(text->record(1).arrowY, int32_t(std::floor((line->height - 6) * 0.5 + line->top + line->contentOffset + 0.5)));
  ASSERT_NE(text->record(1).arrowImage, nullptr);
  EXPECT_EQ(text->record(1).arrowImage->tint, tree.ramp("Text")->entry(0)) << "in the line's text colour";
  EXPECT_FALSE(text->record(0).drawAllRuns);
  EXPECT_TRUE(text->record(2).drawAllRuns) << "a rule is never clipped run by run";
}

} // namespace
} // namespace orv

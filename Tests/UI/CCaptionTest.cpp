// The caption: compact sizes copied from "width"/"height" or measured from
// the title at the window scale, "title-changed", the font and alignment
// attributes, and the glyph stamps it prepares.

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "Core/COrvMemAllocator.h"
#include "Other/CFont.h"
#include "Other/CImage.h"
#include "Other/CLinearBitmap.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/Controls/CCaption.h"
#include "UI/Resources/CFontObject.h"

namespace orv {
namespace {

using test::errorLines;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("caption"));

// A font object "ui.font" whose only glyph, "A", advances 3.3 pixels, with a
// height of 6.6 pixels (at scale 1).
CFontObject* addFont(test::CViewTestTree& tree) {
  auto* font = dynamic_cast<CFontObject*>(tree.addObject(tree.ui, "font", "font"));
  if (font == nullptr)
    return nullptr;
  CFont* f = orvNew<CFont>();
  for (int i = 0; i <= 'A'; ++i)
    f->images.addImage();
  CImageLayerData& glyph = f->images.image('A')->addLayer()->data;
  const uint32_t pixels[6] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
  EXPECT_EQ(errorLines(glyph.setPixels(2, 3, 0, -3, 1.0, 0, 1, 255, pixels, 32)), std::vector<std::string>{});
  glyph.advance = 3.3;
  f->ascent = 5.0;
  f->descent = 1.6;
  f->height = 6.6;
  font->style[CFontObject::kRegular] = f;
  return font;
}

class CCaptionTest : public test::CViewTestFixture {};

TEST_F(CCaptionTest, FixedAndRelativeSizesAreCopiedIntoTheCompactSizes) {
  struct Case {
    const char* width;
    const char* height;
    const char* compactWidth;
    const char* compactHeight;
  } cases[] = {
      {"80", "12", "80", "12"},
      {"compact 100%", "50%", "compact 100%", "50%"},
      {"compact", "9", "", "9"},  // "compact" is measured, not copied
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    auto* caption = tree.add<CCaption>(tree.window, "ui:caption", "c",
                                       {{"placement", "left"}, {"width", c.width}, {"height", c.height}});
    ASSERT_NE(caption, nullptr) << c.width;
    EXPECT_EQ(test::str(caption->getAttrString("compact-width")), c.compactWidth) << c.width;
    EXPECT_EQ(test::str(caption->getAttrString("compact-height")), c.compactHeight) << c.height;
  }
  test::CViewTestTree tree;
  auto* caption = tree.add<CCaption>(tree.window, "ui:caption", "c", {{"placement", "left"}, {"width", "80"}});
  EXPECT_TRUE(tree.window->updateLayout() == nullptr);
  EXPECT_DOUBLE_EQ(caption->getArea().getRect().width, 80);
  EXPECT_DOUBLE_EQ(caption->getArea().measuredWidth, 80);
}

TEST_F(CCaptionTest, CompactSizesAreMeasuredAtTheWindowScale) {
  test::CViewTestTree tree;
  tree.window->getArea().setScale(2.0, 2.0);
  ASSERT_NE(addFont(tree), nullptr);
  auto* caption = tree.add<CCaption>(
      tree.window, "ui:caption", "c",
      {{"placement", "left"}, {"width", "compact"}, {"height", "compact"}, {"font-name", "ui.font"}, {"title", "AA"}});
  ASSERT_NE(caption, nullptr);
  EXPECT_TRUE(tree.window->updateLayout() == nullptr);
  // Advances floored but for the last glyph's, rounded: 6 + 7.
  EXPECT_NEAR(caption->getRun().measuredWidth, 13, 1e-9);
  EXPECT_NEAR(caption->getRun().measuredHeight, 13.2, 1e-9);
  EXPECT_NEAR(caption->getAttrDouble("compact-width"), 6.5, 1e-9);
  EXPECT_DOUBLE_EQ(caption->getAttrDouble("compact-height"), 7.0);
  EXPECT_NEAR(caption->getArea().getRect().width, 13, 1e-9);
  EXPECT_DOUBLE_EQ(caption->getArea().getRect().height, 14);
  EXPECT_FALSE(tree.window->getAreaGraph()->hasPendingUpdate());

  // A new title: the compact size follows before "title-changed" is sent,
  // and the next update lays the caption out again.
  ASSERT_EQ(errorLines(caption->setAttrString(CString("title"), CString("AAAA"), true)), std::vector<std::string>{});
  EXPECT_NEAR(caption->getAttrDouble("compact-width"), 12.5, 1e-9);
  EXPECT_TRUE(tree.window->updateLayout() == nullptr);
  EXPECT_NEAR(caption->getArea().getRect().width, 25, 1e-9);

  // Another window scale measures again, both ways.
  struct Step {
    double scale;
    double measured;
    double compact;
  } steps[] = {{1.0, 12, 12}, {2.0, 25, 12.5}};
  for (const Step& step : steps) {
    tree.window->getArea().setScale(step.scale, step.scale);
    tree.window->getAreaGraph()->queueChanged(&tree.window->getArea());
    EXPECT_TRUE(tree.window->updateLayout() == nullptr);
    EXPECT_NEAR(caption->getRun().measuredWidth, step.measured, 1e-9) << step.scale;
    EXPECT_NEAR(caption->getAttrDouble("compact-width"), step.compact, 1e-9) << step.scale;
    EXPECT_NEAR(caption->getArea().getRect().width, step.measured, 1e-9) << step.scale;
  }
}

TEST_F(CCaptionTest, TitleChangesAreAnnouncedOnce) {
  test::CViewTestTree tree;
  auto* probe = tree.add<test::CEventProbe>(tree.ui, "test:event-probe", "listener");
  auto* caption = tree.add<CCaption>(tree.window, "ui:caption", "c", {{"title", "one"}});
  ASSERT_NE(caption, nullptr);
  probe->listenObject(caption->getFullName(), CString("title-changed"), CString("ping"));
  tree.place(caption, {0, 0, 20, 10});
  // A new title redraws the caption; the same title again does nothing.
  for (const char* title : {"two", "two", "", ""}) {
    caption->clearDirty();
    const bool same = test::str(caption->getTitle()) == title;
    ASSERT_EQ(errorLines(caption->setAttrString(CString("title"), CString(title), true)), std::vector<std::string>{});
    EXPECT_EQ(caption->isWholeDirty(), !same) << title;
  }
  EXPECT_EQ(probe->lines, (std::vector<std::string>{"ping event-name=title-changed sender=ui.win.c",
                                                    "ping event-name=title-changed sender=ui.win.c"}));
  EXPECT_EQ(test::str(caption->getTitle()), "");
}

TEST_F(CCaptionTest, FontNameErrorsKeepTheFont) {
  test::CViewTestTree tree;
  CFontObject* font = addFont(tree);
  auto* caption = tree.add<CCaption>(tree.window, "ui:caption", "c", {{"font-name", "ui.font"}});
  ASSERT_NE(caption, nullptr);
  const std::vector<std::string> empty = errorLines(caption->setAttrString(CString("font-name"), CString(""), true));
  ASSERT_FALSE(empty.empty());
  EXPECT_NE(empty[0].find("Attribute 'font-name' is empty"), std::string::npos) << empty[0];
  const std::vector<std::string> missing = errorLines(caption->setAttrString(CString("font-name"), CString("ui.nofont"), true));
  ASSERT_FALSE(missing.empty());
  EXPECT_NE(missing[0].find("Font 'ui.nofont' not found."), std::string::npos) << missing[0];
  EXPECT_FALSE(errorLines(caption->setAttrString(CString("font-name"), CString("ui.palette"), true)).empty());
  EXPECT_EQ(caption->getRun().font, font);
}

TEST_F(CCaptionTest, AlignmentsCompareExactly) {
  struct Case {
    const char* h;
    const char* v;
    int32_t alignH;
    int32_t alignV;
  } cases[] = {
      {"right", "bottom", 1, 1}, {"center", "center", 0, 0}, {"Center", "Bottom", -1, -1}, {"left", "top", -1, -1},
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    auto* caption =
        tree.add<CCaption>(tree.window, "ui:caption", "c", {{"text-alignment", c.h}, {"text-alignment-v", c.v}});
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getRun().alignH, c.alignH) << c.h;
    EXPECT_EQ(caption->getRun().alignV, c.alignV) << c.v;
  }
}

TEST_F(CCaptionTest, PreparesAStampPerGlyphOnlyWithAFont) {
  test::CViewTestTree tree({"Text", "Shadow"});
  auto* bare = tree.add<CCaption>(tree.window, "ui:caption", "bare", {{"title", "AA"}});
  ASSERT_NE(bare, nullptr);
  tree.place(bare, {0, 0, 20, 10});
  EXPECT_FALSE(bare->runPrepareDraw());

  ASSERT_NE(addFont(tree), nullptr);
  auto* plain = tree.add<CCaption>(tree.window, "ui:caption", "plain",
                                   {{"title", "AA"}, {"font-name", "ui.font"}, {"text-color", "/Text"}});
  auto* shadowed = tree.add<CCaption>(
      tree.window, "ui:caption", "shadowed",
      {{"title", "AA"}, {"font-name", "ui.font"}, {"text-color", "/Text"}, {"shadow-color", "/Shadow"}});
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(shadowed, nullptr);
  tree.place(plain, {0, 0, 20, 10});
  tree.place(shadowed, {0, 10, 20, 10});
  EXPECT_TRUE(plain->runPrepareDraw());
  EXPECT_EQ(plain->getRun().stampCount(), 2);
  EXPECT_TRUE(shadowed->runPrepareDraw());
  EXPECT_EQ(shadowed->getRun().stampCount(), 2 * (4 + 1 + 1));  // ring, one diagonal at scale 1, text

  // The glyphs stand on the baseline (top + ascent), one advance apart,
  // clipped to the caption.
  tree.place(plain, {10, 10, 4, 10});
  ASSERT_TRUE(plain->runPrepareDraw());
  CLinearBitmap bitmap;
  ASSERT_EQ(bitmap.resize(40, 30, true), nullptr);
  plain->paint(CPaintContext{&bitmap, 0, 0, CIntRect{0, 0, 40, 30}, 0});
  std::vector<int> columns, rows;
  for (int x = 0; x < 40; ++x)
    if (bitmap.pixel(x, 13)[2] != 0)
      columns.push_back(x);
  for (int y = 0; y < 30; ++y)
    if (bitmap.pixel(10, y)[2] != 0)
      rows.push_back(y);
  EXPECT_EQ(columns, (std::vector<int>{10, 11, 13})) << "the second glyph at 13 (3.3 floored), cut at 14";
  EXPECT_EQ(rows, (std::vector<int>{12, 13, 14}));
}

TEST_F(CCaptionTest, AGlyphDrawsTheLayerDrawnForTheScaleNearestTheWindows) {
  // "A" in two layers: 2 x 3 pixels at scale 1, and at scale 2 a 4 x 6
  // layer whose left column alone is ink, so that each is told apart.
  test::CViewTestTree tree({"Text"});
  CFontObject* font = addFont(tree);
  ASSERT_NE(font, nullptr);
  CImageLayerData& two = font->style[CFontObject::kRegular]->images.image('A')->addLayer()->data;
  uint32_t pixels[24] = {};
  for (int y = 0; y < 6; ++y)
    pixels[y * 4] = 0xFF000000u;
  ASSERT_EQ(errorLines(two.setPixels(4, 6, 0, -6, 2.0, 0, 1, 255, pixels, 32)), std::vector<std::string>{});
  two.advance = 6.6;
  auto* caption = tree.add<CCaption>(tree.window, "ui:caption", "c",
                                     {{"title", "A"}, {"font-name", "ui.font"}, {"text-color", "/Text"}});
  ASSERT_NE(caption, nullptr);
  const struct {
    double scale;
    std::vector<int> columns; // the inked columns of the glyph's middle row
  } cases[] = {{1.0, {0, 1}}, {2.0, {0}}, {1.6, {0}}, {1.4, {0, 1, 2}}};
  for (const auto& c : cases) {
    tree.window->getArea().setScale(c.scale, c.scale);
    tree.place(caption, {0, 0, 20, 20});
    ASSERT_TRUE(caption->runPrepareDraw());
    EXPECT_EQ(caption->getRun().stampCount(), 1) << "one layer a glyph, at scale " << c.scale;
    CLinearBitmap bitmap;
    ASSERT_EQ(bitmap.resize(20, 20, true), nullptr);
    caption->paint(CPaintContext{&bitmap, 0, 0, CIntRect{0, 0, 20, 20}, 0});
    int bottom = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (bitmap.pixel(x, y)[2] != 0)
          bottom = std::max(bottom, y);
    std::vector<int> columns;
    for (int x = 0; x < 20; ++x)
      if (bitmap.pixel(x, bottom - 1)[2] != 0)
        columns.push_back(x);
    EXPECT_EQ(columns, c.columns) << "at scale " << c.scale;
  }
}

} // namespace
} // namespace orv

// The caption run: its stamps (outline, diagonal shadow, text), the
// measured width with the rounded last advance, inline images and their
// colours, and the mark-up and colour errors it logs.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Core/COrvMemAllocator.h"
#include "Other/CColor.h"
#include "Other/CFont.h"
#include "Other/CImage.h"
#include "Other/CSpriteBlit.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CCaptionRun.h"
#include "UI/CDynamicPalette.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("captionrun"));

class CCaptionRunTest : public test::CViewTestFixture {};

// The captured lines that begin with the prefix.
std::vector<std::string> linesOf(const test::CLogCapture& capture, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : capture.lines())
    if (line.rfind(prefix, 0) == 0)
      out.push_back(line);
  return out;
}

// "ui.font": "A" advances 6.6 pixels, "B" 3.3, ascent 5, descent 1.6 (at
// scale 1); "is.button": one 6 x 12 image "first".
struct CRunFixture {
  explicit CRunFixture(test::CViewTestTree& t) : tree(t) {
    font = dynamic_cast<CFontObject*>(tree.addObject(tree.ui, "font", "font"));
    CFont* f = orvNew<CFont>();
    for (int i = 0; i <= 'B'; ++i)
      f->images.addImage();
    const uint32_t pixels[6] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    for (const auto& [code, advance] : {std::pair<int, double>{'A', 6.6}, {'B', 3.3}}) {
      CImageLayerData& d = f->images.image(code)->addLayer()->data;
      EXPECT_EQ(d.setPixels(2, 3, 0, -3, 1.0, 0, 1, 255, pixels, 32), nullptr);
      d.advance = advance;
    }
    f->ascent = 5.0;
    f->descent = 1.6;
    f->height = 6.6;
    font->style[CFontObject::kRegular] = f;
    CObject* group = tree.add<CObject>(tree.shared, "core:object", "is");
    images = tree.add<CImageSetObject>(group, "imageset", "button");
    std::vector<uint32_t> block(6 * 12, 0xFFFFFFFFu);
    EXPECT_EQ(images->set.addImage()->addLayer()->data.setPixels(6, 12, 0, 0, 1.0, 0, 4, 255, block.data(), 32),
              nullptr);
    images->set.names.set(CString("first"), 0, 0);
    view = tree.add(tree.window, "ui:view", "v");
    view->setColorSlotName(0, CString("/Text"));
    view->setColorSlotName(1, CString("/Shadow"));
    run.owner = view;
    run.font = font;
    run.textColor = 0;
    run.x = 10;
    run.y = 20;
    run.width = 100;
    run.height = 30;
    run.scale = 1;
  }
  // Measures, then builds.
  bool build(const char* text) {
    run.text = CString(text);
    run.measure();
    return run.build();
  }
  const uint8_t* tint(const char* color) const { return tree.ramp(color)->entry(0); }

  test::CViewTestTree& tree;
  CFontObject* font = nullptr;
  CImageSetObject* images = nullptr;
  CView* view = nullptr;
  CCaptionRun run;
};

TEST_F(CCaptionRunTest, ShadowStampsStepDiagonallyWithTheScaleUnderTheText) {
  struct Case {
    double scale;
    int32_t shadow;
    std::vector<std::pair<int, int>> offsets;  // of each stamp from the text stamp, per glyph
  } cases[] = {
      {1, 1, {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {1, 1}, {0, 0}}},           // (0.75, 0.75) rounded
      {2, 1, {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {1, 1}, {2, 2}, {0, 0}}},   // 0.75 and 1.5
      {3, 1, {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {1, 1}, {2, 2}, {2, 2}, {0, 0}}},
      {1, -1, {{0, 0}}},                                                     // no shadow colour
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree({"Text", "Shadow"});
    CRunFixture f(tree);
    f.run.scale = c.scale;
    f.run.shadowColor = c.shadow;
    ASSERT_TRUE(f.build("AB")) << c.scale;
    const int32_t copies = int32_t(c.offsets.size());
    ASSERT_EQ(f.run.stampCount(), 2 * copies) << c.scale;
    for (int32_t g = 0; g < 2; ++g) {
      const CCaptionRun::CStamp& text = f.run.stamp((copies - 1) * 2 + g);
      EXPECT_EQ(text.sprite->tint, f.tint("Text"));
      for (int32_t k = 0; k < copies; ++k) {
        const CCaptionRun::CStamp& s = f.run.stamp(k * 2 + g);
        EXPECT_EQ(std::make_pair(s.x - text.x, s.y - text.y), c.offsets[size_t(k)])
            << "scale " << c.scale << " glyph " << g << " copy " << k;
        if (k + 1 < copies) {
          EXPECT_EQ(s.sprite->tint, f.tint("Shadow"));
        }
      }
    }
  }
}

TEST_F(CCaptionRunTest, LastAdvanceIsRoundedOrKeptFine) {
  struct Case {
    const char* text;
    double scale;
    bool fine;
    double width;
  } cases[] = {
      {"A", 1, false, 7},     {"A", 1, true, 6.6},    {"AA", 1, false, 6 + 7},
      {"AA", 1, true, 12.6},  {"BA", 2, false, 6 + 13}, {"AB", 1, true, 6 + 3.3},
      {"", 1, false, 0},
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree({"Text"});
    CRunFixture f(tree);
    f.run.scale = c.scale;
    f.run.text = CString(c.text);
    double w = -1, h = -1;
    f.run.measure(w, h, c.fine);
    EXPECT_DOUBLE_EQ(w, c.width) << c.text << " at " << c.scale << (c.fine ? " fine" : "");
    EXPECT_NEAR(h, *c.text != 0 ? c.scale * 6.6 : 0, 1e-9) << c.text;
  }
  // The glyphs stand one floored advance apart on the baseline.
  test::CViewTestTree tree({"Text"});
  CRunFixture f(tree);
  ASSERT_TRUE(f.build("AAB"));
  ASSERT_EQ(f.run.stampCount(), 3);
  EXPECT_EQ(f.run.stamp(0).x, 10);
  EXPECT_EQ(f.run.stamp(1).x, 16);
  EXPECT_EQ(f.run.stamp(2).x, 22);
  EXPECT_EQ(f.run.stamp(0).y, 25);  // top + ascent
  // Without a font nothing is built or measured.
  f.run.font = nullptr;
  EXPECT_FALSE(f.run.build());
  EXPECT_EQ(f.run.stampCount(), 0);
  double w = -1, h = -1;
  f.run.measure(w, h, false);
  EXPECT_EQ(w + h, 0);
}

TEST_F(CCaptionRunTest, ImagesTakeTheTextColourOrTheirPaletteColour) {
  test::CViewTestTree tree({"Text", "Shadow", "Accent"});
  CRunFixture f(tree);
  ASSERT_TRUE(f.build("A[IMG=is.button#first:Text][IMG=is.button#first:Accent][IMG=is.button#first]B"));
  ASSERT_EQ(f.run.stampCount(), 5);
  EXPECT_EQ(f.run.stamp(1).sprite->tint, f.tint("Text"));
  EXPECT_EQ(f.run.stamp(2).sprite->tint, f.tint("Accent"));
  EXPECT_EQ(f.run.stamp(3).sprite->tint, f.tint("Text"));
  // Images are centred in the area and advance by their width.
  EXPECT_EQ(f.run.stamp(1).y, 20 + 15 - 6);
  EXPECT_EQ(f.run.stamp(1).x, 16);
  EXPECT_EQ(f.run.stamp(2).x, 22);
  EXPECT_EQ(f.run.stamp(4).x, 34);
  // A taller image raises the measured height.
  EXPECT_DOUBLE_EQ(f.run.measuredHeight, 12);
  EXPECT_DOUBLE_EQ(f.run.measuredWidth, 6 + 3 * 6 + 3);
}

TEST_F(CCaptionRunTest, BadMarkUpIsLoggedOnceAndHidesTheTextToTheNextBracket) {
  struct Case {
    const char* text;
    int32_t stamps;
    double width;
  } cases[] = {
      {"A[B]A", 2, 6 + 7},
      {"A[IMG=is.button]BA", 3, 6 + 3 + 7},  // no "#": hidden up to the "]"
      {"A[IMG=is.button#first", 1, 6},  // no "]": hidden to the end
      {"A[", 1, 6},
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree({"Text", "Shadow"});
    CRunFixture f(tree);
    f.run.shadowColor = 1;
    test::CLogCapture capture;
    ASSERT_TRUE(f.build(c.text));
    f.run.measure();
    ASSERT_TRUE(f.run.build());
    EXPECT_EQ(linesOf(capture, "Errors"), std::vector<std::string>{std::string("Errors in caption: ") + c.text})
        << c.text;
    EXPECT_EQ(f.run.stampCount(), c.stamps * 6) << c.text;
    EXPECT_DOUBLE_EQ(f.run.measuredWidth, c.width) << c.text;
  }
  // An image set that does not exist draws nothing and is no mark-up error.
  test::CViewTestTree tree({"Text"});
  CRunFixture f(tree);
  test::CLogCapture capture;
  ASSERT_TRUE(f.build("A[IMG=is.none#x]A"));
  EXPECT_EQ(f.run.stampCount(), 2);
  EXPECT_EQ(linesOf(capture, "Errors"), std::vector<std::string>{});
}

TEST_F(CCaptionRunTest, ColourIndexBeyondTheTableDrawsInThePlaceholder) {
  test::CViewTestTree tree({"Text"});
  CRunFixture f(tree);
  f.run.textColor = 5;
  test::CLogCapture capture;
  ASSERT_TRUE(f.build("A"));
  EXPECT_EQ(linesOf(capture, "WRONG"), std::vector<std::string>{"WRONG COLOR INDEX 5"});
  ASSERT_EQ(f.run.stampCount(), 1);
  CSpriteBlit placeholder;
  CSpriteBlit::prepare(placeholder, f.run.stamp(0).sprite->layer, tree.palette->getPlaceholder(), false, 1.0);
  EXPECT_EQ(f.run.stamp(0).sprite->tint, placeholder.tint);
  EXPECT_NE(f.run.stamp(0).sprite->tint, f.tint("Text"));
}

} // namespace
} // namespace orv

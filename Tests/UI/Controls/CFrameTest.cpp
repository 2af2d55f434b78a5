// The frame: the borderless fill in image 5's colour and its coverage, the
// nine-piece layout (corners shrunk to fit, the caption gap, fixed frames),
// corners only, the textured offset, the layout after a caption change, and
// the images' colours (opacity ignored, a second layer colour).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Other/CImage.h"
#include "Other/CImageLayer.h"
#include "Other/CLinearBitmap.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CDynamicColor.h"
#include "UI/CHeadlessRender.h"
#include "UI/Controls/CCaption.h"
#include "UI/Controls/CFrame.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv {
namespace {

using test::errorLines;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("frame"));

class CFrameTest : public test::CViewTestFixture {
protected:
  // "is.frame": images 0 to 8 opaque white alpha blocks, corners (4 to 7)
  // cornerW x cornerH, edges 2 x 2, the centre texture 3 x 3. images
  // limits the set (5: no image 5). With secondLayer every image has a
  // second layer of slot 1 over its left column.
  static void addFrameSet(test::CViewTestTree& tree, int32_t cornerW, int32_t cornerH, int32_t images = 9,
                          bool secondLayer = false) {
    CObject* group = tree.add<CObject>(tree.shared, "core:object", "is");
    auto* object = tree.add<CImageSetObject>(group, "imageset", "frame");
    ASSERT_NE(object, nullptr);
    for (int32_t i = 0; i < images; ++i) {
      const bool corner = i >= 4 && i <= 7;
      const int32_t w = corner ? cornerW : i == 8 ? 3 : 2, h = corner ? cornerH : i == 8 ? 3 : 2;
      std::vector<uint32_t> pixels(size_t(w * h), 0xFFFFFFFFu);
      CImage* image = object->set.addImage();
      CImageLayer* layer = image->addLayer();
      ASSERT_EQ(layer->data.setPixels(w, h, 0, 0, 1.0, 0, 1, 255, pixels.data(), 32), nullptr);
      if (secondLayer) {
        CImageLayer* second = image->addLayer();
        second->slot = 1;
        ASSERT_EQ(second->data.setPixels(1, h, 0, 0, 1.0, 0, 1, 255, pixels.data(), 32), nullptr);
      }
    }
  }
  static unsigned rgbOf(const CColor* ramp) {
    const uint8_t* full = ramp->entry(255);
    return unsigned(full[0]) << 16 | unsigned(full[1]) << 8 | full[2];
  }
  static CIntRect layerRect(const CFrame* f, int32_t column, int32_t row) {
    return f->getPaintLayer(f->getPieceLayer(column, row))->rect;
  }
  static unsigned rgbAt(const CLinearBitmap& bitmap, int32_t x, int32_t y) {
    const uint8_t* p = bitmap.pixel(x, y);
    return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
  }
};

TEST_F(CFrameTest, BorderlessFillsInImageFivesColourAndCoversWhenOpaque) {
  test::CViewTestTree tree({"Panel"});
  addFrameSet(tree, 4, 4);
  auto* frame = tree.add<CFrame>(tree.window, "ui:frame-base", "f", {{"image-set", "is.frame"}, {"color", "Panel"}});
  ASSERT_NE(frame, nullptr);
  tree.place(frame, {10, 10, 30, 20});
  CLinearBitmap picture;
  ASSERT_EQ(errorLines(CHeadlessRender::render(tree.window, picture, 0, 0)), std::vector<std::string>{});
  const uint8_t* full = tree.ramp("Panel")->entry(255);
  const unsigned panel = unsigned(full[0]) << 16 | unsigned(full[1]) << 8 | full[2];
  EXPECT_EQ(rgbAt(picture, 10, 10), panel);
  EXPECT_EQ(rgbAt(picture, 39, 29), panel);
  EXPECT_EQ(rgbAt(picture, 40, 30), 0u);
  EXPECT_EQ(frame->getOpaqueCoverage(), 1.0);

  struct Case {
    const char* opacity;
    double coverage;
  };
  for (const Case c : {Case{"0.99", 0.0}, Case{"1.0", 1.0}}) {
    ASSERT_EQ(errorLines(tree.palette->lookup(CString("Panel"))->setAttrString(CString("opacity"), CString(c.opacity), true)),
              std::vector<std::string>{});
    EXPECT_TRUE(frame->prepareDraw());
    EXPECT_EQ(frame->getOpaqueCoverage(), c.coverage) << c.opacity;
  }
}

TEST_F(CFrameTest, BorderlessWithoutImageFiveIsSkipped) {
  test::CViewTestTree tree({"Panel"});
  addFrameSet(tree, 4, 4, 5);
  auto* frame = tree.add<CFrame>(tree.window, "ui:frame-base", "f", {{"image-set", "is.frame"}, {"color", "Panel"}});
  ASSERT_NE(frame, nullptr);
  tree.place(frame, {0, 0, 30, 20});
  EXPECT_FALSE(frame->prepareDraw());
  EXPECT_EQ(frame->getOpaqueCoverage(), 0.0);
}

TEST_F(CFrameTest, CornersShareANarrowFrame) {
  test::CViewTestTree tree({"Panel"});
  addFrameSet(tree, 8, 6);
  auto* frame = tree.add<CFrame>(tree.window, "ui:frame-base", "f",
                                 {{"image-set", "is.frame"}, {"color", "Panel"}, {"has-borders", "1"}});
  ASSERT_NE(frame, nullptr);
  tree.place(frame, {20, 10, 10, 40});
  ASSERT_TRUE(frame->prepareDraw());
  EXPECT_TRUE(frame->isLayoutValid());
  EXPECT_EQ(layerRect(frame, 0, 0), (CIntRect{20, 10, 5, 6}));
  EXPECT_EQ(layerRect(frame, 2, 0), (CIntRect{25, 10, 5, 6}));
  EXPECT_TRUE(layerRect(frame, 1, 0).isEmpty()) << "no middle column";
  EXPECT_EQ(layerRect(frame, 0, 1), (CIntRect{20, 16, 5, 28}));
  EXPECT_EQ(layerRect(frame, 2, 2), (CIntRect{25, 44, 5, 6}));
  int32_t x = 0, y = 0;
  frame->getPiecePosition(2, 2, x, y);
  EXPECT_EQ(x, 30 - 8) << "right-aligned corner";
  EXPECT_EQ(y, 50 - 6) << "bottom-aligned corner";

  tree.place(frame, {20, 10, 0.05, 40});
  ASSERT_TRUE(frame->prepareDraw());
  EXPECT_FALSE(frame->isLayoutValid()) << "narrower than 0.1 pixel";
  EXPECT_EQ(frame->getOpaqueCoverage(), 0.0);
}

TEST_F(CFrameTest, CornersOnlyDrawsFourCornersAndTheCentreFill) {
  test::CViewTestTree tree({"Panel"});
  addFrameSet(tree, 4, 4);
  auto* frame = tree.add<CFrame>(tree.window, "ui:frame-base", "f",
                                 {{"image-set", "is.frame"}, {"color", "Panel"}, {"has-corners-only", "1"}, {"has-center", "1"}});
  ASSERT_NE(frame, nullptr);
  tree.place(frame, {0, 0, 40, 30});
  CLinearBitmap picture;
  ASSERT_EQ(errorLines(CHeadlessRender::render(tree.window, picture, 0, 0)), std::vector<std::string>{});
  const uint8_t* full = tree.ramp("Panel")->entry(255);
  const unsigned panel = unsigned(full[0]) << 16 | unsigned(full[1]) << 8 | full[2];
  EXPECT_EQ(rgbAt(picture, 1, 1), panel) << "a corner";
  EXPECT_EQ(rgbAt(picture, 38, 28), panel) << "a corner";
  EXPECT_EQ(rgbAt(picture, 20, 1), 0u) << "no top edge";
  EXPECT_EQ(rgbAt(picture, 1, 15), 0u) << "no left edge";
  EXPECT_EQ(rgbAt(picture, 20, 15), panel) << "the centre is filled";
  EXPECT_EQ(frame->getOpaqueCoverage(), 1.0);
}

TEST_F(CFrameTest, CaptionCutsAGapCentredOnTheTopEdge) {
  test::CViewTestTree tree({"Panel"});
  addFrameSet(tree, 4, 4);
  CView* caption = tree.add(tree.window, "ui:view", "cap", {{"title", "Delay"}});
  auto* frame = tree.add<CFrame>(tree.window, "ui:frame-base", "f",
                                 {{"image-set", "is.frame"}, {"color", "Panel"}, {"has-borders", "1"}, {"path-caption", "^cap"}});
  ASSERT_TRUE(caption && frame);
  tree.place(caption, {0, 0, 20, 10});
  tree.place(frame, {0, 0, 100, 40});
  ASSERT_TRUE(frame->prepareDraw());
  // Top edge 92 wide: 92 / 2 - 20 / 2 - 5 = 31, the right part from 4 + 31 + 20 + 10.
  EXPECT_EQ(layerRect(frame, 1, 0), (CIntRect{4, 0, 31, 4}));
  EXPECT_EQ(layerRect(frame, 3, 0), (CIntRect{65, 0, 31, 4}));

  ASSERT_EQ(errorLines(caption->setAttrString(CString("title"), CString(), true)), std::vector<std::string>{});
  ASSERT_EQ(errorLines(caption->sendEvent(CString("title-changed"), false)), std::vector<std::string>{});
  ASSERT_TRUE(frame->prepareDraw());
  EXPECT_EQ(layerRect(frame, 1, 0), (CIntRect{4, 0, 92, 4})) << "an empty title leaves the edge whole";
  EXPECT_TRUE(layerRect(frame, 3, 0).isEmpty());
}

TEST_F(CFrameTest, TexturedOffsetShiftsTheMiddleColumnOnly) {
  test::CViewTestTree tree({"Panel"});
  tree.window->getArea().setScale(2.0, 1.0);
  addFrameSet(tree, 4, 4);
  const test::CViewTestTree::Attrs attrs = {{"image-set", "is.frame"}, {"color", "Panel"}, {"has-borders", "1"},
                                            {"is-textured-background", "1"}};
  auto* plain = tree.add<CFrame>(tree.window, "ui:frame-base", "plain", attrs);
  test::CViewTestTree::Attrs shifted = attrs;
  shifted.push_back({"textured-background-offset-x", "3"});
  auto* moved = tree.add<CFrame>(tree.window, "ui:frame-base", "moved", shifted);
  ASSERT_TRUE(plain && moved);
  tree.place(plain, {0, 0, 60, 40});
  tree.place(moved, {0, 0, 60, 40});
  ASSERT_TRUE(plain->prepareDraw());
  ASSERT_TRUE(moved->prepareDraw());
  for (int32_t c = 0; c < 3; ++c) {
    for (int32_t r = 0; r < 3; ++r) {
      int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      plain->getPiecePosition(c, r, x0, y0);
      moved->getPiecePosition(c, r, x1, y1);
      EXPECT_EQ(x1 - x0, c == 1 ? 6 : 0) << c << ", " << r;
      EXPECT_EQ(y1, y0);
    }
  }
}

TEST_F(CFrameTest, ACaptionWiderThanTheTopEdgeLeavesItEmpty) {
  test::CViewTestTree tree({"Panel"});
  addFrameSet(tree, 4, 4);
  CView* caption = tree.add(tree.window, "ui:view", "cap", {{"title", "A long group title"}});
  auto* frame = tree.add<CFrame>(tree.window, "ui:frame-base", "f",
                                 {{"image-set", "is.frame"}, {"color", "Panel"}, {"has-borders", "1"}, {"path-caption", "^cap"}});
  ASSERT_TRUE(caption && frame);
  tree.place(caption, {0, 60, 50, 10});
  tree.place(frame, {0, 0, 40, 30});
  CLinearBitmap picture;
  ASSERT_EQ(errorLines(CHeadlessRender::render(tree.window, picture, 0, 0)), std::vector<std::string>{});
  EXPECT_TRUE(frame->isLayoutValid());
  EXPECT_TRUE(layerRect(frame, 1, 0).isEmpty());
  EXPECT_TRUE(layerRect(frame, 3, 0).isEmpty());
  for (int32_t x = 4; x < 36; ++x)
    EXPECT_EQ(rgbAt(picture, x, 1), 0u) << "top edge at " << x;
  EXPECT_EQ(rgbAt(picture, 1, 1), rgbOf(tree.ramp("Panel"))) << "the corners stay";
  EXPECT_EQ(rgbAt(picture, 20, 29), rgbOf(tree.ramp("Panel"))) << "so does the bottom edge";
}

TEST_F(CFrameTest, ACaptionsNewTitleReLaysTheFrameOut) {
  test::CViewTestTree tree({"Panel"});
  addFrameSet(tree, 4, 4);
  auto* caption = tree.add<CCaption>(tree.window, "ui:caption", "cap", {{"width", "20"}, {"height", "10"}});
  auto* frame = tree.add<CFrame>(tree.window, "ui:frame-base", "f",
                                 {{"image-set", "is.frame"}, {"color", "Panel"}, {"has-borders", "1"}, {"path-caption", "^cap"}});
  ASSERT_TRUE(caption && frame);
  tree.place(caption, {0, 0, 20, 10});
  tree.place(frame, {0, 0, 100, 40});
  ASSERT_TRUE(frame->prepareDraw());
  EXPECT_EQ(layerRect(frame, 1, 0), (CIntRect{4, 0, 92, 4})) << "no title, no gap";

  ASSERT_EQ(errorLines(caption->setAttrString(CString("title"), CString("Delay"), true)), std::vector<std::string>{});
  ASSERT_TRUE(frame->prepareDraw());
  EXPECT_EQ(layerRect(frame, 1, 0), (CIntRect{4, 0, 31, 4}));
  EXPECT_EQ(layerRect(frame, 3, 0), (CIntRect{65, 0, 31, 4}));
}

TEST_F(CFrameTest, AFixedFrameLaysItselfOutOverItsVisiblePart) {
  test::CViewTestTree tree({"Panel"});
  addFrameSet(tree, 4, 4);
  const test::CViewTestTree::Attrs attrs = {{"image-set", "is.frame"}, {"color", "Panel"}, {"has-borders", "1"}};
  test::CViewTestTree::Attrs fixedAttrs = attrs;
  fixedAttrs.push_back({"is-fixed-frame", "1"});
  auto* plain = tree.add<CFrame>(tree.window, "ui:frame-base", "plain", attrs);
  auto* fixed = tree.add<CFrame>(tree.window, "ui:frame-base", "fixed", fixedAttrs);
  ASSERT_TRUE(plain && fixed);
  // 80 x 60 at (60, 50) in a window of 100 x 80: 40 x 30 of it show.
  for (CFrame* f : {plain, fixed}) {
    tree.place(f, {60, 50, 80, 60});
    ASSERT_TRUE(f->prepareDraw());
    EXPECT_EQ(layerRect(f, 0, 0), (CIntRect{60, 50, 4, 4}));
  }
  EXPECT_EQ(layerRect(plain, 2, 2), (CIntRect{136, 106, 4, 4})) << "beyond the window";
  EXPECT_EQ(layerRect(fixed, 2, 2), (CIntRect{96, 76, 4, 4}));
  EXPECT_EQ(layerRect(fixed, 1, 0), (CIntRect{64, 50, 32, 4}));
  int32_t x = 0, y = 0;
  fixed->getPiecePosition(2, 2, x, y);
  EXPECT_EQ(x, 96);
  EXPECT_EQ(y, 76);

  // Scrolled into view from the left: the visible part starts inside the
  // view, and the pieces with it.
  tree.place(fixed, {-30, 10, 60, 40});
  ASSERT_TRUE(fixed->prepareDraw());
  EXPECT_EQ(layerRect(fixed, 0, 0), (CIntRect{0, 10, 4, 4}));
  EXPECT_EQ(layerRect(fixed, 2, 0), (CIntRect{26, 10, 4, 4}));
}

TEST_F(CFrameTest, PiecesTakeTheirLayersColours) {
  test::CViewTestTree tree({"Panel", "Accent"});
  addFrameSet(tree, 4, 4, 9, true);
  ASSERT_EQ(errorLines(tree.palette->lookup(CString("Panel"))->setAttrString(CString("opacity"), CString("0.5"), true)),
            std::vector<std::string>{});
  const test::CViewTestTree::Attrs attrs = {{"image-set", "is.frame"}, {"color", "Panel"}, {"has-borders", "1"},
                                            {"second-layer-color", "Accent"}};
  test::CViewTestTree::Attrs ignoring = attrs;
  ignoring.push_back({"is-ignore-color-opacity", "1"});
  auto* plain = tree.add<CFrame>(tree.window, "ui:frame-base", "plain", attrs);
  auto* full = tree.add<CFrame>(tree.window, "ui:frame-base", "full", ignoring);
  ASSERT_TRUE(plain && full);
  tree.place(plain, {0, 0, 40, 30});
  tree.place(full, {50, 0, 40, 30});
  CLinearBitmap picture;
  ASSERT_EQ(errorLines(CHeadlessRender::render(tree.window, picture, 0, 0)), std::vector<std::string>{});
  const unsigned panel = rgbOf(tree.ramp("Panel")), accent = rgbOf(tree.ramp("Accent"));
  EXPECT_EQ(rgbAt(picture, 50 + 2, 2), panel) << "opacity 0.5 ignored";
  const unsigned half = rgbAt(picture, 2, 2);
  EXPECT_NE(half, panel);
  EXPECT_NEAR(double(half >> 16), double(panel >> 16) / 2, 1.0) << "drawn at the colour's opacity";
  EXPECT_EQ(rgbAt(picture, 50, 2), accent) << "the second layer in the second colour";
  EXPECT_EQ(rgbAt(picture, 50 + 39, 2), panel) << "the right corner's second layer sits at its left";
}

} // namespace
} // namespace orv

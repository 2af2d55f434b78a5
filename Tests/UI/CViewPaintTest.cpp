// What views draw with: colour names through the view's colour record,
// aligned and tiled image frames, fills in the disabled look, inverted
// layers and tick lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Other/CColor.h"
#include "Other/CImage.h"
#include "Other/CImageLayer.h"
#include "Other/CLinearBitmap.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CViewColorSlot.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("viewpaint"));

const std::vector<std::string> kColors = {"ScrollerBar",   "ScrollerBarEdge", "ScrollerBarEdge_Hilite",
                                          "LevelMeter",    "LevelMeterPeak",  "RulerLabelText",
                                          "Disabled",      "DisabledText",    "Fill"};

class CViewPaintTest : public test::CViewTestFixture {
protected:

  // "is.test" in the shared objects: image 0 a 7 x 5 block, image 1 a tile
  // 10 wide whose first and last columns are opaque; range "Tile" = image 1.
  static void addImageSet(test::CViewTestTree& tree, int16_t slot = 0) {
    CObject* group = tree.add<CObject>(tree.shared, "core:object", "is");
    auto* object = tree.add<CImageSetObject>(group, "imageset", "test");
    ASSERT_NE(object, nullptr);
    std::vector<uint32_t> block(7 * 5, 0xFFFFFFFFu);
    CImageLayer* a = object->set.addImage()->addLayer();
    a->slot = slot;
    ASSERT_EQ(a->data.setPixels(7, 5, 0, 0, 1.0, 0, 4, 255, block.data(), 32), nullptr);
    std::vector<uint32_t> tile(10 * 2, 0);
    for (int row = 0; row < 2; ++row)
      tile[row * 10] = tile[row * 10 + 9] = 0xFFFFFFFFu;
    CImageLayer* t = object->set.addImage()->addLayer();
    ASSERT_EQ(t->data.setPixels(10, 2, 0, 0, 1.0, 0, 4, 255, tile.data(), 32), nullptr);
    object->set.names.set(CString("Tile"), 1, 1);
  }
};

TEST_F(CViewPaintTest, ColourNames) {
  test::CViewTestTree tree(kColors);
  CView* bar = tree.add(tree.window, "ui:view", "bar", {{"color", "ScrollerBar"}});
  bar->setColorSlotName(1, CString("Edge"));
  bar->setColorSlotName(2, CString("/RulerLabelText"));
  test::CLogCapture capture;
  struct Case {
    const char* state;
    const char* edge;
  } const cases[] = {{"Hilite", "ScrollerBarEdge_Hilite"}, {"Hover", "ScrollerBarEdge"}, {"", "ScrollerBarEdge"}};
  for (const Case& c : cases) {
    bar->setColorState(CString(c.state));
    EXPECT_EQ(bar->getColor(1), tree.ramp(c.edge)) << c.state;
    EXPECT_EQ(bar->getColor(0), tree.ramp("ScrollerBar")) << c.state;
    EXPECT_EQ(bar->getColor(2), tree.ramp("RulerLabelText")) << "absolute";
  }
  EXPECT_EQ(capture.count(), 0u) << "a missing state variant falls back silently";
  EXPECT_EQ(bar->getColorSlot()->getStates().count(), 3) << "states are listed as they are used";

  CView* meter = tree.add(tree.window, "ui:view", "meter", {{"color", "LevelMeter"}});
  meter->setColorSlotName(1, CString("Peak"));
  CColor own;
  own.setLinear(1, 2, 3);
  meter->setRawColorSlot(2, &own);
  EXPECT_EQ(meter->getColor(1), tree.ramp("LevelMeterPeak"));
  EXPECT_EQ(meter->getColor(2), &own);
  EXPECT_EQ(meter->getColor(7), tree.palette->getPlaceholder());
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"WRONG COLOR INDEX 7"});

  // "shared-color" uses another view's record.
  CView* sharing = tree.add(tree.window, "ui:view", "sharing", {{"shared-color", "^meter"}});
  EXPECT_EQ(sharing->getColorSlot(), meter->getColorSlot());
  EXPECT_EQ(sharing->getColor(1), tree.ramp("LevelMeterPeak"));
}

TEST_F(CViewPaintTest, AlignsFramesInLayers) {
  test::CViewTestTree tree(kColors);
  addImageSet(tree);
  CView* view = tree.add(tree.window, "ui:view", "v", {{"image-set", "is.test"}});
  CView* narrow = tree.add(tree.window, "ui:view", "narrow", {{"image-set", "is.test"}});
  tree.place(view, {20, 10, 40, 30});
  tree.place(narrow, {50, 50, 10, 4});
  struct Case {
    CView* view;
    int32_t h, v;
    int32_t x, y;
  } const cases[] = {
      {view, -1, -1, 20, 10}, {view, 1, 1, 53, 35}, {view, 0, 0, 37, 23}, // 16.5 -> 17, 12.5 -> 13
      {narrow, 0, 0, 52, 49},                                           // 1.5 -> 2, -0.5 -> -1
  };
  for (const Case& c : cases) {
    int32_t x = -7, y = -7;
    EXPECT_TRUE(c.view->getAlignedImageCoords(0, true, c.h, c.v, 1, x, y));
    EXPECT_EQ(x, c.x) << str(c.view->getFullName()) << " " << c.h;
    EXPECT_EQ(y, c.y) << str(c.view->getFullName()) << " " << c.v;
  }
  test::CLogCapture capture;
  int32_t x = -7, y = -7;
  EXPECT_TRUE(view->getAlignedImageCoords(0, true, -1, -1, 0, x, y));
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"getAlignedImageCoords CLIP 0 // ui.win.v"});
  x = y = -7;
  EXPECT_FALSE(view->getAlignedImageCoords(5, true, 0, 0, 1, x, y));
  EXPECT_EQ(x, -7) << "no frame: unchanged";
  // Sizes at the display scale, and the range offset.
  int32_t w = 0, h = 0;
  tree.window->getArea().setScale(2, 2);
  EXPECT_NE(view->getImageSetFrame(0, true, w, h), nullptr);
  EXPECT_EQ((std::vector<int32_t>{w, h}), (std::vector<int32_t>{14, 10}));
  EXPECT_NE(view->getImageSetFrameSize(0, true, w, h, false), nullptr);
  EXPECT_EQ((std::vector<int32_t>{w, h}), (std::vector<int32_t>{7, 5}));
  ASSERT_EQ(view->setAttrString(CString("image-set-range"), CString("Tile"), true), nullptr);
  EXPECT_NE(view->getImageSetFrame(0, true, w, h, false), nullptr);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(view->getImageSetFrame(1, true, w, h, false), nullptr);
  EXPECT_EQ((std::vector<int32_t>{w, h}), (std::vector<int32_t>{0, 0}));
}

TEST_F(CViewPaintTest, TilesCoverTheClipFromThePosition) {
  test::CViewTestTree tree(kColors);
  addImageSet(tree);
  tree.place(tree.window, {0, 0, 400, 100});
  CView* view = tree.add(tree.window, "ui:view", "v", {{"image-set", "is.test"}, {"image-set-range", "Tile"}});
  tree.place(view, {0, 0, 300, 20});
  CPreparedImage image;
  ASSERT_TRUE(view->prepareImageFrame(image, 0));
  ASSERT_EQ(image.sprites.count(), 1);
  EXPECT_EQ(image.width, 10);
  CLinearBitmap bitmap;
  ASSERT_EQ(bitmap.resize(64, 4, true), nullptr);
  const CPaintContext sector{&bitmap, 100, 0, CIntRect{0, 0, 64, 4}, 0};
  view->drawImageFrame(sector, image, 3, 0, 1, true, false);
  std::vector<int> painted;
  for (int x = 0; x < 64; ++x)
    if (bitmap.pixel(x, 0)[0] == 255)
      painted.push_back(x);
  // Tiles at 93, 103, ..., 163: the last column of the first and the first
  // column of the last show.
  EXPECT_EQ(painted, (std::vector<int>{2, 3, 12, 13, 22, 23, 32, 33, 42, 43, 52, 53, 62, 63}));
  EXPECT_EQ(bitmap.pixel(2, 2)[0], 0) << "not tiled vertically";
  EXPECT_EQ(CView::firstTile(3, 10, 100), 93);
  EXPECT_EQ(CView::firstTile(130, 10, 100), 100);
  // An image layer of a slot the table lacks is logged and still drawn.
  test::CLogCapture capture;
  ASSERT_EQ(view->setAttrString(CString("image-set-range"), CString(), true), nullptr);
  CImageSetObject* set = view->getImageSetObject();
  set->set.image(0)->layer(0)->slot = 5;
  EXPECT_TRUE(view->prepareImageFrame(image, 0));
  EXPECT_EQ(image.sprites.count(), 1);
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.lines()[0].rfind("WRONG SLOT INDEX 5 (state 0) // ", 0), 0u) << capture.text();
}

TEST_F(CViewPaintTest, FillsInvertsAndTicks) {
  test::CViewTestTree tree(kColors);
  CView* view = tree.add(tree.window, "ui:view", "v", {{"color", "Fill"}});
  tree.place(view, {2, 2, 4, 3});
  CLinearBitmap bitmap;
  ASSERT_EQ(bitmap.resize(10, 10, true), nullptr);
  const CPaintContext sector{&bitmap, 0, 0, CIntRect{0, 0, 10, 10}, 0};
  CColor red;
  red.setLinear(255, 0, 0);
  view->fillPaintLayer(sector, 0, &red);
  EXPECT_EQ(bitmap.pixel(2, 2)[0], 255);
  EXPECT_EQ(bitmap.pixel(5, 4)[0], 255);
  EXPECT_EQ(bitmap.pixel(6, 4)[0], 0) << "layer 0 ends at the area";
  // The disabled look fills in the "Disabled" colour.
  ASSERT_EQ(errorLines(view->setDisabled(true)), std::vector<std::string>{});
  view->resolveColors();
  view->fillPaintLayer(sector, 0, &red);
  const uint8_t* disabled = tree.ramp("Disabled")->entry(255);
  EXPECT_EQ((std::vector<int>{bitmap.pixel(3, 3)[0], bitmap.pixel(3, 3)[1], bitmap.pixel(3, 3)[2]}),
            (std::vector<int>{disabled[0], disabled[1], disabled[2]}));
  // XOR with 255, 255, 64 (byte 3 untouched on a zero bitmap).
  ASSERT_EQ(bitmap.resize(10, 10, true), nullptr);
  view->invertPaintLayer(sector, 0);
  EXPECT_EQ((std::vector<int>{bitmap.pixel(2, 2)[0], bitmap.pixel(2, 2)[1], bitmap.pixel(2, 2)[2]}),
            (std::vector<int>{255, 255, 64}));
  EXPECT_EQ(bitmap.pixel(1, 1)[0], 0);
  // A vertical tick in either order; a slanted one draws nothing.
  ASSERT_EQ(bitmap.resize(10, 10, true), nullptr);
  view->drawTickLine(sector, 8, 9, 8, 6, &red, 255, 1.0);
  view->drawTickLine(sector, 0, 0, 3, 3, &red, 255, 1.0);
  int count = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      count += bitmap.pixel(x, y)[0] == 255;
  EXPECT_EQ(count, 4);
  EXPECT_EQ(bitmap.pixel(8, 6)[0], 255);
}

} // namespace
} // namespace orv

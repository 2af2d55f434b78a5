// The picture: its crop layer (insets in the border syntax at the window
// scale, the area without its spread when "crop" is absent, paint layer 1
// with "crop" "0"), its alignments in its own rectangle or its target's,
// tiles over the sector, and its compact size from frame 0 at scale 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Other/CImage.h"
#include "Other/CLinearBitmap.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/Controls/CPicture.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("picture"));

class CPictureTest : public test::CViewTestFixture {
protected:
  // "is.test": one white 7 x 5 image, then "Wide", 20 x 9.
  static void addImageSet(test::CViewTestTree& tree) {
    CObject* group = tree.add<CObject>(tree.shared, "core:object", "is");
    auto* object = tree.add<CImageSetObject>(group, "imageset", "test");
    ASSERT_NE(object, nullptr);
    std::vector<uint32_t> block(20 * 9, 0xFFFFFFFFu);
    CImageLayer* a = object->set.addImage()->addLayer();
    ASSERT_EQ(a->data.setPixels(7, 5, 0, 0, 1.0, 0, 4, 255, block.data(), 32), nullptr);
    CImageLayer* b = object->set.addImage()->addLayer();
    ASSERT_EQ(b->data.setPixels(20, 9, 0, 0, 1.0, 0, 4, 255, block.data(), 32), nullptr);
    object->set.names.set(CString("Wide"), 1, 1);
  }
};

TEST_F(CPictureTest, CropInsetsMakeAPaintLayerOfTheirOwn) {
  struct Case {
    const char* crop;  // null: absent
    double scale;
    bool on;
    CIntRect layer;    // the picture's paint layer, window pixels
  } cases[] = {
      {"TB2", 1.0, true, {10, 22, 30, 196}},   // rows 2 to 197 of the view
      {nullptr, 1.0, true, {10, 20, 30, 200}}, // the area itself, without the spread
      {"", 1.0, true, {10, 20, 30, 200}},
      {"LR2", 2.0, true, {14, 20, 22, 200}},   // insets at the window scale
      {"L1.5 T0.25", 1.0, true, {12, 20, 28, 200}},
      {"0", 1.0, false, {7, 17, 36, 206}},     // paint layer 1: the area widened by "spread"
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    tree.window->getArea().setScale(c.scale, 1.0);
    test::CViewTestTree::Attrs attrs{{"spread", std::to_string(3 / c.scale)}};
    if (c.crop != nullptr)
      attrs.push_back({"crop", c.crop});
    auto* picture = tree.add<CPicture>(tree.window, "ui:picture", "p", attrs);
    ASSERT_NE(picture, nullptr);
    tree.place(picture, {10, 20, 30, 200});
    EXPECT_EQ(picture->isCropOn(), c.on) << (c.crop ? c.crop : "absent");
    EXPECT_EQ(picture->getPicturePaintLayer(), c.on ? 2 : 1);
    const CViewPaintLayer* layer = picture->getPaintLayer(picture->getPicturePaintLayer());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->rect, c.layer) << (c.crop ? c.crop : "absent");
  }
}

TEST_F(CPictureTest, AlignsAndClipsItsImageInTheCropLayer) {
  test::CViewTestTree tree;
  addImageSet(tree);
  auto* picture = tree.add<CPicture>(tree.window, "ui:picture", "p",
                                     {{"image-set", "is.test"}, {"crop", "TB2 L36"}, {"pic-alignment-h", "center"},
                                      {"pic-alignment-v", "center"}});
  ASSERT_NE(picture, nullptr);
  tree.place(picture, {20, 10, 40, 30});
  // The crop layer is x 56 to 59, y 12 to 37; the image is centred in it.
  EXPECT_EQ(picture->getImageX(), 56 - 2);  // (4 - 7) / 2 = -1.5 -> -2
  EXPECT_EQ(picture->getImageY(), 12 + 11); // (26 - 5) / 2 = 10.5 -> 11
  ASSERT_TRUE(picture->runPrepareDraw());
  CLinearBitmap bitmap;
  ASSERT_EQ(bitmap.resize(100, 80, true), nullptr);
  picture->paint(CPaintContext{&bitmap, 0, 0, CIntRect{0, 0, 100, 80}, 0});
  std::vector<int> columns;
  for (int x = 0; x < 100; ++x)
    if (bitmap.pixel(x, 25)[0] == 255)
      columns.push_back(x);
  EXPECT_EQ(columns, (std::vector<int>{56, 57, 58, 59})) << "clipped to the crop layer";
  EXPECT_EQ(bitmap.pixel(57, 22)[0], 0);
  EXPECT_EQ(bitmap.pixel(57, 23)[0], 255);

  // Its compact size is its image's.
  ASSERT_EQ(test::errorLines(picture->updateContentSize()), std::vector<std::string>{});
  EXPECT_DOUBLE_EQ(picture->getAttrDouble("compact-width"), 7);
  EXPECT_DOUBLE_EQ(picture->getAttrDouble("compact-height"), 5);
}

TEST_F(CPictureTest, AlignsInItsRectangleOrAsItsTargetsImage) {
  struct Case {
    const char* name;
    test::CViewTestTree::Attrs attrs;
    int32_t x, y;
  } cases[] = {
      // The 7 x 5 image in 30 x 20 at (10, 20): 23 and 15 pixels free.
      {"left and top by default", {}, 10, 20},
      {"centred (half the free space, halves away from zero)",
       {{"pic-alignment-h", "center"}, {"pic-alignment-v", "center"}},
       10 + 12,
       20 + 8},
      {"right and bottom", {{"pic-alignment-h", "right"}, {"pic-alignment-v", "bottom"}}, 10 + 23, 20 + 15},
      {"another letter case aligns left and top", {{"pic-alignment-h", "Center"}, {"pic-alignment-v", "Bottom"}}, 10, 20},
      {"a target that leads nowhere: its own rectangle",
       {{"pic-alignment-target", "^nothing"}, {"pic-alignment-h", "right"}},
       10 + 23,
       20},
      // The target's 20 x 9 image centred in its 40 x 40 at (50, 10).
      {"a target: where the target's image stands",
       {{"pic-alignment-target", "^target"}, {"pic-alignment-h", "center"}, {"pic-alignment-v", "center"}},
       50 + 10,
       10 + 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CViewTestTree tree;
    addImageSet(tree);
    auto* target = tree.add<CView>(tree.window, "ui:view", "target", {{"image-set", "is.test"}, {"image-set-range", "Wide"}});
    ASSERT_NE(target, nullptr);
    tree.place(target, {50, 10, 40, 40});
    test::CViewTestTree::Attrs attrs{{"image-set", "is.test"}, {"crop", "0"}};
    attrs.insert(attrs.end(), c.attrs.begin(), c.attrs.end());
    auto* picture = tree.add<CPicture>(tree.window, "ui:picture", "p", attrs);
    ASSERT_NE(picture, nullptr);
    tree.place(picture, {10, 20, 30, 20});
    EXPECT_EQ(picture->getImageX(), c.x);
    EXPECT_EQ(picture->getImageY(), c.y);
  }
}

TEST_F(CPictureTest, TilesCoverTheSectorFromTheLastPlaceBeforeItsEdge) {
  test::CViewTestTree tree;
  tree.window->getArea().setRect(CViewRect{0, 0, 300, 80});
  tree.place(tree.window, {0, 0, 300, 80});
  // A 10 x 5 tile whose first column is red.
  CObject* group = tree.add<CObject>(tree.shared, "core:object", "is");
  auto* object = tree.add<CImageSetObject>(group, "imageset", "tile");
  ASSERT_NE(object, nullptr);
  std::vector<uint32_t> block(10 * 5, 0xFFFFFFFFu);
  for (int y = 0; y < 5; ++y)
    block[size_t(y) * 10] = 0xFFFF0000u;
  ASSERT_EQ(object->set.addImage()->addLayer()->data.setPixels(10, 5, 0, 0, 1.0, 0, 4, 255, block.data(), 32), nullptr);
  auto* picture = tree.add<CPicture>(tree.window, "ui:picture", "p",
                                     {{"image-set", "is.tile"}, {"crop", "0"}, {"is-tiling-x", "true"}, {"is-tiling-y", "true"}});
  ASSERT_NE(picture, nullptr);
  tree.place(picture, {3, 0, 200, 12});
  ASSERT_EQ(picture->getImageX(), 3);
  ASSERT_TRUE(picture->runPrepareDraw());
  // The sector: window x 100 to 163, y 0 to 11.
  CLinearBitmap bitmap;
  ASSERT_EQ(bitmap.resize(64, 12, true), nullptr);
  picture->paint(CPaintContext{&bitmap, 100, 0, CIntRect{0, 0, 64, 12}, 0});
  // Tiles at 93, 103, ..., 163: the one at 93 shows its last columns, the
  // tile starts from 103 on are red; rows repeat every 5 pixels to the clip's end.
  std::vector<int> red;
  for (int x = 0; x < 64; ++x) {
    const uint8_t* p = bitmap.pixel(x, 0);
    if (p[0] == 255 && p[1] == 0)
      red.push_back(100 + x);
    else
      EXPECT_EQ(p[1], 255) << "white at " << 100 + x;
  }
  EXPECT_EQ(red, (std::vector<int>{103, 113, 123, 133, 143, 153, 163}));
  EXPECT_EQ(bitmap.pixel(3, 11)[0], 255) << "the third row of tiles, clipped to the picture's 12 rows";
}

TEST_F(CPictureTest, MalformedCropIsLoggedAndCropsNothing) {
  test::CLogCapture log;
  test::CViewTestTree tree;
  auto* picture = tree.add<CPicture>(tree.window, "ui:picture", "p", {{"crop", "Q7"}});
  ASSERT_NE(picture, nullptr);
  tree.place(picture, {0, 0, 20, 20});
  EXPECT_NE(log.text().find("Invalid border syntax"), std::string::npos) << log.text();
  EXPECT_EQ(picture->getPaintLayer(picture->getPicturePaintLayer())->rect, (CIntRect{0, 0, 20, 20}));
}

TEST_F(CPictureTest, WithoutAnImageItMeasuresNothingAndDrawsNothing) {
  test::CViewTestTree tree;
  auto* picture = tree.add<CPicture>(tree.window, "ui:picture", "p",
                                     {{"placement", "left"}, {"width", "compact"}, {"compact-width", "9"}});
  ASSERT_NE(picture, nullptr);
  tree.window->getAreaGraph()->queueMeasure(&picture->getArea());
  EXPECT_EQ(tree.window->updateLayout(), nullptr);
  EXPECT_DOUBLE_EQ(picture->getArea().getRect().width, 0);
  EXPECT_TRUE(picture->runPrepareDraw());
}

} // namespace
} // namespace orv

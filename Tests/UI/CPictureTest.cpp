// The picture's crop layer: insets in the border syntax at the window
// scale, the area without its spread when "crop" is absent, paint layer 1
// with "crop" "0".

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
  // "is.test": one white 7 x 5 image.
  static void addImageSet(test::CViewTestTree& tree) {
    CObject* group = tree.add<CObject>(tree.shared, "core:object", "is");
    auto* object = tree.add<CImageSetObject>(group, "imageset", "test");
    ASSERT_NE(object, nullptr);
    std::vector<uint32_t> block(7 * 5, 0xFFFFFFFFu);
    CImageLayer* a = object->set.addImage()->addLayer();
    ASSERT_EQ(a->data.setPixels(7, 5, 0, 0, 1.0, 0, 4, 255, block.data(), 32), nullptr);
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

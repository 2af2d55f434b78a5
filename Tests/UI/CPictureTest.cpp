// The picture's crop layer: insets in the border syntax at the window
// scale, the area without its spread when "crop" is absent, paint layer 1
// with "crop" "0".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/Controls/CPicture.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("picture"));

class CPictureTest : public test::CViewTestFixture {};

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

// A picture of "width" and "height" "compact" on the product's "knob4" set
// is as large as the knob in units at every window scale: its compact size
// comes from the "BG" frame's scale-2 master measured at scale 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CResourceRegistry.h"
#include "Core/EmbeddedResourceRow.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "TandemEcho/CreatorTables.h"
#include "UI/Controls/CPicture.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("picture"));

class ProductPictureTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    CResourceRegistry::registerTable(EmbeddedResourceTable);
  }
  void TearDown() override {
    CResourceRegistry::clear();
    test::CViewTestFixture::TearDown();
  }
};

TEST_F(ProductPictureTest, ACompactPictureOfTheKnobBackgroundIs74UnitsSquareAtScales1And2) {
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    test::CViewTestTree tree;
    tree.window->getArea().setScale(scale, 1.0);
    tree.place(tree.window, {0, 0, 200 * scale, 100 * scale});
    CObject* group = tree.add<CObject>(tree.shared, "core:object", "is");
    ASSERT_NE(tree.add<CImageSetObject>(group, "imageset", "knob4", {{"src", "../../../Gfx/Imagesets/knob4.is"}}),
              nullptr);
    auto* picture = tree.add<CPicture>(tree.window, "ui:picture", "bg",
                                       {{"image-set", "is.knob4"},
                                        {"image-set-range", "BG"},
                                        {"placement", "left"},
                                        {"width", "compact"},
                                        {"height", "compact"}});
    ASSERT_NE(picture, nullptr);
    tree.window->getAreaGraph()->queueMeasure(&picture->getArea());
    ASSERT_EQ(test::errorLines(tree.window->updateLayout()), std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(picture->getAttrDouble("compact-width"), 74);
    EXPECT_DOUBLE_EQ(picture->getAttrDouble("compact-height"), 74);
    EXPECT_DOUBLE_EQ(picture->getArea().getRect().width, 74 * scale);
    EXPECT_DOUBLE_EQ(picture->getArea().getRect().height, 74 * scale);
  }
}

} // namespace
} // namespace orv

// The recording window sink that view tests use: sprites served at once,
// sector calls logged, cursor hides counted, popups recorded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Other/CColor.h"
#include "Other/CImageLayerData.h"
#include "Other/CSpriteBlit.h"
#include "Other/SpriteTestSupport.h"
#include "Support/CRecordingViewSink.h"

namespace orv {
namespace {

TEST(CRecordingViewSinkTest, ServesSpritesAtOnceAndRecords) {
  test::CRecordingViewSink sink;
  CImageLayerData layer;
  test::setRaw(layer, test::randomRawPixels(6, 4, 1, 7), 6, 4, 1);
  CColor color;
  color.setLinear(255, 0, 0);
  color.opacity = 0.5;
  IViewWindowSink& s = sink;
  const CSpriteBlit* sprite = s.requestSprite(&layer, &color, false, 1.0, 2.0);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->width, 12) << "the copy at display scale 2";
  EXPECT_EQ(sprite->alpha, 16384);
  EXPECT_EQ(s.requestSprite(&layer, &color, false, 0.001, 1.0)->alpha, 0);

  s.updateViewRect(nullptr, CIntRect{0, 0, 0, 0}, CIntRect{1, 2, 3, 4});
  s.dropView(nullptr, CIntRect{1, 2, 3, 4});
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"update (none) 0 0 0 0 -> 1 2 3 4", "drop (none) 1 2 3 4"}));

  EXPECT_FALSE(s.showCursor(true)) << "a show without a hide";
  EXPECT_TRUE(s.showCursor(false));
  EXPECT_TRUE(s.showCursor(true));
  EXPECT_EQ(sink.mismatches, 1);

  sink.clock = 2.5;
  EXPECT_EQ(s.getClock(), 2.5);
  double x = 0, y = 0;
  sink.isOpen = false;
  EXPECT_FALSE(s.getPointer(x, y));
  EXPECT_EQ(x, -1);
}

} // namespace
} // namespace orv

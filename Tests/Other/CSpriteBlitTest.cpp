#include "Other/CSpriteBlit.h"

#include <gtest/gtest.h>

#include <limits>

#include "Other/CColor.h"
#include "Other/CImageLayerData.h"

namespace orv {
namespace {

TEST(CSpriteBlitTest, PrepareTurnsOpacityIntoAlpha) {
  CImageLayerData layer;
  layer.width = 5;
  layer.height = 3;
  layer.xOffset = -2;
  layer.yOffset = 7;
  layer.format = 2;
  CImageLayerData empty;
  empty.height = 4;
  CColor tinted;
  tinted.setLinear(10, 20, 30);
  tinted.opacity = 0.5;
  const struct {
    const char* what;
    const CImageLayerData* layer;
    const CColor* color;
    bool ignore;
    double opacity;
    int32_t alpha;
    uint8_t partial;
  } cases[] = {
      {"opacity 1", &layer, nullptr, false, 1, 32768, 0},
      {"colour opacity 0.5", &layer, &tinted, false, 1, 16384, 1},
      {"ignore flag", &layer, &tinted, true, 1, 32768, 0},
      {"opacity 0.004", &layer, nullptr, false, 0.004, 0, 0},
      {"opacity 0.005", &layer, nullptr, false, 0.005, 164, 1},
      {"just below solid", &layer, nullptr, false, 32639.0 / 32768, 32639, 1},
      {"solid", &layer, nullptr, false, 32640.0 / 32768, 32640, 0},
      {"above 1", &layer, nullptr, false, 3, 32768, 0},
      {"half rounds away", &layer, nullptr, false, 200.5 / 32768, 201, 1},
      {"width 0", &empty, nullptr, false, 1, 0, 0},
      {"no layer", nullptr, nullptr, false, 1, 0, 0},
      {"NaN", &layer, nullptr, false, std::numeric_limits<double>::quiet_NaN(), 0, 0},
  };
  for (const auto& c : cases) {
    CSpriteBlit blit;
    blit.alpha = 777;
    blit.partial = 1;
    CSpriteBlit::prepare(blit, c.layer, c.color, c.ignore, c.opacity);
    EXPECT_EQ(blit.alpha, c.alpha) << c.what;
    EXPECT_EQ(blit.partial, c.partial) << c.what;
  }
}

TEST(CSpriteBlitTest, PrepareCopiesTheLayersGeometryAndTheTint) {
  CImageLayerData layer;
  layer.width = 5;
  layer.height = 3;
  layer.xOffset = -2;
  layer.yOffset = 7;
  layer.format = 4;
  CColor color;
  color.setLinear(1, 2, 3);
  CSpriteBlit blit;
  int linked = 0;
  blit.link = &linked;
  CSpriteBlit::prepare(blit, &layer, &color, false, 1);
  EXPECT_EQ(blit.width, 5);
  EXPECT_EQ(blit.height, 3);
  EXPECT_EQ(blit.x, -2);
  EXPECT_EQ(blit.y, 7);
  EXPECT_EQ(blit.format, 4);
  EXPECT_EQ(blit.layer, &layer);
  EXPECT_EQ(blit.tint, color.table());
  EXPECT_EQ(blit.link, &linked); // the owner's
  CColor plain;
  CSpriteBlit::prepare(blit, &layer, &plain, false, 1);
  EXPECT_EQ(blit.tint, nullptr);
}

} // namespace
} // namespace orv

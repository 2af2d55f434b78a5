#include "Other/CLinearBitmapDC.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {
namespace {

TEST(CLinearBitmapDCTest, PresentRectIntersectsAndSnapsOutwardToTheStep) {
  CLinearBitmapDC dc;
  EXPECT_EQ(dc.scale, 1.0);
  EXPECT_EQ(dc.step, 1);
  EXPECT_EQ(dc.pixelRect, (CIntRect{0, 0, 0, 0}));
  dc.pixelRect = CIntRect{10, 20, 100, 60};
  const struct {
    int32_t step;
    CIntRect rect, expected;
  } cases[] = {
      {1, {0, 0, 50, 50}, {10, 20, 40, 30}},
      {2, {13, 21, 4, 3}, {12, 20, 6, 4}},
      {4, {13, 21, 4, 3}, {12, 20, 8, 4}},
      {4, {105, 75, 50, 50}, {104, 72, 6, 8}},   // snapped, then kept inside
      {3, {-7, -5, 4, 4}, {0, 0, 0, 0}},         // no overlap
      {2, {200, 0, 5, 5}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    dc.step = c.step;
    const CIntRect got = dc.presentRect(c.rect);
    if (c.expected.isEmpty())
      EXPECT_TRUE(got.isEmpty());
    else
      EXPECT_EQ(got, c.expected) << c.step << ": " << got.x << "," << got.y << " " << got.width << "x" << got.height;
  }
}

TEST(CLinearBitmapDCTest, PresentCopiesRgbIntoTheWindowBuffer) {
  CLinearBitmapDC dc;
  ASSERT_EQ(dc.resize(4, 3), nullptr);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      uint8_t* p = dc.pixel(x, y);
      p[0] = uint8_t(10 * x), p[1] = uint8_t(10 * y), p[2] = 7, p[3] = 99;
    }
  }
  dc.pixelRect = CIntRect{2, 1, 4, 3};
  const int32_t w = 5, h = 5, pitch = 16;
  std::vector<uint8_t> rgb(size_t(pitch * h), 1);
  const CIntRect done = dc.present(CIntRect{0, 0, 100, 100}, rgb.data(), w, h, pitch);
  EXPECT_EQ(done, (CIntRect{2, 1, 3, 3})) << "clipped to the buffer's width";
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* d = &rgb[size_t(y * pitch + x * 3)];
      if (x >= 2 && y >= 1 && y < 4) {
        EXPECT_EQ(d[0], 10 * (x - 2));
        EXPECT_EQ(d[1], 10 * (y - 1));
        EXPECT_EQ(d[2], 7);
      } else {
        EXPECT_EQ(d[0], 1) << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(dc.present(CIntRect{0, 0, 1, 1}, rgb.data(), w, h, pitch).isEmpty());
  EXPECT_TRUE(dc.present(CIntRect{0, 0, 9, 9}, rgb.data(), w, h, 2).isEmpty()) << "pitch too small";
}

} // namespace
} // namespace orv

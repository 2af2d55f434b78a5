#include "Other/CLinearBitmapDC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/CHeadlessDisplay.h"
#include "Platform/CNativeWindow.h"
#include "Platform/CNativeWindowHeadless.h"
#include "Platform/INativeWindowSink.h"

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

class CQuietSink : public plat::INativeWindowSink {
public:
  void onMouseInput(plat::CNativeWindow&, const plat::CMouseInput&) override {}
  void onKeyInput(plat::CNativeWindow&, const plat::CKeyInput&) override {}
};

TEST(CLinearBitmapDCTest, PresentShowsItsPartOfTheWindowThroughTheStaging) {
  // A sector of 40 x 30 at (60, 20) of a 90 x 40 window: it reaches past
  // the window's right and bottom edges.
  plat::CHeadlessDisplay display;
  CQuietSink sink;
  std::string error;
  std::unique_ptr<plat::CNativeWindow> window =
      display.createEmbeddedWindow(7, plat::CDisplay::CFrame{0, 0, 90, 40}, &sink, error);
  ASSERT_NE(window, nullptr) << error;
  auto* headless = dynamic_cast<plat::CNativeWindowHeadless*>(window.get());
  ASSERT_NE(headless, nullptr);
  CLinearBitmapDC dc;
  ASSERT_EQ(dc.resize(40, 30), nullptr);
  dc.pixelRect = CIntRect{60, 20, 40, 30};
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      uint8_t* p = dc.pixel(x, y);
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = 200;
      p[3] = 0;
    }
  CLinearBitmap staging;
  EXPECT_EQ(dc.present(*window, CIntRect{0, 0, 1000, 1000}, staging), (CIntRect{60, 20, 30, 20}));
  EXPECT_EQ(staging.width, 90) << "the window's pixels";
  EXPECT_EQ(headless->presents(), 1);
  const std::vector<uint8_t>& fb = headless->framebuffer();
  // B, G, R, X in the framebuffer; the pixel at window (75, 33) is the
  // bitmap's (15, 13).
  const uint8_t* shown = &fb[(size_t(33) * 90 + 75) * 4];
  EXPECT_EQ(shown[0], 200);
  EXPECT_EQ(shown[1], 13);
  EXPECT_EQ(shown[2], 15);
  EXPECT_EQ(fb[(size_t(10) * 90 + 10) * 4 + 2], 0) << "outside the sector nothing is written";
  // A rectangle elsewhere shows nothing.
  EXPECT_TRUE(dc.present(*window, CIntRect{0, 0, 50, 50}, staging).isEmpty());
  EXPECT_EQ(headless->presents(), 1);
}

} // namespace
} // namespace orv

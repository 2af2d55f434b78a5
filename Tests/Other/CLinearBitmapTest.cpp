#include "Other/CLinearBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Other/CColor.h"
#include "Other/CImageLayerData.h"
#include "Other/CSpriteBlit.h"
#include "Other/SpriteTestSupport.h"

namespace orv {
namespace {

using test::fillBitmap;
using test::randomRawPixels;
using test::referenceBlit;
using test::setRaw;

CLinearBitmap& makeBitmap(CLinearBitmap& b, int32_t w, int32_t h, uint32_t seed) {
  EXPECT_EQ(b.resize(w, h), nullptr);
  fillBitmap(b, seed);
  return b;
}

std::vector<uint8_t> bytesOf(const CLinearBitmap& b) {
  return std::vector<uint8_t>(b.pixels, b.pixels + size_t(b.pitch) * size_t(b.height));
}

TEST(CLinearBitmapTest, ResizeKeepsOrReplacesThePixels) {
  CLinearBitmap b;
  ASSERT_EQ(b.resize(10, 4, true), nullptr);
  EXPECT_EQ(b.pitch, 40);
  for (int32_t i = 0; i < 160; ++i)
    ASSERT_EQ(b.pixels[i], 0);
  b.pixels[5] = 9;
  const uint8_t* kept = b.pixels;
  ASSERT_EQ(b.resize(10, 4), nullptr);
  EXPECT_EQ(b.pixels, kept);
  EXPECT_EQ(b.pixels[5], 9);
  ASSERT_EQ(b.resize(10, 4, true), nullptr);
  EXPECT_EQ(b.pixels[5], 0);
  ASSERT_EQ(b.resize(0, 3), nullptr);
  EXPECT_EQ(b.pixels, nullptr);
  EXPECT_EQ(b.height, 3);
  b.freePixels();
  EXPECT_EQ(b.width, 0);

  ASSERT_EQ(b.resize(2, 2), nullptr);
  for (auto [w, h] : {std::pair{-1, 5}, std::pair{5, -1}, std::pair{70000, 70000}}) {
    CError* err = b.resize(w, h);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(err->line(0).find("Invalid bitmap size"), -1);
    CError::release(err);
    EXPECT_EQ(b.width, 2);
    EXPECT_NE(b.pixels, nullptr);
  }
}

TEST(CLinearBitmapTest, CopyFromAndCopyRectTakeTheSourceSize) {
  CLinearBitmap src, dst;
  makeBitmap(src, 7, 5, 1);
  makeBitmap(dst, 3, 3, 2);
  ASSERT_EQ(dst.copyFrom(src), nullptr);
  EXPECT_EQ(dst.width, 7);
  EXPECT_EQ(dst.height, 5);
  EXPECT_EQ(bytesOf(dst), bytesOf(src));

  CLinearBitmap part;
  makeBitmap(part, 7, 5, 3);
  const std::vector<uint8_t> before = bytesOf(part);
  ASSERT_EQ(part.copyRect(src, CIntRect{-2, 1, 5, 30}), nullptr); // clipped to 0..3 x 1..5
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 7; ++x) {
      const bool inside = x < 3 && y >= 1;
      const uint8_t* expected = inside ? src.pixel(x, y) : &before[size_t(y) * 28 + size_t(x) * 4];
      EXPECT_EQ(std::memcmp(part.pixel(x, y), expected, 4), 0) << x << "," << y;
    }
  }
  CLinearBitmap fresh;
  ASSERT_EQ(fresh.copyRect(src, CIntRect{1, 1, 2, 2}), nullptr);
  EXPECT_EQ(fresh.width, 7);
  EXPECT_EQ(std::memcmp(fresh.pixel(1, 1), src.pixel(1, 1), 8), 0);
}

TEST(CLinearBitmapTest, FillRectColorAlphaThresholds) {
  CColor red;
  red.setLinear(255, 0, 0);
  // The destination starts black with byte 3 set, so any blend of 255 shows.
  const struct {
    const char* what;
    double opacity;
    double rampOpacity;
    int expectedRed;
  } cases[] = {
      {"alpha 128 leaves the pixels", 128.0 / 32768, 1, 0},
      {"alpha 129 blends", 129.0 / 32768, 1, 1},
      {"half", 0.5, 1, 127},
      {"opacity times ramp opacity", 0.5, 0.5, 63},
      {"alpha 32639 still blends", 32639.0 / 32768, 1, 253},
      {"alpha 32640 is solid", 32640.0 / 32768, 1, 255},
      {"0.99609 is solid", 0.99609, 1, 255},
      {"above 1 is solid", 2, 1, 255},
      {"negative draws nothing", -1, 1, 0},
  };
  for (const auto& c : cases) {
    CLinearBitmap b;
    ASSERT_EQ(b.resize(4, 4, true), nullptr);
    for (int32_t i = 0; i < 16; ++i)
      b.pixels[i * 4 + 3] = 77;
    red.opacity = c.rampOpacity;
    CLinearBitmap::fillRectColor(b, CIntRect{1, 1, 2, 2}, red, 255, c.opacity);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 4; ++x) {
        const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
        EXPECT_EQ(b.pixel(x, y)[0], inside ? c.expectedRed : 0) << c.what << " " << x << "," << y;
        EXPECT_EQ(b.pixel(x, y)[1], 0) << c.what;
        EXPECT_EQ(b.pixel(x, y)[3], 77) << c.what << ": byte 3 never changes";
      }
    }
  }
}

TEST(CLinearBitmapTest, FillRectColorBlendsEveryChannelTowardTheEntry) {
  CLinearBitmap b;
  makeBitmap(b, 9, 6, 4);
  const std::vector<uint8_t> before = bytesOf(b);
  CColor c;
  c.setShaded(30, 160, 250, 0.4, 0.8, 0);
  const int32_t alpha = 10923; // round(0.41667 * 32768 * 0.8)
  CLinearBitmap::fillRectColor(b, CIntRect{-3, 2, 100, 3}, c, 100, 0.41667);
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 9; ++x) {
      const uint8_t* old = &before[size_t(y) * 36 + size_t(x) * 4];
      for (int k = 0; k < 4; ++k) {
        int expected = old[k];
        if (y >= 2 && y < 5 && k < 3)
          expected = old[k] + (c.entry(100)[k] - old[k]) * alpha / 32768;
        ASSERT_EQ(b.pixel(x, y)[k], expected) << x << "," << y << " byte " << k;
      }
    }
  }
}

TEST(CLinearBitmapTest, FillRectColorPaintsWhiteWithoutATableOrPastTheLastEntry) {
  CColor none;
  CColor black;
  black.setLinear(0, 0, 0);
  const struct {
    const CColor* color;
    int32_t entry;
  } cases[] = {{&none, 255}, {&none, 0}, {&black, 256}, {&black, -1}};
  for (const auto& c : cases) {
    CLinearBitmap b;
    ASSERT_EQ(b.resize(2, 2, true), nullptr);
    CLinearBitmap::fillRectColor(b, b.bounds(), *c.color, c.entry, 1);
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(b.pixels[4 * i], 255);
      EXPECT_EQ(b.pixels[4 * i + 1], 255);
      EXPECT_EQ(b.pixels[4 * i + 2], 255);
      EXPECT_EQ(b.pixels[4 * i + 3], 0);
    }
  }
}

TEST(CLinearBitmapTest, XorRectTwiceIsTheIdentityAndTouchesOnlyTheClippedRect) {
  CLinearBitmap b;
  makeBitmap(b, 8, 8, 5);
  const std::vector<uint8_t> before = bytesOf(b);
  const CIntRect rect{5, -2, 10, 4}; // clipped to x 5..7, y 0..1
  CLinearBitmap::xorRect(b, rect, 255, 255, 64, 255);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      const bool inside = x >= 5 && y < 2;
      const uint8_t* old = &before[size_t(y) * 32 + size_t(x) * 4];
      const uint8_t pattern[4] = {255, 255, 64, 255};
      for (int k = 0; k < 4; ++k)
        ASSERT_EQ(b.pixel(x, y)[k], inside ? old[k] ^ pattern[k] : old[k]) << x << "," << y;
    }
  }
  CLinearBitmap::xorRect(b, rect, 255, 255, 64, 255);
  EXPECT_EQ(bytesOf(b), before);
}

// --- sprites

struct CSpriteCase {
  int32_t w, h, format;
  int32_t ox, oy;
};

TEST(CLinearBitmapTest, EncodeThenBlitEqualsADirectBlendOfTheRawPixels) {
  CColor tint;
  tint.setShaded(200, 90, 30, 0.6, 1, 0);
  const CSpriteCase sprites[] = {{13, 9, 1, 0, 0}, {20, 11, 2, 3, -2}, {17, 15, 4, -1, 4},
                                 {1, 1, 2, 0, 0},  {40, 3, 4, 0, 0}};
  const struct {
    double opacity;
    const CColor* color;
  } looks[] = {{1, &tint}, {0.37, &tint}, {0.9985, &tint}, {1, nullptr}, {0.6, nullptr}};
  uint32_t seed = 10;
  for (const CSpriteCase& s : sprites) {
    const std::vector<uint8_t> raw = randomRawPixels(s.w, s.h, s.format, seed++);
    CImageLayerData layer;
    setRaw(layer, raw, s.w, s.h, s.format, s.ox, s.oy);
    layer.sampleValue = 200;
    ASSERT_EQ(layer.encode(), nullptr);
    for (const auto& look : looks) {
      CSpriteBlit blit;
      CSpriteBlit::prepare(blit, &layer, look.color, false, look.opacity);
      for (auto [x, y] : {std::pair{0, 0}, std::pair{5, 3}, std::pair{-4, -3}, std::pair{30, 20}}) {
        CLinearBitmap got, expected;
        makeBitmap(got, 32, 24, seed);
        makeBitmap(expected, 32, 24, seed);
        const CIntRect clip{0, 0, 32, 24};
        CLinearBitmap::drawSprite(got, blit, x, y, clip);
        referenceBlit(expected, raw, s.w, s.h, s.format, s.ox, s.oy, 200, blit, x, y, clip);
        ASSERT_EQ(bytesOf(got), bytesOf(expected))
            << "format " << s.format << " " << s.w << "x" << s.h << " opacity " << look.opacity
            << " at " << x << "," << y;
      }
    }
  }
}

TEST(CLinearBitmapTest, DrawSpriteNeverWritesOutsideTheClip) {
  std::mt19937 rng(77);
  for (int32_t format : {1, 2, 4}) {
    const std::vector<uint8_t> raw = randomRawPixels(23, 17, format, uint32_t(format));
    CImageLayerData layer;
    setRaw(layer, raw, 23, 17, format, 2, 1);
    ASSERT_EQ(layer.encode(), nullptr);
    CSpriteBlit blit;
    CSpriteBlit::prepare(blit, &layer, nullptr, false, 0.7);
    for (int i = 0; i < 200; ++i) {
      const int32_t x = int32_t(rng() % 60) - 25, y = int32_t(rng() % 50) - 20;
      // Clips from inside the bitmap to well past its edges.
      const CIntRect clip{int32_t(rng() % 80) - 40, int32_t(rng() % 60) - 30, int32_t(rng() % 100),
                          int32_t(rng() % 80)};
      CLinearBitmap b, expected;
      makeBitmap(b, 30, 20, uint32_t(i));
      makeBitmap(expected, 30, 20, uint32_t(i));
      const std::vector<uint8_t> before = bytesOf(b);
      CLinearBitmap::drawSprite(b, blit, x, y, clip);
      referenceBlit(expected, raw, 23, 17, format, 2, 1, 128, blit, x, y, clip);
      ASSERT_EQ(bytesOf(b), bytesOf(expected)) << "case " << i;
      const CIntRect inside = CIntRect::intersect(clip, b.bounds());
      for (int32_t py = 0; py < 20; ++py) {
        for (int32_t px = 0; px < 30; ++px) {
          if (px >= inside.x && px < inside.right() && py >= inside.y && py < inside.bottom())
            continue;
          ASSERT_EQ(std::memcmp(b.pixel(px, py), &before[size_t(py) * 120 + size_t(px) * 4], 4), 0)
              << "case " << i << " pixel " << px << "," << py;
        }
      }
    }
  }
}

TEST(CLinearBitmapTest, ABgraLayerIgnoresTheTint) {
  const std::vector<uint8_t> raw = randomRawPixels(16, 16, 4, 99);
  CImageLayerData layer;
  setRaw(layer, raw, 16, 16, 4);
  ASSERT_EQ(layer.encode(), nullptr);
  CColor tint;
  tint.setLinear(255, 0, 0);
  tint.opacity = 0.5;
  CColor none;
  none.opacity = 0.5;
  CSpriteBlit tinted, plain;
  CSpriteBlit::prepare(tinted, &layer, &tint, false, 1);
  CSpriteBlit::prepare(plain, &layer, &none, false, 1);
  CLinearBitmap a, b;
  makeBitmap(a, 20, 20, 1);
  makeBitmap(b, 20, 20, 1);
  CLinearBitmap::drawSprite(a, tinted, 2, 2, a.bounds());
  CLinearBitmap::drawSprite(b, plain, 2, 2, b.bounds());
  EXPECT_EQ(bytesOf(a), bytesOf(b));
}

TEST(CLinearBitmapTest, DrawSpriteDrawsNothingForARawLayerOrZeroAlpha) {
  const std::vector<uint8_t> raw = randomRawPixels(8, 8, 2, 5);
  CImageLayerData layer;
  setRaw(layer, raw, 8, 8, 2);
  CSpriteBlit blit;
  CSpriteBlit::prepare(blit, &layer, nullptr, false, 1);
  CLinearBitmap b;
  makeBitmap(b, 10, 10, 3);
  const std::vector<uint8_t> before = bytesOf(b);
  CLinearBitmap::drawSprite(b, blit, 0, 0, b.bounds()); // raw: not a sprite
  EXPECT_EQ(bytesOf(b), before);
  ASSERT_EQ(layer.encode(), nullptr);
  CSpriteBlit::prepare(blit, &layer, nullptr, false, 0.001);
  CLinearBitmap::drawSprite(b, blit, 0, 0, b.bounds());
  EXPECT_EQ(bytesOf(b), before);
}

TEST(CLinearBitmapTest, DrawSpriteStopsAtDataThatRunsPastTheLayer) {
  const std::vector<uint8_t> raw = randomRawPixels(12, 6, 2, 8);
  CImageLayerData layer;
  setRaw(layer, raw, 12, 6, 2);
  ASSERT_EQ(layer.encode(), nullptr);
  CSpriteBlit blit;
  CSpriteBlit::prepare(blit, &layer, nullptr, false, 1);
  // The data cut short: rows whose offsets now lie past the end are not drawn.
  const CByteArray whole = layer.pixels;
  layer.pixels.assign(whole.data(), whole.length() / 2 + 3);
  CLinearBitmap b;
  makeBitmap(b, 20, 20, 3);
  CLinearBitmap::drawSprite(b, blit, 0, 0, b.bounds()); // ASan would see any read past it
  // A blit prepared for a taller sprite than the data reads no row past its table.
  blit.height = 1000;
  CLinearBitmap::drawSprite(b, blit, 0, 0, b.bounds());
}

} // namespace
} // namespace orv

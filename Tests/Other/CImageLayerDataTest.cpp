#include "Other/CImageLayerData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <cstring>
#include <thread>
#include <vector>

#include "Other/CLinearBitmap.h"
#include "Other/CSpriteBlit.h"
#include "Other/CSpriteRle.h"
#include "Other/SpriteTestSupport.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::randomRawPixels;
using test::setRaw;

void expectError(CError* err, const char* text) {
  ASSERT_NE(err, nullptr);
  EXPECT_NE(err->line(0).find(text), -1) << test::str(err->getText());
  CError::release(err);
}

TEST(CImageLayerDataTest, ResetEmptiesTheLayer) {
  CImageLayerData layer;
  const std::vector<uint8_t> raw = randomRawPixels(4, 4, 2, 1);
  setRaw(layer, raw, 4, 4, 2, 3, 3);
  layer.scale = layer.invScale = 2;
  layer.advance = 5;
  layer.sampleValue = 7;
  ASSERT_EQ(layer.encode(), nullptr);
  layer.reset();
  EXPECT_EQ(layer.scale, 1.0);
  EXPECT_EQ(layer.invScale, 1.0);
  EXPECT_EQ(layer.width + layer.height + layer.xOffset + layer.yOffset, 0);
  EXPECT_EQ(layer.sampleValue, 128);
  EXPECT_EQ(layer.format, 1);
  EXPECT_EQ(layer.encoded, 0);
  EXPECT_EQ(layer.advance, 0);
  EXPECT_TRUE(layer.pixels.isEmpty());
}

TEST(CImageLayerDataTest, SetPixelsConvertsToTheFormat) {
  const uint32_t pixels[] = {0xFFA0A0A0, 0x80112233, 0x00FFFFFF};
  const struct {
    int32_t format;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {1, {0xFF, 0x80, 0x00}},
      {2, {0xA0, 0xFF, 0x1E, 0x80, 0xFF, 0x00}}, // grey = luma, exact for greys
      {4, {0xA0, 0xA0, 0xA0, 0xFF, 0x33, 0x22, 0x11, 0x80, 0xFF, 0xFF, 0xFF, 0x00}},
  };
  for (const auto& c : cases) {
    CImageLayerData layer;
    ASSERT_EQ(layer.setPixels(3, 1, 2, -1, 2.0, 0, c.format, -1, pixels, 32), nullptr);
    EXPECT_EQ(layer.width, 3);
    EXPECT_EQ(layer.xOffset, 2);
    EXPECT_EQ(layer.yOffset, -1);
    EXPECT_EQ(layer.scale, 2.0);
    EXPECT_EQ(layer.invScale, 0.5);
    EXPECT_EQ(layer.sampleValue, -1);
    EXPECT_EQ(layer.encoded, 0);
    ASSERT_EQ(layer.pixels.length(), int32_t(c.bytes.size()));
    EXPECT_EQ(std::memcmp(layer.pixels.data(), c.bytes.data(), c.bytes.size()), 0) << c.format;
  }
}

TEST(CImageLayerDataTest, BadSizesAreErrorsAndTheLayerStaysAsItWas) {
  const uint32_t pixel = 0xFFFFFFFF;
  CImageLayerData layer;
  ASSERT_EQ(layer.setPixels(1, 1, 0, 0, 1, 0, 2, -1, &pixel, 32), nullptr);
  expectError(layer.setPixels(-1, 1, 0, 0, 1, 0, 2, -1, &pixel, 32), "Invalid image layer");
  expectError(layer.setPixels(1, 1, 0, 0, 1, 0, 3, -1, &pixel, 32), "Invalid image layer");
  expectError(layer.setPixels(1, 1, 0, 0, 1, 0, 2, -1, &pixel, 24), "Unsupported pixel depth 24");
  expectError(layer.setPixels(1, 1, 0, 0, 0, 0, 2, -1, &pixel, 32), "Invalid image layer scale");
  EXPECT_EQ(layer.width, 1);
  EXPECT_EQ(layer.format, 2);
  EXPECT_EQ(layer.pixels.length(), 2);

  // Sizes set from outside: the encoder refuses them and the layer stays raw.
  const struct {
    int32_t w, h, format;
  } bad[] = {{-1, 4, 4}, {4, -1, 4}, {50000, 50000, 1}, {30000, 30000, 4}, {46341, 46341, 1}, {2, 2, 3}};
  for (const auto& b : bad) {
    CImageLayerData l;
    l.width = b.w;
    l.height = b.h;
    l.format = b.format;
    EXPECT_EQ(l.rawSize(), -1);
    expectError(l.encode(), "Invalid image layer");
    EXPECT_EQ(l.encoded, 0);
    EXPECT_EQ(l.getScaled(2.0), nullptr);
  }
  // Pixels that do not match the size.
  CImageLayerData shortLayer;
  shortLayer.width = 4;
  shortLayer.height = 4;
  shortLayer.pixels.setLength(15);
  expectError(shortLayer.encode(), "do not match");
  EXPECT_EQ(shortLayer.encoded, 0);
  EXPECT_EQ(shortLayer.getScaled(2.0), nullptr);
}

TEST(CImageLayerDataTest, EncodeProducesAValidSpriteOfTheRawPixels) {
  for (int32_t format : {1, 2, 4}) {
    const std::vector<uint8_t> raw = randomRawPixels(31, 7, format, uint32_t(format));
    CImageLayerData layer;
    setRaw(layer, raw, 31, 7, format);
    ASSERT_EQ(layer.encode(), nullptr);
    EXPECT_EQ(layer.encoded, 1);
    EXPECT_TRUE(CSpriteRle::isValid(layer.pixels.data(), layer.pixels.length(), 31, 7, format));
    // An encoded layer cannot be encoded from its own bytes again.
    expectError(layer.encode(), "do not match");
    EXPECT_EQ(layer.getScaled(3.0), &layer) << "an encoded layer is drawn unscaled";
  }
  // The two-argument form encodes the 32-bit pixels given.
  std::vector<uint32_t> pixels(6 * 5, 0xFF646464);
  pixels[3] = 0;
  CImageLayerData lamp;
  ASSERT_EQ(lamp.setPixels(6, 5, 0, 0, 1, 0, 2, -1, pixels.data(), 32), nullptr);
  ASSERT_EQ(lamp.encode(pixels.data(), 32), nullptr);
  EXPECT_TRUE(CSpriteRle::isValid(lamp.pixels.data(), lamp.pixels.length(), 6, 5, 2));
}

TEST(CImageLayerDataTest, ScaledSizes) {
  const struct {
    int32_t w, h, ox, oy;
    double layerScale, displayScale;
    int64_t W, H;
  } cases[] = {
      {100, 50, 0, 0, 1, 2, 200, 100},
      {10, 10, 3, 0, 1, 1.5, 16, 15},  // ceil(trunc(128 * (19.5 - 4)) / 128)
      {10, 10, 3, 3, 2, 3, 16, 16},    // factor 3 * (1 / 2)
      {7, 5, 0, 0, 1, 1, 7, 5},
      {7, 5, 1, 1, 1, 0.5, 4, 3},      // 0.5 * 8 - 0 = 4, 0.5 * 6 = 3
      {3, 3, 0, 0, 1, 1.0 / 3, 1, 1},
      {0, 4, 0, 0, 1, 2, 0, 8},
  };
  for (const auto& c : cases) {
    CImageLayerData layer;
    layer.width = c.w;
    layer.height = c.h;
    layer.xOffset = c.ox;
    layer.yOffset = c.oy;
    layer.scale = c.layerScale;
    layer.invScale = 1 / c.layerScale;
    int64_t W = 0, H = 0;
    layer.getScaledSize(c.displayScale, W, H);
    EXPECT_EQ(W, c.W) << c.w << " " << c.ox << " " << c.displayScale;
    EXPECT_EQ(H, c.H) << c.h << " " << c.oy << " " << c.displayScale;
  }
  CImageLayerData layer;
  layer.width = 5;
  int64_t W = 0, H = 0;
  for (double bad : {0.0, -1.0, 1e300 * 1e300}) {
    layer.getScaledSize(bad, W, H);
    EXPECT_EQ(W, -1);
  }
  layer.getScaledSize(1e12, W, H);
  EXPECT_EQ(W, -1) << "beyond int32";
}

TEST(CImageLayerDataTest, GetScaledMakesAnEncodedCopyOfTheRuleSize) {
  // A 100 x 50 B, G, R, A layer of scale 1 at display scale 2.
  std::vector<uint8_t> raw(100 * 50 * 4);
  for (size_t i = 0; i < raw.size(); i += 4) {
    raw[i] = 10, raw[i + 1] = 20, raw[i + 2] = 30, raw[i + 3] = 255;
  }
  CImageLayerData layer;
  setRaw(layer, raw, 100, 50, 4);
  layer.advance = 7;
  const CImageLayerData* copy = layer.getScaled(2.0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->width, 200);
  EXPECT_EQ(copy->height, 100);
  EXPECT_EQ(copy->scale, 2.0);
  EXPECT_EQ(copy->invScale, 0.5);
  EXPECT_EQ(copy->encoded, 1);
  EXPECT_EQ(copy->format, 4);
  EXPECT_EQ(copy->advance, 14);
  EXPECT_EQ(layer.getScaled(2.0), copy);
  EXPECT_NE(layer.getScaled(0.5), copy);
  EXPECT_EQ(layer.getScaled(0.5)->width, 50);
  EXPECT_EQ(layer.getScaled(std::numeric_limits<double>::quiet_NaN()), nullptr);

  // A uniform opaque layer stays uniform and opaque at every scale.
  for (double scale : {2.0, 0.5, 1.5, 0.3, 1.0}) {
    const CImageLayerData* c = layer.getScaled(scale);
    ASSERT_NE(c, nullptr);
    CLinearBitmap b;
    ASSERT_EQ(b.resize(c->width, c->height, true), nullptr);
    CSpriteBlit blit;
    CSpriteBlit::prepare(blit, c, nullptr, false, 1);
    CLinearBitmap::drawSprite(b, blit, 0, 0, b.bounds());
    for (int32_t y = 0; y < b.height; ++y) {
      for (int32_t x = 0; x < b.width; ++x) {
        const uint8_t* p = b.pixel(x, y);
        ASSERT_EQ(p[0], 30) << scale << " at " << x << "," << y;
        ASSERT_EQ(p[1], 20);
        ASSERT_EQ(p[2], 10);
      }
    }
  }
}

TEST(CImageLayerDataTest, FindScaledGivesWhatGetScaledHasWithoutMakingACopy) {
  CImageLayerData layer;
  setRaw(layer, std::vector<uint8_t>(4 * 3 * 4, 200), 4, 3, 4);
  const CImageLayerData* found = &layer;
  EXPECT_FALSE(layer.findScaled(2.0, found)) << "none made yet";
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(layer.findScaled(2.0, found)) << "looking made none";
  const CImageLayerData* copy = layer.getScaled(2.0);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(layer.findScaled(2.0, found));
  EXPECT_EQ(found, copy);
  EXPECT_FALSE(layer.findScaled(3.0, found)) << "one copy per scale";
  // Scales getScaled refuses at once.
  for (double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    found = &layer;
    EXPECT_TRUE(layer.findScaled(bad, found)) << bad;
    EXPECT_EQ(found, nullptr) << bad;
  }
  // A copy that could not be made is found as null.
  CImageLayerData broken;
  broken.width = broken.height = 4;
  broken.pixels.setLength(15);
  EXPECT_FALSE(broken.findScaled(2.0, found));
  EXPECT_EQ(broken.getScaled(2.0), nullptr);
  found = &layer;
  EXPECT_TRUE(broken.findScaled(2.0, found));
  EXPECT_EQ(found, nullptr);
  // An encoded layer is its own copy.
  ASSERT_EQ(layer.encode(), nullptr);
  EXPECT_TRUE(layer.findScaled(5.0, found));
  EXPECT_EQ(found, &layer);
}

TEST(CImageLayerDataTest, ShrinkingAveragesAndEnlargingInterpolates) {
  // Grey columns 0 and 200 alternating: halving gives 100 everywhere.
  std::vector<uint8_t> raw;
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      raw.push_back(x % 2 == 0 ? 0 : 200);
      raw.push_back(255);
    }
  }
  CImageLayerData layer;
  setRaw(layer, raw, 8, 4, 2);
  const CImageLayerData* half = layer.getScaled(0.5);
  ASSERT_NE(half, nullptr);
  ASSERT_EQ(half->width, 4);
  ASSERT_EQ(half->height, 2);
  CColor grey;
  grey.setLinear(255, 255, 255);
  CLinearBitmap b;
  ASSERT_EQ(b.resize(4, 2, true), nullptr);
  CSpriteBlit blit;
  CSpriteBlit::prepare(blit, half, &grey, false, 1);
  CLinearBitmap::drawSprite(b, blit, 0, 0, b.bounds());
  for (int32_t x = 0; x < 4; ++x)
    EXPECT_EQ(b.pixel(x, 1)[0], 100) << x;

  // A step 0 | 255 doubled: the columns next to the edge lie between.
  std::vector<uint8_t> step = {0, 255, 255, 255};
  CImageLayerData two;
  setRaw(two, step, 2, 1, 2);
  const CImageLayerData* wide = two.getScaled(2.0);
  ASSERT_NE(wide, nullptr);
  ASSERT_EQ(wide->width, 4);
  ASSERT_EQ(b.resize(4, 2, true), nullptr);
  CSpriteBlit::prepare(blit, wide, &grey, false, 1);
  CLinearBitmap::drawSprite(b, blit, 0, 0, b.bounds());
  EXPECT_EQ(b.pixel(0, 0)[0], 0);
  EXPECT_GT(b.pixel(1, 0)[0], 0);
  EXPECT_LT(b.pixel(1, 0)[0], b.pixel(2, 0)[0]);
  EXPECT_LT(b.pixel(2, 0)[0], 255);
  EXPECT_EQ(b.pixel(3, 0)[0], 255);
}

TEST(CImageLayerDataTest, GetScaledFromManyThreadsMakesOneCopy) {
  const std::vector<uint8_t> raw = randomRawPixels(120, 90, 4, 3);
  for (int round = 0; round < 5; ++round) {
    CImageLayerData layer;
    setRaw(layer, raw, 120, 90, 4);
    std::atomic<int> ready{0};
    std::vector<const CImageLayerData*> got(8, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        ready.fetch_add(1);
        while (ready.load() < 8) {
        }
        got[size_t(t)] = layer.getScaled(1.75);
      });
    }
    for (std::thread& t : threads)
      t.join();
    ASSERT_NE(got[0], nullptr);
    for (const CImageLayerData* p : got)
      EXPECT_EQ(p, got[0]);
  }
}

} // namespace
} // namespace orv

#include "Other/CFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "Core/CError.h"
#include "Other/ImageSetTestSupport.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::byteArray;
using test::bytesOf;

// A font of count images: image i has one layer unless it is listed empty.
void fillFont(CFont& font, int32_t count, std::vector<int32_t> empty = {}) {
  font.images.clear();
  for (int32_t i = 0; i < count; ++i) {
    CImage* image = font.images.addImage();
    if (std::find(empty.begin(), empty.end(), i) != empty.end())
      continue;
    CImageLayerData& d = image->addLayer()->data;
    d.width = 1;
    d.height = 1;
    d.advance = i;
    d.pixels.setLength(1);
    d.pixels[0] = 255;
  }
  font.ascent = 9;
  font.descent = 3;
  font.lineGap = 1;
  font.height = 13;
}

TEST(CFontTest, TypeIdAndStoredForm) {
  CFont font;
  EXPECT_EQ(font.typeId(), 1953394534u);
  fillFont(font, 3);
  const std::vector<uint8_t> bytes = bytesOf(font);
  ASSERT_GT(bytes.size(), 40u);
  uint32_t version = 0, setVersion = 0;
  std::memcpy(&version, &bytes[0], 4);
  std::memcpy(&setVersion, &bytes[4], 4);
  EXPECT_EQ(version, 1u);
  EXPECT_EQ(setVersion, 1u) << "then an image set";
  double metrics[4];
  std::memcpy(metrics, &bytes[bytes.size() - 32], 32);
  EXPECT_EQ(metrics[0], 9);  // ascent
  EXPECT_EQ(metrics[1], 3);  // descent
  EXPECT_EQ(metrics[2], 1);  // line gap
  EXPECT_EQ(metrics[3], 13); // height
  CFont back;
  ASSERT_EQ(back.loadMemory(byteArray(bytes)), nullptr);
  EXPECT_EQ(back.imageCount(), 3);
  EXPECT_EQ(back.ascent, 9);
  EXPECT_EQ(back.descent, 3);
  EXPECT_EQ(back.lineGap, 1);
  EXPECT_EQ(back.height, 13);
  EXPECT_EQ(bytesOf(back), bytes);
}

TEST(CFontTest, GlyphsAndTheMissingGlyph) {
  CFont full, small;
  fillFont(full, 256, {200});
  fillFont(small, 164);
  const CImage* mark = full.images.image(164);
  const struct {
    const CFont* font;
    uint32_t code;
    const CImage* glyph;
  } cases[] = {
      {&full, 65, full.images.image(65)},
      {&full, 31, nullptr},
      {&full, 0, nullptr},
      {&full, 32, full.images.image(32)},
      {&full, 256, mark},
      {&full, 0x20AC, mark},
      {&full, 200, mark}, // no layer
      {&small, 163, small.images.image(163)},
      {&small, 164, nullptr},
      {&small, 300, nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.font->glyph(c.code), c.glyph) << c.code;
}

TEST(CFontTest, BadFontsAreRefusedAndTheFontKeepsWhatItHeld) {
  CFont source;
  fillFont(source, 4);
  const std::vector<uint8_t> good = bytesOf(source);
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.end() - long(n)); };
  std::vector<uint8_t> version2 = good;
  version2[0] = 2;
  std::vector<uint8_t> nanMetric = good;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::memcpy(&nanMetric[good.size() - 8], &nan, 8);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"no metrics", cut(32), "four metrics are missing"},
      {"three metrics", cut(8), "four metrics are missing"},
      {"version 2", version2, "Unsupported font version 2"},
      {"NaN metric", nanMetric, "not numbers"},
      {"no image set", std::vector<uint8_t>(good.begin(), good.begin() + 4), "Premature end"},
  };
  for (const auto& c : cases) {
    CFont font;
    fillFont(font, 7);
    const std::vector<uint8_t> before = bytesOf(font);
    CError* err = font.loadMemory(byteArray(c.bytes));
    ASSERT_NE(err, nullptr) << c.what;
    EXPECT_NE(err->line(0).find(c.message), -1) << c.what << ": " << test::str(err->line(0));
    CError::release(err);
    EXPECT_EQ(bytesOf(font), before) << c.what;
  }
}

} // namespace
} // namespace orv

#include "Other/CSpriteRle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Other/SpriteTestSupport.h"

namespace orv {
namespace {

// Builds a sprite of width 4, height 1 from the words of one row.
std::vector<uint8_t> sprite(const std::vector<uint16_t>& row, int32_t pixelBytes, int32_t extraEnd = 0) {
  std::vector<uint8_t> out(12);
  const uint32_t one = 1;
  std::memcpy(&out[0], &one, 4);
  const uint32_t begin = 12;
  std::memcpy(&out[4], &begin, 4);
  for (uint16_t w : row) {
    out.push_back(uint8_t(w));
    out.push_back(uint8_t(w >> 8));
  }
  out.resize(out.size() + size_t(pixelBytes), 255);
  const uint32_t end = uint32_t(out.size()) + uint32_t(extraEnd);
  std::memcpy(&out[8], &end, 4);
  return out;
}

TEST(CSpriteRleTest, EncodesSpansBySkipAndOpacity) {
  // One row: transparent, two opaque, one partial, transparent, one opaque.
  const uint8_t alpha[] = {0, 255, 255, 90, 0, 255};
  CByteArray out;
  ASSERT_TRUE(CSpriteRle::encode(alpha, 6, 1, 1, out));
  const uint8_t expected[] = {1, 0, 0, 0,  12, 0, 0, 0,  28, 0, 0, 0,
                              1, 0, 2, 0x80, 255, 255,
                              0, 0, 1, 0,    90,
                              1, 0, 1, 0x80, 255};
  ASSERT_EQ(out.length(), int32_t(sizeof expected));
  EXPECT_EQ(std::memcmp(out.data(), expected, sizeof expected), 0);
  EXPECT_TRUE(CSpriteRle::isValid(out.data(), out.length(), 6, 1, 1));
}

TEST(CSpriteRleTest, LongRunsSplitIntoSpansAndSkipsIntoEmptySpans) {
  const int32_t w = 70000;
  std::vector<uint8_t> alpha(size_t(w), 0);
  alpha[size_t(w) - 1] = 255; // 69999 transparent pixels first
  CByteArray out;
  ASSERT_TRUE(CSpriteRle::encode(alpha.data(), w, 1, 1, out));
  EXPECT_TRUE(CSpriteRle::isValid(out.data(), out.length(), w, 1, 1));
  EXPECT_EQ(out.length(), 12 + 4 + 4 + 1);
  std::vector<uint8_t> full(40000, 255);
  ASSERT_TRUE(CSpriteRle::encode(full.data(), 40000, 1, 1, out));
  EXPECT_TRUE(CSpriteRle::isValid(out.data(), out.length(), 40000, 1, 1));
  EXPECT_EQ(out.length(), 12 + 4 + 32767 + 4 + 7233);
}

TEST(CSpriteRleTest, IsValidRefusesStreamsThatRunPastTheRowOrTheWidth) {
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool valid;
  } cases[] = {
      {"good", sprite({1, 2}, 2), true},
      {"opaque bit", sprite({0, 0x8004}, 4), true},
      {"empty span", sprite({4, 0}, 0), true},
      {"empty row", sprite({}, 0), true},
      {"span past the width", sprite({3, 2}, 2), false},
      {"skip past the width", sprite({5, 0}, 0), false},
      {"pixels past the row", sprite({0, 3}, 2), false},
      {"half a span header", sprite({0}, 0), false},
      {"row end past the data", sprite({1, 2}, 2, 1), false},
      {"bytes after the last row", [] { auto s = sprite({1, 1}, 1); s.push_back(0); return s; }(), false},
      {"header only", {1, 0, 0, 0}, false},
      {"wrong row count", [] { auto s = sprite({}, 0); s[0] = 2; return s; }(), false},
      {"empty", {}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CSpriteRle::isValid(c.bytes.data(), int64_t(c.bytes.size()), 4, 1, 1), c.valid) << c.what;
  }
}

TEST(CSpriteRleTest, RefusesBadSizesAndFormats) {
  CByteArray out;
  const uint8_t px[4] = {};
  EXPECT_FALSE(CSpriteRle::encode(px, 1, 1, 3, out));
  EXPECT_FALSE(CSpriteRle::encode(px, -1, 1, 1, out));
  EXPECT_FALSE(CSpriteRle::encode(nullptr, 1, 1, 1, out));
  EXPECT_EQ(CSpriteRle::maxEncodedSize(100000, 100000, 4), -1);
  EXPECT_TRUE(CSpriteRle::encode(nullptr, 0, 0, 4, out));
  EXPECT_TRUE(CSpriteRle::isValid(out.data(), out.length(), 0, 0, 4));
}

} // namespace
} // namespace orv

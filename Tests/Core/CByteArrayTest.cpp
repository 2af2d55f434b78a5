#include "Core/CByteArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Core/COrvMemAllocator.h"

namespace orv {
namespace {

void fill(CByteArray& a, uint8_t seed) {
  for (int32_t i = 0; i < a.length(); ++i)
    a[i] = uint8_t(seed + i);
}

bool holds(const CByteArray& a, uint8_t seed) {
  for (int32_t i = 0; i < a.length(); ++i) {
    if (a[i] != uint8_t(seed + i))
      return false;
  }
  return true;
}

TEST(CByteArrayTest, SetLengthSwitchesBetweenInlineAndExactBlocks) {
  CByteArray a;
  EXPECT_EQ(a.length(), 0);
  EXPECT_TRUE(a.isInline());
  a.setLength(10);
  EXPECT_TRUE(a.isInline());
  a.setLength(64);
  EXPECT_TRUE(a.isInline());
  a.setLength(65);
  EXPECT_FALSE(a.isInline());
  a.setLength(100);
  EXPECT_EQ(a.length(), 100);
  EXPECT_FALSE(a.isInline());
  EXPECT_GE(COrvMemAllocator::capacity(a.data()), 100u);
  fill(a, 1);
  EXPECT_TRUE(holds(a, 1));
  a.setLength(10); // back to the inline bytes, unlike CArray
  EXPECT_TRUE(a.isInline());
  EXPECT_EQ(a.length(), 10);
  a.setLength(5000);
  EXPECT_EQ(COrvMemAllocator::tagOf(a.data()), COrvMemAllocator::kLargeTag);
  EXPECT_EQ(COrvMemAllocator::capacity(a.data()), 5000u);
  a.setLength(-3);
  EXPECT_EQ(a.length(), 0);
  EXPECT_TRUE(a.isInline());
}

TEST(CByteArrayTest, CopyMoveAndAssign) {
  for (int32_t length : {0, 7, 64, 65, 300}) {
    CByteArray a;
    a.setLength(length);
    fill(a, 3);
    CByteArray copy(a);
    EXPECT_TRUE(copy == a);
    EXPECT_EQ(copy.isInline(), length <= 64);
    if (length > 0) {
      EXPECT_NE(copy.data(), a.data());
    }

    const uint8_t* block = a.data();
    const bool wasInline = a.isInline();
    CByteArray moved(static_cast<CByteArray&&>(a));
    EXPECT_EQ(moved.length(), length);
    EXPECT_TRUE(holds(moved, 3));
    EXPECT_EQ(a.length(), 0);
    EXPECT_TRUE(a.isInline());
    if (!wasInline) {
      EXPECT_EQ(moved.data(), block); // the block changes hands
    }

    CByteArray target;
    target.setLength(200);
    target = static_cast<CByteArray&&>(moved);
    EXPECT_EQ(target.length(), length);
    EXPECT_TRUE(holds(target, 3));
    target = copy;
    EXPECT_TRUE(target == copy);
  }
}

TEST(CByteArrayTest, AssignCopiesBytesIncludingFromItself) {
  CByteArray a;
  const char text[] = "0123456789";
  a.assign(text, 10);
  EXPECT_EQ(a.length(), 10);
  EXPECT_EQ(std::memcmp(a.data(), text, 10), 0);
  // A run of its own inline bytes.
  a.assign(a.data() + 2, 5);
  EXPECT_EQ(std::memcmp(a.data(), "23456", 5), 0);

  // A run of its own pool block, into the inline bytes and into a new block.
  CByteArray b;
  b.setLength(200);
  fill(b, 0);
  b.assign(b.data() + 10, 20);
  EXPECT_TRUE(b.isInline());
  EXPECT_TRUE(holds(b, 10));
  b.setLength(200);
  fill(b, 0);
  b.assign(b.data() + 50, 100);
  EXPECT_EQ(b.length(), 100);
  EXPECT_TRUE(holds(b, 50));
  b.assign(nullptr, 0);
  EXPECT_EQ(b.length(), 0);
}

} // namespace
} // namespace orv

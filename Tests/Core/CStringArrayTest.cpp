#include "Core/CStringArray.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "Core/CString.h"

namespace orv {
namespace {

CString wideAbc() {
  const uint32_t codes[] = {'a', 'b', 'c', 0};
  CString s;
  s.setWide(codes);
  return s;
}

TEST(CStringArrayTest, SetCountCreatesAndDeletesStrings) {
  CStringArray a;
  a.setCount(3);
  ASSERT_EQ(a.count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_NE(a[i], nullptr);
    EXPECT_TRUE(a[i]->isEmpty());
  }
  *a[0] = "kept";
  a.setCount(1);
  EXPECT_EQ(a.count(), 1);
  EXPECT_TRUE(*a[0] == "kept");
  a.setCount(0);
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.capacity(), 4);
}

TEST(CStringArrayTest, AddRemoveClear) {
  CStringArray a;
  CString* added = a.add(CString("a"));
  EXPECT_TRUE(*added == "a");
  a.add("b");
  a.addNew()->append("c");
  ASSERT_EQ(a.count(), 3);
  a.removeAt(0);
  ASSERT_EQ(a.count(), 2);
  EXPECT_TRUE(*a[0] == "b");
  EXPECT_TRUE(*a[1] == "c");
  // Copies are sized exactly, independent of the source's slack.
  CString grown;
  for (int i = 0; i < 40; ++i)
    grown.appendChar('x');
  CString* copy = a.add(grown);
  EXPECT_NE(copy, &grown);
  EXPECT_EQ(copy->capacity(), 41);
  a.clear();
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.capacity(), 4);
}

TEST(CStringArrayTest, IndexOfAcrossWidths) {
  CStringArray a;
  a.add("x");
  a.add(wideAbc());
  EXPECT_EQ(a.indexOf(CString("abc")), 1);
  EXPECT_EQ(a.indexOf("abc"), 1);
  EXPECT_EQ(a.indexOf(CString("ab")), -1);
  EXPECT_EQ(a.indexOf("abcd"), -1);
  EXPECT_EQ(a.indexOf(CString("x")), 0);
}

TEST(CStringArrayTest, CopyConstructionIsExactAndAssignmentGrows) {
  CStringArray a;
  for (int32_t i = 0; i < 9; ++i)
    a.add(CString::fromInt(i));
  EXPECT_EQ(a.capacity(), 12);

  CStringArray copy(a);
  EXPECT_EQ(copy.count(), 9);
  EXPECT_EQ(copy.capacity(), 9);
  for (int32_t i = 0; i < 9; ++i) {
    EXPECT_NE(copy[i], a[i]);
    EXPECT_TRUE(*copy[i] == *a[i]);
  }
  CStringArray small;
  small.add("one");
  CStringArray smallCopy(small);
  EXPECT_EQ(smallCopy.capacity(), 1);
  EXPECT_TRUE(smallCopy.isInline());

  small = a;
  EXPECT_EQ(small.count(), 9);
  EXPECT_EQ(small.capacity(), 12);
  EXPECT_TRUE(*small[8] == "8");
  small.assign(small);
  EXPECT_EQ(small.count(), 9);

  CStringArray moved(static_cast<CStringArray&&>(copy));
  EXPECT_EQ(moved.count(), 9);
  EXPECT_EQ(copy.count(), 0);
  moved = static_cast<CStringArray&&>(smallCopy);
  EXPECT_EQ(moved.count(), 1);
  EXPECT_TRUE(*moved[0] == "one");
}

} // namespace
} // namespace orv

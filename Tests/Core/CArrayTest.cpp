#include "Core/CArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Core/COrvMemAllocator.h"
#include "Core/CPtrArray.h"

namespace orv {
namespace {

bool isPoolBlock(const void* items, const void* array, size_t arraySize) {
  auto p = reinterpret_cast<uintptr_t>(items);
  auto a = reinterpret_cast<uintptr_t>(array);
  return items != nullptr && (p < a || p >= a + arraySize);
}

template <class A>
bool inPool(const A& a) {
  return isPoolBlock(a.items(), &a, sizeof a);
}

TEST(CArrayTest, GrowthRuleSequence) {
  const int32_t expected[] = {1, 2, 4, 7, 12, 20, 33, 54, 88, 144, 235, 382};
  int32_t c = 0;
  for (int32_t e : expected) {
    c = arrayGrowCapacity(c, c + 1);
    EXPECT_EQ(c, e);
  }
  // Growing to "at least n" walks the same sequence.
  EXPECT_EQ(arrayGrowCapacity(0, 10), 12);
  EXPECT_EQ(arrayGrowCapacity(7, 8), 12);
  EXPECT_EQ(arrayGrowCapacity(12, 13), 20);
  EXPECT_EQ(arrayGrowCapacity(20, 20), 20);
  EXPECT_EQ(arrayGrowCapacity(0, 0), 0);
  // Saturates rather than overflowing.
  EXPECT_EQ(arrayGrowCapacity(0, INT32_MAX), INT32_MAX);
}

TEST(CArrayTest, DefaultInlineCounts) {
  struct R16 { char b[16]; };
  struct R24 { char b[24]; };
  struct R32 { char b[32]; };
  struct R48 { char b[48]; };
  struct R56 { char b[56]; };
  struct R100 { char b[100]; };
  EXPECT_EQ(CArray<uint8_t>::kInlineCount, 64);
  EXPECT_EQ(CArray<int32_t>::kInlineCount, 16);
  EXPECT_EQ(CArray<void*>::kInlineCount, 8);
  EXPECT_EQ(CArray<double>::kInlineCount, 8);
  EXPECT_EQ(CArray<R16>::kInlineCount, 4);
  EXPECT_EQ(CArray<R24>::kInlineCount, 2);
  EXPECT_EQ(CArray<R32>::kInlineCount, 2);
  EXPECT_EQ(CArray<R48>::kInlineCount, 1);
  EXPECT_EQ(CArray<R56>::kInlineCount, 1);
  EXPECT_EQ(CArray<R100>::kInlineCount, 1);
  EXPECT_EQ((CArray<int32_t, 3>::kInlineCount), 3);
}

TEST(CArrayTest, NewArrayHasNoStorage) {
  CArray<void*> a;
  EXPECT_EQ(a.capacity(), 0);
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.items(), nullptr);
  EXPECT_FALSE(a.isInline());
}

TEST(CArrayTest, AppendingPointersMovesToPoolAtTwelve) {
  CArray<void*> a;
  std::vector<int> targets(13);
  const int32_t capacities[] = {1, 2, 4, 4, 7, 7, 7, 12, 12, 12, 12, 12, 20};
  for (int i = 0; i < 13; ++i) {
    void*& slot = a.add(&targets[i]);
    EXPECT_EQ(&slot, &a[i]);
    EXPECT_EQ(a.count(), i + 1);
    EXPECT_EQ(a.capacity(), capacities[i]) << "after " << i + 1;
    EXPECT_EQ(a.isInline(), capacities[i] <= 8) << "after " << i + 1;
    if (a.capacity() == 12) {
      EXPECT_EQ(COrvMemAllocator::capacity(a.items()), 96u);
    }
  }
  EXPECT_TRUE(inPool(a));
  for (int i = 0; i < 13; ++i)
    EXPECT_EQ(a[i], &targets[i]);
}

TEST(CArrayTest, SetCountGrowsByRuleAndNeverShrinksStorage) {
  CArray<void*> a;
  a.setCount(10);
  EXPECT_EQ(a.count(), 10);
  EXPECT_EQ(a.capacity(), 12);
  EXPECT_TRUE(inPool(a));
  void* block = a.items();
  a.setCount(1);
  EXPECT_EQ(a.count(), 1);
  EXPECT_EQ(a.capacity(), 12);
  EXPECT_EQ(a.items(), block);
}

TEST(CArrayTest, Int32ArrayStaysInlineThroughTwelveAndNeverReturns) {
  CArray<int32_t> a;
  for (int32_t i = 0; i < 12; ++i)
    a.add(i * 7);
  EXPECT_EQ(a.capacity(), 12);
  EXPECT_TRUE(a.isInline());
  a.add(12 * 7);
  EXPECT_EQ(a.capacity(), 20);
  EXPECT_TRUE(inPool(a));
  for (int32_t i = 0; i < 13; ++i)
    EXPECT_EQ(a[i], i * 7);

  a.setCount(4);
  a.setCapacity(4);
  EXPECT_EQ(a.capacity(), 4);
  EXPECT_FALSE(a.isInline());
  EXPECT_TRUE(inPool(a));
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(a[i], i * 7);
}

TEST(CArrayTest, SetCapacityInlineThenPool) {
  CArray<void*> a;
  a.setCapacity(5);
  EXPECT_TRUE(a.isInline());
  EXPECT_EQ(a.capacity(), 5);
  int x[5];
  for (int i = 0; i < 5; ++i)
    a.add(&x[i]);
  EXPECT_EQ(a.capacity(), 5);
  a.setCapacity(9);
  EXPECT_EQ(a.capacity(), 9);
  EXPECT_TRUE(inPool(a));
  EXPECT_GE(COrvMemAllocator::capacity(a.items()), 72u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(a[i], &x[i]);
  // A capacity above the inline count from the start goes straight to a block.
  CArray<void*> b;
  b.setCapacity(9);
  EXPECT_TRUE(inPool(b));
}

TEST(CArrayTest, InsertRemoveIndexOf) {
  CArray<int32_t> a;
  for (int32_t v : {1, 2, 4, 5})
    a.add(v);
  a.insertAt(2, 3);
  a.insertAt(0, 0);
  a.insertAt(a.count(), 6);
  ASSERT_EQ(a.count(), 7);
  for (int32_t i = 0; i < 7; ++i)
    EXPECT_EQ(a[i], i);
  a.removeAt(0);
  a.removeAt(5);
  a.removeAt(2);
  ASSERT_EQ(a.count(), 4);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[1], 2);
  EXPECT_EQ(a[2], 4);
  EXPECT_EQ(a[3], 5);
  EXPECT_EQ(a.indexOf(4), 2);
  EXPECT_EQ(a.indexOf(3), -1);
  a.clear();
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.capacity(), 7);
}

TEST(CArrayTest, AddingOwnElementWhileGrowing) {
  // The storage moves during these appends; the value must be read first.
  CArray<int64_t, 2> a;
  a.add(41);
  a.add(42);
  for (int i = 0; i < 40; ++i) {
    a.add(a[a.count() - 1]);
    a.insertAt(0, a[a.count() - 1]);
  }
  ASSERT_EQ(a.count(), 82);
  for (int32_t i = 0; i < a.count(); ++i)
    EXPECT_EQ(a[i], i == 40 ? 41 : 42) << i;
}

TEST(CArrayTest, CopyAndMove) {
  CArray<int32_t> pooled;
  for (int32_t i = 0; i < 30; ++i)
    pooled.add(i);
  CArray<int32_t> copy(pooled);
  EXPECT_EQ(copy.count(), 30);
  EXPECT_EQ(copy.capacity(), 30); // exactly the count
  EXPECT_NE(copy.items(), pooled.items());
  for (int32_t i = 0; i < 30; ++i)
    EXPECT_EQ(copy[i], i);

  CArray<int32_t> small;
  small.add(5);
  small = pooled; // assignment grows by the rule
  EXPECT_EQ(small.count(), 30);
  EXPECT_EQ(small.capacity(), 33);
  small = small;
  EXPECT_EQ(small.count(), 30);

  int32_t* block = pooled.items();
  CArray<int32_t> moved(std::move(pooled));
  EXPECT_EQ(moved.items(), block);
  EXPECT_EQ(moved.count(), 30);
  EXPECT_EQ(pooled.count(), 0);
  EXPECT_EQ(pooled.items(), nullptr);

  CArray<int32_t> inl;
  inl.add(1);
  inl.add(2);
  CArray<int32_t> inlMoved(std::move(inl));
  EXPECT_TRUE(inlMoved.isInline());
  EXPECT_EQ(inlMoved.count(), 2);
  EXPECT_EQ(inlMoved[1], 2);

  moved = std::move(inlMoved);
  EXPECT_TRUE(moved.isInline());
  EXPECT_EQ(moved.count(), 2);
  EXPECT_EQ(moved[0], 1);

  CArray<int32_t> empty;
  CArray<int32_t> emptyCopy(empty);
  EXPECT_EQ(emptyCopy.items(), nullptr);
}

// An element that knows its own address: byte-moving it would be caught.
struct CTracked {
  static int live;
  CTracked* self;
  int value;
  CTracked() : self(this), value(-1) { ++live; }
  explicit CTracked(int v) : self(this), value(v) { ++live; }
  CTracked(const CTracked& o) : self(this), value(o.check()) { ++live; }
  CTracked(CTracked&& o) noexcept : self(this), value(o.check()) {
    o.value = -2;
    ++live;
  }
  CTracked& operator=(const CTracked& o) {
    check();
    value = o.check();
    return *this;
  }
  CTracked& operator=(CTracked&& o) noexcept {
    check();
    value = o.check();
    o.value = -2;
    return *this;
  }
  ~CTracked() {
    check();
    self = nullptr;
    --live;
  }
  int check() const {
    EXPECT_EQ(self, this);
    return value;
  }
  bool operator==(const CTracked& o) const { return value == o.value; }
};
int CTracked::live = 0;

TEST(CArrayTest, NonTrivialElementsKeepTheirLifetime) {
  {
    CArray<CTracked> a;
    EXPECT_EQ(a.kInlineCount, 4);
    for (int i = 0; i < 50; ++i)
      a.add(CTracked(i));
    EXPECT_EQ(CTracked::live, 50);
    a.insertAt(10, CTracked(1000));
    a.removeAt(0);
    EXPECT_EQ(CTracked::live, 50);
    EXPECT_EQ(a[9].check(), 1000);
    EXPECT_EQ(a[0].check(), 1);
    EXPECT_EQ(a.indexOf(CTracked(1000)), 9);

    a.setCount(60);
    EXPECT_EQ(CTracked::live, 60);
    EXPECT_EQ(a[59].check(), -1);
    a.setCount(20);
    EXPECT_EQ(CTracked::live, 20);
    a.setCapacity(20);
    a.setCapacity(100);
    EXPECT_EQ(CTracked::live, 20);

    CArray<CTracked> copy(a);
    EXPECT_EQ(CTracked::live, 40);
    CArray<CTracked> moved(std::move(copy));
    EXPECT_EQ(CTracked::live, 40);
    CArray<CTracked> inl;
    inl.add(CTracked(7));
    moved = std::move(inl);
    EXPECT_EQ(CTracked::live, 21);
    EXPECT_EQ(moved[0].check(), 7);
    moved = a;
    EXPECT_EQ(CTracked::live, 40);
    for (int32_t i = 0; i < 20; ++i)
      EXPECT_EQ(moved[i].check(), a[i].check());
    a.clear();
    EXPECT_EQ(CTracked::live, 20);
  }
  EXPECT_EQ(CTracked::live, 0);
}

// Owned elements: a polymorphic hierarchy and a plain record.
struct CShape : COrvMemAllocator {
  static int live;
  CShape() { ++live; }
  virtual ~CShape() { --live; }
};
int CShape::live = 0;
struct CSquare : CShape {
  static int live;
  int64_t side[4] = {};
  CSquare() { ++live; }
  ~CSquare() override { --live; }
};
int CSquare::live = 0;

struct CRecord {
  static int live;
  int32_t a;
  double b;
  CRecord() : a(0), b(0) { ++live; }
  CRecord(const CRecord& o) : a(o.a), b(o.b) { ++live; }
  ~CRecord() { --live; }
};
int CRecord::live = 0;

TEST(CPtrArrayTest, DeletesPolymorphicElementsThroughVirtualDestructor) {
  {
    CPtrArray<CShape> a;
    a.add(new CSquare);
    a.addNew();
    a.add(nullptr);
    a.add(new CSquare);
    EXPECT_EQ(CShape::live, 3);
    EXPECT_EQ(CSquare::live, 2);
    a.removeAt(0);
    EXPECT_EQ(CSquare::live, 1);
    EXPECT_EQ(a.count(), 3);
    EXPECT_EQ(a[1], nullptr);
    // Growing leaves null slots for the owner to fill.
    a.setCount(6);
    EXPECT_EQ(a[5], nullptr);
    EXPECT_EQ(CShape::live, 2);
    a.setCount(2);
    EXPECT_EQ(CSquare::live, 0);
    EXPECT_EQ(CShape::live, 1);
    CShape* kept = a.takeAt(0);
    EXPECT_EQ(a.count(), 1);
    deleteOwned(kept);
    a.add(new CSquare);
  }
  EXPECT_EQ(CShape::live, 0);
  EXPECT_EQ(CSquare::live, 0);
}

TEST(CPtrArrayTest, PlainRecordsGrowShrinkCopy) {
  {
    CPtrArray<CRecord> a;
    a.setCount(3);
    EXPECT_EQ(CRecord::live, 3);
    EXPECT_EQ(a[2]->a, 0); // new records are zeroed
    a[0]->a = 10;
    a[1]->a = 11;
    a[2]->a = 12;
    CRecord* inserted = a.insertNew(1);
    inserted->a = 99;
    EXPECT_EQ(a[1], inserted);
    EXPECT_EQ(a[2]->a, 11);
    for (int i = 0; i < 10; ++i)
      a.addNew()->a = 100 + i;
    EXPECT_EQ(CRecord::live, 14);

    CPtrArray<CRecord> copy(a);
    EXPECT_EQ(copy.capacity(), 14);
    EXPECT_EQ(CRecord::live, 28);
    EXPECT_NE(copy[0], a[0]);
    EXPECT_EQ(copy[1]->a, 99);

    a.destroyRange(a.count(), 10);
    a.setCount(10); // the slots are already gone; only count changes
    EXPECT_EQ(CRecord::live, 24);
    a.clear();
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(CRecord::live, 14);

    a = copy;
    EXPECT_EQ(a.capacity(), 20);
    EXPECT_EQ(CRecord::live, 28);
    CPtrArray<CRecord> moved(std::move(copy));
    EXPECT_EQ(CRecord::live, 28);
    EXPECT_EQ(copy.count(), 0);
    a = std::move(moved);
    EXPECT_EQ(CRecord::live, 14);
  }
  EXPECT_EQ(CRecord::live, 0);
}

} // namespace
} // namespace orv

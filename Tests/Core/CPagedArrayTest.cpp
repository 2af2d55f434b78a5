#include "Core/CPagedArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Core/COrvMemAllocator.h"

namespace orv {
namespace {

struct CTimerNode {
  double timeLeft;
  int32_t* flag;
  CTimerNode* next;
};
static_assert(sizeof(CTimerNode) == 24);

struct CSubscriber {
  char bytes[48];
  CSubscriber* next;
};
static_assert(sizeof(CSubscriber) == 56);

TEST(CPagedArrayTest, ResizeAddsAndFreesWholePages) {
  CPagedArray<CTimerNode, 32> a;
  EXPECT_EQ(a.capacity(), 0);
  EXPECT_EQ(a.pageCount(), 0);

  a.resize(1);
  EXPECT_EQ(a.capacity(), 32);
  EXPECT_EQ(a.pageCount(), 1);

  a.resize(33);
  EXPECT_EQ(a.capacity(), 64);
  EXPECT_EQ(a.pageCount(), 2);
  CTimerNode* const page0 = &a[0];
  CTimerNode* const page1 = &a[32];
  EXPECT_EQ(&a[31], page0 + 31);
  EXPECT_EQ(&a[63], page1 + 31);

  a.resize(64);
  EXPECT_EQ(a.capacity(), 64);
  EXPECT_EQ(a.pageCount(), 2);
  EXPECT_EQ(&a[0], page0);
  EXPECT_EQ(&a[32], page1);

  const int32_t tableCapacity = a.pageTable().capacity();
  const void* tableStorage = a.pageTable().items();
  a.resize(0);
  EXPECT_EQ(a.capacity(), 0);
  EXPECT_EQ(a.pageCount(), 0);
  EXPECT_EQ(a.pageTable().capacity(), tableCapacity);
  EXPECT_EQ(a.pageTable().items(), tableStorage);

  // Pages that stay keep their contents when the array shrinks.
  a.resize(96);
  for (int32_t i = 0; i < 96; ++i)
    a[i].timeLeft = i;
  a.resize(40);
  EXPECT_EQ(a.capacity(), 64);
  for (int32_t i = 0; i < 64; ++i)
    EXPECT_EQ(a[i].timeLeft, i);
}

TEST(CPagedArrayTest, ElementsNeverMoveWhileGrowing) {
  CPagedArray<CTimerNode, 32> a;
  std::vector<CTimerNode*> addresses;
  for (int page = 0; page < 20; ++page) {
    a.resize(a.capacity() + 1);
    ASSERT_EQ(a.pageCount(), page + 1);
    ASSERT_EQ(a.capacity(), (page + 1) * 32);
    // The page table stays inline through seven pages and moves to a pool
    // block of 12 pointers with the eighth.
    if (page < 7) {
      EXPECT_TRUE(a.pageTable().isInline());
    } else if (page < 12) {
      EXPECT_FALSE(a.pageTable().isInline());
      EXPECT_EQ(a.pageTable().capacity(), 12);
      EXPECT_EQ(COrvMemAllocator::capacity(a.pageTable().items()), 96u);
    } else {
      EXPECT_EQ(a.pageTable().capacity(), 20);
    }
    for (int32_t i = page * 32; i < a.capacity(); ++i) {
      a[i].timeLeft = double(i);
      addresses.push_back(&a[i]);
    }
    for (int32_t i = 0; i < a.capacity(); ++i) {
      ASSERT_EQ(&a[i], addresses[i]) << "element " << i << " moved at page " << page;
      ASSERT_EQ(a[i].timeLeft, double(i));
    }
  }
}

// A node pool as the library's users build it: a free list threaded through
// the slots, one page added whenever it runs dry.
template <class T, int P>
struct CNodePool {
  CPagedArray<T, P> nodes;
  T* freeList = nullptr;

  T* take() {
    if (freeList == nullptr) {
      const int32_t first = nodes.capacity();
      nodes.resize(first + 1);
      for (int32_t i = nodes.capacity() - 1; i >= first; --i) {
        nodes[i].next = freeList;
        freeList = &nodes[i];
      }
    }
    T* n = freeList;
    freeList = n->next;
    return n;
  }
  void give(T* n) {
    n->next = freeList;
    freeList = n;
  }
};

TEST(CPagedArrayTest, NodePoolGrowsOnePageAtATime) {
  CNodePool<CTimerNode, 32> timers;
  CTimerNode* first = timers.take();
  EXPECT_EQ(timers.nodes.capacity(), 32);
  // 768 bytes: a pooled block.
  EXPECT_NE(COrvMemAllocator::tagOf(&timers.nodes[0]), COrvMemAllocator::kLargeTag);
  EXPECT_EQ(COrvMemAllocator::capacity(&timers.nodes[0]), 768u);
  std::vector<CTimerNode*> taken{first};
  for (int i = 1; i < 32; ++i)
    taken.push_back(timers.take());
  EXPECT_EQ(timers.nodes.capacity(), 32);
  taken.push_back(timers.take());
  EXPECT_EQ(timers.nodes.capacity(), 64);
  EXPECT_EQ(taken[0], first);
  timers.give(taken[5]);
  EXPECT_EQ(timers.take(), taken[5]);

  CNodePool<CSubscriber, 256> subscribers;
  subscribers.take();
  EXPECT_EQ(subscribers.nodes.capacity(), 256);
  // 14336 bytes: a large block.
  EXPECT_EQ(COrvMemAllocator::tagOf(&subscribers.nodes[0]), COrvMemAllocator::kLargeTag);
  EXPECT_EQ(COrvMemAllocator::capacity(&subscribers.nodes[0]), 14336u);
}

TEST(CPagedArrayTest, ResizeGuardsExtremeArguments) {
  CPagedArray<int32_t, 32> a;
  a.resize(-5);
  EXPECT_EQ(a.capacity(), 0);
  a.resize(5);
  a.resize(-1);
  EXPECT_EQ(a.capacity(), 0);
  EXPECT_EQ(a.pageCount(), 0);
}

} // namespace
} // namespace orv

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "Core/COrvMemAllocator.h"

namespace orv {
namespace {

TEST(COrvMemAllocatorFrontTest, BlocksFreedUnderAFrontServeItsNextAllocations) {
  COrvMemAllocator::CFront front;
  std::vector<void*> first;
  {
    COrvMemAllocator::CFrontScope scope(&front);
    for (int i = 0; i < 100; ++i)
      first.push_back(COrvMemAllocator::allocate(48));
    for (void* p : first)
      COrvMemAllocator::free(p);
    EXPECT_EQ(front.blockCount(), 100);
    // The same blocks come back, newest first, and leave the front.
    for (int i = 99; i >= 0; --i)
      EXPECT_EQ(COrvMemAllocator::allocate(40), first[size_t(i)]);
    EXPECT_EQ(front.blockCount(), 0);
    for (void* p : first)
      COrvMemAllocator::free(p);
  }
  // Without the scope the front is left alone.
  void* outside = COrvMemAllocator::allocate(48);
  COrvMemAllocator::free(outside);
  EXPECT_EQ(front.blockCount(), 100);
  EXPECT_EQ(COrvMemAllocator::currentFront(), nullptr);
}

TEST(COrvMemAllocatorFrontTest, ClassesStayApartAndLargeBlocksBypassTheFront) {
  COrvMemAllocator::CFront front;
  COrvMemAllocator::CFrontScope scope(&front);
  void* small = COrvMemAllocator::allocate(16);
  void* big = COrvMemAllocator::allocate(4000);
  void* large = COrvMemAllocator::allocate(10000);
  COrvMemAllocator::free(small);
  COrvMemAllocator::free(big);
  COrvMemAllocator::free(large);
  EXPECT_EQ(front.blockCount(), 2);
  EXPECT_EQ(COrvMemAllocator::allocate(3990), big);
  EXPECT_EQ(COrvMemAllocator::allocate(1), small);
  COrvMemAllocator::free(small);
  COrvMemAllocator::free(big);
}

TEST(COrvMemAllocatorFrontTest, ScopesNestAndAreOwnedByTheirThread) {
  COrvMemAllocator::CFront outer;
  COrvMemAllocator::CFront inner;
  COrvMemAllocator::CFrontScope a(&outer);
  {
    COrvMemAllocator::CFrontScope b(&inner);
    EXPECT_EQ(COrvMemAllocator::currentFront(), &inner);
    std::thread([] { EXPECT_EQ(COrvMemAllocator::currentFront(), nullptr); }).join();
  }
  EXPECT_EQ(COrvMemAllocator::currentFront(), &outer);
}

// Chains of nested scopes, null ones among them: each level sees its own
// front, each end restores the one before, and the outermost end leaves none.
TEST(COrvMemAllocatorFrontTest, NestedScopesWithNullFrontsRestoreEachLevel) {
  COrvMemAllocator::CFront a;
  COrvMemAllocator::CFront b;
  using F = COrvMemAllocator::CFront*;
  const std::vector<std::vector<F>> chains = {
      {nullptr, &a},       {&a, nullptr, &b},    {nullptr, nullptr, &a}, {&a, nullptr, nullptr, &b},
      {&a, &b, nullptr},   {nullptr, &a, nullptr, &b, nullptr},
  };
  for (size_t c = 0; c < chains.size(); ++c) {
    SCOPED_TRACE(c);
    const std::vector<F>& chain = chains[c];
    std::function<void(size_t)> nest = [&](size_t level) {
      if (level == chain.size())
        return;
      COrvMemAllocator::CFrontScope scope(chain[level]);
      EXPECT_EQ(COrvMemAllocator::currentFront(), chain[level]);
      nest(level + 1);
      EXPECT_EQ(COrvMemAllocator::currentFront(), chain[level]);
    };
    nest(0);
    EXPECT_EQ(COrvMemAllocator::currentFront(), nullptr);
  }
  // Blocks freed after the chains go to the shared lists, not to a front.
  void* block = COrvMemAllocator::allocate(48);
  COrvMemAllocator::free(block);
  EXPECT_EQ(a.blockCount() + b.blockCount(), 0);
}

TEST(COrvMemAllocatorFrontTest, ADestroyedFrontGivesItsBlocksBack) {
  void* block = nullptr;
  {
    COrvMemAllocator::CFront front;
    COrvMemAllocator::CFrontScope scope(&front);
    block = COrvMemAllocator::allocate(272);
    COrvMemAllocator::free(block);
    EXPECT_EQ(front.blockCount(), 1);
  }
  // Back on the shared list of its class: the next allocation there finds it.
  void* again = COrvMemAllocator::allocate(272);
  EXPECT_EQ(again, block);
  COrvMemAllocator::free(again);
}

} // namespace
} // namespace orv

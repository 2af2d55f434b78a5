// Values per thread in slots: each thread finds its own value, a slot is
// held only between take and giveBack, and threads that share a window
// spill into other slots and still find their own.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/CThreadSlots.h"

namespace orv::plat {
namespace {

// Starts count threads that each take a slot, store their index, wait until
// all hold theirs, check that each still finds its own, and give it back.
template <int kSlots>
void expectOwnValues(CThreadSlots<int, kSlots>& slots, int count) {
  std::atomic<int> holding{0};
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < count; ++t)
    threads.emplace_back([&, t] {
      slots.take() = t + 1;
      holding.fetch_add(1);
      while (holding.load() < count)
        std::this_thread::yield();
      const int* mine = slots.find();
      if (mine == nullptr || *mine != t + 1 || &slots.take() != mine)
        mismatches.fetch_add(1);
      // Wait for every check before any slot is given back.
      holding.fetch_add(1);
      while (holding.load() < 2 * count)
        std::this_thread::yield();
      // Half give back by value (no search), spilled slots among them.
      if (t % 2 == 0)
        slots.giveBack();
      else
        slots.giveBack(&slots.take());
      if (slots.find() != nullptr)
        mismatches.fetch_add(1);
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(slots.heldCount(), 0);
}

TEST(CThreadSlotsTest, ASlotIsHeldFromTakeToGiveBackAndStartsEmpty) {
  static constinit CThreadSlots<int> slots{};
  EXPECT_EQ(slots.find(), nullptr);
  slots.giveBack(); // without a slot: nothing
  EXPECT_EQ(slots.heldCount(), 0);
  EXPECT_EQ(slots.take(), 0);
  slots.take() = 7;
  ASSERT_NE(slots.find(), nullptr);
  EXPECT_EQ(*slots.find(), 7);
  EXPECT_EQ(slots.heldCount(), 1);
  // Another thread sees none of it.
  std::thread([&] {
    EXPECT_EQ(slots.find(), nullptr);
    EXPECT_EQ(slots.take(), 0);
    slots.giveBack();
  }).join();
  EXPECT_EQ(*slots.find(), 7);
  slots.giveBack();
  EXPECT_EQ(slots.find(), nullptr);
  EXPECT_EQ(slots.heldCount(), 0);
  // A slot taken again starts empty.
  EXPECT_EQ(slots.take(), 0);
  slots.giveBack();
  // A slot that claimFree gave goes back by its value.
  int* claimed = &slots.claimFree();
  *claimed = 5;
  EXPECT_EQ(slots.find(), claimed);
  slots.giveBack(claimed);
  EXPECT_EQ(slots.find(), nullptr);
  EXPECT_EQ(slots.heldCount(), 0);
}

TEST(CThreadSlotsTest, ThreadsAtOnceEachFindTheirOwnValue) {
  static constinit CThreadSlots<int> slots{};
  expectOwnValues(slots, 32);
}

TEST(CThreadSlotsTest, ThreadsThatFillTheTableSpillPastTheirWindowsAndFindTheirOwn) {
  // 16 slots, 16 threads: windows of 8 overlap, so most threads spill.
  static constinit CThreadSlots<int, 16> slots{};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    expectOwnValues(slots, 16);
  }
  // After the spilled slots are back, one thread still finds its value.
  slots.take() = 3;
  EXPECT_EQ(*slots.find(), 3);
  slots.giveBack();
  EXPECT_EQ(slots.heldCount(), 0);
}

} // namespace
} // namespace orv::plat

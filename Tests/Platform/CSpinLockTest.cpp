#include "Platform/CSpinLock.h"
#include "Platform/CSpinLockGuard.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orv::plat {
namespace {

TEST(CSpinLock, TryLockIsExclusive) {
  CSpinLock lock;
  EXPECT_FALSE(lock.isLocked());
  EXPECT_TRUE(lock.tryLock());
  EXPECT_TRUE(lock.isLocked());
  EXPECT_FALSE(lock.tryLock());
  lock.unlock();
  EXPECT_FALSE(lock.isLocked());
  {
    CSpinLockGuard guard(lock);
    EXPECT_FALSE(lock.tryLock());
  }
  EXPECT_TRUE(lock.tryLock());
  lock.unlock();
}

// A plain counter behind the lock: lost updates (or, under ThreadSanitizer, a
// race report) show a lock that does not exclude or does not order.
TEST(CSpinLock, GuardsAPlainCounter) {
  constexpr int kThreads = 8, kRounds = 20000;
  CSpinLock lock;
  uint64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        if (t % 2) {
          while (!lock.tryLock()) {
          }
          ++counter;
          lock.unlock();
        } else {
          CSpinLockGuard guard(lock);
          ++counter;
        }
      }
    });
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(counter, uint64_t(kThreads) * kRounds);
}

} // namespace
} // namespace orv::plat

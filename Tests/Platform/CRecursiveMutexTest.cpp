#include "Platform/CRecursiveMutex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace orv::plat {
namespace {

// Whether another thread gets the mutex without waiting, released again.
bool otherThreadTakes(CRecursiveMutex& mutex) {
  bool taken = false;
  std::thread other([&] {
    taken = mutex.tryLock();
    if (taken)
      mutex.unlock();
  });
  other.join();
  return taken;
}

TEST(CRecursiveMutex, TryLockTakesAFreeOrOwnMutexAndRefusesAnotherThreads) {
  CRecursiveMutex mutex;
  EXPECT_TRUE(otherThreadTakes(mutex));

  ASSERT_TRUE(mutex.tryLock());
  // The owner again, by either call.
  ASSERT_TRUE(mutex.tryLock());
  mutex.lock();
  EXPECT_FALSE(otherThreadTakes(mutex));
  mutex.unlock();
  mutex.unlock();
  // One level is still held.
  EXPECT_FALSE(otherThreadTakes(mutex));
  mutex.unlock();
  EXPECT_TRUE(otherThreadTakes(mutex));

  {
    std::unique_lock<CRecursiveMutex> lock(mutex, std::try_to_lock);
    EXPECT_TRUE(lock.owns_lock());
    EXPECT_FALSE(otherThreadTakes(mutex));
  }
  EXPECT_TRUE(otherThreadTakes(mutex));
}

// A plain counter behind the mutex, taken by lock and by tryLock loops with
// nested levels: lost updates (or, under ThreadSanitizer, a race report)
// show a mutex that does not exclude or does not order.
TEST(CRecursiveMutex, GuardsAPlainCounterThroughLockAndTryLock) {
  constexpr int kThreads = 6, kRounds = 5000;
  CRecursiveMutex mutex;
  uint64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        if (t % 2) {
          while (!mutex.tryLock())
            std::this_thread::yield();
        } else {
          mutex.lock();
        }
        ASSERT_TRUE(mutex.tryLock());
        ++counter;
        mutex.unlock();
        mutex.unlock();
      }
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(counter, uint64_t(kThreads) * kRounds);
}

} // namespace
} // namespace orv::plat

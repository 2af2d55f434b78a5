#include "Platform/CClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace orv::plat {
namespace {

uint64_t gVirtualNow = 0;
uint64_t virtualClock() {
  return gVirtualNow;
}

TEST(CClock, SystemClockIsMonotonic) {
  uint64_t last = CClock::nowNanos();
  for (int i = 0; i < 1000; ++i) {
    const uint64_t now = CClock::nowNanos();
    ASSERT_GE(now, last);
    last = now;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(CClock::nowNanos() - last, 4000000u);
}

TEST(CClock, VirtualClockReplacesAndRestores) {
  EXPECT_EQ(CClock::setSource(&virtualClock), nullptr);
  gVirtualNow = 2500000000u;
  EXPECT_EQ(CClock::nowNanos(), 2500000000u);
  EXPECT_DOUBLE_EQ(CClock::nowSeconds(), 2.5);
  gVirtualNow += 1;
  EXPECT_EQ(CClock::nowNanos(), 2500000001u);

  EXPECT_EQ(CClock::setSource(nullptr), &virtualClock);
  const uint64_t before = CClock::systemNanos();
  const uint64_t now = CClock::nowNanos();
  EXPECT_GE(now, before);
  EXPECT_LE(now - before, 1000000000u);
}

} // namespace
} // namespace orv::plat

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "Audio/CAudioBufferPool.h"
#include "Audio/Processes/CDSPModInterpDelay.h"
#include "Support/CAllocationWatch.h"

namespace orv {
namespace {

constexpr int32_t kPage = 1024;
constexpr int32_t kGlide = 1764;

// The glide smoother written out from its definition.
struct Smoother {
  explicit Smoother(double start, int32_t glide) {
    const double m[7] = {0.44381561492100285, 0.6244816139092838,  0.7996277572864281, 1.100581953619033,
                         0.15540522593337017, 0.32187821863130595, 1.4207003831259553};
    for (int i = 0; i < 7; ++i) {
      const double w = std::min(2 * std::numbers::pi * m[i] / glide, std::numbers::pi);
      const double c = std::cos(w);
      k[i] = c - 1 + std::sqrt((2 - c) * (2 - c) - 1);
    }
    s1 = s2 = s3 = s4 = start;
  }
  double step(double x) {
    s1 = s1 + k[0] * (x - s1) + k[4] * (x - s4);
    s2 = s2 + k[1] * (s1 - s2) + k[5] * (s1 - s4);
    s3 = s3 + k[2] * (s2 - s3) + k[6] * (s2 - s4);
    s4 = s4 + k[3] * (s3 - s4);
    return s4;
  }
  double k[7];
  double s1, s2, s3, s4;
};

class InterpDelayTest : public ::testing::Test {
protected:
  void SetUp() override { delay.setup(&pool, kPage, kGlide, false, 0); }
  // x[t] = t, so a read at delay d gives t - d. Only the line's work counts
  // as the processing thread's.
  std::vector<double> run(int32_t count) {
    std::vector<double> in(static_cast<size_t>(count));
    for (double& x : in)
      x = double(t++);
    test::CAllocationWatch::watchThread(true);
    delay.process(in.data(), in.data(), count);
    test::CAllocationWatch::watchThread(false);
    return in;
  }
  // The output at delay d of the sample t0 + i.
  CAudioBufferPool pool;
  CDSPModInterpDelay delay;
  int64_t t = 0;
};

TEST_F(InterpDelayTest, GlidesFromIntegerReadsToIntegerReadsThroughTheSmoother) {
  delay.setDelay(100);
  EXPECT_FALSE(delay.isGliding());
  std::vector<double> out = run(3000);
  for (int32_t i = 100; i < 3000; ++i)
    ASSERT_EQ(out[size_t(i)], double(i - 100)) << i;

  delay.setDelay(200);
  EXPECT_TRUE(delay.isGliding());
  Smoother ref(100.0, kGlide);
  const int64_t t0 = t;
  int fractional = 0;
  int64_t done = 0;
  for (int32_t n : {1, 255, 300, 1000, 208}) {
    out = run(n);
    for (int32_t i = 0; i < n; ++i, ++done) {
      const double d = ref.step(200.0);
      fractional += d != std::floor(d) ? 1 : 0;
      ASSERT_NEAR(out[size_t(i)], double(t0 + done) - d, 1e-8) << done;
    }
  }
  EXPECT_EQ(done, kGlide);
  EXPECT_GT(fractional, kGlide - 10);
  EXPECT_NEAR(ref.s4, 200.0094, 5e-5);
  EXPECT_NEAR(delay.getSmoothedDelay(), ref.s4, 1e-12);
  EXPECT_FALSE(delay.isGliding());

  // Afterwards the line reads the integer target.
  out = run(500);
  for (int32_t i = 0; i < 500; ++i)
    ASSERT_EQ(out[size_t(i)], double(t - 500 + i - 200)) << i;

  // The smoother, left to run on, overshoots by about 0.12 % of the step.
  double peak = ref.s4;
  for (int i = 0; i < 20 * kGlide; ++i)
    peak = std::max(peak, ref.step(200.0));
  EXPECT_GT((peak - 200.0) / 100.0, 0.0010);
  EXPECT_LT((peak - 200.0) / 100.0, 0.0014);
}

TEST_F(InterpDelayTest, ARetargetRestartsAFullGlideFromTheCurrentState) {
  delay.setDelay(100);
  (void)run(2000);
  delay.setDelay(200);
  Smoother ref(100.0, kGlide);
  (void)run(kGlide / 2);
  for (int i = 0; i < kGlide / 2; ++i)
    (void)ref.step(200.0);
  delay.setDelay(300);
  EXPECT_EQ(delay.getGlideRemaining(), kGlide);
  const int64_t t0 = t;
  const std::vector<double> out = run(kGlide - 1);
  for (int32_t i = 0; i < kGlide - 1; ++i)
    ASSERT_NEAR(out[size_t(i)], double(t0 + i) - ref.step(300.0), 1e-8) << i;
  EXPECT_TRUE(delay.isGliding());
  (void)run(1);
  EXPECT_FALSE(delay.isGliding());
  EXPECT_EQ(delay.getTargetDelay(), 300);
}

TEST_F(InterpDelayTest, TheDelayItAlreadyReadsAtStartsNoGlideButRestartsARunningOne) {
  delay.setDelay(100);
  (void)run(2000);
  // Automation that repeats the held time: the reads stay integer.
  delay.setDelay(100);
  EXPECT_FALSE(delay.isGliding());
  std::vector<double> out = run(500);
  for (int32_t i = 0; i < 500; ++i)
    ASSERT_EQ(out[size_t(i)], double(t - 500 + i - 100)) << i;
  delay.setDelay(200);
  (void)run(10);
  delay.setDelay(200);
  EXPECT_EQ(delay.getGlideRemaining(), kGlide);
}

TEST_F(InterpDelayTest, TheRingGrowsForAGlideAndNeverShrinks) {
  delay.setDelay(100);
  (void)run(1000);
  const int32_t small = delay.getTotal();
  EXPECT_GE(small, 102 + 256);
  delay.setDelay(5000);
  const int32_t grown = delay.getTotal();
  EXPECT_GE(grown, 5002 + 256);
  (void)run(3 * kGlide);
  delay.setDelay(100);
  (void)run(3 * kGlide);
  EXPECT_EQ(delay.getTotal(), grown);
  // The short delay reads right again in the big ring.
  const std::vector<double> out = run(10);
  EXPECT_EQ(out[9], double(t - 1 - 100));
}

TEST_F(InterpDelayTest, FreshChangesJumpAndResetKeepsTheTarget) {
  delay.setDelay(40);
  EXPECT_FALSE(delay.isGliding());
  std::vector<double> out = run(100);
  EXPECT_EQ(out[39], 0.0);
  EXPECT_EQ(out[40], 0.0);
  EXPECT_EQ(out[41], 1.0);
  delay.setDelay(60);
  EXPECT_TRUE(delay.isGliding());
  delay.reset();
  EXPECT_FALSE(delay.isGliding());
  EXPECT_TRUE(delay.isFresh());
  EXPECT_EQ(delay.getTargetDelay(), 60);
  EXPECT_EQ(delay.getUsedPageCount(), 0);
  out = run(100);
  EXPECT_EQ(out[59], 0.0);
  EXPECT_EQ(out[61], double(t - 100 + 61 - 60));
}

TEST_F(InterpDelayTest, GlidesTakeNoHeapMemoryOnceThePoolHoldsTheirPages) {
  delay.setDelay(100);
  (void)run(2000);
  pool.reserve(kPage * 8, 16);
  delay.reserveSlots(16);
  std::vector<double> block(512, 0.25);
  test::CAllocationWatch watch;
  for (int32_t target : {8000, 300, 9000, 100}) {
    delay.setDelay(target);
    for (int i = 0; i < 10; ++i)
      delay.process(block.data(), block.data(), 512);
  }
  const int64_t count = watch.count();
  if (test::CAllocationWatch::available()) {
    EXPECT_EQ(count, 0);
  }
}

// Up, down, a small raise (which sizes an unreserved ring down to it) and
// far up again: the reserved ring keeps the past input the last glide and
// its target read, and the blocks take nothing from the heap.
TEST_F(InterpDelayTest, AReservedRingKeepsItsHistoryThroughLaterRaises) {
  delay.reserve(CDSPModInterpDelay::glideCapacity(1, 20000));
  const int32_t reserved = delay.getTotal();
  pool.reserve(kPage * 8, delay.getPageCount());
  delay.setDelay(100);
  test::CAllocationWatch watch;
  (void)run(30000);
  for (int32_t target : {5000, 100, 200}) {
    delay.setDelay(target);
    (void)run(3 * kGlide);
  }
  EXPECT_EQ(delay.getTotal(), reserved);
  Smoother ref(200.0, kGlide);
  delay.setDelay(19000);
  const int64_t t0 = t;
  const std::vector<double> glide = run(kGlide);
  for (int32_t i = 0; i < kGlide; ++i)
    ASSERT_NEAR(glide[size_t(i)], double(t0 + i) - ref.step(19000.0), 1e-6) << i;
  const std::vector<double> out = run(2000);
  for (int32_t i = 0; i < 2000; ++i)
    ASSERT_EQ(out[size_t(i)], double(t - 2000 + i - 19000)) << i;
  EXPECT_EQ(delay.getTotal(), reserved);
  const int64_t count = watch.threadCount();
  if (test::CAllocationWatch::available()) {
    EXPECT_EQ(count, 0);
  }
}

} // namespace
} // namespace orv

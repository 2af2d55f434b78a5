#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "Audio/CAudioBufferPool.h"
#include "Audio/Processes/CDSPModDelay.h"
#include "Support/CAllocationWatch.h"

namespace orv {
namespace {

constexpr int32_t kPage = 1024;
constexpr int32_t kFade = 662; // 15 ms at 44.1 kHz

class DelayTest : public ::testing::Test {
protected:
  void configure(bool prime = false, int32_t minimum = kFade) {
    delay.configure(&pool, kPage, kFade, 0.0, prime, minimum);
  }
  // x[t] = t + 1 for the next count samples.
  std::vector<double> ramp(int32_t count) {
    std::vector<double> v(static_cast<size_t>(count));
    for (double& x : v)
      x = double(++t);
    return v;
  }
  std::vector<double> run(const std::vector<double>& in) {
    std::vector<double> out(in.size());
    delay.process(in.data(), out.data(), int32_t(in.size()));
    return out;
  }

  CAudioBufferPool pool;
  CDSPModDelay delay;
  int64_t t = 0;
};

TEST_F(DelayTest, ZeroDelayIsTheIdentityAlsoInPlace) {
  configure();
  std::vector<double> in = ramp(3000);
  EXPECT_EQ(run(in), in);
  std::vector<double> again = ramp(777);
  const std::vector<double> copy = again;
  delay.process(again.data(), again.data(), int32_t(again.size()));
  EXPECT_EQ(again, copy);
}

TEST_F(DelayTest, RingHoldsTheDelayPlusOneChunk) {
  configure();
  EXPECT_EQ(delay.getPageCount(), 1);
  delay.setDelay(800);
  EXPECT_EQ(delay.getPageCount(), 2);
  EXPECT_GE(delay.getTotal(), 800 + 256);
  EXPECT_EQ(delay.getUsedPageCount(), 0); // pages come when first touched
}

TEST_F(DelayTest, AChangeBeforeTheFirstBlockTakesEffectAtOnce) {
  configure();
  delay.setDelay(50);
  EXPECT_FALSE(delay.getFade().active);
  const std::vector<double> out = run(ramp(600));
  for (int32_t i = 0; i < 600; ++i)
    ASSERT_EQ(out[size_t(i)], i < 50 ? 0.0 : double(i + 1 - 50)) << i;
}

TEST_F(DelayTest, ChangesCrossFadeWithCosineWeightsOverTheFadeLength) {
  configure();
  delay.setDelay(100);
  (void)run(ramp(2000));
  delay.setDelay(300);
  EXPECT_TRUE(delay.getFade().active);
  // In blocks of odd lengths, so chunks end everywhere.
  std::vector<double> out;
  std::vector<double> in;
  for (int32_t n : {37, 512, 5, 300, 400}) {
    const std::vector<double> block = ramp(n);
    const std::vector<double> o = run(block);
    in.insert(in.end(), block.begin(), block.end());
    out.insert(out.end(), o.begin(), o.end());
  }
  for (int32_t k = 0; k < int32_t(out.size()); ++k) {
    const double x = in[size_t(k)];
    if (k < kFade) {
      const double c = 0.5 * std::cos(std::numbers::pi * k / kFade);
      ASSERT_NEAR(out[size_t(k)], (0.5 + c) * (x - 100) + (0.5 - c) * (x - 300), 1e-7) << k;
    } else {
      ASSERT_EQ(out[size_t(k)], x - 300) << k;
    }
  }
  EXPECT_FALSE(delay.getFade().active);
}

TEST_F(DelayTest, OfThreeChangesDuringAFadeOnlyTheLastWaits) {
  configure();
  delay.setDelay(100);
  (void)run(ramp(1000));
  delay.setDelay(300);
  (void)run(ramp(100));
  delay.setDelay(400);
  delay.setDelay(700);
  delay.setDelay(500);
  EXPECT_EQ(delay.getFade().pendingDelay, 500);
  EXPECT_EQ(delay.getDelay(), 300);
  (void)run(ramp(kFade - 100));
  // The first fade ended; the waiting change runs its own.
  EXPECT_TRUE(delay.getFade().active);
  EXPECT_EQ(delay.getFade().previousDelay, 300);
  EXPECT_EQ(delay.getDelay(), 500);
  EXPECT_EQ(delay.getFade().pendingDelay, -1);
  EXPECT_EQ(delay.getFade().remaining, kFade);
  const std::vector<double> out = run(ramp(kFade + 10));
  EXPECT_FALSE(delay.getFade().active);
  EXPECT_EQ(out.back(), double(t - 500));
  // Asking for the running target during a fade cancels a waiting change.
  delay.setDelay(200);
  delay.setDelay(600);
  delay.setDelay(200);
  EXPECT_EQ(delay.getFade().pendingDelay, -1);
}

TEST_F(DelayTest, PrimingFillsWithTheFirstSample) {
  for (bool prime : {true, false}) {
    SCOPED_TRACE(prime);
    configure(prime);
    delay.setDelay(1000);
    const std::vector<double> ones(3000, 1.0);
    const std::vector<double> out = run(ones);
    for (int32_t i = 0; i < 3000; ++i)
      ASSERT_EQ(out[size_t(i)], prime || i >= 1000 ? 1.0 : 0.0) << i;
  }
}

TEST_F(DelayTest, AnEmptyBlockClearsFreshOnlyWithoutPriming) {
  for (bool prime : {true, false}) {
    configure(prime);
    delay.process(nullptr, nullptr, 0);
    EXPECT_EQ(delay.isFresh(), prime) << prime;
    EXPECT_EQ(delay.getUsedPageCount(), 0);
  }
}

TEST_F(DelayTest, ResetRestartsFromSilenceAndEndsAFade) {
  configure();
  delay.setDelay(100);
  (void)run(ramp(500));
  delay.setDelay(200);
  delay.setDelay(250);
  delay.reset();
  EXPECT_FALSE(delay.getFade().active);
  EXPECT_EQ(delay.getDelay(), 250);
  EXPECT_EQ(delay.getUsedPageCount(), 0);
  EXPECT_TRUE(delay.isFresh());
  const std::vector<double> out = run(ramp(300));
  EXPECT_EQ(out[249], 0.0);
  EXPECT_EQ(out[250], double(t - 300 + 251 - 250));
}

TEST_F(DelayTest, ResizeKeepsTheNewestSamples) {
  configure(false, 0);
  delay.setDelay(10);
  (void)run(ramp(3000));
  const int32_t before = delay.getPageCount();
  // A long fade target grows the ring mid-stream; the old tap keeps reading
  // the samples it had.
  delay.setDelay(5000);
  EXPECT_GT(delay.getPageCount(), before);
  const std::vector<double> in = ramp(64);
  const std::vector<double> out = run(in);
  const double c = 0.5 * std::cos(0.0);
  EXPECT_NEAR(out[0], (0.5 + c) * (in[0] - 10) + (0.5 - c) * 0.0, 1e-9);
  (void)run(ramp(kFade));
  // After the fade the ring shrinks back; a short delay still reads right.
  delay.setDelay(10);
  (void)run(ramp(kFade + 1));
  EXPECT_EQ(delay.getPageCount(), before);
  // Every delay the shrunk ring holds reads its own samples at once.
  const std::vector<double> last = run(ramp(1));
  EXPECT_EQ(last.back(), double(t - 10));
  for (int32_t d : {0, 1, 500, 767}) {
    delay.setDelay(d);
    while (delay.getFade().active)
      (void)run(ramp(1));
    const double out = run(ramp(1)).back();
    EXPECT_EQ(out, double(t - d)) << d;
  }
}

TEST_F(DelayTest, SteadyBlocksTakeNoHeapMemory) {
  configure();
  delay.setDelay(700);
  std::vector<double> block = ramp(512);
  for (int i = 0; i < 8; ++i)
    delay.process(block.data(), block.data(), 512);
  test::CAllocationWatch watch;
  for (int i = 0; i < 200; ++i)
    delay.process(block.data(), block.data(), 512);
  const int64_t count = watch.count();
  if (test::CAllocationWatch::available()) {
    EXPECT_EQ(count, 0);
  }
}

} // namespace
} // namespace orv

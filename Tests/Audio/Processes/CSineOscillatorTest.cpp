#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Audio/Processes/CSineOscillator.h"

namespace orv {
namespace {

constexpr double kRate = 44100;
constexpr double kTwoPi = 2 * std::numbers::pi;

std::vector<double> run(CSineOscillator& osc, int32_t n) {
  std::vector<double> out(static_cast<size_t>(n));
  osc.process(out.data(), n);
  return out;
}

TEST(CSineOscillatorTest, ATenthOfASecondRepeatsEvery4410Samples) {
  CSineOscillator osc;
  osc.start(0.1, kRate);
  EXPECT_DOUBLE_EQ(osc.getPhaseStep(), kTwoPi * 10 / kRate);
  std::vector<double> out;
  for (int32_t block : {1, 63, 4096, 4410, 4660})  // block lengths do not matter
    for (double v : run(osc, block))
      out.push_back(v);
  const double delta = kTwoPi * 10 / kRate;
  EXPECT_EQ(out[0], 0.5);
  for (size_t i = 0; i < out.size(); ++i)
    ASSERT_NEAR(out[i], 0.5 + 0.5 * std::sin(double(i) * delta), 1e-10) << i;
  for (size_t i = 0; i + 4410 < out.size(); ++i)
    ASSERT_NEAR(out[i + 4410], out[i], 1e-10) << i;
}

TEST(CSineOscillatorTest, RetuneKeepsThePhase) {
  CSineOscillator osc;
  osc.start(0.1, kRate);
  run(osc, 1000);
  // Two retunes mid-cycle: the phase runs on from where each one found it.
  double phase = 1000 * kTwoPi * 10 / kRate;
  for (double period : {0.05, 0.3}) {
    osc.retune(period, kRate);
    const double delta = kTwoPi / period / kRate;
    const std::vector<double> out = run(osc, 1500);
    for (int32_t k = 0; k < 1500; ++k)
      ASSERT_NEAR(out[size_t(k)], 0.5 + 0.5 * std::sin(phase + k * delta), 1e-10) << period << " " << k;
    phase += 1500 * delta;
  }
  EXPECT_DOUBLE_EQ(osc.getFrequency(), 1 / 0.3);
}

// Skipped samples keep the oscillator in time: up to a second of them it
// then plays exactly what one that ran plays, and a retune after them is
// the retune after running; beyond a second it starts again from the phase
// reached; a restart forgets them.
TEST(CSineOscillatorTest, SkippedSamplesKeepTheSineInTime) {
  const struct {
    int32_t skipped;
    bool retune;
    bool exact;
  } cases[] = {{1, false, true},      {777, false, true},   {44100, false, true},
               {777, true, true},     {50000, true, true},  {44101, false, false},
               {300000, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.skipped << " skipped, retune " << c.retune);
    CSineOscillator ran, skipping;
    ran.start(0.1, kRate);
    skipping.start(0.1, kRate);
    run(ran, 100);
    run(skipping, 100);
    run(ran, c.skipped);
    // In pieces, as blocks skip.
    for (int32_t left = c.skipped; left > 0; left -= 512)
      skipping.skip(std::min(left, 512));
    if (c.retune) {
      ran.retune(0.37, kRate);
      skipping.retune(0.37, kRate);
    }
    const std::vector<double> a = run(ran, 2000), b = run(skipping, 2000);
    for (size_t k = 0; k < a.size(); ++k) {
      if (c.exact)
        ASSERT_EQ(a[k], b[k]) << k;
      else
        ASSERT_NEAR(a[k], b[k], 1e-9) << k;
    }
  }
  CSineOscillator osc;
  osc.start(0.1, kRate);
  osc.skip(1234);
  osc.restart(kRate);
  EXPECT_EQ(run(osc, 1)[0], 0.5);
}

TEST(CSineOscillatorTest, RestartReturnsToHalfRising) {
  CSineOscillator osc;
  osc.start(0.1, kRate);
  run(osc, 1234);
  osc.restart(kRate);
  const std::vector<double> out = run(osc, 3);
  EXPECT_EQ(out[0], 0.5);
  EXPECT_GT(out[1], 0.5);
  EXPECT_GT(out[2], out[1]);
  EXPECT_NEAR(out[1], 0.5 + 0.5 * std::sin(kTwoPi * 10 / kRate), 1e-15);
}

} // namespace
} // namespace orv

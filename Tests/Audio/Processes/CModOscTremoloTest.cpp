#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "Audio/Processes/CModOscModule.h"
#include "Audio/Processes/CModTremoloModule.h"
#include "Audio/Processes/ModuleTestSupport.h"

namespace orv {
namespace {

constexpr double kPi = std::numbers::pi;

// "audio:modOsc" at 44.1 kHz, slot 0 following "plugin.time" (seconds).
class OscTest : public test::CModuleFixture {
protected:
  void build(double seconds) {
    CModuleFixture::build("audio:modOsc", {{0, "time", {seconds}}});
    // The input gives only the layout.
    feed({{0, 0, 0}}, [](int32_t, int64_t) { return 7.0; });
  }
};

TEST_F(OscTest, ATenthOfASecondRunsTheSineAndRepeatsEvery4410Samples) {
  build(0.1);
  const std::vector<double> y = run(18);
  const double delta = 2.0 * kPi * 10.0 / 44100.0;
  ASSERT_GE(y.size(), 8820u);
  EXPECT_EQ(y[0], 0.5);
  for (size_t k = 0; k < 8820; ++k)
    ASSERT_NEAR(y[k], 0.5 + 0.5 * std::sin(double(k) * delta), 1e-9) << k;
  for (size_t k = 0; k < 4410; ++k)
    ASSERT_NEAR(y[k + 4410], y[k], 1e-9) << k;
}

TEST_F(OscTest, APeriodChangeMidCycleKeepsThePhase) {
  build(0.1);
  frames(1000);
  block();
  change(0, 0.2);
  block();
  const std::vector<double>& y = out->seen[0];
  const double before = 2.0 * kPi * 10.0 / 44100.0, after = 2.0 * kPi * 5.0 / 44100.0;
  // Sample 1000 continues from phase 1000·Δ_old with the new step.
  for (size_t k = 0; k < y.size(); ++k)
    ASSERT_NEAR(y[k], 0.5 + 0.5 * std::sin(1000.0 * before + double(k) * after), 1e-9) << k;
  EXPECT_NEAR(module<CModOscModule>()->getOscillator().getFrequency(), 5.0, 1e-12);
}

// While nothing is linked to the oscillator its blocks are skipped; linked
// again, it goes on in time.
TEST_F(OscTest, UnlinkedBlocksKeepTheSineInTime) {
  build(0.1);
  frames(777);
  block();
  graph->disconnectInput(out, 0, 0);
  for (int k = 0; k < 3; ++k)
    block();
  graph->connectInput(out, 0, 0);
  block();
  const std::vector<double>& y = out->seen[0];
  const double delta = 2.0 * kPi * 10.0 / 44100.0;
  ASSERT_EQ(y.size(), 777u);
  for (size_t k = 0; k < y.size(); ++k)
    ASSERT_NEAR(y[k], 0.5 + 0.5 * std::sin(double(4 * 777 + k) * delta), 1e-9) << k;
}

TEST_F(OscTest, ResetReturnsToHalfRising) {
  build(0.1);
  frames(777);
  block();
  graph->reset();
  block();
  EXPECT_EQ(out->seen[0][0], 0.5);
  EXPECT_GT(out->seen[0][1], 0.5);
  EXPECT_NEAR(out->seen[0][1], 0.5 + 0.5 * std::sin(2.0 * kPi * 10.0 / 44100.0), 1e-12);
}

TEST_F(OscTest, APeriodOfZeroOrLessRunsAtTheShortestPeriod) {
  for (double seconds : {0.0, -1.0}) {
    TearDown();
    SetUp();
    build(seconds);
    const std::vector<double> y = run(1);
    EXPECT_NEAR(module<CModOscModule>()->getOscillator().getFrequency(), 1.0 / CModOscModule::kMinPeriod, 1e-6);
    for (double v : y)
      ASSERT_TRUE(v >= 0.0 && v <= 1.0) << seconds;
  }
}

// "audio:modTremolo": the signal on port 0, the lfo on port 1, slot 0
// following "plugin.depth" (linear).
class TremoloTest : public test::CModuleFixture {
protected:
  void build(double depth, bool withLfo, double lfo = 1.0) {
    CModuleFixture::build("audio:modTremolo", {{0, "depth", {depth}}});
    in = feed({{0, 0, 0}}, [](int32_t, int64_t t) { return 0.25 + 0.001 * double(t % 100); });
    if (withLfo)
      feed({{0, 0, 0}}, [lfo](int32_t, int64_t) { return lfo; }, 1);
  }
  test::CTestSource* in = nullptr;
};

TEST_F(TremoloTest, TheDepthSetsTheDipAtTheLfoPeak) {
  struct Case {
    double depthDb;
    double gainAtPeak;
  } cases[] = {{0.0, 1.0}, {-20.0, 0.1}, {-50.0, 0.00316}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depthDb);
    TearDown();
    SetUp();
    build(std::pow(10.0, c.depthDb / 20.0), true);
    block();
    EXPECT_TRUE(module<CModTremoloModule>()->hasLfo());
    const std::vector<double>& y = out->seen[0];
    for (size_t k = 0; k < y.size(); ++k)
      ASSERT_NEAR(y[k] / (0.25 + 0.001 * double(k % 100)), c.gainAtPeak, 5e-6) << k;
  }
}

TEST_F(TremoloTest, ZeroDbIsTheIdentityWhateverTheLfo) {
  build(1.0, true, 0.37);
  block();
  const std::vector<double>& y = out->seen[0];
  for (size_t k = 0; k < y.size(); ++k)
    ASSERT_EQ(y[k], 0.25 + 0.001 * double(k % 100)) << k;
}

TEST_F(TremoloTest, WithNothingOnPort1TheInputBufferPassesUnchanged) {
  build(0.1, false);
  block();
  EXPECT_FALSE(module<CModTremoloModule>()->hasLfo());
  ASSERT_EQ(in->published.size(), 1u);
  EXPECT_EQ(out->buffers[0], in->published[0]);
}

} // namespace
} // namespace orv

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Audio/Processes/CModMultiModeFilterModule.h"
#include "Audio/Processes/ModuleTestSupport.h"
#include "Support/CAllocationWatch.h"

namespace orv {
namespace {

// "audio:modMultiModeFilter" at 44.1 kHz, slots 0 to 3 following
// "plugin.freq", "plugin.q", "plugin.drive" and "plugin.type".
class MultiModeFilterTest : public test::CModuleFixture {
protected:
  enum { kFreq, kQ, kDrive, kType };

  void build(double freq, double q, double drive, double type, double input = 1.0) {
    CModuleFixture::build("audio:modMultiModeFilter",
                          {{0, "freq", {freq}}, {1, "q", {q}}, {2, "drive", {drive}}, {3, "type", {type}}});
    feed({{0, 0, 0}}, [input](int32_t, int64_t) { return input; });
  }
  const CSVFilter& filter() { return module<CModMultiModeFilterModule>()->getFilter(); }
};

TEST_F(MultiModeFilterTest, CoefficientsOfTheSlotsAt44100) {
  struct Case {
    double freq, q;
    double F, Q;
  } cases[] = {
      {1000, 1.0, 0.071223, 0.0},
      {8000, 1.0, 0.5, 0.0},
      {1000, 0.1, 0.071223, 0.875},
      {1000, 0.01, 0.071223, 1.368},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.freq << " Hz, q " << c.q);
    TearDown();
    SetUp();
    build(c.freq, c.q, 0.25, 2);
    block();
    EXPECT_NEAR(filter().current().F, c.F, 5e-7);
    EXPECT_NEAR(filter().current().Q, c.Q, 5e-4);
    EXPECT_EQ(filter().current().D, 0.25);
    EXPECT_EQ(filter().getMode(), CSVFilter::kLowPass);
    EXPECT_EQ(filter().getFadeRemaining(), 0) << "the first values are used at once";
  }
}

TEST_F(MultiModeFilterTest, UnboundSlotsRead1000HzResonance1AndDrive01) {
  CModuleFixture::build("audio:modMultiModeFilter", {});
  feed({{0, 0, 0}}, [](int32_t, int64_t) { return 0.0; });
  block();
  EXPECT_NEAR(filter().current().F, 0.071223, 5e-7);
  EXPECT_EQ(filter().current().Q, 0.0);
  EXPECT_EQ(filter().current().D, 0.1);
  EXPECT_EQ(filter().getMode(), CSVFilter::kHighPass);
}

TEST_F(MultiModeFilterTest, AConstantOneSettlesPerModeWithoutDrive) {
  struct Case {
    double type;
    double settled;
  } cases[] = {{0, 0.0}, {1, 0.0}, {2, 1.0}, {3, 1.0}, {4, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    TearDown();
    SetUp();
    build(1000, 0.1, 0.0, c.type);
    const std::vector<double> y = run(100);
    EXPECT_NEAR(y.back(), c.settled, 1e-9);
  }
}

// The type is a plain switch; frequency, resonance and drive fade over
// round(0.015 × 44100) = 662 samples, starting with the next block.
TEST_F(MultiModeFilterTest, ATypeChangeSwitchesAtOnceWhileTheCoefficientsFadeOver662Samples) {
  build(1000, 0.1, 0.0, 2);
  frames(64);
  block();
  const CSVFilter::CCoefficients before = filter().current();
  change(kType, 0);
  change(kFreq, 2000);
  change(kDrive, 0.5);
  block();
  EXPECT_EQ(filter().getMode(), CSVFilter::kHighPass);
  EXPECT_EQ(filter().getFadeLength(), 662);
  EXPECT_EQ(filter().getFadeRemaining(), 662 - 64);
  EXPECT_EQ(filter().current().F, before.F) << "faded weights leave the stored values";
  EXPECT_NEAR(filter().next().F, 2.0 * std::sin(M_PI * 2000 / 88200), 1e-12);
  EXPECT_EQ(filter().next().D, 0.5);
  for (int i = 0; i < 9; ++i)
    block();
  EXPECT_EQ(filter().getFadeRemaining(), 22);
  block();
  EXPECT_EQ(filter().getFadeRemaining(), 0) << "662 samples end within the 11th block of 64";
  EXPECT_EQ(filter().current().F, filter().next().F);
  EXPECT_EQ(filter().current().D, 0.5);
}

TEST_F(MultiModeFilterTest, OfThreeChangesDuringOneFadeTheThirdIsReached) {
  build(1000, 0.1, 0.0, 2);
  frames(64);
  block();
  auto F = [](double hz) { return 2.0 * std::sin(M_PI * hz / 88200); };
  std::vector<double> targets;
  for (double hz : {2000.0, 3000.0, 4000.0}) {
    change(kFreq, hz);
    block();
    targets.push_back(filter().next().F);
  }
  EXPECT_NEAR(targets[0], F(2000), 1e-12);
  EXPECT_NEAR(filter().pending().F, F(4000), 1e-12);
  EXPECT_TRUE(filter().hasPendingCoefficients());
  bool sawThird = false;
  for (int i = 0; i < 40; ++i) {
    block();
    EXPECT_NE(filter().next().F, F(3000)) << "the second change is never faded to";
    sawThird = sawThird || filter().next().F == F(4000);
  }
  EXPECT_TRUE(sawThird);
  EXPECT_NEAR(filter().current().F, F(4000), 1e-12);
  EXPECT_FALSE(filter().hasPendingCoefficients());
}

TEST_F(MultiModeFilterTest, BlocksAndChangesAllocateNothing) {
  build(1000, 0.1, 0.5, 2);
  out->record = false;
  for (int i = 0; i < 10; ++i)
    block();
  for (int i = 0; i < 5; ++i) {
    // The main thread's write; the audio side takes it over under the watch.
    set(params[kFreq], 1000 + 100 * i);
    test::CAllocationWatch watch;
    applyChanges();
    for (int k = 0; k < 10; ++k)
      block();
    if (test::CAllocationWatch::available()) {
      EXPECT_EQ(watch.count(), 0);
    }
  }
}

} // namespace
} // namespace orv

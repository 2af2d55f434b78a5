// The soft limit of the fed-back signal and the block scan, then what the
// delay, the filter and the tremolo do with a block that is not finite:
// that block plays silence, the next ones play their input again, and one
// line waits in the error buffer for the main thread.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Audio/Processes/CSVFilter.h"
#include "Audio/Processes/CSignalGuard.h"
#include "Audio/Processes/ModuleTestSupport.h"
#include "Support/CLogCapture.h"

namespace orv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(CSignalGuardTest, TheSoftLimitLeavesFullScaleAloneAndBendsAboveItToNeverMoreThan2) {
  // Identity up to 1 in magnitude, to the bit.
  for (double x : {0.0, -0.0, 0x1p-1074, 1e-300, 0.25, 0.5, 0.999999999, 1.0}) {
    EXPECT_EQ(std::signbit(CSignalGuard::softLimit(x)), std::signbit(x)) << x;
    EXPECT_EQ(CSignalGuard::softLimit(x), x) << x;
    EXPECT_EQ(CSignalGuard::softLimit(-x), -x) << x;
  }
  // Above the knee: 2 − 1/|x| with the sign of x.
  const std::pair<double, double> bent[] = {{2.0, 1.5}, {4.0, 1.75}, {10.0, 1.9}, {16.0, 1.9375},
                                            {1e300, 2.0}, {kInf, 2.0}};
  for (auto [x, y] : bent) {
    EXPECT_DOUBLE_EQ(CSignalGuard::softLimit(x), y) << x;
    EXPECT_DOUBLE_EQ(CSignalGuard::softLimit(-x), -y) << x;
  }
  EXPECT_TRUE(std::isnan(CSignalGuard::softLimit(kNaN)));
}

TEST(CSignalGuardTest, TheSoftLimitRisesContinuouslyWithSlopeAtMostOne) {
  // A dense sweep through the knee and a wide one beyond: never falls, never
  // above 2, and no step larger than the step of x (so no jump anywhere).
  std::vector<double> xs;
  for (int32_t i = -40000; i <= 40000; ++i)
    xs.push_back(i * 0.0001);
  for (double x = 4.0; x < 1e12; x *= 1.01)
    xs.push_back(x);
  double previousX = -kInf, previousY = -kInf;
  for (double x : xs) {
    const double y = CSignalGuard::softLimit(x);
    ASSERT_LE(std::fabs(y), CSignalGuard::kCeiling) << x;
    ASSERT_GE(y, previousY) << x;
    if (previousX > -kInf) {
      ASSERT_LE(y - previousY, (x - previousX) * (1 + 1e-12)) << x;
    }
    previousX = x;
    previousY = y;
  }
  // Just above the knee the limit still follows x closely.
  EXPECT_NEAR(CSignalGuard::softLimit(1.0 + 1e-6), 1.0 + 1e-6, 1e-11);
}

TEST(CSignalGuardTest, TheBlockLimitIsTheSampleLimit) {
  const std::vector<double> in = {0.5, -1.0, 1.5, -3.0, 100.0, 0.0};
  std::vector<double> out(in.size());
  CSignalGuard::softLimit(in.data(), out.data(), int32_t(in.size()));
  for (size_t i = 0; i < in.size(); ++i)
    EXPECT_EQ(out[i], CSignalGuard::softLimit(in[i])) << i;
}

TEST(CSignalGuardTest, TheScanTellsWithinAboveAndNonFinite) {
  struct Case {
    std::vector<double> block;
    CSignalGuard::EScan found;
  } cases[] = {
      {{}, CSignalGuard::kWithinKnee},
      {{0.0, -1.0, 1.0, 0.5}, CSignalGuard::kWithinKnee},
      {{0.0, 1.0000001, 0.5}, CSignalGuard::kAboveKnee},
      {{-7.0}, CSignalGuard::kAboveKnee},
      {{0.0, kNaN, 0.5}, CSignalGuard::kNonFinite},
      {{0.5, 0.5, kInf}, CSignalGuard::kNonFinite},
      {{-kInf, 0.0}, CSignalGuard::kNonFinite},
      {{5.0, kNaN}, CSignalGuard::kNonFinite},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CSignalGuard::scan(c.block.data(), int32_t(c.block.size())), c.found)
        << testing::PrintToString(c.block);
  EXPECT_EQ(CSignalGuard::scan(nullptr, 64), CSignalGuard::kWithinKnee);
  EXPECT_TRUE(CSignalGuard::isFinite(nullptr, 64));
}

// The scan takes four samples a step and the rest one by one: a bad or
// loud sample is found at every place of blocks of several lengths.
TEST(CSignalGuardTest, TheScanFindsASampleAtEveryPlace) {
  const struct {
    double value;
    CSignalGuard::EScan found;
  } kinds[] = {{kNaN, CSignalGuard::kNonFinite},
               {kInf, CSignalGuard::kNonFinite},
               {-kInf, CSignalGuard::kNonFinite},
               {-1.5, CSignalGuard::kAboveKnee},
               {1.0, CSignalGuard::kWithinKnee}};
  for (int32_t n : {4, 5, 7, 8, 13, 64}) {
    for (const auto& kind : kinds) {
      for (int32_t at = 0; at < n; ++at) {
        std::vector<double> block(size_t(n), -0.25);
        block[size_t(at)] = kind.value;
        ASSERT_EQ(CSignalGuard::scan(block.data(), n), kind.found) << n << " samples, " << kind.value << " at " << at;
        ASSERT_EQ(CSignalGuard::isFinite(block.data(), n), kind.found != CSignalGuard::kNonFinite)
            << n << " samples, " << kind.value << " at " << at;
      }
    }
  }
}

// One module between a source and a sink in blocks of 64; the source plays
// a ramp and poisons the blocks listed in bad.
class NonFiniteBlockTest : public test::CModuleFixture {
protected:
  static constexpr int32_t kBlock = 64;

  void build(const std::string& tag, const std::vector<int32_t>& badBlocks, double poison) {
    test::CModuleFixture::build(tag, {});
    feed({{0, 0, 0}}, [badBlocks, poison](int32_t, int64_t t) {
      for (int32_t k : badBlocks)
        if (t == int64_t(k) * kBlock + 5)
          return poison;
      return 0.001 * double(t % 100);
    });
    frames(kBlock);
  }
  // The lines the error buffer logs now.
  std::vector<std::string> logged() {
    test::CLogCapture capture;
    context.errors.flush();
    return capture.lines();
  }
};

TEST_F(NonFiniteBlockTest, ABadBlockPlaysSilenceAndTheNextBlocksPlayTheirInput) {
  // Unbound slots: the delay is 1 sample, the filter 1000 Hz undamped with
  // 0.1 % drive, the tremolo has no lfo and hands its input on.
  const std::string report = std::string(CSignalGuard::kReport) + " // plugin.m";
  for (const char* tag : {"audio:modInterpDelay", "audio:modMultiModeFilter", "audio:modTremolo"})
    for (double poison : {kNaN, kInf, -kInf}) {
      SCOPED_TRACE(testing::Message() << tag << " with " << poison);
      TearDown();
      SetUp();
      build(tag, {3}, poison);
      const std::vector<double> out = run(8);
      for (int32_t i = 3 * kBlock; i < 4 * kBlock; ++i)
        ASSERT_EQ(out[size_t(i)], 0.0) << i;
      // After the bad block the module plays as one that starts there.
      CSVFilter fresh;
      fresh.setup(44100.0, 1000.0, 1.0, 0.1, 0.0);
      for (int32_t i = 4 * kBlock; i < 8 * kBlock; ++i) {
        const double x = 0.001 * double(i % 100);
        double want = x;
        if (std::string(tag) == "audio:modInterpDelay")
          want = i == 4 * kBlock ? 0.0 : 0.001 * double((i - 1) % 100);
        if (std::string(tag) == "audio:modMultiModeFilter")
          fresh.process(&x, &want, 1);
        ASSERT_EQ(out[size_t(i)], want) << i;
      }
      EXPECT_EQ(logged(), std::vector<std::string>{report});
    }
}

TEST_F(NonFiniteBlockTest, AFaultIsReportedOnceUntilAFiniteBlockEndsIt) {
  // Blocks 2 to 4 bad in a row: one line. Block 7 bad after clean ones: a
  // line again, once the first one is logged.
  build("audio:modInterpDelay", {2, 3, 4, 7}, kNaN);
  run(6);
  EXPECT_EQ(context.errors.getCount(), 1);
  EXPECT_EQ(logged().size(), 1u);
  run(4);
  EXPECT_EQ(logged().size(), 1u);
  EXPECT_EQ(context.errors.getCount(), 0);
}

TEST_F(NonFiniteBlockTest, ManyModulesFaultingBeforeTheMainThreadsTurnPostOneLine) {
  CAudioErrorBuffer& errors = context.errors;
  errors.postOnce(CSignalGuard::kReport, CString("plugin.a"));
  errors.postOnce(CSignalGuard::kReport, CString("plugin.b"));
  errors.post("another line");
  errors.postOnce(CSignalGuard::kReport, CString("plugin.c"));
  EXPECT_TRUE(errors.hasLines());
  EXPECT_EQ(logged(), (std::vector<std::string>{std::string(CSignalGuard::kReport) + " // plugin.a", "another line"}));
  EXPECT_FALSE(errors.hasLines());
  errors.postOnce(CSignalGuard::kReport, CString("plugin.c"));
  EXPECT_EQ(logged(), std::vector<std::string>{std::string(CSignalGuard::kReport) + " // plugin.c"});
}

TEST_F(NonFiniteBlockTest, AFloodOfOtherLinesLeavesRoomForTheReport) {
  CAudioErrorBuffer& errors = context.errors;
  for (int32_t i = 0; i < 2 * CAudioErrorBuffer::kLines; ++i)
    errors.post("regModuleParam error 1");
  EXPECT_EQ(errors.getCount(), CAudioErrorBuffer::kLines - 1);
  errors.postOnce(CSignalGuard::kReport, CString("plugin.m"));
  const std::vector<std::string> lines = logged();
  ASSERT_EQ(lines.size(), size_t(CAudioErrorBuffer::kLines));
  EXPECT_EQ(lines.back(), std::string(CSignalGuard::kReport) + " // plugin.m");
}

} // namespace
} // namespace orv

// The product's echo through the plug-in instance as a host drives it: the
// default preset's impulse response (140 BPM 4/4) from processBlock, with
// 32-bit and with 64-bit host buffers and several host block lengths, and
// switches thrown while it plays against a fresh instance.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "WrapperTestSupport.h"

namespace orv::test {
namespace {

class ProductWrapperEchoTest : public CWrapperFixture {
protected:
  // An impulse on L through the instance in host blocks of blockLength; the
  // output as double.
  template <class T>
  static std::vector<std::vector<double>> impulseResponse(CTestWrapper& w, size_t n, int32_t blockLength) {
    std::vector<std::vector<T>> in(2, std::vector<T>(n, T(0)));
    std::vector<std::vector<T>> out(2, std::vector<T>(n, T(9)));
    in[0][0] = T(1);
    for (size_t pos = 0; pos < n; pos += size_t(blockLength)) {
      const int32_t len = int32_t(std::min(n - pos, size_t(blockLength)));
      void* ins[2] = {&in[0][pos], &in[1][pos]};
      void* outs[2] = {&out[0][pos], &out[1][pos]};
      CAudioBlockData block;
      block.input.channels = ins;
      block.input.channelCount = 2;
      block.input.is64Bit = sizeof(T) == 8;
      block.output.channels = outs;
      block.output.channelCount = 2;
      block.output.is64Bit = sizeof(T) == 8;
      block.frames = len;
      w.processBlock(block);
    }
    std::vector<std::vector<double>> result(2);
    for (int c = 0; c < 2; ++c)
      result[size_t(c)].assign(out[size_t(c)].begin(), out[size_t(c)].end());
    return result;
  }

  template <class T>
  void checkImpulse(double tolerance, double floor) {
    const struct {
      double rate;
      size_t first, second;
    } cases[] = {{44100, 18900, 37800}, {48000, 20571, 41142}, {96000, 41143, 82286}, {22050, 9450, 18900},
                 {192000, 82286, 164572}};
    for (const auto& c : cases) {
      for (int32_t blockLength : {64, 512, 1000}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, blocks of " << blockLength << ", " << 8 * sizeof(T)
                                        << " bit");
        CTestWrapper& w = started();
        w.recordSpans = false;
        setUpProcessing(w, c.rate);
        const size_t n = c.rate == 44100 ? 60000 : c.second + 100;
        const auto out = impulseResponse<T>(w, n, blockLength);
        EXPECT_NEAR(out[0][0], 1.0, tolerance);
        EXPECT_NEAR(out[0][c.first], 0.501187, tolerance);
        EXPECT_NEAR(out[0][c.second], 0.125893, tolerance);
        if (c.rate == 44100) {
          EXPECT_NEAR(out[0][56700], 0.031623, tolerance);
        }
        int64_t others = 0;
        double right = 0.0;
        for (size_t i = 0; i < n; ++i) {
          const bool echoAt = i == 0 || i == c.first || i == c.second || (c.rate == 44100 && i == 56700);
          others += !echoAt && std::fabs(out[0][i]) >= floor;
          right = std::max(right, std::fabs(out[1][i]));
        }
        EXPECT_EQ(others, 0);
        EXPECT_LT(right, floor);
        wrappers.clear();
      }
    }
  }

  using CSetting = std::vector<std::pair<const char*, double>>;
  static void apply(CTestWrapper& w, const CSetting& setting, int32_t offset) {
    for (const auto& [name, value] : setting)
      w.addEvent(param(offset, hostIndex(w, name), value));
  }
};

TEST_F(ProductWrapperEchoTest, TheDefaultPresetsImpulseResponseIn64Bit) {
  checkImpulse<double>(1e-6, 1e-12);
}

TEST_F(ProductWrapperEchoTest, TheDefaultPresetsImpulseResponseIn32Bit) {
  checkImpulse<float>(1e-6, 1e-7);
}

// Switches thrown while the instance plays, inside host blocks (so that the
// graph re-plans its members in the middle of a block), leave the graph that
// a fresh instance set up in the final state has: once the fades are over,
// an impulse through both gives the same output sample for sample.
TEST_F(ProductWrapperEchoTest, SwitchesThrownWhilePlayingLeaveTheGraphOfAFreshInstance) {
  const struct {
    const char* name;
    std::vector<CSetting> steps;
  } cases[] = {
      {"filter and tremolo on, the tremolo moved to the output, then line 2's filter",
       {{{"1FltEn", 1}, {"1TrEnab", 1}}, {{"1TrPos", 1}}, {{"2FltEn", 1}}}},
      {"both tremolos on, line 1's off again, the dry signal muted",
       {{{"1TrEnab", 1}, {"2TrEnab", 1}}, {{"1TrEnab", 0}}, {{"DryMute", 1}}}},
      {"everything on, then everything off",
       {{{"1FltEn", 1}, {"1TrEnab", 1}, {"2FltEn", 1}, {"2TrEnab", 1}, {"1TrPos", 1}},
        {{"1FltEn", 0}, {"1TrEnab", 0}, {"2FltEn", 0}, {"2TrEnab", 0}, {"1TrPos", 0}}}},
  };
  constexpr int32_t kBlock = 256;
  constexpr int32_t kSilentBlocks = 24;
  constexpr int32_t kStepEvery = 3;
  constexpr size_t kLength = 42000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTestWrapper& played = started();
    CTestWrapper& fresh = started();
    for (CTestWrapper* w : {&played, &fresh}) {
      w->recordSpans = false;
      setUpProcessing(*w, 48000.0);
    }
    for (const CSetting& step : c.steps)
      apply(fresh, step, 0);
    for (int32_t b = 0; b < kSilentBlocks; ++b) {
      const int32_t step = b / kStepEvery - 1;
      if (b % kStepEvery == 0 && step >= 0 && step < int32_t(c.steps.size()))
        apply(played, c.steps[size_t(step)], 100 + 7 * step);
      run(played, kBlock);
      run(fresh, kBlock);
    }
    const auto want = impulseResponse<double>(fresh, kLength, kBlock);
    const auto got = impulseResponse<double>(played, kLength, kBlock);
    for (int ch = 0; ch < 2; ++ch) {
      size_t differ = 0;
      while (differ < kLength && got[size_t(ch)][differ] == want[size_t(ch)][differ])
        ++differ;
      EXPECT_EQ(differ, kLength) << "channel " << ch << " first differs at that sample";
    }
    // The first echo is there.
    EXPECT_NE(want[0][20571], 0.0);
    wrappers.clear();
  }
}

} // namespace
} // namespace orv::test

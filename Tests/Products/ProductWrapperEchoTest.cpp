// The product's echo through the plug-in instance as a host drives it: the
// default preset's impulse response (140 BPM 4/4) from processBlock, with
// 32-bit and with 64-bit host buffers and several host block lengths.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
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
};

TEST_F(ProductWrapperEchoTest, TheDefaultPresetsImpulseResponseIn64Bit) {
  checkImpulse<double>(1e-6, 1e-12);
}

TEST_F(ProductWrapperEchoTest, TheDefaultPresetsImpulseResponseIn32Bit) {
  checkImpulse<float>(1e-6, 1e-7);
}

} // namespace
} // namespace orv::test

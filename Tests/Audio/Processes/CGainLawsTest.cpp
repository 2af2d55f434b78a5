#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Audio/Processes/CGainLaws.h"

namespace orv {
namespace {

TEST(CGainLawsTest, GainFactors) {
  struct Case {
    const char* what;
    bool muted;
    double gain, invert, factor;
    bool nonUnity;
  };
  const Case cases[] = {
      {"0 dB", false, 1.0, 0, 1.0, false},
      {"0 dB within the tolerance", false, 1.0 + 2.2e-16, 0, 1.0 + 2.2e-16, false},
      {"-12 dB", false, std::pow(10.0, -12.0 / 20), 0, 0.251189, true},
      {"invert at 0 dB", false, 1.0, 1, -1.0, true},
      {"invert 0.5 counts", false, 0.5, 0.5, -0.5, true},
      {"muted whatever the gain", true, 1.0, 1, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double f = CGainLaws::gainFactor(c.muted, c.gain, c.invert);
    EXPECT_NEAR(f, c.factor, 5e-7);
    EXPECT_EQ(CGainLaws::isNonUnity(f), c.nonUnity);
  }
  std::vector<double> x = {1, -2, 0.5};
  CGainLaws::scale(x.data(), -1.0, x.data(), 3);  // in place
  EXPECT_EQ(x, (std::vector<double>{-1, 2, -0.5}));
}

TEST(CGainLawsTest, TremoloSwingsBetweenOneAndTheDepth) {
  const std::vector<double> in = {0.5, -1, 2, 1};
  const std::vector<double> lfo = {0, 0.5, 1, 1};
  std::vector<double> out(4);
  CGainLaws::tremolo(in.data(), lfo.data(), CGainLaws::depthFactor(1.0), out.data(), 4);
  EXPECT_EQ(out, in);  // 0 dB is the identity
  const double depth = std::pow(10.0, -50.0 / 20);
  CGainLaws::tremolo(in.data(), lfo.data(), CGainLaws::depthFactor(depth), out.data(), 4);
  EXPECT_EQ(out[0], 0.5);
  EXPECT_NEAR(out[3], 0.00316, 5e-6);  // the dip at the oscillator's peak
  EXPECT_NEAR(out[1], -(1 - 0.5 * (1 - depth)), 1e-15);
}

TEST(CGainLawsTest, PanPairs) {
  struct Case {
    double panning, left, right;
  };
  const Case cases[] = {
      {0, 1, 1}, {0.00005, 1, 1}, {-0.00005, 1, 1}, {0.5, 0.5, 1}, {-0.5, 1, 0.5}, {1, 0, 1}, {-1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panning);
    const CGainLaws::CPanPair p = CGainLaws::panPair(c.panning);
    EXPECT_NEAR(p.left, c.left, 1e-15);
    EXPECT_NEAR(p.right, c.right, 1e-15);
  }
}

TEST(CGainLawsTest, PanMixKeepsHardPannedChannelsApart) {
  const std::vector<double> ch0 = {1, 2, 3}, ch1 = {10, 20, 30};
  const double* inputs[] = {ch0.data(), ch1.data()};
  // Channel 0 (group 0) at -100 %, channel 1 (group 1) at +100 %.
  const CGainLaws::CPanPair hard[] = {CGainLaws::panPair(-1), CGainLaws::panPair(1)};
  std::vector<double> left(3), right(3);
  CGainLaws::panMix(inputs, hard, 2, 0, left.data(), 3);
  CGainLaws::panMix(inputs, hard, 2, 1, right.data(), 3);
  EXPECT_EQ(left, ch0);
  EXPECT_EQ(right, ch1);
  // Both at +50 %: the left side carries half of each.
  const CGainLaws::CPanPair half[] = {CGainLaws::panPair(0.5), CGainLaws::panPair(0.5)};
  CGainLaws::panMix(inputs, half, 2, 0, left.data(), 3);
  CGainLaws::panMix(inputs, half, 2, 1, right.data(), 3);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(left[i], 0.5 * (ch0[i] + ch1[i]), 1e-12);
    EXPECT_EQ(right[i], ch0[i] + ch1[i]);
  }
}

} // namespace
} // namespace orv

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Audio/Processes/CModChannelPanModule.h"
#include "Audio/Processes/CModGainModule.h"
#include "Audio/Processes/ModuleTestSupport.h"
#include "Support/CAllocationWatch.h"

namespace orv {
namespace {

double signal(int64_t t) { return 0.5 - 0.01 * double(t % 50); }

// "audio:modGain", slots 0 to 2 following "plugin.gain", "plugin.mute" and
// "plugin.invert".
class GainTest : public test::CModuleFixture {
protected:
  enum { kGain, kMute, kInvert };
  void build(double gain, double mute, double invert) {
    CModuleFixture::build("audio:modGain", {{0, "gain", {gain}}, {1, "mute", {mute}}, {2, "invert", {invert}}});
    in = feed({{0, 0, 0}}, [](int32_t, int64_t t) { return signal(t); });
  }
  test::CTestSource* in = nullptr;
};

TEST_F(GainTest, TheGainLaws) {
  struct Case {
    const char* what;
    double gain, mute, invert;
    bool sameBuffer;
    double factor;
  } cases[] = {
      {"0 dB hands on the input buffer", 1.0, 0, 0, true, 1.0},
      {"-12 dB", std::pow(10.0, -12.0 / 20.0), 0, 0, false, 0.251189},
      {"invert at 0 dB", 1.0, 0, 1, false, -1.0},
      {"invert from 0.5", 1.0, 0, 0.5, false, -1.0},
      {"invert below 0.5 is off", 1.0, 0, 0.49, true, 1.0},
      {"+6 dB inverted", std::pow(10.0, 6.0 / 20.0), 0, 1, false, -1.995262},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    build(c.gain, c.mute, c.invert);
    block();
    EXPECT_EQ(out->buffers[0] == in->published[0], c.sameBuffer);
    const std::vector<double>& y = out->seen[0];
    for (size_t k = 0; k < y.size(); ++k)
      ASSERT_NEAR(y[k], c.factor * signal(int64_t(k)), 1e-6 * std::fabs(signal(int64_t(k)))) << k;
  }
}

// The generator's 16-bit steps can land on 0 itself (one sample in 65,536);
// a muted block is never silence.
TEST_F(GainTest, MuteGivesTinyNoiseWhateverTheGain) {
  for (double gain : {1.0, 0.25, 4.0}) {
    SCOPED_TRACE(gain);
    TearDown();
    SetUp();
    build(gain, 1.0, 0);
    const std::vector<double> y = run(4);
    EXPECT_NE(out->buffers[0], in->published[0]);
    EXPECT_TRUE(test::isDenormNoise(y));
    EXPECT_EQ(module<CModGainModule>()->getGain(), 0.0);
  }
}

TEST_F(GainTest, TwoGainsMakeDifferentNoise) {
  build(1.0, 1.0, 0);
  std::vector<double> first = run(1);
  TearDown();
  SetUp();
  build(1.0, 1.0, 0);
  EXPECT_NE(run(1), first);
}

TEST_F(GainTest, ChangesSwitchBetweenThePathsWithoutAllocating) {
  build(1.0, 0, 0);
  out->record = false;
  for (int i = 0; i < 4; ++i)
    block();
  const double values[] = {0.5, 1.0, 2.0, 1.0};
  // The first round fills the buffer pool for the scaling path.
  for (double v : values) {
    change(kGain, v);
    block();
  }
  for (double v : values) {
    set(params[kGain], v);
    test::CAllocationWatch watch;
    applyChanges();
    for (int k = 0; k < 4; ++k)
      block();
    if (test::CAllocationWatch::available()) {
      EXPECT_EQ(watch.count(), 0) << v;
    }
    EXPECT_EQ(module<CModGainModule>()->getGain(), v);
  }
}

// "audio:modChannelPan" for the whole process ("is-terminal-whole"), slot 0
// following "plugin.panning" for all groups; channel 0 of group 0 carries
// 1.0, channel 1 of group 1 carries 2.0.
class PanTest : public test::CModuleFixture {
protected:
  void build(double pan0, double pan1) {
    CModuleFixture::build("audio:modChannelPan", {{0, "panning", {pan0, pan1}, true}},
                          {{"is-terminal-whole", "true"}});
    feed({{0, 0, 0}, {1, 1, 0}}, [](int32_t c, int64_t) { return c == 0 ? 1.0 : 2.0; });
  }
};

TEST_F(PanTest, TheBalanceLawPerGroup) {
  struct Case {
    double pan0, pan1;
    double left0, right0, left1, right1;
  } cases[] = {
      {-1.0, 1.0, 1, 0, 0, 1},
      {0.00005, -0.00005, 1, 1, 1, 1},
      {0.5, -0.5, 0.5, 1, 1, 0.5},
      {0.0, 1.0, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pan0 << " / " << c.pan1);
    TearDown();
    SetUp();
    build(c.pan0, c.pan1);
    block();
    const auto* pan = module<CModChannelPanModule>();
    ASSERT_EQ(pan->getChannelCount(), 2);
    EXPECT_NEAR(pan->getPair(0).left, c.left0, 1e-12);
    EXPECT_NEAR(pan->getPair(0).right, c.right0, 1e-12);
    EXPECT_NEAR(pan->getPair(1).left, c.left1, 1e-12);
    EXPECT_NEAR(pan->getPair(1).right, c.right1, 1e-12);
    ASSERT_EQ(out->seen.size(), 2u);
    EXPECT_NEAR(out->seen[0][7], c.left0 * 1.0 + c.left1 * 2.0, 1e-12);
    EXPECT_NEAR(out->seen[1][7], c.right0 * 1.0 + c.right1 * 2.0, 1e-12);
  }
}

TEST_F(PanTest, HardPanningKeepsTheChannelsApartAndFollowsChanges) {
  build(-1.0, 1.0);
  block();
  EXPECT_EQ(out->seen[0][0], 1.0);
  EXPECT_EQ(out->seen[1][0], 2.0);
  change(0, 0.5, 0);
  block();
  EXPECT_NEAR(out->seen[0][0], 0.5, 1e-12);
  EXPECT_NEAR(out->seen[1][0], 1.0 + 2.0, 1e-12);
}

TEST_F(PanTest, UnboundEveryGainIsOne) {
  CModuleFixture::build("audio:modChannelPan", {}, {{"is-terminal-whole", "true"}});
  feed({{0, 0, 0}, {1, 1, 0}}, [](int32_t c, int64_t) { return c == 0 ? 1.0 : 2.0; });
  block();
  EXPECT_EQ(out->seen[0][3], 3.0);
  EXPECT_EQ(out->seen[1][3], 3.0);
}

} // namespace
} // namespace orv

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "Audio/Processes/CSVFilter.h"
#include "Support/EchoReference.h"

namespace orv::test {
namespace {

template <typename T>
struct Stereo {
  std::vector<T> l, r;
};

// An impulse on L (or R) of length n, run through the reference in blocks.
template <typename T>
Stereo<T> runImpulse(double fs, const CEchoSettings& s, int n, int blockLength, bool onRight = false) {
  Stereo<T> in{std::vector<T>(size_t(n), T(0)), std::vector<T>(size_t(n), T(0))};
  (onRight ? in.r : in.l)[0] = T(1);
  CEchoReference<T> ref(fs, s);
  Stereo<T> out{std::vector<T>(size_t(n)), std::vector<T>(size_t(n))};
  for (int pos = 0; pos < n; pos += blockLength) {
    const int len = std::min(blockLength, n - pos);
    ref.process(&in.l[size_t(pos)], &in.r[size_t(pos)], &out.l[size_t(pos)], &out.r[size_t(pos)], len);
  }
  return out;
}

Stereo<double> noise(int n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  Stereo<double> s{std::vector<double>(size_t(n)), std::vector<double>(size_t(n))};
  for (int i = 0; i < n; ++i) {
    s.l[size_t(i)] = d(gen);
    s.r[size_t(i)] = d(gen);
  }
  return s;
}

template <typename T>
void expectReferenceSignal(int blockLength) {
  SCOPED_TRACE(testing::Message() << "block " << blockLength);
  const Stereo<T> out = runImpulse<T>(44100, CEchoSettings::defaultPreset(), 60000, blockLength);
  const std::pair<int, double> echoes[] = {{0, 1.0}, {18900, 0.501187}, {37800, 0.125893}, {56700, 0.031623}};
  for (auto [at, value] : echoes)
    EXPECT_NEAR(double(out.l[size_t(at)]), value, 1e-6) << at;
  int others = 0;
  for (int i = 0; i < 60000; ++i) {
    others += (i % 18900 != 0 && std::fabs(double(out.l[size_t(i)])) >= 1e-12);
    ASSERT_LT(std::fabs(double(out.r[size_t(i)])), 1e-12) << i;
  }
  EXPECT_EQ(others, 0);
}

TEST(EchoReferenceTest, DefaultPresetGivesTheReferenceSignal) {
  for (int block : {1, 64, 512, 4096}) {
    expectReferenceSignal<double>(block);
    expectReferenceSignal<float>(block);
  }
}

TEST(EchoReferenceTest, FirstTwoEchoesPerSampleRate) {
  struct Case {
    double fs;
    int first, second, ring, block;
  };
  const Case cases[] = {
      {44100, 18900, 37800, 512, 512},
      {48000, 20571, 41142, 557, 512},
      {96000, 41143, 82286, 1115, 512},
      {22050, 9450, 18900, 256, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fs);
    CEchoReference<double> ref(c.fs, CEchoSettings::defaultPreset());
    EXPECT_EQ(ref.ringLength(), c.ring);
    EXPECT_EQ(ref.blockLimit(), c.block);
    const Stereo<double> out = runImpulse<double>(c.fs, CEchoSettings::defaultPreset(), c.second + 1, 4096);
    std::vector<int> found;
    for (int i = 1; i <= c.second; ++i)
      if (std::fabs(out.l[size_t(i)]) > 1e-12)
        found.push_back(i);
    EXPECT_EQ(found, (std::vector<int>{c.first, c.second}));
  }
}

TEST(EchoReferenceTest, StereoPingPongAlternatesSides) {
  const Stereo<double> out = runImpulse<double>(44100, CEchoSettings::stereoPingPong(), 56701, 512);
  EXPECT_NEAR(out.r[18900], 0.501187, 1e-6);
  EXPECT_LT(std::fabs(out.l[18900]), 1e-12);
  EXPECT_NEAR(out.l[37800], 0.125893, 1e-6);
  EXPECT_LT(std::fabs(out.r[37800]), 1e-12);
  EXPECT_NEAR(out.r[56700], 0.031623, 1e-6);
  EXPECT_NEAR(out.l[0], 1.0, 0);
}

TEST(EchoReferenceTest, DelayLengthsFollowTheTimeRules) {
  struct Case {
    const char* what;
    double bpm;
    int num, den;
    double delay, period, fs;
    int outDelay, fbDelay;
  };
  const Case cases[] = {
      {"default", 140, 4, 4, 1.0, 1.0, 44100, 18900, 18388},
      {"num/den shorten", 140, 2, 1, 1.0, 1.0, 44100, 9450, 8938},
      {"delay 0 is one sample", 140, 4, 4, 0.0, 1.0, 44100, 1, 18388},
      {"period below the ring", 140, 4, 4, 1.0, 0.01, 44100, 18900, 1},
      {"12 s at most", 40, 1, 4, 2.0, 2.0, 44100, 529200, 528688},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEchoSettings s;
    s.bpm = c.bpm;
    s.multNum = c.num;
    s.multDen = c.den;
    s.lines[1].delay = c.delay;
    s.lines[1].period = c.period;
    CEchoReference<double> ref(c.fs, s);
    EXPECT_EQ(ref.outputDelay(1), c.outDelay);
    EXPECT_EQ(ref.feedbackDelay(1), c.fbDelay);
  }
}

// lfo(t) = 0.5 + 0.5·sin(2π·t / P) for an oscillator period of P samples.
double tremoloGain(int t, double periodSamples, double depth) {
  const double lfo = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * t / periodSamples);
  return 1 - lfo * (1 - depth);
}

TEST(EchoReferenceTest, TremoloActsOnEveryPassBeforeTheFilterAndOnceOnTheOutput) {
  const double depth = 0.0031623, periodSamples = 0.3 * 18900;
  for (int pos : {0, 1}) {
    SCOPED_TRACE(pos == 0 ? "before the filter" : "on the output");
    CEchoSettings s;
    s.lines[0].tremoloOn = true;
    s.lines[0].tremoloPos = pos;
    s.lines[0].tremoloPeriod = 0.3;
    s.lines[0].tremoloDepth = depth;
    const Stereo<double> out = runImpulse<double>(44100, s, 4 * 18900 + 1, 512);
    double loopGain = 1;  // the tremolo gains met on the way round the loop
    for (int k = 1; k <= 4; ++k) {
      const int t = 18900 * k;
      loopGain *= tremoloGain(t - 18900, periodSamples, depth);
      const double scale = pos == 0 ? loopGain : tremoloGain(t, periodSamples, depth);
      EXPECT_NEAR(out.l[size_t(t)], 0.501187 * std::pow(0.251189, k - 1) * scale, 1e-9) << k;
    }
  }
}

TEST(EchoReferenceTest, FilterShapesTheEchoAsTheLibraryFilterDoes) {
  // The first echo is the filter's impulse response, scaled by the wet gain.
  CEchoSettings s;
  CEchoLineSettings& l = s.lines[0];
  l.filterOn = true;
  l.filterType = 2;
  l.filterFreq = 1500;
  l.filterQ = 0.3;
  l.filterDrive = 0.5;
  const Stereo<double> out = runImpulse<double>(44100, s, 2 * 18900, 512);
  CSVFilter f;
  f.setup(44100, l.filterFreq, l.filterQ, l.filterDrive, l.filterType);
  std::vector<double> h(18900, 0.0);
  h[0] = 1;
  f.process(h.data(), h.data(), 18900);
  for (int i = 0; i < 18900; ++i)
    ASSERT_NEAR(out.l[size_t(18900 + i)], 0.501187 * h[size_t(i)], 1e-14) << i;
}

TEST(EchoReferenceTest, FilterSitsInsideTheLoop) {
  // Constant input: a low-pass passes it round the loop, a high-pass stops
  // it before both the loop and the output.
  for (double type : {2.0, 0.0}) {
    CEchoSettings s;
    s.lines[0].filterOn = true;
    s.lines[0].filterType = type;
    s.lines[0].filterDrive = 0;
    const int n = 400000;
    std::vector<double> l(size_t(n), 1.0), r(size_t(n), 0.0);
    CEchoReference<double> ref(44100, s);
    ref.process(l.data(), r.data(), l.data(), r.data(), n);
    const double want = type == 2.0 ? 1 + 0.501187 / (1 - 0.251189) : 1.0;
    EXPECT_NEAR(l.back(), want, 1e-6) << type;
  }
}

TEST(EchoReferenceTest, BlockLengthsDoNotMatterAndFloatFollowsDouble) {
  const int n = 3 * 44100;
  const Stereo<double> in = noise(n, 11);
  auto run = [&](int block) {
    CEchoReference<double> ref(44100, CEchoSettings::filtersAndTremolosOn());
    Stereo<double> out{std::vector<double>(size_t(n)), std::vector<double>(size_t(n))};
    for (int pos = 0; pos < n; pos += block) {
      const int len = std::min(block, n - pos);
      ref.process(&in.l[size_t(pos)], &in.r[size_t(pos)], &out.l[size_t(pos)], &out.r[size_t(pos)], len);
    }
    return out;
  };
  const Stereo<double> a = run(4096);
  for (int block : {1, 64, 511}) {
    const Stereo<double> b = run(block);
    EXPECT_EQ(a.l, b.l) << block;
    EXPECT_EQ(a.r, b.r) << block;
  }

  std::vector<float> fl(in.l.begin(), in.l.end()), fr(in.r.begin(), in.r.end());
  CEchoReference<float> ref(44100, CEchoSettings::filtersAndTremolosOn());
  ref.process(fl.data(), fr.data(), fl.data(), fr.data(), n);
  double worst = 0;
  for (int i = 0; i < n; ++i)
    worst = std::max({worst, std::fabs(fl[size_t(i)] - a.l[size_t(i)]), std::fabs(fr[size_t(i)] - a.r[size_t(i)])});
  EXPECT_LT(worst, 1e-4);
}

TEST(EchoReferenceTest, ResetReturnsToSilence) {
  CEchoReference<double> ref(48000, CEchoSettings::filtersAndTremolosOn());
  Stereo<double> in = noise(20000, 13);
  ref.process(in.l.data(), in.r.data(), in.l.data(), in.r.data(), 20000);
  ref.reset();
  std::vector<double> l(50000, 0.0), r(50000, 0.0);
  ref.process(l.data(), r.data(), l.data(), r.data(), 50000);
  for (int i = 0; i < 50000; ++i)
    ASSERT_EQ(l[size_t(i)] + r[size_t(i)], 0.0) << i;
}

} // namespace
} // namespace orv::test

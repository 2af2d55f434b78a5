#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <iterator>
#include <numbers>
#include <random>
#include <vector>

#include "Audio/ParamTestSupport.h"
#include "Audio/Processes/CSVFilter.h"

namespace orv {
namespace {

constexpr double kRate = 44100;

struct Setting {
  double freq, q, drive, type;
};

std::vector<double> noise(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  std::vector<double> v(n);
  for (double& x : v)
    x = d(gen);
  return v;
}

// Runs the filter over input in blocks of blockLength, applying each change
// before the sample it is keyed to.
std::vector<double> runChanges(CSVFilter& f, const std::vector<double>& input, int32_t blockLength,
                               const std::vector<std::pair<int32_t, Setting>>& changes) {
  std::vector<double> out(input.size());
  size_t next = 0;
  for (int32_t pos = 0; pos < int32_t(input.size());) {
    while (next < changes.size() && changes[next].first == pos) {
      const Setting& s = changes[next++].second;
      f.change(kRate, s.freq, s.q, s.drive, s.type);
    }
    int32_t end = std::min(pos + blockLength, int32_t(input.size()));
    if (next < changes.size())
      end = std::min(end, changes[next].first);
    f.process(input.data() + pos, out.data() + pos, end - pos);
    pos = end;
  }
  return out;
}

// A direct model of the two-pass filter with closed-form cosine weights:
// sample k of a fade weights the old coefficients by 0.5 + 0.5·cos(π·k/N).
class ModelFilter {
public:
  struct Coef {
    double F, Q, D;
  };
  static Coef coef(const Setting& s) {
    const double F = std::min(2.0 * std::sin(std::numbers::pi * s.freq / (2.0 * kRate)), 0.5);
    const double Q = std::min({2.0 - 2.0 * std::pow(s.q, 0.25), 2.0, 2.0 / F - F / 2.0});
    return {F, Q, s.drive};
  }
  double step(double x, const Coef& c, int mode) {
    double y = 0;
    for (double in : {x, 0.0}) {
      const double notch = in - c.Q * band;
      low += c.F * band;
      const double high = notch - low;
      band = band - c.D * band * band * band + c.F * high;
      const double outs[5] = {high, band, low, notch, low - high};
      y += outs[mode];
    }
    return y;
  }
  static Coef blend(const Coef& a, const Coef& b, int32_t k, int32_t n) {
    const double c = 0.5 * std::cos(std::numbers::pi * k / n);
    return {(0.5 + c) * a.F + (0.5 - c) * b.F, (0.5 + c) * a.Q + (0.5 - c) * b.Q,
            (0.5 + c) * a.D + (0.5 - c) * b.D};
  }

private:
  double low = 0, band = 0;
};

TEST(CSVFilterTest, CoefficientsAt441kHz) {
  struct Case {
    double freq, resonance, F, Q;
  };
  const Case cases[] = {
      {1000, 1.0, 0.071223, 0.0},
      {1000, 0.1, 0.071223, 0.875},
      {1000, 0.01, 0.071223, 1.368},
      {8000, 1.0, 0.5, 0.0},  // 2·sin(π·8000/88200) = 0.5622, limited
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.freq << " Hz, r " << c.resonance);
    CSVFilter f;
    f.setup(kRate, c.freq, c.resonance, 0.25, 2);
    EXPECT_NEAR(f.current().F, c.F, 5e-7);
    EXPECT_NEAR(f.current().Q, c.Q, 5e-4);
    EXPECT_EQ(f.current().D, 0.25);
    EXPECT_EQ(f.getFadeRemaining(), 0);
    EXPECT_EQ(f.getFadeLength(), 662);
  }
  EXPECT_EQ(CSVFilter::frequencyCoefficient(8000, kRate), 0.5);
  // The damping never exceeds 2 or the stability bound 2/F − F/2.
  EXPECT_EQ(CSVFilter::dampingCoefficient(0.0, 0.1), 2.0);
  EXPECT_EQ(CSVFilter::dampingCoefficient(0.0, 1.5), 2.0 / 1.5 - 0.75);
}

TEST(CSVFilterTest, ModeRoundsHalfAwayFromZeroAndOthersArePeak) {
  const std::pair<double, int32_t> cases[] = {{0, 0}, {0.49, 0}, {0.5, 1}, {1.5, 2}, {2.4, 2}, {3, 3},
                                              {3.5, 4}, {4, 4}, {7, 4}, {-0.4, 0}, {-0.5, 4}, {-3, 4}};
  for (auto [type, mode] : cases)
    EXPECT_EQ(CSVFilter::modeOf(type), mode) << type;
}

TEST(CSVFilterTest, ConstantInputSettlesPerMode) {
  const std::pair<int32_t, double> cases[] = {
      {CSVFilter::kHighPass, 0.0}, {CSVFilter::kBandPass, 0.0}, {CSVFilter::kLowPass, 1.0},
      {CSVFilter::kNotch, 1.0},    {CSVFilter::kPeak, 1.0},
  };
  for (auto [mode, settled] : cases) {
    SCOPED_TRACE(mode);
    CSVFilter f;
    f.setup(kRate, 1000, 0.1, 0.0, mode);
    std::vector<double> buf(20000, 1.0);
    f.process(buf.data(), buf.data(), int32_t(buf.size()));  // in place
    EXPECT_NEAR(buf.back(), settled, 1e-9);
  }
}

TEST(CSVFilterTest, DriveZeroIsLinearAndDriveLimitsTheBandState) {
  const std::vector<double> x = noise(4096, 3);
  std::vector<double> x8(x.size());
  for (size_t i = 0; i < x.size(); ++i)
    x8[i] = 8 * x[i];
  auto run = [](double drive, const std::vector<double>& in) {
    CSVFilter f;
    f.setup(kRate, 1000, 0.01, drive, CSVFilter::kBandPass);
    std::vector<double> out(in.size());
    f.process(in.data(), out.data(), int32_t(in.size()));
    return out;
  };
  const std::vector<double> a = run(0.0, x), b = run(0.0, x8);
  for (size_t i = 0; i < x.size(); ++i)
    ASSERT_NEAR(b[i], 8 * a[i], 1e-9 * (1 + std::fabs(b[i])));
  double peakLinear = 0, peakDriven = 0;
  const std::vector<double> c = run(0.5, x8);
  for (size_t i = 0; i < x.size(); ++i) {
    peakLinear = std::max(peakLinear, std::fabs(b[i]));
    peakDriven = std::max(peakDriven, std::fabs(c[i]));
  }
  EXPECT_LT(peakDriven, 0.5 * peakLinear);
}

TEST(CSVFilterTest, TypeSwitchesAtOnceWhileCoefficientsFadeOver662Samples) {
  CSVFilter f;
  f.setup(kRate, 1000, 0.1, 0.0, CSVFilter::kLowPass);
  std::vector<double> dc(20000, 1.0), out(20000);
  f.process(dc.data(), out.data(), 20000);
  ASSERT_NEAR(out.back(), 1.0, 1e-9);

  const CSVFilter::CCoefficients before = f.current();
  f.change(kRate, 2000, 0.5, 0.2, CSVFilter::kHighPass);
  EXPECT_EQ(f.getMode(), CSVFilter::kHighPass);
  EXPECT_EQ(f.getFadeRemaining(), 662);
  EXPECT_NEAR(f.next().F, CSVFilter::frequencyCoefficient(2000, kRate), 0);
  EXPECT_EQ(f.next().D, 0.2);

  // The first sample after the change is the high-pass output of the settled
  // low-pass state (about 0), not the low-pass output (1).
  f.process(dc.data(), out.data(), 1);
  EXPECT_NEAR(out[0], 0.0, 1e-9);
  f.process(dc.data(), out.data(), 660);
  EXPECT_EQ(f.getFadeRemaining(), 1);
  EXPECT_EQ(f.current().F, before.F);
  f.process(dc.data(), out.data(), 1);
  EXPECT_EQ(f.getFadeRemaining(), 0);
  EXPECT_EQ(f.current().F, f.next().F);
  EXPECT_EQ(f.current().Q, f.next().Q);
  EXPECT_EQ(f.current().D, 0.2);
}

TEST(CSVFilterTest, FadeFollowsTheCosineWeights) {
  const Setting a{1000, 0.1, 0.5, CSVFilter::kLowPass}, b{3000, 0.8, 0.1, CSVFilter::kNotch};
  const std::vector<double> x = noise(2000, 5);
  CSVFilter f;
  f.setup(kRate, a.freq, a.q, a.drive, a.type);
  const std::vector<double> got = runChanges(f, x, 512, {{300, b}});

  ModelFilter m;
  const ModelFilter::Coef ca = ModelFilter::coef(a), cb = ModelFilter::coef(b);
  for (int32_t i = 0; i < int32_t(x.size()); ++i) {
    const int32_t k = i - 300;
    const ModelFilter::Coef c = k < 0 ? ca : k < 662 ? ModelFilter::blend(ca, cb, k, 662) : cb;
    const double want = m.step(x[i], c, k < 0 ? CSVFilter::kLowPass : CSVFilter::kNotch);
    ASSERT_NEAR(got[i], want, 1e-11) << "sample " << i;
  }
}

TEST(CSVFilterTest, OfThreeChangesDuringOneFadeTheThirdIsReached) {
  const Setting start{1000, 0.1, 0.5, 2}, first{2000, 0.2, 0.4, 2}, second{4000, 0.3, 0.3, 2},
      third{500, 0.9, 0.2, 2};
  const double secondF = CSVFilter::frequencyCoefficient(second.freq, kRate);
  const std::vector<double> x = noise(2000, 7);
  const std::vector<std::pair<int32_t, Setting>> changes = {{100, first}, {200, second}, {300, third}};

  std::vector<double> reference;
  for (int32_t block : {1, 7, 512, 4096}) {
    SCOPED_TRACE(block);
    CSVFilter f;
    f.setup(kRate, start.freq, start.q, start.drive, start.type);
    std::vector<double> out = runChanges(f, x, block, changes);
    if (reference.empty())
      reference = out;
    EXPECT_EQ(out, reference);  // block lengths do not matter
  }

  // Step one sample at a time: the second setting is never faded to.
  CSVFilter f;
  f.setup(kRate, start.freq, start.q, start.drive, start.type);
  double sample = 0;
  for (int32_t i = 0; i < 100 + 2 * 662; ++i) {
    if (i == 100)
      f.change(kRate, first.freq, first.q, first.drive, first.type);
    if (i == 200)
      f.change(kRate, second.freq, second.q, second.drive, second.type);
    if (i == 300) {
      f.change(kRate, third.freq, third.q, third.drive, third.type);
      EXPECT_TRUE(f.hasPendingCoefficients());
    }
    EXPECT_NE(f.current().F, secondF);
    EXPECT_NE(f.next().F, secondF);
    if (i == 100 + 662) {
      EXPECT_EQ(f.current().F, CSVFilter::frequencyCoefficient(first.freq, kRate));
      EXPECT_EQ(f.next().F, CSVFilter::frequencyCoefficient(third.freq, kRate));
      EXPECT_FALSE(f.hasPendingCoefficients());
      EXPECT_EQ(f.getFadeRemaining(), 662);
    }
    f.process(&x[size_t(i)], &sample, 1);
  }
  EXPECT_EQ(f.getFadeRemaining(), 0);
  EXPECT_EQ(f.current().F, CSVFilter::frequencyCoefficient(third.freq, kRate));
  EXPECT_EQ(f.current().D, third.drive);
}

// A reset during a fade with a change waiting behind it: the filter stands
// at the waiting (last) change, neither at the old values nor half way.
TEST(CSVFilterTest, ResetClearsTheStateAndStandsAtTheLastChange) {
  CSVFilter f;
  f.setup(kRate, 1000, 0.1, 0.5, CSVFilter::kPeak);
  std::vector<double> x = noise(1000, 9), out(1000);
  f.process(x.data(), out.data(), 1000);
  f.change(kRate, 2000, 0.1, 0.5, CSVFilter::kPeak);
  f.change(kRate, 3000, 0.1, 0.5, CSVFilter::kPeak);
  f.process(x.data(), out.data(), 10);
  f.reset();
  EXPECT_EQ(f.getFadeRemaining(), 0);
  EXPECT_FALSE(f.hasPendingCoefficients());
  EXPECT_EQ(f.current().F, CSVFilter::frequencyCoefficient(3000, kRate));
  EXPECT_EQ(f.next().F, f.current().F);
  std::vector<double> zeros(64, 0.0);
  f.process(zeros.data(), out.data(), 64);
  for (int32_t i = 0; i < 64; ++i)
    EXPECT_EQ(out[size_t(i)], 0.0);
}

// The band state's bound: where the drive term diverges, √(2/D); without
// drive (below 0.1 %) the bound of 0.1 %.
TEST(CSVFilterTest, TheBandBoundIsWhereTheDriveTermDiverges) {
  const std::pair<double, double> cases[] = {{1.0, std::sqrt(2.0)}, {0.5, 2.0}, {0.02, 10.0},
                                             {0.001, std::sqrt(2000.0)}, {0.0001, std::sqrt(2000.0)},
                                             {0.0, std::sqrt(2000.0)}};
  for (auto [drive, limit] : cases)
    EXPECT_DOUBLE_EQ(CSVFilter::bandLimit(drive), limit) << drive;
}

// The settings of the factory presets' filters (both lines of "Low-Pass
// Delay", "Overdriven Delay", "Low-Pass Tremolo", "Flutter"), then two at
// the edges of the ranges.
const Setting kPresetFilters[] = {
    {1751.26, 0.460153, 0.5, 2}, {2229.58, 0.286965, 0.5, 2}, {1233.91, 0.985623, 1.0, 1},
    {1017.15, 0.967911, 1.0, 1}, {2804.48, 0.353879, 0.5, 2}, {3126.4, 0.438505, 0.5, 2},
    {2038.8, 0.1, 0.5, 1},       {2139.68, 0.1, 0.5, 1},      {8000, 0.01, 1.0, 1},
    {32, 0.01, 0.5, 4},
};

// The two-pass filter as it runs without a bound, step for step as the
// filter computes.
std::vector<double> unbounded(const Setting& s, const std::vector<double>& in) {
  const double F = CSVFilter::frequencyCoefficient(s.freq, kRate);
  const ModelFilter::Coef c = {F, CSVFilter::dampingCoefficient(s.q, F), s.drive};
  const int mode = CSVFilter::modeOf(s.type);
  double low = 0, band = 0;
  std::vector<double> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    double y = 0;
    for (double x : {in[i], 0.0}) {
      const double notch = x - c.Q * band;
      low = low + c.F * band;
      const double high = notch - low;
      band = band - c.D * (band * band * band) + c.F * high;
      const double outs[5] = {high, band, low, notch, low - high};
      y += outs[mode];
    }
    out[i] = y;
  }
  return out;
}

TEST(CSVFilterTest, SignalsAtFullScalePassTheBoundUnchanged) {
  // Noise and a square wave at each filter's own frequency, to the bit: the
  // presets' filters at three times full scale (full scale plus a loop's
  // feedback), the edges of the ranges at full scale.
  for (size_t k = 0; k < std::size(kPresetFilters); ++k)
    for (int32_t kind = 0; kind < 2; ++kind) {
      const Setting& s = kPresetFilters[k];
      const double amplitude = k < 8 ? 3.0 : 1.0;
      SCOPED_TRACE(testing::Message() << s.freq << " Hz, r " << s.q << ", drive " << s.drive << ", kind " << kind);
      std::vector<double> in = noise(20000, 21);
      for (size_t i = 0; i < in.size(); ++i) {
        const double square = std::sin(2 * std::numbers::pi * s.freq * double(i) / kRate) < 0 ? -1.0 : 1.0;
        in[i] = amplitude * (kind == 0 ? in[i] : square);
      }
      CSVFilter f;
      f.setup(kRate, s.freq, s.q, s.drive, s.type);
      std::vector<double> out(in.size());
      f.process(in.data(), out.data(), int32_t(in.size()));
      const std::vector<double> want = unbounded(s, in);
      for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i], want[i]) << i;
    }
}

TEST(CSVFilterTest, ALoudBurstLeavesTheStateFiniteAndTheFilterFallsSilent) {
  // Without the bound the drive term turns each of these into Inf and NaN
  // within a few samples (+24 dBFS and more); the undamped filter without
  // drive rings on, held within its bound.
  struct Case {
    Setting s;
    bool decays;
  };
  std::vector<Case> cases;
  for (const Setting& s : kPresetFilters)
    cases.push_back({s, true});
  cases.push_back({{1000, 1.0, 0.0, 2}, false});
  cases.push_back({{1000, 1.0, 0.0, 4}, false});
  for (const Case& c : cases)
    for (double amplitude : {16.0, 100.0, 1e6}) {
      SCOPED_TRACE(testing::Message() << c.s.freq << " Hz, r " << c.s.q << ", drive " << c.s.drive << " at "
                                      << amplitude);
      std::vector<double> in = noise(4410, 5);
      for (double& x : in)
        x *= amplitude;
      in.resize(44100, 0.0);
      CSVFilter f;
      f.setup(kRate, c.s.freq, c.s.q, c.s.drive, c.s.type);
      std::vector<double> out(in.size());
      f.process(in.data(), out.data(), int32_t(in.size()));
      double late = 0;
      for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out[i])) << i;
        if (i >= 40000)
          late = std::max(late, std::fabs(out[i]));
      }
      if (c.decays) {
        EXPECT_LT(late, 1e-9);
      } else {
        EXPECT_LT(late, 4 * CSVFilter::bandLimit(0.0));
      }
    }
}

// A 1 kHz sine at amplitude for the first 0.1 s of two seconds, or noise
// at amplitude.
std::vector<double> loudStart(double amplitude, bool sine) {
  std::vector<double> in = noise(88200, 4);
  for (size_t i = 0; i < in.size(); ++i) {
    const double tone = std::sin(2 * std::numbers::pi * 1000.0 * double(i) / kRate);
    in[i] = i < 4410 ? amplitude * (sine ? tone : in[i]) : 0.0;
  }
  return in;
}

// Resonant filters at 1 kHz without drive (or with 0.1 %), every mode,
// given 0.1 s of a full-scale sine at their frequency or of noise at three
// times full scale (full scale plus the loop's ceiling): the output stays
// within 4.5 and 7.5 (the filter without the bound reaches 11 to 1,900);
// undamped without drive, the filter rings on at about its knee.
TEST(CSVFilterTest, AResonantFilterWithLittleDriveStaysWithinItsCeiling) {
  for (int32_t mode = CSVFilter::kHighPass; mode <= CSVFilter::kPeak; ++mode)
    for (double resonance : {0.8, 0.9, 1.0})
      for (double drive : {0.0, 0.001})
        for (bool sine : {true, false}) {
          SCOPED_TRACE(testing::Message() << "mode " << mode << ", r " << resonance << ", drive " << drive << ", "
                                          << (sine ? "sine" : "noise"));
          const std::vector<double> in = loudStart(sine ? 1.0 : 3.0, sine);
          CSVFilter f;
          f.setup(kRate, 1000, resonance, drive, mode);
          std::vector<double> out(in.size());
          f.process(in.data(), out.data(), int32_t(in.size()));
          double peak = 0, late = 0;
          for (size_t i = 0; i < out.size(); ++i) {
            peak = std::max(peak, std::fabs(out[i]));
            if (i >= 80000)
              late = std::max(late, std::fabs(out[i]));
          }
          EXPECT_LE(peak, sine ? 4.5 : 7.5);
          if (resonance == 1.0 && drive == 0.0 && mode != CSVFilter::kNotch) {
            EXPECT_GT(late, 0.5);
          }
        }
}

// A 1 kHz sine rising by 10 % a step from -60 dBFS to +10 dBFS through the
// resonant filters without drive: the steady peak of the output rises with
// the input and never faster (the bound bends the state, it never jumps),
// and at -60 dBFS the output is that of the filter without the bound, to
// the bit.
TEST(CSVFilterTest, TheBoundBendsTheResonanceSmoothly) {
  for (int32_t mode : {CSVFilter::kHighPass, CSVFilter::kBandPass, CSVFilter::kLowPass, CSVFilter::kPeak})
    for (double resonance : {0.8, 0.9, 1.0}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", r " << resonance);
      double previous = 0;
      for (double amplitude = 0.001; amplitude < 3.2; amplitude *= 1.1) {
        std::vector<double> in(8820);
        for (size_t i = 0; i < in.size(); ++i)
          in[i] = amplitude * std::sin(2 * std::numbers::pi * 1000.0 * double(i) / kRate);
        CSVFilter f;
        f.setup(kRate, 1000, resonance, 0.0, mode);
        std::vector<double> out(in.size());
        f.process(in.data(), out.data(), int32_t(in.size()));
        if (amplitude == 0.001) {
          ASSERT_EQ(out, unbounded({1000, resonance, 0.0, double(mode)}, in));
        }
        double peak = 0;
        for (size_t i = in.size() / 2; i < out.size(); ++i)
          peak = std::max(peak, std::fabs(out[i]));
        if (previous > 0) {
          EXPECT_GE(peak, previous) << amplitude;
          EXPECT_LE(peak, 1.1 * previous * (1 + 1e-9)) << amplitude;
        }
        previous = peak;
      }
    }
}

TEST(CSVFilterTest, ProcessingAndChangesAllocateNothing) {
  if (!test::CAllocationWatch::available())
    GTEST_SKIP() << "needs the address sanitizer's allocation hooks";
  std::vector<double> x = noise(4096, 15);
  CSVFilter f;
  test::CAllocationWatch watch;
  f.setup(kRate, 1000, 0.1, 0.5, CSVFilter::kLowPass);
  f.process(x.data(), x.data(), 512);
  f.change(kRate, 2000, 0.2, 0.5, CSVFilter::kNotch);
  f.change(kRate, 3000, 0.2, 0.5, CSVFilter::kBandPass);
  f.process(x.data(), x.data(), 4096);
  f.reset();
  EXPECT_EQ(watch.largestBytes(), 0);
}

// The peak of the small-signal response, against the filter itself: the
// steady amplitude of a quiet sine swept through the band never exceeds
// it and comes within 1 % of it.
TEST(CSVFilterTest, PeakGainIsTheLargestSteadyGainOfQuietSines) {
  const struct {
    int32_t mode;
    double frequency, resonance;
  } cases[] = {
      {CSVFilter::kLowPass, 1751.26, 0.460153},
      {CSVFilter::kBandPass, 1233.91, 0.7},
      {CSVFilter::kHighPass, 3000.0, 0.5},
      {CSVFilter::kPeak, 800.0, 0.3},
      {CSVFilter::kNotch, 2000.0, 0.2},
  };
  const double fs = 44100.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.frequency << " Hz, resonance " << c.resonance);
    CSVFilter::CCoefficients k;
    k.F = CSVFilter::frequencyCoefficient(c.frequency, fs);
    k.Q = CSVFilter::dampingCoefficient(c.resonance, k.F);
    const double peak = CSVFilter::peakGain(k, c.mode);
    ASSERT_TRUE(std::isfinite(peak));
    double measured = 0.0;
    // Log-spaced sines from 20 Hz to 20 kHz, and finely around the corner.
    std::vector<double> tones;
    for (int32_t i = 0; i <= 120; ++i)
      tones.push_back(20.0 * std::pow(1000.0, i / 120.0));
    for (int32_t i = -100; i <= 100; ++i)
      tones.push_back(c.frequency * std::pow(2.0, i / 400.0));
    for (double f : tones) {
      CSVFilter filter;
      filter.setup(fs, c.frequency, c.resonance, 0.0, c.mode);
      const int32_t n = 16384;
      std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i)
        x[size_t(i)] = 1e-3 * std::sin(2.0 * std::numbers::pi * f * i / fs);
      filter.process(x.data(), y.data(), n);
      double amplitude = 0.0;
      for (int32_t i = n / 2; i < n; ++i)
        amplitude = std::max(amplitude, std::fabs(y[size_t(i)]));
      measured = std::max(measured, amplitude / 1e-3);
    }
    EXPECT_LE(measured, peak * 1.0001);
    EXPECT_GE(measured, peak * 0.99);
  }
  // Undamped (resonance 1): no finite peak.
  CSVFilter::CCoefficients undamped;
  undamped.F = CSVFilter::frequencyCoefficient(1000.0, fs);
  undamped.Q = CSVFilter::dampingCoefficient(1.0, undamped.F);
  EXPECT_EQ(CSVFilter::peakGain(undamped, CSVFilter::kBandPass), std::numeric_limits<double>::infinity());
}

} // namespace
} // namespace orv


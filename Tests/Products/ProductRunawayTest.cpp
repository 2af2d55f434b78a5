// The echo's loops at the settings that used to grow without bound, and the
// input that used to break it, through the offline graph: with the filter
// at the top of its Q range every loop settles at a level of its own,
// within 4.0, instead of growing to Inf; the filter presets come through
// bursts at +24 and +40 dBFS with finite output and later input echoed at
// its normal level; a NaN in one block of the host input leaves every later
// block finite, the echo of later input sample for sample as before, and
// one line for the main thread to log.
//
// The loop table runs ORV_RUNAWAY_SECONDS seconds a case (at least 4, the
// default);
// the full check, which also prints each loop's peak and the level it
// settles at, is
//   ORV_RUNAWAY_SECONDS=60 build/asan/Tests/Products_ProductRunawayTest --gtest_filter='*Settles'
// after ./test.sh (or the same program in a Release tree with tests on).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "Audio/CAudioParamRegistry.h"
#include "Audio/Processes/CSignalGuard.h"
#include "Core/CStringArray.h"
#include "Products/PluginTestSupport.h"
#include "Support/CAllocationWatch.h"
#include "Support/CLogCapture.h"
#include "Support/COfflineEcho.h"

namespace orv {
namespace {

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 512;
// Feedback gains: the minimum (-48 dB) and the maximum (-1 dB).
constexpr double kFeedbackMin = 0.0039810717;
constexpr double kFeedbackMax = 0.8912509381;

// A stereo signal, generated sample by sample.
using CSignal = std::function<void(int64_t t, double& l, double& r)>;

class ProductRunawayTest : public test::CPluginFixture {
protected:
  std::unique_ptr<test::COfflineEcho> echo() {
    auto e = std::make_unique<test::COfflineEcho>();
    EXPECT_EQ(test::errorLines(e->build(kRate)), std::vector<std::string>{});
    return e;
  }
  static void activate(test::COfflineEcho& e, const std::string& name) {
    auto* master = dynamic_cast<CAudioParamRegistry*>(e.root->findObject(CString("plugin.param-registry")));
    ASSERT_NE(master, nullptr);
    CStringArray names;
    int32_t current = 0;
    master->getPresetNames(true, names, current);
    for (int32_t i = 0; i < names.count(); ++i)
      if (test::str(*names[i]).ends_with(":" + name)) {
        master->activateRomPreset(i);
        return;
      }
    FAIL() << "no factory preset " << name;
  }
  // Runs frames samples of signal in host blocks; each block's output goes
  // to onBlock (start, left, right, length).
  template <class F>
  static void play(test::COfflineEcho& e, int64_t frames, const CSignal& signal, F&& onBlock) {
    std::vector<double> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    for (int64_t pos = 0; pos < frames; pos += kBlock) {
      const int32_t n = int32_t(std::min<int64_t>(kBlock, frames - pos));
      for (int32_t i = 0; i < n; ++i)
        signal(pos + i, inL[size_t(i)], inR[size_t(i)]);
      const double* ins[2] = {inL.data(), inR.data()};
      double* outs[2] = {outL.data(), outR.data()};
      e.process(ins, outs, 2, n);
      onBlock(pos, outL.data(), outR.data(), n);
    }
  }
  // The whole output of frames samples, channels one after the other.
  static std::vector<double> render(test::COfflineEcho& e, int64_t frames, const CSignal& signal) {
    std::vector<double> all(size_t(2 * frames));
    play(e, frames, signal, [&](int64_t pos, const double* l, const double* r, int32_t n) {
      std::copy(l, l + n, all.begin() + pos);
      std::copy(r, r + n, all.begin() + frames + pos);
    });
    return all;
  }
  // Noise of amplitude on both channels for the first 0.1 s.
  static CSignal burst(double amplitude, uint32_t seed = 7) {
    auto gen = std::make_shared<std::mt19937>(seed);
    return [gen, amplitude](int64_t t, double& l, double& r) {
      std::uniform_real_distribution<double> d(-amplitude, amplitude);
      l = t < int64_t(0.1 * kRate) ? d(*gen) : 0.0;
      r = t < int64_t(0.1 * kRate) ? d(*gen) : 0.0;
    };
  }
};

// Every filter type at Q 0.7, 0.8, 0.9 and 1.0 (no damping), drive 0 % and
// 0.1 %, both feedback extremes, after 0.1 s of noise or of a 0 dBFS 1 kHz
// sine (the filter's frequency), all at full scale: every sample finite,
// within 4.0 (+12 dBFS), and the last second at most 5 % louder than the
// loudest one before it (a growing loop gains at least 40 % a second; a
// bounded one wanders by a few percent, and at -1 dB takes up to 3 s to
// settle). Without the loop's soft limit and the filter's bounds, the
// undamped ones reach Inf within seconds even at the minimum feedback and
// the damped ones at -1 dB pass +40 dBFS; with the loop's limit and the
// drive term's bound alone, the peak filter without drive reaches 9 at
// Q 0.8 and the minimum feedback, 24 at -1 dB, and 90 undamped.
TEST_F(ProductRunawayTest, EveryLoopWithTheFilterAtTheTopOfItsQRangeSettles) {
  const char* env = std::getenv("ORV_RUNAWAY_SECONDS");
  const double seconds = std::max(env != nullptr ? std::atof(env) : 4.0, 4.0);
  const int64_t frames = int64_t(seconds * kRate);
  const int64_t second = int64_t(kRate);
  const char* typeNames[] = {"high-pass", "band-pass", "low-pass", "notch", "peak"};
  for (int32_t type = 0; type < 5; ++type)
    for (double q : {0.7, 0.8, 0.9, 1.0})
      for (double drive : {0.0, 0.001})
        for (double feedback : {kFeedbackMin, kFeedbackMax})
          for (bool sine : {false, true}) {
            SCOPED_TRACE(testing::Message() << typeNames[type] << ", Q " << q << ", drive " << drive * 100
                                            << " %, feedback " << 20 * std::log10(feedback) << " dB, "
                                            << (sine ? "sine" : "burst"));
            std::unique_ptr<test::COfflineEcho> e = echo();
            for (int32_t g = 0; g < 2; ++g) {
              ASSERT_TRUE(e->set("modTandemEcho.flt-enable", 1.0, g));
              ASSERT_TRUE(e->set("modTandemEcho.flt-type", type, g));
              ASSERT_TRUE(e->set("modTandemEcho.flt-q", q, g));
              ASSERT_TRUE(e->set("modTandemEcho.flt-drive", drive, g));
              ASSERT_TRUE(e->set("modTandemEcho.feedback", feedback, g));
            }
            const CSignal noise = burst(1.0);
            const CSignal tone = [](int64_t t, double& l, double& r) {
              l = r = t < int64_t(0.1 * kRate) ? std::sin(2 * std::numbers::pi * 1000.0 * double(t) / kRate) : 0.0;
            };
            std::vector<double> peaks(size_t(frames / second + 1), 0.0);
            int64_t nonFinite = 0;
            play(*e, frames, sine ? tone : noise, [&](int64_t pos, const double* l, const double* r, int32_t n) {
              for (int32_t i = 0; i < n; ++i) {
                nonFinite += !std::isfinite(l[i]) || !std::isfinite(r[i]);
                double& peak = peaks[size_t((pos + i) / second)];
                peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
              }
            });
            const size_t last = size_t(frames / second) - 1;
            EXPECT_EQ(nonFinite, 0);
            const double peak = *std::max_element(peaks.begin(), peaks.end());
            EXPECT_LE(peak, 4.0);
            EXPECT_LE(peaks[last], 1.05 * *std::max_element(peaks.begin(), peaks.begin() + last))
                << testing::PrintToString(peaks);
            if (env != nullptr)
              std::printf("%-9s Q %.1f drive %.1f %% feedback %5.1f dB %-5s: peak %6.3f, settles at %6.3f"
                          " (%+5.1f dBFS)\n",
                          typeNames[type], q, drive * 100, 20 * std::log10(feedback), sine ? "sine" : "burst", peak,
                          peaks[last], 20 * std::log10(peaks[last]));
          }
}

// The filter presets given 0.1 s of noise at +24 and +40 dBFS, then 8 s
// later 0.1 s at -6 dBFS: every sample finite, and the later input and its
// echoes as loud as after a burst at 0 dBFS ("Overdriven Delay" sustains a
// tone after either). Without the filter's bound, every sample from the
// burst on is NaN on both channels.
TEST_F(ProductRunawayTest, TheFilterPresetsComeThroughLoudBursts) {
  const int64_t later = int64_t(8 * kRate);
  const int64_t frames = later + int64_t(3 * kRate);
  auto program = [later](double amplitude) {
    const CSignal loud = burst(amplitude, 11), quiet = burst(0.5, 12);
    return CSignal([=](int64_t t, double& l, double& r) {
      loud(t, l, r);
      if (t >= later) {
        quiet(t - later, l, r);
      }
    });
  };
  // The largest magnitude from the later input on.
  auto laterPeak = [&](const std::vector<double>& out) {
    double peak = 0;
    for (int64_t c = 0; c < 2; ++c)
      for (int64_t t = later; t < frames; ++t)
        peak = std::max(peak, std::fabs(out[size_t(c * frames + t)]));
    return peak;
  };
  for (const char* preset : {"Low-Pass Delay", "Overdriven Delay", "Low-Pass Tremolo", "Flutter"}) {
    std::unique_ptr<test::COfflineEcho> calm = echo();
    activate(*calm, preset);
    const double normal = laterPeak(render(*calm, frames, program(1.0)));
    for (double dbfs : {24.0, 40.0}) {
      SCOPED_TRACE(testing::Message() << preset << " at +" << dbfs << " dBFS");
      std::unique_ptr<test::COfflineEcho> e = echo();
      activate(*e, preset);
      const std::vector<double> out = render(*e, frames, program(std::pow(10.0, dbfs / 20)));
      EXPECT_EQ(std::count_if(out.begin(), out.end(), [](double x) { return !std::isfinite(x); }), 0);
      EXPECT_NEAR(20 * std::log10(laterPeak(out) / normal), 0.0, 0.5);
    }
  }
}

// Filters and tremolos on (line 0's tremolo before its filter, line 1's on
// its output) and the default preset: silence, one block with a NaN among
// its samples, then noise. From the next block on the output is the
// output of an instance that heard silence in that block, to the bit; one
// line waits for the main thread.
TEST_F(ProductRunawayTest, ANaNInOneHostBlockLeavesTheLaterEchoesExact) {
  const int64_t bad = 10 * kBlock, frames = int64_t(3 * kRate);
  for (bool everythingOn : {false, true})
    for (double poison : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
      SCOPED_TRACE(testing::Message() << (everythingOn ? "filters and tremolos" : "default") << ", " << poison);
      auto input = [=](bool poisoned) {
        auto gen = std::make_shared<std::mt19937>(3);
        return CSignal([=](int64_t t, double& l, double& r) {
          std::uniform_real_distribution<double> d(-0.5, 0.5);
          l = t < bad ? 0.0 : d(*gen);
          r = t < bad ? 0.0 : d(*gen);
          if (t >= bad && t < bad + kBlock)
            l = r = poisoned && t == bad + 100 ? poison : poisoned ? l : 0.0;
        });
      };
      const CSignal cleanIn = input(false), poisonedIn = input(true);
      std::unique_ptr<test::COfflineEcho> clean = echo(), poisoned = echo();
      for (test::COfflineEcho* e : {clean.get(), poisoned.get()})
        for (int32_t g = 0; g < 2 && everythingOn; ++g) {
          ASSERT_TRUE(e->set("modTandemEcho.flt-enable", 1.0, g));
          ASSERT_TRUE(e->set("modTandemEcho.flt-type", 2.0, g));
          ASSERT_TRUE(e->set("modTandemEcho.trem-enable", 1.0, g));
          ASSERT_TRUE(e->set("modTandemEcho.trem-pos", double(g), g));
        }
      // The graph's first blocks post lines of their own (the gains'
      // unallocated slots): logged before the bad block.
      render(*clean, bad, cleanIn);
      render(*poisoned, bad, poisonedIn);
      {
        test::CLogCapture before;
        poisoned->context.errors.flush();
      }
      const std::vector<double> want =
          render(*clean, frames - bad, [&](int64_t t, double& l, double& r) { cleanIn(t + bad, l, r); });
      test::CLogCapture capture;
      const std::vector<double> got =
          render(*poisoned, frames - bad, [&](int64_t t, double& l, double& r) { poisonedIn(t + bad, l, r); });
      const int64_t n = frames - bad;
      for (int64_t c = 0; c < 2; ++c)
        for (int64_t t = kBlock; t < n; ++t)
          ASSERT_EQ(got[size_t(c * n + t)], want[size_t(c * n + t)]) << "channel " << c << ", sample " << bad + t;
      poisoned->context.errors.flush();
      const std::vector<std::string> lines = capture.lines();
      ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
      EXPECT_THAT(lines[0], testing::StartsWith(CSignalGuard::kReport));
    }
}

// Filters and tremolos on, the filter undamped and the feedback at -1 dB:
// blocks far above full scale (the soft limit and the filter's bound at
// work) and a NaN block (every module resetting) take nothing from the
// system heap.
TEST_F(ProductRunawayTest, LoudAndNonFiniteBlocksAllocateNothing) {
  std::unique_ptr<test::COfflineEcho> e = echo();
  for (int32_t g = 0; g < 2; ++g) {
    ASSERT_TRUE(e->set("modTandemEcho.flt-enable", 1.0, g));
    ASSERT_TRUE(e->set("modTandemEcho.flt-q", 1.0, g));
    ASSERT_TRUE(e->set("modTandemEcho.flt-drive", 0.0, g));
    ASSERT_TRUE(e->set("modTandemEcho.feedback", kFeedbackMax, g));
    ASSERT_TRUE(e->set("modTandemEcho.trem-enable", 1.0, g));
    ASSERT_TRUE(e->set("modTandemEcho.trem-pos", double(g), g));
  }
  std::vector<double> loud(kBlock), poisoned(kBlock, 0.5), silence(kBlock, 0.0), outL(kBlock), outR(kBlock);
  std::mt19937 gen(4);
  std::uniform_real_distribution<double> d(-100.0, 100.0);
  for (double& x : loud)
    x = d(gen);
  poisoned[17] = std::numeric_limits<double>::quiet_NaN();
  double* outputs[2] = {outL.data(), outR.data()};
  auto block = [&](const std::vector<double>& in) {
    const double* inputs[2] = {in.data(), in.data()};
    e->process(inputs, outputs, 2, kBlock);
  };
  // The same once before the watch: the lines' pages come back from the
  // pool after a reset.
  for (int i = 0; i < 40; ++i)
    block(i < 10 ? loud : i == 20 ? poisoned : silence);
  test::CAllocationWatch watch;
  for (int i = 0; i < 100; ++i)
    block(i < 10 ? loud : i == 20 || i == 60 ? poisoned : silence);
  if (test::CAllocationWatch::available()) {
    EXPECT_EQ(watch.count(), 0);
  }
  EXPECT_TRUE(std::isfinite(outL.back()) && std::isfinite(outR.back()));
}

} // namespace
} // namespace orv

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "Audio/CAudioVizCollector.h"
#include "Audio/CAudioVizData.h"
#include "Audio/CAudioVizDataMeter.h"
#include "Audio/Processes/CKWeightingFilter.h"
#include "Audio/Processes/CModMeterModule.h"
#include "Audio/Processes/ModuleTestSupport.h"
#include "Support/CAllocationWatch.h"

namespace orv {
namespace {

constexpr double kPi = std::numbers::pi;

// A full-scale sine of f Hz at fs.
test::CTestSource::Value sine(double f, double fs, double amplitude = 1.0) {
  return [=](int32_t, int64_t t) { return amplitude * std::sin(2.0 * kPi * f * double(t) / fs); };
}

// "audio:modMeter" "m" at "plugin.m" with all eleven slots bound (their
// values the module's own defaults unless a test sets them), posting to a
// visualisation collector of the fixture.
class MeterTest : public test::CModuleFixture {
protected:
  struct CSlots {
    double peakTime = 1.0, rmsTime = 0.15, gain = 1.0, biasTime = 1.0, useBias = 0.0, release = 0.0;
    double peakGain = 1.0, rmsTime2 = 0.15, release2 = 0.0, useTime2 = 0.0, useEbu = 0.0;
  };
  struct CReading {
    double time, average, peak;
    int32_t channel, group;
  };

  void SetUp() override {
    CModuleFixture::SetUp();
    params.clear();
    CObject* made = nullptr;
    ASSERT_EQ(test::errorLines(makeObject(made, root, "core:object", "cvt", {})), std::vector<std::string>{});
    CObject* real = nullptr;
    ASSERT_EQ(test::errorLines(makeObject(real, made, "audio:cvt-real", "real", {})), std::vector<std::string>{});
    CObject* audio = nullptr;
    ASSERT_EQ(test::errorLines(makeObject(audio, root, "core:object", "audio", {})), std::vector<std::string>{});
    ASSERT_EQ(test::errorLines(makeObject(made, audio, "audio:param", "param-enable-viz",
                                    {{"element-size", "1"},
                                     {"converter", "shared::cvt.real"},
                                     {"min-values", "0"},
                                     {"max-values", "1"},
                                     {"def-values", "0"},
                                     {"is-global", "true"}})),
              std::vector<std::string>{});
    ASSERT_EQ(test::errorLines(makeObject(made, root, "audio:audio-env", "env", {})), std::vector<std::string>{});
    vizEnv = dynamic_cast<CAudioEnv*>(made);
    ASSERT_EQ(test::errorLines(makeObject(made, root, "audio:param-collector", "pc", {{"env", "^env"}})), std::vector<std::string>{});
    ASSERT_EQ(test::errorLines(makeObject(made, root, "audio:viz-collector", "viz",
                                    {{"env", "^env"}, {"param-collector", "^pc"}})),
              std::vector<std::string>{});
    viz = dynamic_cast<CAudioVizCollector*>(made);
    ASSERT_NE(viz, nullptr);
    ASSERT_NE(vizEnv, nullptr);
    context.env = vizEnv;
    context.vizCollector = viz;
  }

  void buildMeter(const CSlots& s, Attrs attrs = {}) {
    build("audio:modMeter",
          {{0, "peak-time", {s.peakTime}},
           {1, "rms-time", {s.rmsTime}},
           {2, "gain", {s.gain}},
           {3, "bias-time", {s.biasTime}},
           {4, "use-bias", {s.useBias}},
           {5, "release", {s.release}},
           {6, "peak-gain", {s.peakGain}},
           {7, "rms-time2", {s.rmsTime2}},
           {8, "release2", {s.release2}},
           {9, "use-time2", {s.useTime2}},
           {10, "use-ebu128", {s.useEbu}}},
          std::move(attrs));
    source = viz->findSource(CString("plugin.m"));
    ASSERT_NE(source, nullptr);
  }
  // One listener more, as the next host block applies it.
  void listen() {
    viz->addClient(source);
    viz->collect(viz->takePendingClients(), false);
  }
  // The records queued since the last call, oldest first.
  std::vector<CReading> readings() {
    CArray<CAudioVizData*, 8> taken;
    viz->takeRecords(source, taken);
    std::vector<CReading> out;
    for (CAudioVizData* r : taken) {
      auto* m = dynamic_cast<CAudioVizDataMeter*>(r);
      EXPECT_NE(m, nullptr);
      if (m != nullptr)
        out.push_back({m->time, m->averageLevel, m->peakLevel, m->channel, m->group});
      CAudioVizData::release(r);
    }
    return out;
  }
  const CModMeterModule* meter(int32_t holder = 0) { return module<CModMeterModule>(holder); }
  void blocks(int32_t n) {
    for (int32_t i = 0; i < n; ++i)
      block();
  }

  CAudioEnv* vizEnv = nullptr;
  CAudioVizCollector* viz = nullptr;
  CAudioVizCollector::CSourceEntry* source = nullptr;
};

TEST_F(MeterTest, PostingIntervalsAt44k) {
  struct Case {
    const char* what;
    const char* fps;
    double envRate;
    int32_t interval;
  } cases[] = {
      {"fps 6", "6", 30.0, 7350},
      {"fps 30", "30", 6.0, 1470},
      {"above fs / 32", "2000", 30.0, 32},
      {"fps 29: 1521 made even", "29", 30.0, 1522},
      {"no fps: the environment's 29", nullptr, 29.0, 1522},
      {"no fps: the environment's 6", nullptr, 6.0, 7350},
      {"not a number", "fast", 6.0, 1470},
      {"zero", "0", 6.0, 1470},
      {"negative", "-4", 6.0, 1470},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    vizEnv->vizRate = c.envRate;
    Attrs attrs;
    if (c.fps != nullptr)
      attrs.push_back({"fps", c.fps});
    buildMeter({}, attrs);
    feed({{0, 0, 0}}, sine(441.0, 44100.0));
    listen();
    frames(1000);
    const int32_t posts = 3;
    blocks((posts * c.interval) / 1000 + 1);
    EXPECT_EQ(meter()->getIntervalLength(), c.interval);
    const std::vector<CReading> r = readings();
    ASSERT_EQ(r.size(), size_t((((posts * c.interval) / 1000 + 1) * 1000) / c.interval));
    for (size_t k = 0; k < r.size(); ++k)
      EXPECT_NEAR(r[k].time, (double(k) + 0.5) * c.interval / 44100.0, 1e-9) << k;
  }
}

TEST_F(MeterTest, WithoutFpsEachNewIntervalTakesTheEnvironmentsRate) {
  vizEnv->vizRate = 30.0;
  vizEnv->time = 2.0;
  buildMeter({});
  feed({{0, 0, 0}}, sine(441.0, 44100.0));
  listen();
  frames(1000);
  block();
  // Read at the post that ends the first interval.
  vizEnv->vizRate = 6.0;
  blocks(8);
  const std::vector<CReading> r = readings();
  ASSERT_EQ(r.size(), 2u);
  // The record's time is the middle of its interval on the instance's time line.
  EXPECT_NEAR(r[0].time, 2.0 + 735.0 / 44100.0, 1e-9);
  EXPECT_NEAR(r[1].time, 2.0 + (1470.0 + 3675.0) / 44100.0, 1e-9);
  EXPECT_EQ(meter()->getIntervalLength(), 7350);
}

TEST_F(MeterTest, AFullScaleSineReadsItsRmsAndPeak) {
  CSlots s;
  s.rmsTime = 1.0;
  buildMeter(s, {{"fps", "30"}});
  feed({{1, 3, 0}}, sine(441.0, 44100.0));
  listen();
  blocks(5 * 44100 / 512);
  std::vector<CReading> r = readings();
  ASSERT_FALSE(r.empty());
  EXPECT_NEAR(r.back().average, std::sqrt(0.5), 1e-3);
  EXPECT_NEAR(r.back().peak, 1.0, 1e-9);
  EXPECT_EQ(r.back().channel, 1);
  EXPECT_EQ(r.back().group, 3);

  // Gain and peak gain apply from the next record, without restarting.
  change(2, 2.0, 3);
  change(6, 0.5, 3);
  blocks(10);
  EXPECT_EQ(meter()->getGain(), 2.0);
  EXPECT_EQ(meter()->getPeakGain(), 0.5);
  r = readings();
  ASSERT_FALSE(r.empty());
  EXPECT_NEAR(r.back().average, 2.0 * std::sqrt(0.5), 2e-3);
  EXPECT_NEAR(r.back().peak, 1.0, 1e-9);
}

TEST_F(MeterTest, TheDifferenceMeterReadsTheRatioOfPort0ToPort1) {
  struct Case {
    const char* what;
    double main, second;
    double expected, tolerance;
  } cases[] = {
      {"equal inputs", 1.0, 1.0, 1.0, 1e-12},
      {"half on port 0", 0.5, 1.0, 0.5, 1e-9},
      {"both silent", 0.0, 0.0, 1.0, 1e-12},
      {"silent main input", 0.0, 1.0, 0.0, 1e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    CSlots s;
    s.rmsTime = 0.05;
    buildMeter(s, {{"is-diff", "true"}, {"fps", "6"}});
    feed({{0, 0, 0}}, sine(441.0, 44100.0, c.main), 0);
    feed({{0, 0, 0}}, sine(441.0, 44100.0, c.second), 1);
    listen();
    blocks(2 * 44100 / 512);
    const std::vector<CReading> r = readings();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(meter()->getKernel(), CModMeterModule::kDifference);
    EXPECT_TRUE(std::isfinite(r.back().average));
    EXPECT_NEAR(r.back().average, c.expected, c.tolerance);
    EXPECT_EQ(r.back().peak, r.back().average);
  }
}

TEST_F(MeterTest, TheOtherKernelsSettleOnSteadySignals) {
  test::CTestSource::Value half = [](int32_t, int64_t) { return 0.5; };
  test::CTestSource::Value full = [](int32_t, int64_t) { return 1.0; };
  test::CTestSource::Value silence = [](int32_t, int64_t) { return 0.0; };
  struct Case {
    const char* what;
    Attrs attrs;
    double useBias;
    test::CTestSource::Value main, second;
    CModMeterModule::EKernel kernel;
    double average, peak, tolerance;
  } cases[] = {
      {"compression", {{"is-compression", "true"}}, 0.0, half, full, CModMeterModule::kCompression, 0.5, 0.5, 1e-9},
      {"compression over its bias", {{"is-compression", "true"}}, 1.0, half, full, CModMeterModule::kCompression,
       1.0, 1.0, 1e-6},
      {"compression over its bias, silence", {{"is-compression", "true"}}, 1.0, silence, full,
       CModMeterModule::kCompression, 0.0, 0.0, 1e-9},
      {"difference over its bias", {{"is-diff", "true"}}, 1.0, half, full, CModMeterModule::kDifference, 1.0, 1.0,
       1e-6},
      {"inverted level", {{"is-inverted", "true"}}, 0.0, sine(441.0, 44100.0), full, CModMeterModule::kLevel,
       std::sqrt(2.0), 1.0, 2e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    CSlots s;
    s.rmsTime = c.kernel == CModMeterModule::kLevel ? 1.0 : 0.05;
    s.biasTime = 0.1;
    s.peakTime = 0.1;
    s.useBias = c.useBias;
    Attrs attrs = c.attrs;
    attrs.push_back({"fps", "10"});
    buildMeter(s, attrs);
    feed({{0, 0, 0}}, c.main, 0);
    feed({{0, 0, 0}}, c.second, 1);
    listen();
    blocks(5 * 44100 / 512);
    EXPECT_EQ(meter()->getKernel(), c.kernel);
    const std::vector<CReading> r = readings();
    ASSERT_FALSE(r.empty());
    EXPECT_TRUE(std::isfinite(r.back().average) && std::isfinite(r.back().peak));
    EXPECT_NEAR(r.back().average, c.average, c.tolerance);
    EXPECT_NEAR(r.back().peak, c.peak, c.tolerance);
  }
}

TEST_F(MeterTest, ZeroRmsTimeAndZeroReleaseFollowTheSignalAtOnce) {
  struct Case {
    const char* what;
    double rmsTime, release;
    bool risesAtOnce, fallsAtOnce;
  } cases[] = {
      {"rms 0, release 0", 0.0, 0.0, true, true},
      {"rms 0, release 0.5 s", 0.0, 0.5, true, false},
      {"rms 0.1 s, release 0", 0.1, 0.0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    CSlots s;
    s.rmsTime = c.rmsTime;
    s.release = c.release;
    buildMeter(s);
    feed({{0, 0, 0}}, [](int32_t, int64_t t) { return t < 512 ? 0.8 : 0.3; });
    block();
    EXPECT_EQ(std::fabs(meter()->getLevel() - 0.8 * 0.8) < 1e-12, c.risesAtOnce) << meter()->getLevel();
    block();
    if (c.risesAtOnce) {
      EXPECT_EQ(std::fabs(meter()->getLevel() - 0.3 * 0.3) < 1e-12, c.fallsAtOnce) << meter()->getLevel();
    }
  }
}

// With rms time and release 0 the level is x^2; 100 ms of peak time are
// four sub-blocks of 1102 samples, one per block here.
class MeterPeakTest : public MeterTest {
protected:
  // The window extreme after each of n sub-blocks of a signal of 0.1 with
  // the given samples raised.
  std::vector<double> windowAfter(int32_t n, std::vector<std::pair<int64_t, double>> peaks) {
    CSlots s;
    s.rmsTime = 0.0;
    s.peakTime = 0.1;
    buildMeter(s);
    feed({{0, 0, 0}}, [peaks](int32_t, int64_t t) {
      for (const auto& [at, v] : peaks)
        if (at == t)
          return v;
      return 0.1;
    });
    frames(1102);
    std::vector<double> seen;
    for (int32_t i = 0; i < n; ++i) {
      block();
      EXPECT_EQ(meter()->getSubBlockLength(), 1102);
      EXPECT_EQ(meter()->getHistoryCount(), 4);
      seen.push_back(meter()->getWindowExtreme());
      lifetimes.push_back(meter()->getExtremeLifetime());
    }
    return seen;
  }
  std::vector<int32_t> lifetimes;
};

TEST_F(MeterPeakTest, APeakLeavesTheWindowAtTheBoundaryAfterItLeavesTheHistory) {
  const std::vector<double> w = windowAfter(6, {{500, 1.0}});
  EXPECT_EQ(w, (std::vector<double>{1.0, 1.0, 1.0, 1.0, 0.1 * 0.1, 0.1 * 0.1}));
}

TEST_F(MeterPeakTest, AnEqualPeakRenewsTheLifetime) {
  const std::vector<double> w = windowAfter(8, {{500, 1.0}, {2 * 1102 + 300, 1.0}});
  EXPECT_EQ(w, (std::vector<double>{1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.1 * 0.1, 0.1 * 0.1}));
}

TEST_F(MeterPeakTest, TheRescanKeepsTheNewestOfEqualValues) {
  // 1.0 expires at the fifth boundary; the 0.5 of sub-block 2 (not the
  // older one of sub-block 1) takes over with one more sub-block to live.
  const std::vector<double> w = windowAfter(7, {{500, 1.0}, {1102 + 10, 0.5}, {2 * 1102 + 10, 0.5}});
  EXPECT_EQ(w, (std::vector<double>{1.0, 1.0, 1.0, 1.0, 0.25, 0.25, 0.1 * 0.1}));
  EXPECT_EQ(lifetimes[4], 1);
}

TEST(KWeightingTest, At48kItMatchesThePublishedFilter) {
  // The two stages of the K-weighting as published for 48 kHz (b0, b1, b2,
  // a1, a2; the feedback of our stages is -a1, -a2).
  const double shelf[5] = {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                           0.73248077421585};
  const double highPass[5] = {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
  CKWeightingFilter k;
  k.setup(48000.0);
  const CKWeightingFilter::CStage& s = k.getShelf();
  const CKWeightingFilter::CStage& h = k.getHighPass();
  EXPECT_NEAR(s.b0, shelf[0], 1e-4);
  // The cookbook shelf's numerator differs by up to 1.7e-4 from the table.
  EXPECT_NEAR(s.b1, shelf[1], 2e-4);
  EXPECT_NEAR(s.b2, shelf[2], 2e-4);
  EXPECT_NEAR(-s.f1, shelf[3], 1e-4);
  EXPECT_NEAR(-s.f2, shelf[4], 1e-4);
  // The high-pass is normalised to unity gain: its numerator is the
  // table's times (1 + cos w) / 2 / (1 + alpha).
  EXPECT_NEAR(h.b0, 0.99503, 1e-5);
  EXPECT_NEAR(h.b1 / h.b0, highPass[1], 1e-12);
  EXPECT_NEAR(h.b2 / h.b0, highPass[2], 1e-12);
  EXPECT_NEAR(-h.f1, highPass[3], 1e-4);
  EXPECT_NEAR(-h.f2, highPass[4], 1e-4);

  // Measured through the filter: the response relative to 1 kHz is the
  // published one within 0.001 dB from 20 Hz to 20 kHz.
  const auto response = [](const double* st, double f) {
    const std::complex<double> z = std::polar(1.0, -2.0 * kPi * f / 48000.0);
    return std::abs((st[0] + st[1] * z + st[2] * z * z) / (1.0 + st[3] * z + st[4] * z * z));
  };
  const auto measured = [](double f) {
    CKWeightingFilter m;
    m.setup(48000.0);
    double sumIn = 0.0, sumOut = 0.0;
    for (int32_t t = 0; t < 96000; ++t) {
      const double x = std::sin(2.0 * kPi * f * t / 48000.0);
      const double y = m.run(x);
      if (t >= 48000) {
        sumIn += x * x;
        sumOut += y * y;
      }
    }
    return std::sqrt(sumOut / sumIn);
  };
  const double ref = measured(1000.0) / (response(shelf, 1000.0) * response(highPass, 1000.0));
  for (double f : {20.0, 100.0, 500.0, 2000.0, 5000.0, 10000.0, 20000.0}) {
    const double published = response(shelf, f) * response(highPass, f);
    EXPECT_NEAR(20.0 * std::log10(measured(f) / published / ref), 0.0, 1e-3) << f;
  }
}

TEST_F(MeterTest, TheLoudnessMeterReadsA1kHzSineAt48kAsItsRms) {
  CSlots s;
  s.useEbu = 1.0;
  s.rmsTime = 0.4;
  buildMeter(s, {{"fps", "10"}});
  feed({{0, 0, 0}}, sine(1000.0, 48000.0), 0, 48000.0);
  listen();
  blocks(3 * 48000 / 512);
  EXPECT_EQ(meter()->getKernel(), CModMeterModule::kLoudness);
  EXPECT_EQ(meter()->getWindowLength(), 19200);
  const std::vector<CReading> r = readings();
  ASSERT_FALSE(r.empty());
  EXPECT_NEAR(r.back().average, std::sqrt(0.5), 1e-5);
  EXPECT_NEAR(r.back().peak, 1.0, 1e-9);
}

TEST_F(MeterTest, TheSteadyStateAllocatesNothing) {
  struct Case {
    const char* what;
    double useEbu;
  } cases[] = {{"level", 0.0}, {"loudness", 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    CSlots s;
    s.useEbu = c.useEbu;
    buildMeter(s, {{"fps", "1000"}});
    feed({{0, 0, 0}, {1, 0, 0}}, sine(441.0, 44100.0));
    out->record = false;
    listen();
    // 1024 records fill the queue; later ones replace the oldest.
    blocks(100);
    // A new peak time restarts the statistics at the next block, in the
    // same memory.
    change(0, 2.0);
    {
      test::CAllocationWatch watch;
      blocks(100);
      if (test::CAllocationWatch::available()) {
        EXPECT_EQ(watch.count(), 0);
      }
    }
    EXPECT_EQ(meter()->getHistoryCount(), 80);
    EXPECT_EQ(readings().size(), size_t(CAudioVizCollector::kMaxQueued));
  }
}

TEST_F(MeterTest, AMeterWithoutListenersPostsNothingAndASecondChannelHasItsOwnMeter) {
  buildMeter({}, {{"fps", "30"}});
  feed({{0, 0, 0}, {1, 1, 0}}, sine(441.0, 44100.0));
  blocks(10);
  EXPECT_TRUE(readings().empty());
  ASSERT_EQ(terminal()->getHolderCount(), 2);
  EXPECT_EQ(terminal()->getOutputRecordCount(), 0);
  EXPECT_TRUE(meter(0)->isPrepared());
  EXPECT_EQ(meter(1)->getSource(), meter(0)->getSource());
  listen();
  blocks(3);
  const std::vector<CReading> r = readings();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].channel + r[1].channel, 1);
}

} // namespace
} // namespace orv

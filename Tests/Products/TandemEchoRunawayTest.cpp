// The bundle as a host drives it, at the edges of what the echo meets: a
// NaN in the host's input for one block, loops with the filter at the top
// of its Q range, and a burst far above full scale through a filter preset.
// Every later sample is finite; after the NaN the echo of later input is
// the same, sample for sample, as in an instance that never saw it, and the
// module's log holds one line about it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Audio/Processes/CSignalGuard.h"
#include "BundleTestSupport.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace orv {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 512;

// The module's log goes to a file of the test's own, named before the
// fixture loads the bundle.
class TandemEchoRunawayTest : public test::CBundleFixture {
protected:
  // Host input per sample: (frame, left, right).
  using CSignal = std::function<void(int64_t, double&, double&)>;

  void SetUp() override {
    char pattern[] = "/tmp/tandemecho-runaway-log-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    logPath = pattern;
    ASSERT_EQ(setenv("ORV_LOG_FILE", pattern, 1), 0);
    CBundleFixture::SetUp();
  }
  void TearDown() override {
    CBundleFixture::TearDown();
    unsetenv("ORV_LOG_FILE");
    unlink(logPath.c_str());
  }
  // Lines of the module's log that start with text.
  int64_t logLinesStarting(const std::string& text) const {
    std::ifstream in(logPath, std::ios::binary);
    int64_t n = 0;
    for (std::string line; std::getline(in, line);)
      n += line.rfind(text, 0) == 0;
    return n;
  }
  void start(orvload::CPluginInstance& p, int32 sampleSize) {
    ASSERT_EQ(p.setup(kRate, kBlock, sampleSize), kResultOk);
    ASSERT_EQ(p.start(), kResultOk);
  }
  // frames of output for signal, in host blocks of 512; channel by channel.
  static std::vector<std::vector<double>> play(orvload::CPluginInstance& p, int64_t frames, const CSignal& signal,
                                               int64_t from = 0) {
    const bool is64 = p.processSetup.symbolicSampleSize == kSample64;
    std::vector<std::vector<double>> out(2, std::vector<double>(size_t(frames)));
    for (int64_t pos = 0; pos < frames; pos += kBlock) {
      const int32_t n = int32_t(std::min<int64_t>(kBlock, frames - pos));
      for (int32_t i = 0; i < n; ++i) {
        double l = 0, r = 0;
        signal(from + pos + i, l, r);
        if (is64) {
          p.in64(0, 0)[i] = l;
          p.in64(0, 1)[i] = r;
        } else {
          p.in32(0, 0)[i] = float(l);
          p.in32(0, 1)[i] = float(r);
        }
      }
      EXPECT_EQ(p.process(n), kResultOk);
      for (int c = 0; c < 2; ++c)
        for (int32_t i = 0; i < n; ++i)
          out[size_t(c)][size_t(pos + i)] = is64 ? p.out64(0, c)[i] : double(p.out32(0, c)[i]);
    }
    return out;
  }
  static CSignal noise(double amplitude, int64_t from, int64_t to, uint32_t seed) {
    auto gen = std::make_shared<std::mt19937>(seed);
    return [=](int64_t t, double& l, double& r) {
      std::uniform_real_distribution<double> d(-amplitude, amplitude);
      l = t >= from && t < to ? d(*gen) : 0.0;
      r = t >= from && t < to ? d(*gen) : 0.0;
    };
  }

  std::string logPath;
};

// Silence, then noise from block 10 on; in one instance block 10 holds a
// NaN (or an infinity). From block 11 on both instances give the same
// output to the bit; the NaN is logged once, at the next main-thread call.
TEST_F(TandemEchoRunawayTest, ANaNInOneHostBlockLeavesLaterBlocksFiniteAndTheirEchoesExact) {
  const int64_t bad = 10 * kBlock, frames = int64_t(2.5 * kRate);
  int64_t reports = 0;
  const std::pair<int32, double> cases[] = {{kSample64, std::numeric_limits<double>::quiet_NaN()},
                                            {kSample32, -std::numeric_limits<double>::infinity()}};
  for (auto [sampleSize, poison] : cases) {
    SCOPED_TRACE(testing::Message() << (sampleSize == kSample64 ? 64 : 32) << " bit, " << poison);
    std::string error;
    orvload::CPluginInstance* clean = make(error);
    ASSERT_NE(clean, nullptr) << error;
    orvload::CPluginInstance* poisoned = make(error);
    ASSERT_NE(poisoned, nullptr) << error;
    start(*clean, sampleSize);
    start(*poisoned, sampleSize);
    const auto want = play(*clean, frames, noise(0.5, bad + kBlock, frames, 5));
    const CSignal later = noise(0.5, bad + kBlock, frames, 5);
    const CSignal withPoison = [=](int64_t t, double& l, double& r) {
      later(t, l, r);
      if (t >= bad && t < bad + kBlock) {
        l = 0.25;
        r = t == bad + 200 ? poison : -0.25;
      }
    };
    const auto got = play(*poisoned, frames, withPoison);
    for (int c = 0; c < 2; ++c)
      for (int64_t t = bad + kBlock; t < frames; ++t)
        ASSERT_EQ(got[size_t(c)][size_t(t)], want[size_t(c)][size_t(t)]) << "channel " << c << ", sample " << t;
    // The main thread's next call logs what the audio thread found.
    poisoned->controller->getParamNormalized(0);
    clean->controller->getParamNormalized(0);
    EXPECT_EQ(logLinesStarting(CSignalGuard::kReport), ++reports);
    poisoned->stop();
    clean->stop();
  }
}

// Filter on at the top of its Q range with both feedback extremes, after
// 0.1 s of full-scale noise: 4 s later the loop still plays at a level it
// had reached a second before, finite and within 4.0 (+12 dBFS). Without
// the loop's soft limit and the filter's bounds, each of these grows past
// +40 dBFS (the undamped ones to Inf); with the loop's limit alone, the
// peak filters reach 24 and 92.
TEST_F(TandemEchoRunawayTest, LoopsWithTheFilterAtTheTopOfItsQRangeSettle) {
  struct Case {
    std::string type, q, drive, feedback;
  } cases[] = {
      {"Lopass", "1.00", "0.0", "-48.0"},
      {"Peak", "1.00", "0.0", "-1.0"},
      {"Peak", "0.80", "0.0", "-1.0"},
      {"Bandps", "0.70", "0.1", "-1.0"},
  };
  const int64_t frames = int64_t(4 * kRate), second = int64_t(kRate);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << ", Q " << c.q << ", drive " << c.drive << " %, feedback "
                                    << c.feedback << " dB");
    start(*plugin, kSample64);
    for (const char* line : {"1", "2"}) {
      const std::string n = line;
      setText(*plugin, n + "FltEn", "On");
      setText(*plugin, n + "FltTyp", c.type);
      setText(*plugin, n + "FltQ", c.q);
      setText(*plugin, n + "FltDrv", c.drive);
      setText(*plugin, n + "Feedbk", c.feedback);
    }
    const auto out = play(*plugin, frames, noise(1.0, 0, int64_t(0.1 * kRate), 9));
    std::vector<double> peaks(4, 0.0);
    for (int c2 = 0; c2 < 2; ++c2)
      for (int64_t t = 0; t < frames; ++t) {
        const double x = out[size_t(c2)][size_t(t)];
        ASSERT_TRUE(std::isfinite(x)) << t;
        peaks[size_t(t / second)] = std::max(peaks[size_t(t / second)], std::fabs(x));
      }
    EXPECT_LE(*std::max_element(peaks.begin(), peaks.end()), 4.0);
    EXPECT_LE(peaks[3], 1.05 * peaks[2]) << testing::PrintToString(peaks);
    plugin->stop();
  }
}

// "Low-Pass Delay" in 32-bit blocks given 0.1 s at +40 dBFS: the filter's
// state stays finite, so both channels (dry included) stay finite.
TEST_F(TandemEchoRunawayTest, AFilterPresetComesThroughABurstAt40dBFS) {
  start(*plugin, kSample32);
  ASSERT_EQ(plugin->controller->setParamNormalized(999, 0.2), kResultOk);
  const auto out = play(*plugin, int64_t(3 * kRate), noise(100.0, 0, int64_t(0.1 * kRate), 13));
  for (int c = 0; c < 2; ++c)
    for (size_t t = 0; t < out[size_t(c)].size(); ++t)
      ASSERT_TRUE(std::isfinite(out[size_t(c)][t])) << c << ", " << t;
  String128 name{};
  ASSERT_EQ(plugin->controller->getParamStringByValue(999, plugin->controller->getParamNormalized(999), name),
            kResultOk);
  EXPECT_EQ(test::ascii16(name), "Low-Pass Delay");
  plugin->stop();
}

} // namespace
} // namespace orv

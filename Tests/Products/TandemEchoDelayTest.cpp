// The built bundle while its delay lines change length: a continuous 1 kHz
// sine through the echo (dry muted, feedback at its minimum) while a delay,
// a repetition period or the host tempo moves, one automation point per
// host block. A growing line keeps every sample it held and, once the
// instance is active, any delay up to its reserved length reads real past
// input: the echo never falls silent and never steps more than the echo of
// the same sine with the settings held.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "BundleTestSupport.h"
#include "Support/CAllocationWatch.h"

namespace orv::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kAmplitude = 0.5;
constexpr double kFrequency = 1000.0;
// Ramps run from here for kRampSeconds, after the first echo has arrived.
constexpr double kRampStart = 0.5;
constexpr double kRampSeconds = 4.0;
constexpr double kRenderSeconds = kRampStart + kRampSeconds + 0.25;

// A channel's output from its first echo on.
struct CHeard {
  int64_t firstEcho = -1;
  // The longest run of exact zeros after the first echo.
  int64_t longestSilence = 0;
  // The largest step between neighbouring samples after the first echo.
  double largestStep = 0.0;
};

CHeard hear(const std::vector<double>& x) {
  CHeard h;
  for (size_t i = 0; i < x.size() && h.firstEcho < 0; ++i)
    if (std::fabs(x[i]) > 1e-6)
      h.firstEcho = int64_t(i);
  if (h.firstEcho < 0)
    return h;
  int64_t run = 0;
  for (size_t i = size_t(h.firstEcho) + 1; i < x.size(); ++i) {
    run = x[i] == 0.0 ? run + 1 : 0;
    h.longestSilence = std::max(h.longestSilence, run);
    h.largestStep = std::max(h.largestStep, std::fabs(x[i] - x[i - 1]));
  }
  return h;
}

class TandemEchoDelayTest : public CBundleFixture {
protected:
  // What runs before each host block at frame pos.
  using CBeforeBlock = std::function<void(orvload::CPluginInstance&, int64_t pos)>;
  // The automation of one render, made for its instance (null: none).
  using CAutomation = std::function<CBeforeBlock(orvload::CPluginInstance&)>;

  struct CRender {
    double rate = 44100.0;
    int32 block = 512;
    double seconds = kRenderSeconds;
    CAutomation automation = nullptr;
    // Both feedbacks.
    std::string feedback = "-48";
    // The sine stops here.
    double sineSeconds = 1e9;
  };
  struct COutput {
    std::vector<std::vector<double>> channels;
    // On the processing thread; -1 without the allocation watch.
    int64_t allocations = -1;
  };

  // A new instance at the render's rate and host block, the dry path muted,
  // playing a sine of kAmplitude at kFrequency on both inputs; its output.
  COutput render(const CRender& r) {
    std::string error;
    orvload::CPluginInstance* p = make(error);
    EXPECT_NE(p, nullptr) << error;
    if (p == nullptr)
      return {};
    EXPECT_EQ(p->setup(r.rate, r.block, kSample64), kResultOk);
    EXPECT_EQ(p->start(), kResultOk);
    p->context.tempo = 140.0;
    setText(*p, "DryMute", "On");
    setText(*p, "1Feedbk", r.feedback);
    setText(*p, "2Feedbk", r.feedback);
    const CBeforeBlock before = r.automation ? r.automation(*p) : nullptr;
    const auto frames = int64_t(r.seconds * r.rate);
    const auto sineFrames = int64_t(std::min(r.sineSeconds, r.seconds) * r.rate);
    COutput out;
    out.channels.assign(2, std::vector<double>(size_t(frames), 0.0));
    CAllocationWatch watch;
    for (int64_t pos = 0; pos < frames; pos += r.block) {
      const auto n = int32(std::min<int64_t>(r.block, frames - pos));
      for (int c = 0; c < 2; ++c)
        for (int32 i = 0; i < n; ++i) {
          const int64_t t = pos + i;
          p->in64(0, c)[i] =
              t < sineFrames ? kAmplitude * std::sin(2.0 * std::numbers::pi * kFrequency * double(t) / r.rate) : 0.0;
        }
      if (before)
        before(*p, pos);
      CAllocationWatch::watchThread(true);
      EXPECT_EQ(p->process(n), kResultOk);
      CAllocationWatch::watchThread(false);
      for (int c = 0; c < 2; ++c)
        std::copy_n(p->out64(0, c), n, out.channels[size_t(c)].begin() + pos);
    }
    out.allocations = watch.threadCount();
    EXPECT_EQ(p->stop(), kResultOk);
    EXPECT_EQ(p->destroy(), 0u);
    plugins.pop_back();
    return out;
  }
  // A point per block for each title, from one text to the other along the
  // ramp (before it the first, after it the last).
  static CAutomation ramp(const std::vector<std::string>& titles, const std::string& from, const std::string& to) {
    return [=](orvload::CPluginInstance& p) -> CBeforeBlock {
      std::vector<ParamID> ids;
      std::vector<double> a, b;
      for (const std::string& title : titles) {
        ids.push_back(ParamID(idOf(p, title)));
        a.push_back(valueOf(p, title, from));
        b.push_back(valueOf(p, title, to));
      }
      return [ids, a, b](orvload::CPluginInstance& q, int64_t pos) {
        const double x =
            std::clamp((double(pos) / q.processSetup.sampleRate - kRampStart) / kRampSeconds, 0.0, 1.0);
        for (size_t k = 0; k < ids.size(); ++k)
          q.changes.add(ids[k], 0, a[k] + (b[k] - a[k]) * x);
      };
    };
  }
  // "HostBPM" switched on in the blocks after the first (at 140 BPM), then
  // the host tempo from 140 to 90 BPM along the ramp.
  static CAutomation tempoRamp() {
    return [](orvload::CPluginInstance& p) -> CBeforeBlock {
      const auto hostBpm = ParamID(idOf(p, "HostBPM"));
      const double on = valueOf(p, "HostBPM", "On");
      return [hostBpm, on](orvload::CPluginInstance& q, int64_t pos) {
        const double t = double(pos) / q.processSetup.sampleRate;
        if (pos > 0 && t < 0.1)
          q.changes.add(hostBpm, 0, on);
        q.context.tempo = 140.0 - 50.0 * std::clamp((t - kRampStart) / kRampSeconds, 0.0, 1.0);
      };
    };
  }
  // Delay 1 and 2 set to a text in the block holding each time.
  static CAutomation steps(const std::vector<std::pair<double, std::string>>& when) {
    return [=](orvload::CPluginInstance& p) -> CBeforeBlock {
      const auto id1 = ParamID(idOf(p, "1Delay")), id2 = ParamID(idOf(p, "2Delay"));
      std::vector<std::pair<double, double>> values;
      for (const auto& [t, text] : when)
        values.emplace_back(t, valueOf(p, "1Delay", text));
      return [id1, id2, values](orvload::CPluginInstance& q, int64_t pos) {
        const double rate = q.processSetup.sampleRate;
        const double t0 = double(pos) / rate, t1 = double(pos + q.processSetup.maxSamplesPerBlock) / rate;
        for (const auto& [t, v] : values)
          if (t0 <= t && t < t1) {
            q.changes.add(id1, 0, v);
            q.changes.add(id2, 0, v);
          }
      };
    };
  }
};

TEST_F(TandemEchoDelayTest, GrowingDelaysKeepTheEchoContinuous) {
  const struct {
    const char* what;
    CAutomation automation = nullptr;
  } rows[] = {
      {"1Delay 100 -> 150 %", ramp({"1Delay"}, "100", "150")},
      {"2Delay 100 -> 150 %", ramp({"2Delay"}, "100", "150")},
      {"both RepPer 100 -> 150 %", ramp({"1RepPer", "2RepPer"}, "100", "150")},
      {"host tempo 140 -> 90 BPM", tempoRamp()},
  };
  std::vector<CRender> configs;
  for (double rate : {44100.0, 48000.0, 96000.0})
    for (int32 block : {32, 512, 2048})
      configs.push_back({.rate = rate, .block = block});
  for (const CRender& config : configs) {
    SCOPED_TRACE(testing::Message() << config.rate << " Hz, blocks of " << config.block);
    const COutput held = render(config);
    CHeard heldChannels[2] = {hear(held.channels[0]), hear(held.channels[1])};
    for (const CHeard& h : heldChannels) {
      ASSERT_GT(h.firstEcho, 0);
      EXPECT_EQ(h.longestSilence, 0);
    }
    for (const auto& row : rows) {
      SCOPED_TRACE(row.what);
      CRender ramped = config;
      ramped.automation = row.automation;
      const COutput out = render(ramped);
      EXPECT_EQ(out.allocations, CAllocationWatch::available() ? 0 : -1);
      for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "L" : "R");
        const CHeard h = hear(out.channels[size_t(c)]);
        EXPECT_EQ(h.firstEcho, heldChannels[c].firstEcho);
        EXPECT_LE(h.longestSilence, 3);
        EXPECT_LE(h.largestStep, 1.1 * heldChannels[c].largestStep);
      }
    }
  }
}

// The repetition period grows while the loop alone carries the echo: a
// second of sine, then silence, both feedbacks at -1 dB.
TEST_F(TandemEchoDelayTest, AGrowingPeriodKeepsTheLoopContinuous) {
  for (double rate : {44100.0, 96000.0}) {
    SCOPED_TRACE(rate);
    CRender r{.rate = rate};
    r.automation = ramp({"1RepPer", "2RepPer"}, "100", "150");
    r.feedback = "-1";
    r.sineSeconds = 1.0;
    const COutput out = render(r);
    EXPECT_EQ(out.allocations, CAllocationWatch::available() ? 0 : -1);
    for (int c = 0; c < 2; ++c) {
      const CHeard h = hear(out.channels[size_t(c)]);
      EXPECT_GT(h.firstEcho, 0) << c;
      EXPECT_LE(h.longestSilence, 3) << c;
    }
  }
}

// 100 %, 110 % at 1 s, 200 % at 2 s: the second, larger raise reads the
// past input that the first one did not need.
TEST_F(TandemEchoDelayTest, ASecondRaiseFindsItsHistory) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    SCOPED_TRACE(rate);
    CRender r{.rate = rate, .seconds = 3.5};
    r.automation = steps({{1.0, "110"}, {2.0, "200"}});
    const COutput out = render(r);
    EXPECT_EQ(out.allocations, CAllocationWatch::available() ? 0 : -1);
    for (int c = 0; c < 2; ++c) {
      const CHeard h = hear(out.channels[size_t(c)]);
      EXPECT_GT(h.firstEcho, 0) << c;
      EXPECT_LE(h.longestSilence, 3) << c;
    }
  }
}

} // namespace
} // namespace orv::test

// The built bundle processing audio as a host drives it: parameter queues,
// the echo's impulse response in 32 and 64 bits and any host block length,
// programs, parameter texts, the host tempo, state, set-up checks, and the
// audio thread's allocations.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BundleTestSupport.h"
#include "CHostUnknown.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CWriteSeqBuffer.h"
#include "Support/CAllocationWatch.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace orv::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// A queue that records which points the plug-in reads.
class CRecordingQueue final : public orvload::CHostUnknown<IParamValueQueue> {
public:
  CRecordingQueue(ParamID id, int32 points) : id(id) {
    for (int32 i = 0; i < points; ++i)
      values.emplace_back(i, double(i) / 100.0);
  }
  ParamID PLUGIN_API getParameterId() override { return id; }
  int32 PLUGIN_API getPointCount() override { return int32(values.size()); }
  tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override {
    reads.push_back(index);
    if (index < 0 || index >= int32(values.size()))
      return kResultFalse;
    offset = values[size_t(index)].first;
    value = values[size_t(index)].second;
    return kResultOk;
  }
  tresult PLUGIN_API addPoint(int32, ParamValue, int32&) override { return kResultFalse; }

  ParamID id;
  std::vector<std::pair<int32, double>> values;
  std::vector<int32> reads;
};

class CRecordingChanges final : public orvload::CHostUnknown<IParameterChanges> {
public:
  int32 PLUGIN_API getParameterCount() override { return int32(queues.size()); }
  IParamValueQueue* PLUGIN_API getParameterData(int32 index) override {
    return index >= 0 && index < int32(queues.size()) ? queues[size_t(index)] : nullptr;
  }
  IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override { return nullptr; }
  std::vector<IParamValueQueue*> queues;
};

class TandemEchoProcessTest : public CBundleFixture {
protected:
  // Starts processing at 44.1 kHz.
  void start(orvload::CPluginInstance& p, int32 block, int32 sampleSize) {
    ASSERT_EQ(p.setup(44100.0, block, sampleSize), kResultOk);
    ASSERT_EQ(p.start(), kResultOk);
  }
  // The first sample after from whose magnitude exceeds threshold on
  // channel c, or -1.
  static int64_t firstAbove(const std::vector<double>& x, size_t from, double threshold) {
    for (size_t i = from; i < x.size(); ++i)
      if (std::fabs(x[i]) > threshold)
        return int64_t(i);
    return -1;
  }
  // Processing stopped and started again (the echoes so far are gone),
  // silence long enough for every glide and fade, then an impulse; the
  // output from the impulse on.
  static std::vector<std::vector<double>> settledImpulse(orvload::CPluginInstance& p, int32_t frames) {
    EXPECT_EQ(p.stop(), kResultOk);
    EXPECT_EQ(p.start(), kResultOk);
    render(p, 4096, 512, false);
    return render(p, frames, 512, true);
  }
};

TEST_F(TandemEchoProcessTest, QueuesGiveAtMost32EvenlySpreadPointsAndTheLast) {
  const ParamID delay = ParamID(idOf(*plugin, "1Delay"));
  const struct {
    const char* what;
    ParamID id;
    int32 points;
    std::vector<int32> reads;
  } cases[] = {
      {"100 points",
       delay,
       100,
       {0, 3, 6, 9, 12, 15, 18, 21, 25, 28, 31, 34, 37, 40, 43, 46, 50, 53, 56, 59, 62, 65, 68, 71, 75, 78, 81, 84,
        87, 90, 93, 99}},
      {"one point", delay, 1, {0}},
      {"the program parameter's queue", 999, 5, {}},
      {"an id past the host-visible parameters", 500, 5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingQueue queue(c.id, c.points);
    CRecordingChanges changes;
    changes.queues.push_back(&queue);
    // A call without buses and samples still applies its events.
    ProcessData data;
    data.numSamples = 0;
    data.numInputs = 0;
    data.numOutputs = 0;
    data.inputParameterChanges = &changes;
    EXPECT_EQ(plugin->processor->process(data), kResultOk);
    EXPECT_EQ(queue.reads, c.reads);
    if (c.id == delay) {
      EXPECT_DOUBLE_EQ(plugin->controller->getParamNormalized(delay), double(c.points - 1) / 100.0);
    }
    EXPECT_TRUE(queue.checkBalanced());
    EXPECT_TRUE(changes.checkBalanced());
  }
  // The program did not change.
  EXPECT_EQ(plugin->controller->getParamNormalized(999), 0.0);
}

TEST_F(TandemEchoProcessTest, TheImpulseResponseInEverySampleSizeAndBlockLength) {
  for (int32 sampleSize : {kSample32, kSample64}) {
    for (int32 block : {1, 64, 512, 4096}) {
      SCOPED_TRACE(testing::Message() << (sampleSize == kSample64 ? 64 : 32) << " bit, blocks of " << block);
      start(*plugin, block, sampleSize);
      const auto out = render(*plugin, 60000, block);
      const double floor = sampleSize == kSample64 ? 1e-12 : 1e-7;
      EXPECT_NEAR(out[0][0], 1.0, 1e-6);
      EXPECT_NEAR(out[0][18900], 0.501187, 1e-6);
      EXPECT_NEAR(out[0][37800], 0.125893, 1e-6);
      EXPECT_NEAR(out[0][56700], 0.031623, 1e-6);
      int64_t others = 0;
      double right = 0.0;
      for (size_t i = 0; i < out[0].size(); ++i) {
        others += i != 0 && i != 18900 && i != 37800 && i != 56700 && std::fabs(out[0][i]) >= floor;
        right = std::max(right, std::fabs(out[1][i]));
      }
      EXPECT_EQ(others, 0);
      EXPECT_LT(right, floor);
      ASSERT_EQ(plugin->stop(), kResultOk);
    }
  }
}

TEST_F(TandemEchoProcessTest, TheHostChoosesStereoPingPong) {
  start(*plugin, 512, kSample64);
  EXPECT_EQ(plugin->controller->setParamNormalized(999, 0.1), kResultOk);
  const auto out = settledImpulse(*plugin, 40000);
  // R first, then L.
  EXPECT_NEAR(out[1][18900], 0.501187, 1e-6);
  EXPECT_NEAR(out[0][18900], 0.0, 1e-9);
  EXPECT_NEAR(out[0][37800], 0.125893, 1e-6);
  EXPECT_NEAR(out[1][37800], 0.0, 1e-9);
  EXPECT_EQ(firstAbove(out[1], 0, 1e-9), 18900);
  EXPECT_EQ(firstAbove(out[0], 1, 1e-9), 37800);
  // The host's own program reaches it as one restart of its values, never
  // as edits.
  EXPECT_TRUE(handler.edits.empty());
  EXPECT_EQ(handler.beginCalls, 0);
  EXPECT_EQ(std::count(handler.restarts.begin(), handler.restarts.end(), kParamValuesChanged), 1);
  EXPECT_EQ(handler.openGestures(), 0);
  String128 name{};
  ASSERT_EQ(plugin->controller->getParamStringByValue(999, plugin->controller->getParamNormalized(999), name),
            kResultOk);
  EXPECT_EQ(ascii16(name), "Stereo Ping-Pong");
  plugin->stop();
}

TEST_F(TandemEchoProcessTest, AParameterSetByItsOwnTextMovesTheEcho) {
  start(*plugin, 512, kSample32);
  setText(*plugin, "1Delay", "50");
  EXPECT_EQ(textOf(*plugin, "1Delay"), "50.0");
  const auto out = settledImpulse(*plugin, 30000);
  EXPECT_NEAR(out[0][9450], 0.501187, 1e-6);
  EXPECT_EQ(firstAbove(out[0], 1, 1e-6), 9450);
  plugin->stop();
}

TEST_F(TandemEchoProcessTest, TheHostTempoIsUsedOnlyWhenValid) {
  start(*plugin, 512, kSample64);
  const ParamID hostBpm = ParamID(idOf(*plugin, "HostBPM"));
  EXPECT_EQ(plugin->controller->setParamNormalized(hostBpm, 1.0), kResultOk);
  plugin->context.tempo = 120.0;
  auto out = settledImpulse(*plugin, 40000);
  EXPECT_EQ(firstAbove(out[0], 1, 1e-6), 22050);
  EXPECT_NEAR(out[0][22050], 0.501187, 1e-6);
  plugin->context.tempo = 90.0;
  out = settledImpulse(*plugin, 40000);
  EXPECT_EQ(firstAbove(out[0], 1, 1e-6), 29400);

  const uint32 valid = plugin->context.state;
  const struct {
    const char* what;
    double tempo;
    uint32 state;
  } cases[] = {
      {"no kTempoValid", 60.0, valid & ~uint32(ProcessContext::kTempoValid)},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), valid},
      {"0", 0.0, valid},
      {"infinity", std::numeric_limits<double>::infinity(), valid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plugin->context.tempo = c.tempo;
    plugin->context.state = c.state;
    out = settledImpulse(*plugin, 40000);
    EXPECT_EQ(firstAbove(out[0], 1, 1e-6), 29400);
  }
  plugin->context.state = valid;
  plugin->stop();
}

// The host's tempo is in force from the first block it plays, whether the
// switch came before it through the controller and the queue or in the
// queue alone.
TEST_F(TandemEchoProcessTest, HostTempoSwitchedOnBeforeTheFirstBlockIsTheHostsTempo) {
  const struct {
    double tempo;
    int64_t firstEcho;
  } cases[] = {{60.0, 48000}, {90.0, 32000}, {140.0, 20571}, {200.0, 14400}};
  for (bool withController : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.tempo << " BPM" << (withController ? ", controller and queue" : ", queue"));
      std::string error;
      orvload::CPluginInstance* p = make(error);
      ASSERT_NE(p, nullptr) << error;
      ASSERT_EQ(p->setup(48000.0, 512, kSample32), kResultOk);
      ASSERT_EQ(p->start(), kResultOk);
      const ParamID hostBpm = ParamID(idOf(*p, "HostBPM"));
      const double on = valueOf(*p, "HostBPM", "On");
      if (withController) {
        EXPECT_EQ(p->controller->setParamNormalized(hostBpm, on), kResultOk);
      }
      p->changes.add(hostBpm, 0, on);
      p->context.tempo = c.tempo;
      const auto out = render(*p, int32_t(c.firstEcho) + 1000, 512);
      EXPECT_EQ(firstAbove(out[0], 1, 1e-6), c.firstEcho);
      EXPECT_NEAR(out[0][size_t(c.firstEcho)], 0.501187, 1e-6);
      p->stop();
    }
  }
}

TEST_F(TandemEchoProcessTest, ANonFiniteValueIsRefusedAndChangesNothing) {
  start(*plugin, 512, kSample32);
  // Somewhere other than the defaults, so that a refusal that resets shows.
  EXPECT_EQ(plugin->controller->setParamNormalized(999, 0.1), kResultOk);
  render(*plugin, 1024, 512, false);
  const std::vector<uint8_t> before = stateOf(*plugin);
  const size_t editsBefore = handler.edits.size();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const char* title : {"1Delay", "Bypass", "DryMute", "Program"}) {
    const ParamID id = std::string(title) == "Program" ? 999 : ParamID(idOf(*plugin, title));
    const double value = plugin->controller->getParamNormalized(id);
    for (double bad : {nan, inf, -inf}) {
      SCOPED_TRACE(testing::Message() << title << " = " << bad);
      EXPECT_EQ(plugin->controller->setParamNormalized(id, bad), kResultFalse);
      EXPECT_EQ(plugin->controller->getParamNormalized(id), value);
      render(*plugin, 512, 512, false);
      EXPECT_EQ(stateOf(*plugin), before);
    }
  }
  EXPECT_EQ(handler.edits.size(), editsBefore);
  // A finite value still goes through.
  EXPECT_EQ(plugin->controller->setParamNormalized(999, 0.0), kResultOk);
  EXPECT_EQ(plugin->controller->getParamNormalized(999), 0.0);
  plugin->stop();
}

// --- values from the controller and the queue

class TandemEchoValuePathTest : public TandemEchoProcessTest {
protected:
  static constexpr int32 kBlock = 512;
  static constexpr int64_t kFrames = 48000 * 3 / 2;
  // How a host edit reaches the instance: its queue point alone, the
  // controller and the queue, or the controller alone (before the block of
  // the point).
  enum EPath { kQueue, kBoth, kController };
  struct CEdit {
    std::string title;
    std::string text;
    int64_t at;
    EPath path;
  };

  // A new instance at 48 kHz with the settings (parameter titles and texts)
  // made before it plays, then a 440 Hz sine of 0.5 on both inputs with the
  // edit; the output, L and R.
  std::vector<std::vector<double>> play(const std::vector<std::pair<std::string, std::string>>& settings, const CEdit& edit) {
    std::string error;
    orvload::CPluginInstance* p = make(error);
    EXPECT_NE(p, nullptr) << error;
    if (p == nullptr)
      return {{}, {}};
    EXPECT_EQ(p->setup(48000.0, kBlock, kSample64), kResultOk);
    for (const auto& [title, text] : settings)
      EXPECT_EQ(p->controller->setParamNormalized(ParamID(idOf(*p, title)), valueOf(*p, title, text)), kResultOk);
    EXPECT_EQ(p->start(), kResultOk);
    const ParamID id = ParamID(idOf(*p, edit.title));
    const double v = valueOf(*p, edit.title, edit.text);
    std::vector<std::vector<double>> out(2);
    for (int64_t pos = 0; pos < kFrames; pos += kBlock) {
      for (int c = 0; c < 2; ++c)
        for (int32 i = 0; i < kBlock; ++i)
          p->in64(0, c)[i] = 0.5 * std::sin(2.0 * M_PI * 440.0 * double(pos + i) / 48000.0);
      if (edit.at >= pos && edit.at < pos + kBlock) {
        EXPECT_NE(p->controller->getParamNormalized(id), v) << "the edit changes nothing";
        if (edit.path != kQueue) {
          EXPECT_EQ(p->controller->setParamNormalized(id, v), kResultOk);
          EXPECT_EQ(p->controller->getParamNormalized(id), v);
        }
        if (edit.path != kController)
          p->changes.add(id, int32(edit.at - pos), v);
      }
      EXPECT_EQ(p->process(kBlock), kResultOk);
      for (int c = 0; c < 2; ++c)
        for (int32 i = 0; i < kBlock; ++i)
          out[size_t(c)].push_back(p->out64(0, c)[i]);
    }
    p->stop();
    return out;
  }
  // The largest step between neighbouring samples from..to on either side.
  static double largestStep(const std::vector<std::vector<double>>& y, int64_t from, int64_t to) {
    double step = 0.0;
    for (const auto& x : y)
      for (int64_t i = std::max<int64_t>(from, 1); i < to && i < int64_t(x.size()); ++i)
        step = std::max(step, std::fabs(x[size_t(i)] - x[size_t(i - 1)]));
    return step;
  }
  static int64_t differing(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
    int64_t n = 0;
    for (size_t c = 0; c < 2; ++c)
      for (size_t i = 0; i < a[c].size() && i < b[c].size(); ++i)
        n += a[c][i] != b[c][i];
    return n;
  }
};

// A switch the host sets through the controller and its queue is applied
// once, at the queue's point, as the queue alone applies it: the same
// output, and so the same largest step around the edit (a switch before
// the delays is heard one delay later).
TEST_F(TandemEchoValuePathTest, AValueThroughTheControllerAndTheQueueIsAppliedOnceAtItsPoint) {
  const int64_t at = 48000 + 100; // 100 samples into a block
  const int64_t delay = 20571;
  const struct {
    const char* title;
    const char* text;
    std::vector<std::pair<std::string, std::string>> settings;
  } cases[] = {
      {"DryMute", "On", {}},
      {"Bypass", "On", {}},
      {"1FltEn", "On", {}},
      {"2FltEn", "On", {}},
      {"1FltEn", "Off", {{"1FltEn", "On"}}},
      {"1TrEnab", "On", {}},
      {"2TrEnab", "On", {}},
      {"1TrPos", "Output", {{"1TrEnab", "On"}, {"2TrEnab", "On"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.title << " to " << c.text);
    const auto queue = play(c.settings, {c.title, c.text, at, kQueue});
    const auto both = play(c.settings, {c.title, c.text, at, kBoth});
    ASSERT_EQ(both[0].size(), queue[0].size());
    const double expected = largestStep(queue, at - kBlock, at + delay + 4096);
    EXPECT_NEAR(largestStep(both, at - kBlock, at + delay + 4096), expected, 0.01 * expected);
    EXPECT_EQ(differing(both, queue), 0);
  }
}

// A value set on the controller alone reaches the audio at the next block,
// as a queue point at that block's start would, with the same fades.
TEST_F(TandemEchoValuePathTest, AValueSetOnTheControllerAloneReachesTheNextBlockLikeAutomation) {
  const int64_t block = 48000 / kBlock * kBlock;
  const struct {
    const char* title;
    const char* text;
  } cases[] = {{"DryGain", "-20"}, {"DryMute", "On"}, {"1TrEnab", "On"}, {"WetGain", "-30"}, {"1Delay", "50"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.title << " to " << c.text);
    const auto controller = play({}, {c.title, c.text, block, kController});
    const auto queue = play({}, {c.title, c.text, block, kQueue});
    ASSERT_EQ(controller[0].size(), queue[0].size());
    EXPECT_EQ(differing(controller, queue), 0);
  }
  // The dry gain fades over 15 ms: no step beyond the sine's and the echo's
  // own, where at once it would step by up to 0.45.
  const auto faded = play({}, {"DryGain", "-20", block, kController});
  EXPECT_LT(largestStep(faded, block, block + 2048), 1.1 * largestStep(faded, block - 4096, block));
}

// --- state

class TandemEchoStateTest : public TandemEchoProcessTest {
protected:
  static tresult put(orvload::CPluginInstance& p, std::vector<uint8_t> bytes) {
    orvload::CHostStream stream(std::move(bytes));
    return p.component->setState(&stream);
  }
  // The block's content, or empty.
  static std::vector<uint8_t> unwrap(const std::vector<uint8_t>& block, uint32_t& id) {
    CMemoryReader head(block.data(), int32_t(block.size()));
    if (CError* err = head.read(&id, 4)) {
      CError::release(err);
      return {};
    }
    CMemoryReader reader(block.data(), int32_t(block.size()));
    CByteArray content;
    if (CError* err = reader.readCompressedData(content, id)) {
      CError::release(err);
      return {};
    }
    const auto* bytes = static_cast<const uint8_t*>(content.data());
    return std::vector<uint8_t>(bytes, bytes + content.length());
  }
  static std::vector<uint8_t> wrap(const std::vector<uint8_t>& content, uint32_t id) {
    CByteArray a;
    a.assign(content.data(), int32_t(content.size()));
    CWriteSeqBuffer block;
    EXPECT_EQ(block.writeCompressedData(a, id), nullptr);
    CByteArray out;
    block.getData(out);
    const auto* bytes = static_cast<const uint8_t*>(out.data());
    return std::vector<uint8_t>(bytes, bytes + out.length());
  }
};

TEST_F(TandemEchoStateTest, AStateRoundTripsAndCarriesTheSoundToAnotherInstance) {
  EXPECT_EQ(plugin->controller->setParamNormalized(999, 0.1), kResultOk);
  setText(*plugin, "1Delay", "50");
  setText(*plugin, "2Feedbk", "-6");
  const std::vector<uint8_t> a = stateOf(*plugin);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(put(*plugin, a), kResultOk);
  EXPECT_EQ(stateOf(*plugin), a);

  std::string error;
  orvload::CPluginInstance* b = make(error);
  ASSERT_NE(b, nullptr) << error;
  EXPECT_EQ(put(*b, a), kResultOk);
  EXPECT_EQ(stateOf(*b), a);
  EXPECT_EQ(textOf(*b, "1Delay"), "50.0");
  start(*plugin, 512, kSample64);
  start(*b, 512, kSample64);
  const auto outA = render(*plugin, 40000, 512);
  const auto outB = render(*b, 40000, 512);
  EXPECT_EQ(outA, outB);
  // "Stereo Ping-Pong" sends L to the right first; "1Delay" then moves
  // the echo that returns to L.
  EXPECT_EQ(firstAbove(outA[1], 1, 1e-6), 18900);
  EXPECT_EQ(firstAbove(outA[0], 1, 1e-6), 28350);
  plugin->stop();
  b->stop();
}

// A host that restores a state after its processing set-up and plays at
// once hears the restored sound from the first sample (no pan fade, no
// delay glide): the same output as an instance that had the state before
// its set-up.
TEST_F(TandemEchoStateTest, AStateRestoredAfterTheSetUpIsPlayedAtOnce) {
  std::string error;
  orvload::CPluginInstance* before = make(error);
  ASSERT_NE(before, nullptr) << error;
  setText(*before, "DryGain", "-6");
  setText(*before, "1Pan", "0");
  setText(*before, "1Delay", "50");
  const std::vector<uint8_t> state = stateOf(*before);
  start(*before, 512, kSample64);
  ASSERT_EQ(plugin->setup(44100.0, 512, kSample64), kResultOk);
  EXPECT_EQ(put(*plugin, state), kResultOk);
  ASSERT_EQ(plugin->start(), kResultOk);
  const auto expected = render(*before, 20000, 512);
  const auto out = render(*plugin, 20000, 512);
  EXPECT_EQ(out, expected);
  // The dry path at -6 dB, line 1 at half its delay, and line 2's echo of
  // L on the right.
  EXPECT_NEAR(out[0][0], 0.501187, 1e-6);
  EXPECT_NEAR(out[0][9450], 0.501187, 1e-6);
  EXPECT_NEAR(out[1][18900], 0.501187, 1e-6);
  plugin->stop();
  before->stop();
}

TEST_F(TandemEchoStateTest, ABadStateIsRefusedAndChangesNothing) {
  setText(*plugin, "1Delay", "37");
  const std::vector<uint8_t> good = stateOf(*plugin);
  uint32_t id = 0;
  const std::vector<uint8_t> content = unwrap(good, id);
  ASSERT_FALSE(content.empty());
  ASSERT_EQ(std::memcmp(&id, "aprs", 4), 0);

  std::vector<std::pair<std::string, std::vector<uint8_t>>> bad;
  bad.emplace_back("truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)));
  bad.emplace_back("empty", std::vector<uint8_t>());
  std::vector<uint8_t> otherId = good;
  std::memcpy(otherId.data(), "abnk", 4);
  bad.emplace_back("the block id abnk", otherId);
  bad.emplace_back("content of another id", wrap(content, 0x6B6E6261));
  // The stored 0.37 of "1Delay" made NaN.
  const double stored = 0.37;
  std::vector<uint8_t> withNaN = content;
  int found = 0;
  for (size_t i = 0; i + 8 <= withNaN.size(); ++i) {
    if (std::memcmp(&withNaN[i], &stored, 8) == 0) {
      const double nan = std::numeric_limits<double>::quiet_NaN();
      std::memcpy(&withNaN[i], &nan, 8);
      ++found;
    }
  }
  ASSERT_GE(found, 1);
  bad.emplace_back("a value that is NaN", wrap(withNaN, id));
  std::vector<uint8_t> flipped = good;
  flipped[flipped.size() - 3] ^= 0x40;
  bad.emplace_back("a damaged checksum", flipped);

  // Another instance's different state, then each bad one.
  setText(*plugin, "1Delay", "80");
  const std::vector<uint8_t> before = stateOf(*plugin);
  for (const auto& [what, bytes] : bad) {
    SCOPED_TRACE(what);
    EXPECT_EQ(put(*plugin, bytes), kResultFalse);
    EXPECT_EQ(stateOf(*plugin), before);
    EXPECT_EQ(textOf(*plugin, "1Delay"), "80.0");
  }
  EXPECT_EQ(put(*plugin, good), kResultOk);
  EXPECT_EQ(textOf(*plugin, "1Delay"), "37.0");
}

TEST_F(TandemEchoStateTest, AStreamThatFailsWritesGivesFalse) {
  for (int64_t after : {int64_t(0), int64_t(4), int64_t(20)}) {
    SCOPED_TRACE(after);
    orvload::CHostStream stream;
    stream.failAfter = after;
    EXPECT_EQ(plugin->component->getState(&stream), kResultFalse);
  }
  orvload::CHostStream chunked;
  chunked.chunk = 3;
  EXPECT_EQ(plugin->component->getState(&chunked), kResultOk);
  EXPECT_EQ(chunked.bytes, stateOf(*plugin));
}

// --- set-up

TEST_F(TandemEchoProcessTest, SetupProcessingRefusesBadRatesAndKeepsTheOldSetUp) {
  ASSERT_EQ(plugin->setup(48000.0, 512, kSample32), kResultOk);
  EXPECT_EQ(plugin->processor->getTailSamples(), 384000u);
  for (double rate : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                      7999.0, 384001.0}) {
    SCOPED_TRACE(rate);
    ProcessSetup setup{kRealtime, kSample32, 512, rate};
    EXPECT_EQ(plugin->processor->setupProcessing(setup), kResultFalse);
    EXPECT_EQ(plugin->processor->getTailSamples(), 384000u);
  }
  ProcessSetup badSize{kRealtime, 2, 512, 44100.0};
  EXPECT_EQ(plugin->processor->setupProcessing(badSize), kResultFalse);
  EXPECT_EQ(plugin->processor->getTailSamples(), 384000u);
}

TEST_F(TandemEchoProcessTest, AutomatedBlocksAllocateNothingOnTheProcessingThread) {
  if (!CAllocationWatch::available())
    GTEST_SKIP() << "the allocation watch needs AddressSanitizer";
  start(*plugin, 512, kSample32);
  // Every host-visible parameter that moves continuously (not "Bypass" and
  // not the switches, whose texts repeat over the range: they bring
  // processes in and out), a point per block each, along slow sweeps.
  std::vector<ParamID> automated;
  IEditController* c = plugin->controller;
  for (int32 i = 0; i < c->getParameterCount(); ++i) {
    ParameterInfo info{};
    if (c->getParameterInfo(i, info) != kResultOk || info.id == 999 || ascii16(info.title) == "Bypass")
      continue;
    auto text = [&](double v) {
      String128 t{};
      c->getParamStringByValue(info.id, v, t);
      return ascii16(t);
    };
    if (text(0.0) != text(0.1) && text(0.9) != text(1.0))
      automated.push_back(info.id);
  }
  ASSERT_GT(automated.size(), 20u);
  auto automate = [&](int64_t block) {
    for (size_t k = 0; k < automated.size(); ++k) {
      const double v = 0.5 + 0.5 * std::sin(0.01 * double(block) * double(1 + k % 7) + double(k));
      plugin->changes.add(automated[k], int32(k * 13 % 512), v);
    }
  };
  // A few seconds first, unwatched.
  int64_t block = 0;
  for (; block < 160; ++block) {
    automate(block);
    plugin->process(512);
    plugin->controller->getParameterCount();
  }
  int64_t allocations = -1;
  std::atomic<bool> done{false};
  std::thread audio([&] {
    CAllocationWatch watch;
    for (const int64_t end = block + 44100 * 10 / 512; block < end; ++block) {
      automate(block);
      CAllocationWatch::watchThread(true);
      plugin->process(512);
      CAllocationWatch::watchThread(false);
    }
    allocations = watch.threadCount();
    done.store(true);
  });
  // The main thread takes its turns meanwhile, as a host's would, and sets
  // values through the controller: switches the queues do not bring (their
  // values become the blocks' own events), and an automated parameter
  // (its queue points win).
  const ParamID switches[] = {ParamID(idOf(*plugin, "DryMute")), ParamID(idOf(*plugin, "1FltEn")),
                              ParamID(idOf(*plugin, "2TrEnab")), ParamID(idOf(*plugin, "1TrPos"))};
  int32 turns = 0;
  while (!done.load()) {
    plugin->controller->getParameterCount();
    if (++turns % 10 == 0) {
      plugin->controller->setParamNormalized(switches[size_t(turns / 10) % 4], double((turns / 40) % 2));
      plugin->controller->setParamNormalized(automated[0], double(turns % 7) / 7.0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  audio.join();
  EXPECT_GT(turns, 10);
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(plugin->outputsFinite(512));
  plugin->stop();
}

// The host's main thread keeps calling while its audio thread processes
// with automation (the thread sanitizer build checks the two sides).
TEST_F(TandemEchoProcessTest, MainThreadCallsWhileTheAudioThreadProcesses) {
  start(*plugin, 256, kSample64);
  const ParamID wet = ParamID(idOf(*plugin, "WetGain"));
  const ParamID delay = ParamID(idOf(*plugin, "1Delay"));
  std::atomic<bool> done{false};
  std::thread audio([&] {
    for (int32 block = 0; block < 44100 / 256; ++block) {
      plugin->changes.add(delay, block % 256, 0.3 + 0.2 * std::sin(block * 0.05));
      plugin->process(256);
    }
    done.store(true);
  });
  int calls = 0;
  while (!done.load()) {
    plugin->controller->setParamNormalized(wet, (calls % 10) / 10.0);
    plugin->controller->getParamNormalized(delay);
    stateOf(*plugin);
    plugin->processor->getLatencySamples();
    plugin->processor->getTailSamples();
    ++calls;
  }
  audio.join();
  EXPECT_GT(calls, 0);
  EXPECT_TRUE(plugin->outputsFinite(256));
  plugin->stop();
}

TEST_F(TandemEchoProcessTest, LoadUnloadAndLoadAgain) {
  start(*plugin, 256, kSample32);
  render(*plugin, 1024, 256);
  plugin->stop();
  EXPECT_EQ(plugin->destroy(), 0u);
  plugins.clear();
  const orvload::CHostModule::CUnload unload = module.unload();
  EXPECT_EQ(unload.factoryRefsLeft, 0u);
  EXPECT_TRUE(unload.closed);
  std::string error;
  ASSERT_TRUE(module.load(ORV_TANDEMECHO_BUNDLE, error)) << error;
  plugin = make(error);
  ASSERT_NE(plugin, nullptr) << error;
  start(*plugin, 256, kSample32);
  const auto out = render(*plugin, 20000, 256);
  EXPECT_NEAR(out[0][18900], 0.501187, 1e-6);
  plugin->stop();
}

} // namespace
} // namespace orv::test

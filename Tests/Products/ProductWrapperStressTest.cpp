// The product's plug-in instance under heavy host traffic, 10 s of audio
// each: storms of automation points on every host-visible parameter, the
// switches flipped at every block, a glide of the delays from 1 ms to 12 s at
// 192 kHz, and eight instances processing at once on eight threads.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Support/CAllocationWatch.h"
#include "Support/CLogCapture.h"
#include "WrapperTestSupport.h"

namespace orv::test {
namespace {

constexpr int32_t kBlock = 512;
constexpr double kRate = 48000.0;

class ProductWrapperStressTest : public CWrapperFixture {
protected:
  // Parameters with few steps: their texts repeat over the range (main
  // thread).
  static bool isStepped(CAudioExtParam* e) {
    return e->formatNormalized(0.0) == e->formatNormalized(0.1) || e->formatNormalized(0.9) == e->formatNormalized(1.0);
  }
  static std::vector<bool> steppedFlags(CTestWrapper& w) {
    std::vector<bool> out;
    for (int32_t i = 0; i < w.getExtParamList()->getCount(); ++i)
      out.push_back(isStepped(w.getExtParamList()->getEntry(i)));
    return out;
  }
  static double normalizedOf(CTestWrapper& w, const std::string& extName, const std::string& text) {
    return w.getExtParamList()->getEntry(hostIndex(w, extName))->parseNormalized(CString(text.c_str()));
  }

  // Stereo host buffers with a quiet sine on L and noise-like R.
  struct CBlock {
    explicit CBlock(int32_t frames) : in(2, frames), out(2, frames) {
      for (int32_t i = 0; i < frames; ++i) {
        in.data[0][size_t(i)] = float(0.3 * std::sin(0.05 * i));
        in.data[1][size_t(i)] = float(0.2 * std::sin(0.37 * i + 1.0));
      }
      data.input = in.bus();
      data.output = out.bus();
      data.frames = frames;
    }
    // Non-finite output samples.
    int64_t bad() const {
      int64_t n = 0;
      for (const auto& channel : out.data)
        for (float x : channel)
          n += !std::isfinite(x);
      return n;
    }
    CHostBus<float> in;
    CHostBus<float> out;
    CAudioBlockData data;
  };

  // One block on the audio thread, watched by the allocation watch; the main
  // thread's turn follows, unwatched, as a host's would.
  static void watchedBlock(CTestWrapper& w, CBlock& b, bool watch) {
    {
      plat::CAudioThreadScope audioThread;
      CAllocationWatch::watchThread(watch);
      w.processBlock(b.data);
      CAllocationWatch::watchThread(false);
    }
    w.runMainThreadTurn();
  }
};

// 32 points per block on each of the 37 parameters (the store's capacity):
// the block is cut at every point, nothing allocates, the output stays
// finite and every parameter ends at the last point it was sent.
TEST_F(ProductWrapperStressTest, StormsOfThirtyTwoPointsOnEveryParameterForTenSeconds) {
  CTestWrapper& w = started();
  w.recordSpans = false;
  setUpProcessing(w, kRate);
  const std::vector<bool> stepped = steppedFlags(w);
  const int32_t count = int32_t(stepped.size());
  ASSERT_EQ(count, 37);
  CBlock b(kBlock);
  std::vector<double> last(size_t(count), 0.0);
  auto storm = [&](int64_t block) {
    for (int32_t i = 0; i < count; ++i)
      for (int32_t k = 0; k < CAudioWrapper::kEventsPerParam; ++k) {
        const int64_t n = block * CAudioWrapper::kEventsPerParam + k;
        // Switches jump between their ends; the rest sweep the range.
        const double v = stepped[size_t(i)] ? double((n / 3 + i) % 2)
                                            : 0.5 + 0.5 * std::sin(0.013 * double(n) * (1 + i % 5) + i);
        EXPECT_TRUE(w.addEvent(param(k * (kBlock / CAudioWrapper::kEventsPerParam), i, v)));
        last[size_t(i)] = v;
      }
  };
  // Resume's warm-up is all the preparation a storm needs.
  CAllocationWatch watch;
  int64_t bad = 0;
  const int64_t blocks = int64_t(10.0 * kRate / kBlock);
  for (int64_t block = 0; block < blocks; ++block) {
    storm(block);
    watchedBlock(w, b, true);
    bad += b.bad();
  }
  // The watch needs the address sanitizer build.
  if (CAllocationWatch::available()) {
    EXPECT_EQ(watch.threadCount(), 0);
  }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(w.getHeldWriteCount(), 0);
  for (int32_t i = 0; i < count; ++i)
    EXPECT_NEAR(w.getExtParamList()->getEntry(i)->getNormalized(), last[size_t(i)], 1e-9)
        << str(w.getExtParamList()->getEntry(i)->getExtName());
}

// Every switch (bypass, dry mute, the tremolos, their positions, the
// filters, their types, the tempo source, the multipliers) flips at every
// block, so the graph rebuilds at every block: no sequencing error, nothing
// allocated, finite output.
TEST_F(ProductWrapperStressTest, SwitchesFlippedAtEveryBlockForTenSeconds) {
  CTestWrapper& w = started();
  w.recordSpans = false;
  setUpProcessing(w, kRate);
  const std::vector<bool> stepped = steppedFlags(w);
  int32_t switches = 0;
  for (bool s : stepped)
    switches += s;
  EXPECT_GE(switches, 12);
  CBlock b(kBlock);
  // Each switch flips at every block; the phases between them change every
  // 64 blocks, so the graph goes through many combinations.
  auto flip = [&](int64_t block) {
    for (int32_t i = 0; i < int32_t(stepped.size()); ++i)
      if (stepped[size_t(i)])
        w.addEvent(param((i * 29) % kBlock, i, double((block + ((block / 64) >> (i % 5))) % 2)));
  };
  CLogCapture log;
  CAllocationWatch watch;
  int64_t bad = 0;
  const int64_t blocks = int64_t(10.0 * kRate / kBlock);
  for (int64_t block = 0; block < blocks; ++block) {
    flip(block);
    watchedBlock(w, b, true);
    bad += b.bad();
  }
  // The watch needs the address sanitizer build.
  if (CAllocationWatch::available()) {
    EXPECT_EQ(watch.threadCount(), 0);
  }
  EXPECT_EQ(bad, 0);
  EXPECT_THAT(log.text(), testing::Not(testing::HasSubstr("process seq err")));
}

// Both delays go from 1 ms (400 BPM, 4/1, 2.67 %) to 12 s (40 BPM, 1/4,
// 200 %) in one block at 192 kHz: the lines reach back 12 s without taking
// memory on the audio thread.
TEST_F(ProductWrapperStressTest, AGlideFromOneMillisecondToTwelveSecondsAt192kHzAllocatesNothing) {
  CTestWrapper& w = started();
  w.recordSpans = false;
  const char* shortTimes[][2] = {{"HostBPM", "Off"}, {"BPM", "400"},     {"MulNum", "4"},
                                 {"MulDen", "1"},    {"1Delay", "2.6667"}, {"2Delay", "2.6667"}};
  for (const auto& [name, text] : shortTimes)
    w.getExtParamList()->getEntry(hostIndex(w, name))->setNormalized(normalizedOf(w, name, text));
  setUpProcessing(w, 192000.0);
  CBlock b(kBlock);
  for (int32_t block = 0; block < 40; ++block)
    watchedBlock(w, b, false);
  EXPECT_NEAR(value(w, "modTandemEcho.delay-time", 0), 0.001, 2e-5);
  EXPECT_NEAR(value(w, "modTandemEcho.delay-time", 1), 0.001, 2e-5);
  const char* longTimes[][2] = {{"BPM", "40"}, {"MulNum", "1"}, {"MulDen", "4"}, {"1Delay", "200"}, {"2Delay", "200"}};
  std::vector<CAudioEvent> jump;
  for (const auto& [name, text] : longTimes)
    jump.push_back(param(100, hostIndex(w, name), normalizedOf(w, name, text)));
  CAllocationWatch watch;
  int64_t bad = 0;
  const int64_t blocks = int64_t(13.0 * 192000.0 / kBlock);
  for (int64_t block = 0; block < blocks; ++block) {
    if (block == 0)
      for (const CAudioEvent& e : jump)
        w.addEvent(e);
    // The input stops after the first second: the 12 s echo of it arrives
    // at the end.
    if (block == int64_t(192000 / kBlock))
      for (auto& channel : b.in.data)
        std::fill(channel.begin(), channel.end(), 0.0f);
    watchedBlock(w, b, true);
    bad += b.bad();
  }
  // The watch needs the address sanitizer build.
  if (CAllocationWatch::available()) {
    EXPECT_EQ(watch.threadCount(), 0);
  }
  EXPECT_EQ(bad, 0);
  EXPECT_NEAR(value(w, "modTandemEcho.delay-time", 0), 12.0, 1e-9);
  EXPECT_NEAR(value(w, "modTandemEcho.delay-time", 1), 12.0, 1e-9);
}

// Eight instances render at once, one thread each, with the same input and
// automation; every output equals what one instance alone renders.
TEST_F(ProductWrapperStressTest, EightInstancesOnEightThreadsRenderWhatOneRendersAlone) {
  constexpr int32_t kInstances = 8;
  const int64_t blocks = int64_t(2.0 * kRate / kBlock);
  // One instance's render of the whole run, both channels.
  auto render = [blocks](CTestWrapper& w, std::vector<float>& out, const std::vector<int32_t>& hosts) {
    plat::CAudioThreadScope audioThread;
    CBlock b(kBlock);
    out.clear();
    for (int64_t block = 0; block < blocks; ++block) {
      for (size_t k = 0; k < hosts.size(); ++k)
        w.addEvent(param(int32_t(k * 37) % kBlock, hosts[k], 0.5 + 0.4 * std::sin(0.02 * double(block) + double(k))));
      w.processBlock(b.data);
      for (const auto& channel : b.out.data)
        out.insert(out.end(), channel.begin(), channel.end());
    }
  };
  auto instance = [&]() -> CTestWrapper& {
    CTestWrapper& w = started();
    w.recordSpans = false;
    setUpProcessing(w, kRate);
    return w;
  };
  CTestWrapper& alone = instance();
  std::vector<int32_t> hosts;
  for (const char* name : {"1Feedbk", "2Pan", "WetGain", "1FltFrq", "2Delay"})
    hosts.push_back(hostIndex(alone, name));
  std::vector<float> expected;
  render(alone, expected, hosts);
  ASSERT_EQ(expected.size(), size_t(blocks * kBlock * 2));

  std::vector<CTestWrapper*> many;
  for (int32_t i = 0; i < kInstances; ++i)
    many.push_back(&instance());
  std::vector<std::vector<float>> outputs(kInstances);
  std::vector<std::thread> threads;
  for (int32_t i = 0; i < kInstances; ++i)
    threads.emplace_back([&, i] { render(*many[size_t(i)], outputs[size_t(i)], hosts); });
  for (std::thread& t : threads)
    t.join();
  for (CTestWrapper* w : many)
    w->runMainThreadTurn();
  for (int32_t i = 0; i < kInstances; ++i) {
    SCOPED_TRACE("instance " + std::to_string(i));
    ASSERT_EQ(outputs[size_t(i)].size(), expected.size());
    size_t differing = 0;
    for (size_t s = 0; s < expected.size(); ++s)
      differing += outputs[size_t(i)][s] != expected[s];
    EXPECT_EQ(differing, 0u);
  }
}

} // namespace
} // namespace orv::test

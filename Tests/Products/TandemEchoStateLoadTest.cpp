// States loaded while the instances play, through the bundle as a host
// drives it: eight instances, each processing on a thread of its own, while
// the main thread loads into one instance the state saved from another and
// sets tremolo parameters. Every state reaches the audio as one change with
// the usual smoothing: no block is louder than the loudest state the
// instance played over the last seconds (each measured alone beforehand)
// plus 6 dB, and no sample is non-finite.
//
// CTest runs a short round (a number of blocks per instance and of loads).
// The long round runs for a given time instead; the parameters set can be
// chosen by their titles, and the calls can be made between blocks (one
// lock around every block and every main-thread call) for comparison:
//   ORV_STATE_LOAD_SECONDS=30 build/asan/Tests/Products_TandemEchoStateLoadTest
//   ORV_STATE_LOAD_PARAMS=1Feedbk,2Feedbk,1Delay ORV_STATE_LOAD_SERIAL=1 ...

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "BundleTestSupport.h"

namespace orv::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int kInstances = 8;
constexpr int32_t kBlock = 512;
constexpr double kRate = 48000.0;
// A state's own output is measured over this many seconds alone.
constexpr double kSteadySeconds = 4.0;
// A state played within this many seconds of audio still bounds a block.
constexpr double kMemorySeconds = 4.0;
constexpr int64_t kShortRoundBlocks = 1200;
constexpr int64_t kShortRoundLoads = 400;

// The input of every instance: a quiet sine on L and another on R.
class CSignal {
public:
  void fill(orvload::CPluginInstance& p) {
    float* l = p.in32(0, 0);
    float* r = p.in32(0, 1);
    for (int32_t i = 0; i < kBlock; ++i, ++n) {
      l[i] = float(0.3 * std::sin(0.031 * double(n)));
      r[i] = float(0.2 * std::sin(0.113 * double(n) + 1.0));
    }
  }

private:
  int64_t n = 0;
};

double blockPeak(orvload::CPluginInstance& p, int64_t& nonFinite) {
  double peak = 0.0;
  for (int c = 0; c < 2; ++c)
    for (int32_t i = 0; i < kBlock; ++i) {
      const float x = p.out32(0, c)[i];
      if (!std::isfinite(x))
        ++nonFinite;
      else
        peak = std::max(peak, double(std::fabs(x)));
    }
  return peak;
}

struct CRoundResult {
  int64_t blocks = 0;
  int64_t loudBlocks = 0;
  int64_t nonFinite = 0;
  double worstRatio = 0.0; // peak over bound
};

// What the main thread tells an instance's processing thread: the state it
// now holds (an index into the measured states), counted by loads.
struct CShared {
  std::atomic<int32_t> state{0};
  std::atomic<int64_t> loads{0};
};

class TandemEchoStateLoadTest : public CBundleFixture {
protected:
  void SetUp() override {
    CBundleFixture::SetUp();
    if (HasFatalFailure())
      return;
    std::string error;
    for (int i = 1; i < kInstances; ++i)
      ASSERT_NE(make(error), nullptr) << error;
    for (auto& p : plugins) {
      ASSERT_EQ(p->setup(kRate, kBlock, kSample32), kResultOk);
      ASSERT_EQ(p->start(), kResultOk);
    }
    programs = programCount();
    ASSERT_GT(programs, 1);
    // The tremolo's settings leave a state's loudest output as it is.
    std::string titles = "1TrEnab,2TrEnab,1TrPos,1TrPer,2TrPer,1TrDpth,2TrDpth";
    if (const char* chosen = std::getenv("ORV_STATE_LOAD_PARAMS"))
      titles = chosen;
    for (size_t at = 0; at < titles.size();) {
      const size_t comma = std::min(titles.find(',', at), titles.size());
      setParams.push_back(ParamID(idOf(*plugin, titles.substr(at, comma - at))));
      at = comma + 1;
    }
  }
  void TearDown() override {
    for (auto& p : plugins)
      EXPECT_EQ(p->stop(), kResultOk);
    CBundleFixture::TearDown();
  }

  int32_t programCount() {
    ParameterInfo program{};
    for (int32 i = 0; i < plugin->controller->getParameterCount(); ++i)
      if (plugin->controller->getParameterInfo(i, program) == kResultOk && program.id == 999)
        return program.stepCount + 1;
    return 0;
  }

  // Instance i on factory preset i, its state saved, and the state's own
  // peak over kSteadySeconds of the input (one thread).
  void measureStates() {
    for (int i = 0; i < kInstances; ++i) {
      orvload::CPluginInstance& p = *plugins[size_t(i)];
      ASSERT_EQ(p.controller->setParamNormalized(999, double(i % programs) / double(programs - 1)), kResultOk);
      states.push_back(stateOf(p));
      CSignal signal;
      int64_t nonFinite = 0;
      double peak = 0.0;
      for (int64_t b = 0; b < int64_t(kSteadySeconds * kRate / kBlock); ++b) {
        signal.fill(p);
        ASSERT_EQ(p.process(kBlock), kResultOk);
        peak = std::max(peak, blockPeak(p, nonFinite));
      }
      ASSERT_EQ(nonFinite, 0);
      ASSERT_GT(peak, 0.0);
      steady.push_back(peak);
    }
  }

  // The round: blocks per instance, or seconds of running when above 0.
  std::vector<CRoundResult> runRound(int64_t blocks, double seconds, int64_t& loads) {
    std::vector<CShared> shared(kInstances);
    for (int i = 0; i < kInstances; ++i)
      shared[size_t(i)].state.store(i);
    std::vector<CRoundResult> results(kInstances);
    std::atomic<int> running{kInstances};
    std::atomic<bool> stop{false};
    const int64_t memoryBlocks = int64_t(kMemorySeconds * kRate / kBlock);
    const bool serial = std::getenv("ORV_STATE_LOAD_SERIAL") != nullptr;
    std::mutex serialLock;
    std::vector<std::thread> threads;
    for (int i = 0; i < kInstances; ++i)
      threads.emplace_back([&, i] {
        orvload::CPluginInstance& p = *plugins[size_t(i)];
        CRoundResult& r = results[size_t(i)];
        CSignal signal;
        // The block at which each state was last heard.
        std::vector<int64_t> heard(states.size(), -memoryBlocks - 1);
        // Its own state sounds until a load reaches the audio.
        heard[size_t(i)] = 0;
        for (int64_t b = 0; seconds > 0.0 || b >= blocks ? !stop.load() : true; ++b) {
          if (b == blocks)
            --running;
          heard[size_t(shared[size_t(i)].state.load())] = b;
          signal.fill(p);
          {
            std::unique_lock<std::mutex> guard(serialLock, std::defer_lock);
            if (serial)
              guard.lock();
            EXPECT_EQ(p.process(kBlock), kResultOk);
          }
          // The state at the block's end counts as heard too.
          heard[size_t(shared[size_t(i)].state.load())] = b;
          double bound = 0.0;
          for (size_t s = 0; s < states.size(); ++s)
            if (b - heard[s] <= memoryBlocks)
              bound = std::max(bound, 2.0 * steady[s]);
          const double peak = blockPeak(p, r.nonFinite);
          r.worstRatio = std::max(r.worstRatio, peak / bound);
          r.loudBlocks += peak > bound;
          ++r.blocks;
        }
      });

    std::mt19937 random(44);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (seconds > 0.0 ? std::chrono::steady_clock::now() < end : running.load() > 0 || loads < kShortRoundLoads) {
      const int i = int(random() % kInstances);
      orvload::CPluginInstance& p = *plugins[size_t(i)];
      std::unique_lock<std::mutex> guard(serialLock, std::defer_lock);
      if (serial)
        guard.lock();
      if (random() % 4 == 0) {
        const ParamID id = setParams[random() % setParams.size()];
        p.controller->setParamNormalized(id, double(random() % 1001) / 1000.0);
        continue;
      }
      const int j = int((i + 1 + random() % (kInstances - 1)) % kInstances);
      // The state j holds now: its measured one, with tremolo settings.
      const int32_t held = shared[size_t(j)].state.load();
      orvload::CHostStream saved;
      EXPECT_EQ(plugins[size_t(j)]->component->getState(&saved), kResultOk);
      saved.rewind();
      // Heard from before the load on: a block may hold both states.
      shared[size_t(i)].state.store(held);
      EXPECT_EQ(p.component->setState(&saved), kResultOk);
      ++loads;
    }
    stop.store(true);
    for (std::thread& t : threads)
      t.join();
    return results;
  }

  int32_t programs = 0;
  std::vector<ParamID> setParams;
  std::vector<std::vector<uint8_t>> states;
  std::vector<double> steady;
};

TEST_F(TandemEchoStateLoadTest, StatesLoadedWhileEightInstancesPlayMakeNoLoudBlock) {
  measureStates();
  if (HasFatalFailure())
    return;
  const char* env = std::getenv("ORV_STATE_LOAD_SECONDS");
  const double seconds = env != nullptr ? std::atof(env) : 0.0;
  int64_t loads = 0;
  const std::vector<CRoundResult> results = runRound(kShortRoundBlocks, seconds, loads);
  EXPECT_GT(loads, 0);
  int64_t blocks = 0;
  for (int i = 0; i < kInstances; ++i) {
    const CRoundResult& r = results[size_t(i)];
    blocks += r.blocks;
    EXPECT_EQ(r.loudBlocks, 0) << "instance " << i << ": worst peak " << r.worstRatio << " x its bound";
    EXPECT_EQ(r.nonFinite, 0) << "instance " << i;
  }
  double worst = 0.0;
  for (const CRoundResult& r : results)
    worst = std::max(worst, r.worstRatio);
  std::printf("%lld blocks, %lld state loads, loudest block %.3f of its bound\n", static_cast<long long>(blocks),
              static_cast<long long>(loads), worst);
}

} // namespace
} // namespace orv::test

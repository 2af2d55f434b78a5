// The product's plug-in instance on a processing thread of its own: no
// system-heap allocation once resumed, no waiting on locks another thread
// holds, and tails free of NaN, infinities and subnormals.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Audio/CAudioEnv.h"
#include "Support/CAllocationWatch.h"
#include "Support/WatchedBlocks.h"
#include "WrapperTestSupport.h"

namespace orv::test {
namespace {

constexpr int32_t kBlock = 512;

class ProductWrapperRealTimeTest : public CWrapperFixture {
protected:
  // The automation of one block: every host-visible parameter moves (the
  // switches every 40 blocks, the rest every block) at spread offsets.
  void automate(CTestWrapper& w, int64_t blockIndex) {
    const int32_t count = w.getExtParamList()->getCount();
    if (switches.empty())
      for (int32_t i = 0; i < count; ++i)
        switches.push_back(isStepped(w.getExtParamList()->getEntry(i)));
    for (int32_t i = 0; i < count; ++i) {
      const bool isSwitch = switches[size_t(i)];
      double v = 0.5 + 0.5 * std::sin(0.01 * double(blockIndex) * (1 + i % 7) + i);
      if (isSwitch) {
        if (blockIndex % 40 != 0)
          continue;
        v = double((blockIndex / 40 + i) % 2);
      }
      w.addEvent(param((i * 13) % kBlock, i, v));
    }
    w.setHostBPM(90.0 + 60.0 * std::sin(0.003 * double(blockIndex)));
  }
  // Parameters with few steps: their texts repeat over the range. Main
  // thread.
  static bool isStepped(CAudioExtParam* e) {
    return e->formatNormalized(0.0) == e->formatNormalized(0.1) || e->formatNormalized(0.9) == e->formatNormalized(1.0);
  }
  std::vector<bool> switches;

  // A host-visible parameter set from its display text; the text it then
  // shows.
  static std::string setByText(CTestWrapper& w, const std::string& extName, const std::string& text) {
    CAudioExtParam* e = w.getExtParamList()->getEntry(hostIndex(w, extName));
    const double n = e->parseNormalized(CString(text.c_str()));
    e->setNormalized(n);
    return str(e->formatNormalized(n));
  }
};

TEST_F(ProductWrapperRealTimeTest, SixtySecondsOfAutomationAllocateNothingOnTheProcessingThread) {
  if (!CAllocationWatch::available())
    GTEST_SKIP() << "the allocation watch needs the sanitizer build";
  CTestWrapper& w = started();
  w.recordSpans = false;
  setUpProcessing(w, 48000.0);
  CHostBus<float> in(2, kBlock);
  CHostBus<float> out(2, kBlock);
  for (int32_t i = 0; i < kBlock; ++i)
    in.data[0][size_t(i)] = float(std::sin(i * 0.05) * 0.3);
  CAudioBlockData block;
  block.input = in.bus();
  block.output = out.bus();
  block.frames = kBlock;
  automate(w, 0);
  w.getEvents().clear();
  // A few seconds first, unwatched: the first automation of each switch.
  for (int64_t b = 0; b < 2 * 40 * 2; ++b) {
    {
      plat::CAudioThreadScope audioThread;
      automate(w, b);
      w.processBlock(block);
    }
    w.runMainThreadTurn();
  }
  // The adapter's process call is the audio thread as a whole; the main
  // thread takes its turns meanwhile, as a host's would.
  const CWatchedRun run = runWatchedBlocks(
      int64_t(60.0 * 48000.0 / kBlock),
      [&](int64_t b) {
        automate(w, 160 + b);
        w.processBlock(block);
      },
      [&] { w.runMainThreadTurn(); }, std::chrono::milliseconds(2));
  w.runMainThreadTurn();
  EXPECT_EQ(run.allocations, 0);
  for (float x : out.data[0])
    EXPECT_TRUE(std::isfinite(x));
}

TEST_F(ProductWrapperRealTimeTest, BlocksCompleteWhileAnotherThreadHoldsTheLocks) {
  CTestWrapper& w = started();
  w.recordSpans = false;
  setUpProcessing(w, 48000.0);
  const int32_t wet = hostIndex(w, "WetGain");
  const int32_t delay = hostIndex(w, "1Delay");
  std::promise<void> holding;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::thread holder([&] {
    CAudioParamCollector* collector = w.getCollector();
    w.getParamRegistry()->getMutex().lock();
    w.getInterfaceBase()->getUndoMutex().lock();
    std::vector<std::unique_ptr<CAudioParam::CLock>> locks;
    for (const std::string& name : definedParams())
      if (CAudioParam* p = collector->findParam(CString(name.c_str())))
        locks.push_back(std::make_unique<CAudioParam::CLock>(p, nullptr));
    for (int32_t i = 0; i < w.getExtParamList()->getCount(); ++i)
      locks.push_back(std::make_unique<CAudioParam::CLock>(w.getExtParamList()->getEntry(i)->getParam(), nullptr));
    collector->lockChains();
    collector->lockLookups();
    holding.set_value();
    released.wait();
    collector->unlockLookups();
    collector->unlockChains();
    locks.clear();
    w.getInterfaceBase()->getUndoMutex().unlock();
    w.getParamRegistry()->getMutex().unlock();
  });
  holding.get_future().wait();
  auto blocks = std::async(std::launch::async, [&] {
    plat::CAudioThreadScope audioThread;
    for (int32_t b = 0; b < 100; ++b) {
      w.addEvent(param(b % kBlock, wet, 0.01 * b));
      w.addEvent(param(0, delay, 0.3));
      w.setHostBPM(100.0 + b);
      run(w, kBlock);
    }
  });
  const bool finished = blocks.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
  EXPECT_TRUE(finished) << "blocks waited on a lock";
  // Every write waits for its lock, newest value per parameter.
  EXPECT_GE(w.getHeldWriteCount(), 2);
  release.set_value();
  holder.join();
  if (!finished)
    blocks.wait();
  run(w, kBlock);
  w.runMainThreadTurn();
  EXPECT_EQ(w.getHeldWriteCount(), 0);
  EXPECT_NEAR(w.getExtParamList()->getEntry(wet)->getNormalized(), 0.99, 1e-9);
  EXPECT_NEAR(w.getExtParamList()->getEntry(delay)->getNormalized(), 0.3, 1e-9);
  EXPECT_EQ(value(w, "host-bpm"), 199.0);
}

TEST_F(ProductWrapperRealTimeTest, TailsHoldNoNaNInfinityOrSubnormal) {
  CTestWrapper& w = started();
  w.recordSpans = false;
  const int32_t typeCount = 5;
  for (int32_t line = 1; line <= 2; ++line) {
    const std::string l = std::to_string(line);
    EXPECT_THAT(setByText(w, l + "Feedbk", "-1"), testing::HasSubstr("-1"));
    setByText(w, l + "FltEn", "On");
    EXPECT_THAT(setByText(w, l + "FltDrv", "100"), testing::HasSubstr("100"));
  }
  for (int32_t type = 0; type < typeCount; ++type) {
    for (const char* q : {"0.01", "1.0"}) {
      SCOPED_TRACE("type " + std::to_string(type) + " q " + q);
      for (int32_t line = 1; line <= 2; ++line) {
        const std::string l = std::to_string(line);
        w.getExtParamList()->getEntry(hostIndex(w, l + "FltTyp"))->setNormalized(type / double(typeCount - 1));
        setByText(w, l + "FltQ", q);
      }
      setUpProcessing(w, 48000.0);
      CHostBus<float> in(2, kBlock);
      CHostBus<float> out(2, kBlock);
      CAudioBlockData block;
      block.input = in.bus();
      block.output = out.bus();
      block.frames = kBlock;
      in.data[0][0] = 1.0f;
      int64_t bad = 0;
      const int64_t blocks = int64_t(61.0 * 48000.0 / kBlock);
      for (int64_t b = 0; b < blocks; ++b) {
        w.processBlock(block);
        in.data[0][0] = 0.0f;
        for (const auto& channel : out.data)
          for (float x : channel)
            bad += !std::isfinite(x) || std::fpclassify(x) == FP_SUBNORMAL;
      }
      EXPECT_EQ(bad, 0);
    }
  }
}

} // namespace
} // namespace orv::test

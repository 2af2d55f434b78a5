// The product's plug-in instance processing host blocks: sub-blocks cut at
// events and at the feedback ring, event order, the data exchange, host
// buffers and the processing state.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioLinkSink.h"
#include "Audio/CAudioVizCollector.h"
#include "WrapperTestSupport.h"

namespace orv::test {
namespace {

using testing::ElementsAre;
using testing::Each;

class ProductWrapperBlockTest : public CWrapperFixture {};

TEST_F(ProductWrapperBlockTest, SubBlocksAreCutAtEventsAndAt512) {
  CTestWrapper& w = started();
  setUpProcessing(w, 44100.0);
  struct CCase {
    std::vector<int32_t> offsets;
    std::vector<std::string> spans;
    int64_t exchanges;
  } cases[] = {
      {{}, {"0+512", "512+488"}, 1},
      {{100, 600}, {"0+100", "100+500", "600+400"}, 3},
      {{0, 0, 999}, {"0+512", "512+487", "999+1"}, 2},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.offsets));
    w.clearRecords();
    for (size_t i = 0; i < c.offsets.size(); ++i)
      ASSERT_TRUE(w.addEvent(plain(c.offsets[i], int32_t(i))));
    const int64_t exchanges = w.getExchangeCount();
    const int64_t collects = w.getVizCollector()->getCollectCount();
    run(w, 1000);
    EXPECT_EQ(w.spanTexts(), c.spans);
    EXPECT_EQ(w.getExchangeCount() - exchanges, c.exchanges);
    // Visualisation data goes with the first exchange only.
    EXPECT_EQ(w.getVizCollector()->getCollectCount() - collects, 1);
  }
}

TEST_F(ProductWrapperBlockTest, EventsApplyByOffsetThenArrivalAndClampedIntoTheBlock) {
  CTestWrapper& w = started();
  setUpProcessing(w, 48000.0);
  for (const CAudioEvent& e : {plain(600, 1), plain(100, 2), plain(600, 3), plain(100, 4), plain(1000, 5),
                               plain(5000, 6), plain(-7, 7)})
    ASSERT_TRUE(w.addEvent(e));
  run(w, 1000);
  // 1000 and beyond apply at the last sample, below 0 at the first.
  EXPECT_THAT(w.plainTexts(), ElementsAre("7@0", "2@100", "4@100", "1@600", "3@600", "5@999", "6@999"));
  // The store is empty for the next block.
  w.clearRecords();
  run(w, 64);
  EXPECT_TRUE(w.plainTexts().empty());
}

TEST_F(ProductWrapperBlockTest, TheNewestOfEqualOffsetsWins) {
  CTestWrapper& w = started();
  setUpProcessing(w, 48000.0);
  const int32_t wet = hostIndex(w, "WetGain");
  ASSERT_TRUE(w.addEvent(param(10, wet, 0.2)));
  ASSERT_TRUE(w.addEvent(param(10, wet, 0.7)));
  run(w, 128);
  w.runMainThreadTurn();
  EXPECT_NEAR(w.getExtParamList()->getEntry(wet)->getNormalized(), 0.7, 1e-9);
}

TEST_F(ProductWrapperBlockTest, AnEmptyBlockAppliesItsEventsAndExchanges) {
  CTestWrapper& w = started();
  setUpProcessing(w, 48000.0);
  const int32_t wet = hostIndex(w, "WetGain");
  ASSERT_TRUE(w.addEvent(param(0, wet, 0.3)));
  ASSERT_TRUE(w.addEvent(plain(12, 9)));
  const int64_t exchanges = w.getExchangeCount();
  run(w, 0);
  EXPECT_EQ(w.getExchangeCount() - exchanges, 1);
  EXPECT_THAT(w.plainTexts(), ElementsAre("9@0"));
  EXPECT_NEAR(w.getExtParamList()->getEntry(wet)->getNormalized(), 0.3, 1e-9);
}

TEST_F(ProductWrapperBlockTest, SubBlocksStayWithinTheFeedbackRing) {
  const struct {
    double rate;
    int32_t longest;
  } cases[] = {{22050.0, 256}, {32000.0, 372}, {44100.0, 512}, {96000.0, 512}};
  CTestWrapper& w = started();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    setUpProcessing(w, c.rate);
    w.clearRecords();
    run(w, 2000);
    int32_t longest = 0;
    for (const CTestWrapper::CSpan& s : w.spans)
      longest = std::max(longest, s.length);
    EXPECT_EQ(longest, c.longest);
    EXPECT_EQ(w.getSubBlockLimit(), c.longest);
  }
}

TEST_F(ProductWrapperBlockTest, UnfedOutputsAreZeroAndInputsMayBeAbsent) {
  CTestWrapper& w = started();
  setUpProcessing(w, 48000.0);
  // Four host outputs, two internal channels: channels 2 and 3 are unfed.
  CHostBus<float> out(4, 700, 7.0f);
  CHostBus<float> in(2, 700, 0.0f);
  in.pointers[1] = nullptr;
  CAudioBlockData block;
  block.input = in.bus();
  block.output = out.bus();
  block.frames = 700;
  w.processBlock(block);
  EXPECT_THAT(out.data[2], Each(0.0f));
  EXPECT_THAT(out.data[3], Each(0.0f));
  for (int32_t c = 0; c < 2; ++c)
    for (float x : out.data[c])
      EXPECT_LE(std::fabs(x), 1e-9f);
  // A null output pointer is skipped.
  out.pointers[0] = nullptr;
  w.processBlock(block);
}

TEST_F(ProductWrapperBlockTest, AbsentInputsReadZerosOrNoiseWithUseDenorm) {
  for (const bool denorm : {false, true}) {
    SCOPED_TRACE(denorm);
    setProject("use-denorm", denorm ? "true" : "false");
    CTestWrapper& w = started();
    setUpProcessing(w, 48000.0);
    // Read as a block reads them: no host input buffers at all.
    {
      plat::CAudioThreadScope audioThread;
      w.readInputs(CAudioBusData(), 256, 0, 0, 2);
    }
    CAudioLinkSink* sink = w.getMainInputSink();
    ASSERT_NE(sink, nullptr);
    ASSERT_EQ(sink->frames, 256);
    double largest = 0.0;
    for (int32_t c = 0; c < 2; ++c)
      for (int32_t i = 0; i < 256; ++i)
        largest = std::max(largest, std::fabs(sink->channels[c].buffer[i]));
    if (denorm) {
      EXPECT_GT(largest, 0.0);
      EXPECT_LE(largest, std::ldexp(1.0, -42));
    } else {
      EXPECT_EQ(largest, 0.0);
    }
    wrappers.clear();
    restoreProject();
  }
}

TEST_F(ProductWrapperBlockTest, TwoInstancesDrawDifferentNoise) {
  setProject("use-denorm", "true");
  CTestWrapper& a = started();
  CTestWrapper& b = started();
  std::vector<double> seen[2];
  CTestWrapper* both[2] = {&a, &b};
  for (int k = 0; k < 2; ++k) {
    setUpProcessing(*both[k], 48000.0);
    {
      plat::CAudioThreadScope audioThread;
      both[k]->readInputs(CAudioBusData(), 64, 0, 0, 1);
    }
    const CAudioLinkSink* sink = both[k]->getMainInputSink();
    seen[k].assign(sink->channels[0].buffer, sink->channels[0].buffer + 64);
  }
  EXPECT_NE(seen[0], seen[1]);
}

TEST_F(ProductWrapperBlockTest, ResumeAndSuspendRunOneFlushEachAndTimeContinues) {
  CTestWrapper& w = started();
  setUpProcessing(w, 48000.0);
  CAudioEnv* env = w.getEnv();
  EXPECT_TRUE(env->isActive());
  const double t0 = env->time;
  w.resume();
  EXPECT_EQ(env->time, t0);  // no second flush
  run(w, 480);
  EXPECT_NEAR(env->time, t0 + 0.01, 1e-12);
  const double t1 = env->time;
  w.suspend();
  EXPECT_FALSE(env->isActive());
  w.suspend();
  EXPECT_NEAR(env->time, t1 + 1.0 / 48000.0, 1e-12);
  w.resume();
  EXPECT_NEAR(env->time, t1 + 2.0 / 48000.0, 1e-12);
}

TEST_F(ProductWrapperBlockTest, Float32And64BuffersCarryTheSameSignal) {
  CTestWrapper& a = started();
  CTestWrapper& b = started();
  setUpProcessing(a, 48000.0);
  setUpProcessing(b, 48000.0);
  CHostBus<float> in32(2, 1024);
  CHostBus<double> in64(2, 1024);
  for (int32_t i = 0; i < 1024; ++i) {
    const double x = std::sin(i * 0.01) * 0.5;
    in32.data[0][size_t(i)] = float(x);
    in64.data[0][size_t(i)] = double(float(x));
  }
  CHostBus<float> out32(2, 1024);
  CHostBus<double> out64(2, 1024);
  CAudioBlockData b32;
  b32.input = in32.bus();
  b32.output = out32.bus();
  b32.frames = 1024;
  CAudioBlockData b64;
  b64.input = in64.bus();
  b64.output = out64.bus();
  b64.frames = 1024;
  a.processBlock(b32);
  b.processBlock(b64);
  double energy = 0.0;
  for (int32_t c = 0; c < 2; ++c)
    for (int32_t i = 0; i < 1024; ++i) {
      EXPECT_NEAR(double(out32.data[size_t(c)][size_t(i)]), out64.data[size_t(c)][size_t(i)], 1e-6);
      energy += std::fabs(out64.data[size_t(c)][size_t(i)]);
    }
  EXPECT_GT(energy, 1.0);  // the dry signal passes
}

TEST_F(ProductWrapperBlockTest, ChannelCountsAreClampedToTheInternalCount) {
  CTestWrapper& w = started();
  w.setChannelCounts(9, 0, 12);
  EXPECT_EQ(w.getInChannelCount(), 2);
  EXPECT_EQ(w.getOutChannelCount(), 2);
  w.setChannelCounts(-3, 5, 1);
  EXPECT_EQ(w.getInChannelCount(), 0);
  EXPECT_EQ(w.getSidechainChannelCount(), 0);  // no side-chain in this product
  EXPECT_EQ(w.getOutChannelCount(), 1);
}

// A changed input count holds for every sub-block of the next block: two
// instances with one history, the second input loud in one and silent in
// the other, play alike while one input is counted, and apart once two are.
TEST_F(ProductWrapperBlockTest, AChangedInputCountHoldsForEverySubBlockOfTheNextBlock) {
  CTestWrapper& loud = started();
  CTestWrapper& quiet = started();
  setUpProcessing(loud, 48000.0);
  setUpProcessing(quiet, 48000.0);
  // Three sub-blocks a block.
  constexpr int32_t kFrames = 1500;
  CHostBus<double> inLoud(2, kFrames);
  CHostBus<double> inQuiet(2, kFrames);
  for (int32_t i = 0; i < kFrames; ++i) {
    inLoud.data[0][size_t(i)] = inQuiet.data[0][size_t(i)] = 0.4 * std::sin(i * 0.03);
    inLoud.data[1][size_t(i)] = 0.5 * std::sin(i * 0.11);
  }
  CHostBus<double> outLoud(2, kFrames);
  CHostBus<double> outQuiet(2, kFrames);
  // The same history: both inputs counted, the second one silent in both.
  run(loud, kFrames, &inQuiet, &outLoud);
  run(quiet, kFrames, &inQuiet, &outQuiet);
  ASSERT_EQ(outLoud.data, outQuiet.data);
  const struct {
    int32_t inputs;
    bool alike;
  } steps[] = {{1, true}, {1, true}, {2, false}};
  for (size_t s = 0; s < std::size(steps); ++s) {
    SCOPED_TRACE(s);
    loud.setChannelCounts(steps[s].inputs, 0, 2);
    quiet.setChannelCounts(steps[s].inputs, 0, 2);
    run(loud, kFrames, &inLoud, &outLoud);
    run(quiet, kFrames, &inQuiet, &outQuiet);
    EXPECT_EQ(outLoud.data == outQuiet.data, steps[s].alike);
  }
}

TEST_F(ProductWrapperBlockTest, LatencyChangesAreReportedUntilAcknowledged) {
  CTestWrapper& w = started();
  setUpProcessing(w, 48000.0);
  w.acknowledgeLatency();
  EXPECT_TRUE(w.isLatencyAcknowledged());
  EXPECT_EQ(value(w, "host-latency-change"), 0.0);
  w.getEnv()->latency += 5;  // as the output process would publish it
  const int32_t before = w.getEnv()->latency;
  w.onLatencyChanged();
  EXPECT_FALSE(w.isLatencyAcknowledged());
  EXPECT_TRUE(w.takeLatencyChange());
  EXPECT_FALSE(w.takeLatencyChange());
  EXPECT_EQ(value(w, "host-latency-change"), 1.0);
  w.acknowledgeLatency();
  EXPECT_EQ(value(w, "host-latency-change"), 0.0);
  EXPECT_EQ(w.getEnv()->latency, before);
}

} // namespace
} // namespace orv::test

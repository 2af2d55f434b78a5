// The product's visualisation path as an editor uses it: "listen-viz" on
// the meters through the instance's base connector, "request-viz-data"
// polls, and what that changes (or must not change) in the audio: the
// "-enable" switches, the meter instances, the output, the allocations of
// the processing thread, and two instances side by side.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Audio/CAudioVizCollector.h"
#include "Support/CAllocationWatch.h"
#include "Support/WatchedBlocks.h"
#include "VizTestSupport.h"

namespace orv::test {
namespace {

class ProductVizTest : public CVizWrapperFixture {};

TEST_F(ProductVizTest, ListeningSwitchesTheMeterOnAtTheNextBlockAndOffAgain) {
  CTestWrapper& w = started();
  setUpProcessing(w, 44100.0);
  CVizEditor editor(w);
  render(w, 2, 1.0);
  EXPECT_EQ(enableOf(w, kMeterOut), 0.0);
  const int32_t id = editor.listen(-1, kMeterOut);
  EXPECT_EQ(enableOf(w, kMeterOut), 0.0) << "nothing before the block";
  render(w, 1, 1.0);
  EXPECT_EQ(enableOf(w, kMeterOut), 1.0);
  EXPECT_EQ(enableOf(w, kMeterDiff), 0.0);
  editor.unlisten(id);
  render(w, 2, 1.0);
  EXPECT_EQ(enableOf(w, kMeterOut), 0.0);
  for (const CVizPayload& p : editor.poll())
    EXPECT_THAT(p.records, testing::IsEmpty()) << "records still queued go with the last listener";
}

// The output meter's instance exists from the block after the listen to
// the block after the unlisten, and the editor reads a full-scale sine off
// it. At the product's meter times (2 ms integration, 750 ms release) the
// level holds the upper edge of the squares, so the plug-in's integration
// time goes to its 1,000 ms maximum and the release to 0 ms: the average
// then settles on the sine's mean square.
TEST_F(ProductVizTest, AListenedOutputMeterComesAliveAndReportsAFullScaleSine) {
  CTestWrapper& w = started();
  w.recordSpans = false;
  setUpProcessing(w, 44100.0);
  setValue(w, "plugin.modMain.meter-rmstime", 1.0);
  setValue(w, "plugin.modMain.meter-releasetime", 0.0);
  // The dry signal reaches the output meter with the echoes at their
  // lowest: wet gain -30 dB, line gains -24 dB, feedback -48 dB leave them
  // 54 dB down (0.002 of the sine, in phase).
  for (const char* host : {"WetGain", "1Gain", "2Gain", "1Feedbk", "2Feedbk"})
    w.addEvent(param(0, hostIndex(w, host), 0.0));
  CVizEditor editor(w);
  render(w, 2, 1.0);
  EXPECT_FALSE(hasInstance(w, "modMeterOut")) << "nobody listens yet";
  EXPECT_FALSE(hasInstance(w, "modMeterIODiff"));
  const int32_t id = editor.listen(-1, kMeterOut);
  EXPECT_FALSE(hasInstance(w, "modMeterOut")) << "nothing before the block";
  render(w, 1, 1.0);
  EXPECT_TRUE(hasInstance(w, "modMeterOut")) << "made at the block after the listen";
  EXPECT_FALSE(hasInstance(w, "modMeterIODiff"));
  (void)editor.poll();
  // 2.3 s: more than four times the integration's time constant.
  render(w, 200, 1.0);
  std::vector<CVizSeen> records;
  for (const CVizPayload& p : editor.poll())
    for (const CVizSeen& r : p.records) {
      EXPECT_EQ(r.source, kMeterOut);
      records.push_back(r);
    }
  // 30 records a second on each of the two channels' meters.
  ASSERT_GE(records.size(), 2u * 60u);
  // The newest record of each channel.
  std::vector<int32_t> channels;
  for (size_t i = records.size(); i-- > 0;) {
    const CVizSeen& r = records[i];
    if (std::find(channels.begin(), channels.end(), r.channel) != channels.end())
      continue;
    channels.push_back(r.channel);
    SCOPED_TRACE("channel " + std::to_string(r.channel));
    EXPECT_NEAR(r.average, 0.7071, 0.003);
    EXPECT_NEAR(r.peak, 1.0, 0.003);
  }
  EXPECT_EQ(channels.size(), 2u);
  for (size_t i = 1; i < records.size(); ++i)
    for (size_t k = i; k-- > 0;)
      if (records[k].channel == records[i].channel) {
        EXPECT_GT(records[i].time, records[k].time) << "oldest first";
        break;
      }

  editor.unlisten(id);
  EXPECT_TRUE(hasInstance(w, "modMeterOut")) << "nothing before the block";
  render(w, 1, 1.0);
  EXPECT_FALSE(hasInstance(w, "modMeterOut")) << "gone with its last listener";
  EXPECT_EQ(enableOf(w, kMeterOut), 0.0);
}

// Meters post nothing into the audio: two instances, one listening to both
// meters, render what an instance alone renders, and the switches of one
// stay its own.
TEST_F(ProductVizTest, TwoInstancesKeepTheirMetersRingsAndSwitchesApart) {
  std::vector<std::vector<double>> alone;
  {
    CTestWrapper& solo = started();
    setUpProcessing(solo, 44100.0);
    render(solo, 40, 0.5, &alone);
    wrappers.clear();
  }
  CTestWrapper& a = started();
  CTestWrapper& b = started();
  setUpProcessing(a, 44100.0);
  setUpProcessing(b, 44100.0);
  CVizEditor editorA(a);
  editorA.listen(-1, kMeterOut);
  editorA.listen(-1, kMeterDiff);
  std::vector<std::vector<double>> outA, outB;
  int64_t posA = 0;
  int64_t posB = 0;
  for (int32_t blockIndex = 0; blockIndex < 40; ++blockIndex) {
    render(a, 1, 0.5, &outA, &posA);
    render(b, 1, 0.5, &outB, &posB);
    (void)editorA.poll();
  }
  EXPECT_EQ(enableOf(a, kMeterOut), 1.0);
  EXPECT_EQ(enableOf(a, kMeterDiff), 1.0);
  EXPECT_EQ(enableOf(b, kMeterOut), 0.0);
  EXPECT_EQ(enableOf(b, kMeterDiff), 0.0);
  ASSERT_EQ(outA.size(), 2u);
  ASSERT_EQ(outB.size(), 2u);
  double worstA = 0.0;
  double worstB = 0.0;
  for (int c = 0; c < 2; ++c)
    for (size_t i = 0; i < alone[size_t(c)].size(); ++i) {
      worstA = std::max(worstA, std::fabs(outA[size_t(c)][i] - alone[size_t(c)][i]));
      worstB = std::max(worstB, std::fabs(outB[size_t(c)][i] - alone[size_t(c)][i]));
    }
  // Only the silence noise of the instances' own seeds may differ.
  EXPECT_LT(worstA, 1e-9);
  EXPECT_LT(worstB, 1e-9);
}

TEST_F(ProductVizTest, BothMetersListenedAndAnEditorPollingAllocateNothingOnTheProcessingThread) {
  if (!CAllocationWatch::available())
    GTEST_SKIP() << "the allocation watch needs the sanitizer build";
  CTestWrapper& w = started();
  w.recordSpans = false;
  setUpProcessing(w, 48000.0);
  CVizEditor editor(w);
  editor.listen(-1, kMeterOut);
  editor.listen(-1, kMeterDiff);
  CSineBlock sine;
  const CAudioBlockData& block = sine.block;
  // The meters come alive and fill the instance's front first, unwatched.
  for (int32_t b = 0; b < 200; ++b) {
    {
      plat::CAudioThreadScope audio;
      w.processBlock(block);
    }
    w.runMainThreadTurn();
    (void)editor.poll();
  }
  const CWatchedRun run = runWatchedBlocks(
      int64_t(20.0 * 48000.0 / kVizBlock), [&](int64_t) { w.processBlock(block); },
      [&] {
        w.runMainThreadTurn();
        (void)editor.poll();
      });
  EXPECT_EQ(run.allocations, 0);
  EXPECT_GT(run.turns, 0);
}

} // namespace
} // namespace orv::test

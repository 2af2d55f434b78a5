#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "Audio/ProcessTestSupport.h"
#include "Support/CAllocationWatch.h"

namespace orv {
namespace {

using test::CTestSink;
using test::CTestSource;

class ProcessBaseTest : public test::CProcessFixture {
protected:
  CTestSource* constant(double v, int32_t code = 0, int32_t latency = 0) {
    CTestSource* s = source({{code, 0, latency}});
    s->value = [v](int32_t, int64_t) { return v; };
    return s;
  }
};

TEST_F(ProcessBaseTest, LinksIntoOneChannelCombineBySumAverageOrMaximum) {
  struct Case {
    int32_t combo;
    std::vector<double> inputs;
    double result;
  };
  const Case cases[] = {
      {0, {0.5, 0.25}, 0.75},
      {1, {0.5, 0.25}, 0.375},
      {2, {-0.5, 0.25}, 0.25},
      {1, {1, 2, 3, 4, 5}, 3.0},
      {0, {1, 2, 3, 4, 5, 6, 7}, 28.0},
      {2, {-3, -1, -2}, -1.0},
      // Passes of four: one pass, one and a rest of two, two and a rest.
      {0, {1, 2, 3, 4}, 10.0},
      {2, {-5, -4, -3, -2, -1, -6}, -1.0},
      {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5.5},
      // Sources are added in their order, as one running sum.
      {0, {1e16, 1, -1e16, 1}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combo);
    sources.clear();
    sinks.clear();
    CTestSink* to = sink(c.combo);
    for (double v : c.inputs)
      constant(v)->connectInput(to, 0, 0);
    for (int round = 0; round < 2; ++round) {
      block();
      ASSERT_EQ(to->seen.size(), 1u);
      EXPECT_EQ(to->seen[0].front(), c.result);
      EXPECT_EQ(to->seen[0].back(), c.result);
      // A new buffer, none of the producers'.
      for (auto& s : sources)
        EXPECT_NE(to->buffers[0], s->published[0]);
    }
  }
}

TEST_F(ProcessBaseTest, ASingleLinkHandsOnTheProducersBuffer) {
  CTestSink* to = sink();
  CTestSource* from = constant(0.5);
  from->connectInput(to, 0, 0);
  block();
  ASSERT_EQ(to->buffers.size(), 1u);
  EXPECT_EQ(to->buffers[0], from->published[0]);
  // Every holder released its reference: the buffer is back on its list.
  EXPECT_EQ(pool->freeCount(CAudioBufferPool::listOf(512 * 8)), 1);
}

TEST_F(ProcessBaseTest, InputsAreAlignedToTheLargestLatency) {
  CTestSink* to = sink();
  CTestSource* early = source({{0, 0, 0}});
  CTestSource* late = source({{1, 0, 100}});
  early->value = [](int32_t, int64_t t) { return double(t + 1); };
  late->value = [](int32_t, int64_t t) { return -double(t + 1); };
  early->connectInput(to, 0, 0);
  late->connectInput(to, 0, 0);
  block();
  EXPECT_EQ(to->getInputLatency(), 100);
  CAudioPort* port = to->getPort0();
  ASSERT_EQ(port->channelCount, 2);
  for (int32_t i = 0; i < 2; ++i)
    EXPECT_EQ(port->channels[i].latency, 100);
  ASSERT_EQ(to->getLatencyDelayCount(), 1);
  // The early input comes 100 samples later; the late one passes as it is.
  for (int32_t k = 0; k < 512; ++k) {
    ASSERT_EQ(to->seen[0][size_t(k)], k < 100 ? 0.0 : double(k + 1 - 100)) << k;
    ASSERT_EQ(to->seen[1][size_t(k)], -double(k + 1)) << k;
  }
  // On another port the same holds.
  CTestSource* third = source({{0, 0, 30}});
  third->connectInput(to, 1, 0);
  block();
  EXPECT_EQ(to->getInputLatency(), 100);
  EXPECT_EQ(to->getLatencyDelayCount(), 2);
  EXPECT_EQ(to->findPort(1)->channels[0].latency, 100);

  // The early source's latency moves to 50: its delay fades over 662
  // samples (0.015 s at 44.1 kHz).
  CAudioLatencyDelay* delay = to->getLatencyDelay(0);
  early->setLayout({{0, 0, 50}});
  block();
  ASSERT_EQ(to->getLatencyDelay(0), delay);
  EXPECT_EQ(delay->delay.getDelay(), 50);
  EXPECT_TRUE(delay->delay.getFade().active);
  EXPECT_EQ(delay->delay.getFade().previousDelay, 100);
  EXPECT_EQ(delay->delay.getFade().remaining, 662 - 512);
  block();
  EXPECT_FALSE(delay->delay.getFade().active);
  EXPECT_EQ(to->seen[0].back(), double(early->t - 50));

  // A new rate makes new delays that take their delays at once.
  const int preparesBefore = to->prepares;
  to->sawLayoutChange = false;
  early->setLayout({{0, 0, 50}}, 48000.0);
  late->setLayout({{1, 0, 100}}, 48000.0);
  third->setLayout({{0, 0, 30}}, 48000.0);
  block();
  EXPECT_EQ(to->getSampleRate(), 48000.0);
  EXPECT_GT(to->prepares, preparesBefore);
  EXPECT_TRUE(to->sawLayoutChange);
  ASSERT_GE(to->getLatencyDelayCount(), 1);
  EXPECT_NE(to->getLatencyDelay(0), delay);
  EXPECT_FALSE(to->getLatencyDelay(0)->delay.getFade().active);
  EXPECT_EQ(to->getLatencyDelay(0)->delay.getDelay(), 50);
}

TEST_F(ProcessBaseTest, CompensatingInputsPrimeTheirDelays) {
  for (bool comp : {true, false}) {
    SCOPED_TRACE(comp);
    sources.clear();
    sinks.clear();
    CTestSink* to = sink(0, comp);
    constant(1.0, 0, 0)->connectInput(to, 0, 0);
    constant(2.0, 1, 100)->connectInput(to, 0, 0);
    block();
    for (int32_t k = 0; k < 512; ++k)
      ASSERT_EQ(to->seen[0][size_t(k)], comp || k >= 100 ? 1.0 : 0.0) << k;
  }
}

TEST_F(ProcessBaseTest, ATimerFiresInTheThirdPassAfterItWasAdded) {
  CTestSink* to = sink();
  constant(0.0)->connectInput(to, 0, 0);
  uint8_t fired = 0;
  int added = -1;
  std::vector<int> firedAt;
  to->onPrepare = [&](CTestSink& s) {
    if (added < 0) {
      added = s.prepares;
      s.addTimer(0.02, &fired);
    } else if (fired != 0 && firedAt.empty()) {
      firedAt.push_back(s.prepares);
    }
  };
  for (int i = 0; i < 6; ++i)
    block();
  ASSERT_EQ(firedAt.size(), 1u);
  EXPECT_EQ(firedAt[0] - added, 3);
  // Without a queued timer or a change the pass stops running.
  const int prepares = to->prepares;
  block();
  block();
  EXPECT_EQ(to->prepares, prepares);
}

TEST_F(ProcessBaseTest, PortsComeAndGoWithTheirLinks) {
  CTestSink* to = sink();
  CTestSource* main = constant(1.0);
  CTestSource* side = constant(2.0);
  main->connectInput(to, 0, 0);
  side->connectInput(to, 2, 0);
  block();
  ASSERT_NE(to->findPort(2), nullptr);
  EXPECT_EQ(to->getPortCount(), 2);
  side->disconnectInput(to, 2, 0);
  EXPECT_EQ(side->getLinkCount(), 0);
  block();
  EXPECT_EQ(to->findPort(2), nullptr);
  main->disconnectInput(to, 0, 0);
  block();
  // Port 0 stays, without links.
  ASSERT_NE(to->findPort(0), nullptr);
  EXPECT_TRUE(to->getPort0()->sinks.isEmpty());
}

// The producer's table of where each output channel goes follows every
// change of its links and layout: each consumer reads what it should, and
// every buffer comes back to the pool (the free list neither shrinks, as
// with a buffer left in a sink, nor grows, as with one released twice).
TEST_F(ProcessBaseTest, OutputsFollowChangesOfLinksAndLayout) {
  struct Step {
    const char* change;
    std::vector<double> first;
    std::vector<double> second;
  };
  // The source's channel c carries c + 1.
  const Step steps[] = {
      {"", {1.0}, {}},
      {"link the second sink", {1.0}, {1.0}},
      {"widen to channels 0 1", {1.0, 2.0}, {1.0, 2.0}},
      {"unlink the first sink", {}, {1.0, 2.0}},
      {"narrow to channel 1", {}, {1.0}},
      {"link the first sink again", {1.0}, {1.0}},
      {"no channels", {}, {}},
      {"channel 0 on output port 1", {}, {}},
  };
  CTestSink* a = sink();
  CTestSink* b = sink();
  CTestSource* from = source({{0, 0, 0}});
  from->value = [](int32_t channel, int64_t) { return double(channel + 1); };
  from->connectInput(a, 0, 0);
  const int32_t list = CAudioBufferPool::listOf(512 * 8);
  int32_t freeBefore = -1;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    const std::string change = step.change;
    if (change == "link the second sink")
      from->connectInput(b, 0, 0);
    else if (change == "widen to channels 0 1")
      from->setLayout({{0, 0, 0}, {1, 0, 0}});
    else if (change == "unlink the first sink")
      from->disconnectInput(a, 0, 0);
    else if (change == "narrow to channel 1")
      from->setLayout({{1, 0, 0}});
    else if (change == "link the first sink again")
      from->connectInput(a, 0, 0);
    else if (change == "no channels")
      from->setLayout({});
    else if (change == "channel 0 on output port 1")
      from->setLayout({{16, 0, 0}});
    for (int round = 0; round < 3; ++round) {
      block();
      for (const auto& [to, expected] : {std::pair{a, step.first}, std::pair{b, step.second}}) {
        ASSERT_EQ(to->seen.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
          EXPECT_EQ(to->seen[i].front(), expected[i]) << i;
      }
      if (round == 1)
        freeBefore = pool->freeCount(list);
      if (round == 2)
        EXPECT_EQ(pool->freeCount(list), freeBefore);
    }
  }
}

TEST_F(ProcessBaseTest, AHeldPortStaysWithoutLinks) {
  CTestSink* to = sink();
  constant(1.0)->connectInput(to, 0, 0);
  CTestSource* side = constant(2.0);
  side->connectInput(to, 1, 0);
  CAudioPort* held = to->holdPort(1);
  block();
  side->disconnectInput(to, 1, 0);
  block();
  // Still there for the handle, without channels.
  EXPECT_EQ(to->findPort(1), held);
  EXPECT_EQ(held->channelCount, 0);
  to->releasePort(1);
  block();
  EXPECT_EQ(to->findPort(1), nullptr);
}

TEST_F(ProcessBaseTest, LinksBeyondTheLeafTableAreIgnored) {
  CTestSource* from = constant(1.0);
  std::vector<CTestSink*> to;
  for (int i = 0; i < 20; ++i) {
    to.push_back(sink());
    from->connectInput(to.back(), 0, 0);
  }
  EXPECT_EQ(from->getLinkCount(), CAudioProcessBase::kMaxLinks);
  block();
  EXPECT_EQ(to[15]->seen.size(), 1u);
  EXPECT_TRUE(to[16]->seen.empty());
}

TEST_F(ProcessBaseTest, ASlotWithoutAllocationReadsTheSharedEmptyStorage) {
  CTestSink* to = sink();
  const CAudioProcessBase::CSlot* slot = to->bindParam(3);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->values, &CAudioParamAllocDef::emptyStorage());
  EXPECT_EQ(slot->subscriber, nullptr);
  EXPECT_EQ(to->slotValue(slot), 0.0);
}

TEST_F(ProcessBaseTest, DisconnectingAMissingLinkChangesNothing) {
  CTestSink* to = sink();
  CTestSource* from = constant(1.0);
  from->connectInput(to, 0, 0);
  block();
  const int32_t changes = to->getInputChangeCount();
  from->disconnectInput(to, 1, 0);
  from->disconnectInput(to, 0, 3);
  EXPECT_EQ(from->getLinkCount(), 1);
  EXPECT_EQ(to->getInputChangeCount(), changes);
  block();
  EXPECT_EQ(to->seen[0].front(), 1.0);
}

TEST_F(ProcessBaseTest, LayoutsBeyondTheTablesAreIgnored) {
  CTestSink* to = sink();
  std::vector<CAudioChannelDesc> many;
  for (int32_t i = 0; i < 40; ++i)
    many.push_back({i, 0, 0});
  CTestSource* wide = source(many);
  wide->connectInput(to, 0, 0);
  block();
  // 32 per sink; channel numbers 0..15 of output port 0 reach the port.
  EXPECT_EQ(to->getPort0()->channelCount, 16);
}

TEST_F(ProcessBaseTest, SteadyBlocksTakeNoHeapMemory) {
  CTestSink* to = sink(1);
  constant(0.5, 0, 0)->connectInput(to, 0, 0);
  constant(0.25, 0, 40)->connectInput(to, 0, 0);
  constant(0.25, 1, 0)->connectInput(to, 1, 0);
  for (int i = 0; i < 4; ++i)
    block();
  to->record = false;
  test::CAllocationWatch watch;
  for (int i = 0; i < 100; ++i)
    block();
  const int64_t n = watch.count();
  if (test::CAllocationWatch::available()) {
    EXPECT_EQ(n, 0);
  }
}

} // namespace
} // namespace orv

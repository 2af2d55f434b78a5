#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioProcessStack.h"
#include "Audio/ProcessTestSupport.h"
#include "Platform/CThreadRole.h"
#include "Support/CLookupLockHolder.h"

namespace orv {
namespace {

using test::CDataSetBuilder;
using test::errorLines;
using Attrs = CDataSetBuilder::Attrs;

class StackTest : public test::CProcessFixture {
protected:
  // A stacked "s" at "plugin.s": each copy delays its channels by one
  // sample ("modInterpDelay" with "time" unbound).
  void build(const Attrs& extra = {}) {
    Attrs attrs = {{"bypass-state-id", "-1"}, {"is-stacked", "true"}, {"is-auto-links", "true"}};
    attrs.insert(attrs.end(), extra.begin(), extra.end());
    std::string def = b.child(
        "audio:process-def", "s",
        b.element(attrs, {b.child("audio:modInterpDelay", "d", b.element({{"bypass-state-id", "-1"}}))}));
    ASSERT_EQ(errorLines(load(b.finish(b.element({}, {def})))), std::vector<std::string>{});
    applyChanges();
    ASSERT_EQ(create("s", "plugin.s"), std::vector<std::string>{});
    ASSERT_NE(stack(), nullptr);
    out = sink();
    graph->connectInput(out, 0, 0);
  }
  test::CTestSource* feed(const std::vector<CAudioChannelDesc>& layout, int32_t port = 0) {
    test::CTestSource* s = source(layout);
    s->value = [](int32_t channel, int64_t t) { return 1000.0 * (channel + 1) + double(t % 512); };
    s->connectInput(graph.get(), port, 0);
    return s;
  }
  CAudioProcessStack* stack() { return dynamic_cast<CAudioProcessStack*>(graph.get()); }
  CAudioProcessBase* copy(int32_t instance, int32_t level, int32_t e = 0) {
    return stack()->getInstance(instance)->levels[level]->copies[e]->process;
  }
  // {group id, second sample} of every channel the sink resolved.
  std::vector<std::pair<int32_t, double>> received() {
    std::vector<std::pair<int32_t, double>> r;
    CAudioPort* port = out->getPort0();
    for (int32_t i = 0; i < port->channelCount; ++i)
      r.push_back({port->channels[i].groupId, out->seen[size_t(i)][5]});
    return r;
  }
  // The channel numbers a copy's port resolved.
  static std::vector<int32_t> channelsOf(CAudioProcessBase* p, int32_t port = 0) {
    std::vector<int32_t> c;
    if (CAudioPort* at = p->findPort(port))
      for (int32_t i = 0; i < at->channelCount; ++i)
        c.push_back(at->channels[i].channel);
    return c;
  }
  void setLevels(double v) {
    set(levels, v);
    applyChanges();
  }
  using Got = std::vector<std::pair<int32_t, double>>;

  CDataSetBuilder b;
  CAudioParam* levels = nullptr;
  test::CTestSink* out = nullptr;
};

TEST_F(StackTest, EachGroupGetsAnInstanceThatReadsItsGroupAndItsChannel) {
  build();
  feed({{0, 0, 0}, {1, 1, 0}});
  block();
  ASSERT_EQ(stack()->getInstanceCount(), 2);
  EXPECT_EQ(copy(0, 0)->getGroup(), 0);
  EXPECT_EQ(copy(1, 0)->getGroup(), 1);
  EXPECT_EQ(channelsOf(copy(0, 0)), std::vector<int32_t>{0});
  EXPECT_EQ(channelsOf(copy(1, 0)), std::vector<int32_t>{1});
  // One sample of delay per copy, fed in the same block.
  EXPECT_EQ(received(), (Got{{0, 1004.0}, {1, 2004.0}}));
}

TEST_F(StackTest, AChannelStackHasACopyPerChannel) {
  build({{"is-channel-stack", "true"}});
  feed({{0, 0, 0}, {1, 0, 0}});
  block();
  ASSERT_EQ(stack()->getInstanceCount(), 1);
  EXPECT_EQ(stack()->getInstance(0)->copyCount, 2);
  EXPECT_EQ(channelsOf(copy(0, 0, 0)), std::vector<int32_t>{0});
  EXPECT_EQ(channelsOf(copy(0, 0, 1)), std::vector<int32_t>{1});
  EXPECT_EQ(received(), (Got{{0, 1004.0}, {0, 2004.0}}));
}

TEST_F(StackTest, LevelsRunInSeriesAndLevelZeroSurvivesFewerLevels) {
  levels = define("plugin.s.levels", {{3.0}});
  build({{"stack-param", "levels"}, {"stack-index-shift", "2"}});
  feed({{0, 0, 0}});
  block();
  ASSERT_EQ(stack()->getInstance(0)->levels.count(), 3);
  for (int32_t l = 0; l < 3; ++l)
    EXPECT_EQ(copy(0, l)->getElement(), l + 2);
  EXPECT_EQ(stack()->getProcessCount(), 3);
  // Only the third level reaches the destination: three samples late.
  EXPECT_EQ(received(), (Got{{0, 1002.0}}));
  CAudioProcessBase* first = copy(0, 0);
  setLevels(1.0);
  block();
  ASSERT_EQ(stack()->getInstance(0)->levels.count(), 1);
  EXPECT_EQ(copy(0, 0), first);
  EXPECT_EQ(received(), (Got{{0, 1004.0}}));
  setLevels(3.0);
  block();
  ASSERT_EQ(stack()->getInstance(0)->levels.count(), 3);
  EXPECT_EQ(copy(0, 0), first);
  block();
  EXPECT_EQ(received(), (Got{{0, 1002.0}}));
}

TEST_F(StackTest, ALevelCountOfZeroPassesPortZeroThrough) {
  levels = define("plugin.s.levels", {{0.0}});
  build({{"stack-param", "levels"}});
  test::CTestSource* in = feed({{0, 0, 0}});
  block();
  EXPECT_EQ(stack()->getProcessCount(), 0);
  ASSERT_EQ(out->buffers.size(), 1u);
  EXPECT_EQ(out->buffers[0], in->published[0]);
  setLevels(1.0);
  block();
  EXPECT_EQ(received(), (Got{{0, 1004.0}}));
}

TEST_F(StackTest, AGroupThatGoesTakesItsInstanceAndANewOneComesLast) {
  build();
  test::CTestSource* in = feed({{0, 0, 0}, {1, 1, 0}});
  block();
  ASSERT_EQ(stack()->getInstanceCount(), 2);
  in->setLayout({{0, 1, 0}});
  block();
  ASSERT_EQ(stack()->getInstanceCount(), 1);
  EXPECT_EQ(stack()->getInstance(0)->groupId, 1);
  in->setLayout({{0, 1, 0}, {1, 3, 0}});
  block();
  ASSERT_EQ(stack()->getInstanceCount(), 2);
  EXPECT_EQ(stack()->getInstance(1)->groupId, 3);
  block();
  EXPECT_EQ(received(), (Got{{1, 1004.0}, {3, 2004.0}}));
}

TEST_F(StackTest, SideChannelsReachOnlyTheCopiesOfTheirGroup) {
  build();
  feed({{0, 0, 0}, {1, 1, 0}});
  feed({{0, 1, 0}, {2, 5, 0}}, 1);
  block();
  ASSERT_EQ(stack()->getInstanceCount(), 2);
  EXPECT_EQ(channelsOf(copy(0, 0), 1), std::vector<int32_t>{});
  EXPECT_EQ(channelsOf(copy(1, 0), 1), std::vector<int32_t>{0});
}

// Copies are made under the collector's lookup lock: on the audio thread a
// refused try-lock keeps the old levels and links, and the plan runs at the
// next block once the lock is free.
TEST_F(StackTest, ARefusedLookupLockKeepsTheOldCopiesUntilTheNextBlock) {
  levels = define("plugin.s.levels", {{1.0}});
  build({{"stack-param", "levels"}});
  feed({{0, 0, 0}});
  block();
  ASSERT_EQ(stack()->getInstance(0)->levels.count(), 1);
  CAudioProcessBase* first = copy(0, 0);
  setLevels(3.0);
  test::CLookupLockHolder holder(collector.get());
  {
    plat::CAudioThreadScope audio;
    for (int i = 0; i < 2; ++i) {
      block();
      ASSERT_EQ(stack()->getInstance(0)->levels.count(), 1);
      EXPECT_EQ(copy(0, 0), first);
      EXPECT_EQ(received(), (Got{{0, 1004.0}}));
    }
  }
  holder.release();
  {
    plat::CAudioThreadScope audio;
    block();
  }
  ASSERT_EQ(stack()->getInstance(0)->levels.count(), 3);
  EXPECT_EQ(copy(0, 0), first);
  block();
  EXPECT_EQ(received(), (Got{{0, 1002.0}}));
}

} // namespace
} // namespace orv

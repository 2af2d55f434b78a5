#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Audio/CAudioEnv.h"
#include "Audio/ProcessTestSupport.h"
#include "Audio/Processes/CModDualMono.h"
#include "Audio/Processes/CModForceMono.h"
#include "Audio/Processes/CModOutput.h"

namespace orv {
namespace {

using test::CDataSetBuilder;
using test::errorLines;
using Attrs = CDataSetBuilder::Attrs;

class RoutingTest : public test::CProcessFixture {
protected:
  // A routing process "p" (tag, slot 0 allocated to param when given and
  // remapped to the switch "plugin.sw"),
  // made at "plugin.p", fed by source and feeding one sink.
  void build(const std::string& tag, const std::string& param = "", const Attrs& attrs = {}) {
    CDataSetBuilder b;
    std::vector<std::string> children;
    if (!param.empty()) {
      // The slot follows a switch of the test's through a remap.
      children.push_back(b.child("audio:param-alloc", "a0", b.element({{"param-name", param}, {"index", "0"}})));
      children.push_back(b.child("audio:param-remap", "r", b.element({{"orig", param}, {"new", "/plugin.sw"}})));
    }
    Attrs all = {{"bypass-state-id", "-1"}};
    all.insert(all.end(), attrs.begin(), attrs.end());
    ASSERT_EQ(errorLines(load(b.finish(b.element({}, {b.child(tag, "p", b.element(all, children))})))),
              std::vector<std::string>{});
    if (!param.empty())
      switchParam = define("plugin.sw", {{0.0}});
    ASSERT_EQ(create("p", "plugin.p"), std::vector<std::string>{});
    out = sink();
    graph->connectInput(out, 0, 0);
  }
  test::CTestSource* feed(const std::vector<CAudioChannelDesc>& layout) {
    test::CTestSource* s = source(layout);
    s->value = [](int32_t channel, int64_t t) { return 1000.0 * (channel + 1) + double(t % 512); };
    s->connectInput(graph.get(), 0, 0);
    return s;
  }
  void setSwitch(double v) {
    set(switchParam, v);
    applyChanges();
  }
  // group id of each channel the sink resolved, and its first sample.
  std::vector<std::pair<int32_t, double>> received() {
    std::vector<std::pair<int32_t, double>> r;
    CAudioPort* port = out->getPort0();
    for (int32_t i = 0; i < port->channelCount; ++i)
      r.push_back({port->channels[i].groupId, out->seen[size_t(i)][1]});
    return r;
  }
  using Got = std::vector<std::pair<int32_t, double>>;

  CAudioParam* switchParam = nullptr;
  test::CTestSink* out = nullptr;
};

TEST_F(RoutingTest, DualMonoMakesTwoGroupZeroChannelsOfOne) {
  build("audio:modDualMono", "lr-swap");
  feed({{0, 3, 0}});
  block();
  EXPECT_EQ(received(), (Got{{0, 1001.0}, {0, 1001.0}}));
  // Both outputs hand on the one input buffer.
  EXPECT_EQ(out->buffers[0], out->buffers[1]);
}

TEST_F(RoutingTest, DualMonoSwapsAndKeepsSwappingAcrossLayoutChanges) {
  build("audio:modDualMono", "lr-swap");
  test::CTestSource* in = feed({{0, 0, 0}, {1, 1, 0}});
  block();
  EXPECT_EQ(received(), (Got{{0, 1001.0}, {0, 2001.0}}));
  setSwitch(1.0);
  block();
  EXPECT_EQ(received(), (Got{{0, 2001.0}, {0, 1001.0}}));
  // A new layout alone (a latency upstream) keeps the swap.
  in->setLayout({{0, 0, 10}, {1, 1, 10}});
  block();
  EXPECT_EQ(graph->getInputLatency(), 10);
  EXPECT_EQ(received(), (Got{{0, 2001.0}, {0, 1001.0}}));
  setSwitch(0.0);
  block();
  EXPECT_EQ(received(), (Got{{0, 1001.0}, {0, 2001.0}}));
}

TEST_F(RoutingTest, ForceMonoPassesTwoChannelsAsTheLinesOrOneWhenEnabled) {
  build("audio:modForceMono", "enable");
  feed({{0, 5, 0}, {1, 5, 0}, {2, 5, 0}});
  block();
  EXPECT_EQ(received(), (Got{{0, 1001.0}, {1, 2001.0}}));
  setSwitch(1.0);
  block();
  EXPECT_EQ(received(), (Got{{0, 1001.0}}));
  setSwitch(0.0);
  block();
  EXPECT_EQ(received(), (Got{{0, 1001.0}, {1, 2001.0}}));
}

TEST_F(RoutingTest, ForceMonoCanKeepTheInputGroups) {
  build("audio:modForceMono", "", {{"use-input-groups", "true"}});
  feed({{0, 5, 0}, {1, 6, 0}});
  block();
  EXPECT_EQ(received(), (Got{{5, 1001.0}, {6, 2001.0}}));
}

TEST_F(RoutingTest, OutputPublishesTheGraphLatencyAtItsNextPrepare) {
  CDataSetBuilder b;
  ASSERT_EQ(errorLines(load(b.finish(
                b.element({}, {b.child("audio:modOutput", "o", b.element({{"bypass-state-id", "-1"}}))})))),
            std::vector<std::string>{});
  ASSERT_EQ(create("o", "plugin.modOutput"), std::vector<std::string>{});
  test::CTestSource* in = source({{0, 0, 0}, {1, 1, 0}});
  in->connectInput(graph.get(), 0, 0);
  const auto run = [&] {
    in->process();
    graph->process();
    graph->endBlock();
  };
  run();
  EXPECT_EQ(env.latency, 0);
  in->setLayout({{0, 0, 0}, {1, 1, 256}});
  EXPECT_EQ(env.latency, 0);
  run();
  EXPECT_EQ(env.latency, 256);
}

} // namespace
} // namespace orv

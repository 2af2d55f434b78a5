#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Audio/CAudioProcessTerminal.h"
#include "Audio/ProcessTestSupport.h"
#include "Core/CreatorTable.h"
#include "Support/CLogCapture.h"

namespace orv {
namespace {

using test::CDataSetBuilder;
using test::errorLines;
using Attrs = CDataSetBuilder::Attrs;

constexpr double kPi = 3.14159265358979323846;

// out = in x "gain" (slot 0, default 1); slot 1 "lat" adds latency to the
// outputs; slot 2 has no allocation. Counts its samples and prepares.
class CScaleModule : public CAudioModule {
public:
  void regParams() override {
    regModuleParam(0, gain);
    regModuleParam(1, lat);
    regModuleParam(2, missing);
  }
  void init() override { ++inits; }
  void prepare() override {
    ++prepares;
    if (gain.changed)
      factor = value(gain, 1.0);
    // A negative "lat" moves the outputs to output port 1.
    if (lat.changed || firstPrepare)
      for (int32_t j = 0; j < outputChannelCount; ++j) {
        const double v = value(lat, 0.0);
        outputs[j].latency = inputLatency + std::max(int32_t(v), 0);
        outputs[j].code = (v < 0 ? 16 : 0) + outputs[j].code % 16;
      }
  }
  void process() override {
    for (int32_t j = 0; j < outputChannelCount; ++j) {
      double* out = bufferPool->getSamples(blockFrames);
      const double* in = inputBuffer(j);
      for (int32_t k = 0; k < blockFrames; ++k)
        out[k] = (in != nullptr ? in[k] : 0.0) * factor;
      outputs[j].buffer = out;
    }
    samples += blockFrames;
  }
  void reset() override { samples = 0; }

  CParamSlot gain;
  CParamSlot lat;
  CParamSlot missing;
  double factor = 1.0;
  int32_t inits = 0;
  int32_t prepares = 0;
  int64_t samples = 0;
};

class CScale : public CAudioProcessTerminal<CScaleModule> {};

class CScaleDef : public CAudioProcessDefBase {
public:
  static CObject* create() { return new CScaleDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }
  CAudioProcessBase* newProcess() const override { return new CScale(); }
};

const CreatorTable kTestTable[] = {{"test:scale", &CScaleDef::create, &CScaleDef::registerEvents},
                                   {nullptr, nullptr, nullptr}};

class TerminalTest : public test::CProcessFixture {
protected:
  void SetUp() override {
    CProcessFixture::SetUp();
    ASSERT_EQ(errorLines(CObject::registerCreators(kTestTable)), std::vector<std::string>{});
  }
  // "p" at "plugin.p": slots 0 and 1 follow "plugin.gain" and "plugin.lat"
  // (two groups each), index 5 is allocated without a slot.
  void build(const Attrs& attrs = {}, bool allGroups = false) {
    Attrs gainAlloc = {{"param-name", "gain"}, {"index", "0"}};
    if (allGroups)
      gainAlloc.push_back({"use-all-groups", "true"});
    std::vector<std::string> children = {
        b.child("audio:param-alloc", "a0", b.element(gainAlloc)),
        b.child("audio:param-alloc", "a1", b.element({{"param-name", "lat"}, {"index", "1"}})),
        b.child("audio:param-alloc", "a5", b.element({{"param-name", "unused"}, {"index", "5"}})),
        b.child("audio:param-remap", "r0", b.element({{"orig", "gain"}, {"new", "/plugin.gain"}})),
        b.child("audio:param-remap", "r1", b.element({{"orig", "lat"}, {"new", "/plugin.lat"}}))};
    Attrs all = {{"bypass-state-id", "-1"}};
    all.insert(all.end(), attrs.begin(), attrs.end());
    ASSERT_EQ(errorLines(load(b.finish(b.element({}, {b.child("test:scale", "p", b.element(all, children))})))),
              std::vector<std::string>{});
    gain = define("plugin.gain", {{1.0}, {1.0}});
    lat = define("plugin.lat", {{0.0}, {0.0}});
    applyChanges();
    test::CLogCapture capture;
    ASSERT_EQ(create("p", "plugin.p"), std::vector<std::string>{});
    out = sink();
    graph->connectInput(out, 0, 0);
    logged = capture.lines();
  }
  test::CTestSource* feed(const std::vector<CAudioChannelDesc>& layout, double rate = 44100.0, double v = 1.0) {
    test::CTestSource* s = source(layout, rate);
    s->value = [v](int32_t, int64_t) { return v; };
    s->connectInput(graph.get(), 0, 0);
    return s;
  }
  void change(CAudioParam* p, double v, int32_t g = 0) {
    set(p, v, g);
    applyChanges();
  }
  CAudioProcessTerminalBase* terminal() { return dynamic_cast<CAudioProcessTerminalBase*>(graph.get()); }
  CScaleModule* module(int32_t h) { return static_cast<CScaleModule*>(terminal()->getHolder(h)->module); }

  CDataSetBuilder b;
  CAudioParam* gain = nullptr;
  CAudioParam* lat = nullptr;
  test::CTestSink* out = nullptr;
  std::vector<std::string> logged;
};

TEST_F(TerminalTest, FadeLengthFollowsTheRateAndXfadeLength) {
  struct Case {
    std::string xfade;
    double rate;
    int32_t length;
  } cases[] = {{"", 44100.0, 4}, {"0", 44100.0, 4}, {"0.015", 48000.0, 720}, {"0.015", 44100.0, 662}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    build(c.xfade.empty() ? Attrs{} : Attrs{{"xfade-length", c.xfade}});
    feed({{0, 0, 0}}, c.rate);
    block();
    EXPECT_EQ(terminal()->getFadeLength(), c.length) << c.xfade << " at " << c.rate;
  }
}

TEST_F(TerminalTest, ModulesBindTheirSlotsAndUnallocatedOnesAreLogged) {
  build();
  EXPECT_TRUE(logged.empty());
  test::CLogCapture capture;
  feed({{0, 0, 0}});
  block();
  // Index 5 has no slot: skipped. Slot 2 has no allocation: logged.
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"regModuleParam error 2 // plugin.p"});
  change(gain, 0.25);
  block();
  EXPECT_EQ(out->seen[0][3], 0.25);
}

TEST_F(TerminalTest, ASmoothChangeCrossFadesWithARaisedCosine) {
  build({{"is-smooth-update", "true"}, {"xfade-length", "0.01"}});
  feed({{0, 0, 0}});
  block();
  change(gain, 0.0);
  block();
  const int32_t n = terminal()->getFadeLength();
  ASSERT_EQ(n, 441);
  ASSERT_EQ(out->seen[0].size(), 512u);
  for (int32_t k = 0; k < 512; ++k)
    ASSERT_NEAR(out->seen[0][size_t(k)], k < n ? 0.5 + 0.5 * std::cos(kPi * k / n) : 0.0, 1e-12) << k;
  // The timer ends the fade; the old module goes to the spares.
  for (int i = 0; i < 3; ++i)
    block();
  EXPECT_EQ(terminal()->getFadingCount(), 0);
  EXPECT_EQ(terminal()->getSpareCount(), 1);
  EXPECT_EQ(terminal()->getRunCount(), 1);
}

TEST_F(TerminalTest, PortZeroChangesKeepModulesOfStayingChannelsAndReuseSpares) {
  build();
  test::CTestSource* in = feed({{0, 0, 0}, {1, 0, 0}});
  block();
  ASSERT_EQ(terminal()->getHolderCount(), 2);
  CScaleModule* first = module(0);
  CScaleModule* second = module(1);
  EXPECT_EQ(first->channel, 0);
  EXPECT_EQ(second->channel, 1);
  in->setLayout({{1, 0, 0}, {2, 0, 0}});
  block();
  ASSERT_EQ(terminal()->getHolderCount(), 2);
  EXPECT_EQ(module(0), second);
  EXPECT_EQ(second->samples, 1024);
  EXPECT_EQ(second->inits, 1);
  // Channel 0's module came back from the spares for channel 2.
  EXPECT_EQ(module(1), first);
  EXPECT_EQ(first->channel, 2);
  EXPECT_EQ(first->inits, 2);
  EXPECT_EQ(terminal()->getSpareCount(), 0);
  EXPECT_EQ(out->seen.size(), 2u);
}

TEST_F(TerminalTest, AGroupChangePreparesOnlyThatGroupsModulesUnlessAllGroups) {
  for (bool allGroups : {false, true}) {
    TearDown();
    SetUp();
    build({}, allGroups);
    feed({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}});
    block();
    ASSERT_EQ(terminal()->getHolderCount(), 3);
    const int32_t before[3] = {module(0)->prepares, module(1)->prepares, module(2)->prepares};
    change(gain, 0.5, 1);
    block();
    EXPECT_EQ(module(0)->prepares - before[0], allGroups ? 1 : 0) << allGroups;
    EXPECT_EQ(module(1)->prepares - before[1], 1);
    EXPECT_EQ(module(2)->prepares - before[2], 1);
    EXPECT_EQ(out->seen[0][0], 1.0);
    EXPECT_EQ(out->seen[1][0], 0.5);
  }
}

TEST_F(TerminalTest, ASecondChangeDuringAFadeFadesAgainFromTheNewModule) {
  build({{"is-smooth-update", "true"}, {"xfade-length", "0.02"}});
  feed({{0, 0, 0}});
  block();
  change(gain, 0.5);
  block();
  const CAudioModule* fading = module(0);
  ASSERT_EQ(terminal()->getFadingCount(), 1);
  change(gain, 0.25);
  block();
  EXPECT_TRUE(terminal()->getHolder(0)->fadeAgain);
  EXPECT_EQ(module(0), fading);
  // 0.02 s: the timer fires in the third pass after the one that added it.
  block();
  block();
  EXPECT_FALSE(terminal()->getHolder(0)->fadeAgain);
  EXPECT_EQ(terminal()->getFadingCount(), 1);
  EXPECT_NE(module(0), fading);
  EXPECT_EQ(terminal()->getHolder(0)->previous, fading);
  for (int i = 0; i < 6; ++i)
    block();
  EXPECT_EQ(terminal()->getFadingCount(), 0);
  EXPECT_EQ(out->seen[0][100], 0.25);
}

TEST_F(TerminalTest, AddedLatencyKeepsTheOldOutputAloneBeforeTheFade) {
  build({{"is-smooth-update", "true"}, {"xfade-length", "0.001"}});
  feed({{0, 0, 0}});
  block();
  set(gain, 0.0);
  change(lat, 10.0);
  block();
  const int32_t n = terminal()->getFadeLength();
  ASSERT_EQ(n, 44);
  for (int32_t k = 0; k < 100; ++k) {
    const double want = k < 10 ? 1.0 : k < 10 + n ? 0.5 + 0.5 * std::cos(kPi * (k - 10) / n) : 0.0;
    ASSERT_NEAR(out->seen[0][size_t(k)], want, 1e-12) << k;
  }
  // The new latency reaches the consumer.
  block();
  EXPECT_EQ(out->getInputLatency(), 10);
}

TEST_F(TerminalTest, AReplacementWithOtherOutputsPublishesItsLayoutAtOnce) {
  build({{"is-smooth-update", "true"}});
  feed({{0, 0, 0}});
  block();
  ASSERT_EQ(out->getPort0()->channelCount, 1);
  change(lat, -1.0);
  block();
  // No fade between different outputs; the consumer (reading output port
  // 0) sees the channel move away in the next block.
  EXPECT_EQ(terminal()->getFadingCount(), 0);
  EXPECT_EQ(terminal()->getOutputChannel(0).code, 16);
  block();
  EXPECT_EQ(out->getPort0()->channelCount, 0);
}

TEST_F(TerminalTest, TwoConsumersShareOneBufferWithOneReferenceEach) {
  build();
  feed({{0, 0, 0}});
  test::CTestSink* other = sink();
  graph->connectInput(other, 0, 0);
  for (auto& s : sources)
    s->process();
  graph->process();
  const double* a = out->getPort0()->sinks[0]->channels[0].buffer;
  const double* b = other->getPort0()->sinks[0]->channels[0].buffer;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(CAudioBufferPool::headerOf(a)->refCount, 2);
  for (auto& s : sinks)
    s->process();
  EXPECT_EQ(out->buffers[0], other->buffers[0]);
}

TEST_F(TerminalTest, AWholeTerminalHasOneModuleForEveryChannel) {
  build({{"is-terminal-whole", "true"}});
  feed({{0, 3, 0}, {1, 4, 0}});
  change(gain, 0.5, 0);
  block();
  ASSERT_EQ(terminal()->getHolderCount(), 1);
  EXPECT_EQ(module(0)->channel, -1);
  EXPECT_EQ(module(0)->inputChannelCount, 2);
  ASSERT_EQ(out->seen.size(), 2u);
  EXPECT_EQ(out->seen[1][0], 0.5);
  EXPECT_EQ(out->getPort0()->channels[1].groupId, 4);
}

TEST_F(TerminalTest, ResetClearsModulesAndEndsFades) {
  build({{"is-smooth-update", "true"}, {"xfade-length", "0.05"}});
  feed({{0, 0, 0}});
  block();
  change(gain, 0.5);
  block();
  ASSERT_EQ(terminal()->getFadingCount(), 1);
  graph->reset();
  EXPECT_EQ(terminal()->getFadingCount(), 0);
  EXPECT_EQ(module(0)->samples, 0);
  block();
  EXPECT_EQ(out->seen[0][0], 0.5);
  EXPECT_EQ(terminal()->getRunCount(), 1);
}

// A reset in the middle of a fade, with or without a second change waiting
// for it: from the next block on the process plays the last value set, and
// no fade is left to start later.
TEST_F(TerminalTest, AResetDuringAFadeStandsAtTheLastValueSet) {
  const struct {
    const char* what;
    std::vector<double> changes;
  } cases[] = {
      {"one change", {0.5}},
      {"a second change waiting for the fade", {0.5, 0.25}},
      {"a third one replacing the waiting one", {0.5, 0.25, 0.125}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    build({{"is-smooth-update", "true"}, {"xfade-length", "0.05"}});
    feed({{0, 0, 0}});
    block();
    for (double v : c.changes) {
      change(gain, v);
      block();
    }
    ASSERT_EQ(terminal()->getFadingCount(), 1);
    EXPECT_EQ(terminal()->getHolder(0)->fadeAgain, c.changes.size() > 1);
    graph->reset();
    EXPECT_EQ(terminal()->getFadingCount(), 0);
    EXPECT_FALSE(graph->isPrepareNeeded());
    for (int i = 0; i < 8; ++i) {
      block();
      ASSERT_EQ(out->seen[0], std::vector<double>(512, c.changes.back())) << "block " << i;
    }
    EXPECT_EQ(terminal()->getFadingCount(), 0);
    EXPECT_EQ(terminal()->getRunCount(), 1);
  }
}

// While the graph is at rest (reset, nothing played since) a change takes
// effect in place at the next block, without a fade; once it plays, changes
// fade again.
TEST_F(TerminalTest, AtRestAChangeTakesEffectAtOnce) {
  build({{"is-smooth-update", "true"}, {"xfade-length", "0.01"}});
  feed({{0, 0, 0}});
  block();
  graph->reset();
  context.setAtRest(true);
  CScaleModule* before = module(0);
  const int32_t prepares = before->prepares;
  change(gain, 0.5);
  block();
  EXPECT_EQ(out->seen[0], std::vector<double>(512, 0.5));
  EXPECT_EQ(module(0), before);
  EXPECT_EQ(before->prepares, prepares + 1);
  // The module was reset after its prepare: it counts only this block.
  EXPECT_EQ(before->samples, 512);
  EXPECT_EQ(terminal()->getFadingCount(), 0);
  EXPECT_EQ(terminal()->getSpareCount(), 0);

  context.setAtRest(false);
  change(gain, 0.0);
  block();
  EXPECT_EQ(terminal()->getFadingCount(), 1);
  const int32_t n = terminal()->getFadeLength();
  for (int32_t k = 0; k < n; k += 40)
    ASSERT_NEAR(out->seen[0][size_t(k)], 0.25 + 0.25 * std::cos(kPi * k / n), 1e-12) << k;
}

} // namespace
} // namespace orv

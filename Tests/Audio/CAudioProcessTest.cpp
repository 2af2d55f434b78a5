#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Audio/CAudioProcessBypassStateDef.h"
#include "Audio/ProcessTestSupport.h"
#include "Audio/Processes/CModNodeDef.h"
#include "Core/CreatorTable.h"
#include "Platform/CThreadRole.h"
#include "Support/CAllocationWatch.h"
#include "Support/CLogCapture.h"
#include "Support/CLookupLockHolder.h"

namespace orv {
namespace {

using test::CDataSetBuilder;
using test::errorLines;
using test::str;
using Attrs = CDataSetBuilder::Attrs;

class ProcessGraphTest : public test::CProcessFixture {
protected:
  // Every process node writes every flag; "-1" when no bypass state.
  std::string node(const std::string& name, bool link = false, const std::string& bypass = "-1",
                   bool outOfOrder = false) {
    Attrs attrs = {{"bypass-state-id", bypass}};
    if (outOfOrder)
      attrs.push_back({"is-outoforder", "true"});
    return b.child(link ? "audio:modNode" : "audio:modNodeStatic", name, b.element(attrs));
  }
  std::string link(const std::string& name, const std::string& src, const std::string& dst,
                   const std::string& bypass = "") {
    Attrs attrs = {{"src", src}, {"dst", dst}};
    if (!bypass.empty())
      attrs.push_back({"bypass-state-id", bypass});
    return b.child("audio:process-link", name, b.element(attrs));
  }
  std::string state(const std::string& name, const std::string& id, const std::string& param, bool inverted = false) {
    Attrs attrs = {{"id", id}, {"param", param}, {"value", "1.0"}, {"and-value", "1.0"}};
    if (inverted)
      attrs.push_back({"is-inverted", "true"});
    return b.child("audio:process-bypass-state", name, b.element(attrs));
  }
  std::string processDef(const std::string& name, bool autoLinks, const std::vector<std::string>& children) {
    Attrs attrs = {{"bypass-state-id", "-1"}};
    if (autoLinks)
      attrs.push_back({"is-auto-links", "true"});
    return b.child("audio:process-def", name, b.element(attrs, children));
  }
  // Loads the definition and makes it as "plugin.g", fed by one source
  // (channel 0 = t) and feeding one sink.
  void build(const std::string& def) {
    ASSERT_EQ(errorLines(load(b.finish(b.element({}, {def})))), std::vector<std::string>{});
    ASSERT_EQ(create("g", "plugin.g"), std::vector<std::string>{});
    in = source({{0, 0, 0}});
    in->value = [](int32_t, int64_t t) { return double(t); };
    out = sink();
    in->connectInput(graph.get(), 0, 0);
    graph->connectInput(out, 0, 0);
  }
  CAudioParam* flag(const std::string& name) { return define("plugin.g." + name, {{0.0}}); }
  void setFlag(CAudioParam* p, double v) {
    set(p, v);
    applyChanges();
  }
  // "src/port>dst/port xcount" for every link entry, "*" for own ends.
  std::vector<std::string> links() {
    std::vector<std::string> out;
    CAudioProcess* g = composite();
    auto name = [](const CAudioProcess::CEntry* e) { return e != nullptr ? str(e->def->getShortName()) : "*"; };
    for (int32_t i = 0; i < g->getEntryCount(); ++i) {
      const CAudioProcess::CEntry* e = g->getEntryAt(i);
      if (e->isNode)
        continue;
      for (const auto& l : e->inputs)
        out.push_back(name(l.source) + "/" + std::to_string(l.sourcePort) + ">" + name(e) + "/" +
                      std::to_string(l.destinationPort) + (l.count > 1 ? " x" + std::to_string(l.count) : ""));
    }
    for (const auto& l : g->getOwnOutputLinks())
      out.push_back(name(l.source) + "/" + std::to_string(l.sourcePort) + ">*" +
                    (l.count > 1 ? " x" + std::to_string(l.count) : ""));
    std::sort(out.begin(), out.end());
    return out;
  }
  CAudioProcessBase* instance(const std::string& name) {
    CAudioProcess::CEntry* e = composite()->findEntry(CString(name.c_str()));
    return e != nullptr ? e->instance : nullptr;
  }
  int position(const std::string& name) {
    CAudioProcessBase* p = instance(name);
    for (int32_t i = 0; i < composite()->getSequenceCount(); ++i)
      if (composite()->getSequenceAt(i) == p)
        return i;
    return -1;
  }

  CDataSetBuilder b;
  test::CTestSource* in = nullptr;
  test::CTestSink* out = nullptr;
};

TEST_F(ProcessGraphTest, OneChildIsChainedFromTheOwnInputToTheOwnOutput) {
  build(processDef("g", true, {node("a")}));
  block();
  EXPECT_EQ(links(), (std::vector<std::string>{"*/0>a/0", "a/0>*"}));
  ASSERT_EQ(composite()->getSequenceCount(), 1);
  // The signal passes through the node's own buffers.
  ASSERT_EQ(out->seen.size(), 1u);
  EXPECT_EQ(out->seen[0][10], 10.0);
  EXPECT_EQ(out->buffers[0], in->published[0]);
}

TEST_F(ProcessGraphTest, WithoutChildrenTheCompositePassesPortZeroThrough) {
  build(processDef("g", true, {}));
  block();
  EXPECT_EQ(composite()->getSequenceCount(), 0);
  ASSERT_EQ(out->seen.size(), 1u);
  EXPECT_EQ(out->buffers[0], in->published[0]);
}

TEST_F(ProcessGraphTest, AChainEndingInANodeFedByTheOwnInputHasNoOutputLink) {
  build(processDef("g", true, {node("n", true)}));
  block();
  EXPECT_EQ(links(), std::vector<std::string>{});
  EXPECT_EQ(composite()->getInstanceCount(), 0);
}

TEST_F(ProcessGraphTest, IdenticalLinksCountAndTheConnectionOutlivesOne) {
  CAudioParam* sw = flag("sw");
  build(processDef("g", false,
                   {node("a"), link("l0", "*", "a"), link("l1", "a", "*"), link("l2", "a", "*", "7"),
                    link("l3", "*", "*"), state("s7", "7", "sw")}));
  block();
  EXPECT_EQ(links(), (std::vector<std::string>{"*/0>a/0", "a/0>* x2"}));
  CAudioProcessBase* a = instance("a");
  ASSERT_NE(a, nullptr);
  setFlag(sw, 1.0);
  block();
  EXPECT_EQ(links(), (std::vector<std::string>{"*/0>a/0", "a/0>*"}));
  EXPECT_EQ(instance("a"), a);
  EXPECT_EQ(out->seen[0][3], double(in->t - 512 + 3));
}

TEST_F(ProcessGraphTest, AProcessWhoseMainInputLeadsNowhereLosesItsInputs) {
  build(processDef("g", false,
                   {node("a"), node("b"), node("c"), link("l0", "*", "a"), link("l1", "a", "*"), link("l2", "b", "c"),
                    link("l3", "c", "*/1"), link("l4", "a", "c/1")}));
  block();
  // c keeps no input; it stays live as the source of its own link.
  EXPECT_EQ(links(), (std::vector<std::string>{"*/0>a/0", "a/0>*", "c/0>*"}));
  EXPECT_EQ(instance("b"), nullptr);
  EXPECT_NE(instance("c"), nullptr);
}

TEST_F(ProcessGraphTest, ALoopOfMainInputsIsUnrooted) {
  build(processDef("g", false,
                   {node("a"), node("b"), node("c"), link("l0", "*", "c"), link("l1", "c", "*"), link("l2", "a", "b"),
                    link("l3", "b", "a"), link("l4", "a", "c/1")}));
  block();
  // a and b feed each other's main input: both lose their inputs; a stays
  // live as the source of its side link, b has none left.
  EXPECT_EQ(links(), (std::vector<std::string>{"*/0>c/0", "a/0>c/1", "c/0>*"}));
  EXPECT_NE(instance("a"), nullptr);
  EXPECT_EQ(instance("b"), nullptr);
}

TEST_F(ProcessGraphTest, RebuildsOnTheAudioThreadOnlyLookUp) {
  // An inner graph with a bypass state on a parameter nobody made, and a
  // dual mono whose slot is remapped to another such parameter.
  const std::string inner =
      processDef("inner", true, {node("x", false, "3"), state("s3", "3", "missing-switch")});
  const std::string dual = b.child(
      "audio:modDualMono", "d",
      b.element({{"bypass-state-id", "-1"}},
                {b.child("audio:param-alloc", "a0", b.element({{"param-name", "lr-swap"}, {"index", "0"}})),
                 b.child("audio:param-remap", "r", b.element({{"orig", "lr-swap"}, {"new", "/plugin.none"}}))}));
  build(processDef("g", true, {node("a"), inner, dual}));
  // Registering at creation entered the remap and made nothing else.
  const int32_t params = collector->getParamCount();
  {
    plat::CAudioThreadScope audio;
    block();
  }
  ASSERT_NE(instance("inner"), nullptr);
  ASSERT_NE(instance("d"), nullptr);
  EXPECT_EQ(collector->getParamCount(), params);
  EXPECT_EQ(out->seen.size(), 2u);
}

TEST_F(ProcessGraphTest, ABypassStateRemovesAndRecreatesItsProcess) {
  CAudioParam* sw = flag("sw");
  build(processDef("g", true, {node("a"), node("b", false, "5"), state("s5", "5", "sw")}));
  block();
  CAudioProcessBase* old = instance("b");
  ASSERT_NE(old, nullptr);
  (void)old->getPort(3); // state of the old instance
  EXPECT_EQ(links(), (std::vector<std::string>{"*/0>a/0", "a/0>b/0", "b/0>*"}));
  setFlag(sw, 1.0);
  block();
  EXPECT_EQ(instance("b"), nullptr);
  EXPECT_EQ(links(), (std::vector<std::string>{"*/0>a/0", "a/0>*"}));
  EXPECT_EQ(out->seen[0][5], double(in->t - 512 + 5));
  setFlag(sw, 0.0);
  block();
  ASSERT_NE(instance("b"), nullptr);
  EXPECT_EQ(instance("b")->findPort(3), nullptr);
  EXPECT_EQ(position("a"), 0);
  EXPECT_EQ(position("b"), 1);
}

TEST_F(ProcessGraphTest, ACycleIsLoggedAndLeftOut) {
  build(processDef("g", false,
                   {node("a"), node("b"), node("c"), link("l0", "*", "a"), link("l1", "*", "b"), link("l2", "a", "b/1"),
                    link("l3", "b", "a/1"), link("l4", "*", "c"), link("l5", "c", "*")}));
  test::CLogCapture capture;
  block();
  EXPECT_TRUE(capture.contains("process seq err // plugin.g"));
  EXPECT_EQ(position("a"), -1);
  EXPECT_EQ(position("b"), -1);
  EXPECT_EQ(position("c"), 0);
  // The processes left out hold no more than one block's buffers.
  const int32_t list = CAudioBufferPool::listOf(512 * 8);
  block();
  const int32_t free = pool->freeCount(list);
  for (int i = 0; i < 10; ++i)
    block();
  EXPECT_EQ(pool->freeCount(list), free);
}

TEST_F(ProcessGraphTest, CycleFoundOnTheAudioThreadIsLoggedAtTheMainThreadsTurn) {
  build(processDef("g", false,
                   {node("a"), node("b"), link("l0", "*", "a"), link("l1", "*", "b"), link("l2", "a", "b/1"),
                    link("l3", "b", "a/1")}));
  test::CLogCapture capture;
  {
    plat::CAudioThreadScope audio;
    block();
  }
  EXPECT_FALSE(capture.contains("process seq err // plugin.g"));
  EXPECT_EQ(context.errors.getCount(), 1);
  context.errors.flush();
  EXPECT_TRUE(capture.contains("process seq err // plugin.g"));
}

// A process kind whose init always fails.
class CFailingProcess : public CAudioProcessBase {
public:
  CError* init() override {
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CTest_init_Fails Duplicate audio process name 'x'.");
  }
};
class CFailingDef : public CAudioProcessDefBase {
public:
  static CObject* create() { return new CFailingDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }
  CAudioProcessBase* newProcess() const override { return new CFailingProcess(); }
};

TEST_F(ProcessGraphTest, ASubProcessThatFailsToBeMadeHasNoInstanceAndItsLinksAreSkipped) {
  const CreatorTable table[] = {{"test:failing", &CFailingDef::create, &CFailingDef::registerEvents},
                                {nullptr, nullptr, nullptr}};
  ASSERT_EQ(errorLines(CObject::registerCreators(table)), std::vector<std::string>{});
  build(processDef("g", true,
                   {node("a"), b.child("test:failing", "bad", b.element({{"bypass-state-id", "-1"}})), node("c")}));
  test::CLogCapture capture;
  {
    plat::CAudioThreadScope audio;
    block();
  }
  EXPECT_EQ(instance("bad"), nullptr);
  EXPECT_NE(instance("a"), nullptr);
  EXPECT_NE(instance("c"), nullptr);
  EXPECT_EQ(composite()->getSequenceCount(), 2);
  // Logged at the main thread's turn, not on the audio thread.
  EXPECT_FALSE(capture.contains("Duplicate audio process name 'x'."));
  context.errors.flush();
  EXPECT_TRUE(capture.contains("Duplicate audio process name 'x'."));
  // Blocks keep running; c, fed only through it, delivers nothing.
  block();
  EXPECT_TRUE(out->seen.empty());
}

TEST_F(ProcessGraphTest, DuplicateNamesAndWrongDefinitionsFail) {
  build(processDef("g", true, {node("a")}));
  auto* a = dynamic_cast<CAudioProcessDefBase*>(root->findObject(CString("g.a")));
  ASSERT_NE(a, nullptr);
  const std::vector<std::string> dupe = errorLines(composite()->addProcess(a, CString("a")));
  ASSERT_GE(dupe.size(), 2u);
  EXPECT_EQ(dupe[0], "Duplicate audio process name 'a'.");
  EXPECT_NE(dupe[1].find("Sources/Audio/CAudioProcess("), std::string::npos);
  EXPECT_NE(dupe[1].find(" // plugin.g"), std::string::npos);

  CAudioProcess wrong;
  wrong.setUp(CString("plugin.w"), a, a, 0, false, &context, pool, 0, 0);
  const std::vector<std::string> lines = errorLines(wrong.init());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Audio process def of invalid class supplied.");
  EXPECT_NE(lines[1].find(" // plugin.w"), std::string::npos);
}

// modMain's shape with static nodes in place of the modules.
class MainShapeTest : public ProcessGraphTest {
protected:
  void SetUp() override {
    ProcessGraphTest::SetUp();
    solo = define("plugin.g.group-solo-bypass", {{0.0}});
    meterOut = define("plugin.g.modMeterOut-enable", {{0.0}});
    meterDiff = define("plugin.g.modMeterIODiff-enable", {{0.0}});
    build(processDef("g", true,
                     {node("modDualMono"), node("modInputNode", true), node("modPreUpsampler", true),
                      node("modMainPre", true), node("modTandemEcho"), node("modPostDownsampler", true),
                      node("modGroupSolo", false, "35"), node("modBypass"), node("modMeterOut", false, "-1", true),
                      node("modMeterIODiff", false, "-1", true), link("l0", "modTandemEcho", "modMeterOut", "0"),
                      link("l1", "modTandemEcho", "modMeterIODiff", "1"),
                      link("l2", "modPreUpsampler", "modMeterIODiff/1", "1"),
                      link("l3", "modInputNode", "modBypass/1"), state("b35", "35", "group-solo-bypass"),
                      state("b0", "0", "modMeterOut-enable", true), state("b1", "1", "modMeterIODiff-enable", true)}));
  }
  CAudioParam* solo = nullptr;
  CAudioParam* meterOut = nullptr;
  CAudioParam* meterDiff = nullptr;
};

TEST_F(MainShapeTest, YieldsTheLinksOfTheWorkedExample) {
  setFlag(meterOut, 1.0);
  setFlag(meterDiff, 1.0);
  block();
  EXPECT_EQ(links(), (std::vector<std::string>{"*/0>modDualMono/0", "modBypass/0>*", "modDualMono/0>modBypass/1",
                                               "modDualMono/0>modMeterIODiff/1", "modDualMono/0>modTandemEcho/0",
                                               "modGroupSolo/0>modBypass/0", "modTandemEcho/0>modGroupSolo/0",
                                               "modTandemEcho/0>modMeterIODiff/0", "modTandemEcho/0>modMeterOut/0"}));
  EXPECT_LT(position("modDualMono"), position("modTandemEcho"));
  EXPECT_LT(position("modGroupSolo"), position("modBypass"));
  EXPECT_LT(position("modTandemEcho"), position("modMeterOut"));
  EXPECT_LT(position("modTandemEcho"), position("modMeterIODiff"));
  EXPECT_EQ(composite()->getSequenceCount(), 6);
  // The static nodes pass port 0 on: the input arrives unchanged.
  EXPECT_EQ(out->seen[0][7], double(in->t - 512 + 7));
}

TEST_F(MainShapeTest, MetersRunOnlyWhileListenedToAndStateThirtyFiveRemovesTheSolo) {
  block();
  EXPECT_EQ(instance("modMeterOut"), nullptr);
  EXPECT_EQ(instance("modMeterIODiff"), nullptr);
  EXPECT_NE(instance("modGroupSolo"), nullptr);
  setFlag(solo, 1.0);
  block();
  EXPECT_EQ(instance("modGroupSolo"), nullptr);
  EXPECT_EQ(links(), (std::vector<std::string>{"*/0>modDualMono/0", "modBypass/0>*", "modDualMono/0>modBypass/1",
                                               "modDualMono/0>modTandemEcho/0", "modTandemEcho/0>modBypass/0"}));
}

TEST_F(MainShapeTest, ARefusedTryLockKeepsTheOldLinksForTheBlock) {
  block();
  ASSERT_NE(instance("modGroupSolo"), nullptr);
  setFlag(solo, 1.0);
  const int32_t params = collector->getParamCount();
  test::CLookupLockHolder holder(collector.get());
  {
    plat::CAudioThreadScope audio;
    block();
    EXPECT_NE(instance("modGroupSolo"), nullptr);
    block();
    EXPECT_NE(instance("modGroupSolo"), nullptr);
  }
  holder.release();
  {
    plat::CAudioThreadScope audio;
    block();
  }
  EXPECT_EQ(instance("modGroupSolo"), nullptr);
  EXPECT_EQ(collector->getParamCount(), params);
}

TEST_F(MainShapeTest, RebuildsOnTheAudioThreadCreateNoParametersAndSteadyBlocksNoMemory) {
  const int32_t params = collector->getParamCount();
  for (double v : {1.0, 0.0, 1.0, 0.0}) {
    // The flags change on the main thread; the block runs on the audio thread.
    setFlag(meterOut, v);
    setFlag(solo, v);
    plat::CAudioThreadScope audio;
    block();
  }
  EXPECT_EQ(collector->getParamCount(), params);
  for (int i = 0; i < 4; ++i)
    block();
  out->record = false;
  test::CAllocationWatch watch;
  {
    plat::CAudioThreadScope audio;
    for (int i = 0; i < 50; ++i)
      block();
  }
  const int64_t n = watch.count();
  if (test::CAllocationWatch::available()) {
    EXPECT_EQ(n, 0);
  }
}

} // namespace
} // namespace orv

// The product's audio graph as authored in "SharedData.xml": the members of
// modMain, modTandemEcho and modGrouping, their links and bypass states, the
// remaps, the "project" attributes, and the graph createProcess makes from
// them, run offline through COfflineEcho. The meters' definition is still a
// stand-in and makes no process; their links go while nobody listens.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Audio/CAudioProcessBypassStateDef.h"
#include "Audio/CAudioProcessDef.h"
#include "Audio/CAudioProcessLinkDef.h"
#include "Products/PluginTestSupport.h"
#include "Support/CAllocationWatch.h"
#include "Support/COfflineEcho.h"

namespace orv {
namespace {

using test::str;
using testing::ElementsAre;
using testing::ElementsAreArray;

class ProductGraphTest : public test::CPluginFixture {
protected:
  test::COfflineEcho& echo(double rate = 44100.0) {
    graphs.push_back(std::make_unique<test::COfflineEcho>());
    capture.take();
    EXPECT_EQ(test::errorLines(graphs.back()->build(rate)), std::vector<std::string>{});
    return *graphs.back();
  }
  static const CAudioProcessDef* def(const char* path) {
    return dynamic_cast<const CAudioProcessDef*>(CObject::getSharedRoot()->findObject(CString(path)));
  }
  // "name tag" of every direct child that is not a parameter, storage,
  // remap, filter or group.
  static std::vector<std::string> members(const CAudioProcessDef* d) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < d->getChildCount(); ++i) {
      const CObject* c = d->getChild(i);
      const std::string tag = str(c->getTag());
      if (tag.rfind("audio:mod", 0) == 0 || tag == "audio:process-def")
        out.push_back(str(c->getShortName()) + " " + tag);
    }
    return out;
  }
  // "src -> dst [ids]" of every link definition, in data order.
  static std::vector<std::string> links(const CAudioProcessDef* d) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < d->getChildCount(); ++i)
      if (const auto* l = dynamic_cast<const CAudioProcessLinkDef*>(d->getChild(i))) {
        std::string ids;
        for (int32_t id : l->bypassStateIds) {
          if (!ids.empty())
            ids += ' ';
          ids += std::to_string(id);
        }
        out.push_back(end(l->srcName, l->srcPort) + " -> " + end(l->dstName, l->dstPort) +
                      (ids.empty() ? "" : " [" + ids + "]"));
      }
    return out;
  }
  static std::string end(const CString& name, int32_t port) {
    return str(name) + (port != 0 ? "/" + std::to_string(port) : "");
  }
  static std::vector<std::string> states(const CAudioProcessDef* d) {
    std::vector<std::string> out;
    for (const CAudioProcessBypassStateDef* s : d->bypassStates) {
      EXPECT_EQ(s->value, 1.0);
      EXPECT_EQ(s->andValue, 1.0);
      EXPECT_FALSE(s->range.valid);
      EXPECT_TRUE(s->andParamName.isEmpty());
      out.push_back(std::to_string(s->id) + " " + str(s->paramName) + (s->isInverted ? " inverted" : ""));
    }
    return out;
  }
  // The short names of a composite's live instances, and of its sources
  // feeding the own output.
  static std::set<std::string> live(const CAudioProcess* p) {
    std::set<std::string> out;
    for (int32_t i = 0; p != nullptr && i < p->getEntryCount(); ++i)
      if (p->getEntryAt(i)->instance != nullptr)
        out.insert(shortName(p->getEntryAt(i)->fullName));
    return out;
  }
  static std::string shortName(const CString& full) {
    const std::string s = str(full);
    return s.substr(s.rfind('.') + 1);
  }
  // "src/port -> dst/port" of every connection the composite made.
  static std::set<std::string> connections(const CAudioProcess* p) {
    std::set<std::string> out;
    auto add = [&](const std::string& dst, const CAudioProcess::CLinkList& list) {
      for (const CAudioProcess::CLinkEntry& l : list)
        if (l.count > 0)
          out.insert((l.source != nullptr ? shortName(l.source->fullName) : std::string("*")) + "/" +
                     std::to_string(l.sourcePort) + " -> " + dst + "/" + std::to_string(l.destinationPort));
    };
    for (int32_t i = 0; p != nullptr && i < p->getEntryCount(); ++i)
      if (!p->getEntryAt(i)->isNode)
        add(shortName(p->getEntryAt(i)->fullName), p->getEntryAt(i)->inputs);
    if (p != nullptr)
      add("*", p->getOwnOutputLinks());
    return out;
  }
  static void run(test::COfflineEcho& e, int32_t frames = 512) {
    const size_t n = size_t(frames);
    std::vector<double> l(n, 0.0), r(n, 0.0), ol(n, 0.0), or_(n, 0.0);
    const double* in[2] = {l.data(), r.data()};
    double* out[2] = {ol.data(), or_.data()};
    e.process(in, out, 2, frames);
  }
  CAudioProcess* composite(test::COfflineEcho& e, const std::string& path) {
    return dynamic_cast<CAudioProcess*>(path.empty() ? e.mainProcess : e.findInstance(path));
  }

  std::vector<std::unique_ptr<test::COfflineEcho>> graphs;
};

// Every process node with all its process flags, in the order the graph
// chains them; the flags written as "" or "false" are not stored.
TEST_F(ProductGraphTest, TheThreeCompositesHoldTheirMembersInOrder) {
  const CAudioProcessDef* main = def("shared::audio.modMain");
  const CAudioProcessDef* echo = def("shared::audio.modMain.modTandemEcho");
  const CAudioProcessDef* grouping = def("shared::audio.modMain.modTandemEcho.modGrouping");
  ASSERT_NE(main, nullptr);
  ASSERT_NE(echo, nullptr);
  ASSERT_NE(grouping, nullptr);
  EXPECT_THAT(members(main),
              ElementsAre("modDualMono audio:modDualMono", "modInputNode audio:modNode",
                          "modPreUpsampler audio:modNode", "modMainPre audio:modNode",
                          "modTandemEcho audio:process-def", "modPostDownsampler audio:modNode",
                          "modGroupSolo audio:modBypass", "modBypass audio:modBypass", "modMeterOut audio:modMeter",
                          "modMeterIODiff audio:modMeter"));
  EXPECT_THAT(members(echo),
              ElementsAre("modForceMono audio:modForceMono", "modFeedbackReader audio:modFeedbackReader",
                          "modChannelPan audio:modChannelPan", "modGrouping audio:process-def",
                          "modDualMono audio:modDualMono", "modWetGain audio:modGain", "modDryGain audio:modGain"));
  EXPECT_THAT(members(grouping),
              ElementsAre("modTremoloPreIn audio:modNodeStatic", "modTremoloIn audio:modNode",
                          "modTremoloOut audio:modNode", "modTremoloPreOut audio:modNode",
                          "modFeedbackNode audio:modNode", "modOsc audio:modOsc", "modTremolo audio:modTremolo",
                          "modMMF audio:modMultiModeFilter", "modFeedbackGain audio:modGain", "modGain audio:modGain",
                          "modFeedbackDelay audio:modInterpDelay", "modOutputDelay audio:modInterpDelay",
                          "modFeedbackWriter audio:modFeedbackWriter"));
  EXPECT_TRUE(main->isAutoLinks);
  EXPECT_TRUE(echo->isAutoLinks);
  EXPECT_FALSE(grouping->isAutoLinks);
  EXPECT_TRUE(grouping->isStacked);
  EXPECT_TRUE(grouping->stackParam.isEmpty());
  EXPECT_EQ(main->bypassStateId, -1);
  EXPECT_EQ(echo->bypassStateId, -1);
  EXPECT_EQ(grouping->bypassStateId, -1);
  for (const CAudioProcessDef* d : {main, echo, grouping})
    for (const CAudioProcessDefBase* sub : d->subProcesses)
      EXPECT_GE(sub->bypassStateId, -1) << str(sub->getFullName());

  EXPECT_THAT(links(main), ElementsAre("modTandemEcho -> modMeterOut [0]", "modTandemEcho -> modMeterIODiff [1]",
                                       "modPreUpsampler -> modMeterIODiff/1 [1]", "modInputNode -> modBypass/1"));
  EXPECT_THAT(states(main),
              ElementsAre("35 group-solo-bypass", "0 modMeterOut-enable inverted", "1 modMeterIODiff-enable inverted"));
  EXPECT_THAT(links(echo),
              ElementsAre("modForceMono -> modFeedbackReader", "modFeedbackReader -> modChannelPan",
                          "modChannelPan -> modGrouping/1", "* -> modDryGain", "modDryGain -> *"));
  EXPECT_THAT(states(echo), ElementsAre("6 drymute"));
  EXPECT_THAT(links(grouping),
              ElementsAre("* -> modTremoloPreIn", "*/1 -> modOsc", "modTremoloPreIn -> modTremoloIn [2]",
                          "modGain -> modTremoloIn [3]", "modTremoloIn -> modTremolo", "modOsc -> modTremolo/1",
                          "modTremolo -> modTremoloOut", "modTremoloPreIn -> modTremoloPreOut [0]",
                          "modTremoloPreIn -> modTremoloPreOut [3]", "modTremoloOut -> modTremoloPreOut [1 2]",
                          "modTremoloPreOut -> modMMF", "modMMF -> modFeedbackNode",
                          "modTremoloPreOut -> modFeedbackNode [4]", "modFeedbackNode -> modFeedbackGain",
                          "modFeedbackGain -> modFeedbackDelay", "modFeedbackDelay -> modFeedbackWriter",
                          "modFeedbackNode -> modOutputDelay", "modOutputDelay -> modGain", "modGain -> * [0]",
                          "modGain -> * [2]", "modTremoloOut -> * [1 3]"));
  EXPECT_THAT(states(grouping), ElementsAre("0 trem-enable", "1 trem-enable inverted", "2 trem-pos",
                                            "3 trem-pos inverted", "4 flt-enable", "5 flt-enable inverted"));

  // The smooth-update processes and their 15 ms fades.
  for (const char* path : {"modTandemEcho.modChannelPan", "modTandemEcho.modWetGain", "modTandemEcho.modDryGain",
                           "modTandemEcho.modGrouping.modFeedbackGain", "modTandemEcho.modGrouping.modGain",
                           "modTandemEcho.modGrouping.modMMF"}) {
    const CObject* o = CObject::getSharedRoot()->findObject(CString((std::string("shared::audio.modMain.") + path).c_str()));
    ASSERT_NE(o, nullptr) << path;
    EXPECT_EQ(o->getAttrDouble("xfade-length"), 0.015) << path;
    EXPECT_EQ(o->getAttrBool("is-smooth-update"), std::string(path).find("modMMF") == std::string::npos) << path;
  }
  const CObject* output = CObject::getSharedRoot()->findObject(CString("shared::audio.modOutput"));
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(str(output->getTag()), "audio:modOutput");
}

// The line's switches follow the echo parameters through the remaps; the
// oscillator's path is never switched, so all eight settings leave it, and
// only the filter and tremolo change (DESIGN's wiring, node links expanded).
TEST_F(ProductGraphTest, EverySwitchSettingGivesTheLinesPathWithoutACycle) {
  const CAudioProcessDef* grouping = def("shared::audio.modMain.modTandemEcho.modGrouping");
  ASSERT_NE(grouping, nullptr);
  // Read from the attributes, as the data states them.
  std::set<std::string> nodes;
  std::map<std::string, int32_t> processBypass;
  for (int32_t i = 0; i < grouping->getChildCount(); ++i) {
    const CObject* sub = grouping->getChild(i);
    if (str(sub->getTag()) == "audio:modNode")
      nodes.insert(str(sub->getShortName()));
    if (str(sub->getTag()).rfind("audio:mod", 0) == 0)
      processBypass[str(sub->getShortName())] = sub->getAttrInt("bypass-state-id");
  }
  ASSERT_EQ(processBypass.size(), 13u);

  for (int setting = 0; setting < 8; ++setting) {
    const bool trem = (setting & 1) != 0, output = (setting & 2) != 0, filter = (setting & 4) != 0;
    SCOPED_TRACE("trem-enable " + std::to_string(trem) + " trem-pos " + std::to_string(output) + " flt-enable " +
                 std::to_string(filter));
    const bool active[6] = {trem, !trem, output, !output, filter, !filter};
    auto off = [&](int32_t id) { return id >= 0 && id < 6 && active[id]; };
    // Surviving links, as {source, destination/port}.
    std::multimap<std::string, std::string> into; // destination/port -> source
    for (int32_t i = 0; i < grouping->getChildCount(); ++i) {
      const auto* l = dynamic_cast<const CAudioProcessLinkDef*>(grouping->getChild(i));
      if (l == nullptr)
        continue;
      bool bypassed = false;
      for (int32_t id : l->bypassStateIds)
        bypassed = bypassed || off(id);
      for (const CString* n : {&l->srcName, &l->dstName})
        if (str(*n) != "*" && off(processBypass[str(*n)]))
          bypassed = true;
      if (!bypassed)
        into.emplace(end(l->dstName, l->dstPort), str(l->srcName) + (l->srcPort != 0 ? "/1" : ""));
    }
    // Links through nodes go to the nodes' sources.
    std::function<std::set<std::string>(const std::string&)> sources = [&](const std::string& to) {
      std::set<std::string> out;
      auto range = into.equal_range(to);
      for (auto it = range.first; it != range.second; ++it) {
        if (nodes.count(it->second) != 0) {
          std::set<std::string> more = sources(it->second);
          out.insert(more.begin(), more.end());
        } else {
          out.insert(it->second);
        }
      }
      return out;
    };
    const std::string pre = trem && !output ? "modTremolo" : "modTremoloPreIn";
    const std::string loopIn = filter ? "modMMF" : pre;
    std::map<std::string, std::set<std::string>> want = {
        {"modTremoloPreIn", {"*"}},
        {"modOsc", {"*/1"}},
        {"modFeedbackGain", {loopIn}},
        {"modOutputDelay", {loopIn}},
        {"modFeedbackDelay", {"modFeedbackGain"}},
        {"modFeedbackWriter", {"modFeedbackDelay"}},
        {"modGain", {"modOutputDelay"}},
        {"*", {trem && output ? "modTremolo" : "modGain"}},
    };
    if (filter)
      want["modMMF"] = {pre};
    if (trem) {
      want["modTremolo"] = {output ? "modGain" : "modTremoloPreIn"};
      want["modTremolo/1"] = {"modOsc"};
    }
    std::map<std::string, std::set<std::string>> got;
    for (const auto& [to, from] : into)
      if (nodes.count(to) == 0)
        got[to] = sources(to);
    EXPECT_EQ(got, want);

    // Every live process runs after its sources.
    std::set<std::string> done = {"*", "*/1"};
    for (size_t pass = 0; pass < got.size(); ++pass)
      for (const auto& [to, from] : got) {
        bool ready = true;
        for (const std::string& f : from)
          ready = ready && done.count(f) != 0;
        if (ready && to != "*")
          done.insert(to.substr(0, to.find('/')));
      }
    for (const auto& [to, from] : got)
      EXPECT_TRUE(to == "*" || done.count(to.substr(0, to.find('/'))) != 0) << to;
  }
}

TEST_F(ProductGraphTest, TheRemapsBindTheModulesToTheEchoParameters) {
  test::COfflineEcho& e = echo();
  const std::pair<const char*, const char*> rules[] = {
      {"modTandemEcho.modChannelPan.panning", "modTandemEcho.panning"},
      {"modTandemEcho.modGrouping.modFeedbackGain.gain", "modTandemEcho.feedback"},
      {"modTandemEcho.modGrouping.modGain.gain", "modTandemEcho.gain"},
      {"modTandemEcho.modGrouping.modOutputDelay.time", "modTandemEcho.delay-time"},
      {"modTandemEcho.modGrouping.modFeedbackDelay.time", "modTandemEcho.period-time"},
      {"modTandemEcho.modGrouping.modOsc.time", "modTandemEcho.trem-time"},
      {"modTandemEcho.modGrouping.modTremolo.depth", "modTandemEcho.trem-depth"},
      {"modTandemEcho.modGrouping.modMMF.freq", "modTandemEcho.flt-freq"},
      {"modTandemEcho.modGrouping.modMMF.q", "modTandemEcho.flt-q"},
      {"modTandemEcho.modGrouping.modMMF.drive", "modTandemEcho.flt-drive"},
      {"modTandemEcho.modGrouping.modMMF.type", "modTandemEcho.flt-type"},
      {"modTandemEcho.modGrouping.trem-enable", "modTandemEcho.trem-enable"},
      {"modTandemEcho.modGrouping.trem-pos", "modTandemEcho.trem-pos"},
      {"modTandemEcho.modGrouping.flt-enable", "modTandemEcho.flt-enable"},
      {"modTandemEcho.modWetGain.gain", "modTandemEcho.wetgain"},
      {"modTandemEcho.modDryGain.gain", "modTandemEcho.drygain"},
      {"modMeterOut.rms-time", "meter-rmstime"},
      {"modMeterOut.release", "meter-releasetime"},
      {"modMeterOut.peak-time", "meter-peaktime"},
  };
  for (const auto& [orig, target] : rules) {
    const CString* to = e.collector->findRemap(CString((std::string("plugin.modMain.") + orig).c_str()));
    ASSERT_NE(to, nullptr) << orig;
    EXPECT_EQ(str(*to), std::string("plugin.modMain.") + target);
  }
}

TEST_F(ProductGraphTest, TheProjectCarriesTheProductsSettings) {
  const CObject* project = CObject::getSharedRoot()->findObject(CString("project"));
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(str(project->getAttrString("plugin-code")), "5k2w");
  EXPECT_EQ(project->getAttrInt("plugin-intchannel-count"), 2);
  EXPECT_EQ(project->getAttrInt("plugin-group-count"), 8);
  EXPECT_EQ(str(project->getAttrString("plugin-tail")), "8.0");
  EXPECT_EQ(project->getAttrInt("auto-oversampling-rtmode"), 1);
  EXPECT_TRUE(project->getAttrBool("use-host-bpm"));
  EXPECT_TRUE(project->getAttrBool("use-routing"));
  for (const char* off : {"use-denorm", "use-sidechain", "use-mid-side", "use-host-recording", "use-window-resizing",
                          "is-symmetric-io", "is-viz-always-active"})
    EXPECT_FALSE(project->getAttrBool(off)) << off;
  EXPECT_EQ(str(project->getAttrString("app-vendor-url")), "https://www.orvalis.example");
  EXPECT_EQ(str(project->getAttrString("app-vendor-email")), "support@orvalis.example");
  EXPECT_TRUE(project->getAttrString("export-slot-param").isEmpty());
}

// The bypass states read the switches of their own group: the line's three
// switches in modGrouping, "drymute" in modTandemEcho, the solo summary and
// the meters' listeners in modMain.
TEST_F(ProductGraphTest, TheBypassStatesFollowTheirSwitches) {
  test::COfflineEcho& e = echo();
  run(e);
  CAudioProcess* main = composite(e, "");
  CAudioProcess* line = composite(e, "modTandemEcho.modGrouping");
  CAudioProcess* echoProcess = composite(e, "modTandemEcho");
  ASSERT_NE(main, nullptr);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(echoProcess, nullptr);
  EXPECT_TRUE(main->isBypassActive(35)) << "no group soloed";
  EXPECT_TRUE(main->isBypassActive(0)) << "nothing listens to modMeterOut";
  EXPECT_TRUE(main->isBypassActive(1)) << "nothing listens to modMeterIODiff";

  for (int setting = 0; setting < 8; ++setting) {
    const bool trem = (setting & 1) != 0, output = (setting & 2) != 0, filter = (setting & 4) != 0;
    SCOPED_TRACE(setting);
    ASSERT_TRUE(e.set("modTandemEcho.trem-enable", trem));
    ASSERT_TRUE(e.set("modTandemEcho.trem-pos", output));
    ASSERT_TRUE(e.set("modTandemEcho.flt-enable", filter));
    capture.take();
    run(e);
    run(e);
    EXPECT_THAT(capture.take(), testing::Not(testing::Contains(testing::HasSubstr("process seq err"))));
    line = composite(e, "modTandemEcho.modGrouping");
    ASSERT_NE(line, nullptr);
    const bool want[6] = {trem, !trem, output, !output, filter, !filter};
    for (int32_t id = 0; id < 6; ++id)
      EXPECT_EQ(line->isBypassActive(id), want[id]) << id;
  }

  ASSERT_TRUE(e.set("modTandemEcho.drymute", 1.0));
  run(e);
  EXPECT_TRUE(echoProcess->isBypassActive(6));
  ASSERT_TRUE(e.set("modTandemEcho.drymute", 0.0));
  ASSERT_TRUE(e.set("io-params.channel-group-solo", 1.0, 1));
  run(e);
  EXPECT_FALSE(echoProcess->isBypassActive(6));
  EXPECT_FALSE(main->isBypassActive(35)) << "group 1 soloed";
}

// What createProcess and the first block make of the data with the default
// switches (filter and tremolo off, no solo, meters unheard): the
// composites with the chains through the nodes resolved to their sources.
TEST_F(ProductGraphTest, TheFirstBlockBuildsTheRoutingChain) {
  test::COfflineEcho& e = echo();
  run(e);
  EXPECT_EQ(capture.take(), std::vector<std::string>{});
  CAudioProcess* main = composite(e, "");
  CAudioProcess* echoProcess = composite(e, "modTandemEcho");
  CAudioProcess* line = composite(e, "modTandemEcho.modGrouping");
  ASSERT_NE(echoProcess, nullptr);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(live(main), (std::set<std::string>{"modDualMono", "modTandemEcho", "modBypass"}));
  EXPECT_EQ(connections(main),
            (std::set<std::string>{"*/0 -> modDualMono/0", "modDualMono/0 -> modTandemEcho/0",
                                   "modTandemEcho/0 -> modBypass/0", "modDualMono/0 -> modBypass/1",
                                   "modBypass/0 -> */0"}));
  EXPECT_EQ(live(echoProcess),
            (std::set<std::string>{"modForceMono", "modFeedbackReader", "modChannelPan", "modGrouping", "modDualMono",
                                   "modWetGain", "modDryGain"}));
  EXPECT_EQ(connections(echoProcess),
            (std::set<std::string>{"*/0 -> modForceMono/0", "modForceMono/0 -> modFeedbackReader/0",
                                   "modForceMono/0 -> modChannelPan/0", "modFeedbackReader/0 -> modChannelPan/0",
                                   "modChannelPan/0 -> modGrouping/0", "modChannelPan/0 -> modGrouping/1",
                                   "modGrouping/0 -> modDualMono/0", "modDualMono/0 -> modWetGain/0",
                                   "modWetGain/0 -> */0", "*/0 -> modDryGain/0", "modDryGain/0 -> */0"}));
  EXPECT_EQ(live(line), (std::set<std::string>{"modTremoloPreIn", "modOsc", "modFeedbackGain", "modFeedbackDelay",
                                               "modFeedbackWriter", "modOutputDelay", "modGain"}));
  EXPECT_EQ(connections(line),
            (std::set<std::string>{"*/0 -> modTremoloPreIn/0", "*/1 -> modOsc/0",
                                   "modTremoloPreIn/0 -> modFeedbackGain/0", "modFeedbackGain/0 -> modFeedbackDelay/0",
                                   "modFeedbackDelay/0 -> modFeedbackWriter/0",
                                   "modTremoloPreIn/0 -> modOutputDelay/0", "modOutputDelay/0 -> modGain/0",
                                   "modGain/0 -> */0"}));
}

// The harness: two input channels in, the output process's channels out,
// in sub-blocks of at most the feedback ring.
TEST_F(ProductGraphTest, TheHarnessCutsBlocksToTheRingAndReadsTheOutput) {
  struct CCase {
    double rate;
    int32_t limit;
  } cases[] = {{22050, 256}, {32000, 372}, {44100, 512}, {48000, 512}, {96000, 512}};
  for (const CCase& c : cases) {
    test::COfflineEcho& e = echo(c.rate);
    EXPECT_EQ(e.subBlockLimit(), c.limit) << c.rate;
  }
  test::COfflineEcho& e = echo();
  for (int32_t frames : {1, 64, 700, 4096}) {
    const size_t n = size_t(frames);
    std::vector<double> l(n, 0.0), r(n, 0.0), ol(n, 9.0), or_(n, 9.0), extra(n, 9.0);
    for (int32_t i = 0; i < frames; ++i) {
      l[size_t(i)] = 0.25 + i;
      r[size_t(i)] = -0.5 - i;
    }
    const double* in[2] = {l.data(), r.data()};
    double* out[3] = {ol.data(), or_.data(), extra.data()};
    e.process(in, out, 3, frames);
    // The first echo is a delay time (18,900 samples) away: these blocks
    // carry the dry signal alone.
    EXPECT_EQ(ol, l) << frames;
    EXPECT_EQ(or_, r) << frames;
    EXPECT_EQ(extra, std::vector<double>(size_t(frames), 0.0)) << "an unfed output is zeros";
  }
}

// Blocks of a graph that is built and a queued change that rebuilds
// nothing take no memory from the system heap. A first change of the wet
// gain during the warm-up leaves the spare module that the watched
// change's cross-fade takes (the shell's warm-up does the same).
TEST_F(ProductGraphTest, SteadyBlocksAllocateNothing) {
  test::COfflineEcho& e = echo();
  constexpr int32_t kFrames = 700;
  std::vector<double> l(kFrames, 0.5), r(kFrames, -0.5), ol(kFrames), or_(kFrames);
  const double* in[2] = {l.data(), r.data()};
  double* out[2] = {ol.data(), or_.data()};
  // The delay lines take their pages as they first fill (one delay time,
  // 18,900 samples at 140 BPM); a second of audio reaches the steady state.
  for (int i = 0; i < 64; ++i) {
    if (i == 1) {
      ASSERT_TRUE(e.set("modTandemEcho.wetgain", 0.4));
    }
    e.process(in, out, 2, kFrames);
  }
  ASSERT_TRUE(e.set("modTandemEcho.wetgain", 0.3));
  test::CAllocationWatch watch;
  for (int i = 0; i < 20; ++i)
    e.process(in, out, 2, kFrames);
  if (test::CAllocationWatch::available()) {
    EXPECT_EQ(watch.count(), 0);
  }
}

} // namespace
} // namespace orv

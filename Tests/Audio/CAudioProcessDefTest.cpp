#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioParamAllocDef.h"
#include "Audio/CAudioParamRemapDef.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioProcessBypassStateDef.h"
#include "Audio/CAudioProcessDef.h"
#include "Audio/CAudioProcessLinkDef.h"
#include "Audio/CAudioProcessLinkStateDef.h"
#include "Audio/CAudioValueRange.h"
#include "Audio/FilterTestSupport.h"
#include "Core/CreatorTable.h"
#include "Support/CDataSetBuilder.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::CDataSetBuilder;
using test::errorLines;
using test::str;
using Attrs = std::vector<std::pair<std::string, std::string>>;

class ProcessDefTest : public test::CFilterFixture {
protected:
  template <class T>
  T* make(const std::string& tag, const Attrs& attrs, std::vector<std::string>& lines) {
    CObject* object = nullptr;
    lines = errorLines(makeObject(object, root, tag, 'd' + std::to_string(++counter), attrs));
    auto* typed = dynamic_cast<T*>(object);
    EXPECT_NE(typed, nullptr) << tag;
    return typed;
  }
  template <class T>
  T* makeOk(const std::string& tag, const Attrs& attrs) {
    std::vector<std::string> lines;
    T* object = make<T>(tag, attrs, lines);
    EXPECT_EQ(lines, std::vector<std::string>{});
    return object;
  }
  // The message of a failed init, checking its location line.
  template <class T>
  std::string failure(const std::string& tag, const Attrs& attrs, const std::string& file) {
    std::vector<std::string> lines;
    T* object = make<T>(tag, attrs, lines);
    if (lines.size() < 2)
      return lines.empty() ? "" : lines[0];
    EXPECT_EQ(lines[1].rfind(file + "(", 0), 0u) << lines[1];
    if (object != nullptr) {
      EXPECT_NE(lines[1].find(" // " + str(object->getFullName())), std::string::npos) << lines[1];
    }
    return lines[0];
  }
};

TEST(ResolveNameTest, FollowsCaretsSlashAndDots) {
  struct Case {
    const char* base;
    const char* name;
    const char* full;
  };
  const Case cases[] = {
      {"plugin.modMain.modBypass", "^bypass-enable", "plugin.modMain.bypass-enable"},
      {"plugin.modMain.modTandemEcho.modGrouping", "trem-enable", "plugin.modMain.modTandemEcho.modGrouping.trem-enable"},
      {"plugin.modMain.modTandemEcho.modGrouping.modFeedbackWriter", "^^modFeedbackReader",
       "plugin.modMain.modTandemEcho.modFeedbackReader"},
      {"anything", "/plugin.modMain.meter-rmstime", "plugin.modMain.meter-rmstime"},
      {"a.b", "", "a.b"},
      {"a", "^", ""},
      {"a.b", "^^x", ".x"},
      // Only leading carets count.
      {"a.b", "x^y", "a.b.x^y"},
      {"a.b", ".c", "a.b.c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " / " + c.name);
    const CString name(c.name);
    const CString base(c.base);
    EXPECT_EQ(str(CAudioProcessDefBaseInit::resolveName(name, base)), c.full);
    // One rule for processes and remaps.
    EXPECT_EQ(str(CAudioParamRemapDef::resolveName(name, base)), c.full);
  }
}

TEST_F(ProcessDefTest, LinkEndsGiveProcessAndPortOrTheirMessages) {
  struct Case {
    const char* src;
    const char* name; // null: fails
    int32_t port;
    const char* message;
  };
  const Case cases[] = {
      {"modTremolo/1", "modTremolo", 1, ""},
      {"*/1", "*", 1, ""},
      {"modGain", "modGain", 0, ""},
      {"modX/0x2", "modX", 2, ""},
      {"modX/", nullptr, 0, "Invalid port in the 'src' attribute value 'modX/' specified."},
      {"modX/-2", nullptr, 0, "Invalid port in the 'src' attribute value 'modX/-2' specified."},
      {"modX/a", nullptr, 0, "Invalid port in the 'src' attribute value 'modX/a' specified."},
      {"/1", nullptr, 0, "Invalid process in the 'src' attribute value '/1' specified."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    if (c.name == nullptr) {
      EXPECT_EQ(failure<CAudioProcessLinkDef>("audio:process-link", {{"src", c.src}, {"dst", "b"}},
                                              "Sources/Audio/CAudioProcessLinkDef"),
                c.message);
      // The same end as "dst" gives the destination's message.
      std::string dst = c.message;
      dst.replace(dst.find("'src'"), 5, "'dst'");
      EXPECT_EQ(failure<CAudioProcessLinkDef>("audio:process-link", {{"src", "a"}, {"dst", c.src}},
                                              "Sources/Audio/CAudioProcessLinkDef"),
                dst);
      continue;
    }
    auto* link = makeOk<CAudioProcessLinkDef>("audio:process-link", {{"src", c.src}, {"dst", c.src}});
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(str(link->srcName), c.name);
    EXPECT_EQ(link->srcPort, c.port);
    EXPECT_EQ(str(link->dstName), c.name);
    EXPECT_EQ(link->dstPort, c.port);
    EXPECT_EQ(link->stateId, -1);
  }
}

TEST_F(ProcessDefTest, LinkAttributesAndTheirFailures) {
  struct Case {
    Attrs attrs;
    const char* message;
  };
  const Case failures[] = {
      {{{"dst", "b"}}, "No 'src' attribute defined."},
      {{{"src", "a"}}, "No 'dst' attribute defined."},
      {{{"src", "a"}, {"dst", "b"}, {"state-id", "-2"}}, "Invalid state identifier '-2' specified."},
  };
  for (const Case& c : failures)
    EXPECT_EQ(failure<CAudioProcessLinkDef>("audio:process-link", c.attrs, "Sources/Audio/CAudioProcessLinkDef"),
              c.message);

  struct Ids {
    const char* text;
    int32_t stateId;
    const char* state;
    std::vector<int32_t> ids;
  };
  const Ids cases[] = {
      {"2 3", -1, nullptr, {2, 3}},
      {"", -1, "x", {}},
      {"-1", 4, "4", {}},
      {" 1  x -5 7 ", 0, "0", {1, 7}},
  };
  for (const Ids& c : cases) {
    SCOPED_TRACE(c.text);
    Attrs attrs = {{"src", "a"}, {"dst", "b"}, {"bypass-state-id", c.text}};
    if (c.state != nullptr)
      attrs.push_back({"state-id", c.state});
    auto* link = makeOk<CAudioProcessLinkDef>("audio:process-link", attrs);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->stateId, c.stateId);
    EXPECT_EQ(std::vector<int32_t>(link->bypassStateIds.begin(), link->bypassStateIds.end()), c.ids);
  }
}

TEST(ValueRangeTest, ParsesAndTestsRanges) {
  struct Case {
    const char* text;
    bool valid;
    double value;
    bool passes;
  };
  const Case cases[] = {
      {"[0;1]", true, 0.004, true},   // 0.004 / 0.01 rounds to 0
      {"(0;1]", true, 0.004, false},  // fails the lower bound
      {"(0;1]", true, 0.006, true},
      {"[0;1)", true, 1.0, false},
      {"[*;*]", true, -1e9, true},
      {"[*;*]", true, 1e9, true},
      {"(0;*]", true, 123.0, true},
      {"[ 0 ; 1 ; 0.5 ]", true, 1.0, true},
      {"[5;1]", false, 0, false},
      {"[0;1", false, 0, false},
      {"0;1", false, 0, false},
      {"[0;1;0]", false, 0, false},
      {"[0;1;-1]", false, 0, false},
      {"[0;1;x]", false, 0, false},
      {"[0;1;2;3]", false, 0, false},
      {"[a;1]", false, 0, false},
      {"[01]", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CAudioValueRange r;
    EXPECT_EQ(r.parse(CString(c.text)), c.valid);
    EXPECT_EQ(r.valid, c.valid);
    if (c.valid) {
      EXPECT_EQ(r.contains(c.value), c.passes);
    }
  }
  CAudioValueRange half;
  ASSERT_TRUE(half.parse(CString("[0;1;0.5]")));
  EXPECT_EQ(half.lower, 0);
  EXPECT_EQ(half.upper, 2);
  EXPECT_DOUBLE_EQ(half.step, 0.5);
  EXPECT_TRUE(half.lowerInclusive && half.upperInclusive);
  CAudioValueRange open;
  ASSERT_TRUE(open.parse(CString("(0;*]")));
  EXPECT_FALSE(open.lowerInclusive);
  EXPECT_TRUE(open.upperUnlimited);
}

TEST_F(ProcessDefTest, BypassStateFailuresNameTheAttribute) {
  struct Case {
    Attrs attrs;
    const char* message;
  };
  const Case cases[] = {
      {{{"value", "1.0"}}, "Invalid parameter name specified."},
      {{{"param", "p"}, {"range", "[5;1]"}}, "Invalid 'range' attribute value '[5;1]' specified."},
      {{{"param", "p"}, {"range", "[0;1;0]"}}, "Invalid 'range' attribute value '[0;1;0]' specified."},
      {{{"param", "p"}, {"and-range", "0;1"}}, "Invalid 'and-range' attribute value '0;1' specified."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(failure<CAudioProcessBypassStateDef>("audio:process-bypass-state", c.attrs,
                                                   "Sources/Audio/CAudioProcessBypassStateDef"),
              c.message);
}

TEST_F(ProcessDefTest, BypassStateTestsValuesWithToleranceRangeAndSecondParameter) {
  auto* plain = makeOk<CAudioProcessBypassStateDef>("audio:process-bypass-state",
                                                    {{"id", "6"}, {"param", "drymute"}, {"value", "1.0"}});
  auto* inverted = makeOk<CAudioProcessBypassStateDef>(
      "audio:process-bypass-state", {{"param", "p"}, {"value", "1.0"}, {"is-inverted", "true"}});
  auto* both = makeOk<CAudioProcessBypassStateDef>(
      "audio:process-bypass-state", {{"param", "p"}, {"value", "1.0"}, {"and-param", "q"}, {"and-value", "1.0"}});
  auto* ranged = makeOk<CAudioProcessBypassStateDef>("audio:process-bypass-state",
                                                     {{"param", "p"}, {"range", "(0;1]"}, {"value", "7"}});
  ASSERT_TRUE(plain && inverted && both && ranged);
  EXPECT_EQ(plain->id, 6);
  EXPECT_EQ(str(plain->paramName), "drymute");
  // "value" is not read when there is a range.
  EXPECT_EQ(ranged->value, 0.0);
  struct Case {
    const CAudioProcessBypassStateDef* state;
    double v;
    double w;
    bool active;
  };
  const Case cases[] = {
      {plain, 0.95, 0, true},     {plain, 1.05, 0, true},     {plain, 0.85, 0, false},   {plain, 1.15, 0, false},
      {inverted, 0.0, 0, true},   {inverted, 1.0, 0, false},  {both, 1.0, 1.0, true},    {both, 1.0, 0.0, false},
      {both, 0.0, 1.0, false},    {ranged, 0.004, 0, false},  {ranged, 0.5, 0, true},    {ranged, 1.004, 0, true},
      {ranged, 1.006, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.state->getFullName()) + " " + std::to_string(c.v) + " " + std::to_string(c.w));
    EXPECT_EQ(c.state->isActiveFor(c.v, c.w), c.active);
  }
}

TEST_F(ProcessDefTest, BypassStateReadsStoredValuesDefaultsOrZero) {
  auto* state = makeOk<CAudioProcessBypassStateDef>("audio:process-bypass-state", {{"param", "p"}, {"value", "1"}});
  ASSERT_NE(state, nullptr);
  CAudioParamStorage none;
  // A parameter without values reads 0.0: active only when inverted or for 0.
  EXPECT_EQ(CAudioProcessBypassStateDef::readValue(&none, 0, 0), 0.0);
  EXPECT_EQ(CAudioProcessBypassStateDef::readValue(nullptr, 0, 0), 0.0);
  EXPECT_FALSE(state->isActive(&none, nullptr, 0, 0));

  CAudioParamStorage s;
  const double defaults[] = {7.0, 8.0};
  s.setDefaultsRow(defaults, 2, nullptr);
  test::setGroups(s, {{1.0, 2.0}, {3.0}});
  struct Case {
    int32_t group;
    int32_t element;
    double value;
  };
  const Case cases[] = {
      {0, 0, 1.0}, {0, 1, 2.0}, {1, 0, 3.0},
      {1, 1, 8.0},  // beyond the group: that element's default
      {5, 0, 7.0},  // beyond the groups
      {1, 4, 7.0},  // beyond the defaults too: the first default
  };
  for (const Case& c : cases)
    EXPECT_EQ(CAudioProcessBypassStateDef::readValue(&s, c.group, c.element), c.value) << c.group << "/" << c.element;
  EXPECT_TRUE(state->isActive(&s, nullptr, 0, 0));
  EXPECT_FALSE(state->isActive(&s, nullptr, 0, 1));
  s.isSingleGroup = true;
  s.isSingleElement = true;
  EXPECT_EQ(CAudioProcessBypassStateDef::readValue(&s, 1, 1), 1.0);
}

TEST_F(ProcessDefTest, LinkStateNeedsAParameter) {
  // No tag of the product creates it.
  const CreatorTable table[] = {
      {"test:link-state", &CAudioProcessLinkStateDef::create, &CAudioProcessLinkStateDef::registerEvents},
      {nullptr, nullptr, nullptr},
  };
  ASSERT_EQ(errorLines(CObject::registerCreators(table)), std::vector<std::string>{});
  EXPECT_EQ(failure<CAudioProcessLinkStateDef>("test:link-state", {}, "Sources/Audio/CAudioProcessLinkStateDef"),
            "Invalid parameter name specified.");
  auto* state = makeOk<CAudioProcessLinkStateDef>("test:link-state", {{"param", "mode"}});
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(str(state->paramName), "mode");
}

TEST_F(ProcessDefTest, ProcessFlagsAndStackShift) {
  auto* def = makeOk<CAudioProcessDef>("audio:process-def", {});
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->bypassStateId, 0);
  EXPECT_EQ(def->inputComboMode, CAudioProcessDefBase::kComboSum);
  EXPECT_FALSE(def->isAutoLinks || def->isOutOfOrder || def->isPrototype || def->isStacked);

  def = makeOk<CAudioProcessDef>("audio:process-def", {{"is-multiband", "true"},
                                                       {"multiband-freq-param", "f"},
                                                       {"multiband-count-param", "n"},
                                                       {"is-stacked", "1"},
                                                       {"stack-param", "s"},
                                                       {"stack-index-shift", "2"},
                                                       {"is-channel-stack", "true"},
                                                       {"is-smooth-update", "true"},
                                                       {"is-terminal-whole", "true"},
                                                       {"is-prototype", "true"},
                                                       {"is-outoforder", "true"},
                                                       {"bypass-state-id", "-1"},
                                                       {"is-comp-input", "true"},
                                                       {"input-combo-mode", "max"},
                                                       {"is-auto-links", "true"}});
  ASSERT_NE(def, nullptr);
  EXPECT_TRUE(def->isMultiband && def->isStacked && def->isChannelStack && def->isSmoothUpdate &&
              def->isTerminalWhole && def->isPrototype && def->isOutOfOrder && def->isCompInput && def->isAutoLinks);
  EXPECT_EQ(str(def->multibandFreqParam), "f");
  EXPECT_EQ(str(def->multibandCountParam), "n");
  EXPECT_EQ(str(def->stackParam), "s");
  EXPECT_EQ(def->stackIndexShift, 2);
  EXPECT_EQ(def->bypassStateId, -1);
  EXPECT_EQ(def->inputComboMode, CAudioProcessDefBase::kComboMax);
  for (const auto& [text, code] : std::vector<std::pair<std::string, int32_t>>{{"avg", 1}, {"sum", 0}, {"AVG", 0}}) {
    def = makeOk<CAudioProcessDef>("audio:process-def", {{"input-combo-mode", text}});
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->inputComboMode, code) << text;
  }

  EXPECT_EQ(failure<CAudioProcessDef>("audio:process-def", {{"stack-index-shift", "-1"}},
                                      "Sources/Audio/CAudioProcessDefBase"),
            "Invalid stack index shift value '-1' specified.");
}

TEST_F(ProcessDefTest, ChildrenAreSortedByKindWithRelativeNames) {
  CDataSetBuilder b;
  const auto param = [&](const std::string& name) {
    return b.child("audio:param", name,
                   b.element({{"element-size", "1"},
                              {"converter", "shared::audio.paramcvt.real"},
                              {"min-values", "0"},
                              {"max-values", "1"},
                              {"def-values", "0"},
                              {"is-global", "true"}}));
  };
  const auto alloc = [&](const std::string& name, const std::string& param, const std::string& index) {
    return b.child("audio:param-alloc", name, b.element({{"param-name", param}, {"index", index}}));
  };
  const auto link = [&](const std::string& name, const std::string& src, const std::string& dst,
                        const Attrs& more = {}) {
    Attrs attrs = {{"src", src}, {"dst", dst}};
    attrs.insert(attrs.end(), more.begin(), more.end());
    return b.child("audio:process-link", name, b.element(attrs));
  };
  const std::string inner = b.child("audio:process-def", "modInner", b.element({}));
  const std::string converters =
      b.child("audio", "audio",
              b.element({}, {b.child("core:object", "paramcvt",
                                     b.element({}, {b.child("audio:cvt-real", "real", b.element({}))}))}));
  const std::string bytes = b.finish(b.element(
      {}, {converters, b.child(
              "audio:process-def", "modMain",
              b.element({{"is-auto-links", "true"}},
                        {param("bypass-enable"), alloc("a0", "freq", "0"), alloc("a1", "q", "1"),
                         alloc("a0b", "drive", "0"),
                         b.child("audio:param-remap", "r", b.element({{"orig", "x"}, {"new", "y"}})),
                         b.child("audio:param-shared-storage", "s",
                                 b.element({{"param", "meter-rmstime"}, {"data-name", "d"}, {"storage-type", "local"}})),
                         b.child("audio:param-filter-copy", "f", b.element({{"src", "a"}, {"dst", "b"}})),
                         b.child("core:object", "io-params",
                                 b.element({}, {param("in-routing"),
                                                b.child("audio:param-filter-copy", "g",
                                                        b.element({{"src", "c"}, {"dst", "d"}})),
                                                b.child("audio:param-shared-storage", "t",
                                                        b.element({{"param", "in-routing"},
                                                                   {"data-name", "e"},
                                                                   {"storage-type", "global"}}))})),
                         inner, link("l0", "*", "modInner"), link("l1", "modInner", "*", {{"state-id", "2"}}),
                         link("l2", "modInner/1", "*/1"),
                         b.child("audio:process-bypass-state", "b6", b.element({{"id", "6"}, {"param", "p"}}))}))}));
  ASSERT_EQ(errorLines(load(bytes)), std::vector<std::string>{});
  auto* def = dynamic_cast<CAudioProcessDef*>(root->findObject(CString("modMain")));
  ASSERT_NE(def, nullptr);
  EXPECT_TRUE(def->isAutoLinks);

  // The later allocation of an index wins.
  ASSERT_EQ(def->paramAllocs.count(), 2);
  EXPECT_EQ(str(def->paramAllocs.find(0)->value->paramName), "drive");
  EXPECT_EQ(str(def->paramAllocs.find(1)->value->paramName), "q");
  EXPECT_EQ(def->remaps.count(), 1);

  std::vector<std::string> params;
  for (const auto& p : def->params)
    params.push_back(str(p.name));
  EXPECT_EQ(params, (std::vector<std::string>{".bypass-enable", ".io-params.in-routing"}));
  std::vector<std::string> storages;
  for (const auto& s : def->sharedStorages)
    storages.push_back(str(s.name));
  EXPECT_EQ(storages, (std::vector<std::string>{".meter-rmstime", ".io-params.in-routing"}));
  std::vector<std::string> prefixes;
  for (const auto& f : def->filters)
    prefixes.push_back(str(f.prefix));
  EXPECT_EQ(prefixes, (std::vector<std::string>{"", ".io-params"}));

  ASSERT_EQ(def->subProcesses.count(), 1);
  EXPECT_EQ(str(def->subProcesses[0]->getShortName()), "modInner");
  std::vector<std::pair<int32_t, int32_t>> states;
  for (const auto& node : def->linksByState)
    states.push_back({node.key, node.value.count()});
  EXPECT_EQ(states, (std::vector<std::pair<int32_t, int32_t>>{{-1, 2}, {2, 1}}));
  ASSERT_EQ(def->bypassStates.count(), 1);
  EXPECT_EQ(def->bypassStates[0]->id, 6);
  EXPECT_TRUE(def->linkStates.isEmpty());
}

} // namespace
} // namespace orv

// The audio value list: items built from the interface client's counts and
// from interface parameters it makes itself, in each mode.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Audio/Converters/CAudioParamConverterEnum.h"
#include "UI/CValueListAudio.h"
#include "UIParamTestSupport.h"

namespace orv::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

// Counts "values-changed" of the lists it follows.
class CChangeCounter : public CObject {
public:
  static CObject* create() { return new CChangeCounter(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT(info, "values-changed", CChangeCounter, onValuesChanged);
  }
  CError* onValuesChanged() {
    ++changes;
    return nullptr;
  }
  int changes = 0;
};

class CValueListAudioTest : public CUIParamFixture {
protected:
  void SetUp() override {
    CUIParamFixture::SetUp();
    tag("ui:value-list", &CValueListAudio::create, &CValueListAudio::registerEvents);
    tag("audio:cvt-enum", &CAudioParamConverterEnum::create, &CAudioParamConverterEnum::registerEvents);
    tag("test:change-counter", &CChangeCounter::create, &CChangeCounter::registerEvents);
    cvt = root->findChild(CString("cvt"));
    counter = static_cast<CChangeCounter*>(make(ui, "test:change-counter", "counter", {}));
  }

  CValueListAudio* list(const char* name, std::vector<std::pair<std::string, std::string>> attrs) {
    attrs.emplace_back("ui-param-tag", "ui:ui-param");
    auto* l = static_cast<CValueListAudio*>(make(ui, "ui:value-list", name, attrs));
    if (l != nullptr)
      counter->listenObject(l->getFullName(), CString("values-changed"), CString("values-changed"));
    return l;
  }
  static std::vector<std::string> titles(const CValueList* l) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < l->titles.count(); ++i)
      out.push_back(str(*l->titles[i]));
    return out;
  }
  // A bridge whose elements are states of names ("a;b;c"), one element per
  // value given, in every group (one group when single).
  CParamBridge* named(const char* bridgeName, const char* states, const std::vector<double>& elements,
                      bool single = true) {
    const std::string cvtName = std::string("names-") + bridgeName;
    make(cvt, "audio:cvt-enum", cvtName.c_str(), {{"state-names", states}});
    CParamBridge* b = bridge(bridgeName, "plugin.x");
    CParamFixture desc;
    desc.visualName = bridgeName;
    desc.converter = "cvt." + cvtName;
    desc.singleGroup = single;
    desc.min = 0.0;
    desc.max = 63.0;
    desc.defaults = elements;
    desc.groups = single ? std::vector<std::vector<double>>{elements}
                         : std::vector<std::vector<double>>{elements, elements};
    inform(b, desc);
    return b;
  }
  CParamBridge* numbers(const char* bridgeName, const std::vector<double>& elements, bool single = true) {
    CParamBridge* b = bridge(bridgeName, "plugin.x");
    CParamFixture desc;
    desc.visualName = bridgeName;
    desc.singleGroup = single;
    desc.min = -100.0;
    desc.max = 100.0;
    desc.defaults = elements;
    desc.groups = single ? std::vector<std::vector<double>>{elements}
                         : std::vector<std::vector<double>>{elements, elements};
    inform(b, desc);
    return b;
  }
  void channels(int32_t internal) {
    CParamInterfaceMessage m(CParamInterfaceMessage::kUpdateInternalChannelCount);
    m.addInt(internal);
    deliver(m);
  }
  void ioCounts(int32_t in, int32_t out, int32_t side) {
    CParamInterfaceMessage m(CParamInterfaceMessage::kUpdateIOChannelCounts);
    m.addInt(in).addInt(out).addInt(side);
    deliver(m);
  }
  CParamGroupSelector* selector(int32_t group) {
    return static_cast<CParamGroupSelector*>(
        make(ui, "ui:param-group-selector", "groupsel",
             {{"group-index", std::to_string(group)}, {"interface-client", "ui.interface-client"}}));
  }
  // The bridges of the routing labels: names L and R, groups STEREO and
  // G-2, the given grouping (per channel) and routing (per input).
  void routing(const std::vector<double>& grouping, const std::vector<double>& inRouting) {
    named("in-channel-names-bridge", "L;R;Ls;Rs", {0, 1});
    named("group-names-bridge", "STEREO;G-2;G-3", {0, 1});
    numbers("grouping-bridge", grouping);
    numbers("in-routing-bridge", inRouting);
  }

  CObject* cvt = nullptr;
  CChangeCounter* counter = nullptr;
};

TEST_F(CValueListAudioTest, ChannelAndInputModesListTheClientsCounts) {
  struct Row {
    const char* mode;
    int32_t internal, in, out, side;
    std::vector<std::string> items;
  };
  const std::vector<Row> rows = {
      {"audio-channels", 2, 2, 2, 0, {"1", "2"}},
      {"audio-channels", 12, 2, 2, 0, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}},
      {"audio-outs", 2, 2, 2, 0, {"OUT1", "OUT2"}},
      {"audio-ins", 2, 4, 2, 2, {"n1", "n2", "(n3)", "(n4)"}},
  };
  named("in-channel-names-bridge", "n1;n2;n3;n4", {0, 1, 2, 3});
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.mode) + " " + std::to_string(row.internal));
    channels(2);
    ioCounts(2, 2, 0);
    CValueListAudio* l = list(("l" + std::to_string(n++)).c_str(), {{"mode", row.mode}});
    ASSERT_NE(l, nullptr);
    // The client's count events rebuild the list.
    channels(row.internal);
    ioCounts(row.in, row.out, row.side);
    EXPECT_THAT(titles(l), ElementsAreArray(row.items));
  }
}

TEST_F(CValueListAudioTest, MinMaxSpacesValuesAcrossTheRange) {
  CValueListAudio* l = list("scale", {{"mode", "audio-min-max"}, {"min-value", "-60"}, {"max-value", "6"},
                                      {"format", "%1.0f"}, {"value-count", "1"}});
  EXPECT_THAT(titles(l), ElementsAre("-27"));
  ASSERT_EQ(takeMessage(l->setAttrString(CString("value-count"), CString("2"), true)), "");
  EXPECT_THAT(titles(l), ElementsAre("-60", "6"));
  ASSERT_EQ(takeMessage(l->setAttrString(CString("value-count"), CString("4"), true)), "");
  EXPECT_THAT(titles(l), ElementsAre("-60", "-38", "-16", "6"));
  // The same count again changes nothing and sends nothing.
  const int before = counter->changes;
  ASSERT_EQ(takeMessage(l->setAttrString(CString("value-count"), CString("4"), true)), "");
  EXPECT_EQ(counter->changes, before);
}

TEST_F(CValueListAudioTest, AFormatThatIsNotOneNumberIsRefused) {
  for (const char* format : {"%s", "%d", "%1.0f %f", "%n", "%*f", "%1.0", "%a", "value"}) {
    SCOPED_TRACE(format);
    EXPECT_THAT(makeFails(ui, "ui:value-list", "bad",
                          {{"mode", "audio-min-max"}, {"format", format}, {"value-count", "2"}}),
                HasSubstr("Invalid number format specified"));
    if (CObject* bad = ui->findChild(CString("bad")))
      bad->destroy();
  }
  for (const char* format : {"%1.0f", "%+.2f dB", "%g%%", "%5.1e"})
    EXPECT_TRUE(CValueListAudio::isDoubleFormat(CString(format))) << format;
}

TEST_F(CValueListAudioTest, EnumeratedStatesListTheirNames) {
  struct Row {
    const char* states;
    double max;
    bool hideReserve;
    std::vector<std::string> items;
  };
  const std::vector<Row> rows = {
      {"High-pass;Band-pass;Low-pass;Notch;Peak", 4, false, {"High-pass", "Band-pass", "Low-pass", "Notch", "Peak"}},
      {"Off;On;Reserve;Extra", 3, true, {"Off", "On"}},
      {"Off;On;Reserve;Extra", 3, false, {"Off", "On", "Reserve", "Extra"}},
      // A first state called "Reserve" lists the states by number.
      {"Reserve;A;B", 2, false, {"0", "1", "2"}},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.states);
    const std::string id = std::to_string(n++);
    make(cvt, "audio:cvt-enum", ("e" + id).c_str(), {{"state-names", row.states}});
    CParamBridge* b = bridge(("e" + id + "-bridge").c_str(), "plugin.x");
    CParamFixture desc;
    desc.converter = "cvt.e" + id;
    desc.min = 0.0;
    desc.max = row.max;
    desc.defaults = {0.0};
    desc.groups = {{0.0}, {0.0}};
    inform(b, desc);
    CValueListAudio* l = list(("l" + id).c_str(), {{"mode", "audio-enum-value"},
                                                   {"bridge", str(b->getFullName())},
                                                   {"is-hide-reserve", row.hideReserve ? "true" : ""}});
    EXPECT_THAT(titles(l), ElementsAreArray(row.items));
  }
}

TEST_F(CValueListAudioTest, RoutingLabelsNameTheInputsOfEachChannel) {
  struct Row {
    const char* labelMode;
    std::vector<double> grouping, inRouting;
    std::vector<std::string> items;
  };
  const std::vector<Row> rows = {
      {"full", {0, 0}, {1, 0}, {"L[SUP]1[/SUP]"}},
      {"full", {0, 0}, {1, 1}, {"(L+R)[SUP]1[/SUP]"}},
      {"full", {0, 0}, {1, 2}, {"L[SUP]1[/SUP]", "R[SUP]2[/SUP]"}},
      // Channel 2 is in group 1, which is not current.
      {"full", {0, 1}, {1, 2}, {"L[SUP]1[/SUP]"}},
      {"active-channels", {0, 0}, {2, 0}, {"2"}},
      {"active-channel-names", {0, 0}, {2, 1}, {"R", "L"}},
      {"active-in-channel-labels", {0, 0}, {2, 1}, {"R;1", "L;2"}},
      {"active-groups", {0, 1}, {0, 0}, {"STEREO;1", "G-2;2"}},
      {"active-groups-with-channels", {0, 1}, {0, 2}, {"G-2;2"}},
      {"active-group-per-channel", {0, 1}, {1, 2}, {"0", "-1"}},
  };
  bool first = true;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.labelMode);
    // Each row in a tree of its own.
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    selector(0);
    routing(row.grouping, row.inRouting);
    CValueListAudio* l = list("labels", {{"mode", "audio-routing-labels"},
                                         {"routing-label-mode", row.labelMode},
                                         {"group-selector", "ui.groupsel"}});
    ASSERT_NE(l, nullptr);
    EXPECT_THAT(titles(l), ElementsAreArray(row.items));
  }
}

TEST_F(CValueListAudioTest, TheCurrentGroupIsMarkedUnavailableAndTheMarkFollowsTheSelector) {
  CParamGroupSelector* groupsel = selector(0);
  routing({0, 1}, {1, 2});
  CValueListAudio* l = list("groups", {{"mode", "audio-routing-labels"},
                                       {"routing-label-mode", "active-groups"},
                                       {"group-selector", "ui.groupsel"},
                                       {"routing-label-disable-current", "true"},
                                       {"separator-char", ";"}});
  EXPECT_THAT(titles(l), ElementsAre("[N/A]STEREO", "G-2"));
  EXPECT_THAT(str(*l->values[0]), "[N/A]STEREO;1");
  ASSERT_EQ(takeMessage(groupsel->setAttrString(CString("group-index"), CString("1"), true)), "");
  EXPECT_THAT(titles(l), ElementsAre("STEREO", "[N/A]G-2"));
  EXPECT_THAT(str(*l->values[1]), "[N/A]G-2;2");
}

TEST_F(CValueListAudioTest, WithoutItsRequiredSlotTheListWaitsAndBuildsNothing) {
  // No "bridge": slot 9, which the mode requires, stays empty.
  CValueListAudio* l = list("states", {{"mode", "audio-enum-value"}});
  EXPECT_THAT(titles(l), ElementsAre());
  CParamBridge* other = bridge("other-bridge", "plugin.x");
  make(l, "ui:ui-param", "ui-param-grouping", {{"bridge", "ui.other-bridge"}});
  const int before = counter->changes;
  CParamFixture desc;
  inform(other, desc);
  EXPECT_FALSE(l->isReady());
  EXPECT_EQ(counter->changes, before);
  EXPECT_THAT(titles(l), ElementsAre());
}

TEST_F(CValueListAudioTest, AnInactiveParameterEmptiesTheListUntilItIsBack) {
  make(cvt, "audio:cvt-enum", "ft", {{"state-names", "High-pass;Band-pass;Low-pass"}});
  CParamBridge* b = bridge("flt-type-bridge", "plugin.x");
  CParamFixture desc;
  desc.converter = "cvt.ft";
  desc.min = 0.0;
  desc.max = 2.0;
  desc.defaults = {0.0};
  desc.groups = {{0.0}, {0.0}};
  inform(b, desc);
  CValueListAudio* l = list("states", {{"mode", "audio-enum-value"}, {"bridge", "ui.flt-type-bridge"},
                                       {"add-empty-value", "true"}});
  EXPECT_THAT(titles(l), ElementsAre("---", "High-pass", "Band-pass", "Low-pass"));
  forget(b);
  // The parameter reports its activity when next asked.
  EXPECT_FALSE(l->getSlot(CValueListAudio::kSlotValue)->updateActive());
  EXPECT_FALSE(l->isReady());
  EXPECT_THAT(titles(l), ElementsAre());
  inform(b, desc);
  EXPECT_TRUE(l->isReady());
  EXPECT_THAT(titles(l), ElementsAre("---", "High-pass", "Band-pass", "Low-pass"));
}

TEST_F(CValueListAudioTest, GroupModesNameTheGroups) {
  named("group-names-bridge", "STEREO;G-2", {0, 1});
  CValueListAudio* all = list("all", {{"mode", "audio-groups"}});
  EXPECT_THAT(titles(all), ElementsAre("STEREO", "G-2"));
  selector(1);
  CValueListAudio* current = list("current", {{"mode", "audio-curgroup"}, {"group-selector", "ui.groupsel"}});
  EXPECT_THAT(titles(current), ElementsAre("G-2"));
  CAttrMap data;
  data.setFromString(CString("index"), CString("0"));
  ASSERT_EQ(takeMessage(current->runEvent(CString("group-change"), data)), "");
  EXPECT_THAT(titles(current), ElementsAre("STEREO"));
}

TEST_F(CValueListAudioTest, UnknownModesAreErrors) {
  EXPECT_THAT(makeFails(ui, "ui:value-list", "a", {{"mode", "audio-everything"}}),
              HasSubstr("Invalid value list mode specified: audio-everything"));
  EXPECT_THAT(makeFails(ui, "ui:value-list", "b", {{"mode", "audio-routing-labels"}, {"routing-label-mode", "most"}}),
              HasSubstr("Invalid routing label mode specified: most"));
}

} // namespace
} // namespace orv::test

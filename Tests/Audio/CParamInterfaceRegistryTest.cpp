// The registry and preset messages of the interface base, on the product's
// three registries: listening, programs, requests with their status, default
// presets, master reset and the A/B shadow.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CParamInterfaceBaseConnectorUni.h"
#include "Audio/ParamInterfaceTestSupport.h"
#include "Audio/RegistryTestSupport.h"
#include "Support/CLogCapture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const std::vector<std::string> kFactoryNames = {
    "5k2w:Default",        "5k2w:Stereo Ping-Pong", "5k2w:Low-Pass Delay", "5k2w:Low-Pass Tremolo",
    "5k2w:Vintage Ping-Pong", "5k2w:Overdriven Delay", "5k2w:Guitar Delay",  "5k2w:Arctic Delay",
    "5k2w:Cathedral",      "5k2w:Room Delay",       "5k2w:Flutter"};

// One "update-registry" read whole.
struct CRegistrySeen {
  int32_t id = 0;
  int32_t kind = -1;
  std::string registryId;
  int32_t current = -2;
  std::vector<std::string> names;
};

class CParamInterfaceRegistryTest : public CRegistryFixture {
protected:
  // Listener ids on the first three channels.
  static constexpr int32_t kOn0 = 1;
  static constexpr int32_t kOn1 = 65537;
  static constexpr int32_t kOn2 = 131073;

  // The instance with its interface base and three editors' channels.
  void startBase(CRegistrySetUp setUp = {}) {
    setUp.interfaceBase = true;
    start(setUp);
    base = dynamic_cast<CAudioInterfaceBase*>(root->findObject(CString("plugin.interface-base")));
    connector = dynamic_cast<CParamInterfaceBaseConnectorUni*>(
        root->findObject(CString("plugin.interface-base-connector")));
    ASSERT_NE(base, nullptr);
    ASSERT_NE(connector, nullptr);
    for (int32_t channel = 0; channel < 3; ++channel)
      ASSERT_EQ(connector->registerClient(nullptr), channel);
  }
  std::string run(CByteArray block) { return runOnBase(*connector, block); }
  std::vector<CMessageView> drain(int32_t channel) { return drainChannel(*connector, channel); }
  static CByteArray ints(const char* name, std::initializer_list<int32_t> fields) {
    CMessageBytes m(name);
    for (int32_t v : fields)
      m.i32(v);
    return m.take();
  }
  static CByteArray listen(const char* name, int32_t id) {
    return CMessageBytes("listen-registry").text(name).i32(id).take();
  }
  static CByteArray withPreset(const char* name, std::initializer_list<int32_t> fields, const CAudioPreset& preset) {
    CMessageBytes m(name);
    for (int32_t v : fields)
      m.i32(v);
    m.message.addRecord(preset);
    return m.take();
  }
  static CRegistrySeen readRegistry(CMessageView& m) {
    CRegistrySeen seen;
    EXPECT_EQ(m.name, "update-registry");
    seen.id = m.readInt();
    seen.kind = m.readInt();
    seen.registryId = m.readString();
    seen.current = m.readInt();
    const int32_t n = m.readInt();
    for (int32_t i = 0; i < n; ++i)
      seen.names.push_back(m.readString());
    EXPECT_EQ(m.left(), 0);
    return seen;
  }
  // The head of a "registry-data": ids, preset flag, status.
  static std::vector<int32_t> dataHead(CMessageView& m) {
    EXPECT_EQ(m.name, "registry-data");
    std::vector<int32_t> head;
    for (int32_t i = 0; i < 4; ++i)
      head.push_back(m.readInt());
    return head;
  }
  // A bank file of the factory's first n presets; its path.
  std::string writeSmallBank(int32_t n) {
    startBase();
    CAudioPresetBank bank;
    bank.name = "Small";
    for (int32_t i = 0; i < n; ++i)
      *bank.presets.addNew() = *master->getFactoryBank()->presets[i];
    const std::string path = scratch.file("Small.cbf");
    EXPECT_EQ(takeMessage(bank.saveFile(CString(path.c_str()))), "");
    CObject::setSharedRoot(nullptr);
    root->destroy();
    root = nullptr;
    return path;
  }

  CAudioInterfaceBase* base = nullptr;
  CParamInterfaceBaseConnectorUni* connector = nullptr;
};

TEST_F(CParamInterfaceRegistryTest, TheMasterAnswersWithItsSessionBankThenItsFactoryBank) {
  startBase();
  ASSERT_EQ(run(listen("plugin.param-registry", kOn2)), "");
  EXPECT_THAT(drain(0), IsEmpty());
  EXPECT_THAT(drain(1), IsEmpty());
  std::vector<CMessageView> seen = drain(2);
  ASSERT_EQ(seen.size(), 2u);
  const CRegistrySeen session = readRegistry(seen[0]);
  EXPECT_EQ(session.id, kOn2);
  EXPECT_EQ(session.kind, 0);
  EXPECT_EQ(session.registryId, "5k2w");
  EXPECT_EQ(session.current, 0);
  EXPECT_EQ(session.names, kFactoryNames);
  const CRegistrySeen factory = readRegistry(seen[1]);
  EXPECT_EQ(factory.kind, 1);
  EXPECT_EQ(factory.current, -1);
  EXPECT_EQ(factory.names, kFactoryNames);

  // The same id again, even for another registry, changes nothing.
  ASSERT_EQ(run(listen("plugin.param-registry-uicolor", kOn2)), "");
  EXPECT_THAT(drain(2), IsEmpty());
  EXPECT_EQ(base->getRegistryListeners().count(), 1);
}

TEST_F(CParamInterfaceRegistryTest, OtherRegistriesAnswerOnceWithoutNames) {
  startBase();
  ASSERT_EQ(run(listen("plugin.param-registry-uicolor", kOn0)), "");
  std::vector<CMessageView> seen = drain(0);
  ASSERT_EQ(seen.size(), 1u);
  const CRegistrySeen color = readRegistry(seen[0]);
  EXPECT_EQ(color.kind, 0);
  EXPECT_EQ(color.registryId, "KTUS");
  EXPECT_EQ(color.current, -1);
  EXPECT_THAT(color.names, IsEmpty());
}

// Every message that names a registry refuses an id nobody listened with
// and one whose name found no registry, and a message cut short; none of
// them changes anything.
TEST_F(CParamInterfaceRegistryTest, IdsWithoutARegistryAndShortMessagesAreRefused) {
  startBase();
  ASSERT_EQ(run(listen("plugin.no-such-registry", kOn1)), "");
  EXPECT_THAT(drain(1), IsEmpty());
  CAudioPreset preset;
  preset.name = "5k2w:Default";
  struct Case {
    const char* what;
    CByteArray (*message)(int32_t id, const CAudioPreset& preset);
  };
  const Case cases[] = {
      {"set-current-program", [](int32_t id, const CAudioPreset&) { return ints("set-current-program", {id, 1}); }},
      {"rename-preset",
       [](int32_t id, const CAudioPreset&) { return CMessageBytes("rename-preset").i32(id).i32(1).text("X").take(); }},
      {"activate-factory-preset",
       [](int32_t id, const CAudioPreset&) { return ints("activate-factory-preset", {id, 1}); }},
      {"activate-preset", [](int32_t id, const CAudioPreset& p) { return withPreset("activate-preset", {id, -1}, p); }},
      {"request-preset", [](int32_t id, const CAudioPreset&) { return ints("request-preset", {id, 4, 0, -1, -1}); }},
      {"request-bank", [](int32_t id, const CAudioPreset&) { return ints("request-bank", {id, 4, 1}); }},
      {"set-default-preset", [](int32_t id, const CAudioPreset& p) { return withPreset("set-default-preset", {id}, p); }},
      {"activate-default-preset", [](int32_t id, const CAudioPreset&) { return ints("activate-default-preset", {id}); }},
      {"exchange-shadow-preset", [](int32_t id, const CAudioPreset&) { return ints("exchange-shadow-preset", {id}); }},
      {"update-shadow-preset", [](int32_t id, const CAudioPreset&) { return ints("update-shadow-preset", {id}); }},
  };
  edit("modTandemEcho.bpm", 97);
  for (int32_t channel = 0; channel < 3; ++channel)
    drain(channel);
  const auto before = liveState();
  const std::vector<std::string> recorded = labels();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string null = run(c.message(kOn1, preset));
    EXPECT_THAT(null, HasSubstr("Param registry object '65537' is NULL."));
    EXPECT_THAT(null, HasSubstr("plugin.interface-base"));
    EXPECT_THAT(run(c.message(kOn2, preset)), HasSubstr("No param registry object '131073' found."));
    EXPECT_THAT(run(CMessageBytes(c.what).take()), HasSubstr("Premature end"));
    EXPECT_THAT(changedSince(before), IsEmpty());
    EXPECT_EQ(labels(), recorded);
    for (int32_t channel = 0; channel < 3; ++channel)
      EXPECT_THAT(drain(channel), IsEmpty());
  }
  // Listening again under the id is ignored; unlistening removes it.
  ASSERT_EQ(run(listen("plugin.param-registry", kOn1)), "");
  ASSERT_EQ(run(ints("unlisten-registry", {kOn1})), "");
  ASSERT_EQ(run(ints("unlisten-registry", {kOn1})), "");
  EXPECT_EQ(base->getRegistryListeners().count(), 0);
}

TEST_F(CParamInterfaceRegistryTest, ChoosingAProgramSwitchesValuesHistoryAndNames) {
  startBase();
  ASSERT_EQ(run(listen("plugin.param-registry", kOn0)), "");
  ASSERT_EQ(run(listen("plugin.param-registry", kOn1)), "");
  edit("modTandemEcho.bpm", 97);
  drain(0);
  drain(1);
  const auto before = liveState();
  const std::vector<std::string> recorded = labels();
  // The current program and indexes outside the Session Bank change nothing.
  for (int32_t index : {0, 11, 99, -1}) {
    SCOPED_TRACE(index);
    ASSERT_EQ(run(ints("set-current-program", {kOn0, index})), "");
    EXPECT_THAT(changedSince(before), IsEmpty());
    EXPECT_EQ(labels(), recorded);
    EXPECT_EQ(master->getCurrentPresetIndex(), 0);
    EXPECT_THAT(drain(0), IsEmpty());
  }

  ASSERT_EQ(run(ints("set-current-program", {kOn0, 2})), "");
  EXPECT_EQ(master->getCurrentPresetIndex(), 2);
  EXPECT_EQ(text("preset-name"), "Low-Pass Delay");
  EXPECT_THAT(changedSince(before), ::testing::Not(IsEmpty()));
  EXPECT_EQ(labels(), std::vector<std::string>{"Undo history start"});
  // Every listening editor hears the new current index.
  for (int32_t channel : {0, 1}) {
    SCOPED_TRACE(channel);
    std::vector<CMessageView> seen = drain(channel);
    std::vector<std::string> registries;
    for (CMessageView& m : seen)
      if (m.name == "update-registry") {
        const CRegistrySeen r = readRegistry(m);
        EXPECT_EQ(r.kind, 0);
        EXPECT_EQ(r.current, 2);
        registries.push_back(r.registryId);
      }
    EXPECT_THAT(registries, ElementsAre("5k2w"));
  }
  // Back again: program 0 kept its values and its history.
  ASSERT_EQ(run(ints("set-current-program", {kOn0, 0})), "");
  EXPECT_THAT(changedSince(before), IsEmpty());
  EXPECT_EQ(labels(), recorded);
}

TEST_F(CParamInterfaceRegistryTest, RenamingAndFactoryPresetsGoThroughTheMaster) {
  startBase();
  ASSERT_EQ(run(listen("plugin.param-registry", kOn0)), "");
  drain(0);
  ASSERT_EQ(run(CMessageBytes("rename-preset").i32(kOn0).i32(3).text("Mine").take()), "");
  std::vector<CMessageView> seen = drain(0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(readRegistry(seen[0]).names[3], "5k2w:Mine");
  ASSERT_EQ(run(CMessageBytes("rename-preset").i32(kOn0).i32(0).text("Here").take()), "");
  EXPECT_EQ(text("preset-name"), "Here");
  EXPECT_EQ(labels().back(), "Program name change");

  ASSERT_EQ(run(ints("activate-factory-preset", {kOn0, 1})), "");
  EXPECT_EQ(labels().back(), "ROM preset activate");
  EXPECT_EQ(text("preset-name"), "Stereo Ping-Pong");
  const size_t records = labels().size();
  ASSERT_EQ(run(ints("activate-factory-preset", {kOn0, 11})), "");
  EXPECT_EQ(labels().size(), records);
}

TEST_F(CParamInterfaceRegistryTest, APresetFromTheEditorIsCheckedAgainstItsRegistry) {
  startBase();
  ASSERT_EQ(run(listen("plugin.param-registry-io", kOn0)), "");
  CAudioPreset routing;
  io->capturePreset(routing, -1);
  ASSERT_EQ(narrow(routing.name).rfind("KTIO:", 0), 0u);
  CAudioPreset other = routing;
  other.name = "5k2w:Default";
  const auto before = liveState();
  EXPECT_THAT(run(withPreset("activate-preset", {kOn0, -1}, other)), HasSubstr("Incompatible preset."));
  EXPECT_THAT(changedSince(before), IsEmpty());
  ASSERT_EQ(run(withPreset("activate-preset", {kOn0, 1}, routing)), "");
  // One group: labelled with the group's name.
  EXPECT_THAT(labels().back(), ::testing::MatchesRegex("Routing preset activate \\(.+\\)"));
}

TEST_F(CParamInterfaceRegistryTest, RequestsCarryTheirStatusAndARecordOnlyWhenOneWasWritten) {
  const std::string small = writeSmallBank(3);
  CRegistrySetUp setUp;
  setUp.file = small;
  startBase(setUp);
  ASSERT_EQ(master->getFactoryBank()->presets.count(), 3);
  ASSERT_EQ(run(listen("plugin.param-registry", kOn1)), "");
  ASSERT_EQ(run(listen("plugin.param-registry-io", kOn1 + 1)), "");
  drain(1);

  struct Case {
    const char* what;
    CByteArray message;
    std::vector<int32_t> head;
    const char* expected; // the preset's or bank's name, or the failure's text
  };
  const Case cases[] = {
      {"factory preset 5 of 3", ints("request-preset", {kOn1, 7, 1, 5, 0}), {kOn1, 7, 1, 1},
       "Invalid preset index 5 specified."},
      {"factory preset 2", ints("request-preset", {kOn1, 8, 1, 2, 0}), {kOn1, 8, 1, 0}, "5k2w:Low-Pass Delay"},
      {"current session preset", ints("request-preset", {kOn1, 9, 0, -1, 0}), {kOn1, 9, 1, 0}, "5k2w:Default"},
      {"bank of another registry", ints("request-bank", {kOn1 + 1, 10, 0}), {kOn1 + 1, 10, 0, 1},
       "Acquiring bank in a non-master registry is an error."},
      {"factory bank", ints("request-bank", {kOn1, 11, 1}), {kOn1, 11, 0, 0}, "Factory ROM"},
      {"captured routing", ints("request-preset", {kOn1 + 1, 12, 0, -1, -1}), {kOn1 + 1, 12, 1, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CLogCapture log;
    ASSERT_EQ(run(c.message), "");
    std::vector<CMessageView> seen = drain(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(dataHead(seen[0]), c.head);
    if (c.head[3] != 0) {
      EXPECT_THAT(seen[0].readString(), HasSubstr(c.expected));
      EXPECT_THAT(log.text(), HasSubstr(c.expected));
    } else if (c.head[2] == 1) {
      CAudioPreset preset;
      ASSERT_EQ(takeMessage(preset.load(seen[0].reader)), "");
      if (*c.expected != '\0')
        EXPECT_EQ(narrow(preset.name), c.expected);
      else
        EXPECT_EQ(narrow(preset.name).rfind("KTIO:", 0), 0u);
      EXPECT_GT(preset.entries.count(), 0);
    } else {
      CAudioPresetBank bank;
      ASSERT_EQ(takeMessage(bank.load(seen[0].reader)), "");
      EXPECT_EQ(narrow(bank.name), c.expected);
      EXPECT_EQ(bank.presets.count(), 3);
    }
    EXPECT_EQ(seen[0].left(), 0);
  }
}

TEST_F(CParamInterfaceRegistryTest, ADefaultPresetChangesNoValueUntilTheMasterReset) {
  startBase();
  ASSERT_EQ(run(listen("plugin.param-registry", kOn0)), "");
  edit("modTandemEcho.bpm", 97);
  edit("modTandemEcho.delay", 0.25);
  CAudioPreset defaults;
  master->capturePreset(defaults, -1);
  edit("modTandemEcho.bpm", 120);
  edit("modTandemEcho.delay", 0.5);
  const auto before = liveState();
  const std::vector<std::string> recorded = labels();

  ASSERT_EQ(run(withPreset("set-default-preset", {kOn0}, defaults)), "");
  EXPECT_THAT(changedSince(before), IsEmpty());
  EXPECT_EQ(labels(), recorded);
  // A preset that does not read is refused and changes no default.
  EXPECT_THAT(run(CMessageBytes("set-default-preset").i32(kOn0).i32(3).take()), HasSubstr("Premature end"));

  ASSERT_EQ(run(ints("activate-default-preset", {kOn0})), "");
  EXPECT_EQ(groups("modTandemEcho.bpm"), (std::vector<std::vector<double>>{{97}}));
  EXPECT_EQ(groups("modTandemEcho.delay"), (std::vector<std::vector<double>>{{0.25}}));
  std::vector<std::string> after = recorded;
  after.push_back("Master reset");
  int32_t position = 0;
  EXPECT_EQ(labels(&position), after);
  // One record: one step back undoes all of it.
  history->step(position - 1, true);
  EXPECT_THAT(changedSince(before), IsEmpty());
}

TEST_F(CParamInterfaceRegistryTest, TwoExchangesOfTheShadowRestoreValuesAndHistory) {
  startBase();
  ASSERT_EQ(run(listen("plugin.param-registry", kOn0)), "");
  edit("modTandemEcho.bpm", 97);
  ASSERT_EQ(run(ints("update-shadow-preset", {kOn0})), "");
  const auto shadowState = liveState();
  const std::vector<std::string> shadowHistory = labels();
  edit("modTandemEcho.bpm", 60, "Tempo");
  const auto start = liveState();
  const std::vector<std::string> startHistory = labels();

  ASSERT_EQ(run(ints("exchange-shadow-preset", {kOn0})), "");
  EXPECT_EQ(groups("modTandemEcho.bpm"), (std::vector<std::vector<double>>{{97}}));
  EXPECT_THAT(changedSince(shadowState), IsEmpty());
  EXPECT_EQ(labels(), shadowHistory);
  ASSERT_EQ(run(ints("exchange-shadow-preset", {kOn0})), "");
  EXPECT_THAT(changedSince(start), IsEmpty());
  EXPECT_EQ(labels(), startHistory);
  // The editors heard each history change.
  std::vector<std::string> heard;
  for (const CMessageView& m : drain(0))
    heard.push_back(m.name);
  EXPECT_THAT(heard, ::testing::Contains("update-undo-history"));
}

} // namespace
} // namespace orv::test

// Registry set-up: binding by prefix, the factory and
// session banks, the stored default preset, binding's first application of
// preset 0, and master reset.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Audio/CAudioParamRegistryPresetCheck.h"
#include "Audio/RegistryTestSupport.h"
#include "Support/CLogCapture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;

class CAudioParamRegistrySetUpTest : public CRegistryFixture {};

const std::vector<std::string> kFactoryNames = {
    "5k2w:Default",        "5k2w:Stereo Ping-Pong", "5k2w:Low-Pass Delay", "5k2w:Low-Pass Tremolo",
    "5k2w:Vintage Ping-Pong", "5k2w:Overdriven Delay", "5k2w:Guitar Delay",  "5k2w:Arctic Delay",
    "5k2w:Cathedral",      "5k2w:Room Delay",       "5k2w:Flutter"};

TEST_F(CAudioParamRegistrySetUpTest, ParametersBelongToEveryRegistryWhosePrefixTheyCarry) {
  start();
  CAudioParam* routing = param("io-params.in-routing");
  EXPECT_EQ(master->findBoundParam(CString("io-params.in-routing")), routing);
  EXPECT_EQ(io->findBoundParam(CString("in-routing")), routing);
  EXPECT_EQ(color->findBoundParam(CString("in-routing")), nullptr);
  EXPECT_EQ(io->getBoundCount(), 7);
  EXPECT_EQ(color->getBoundCount(), 2);
  EXPECT_EQ(master->getBoundCount(), int32_t(productDefs().size()));

  // The prefix itself belongs to no registry; one made later is bound at once.
  CAudioParam* main = collector->getParam(CString("plugin.modMain"));
  CAudioParam* late = collector->getParam(CString("plugin.modMain.io-params.late"));
  EXPECT_EQ(master->getBoundCount(), int32_t(productDefs().size()) + 1);
  EXPECT_EQ(io->findBoundParam(CString("late")), late);
  EXPECT_EQ(master->findBoundParam(CString("")), nullptr);
  (void)main;

  // Only the colour registry names its presets after a parameter other than
  // the master's.
  CArray<CAudioParamRegistry*, 4> naming;
  param("uicolor-params.palette")->getNamingRegistries(naming);
  ASSERT_EQ(naming.count(), 1);
  EXPECT_EQ(naming[0], color);
  param("uicolor-params.mode-name")->getNamingRegistries(naming);
  EXPECT_EQ(naming.count(), 0);
  routing->getNamingRegistries(naming);
  EXPECT_EQ(naming.count(), 0);
}

TEST_F(CAudioParamRegistrySetUpTest, TheEmbeddedBankFillsFactoryRomAndTheSessionBank) {
  start();
  ASSERT_NE(master->getFactoryBank(), nullptr);
  EXPECT_EQ(narrow(master->getFactoryBank()->name), "Factory ROM");
  EXPECT_EQ(narrow(master->getSessionBank()->name), "Session Bank");
  EXPECT_EQ(names(master->getFactoryBank()), kFactoryNames);
  EXPECT_EQ(names(master->getSessionBank()), kFactoryNames);
  EXPECT_EQ(master->getFactoryPresetCount(), 11);
  EXPECT_EQ(master->getCurrentPresetIndex(), 0);
  EXPECT_EQ(narrow(master->getCurrentPresetName()), "5k2w:Default");
  EXPECT_EQ(narrow(master->getPresetName(10)), "5k2w:Flutter");
  EXPECT_EQ(narrow(master->getPresetName(11)), "");
  EXPECT_EQ(narrow(master->getPresetName(-1)), "");
  EXPECT_EQ(master->getSessionBank()->presets[3]->entries.count(), 32);
  EXPECT_FALSE(master->getHasDefaultPreset());
  // Registries other than the master have no banks.
  EXPECT_EQ(io->getFactoryBank(), nullptr);
  EXPECT_EQ(io->getFactoryPresetCount(), 0);
  CStringArray list;
  int32_t current = 7;
  io->getPresetNames(false, list, current);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(current, -1);
  master->getPresetNames(true, list, current);
  EXPECT_EQ(list.count(), 11);
  EXPECT_EQ(current, -1);
}

TEST_F(CAudioParamRegistrySetUpTest, AnUnreadableBankLeavesOnlyAnEmptyDefault) {
  scratch.write("damaged.cbf", "abnk-this is not a bank");
  const std::string damaged = scratch.file("damaged.cbf");
  for (const std::string& file : {std::string("NoSuchBank.cbf"), damaged}) {
    SCOPED_TRACE(file);
    CRegistrySetUp setUp;
    setUp.file = file;
    CLogCapture capture;
    start(setUp);
    // The failed bank is logged with the registry's location line.
    EXPECT_THAT(capture.lines(), testing::Contains(testing::StartsWith("Sources/Audio/CAudioParamRegistry(")));
    EXPECT_EQ(narrow(master->getFactoryBank()->name), "Factory ROM");
    EXPECT_EQ(master->getFactoryBank()->presets.count(), 0);
    EXPECT_EQ(names(master->getSessionBank()), std::vector<std::string>{"5k2w:Default"});
    EXPECT_EQ(master->getSessionBank()->presets[0]->entries.count(), 0);
    EXPECT_EQ(master->getFactoryPresetCount(), 1);
    // With nothing to apply, the parameters hold their definitions' defaults.
    EXPECT_EQ(groups("modTandemEcho.bpm"), (std::vector<std::vector<double>>{{120}}));
    CObject::setSharedRoot(nullptr);
    root->destroy();
    root = nullptr;
  }
}

TEST_F(CAudioParamRegistrySetUpTest, AStoredDefaultPresetReplacesSessionPresetZeroOnly) {
  // The user's default as the editor saves it: the live state of a program.
  CAudioPreset stored;
  {
    start();
    edit("modTandemEcho.bpm", 99);
    master->renamePreset(0, CString("Mine"), nullptr);
    master->capturePreset(stored, -1);
    CObject::setSharedRoot(nullptr);
    root->destroy();
    root = nullptr;
  }
  ASSERT_EQ(narrow(stored.name), "5k2w:Mine");
  storeDefaultPreset(presetBytes(stored));
  start();
  EXPECT_TRUE(master->getHasDefaultPreset());
  std::vector<std::string> expected = kFactoryNames;
  expected[0] = "5k2w:Mine";
  EXPECT_EQ(names(master->getSessionBank()), expected);
  EXPECT_EQ(names(master->getFactoryBank()), kFactoryNames);
  EXPECT_EQ(presetBytes(*master->getSessionBank()->presets[1]), presetBytes(*master->getFactoryBank()->presets[1]));
  EXPECT_EQ(groups("modTandemEcho.bpm"), (std::vector<std::vector<double>>{{99}}));
  EXPECT_EQ(text("preset-name"), "Mine");
}

TEST_F(CAudioParamRegistrySetUpTest, AStoredDefaultPresetThatDoesNotFitGivesWayToTheFactoryDefault) {
  CAudioPreset stored;
  stored.name = "5k2w:Broken";
  CByteArray junk;
  junk.assign("\x03\x00\x00\x00xyz", 7);
  stored.entries[CString("modTandemEcho.bpm")] = junk;
  storeDefaultPreset(presetBytes(stored));
  start();
  EXPECT_FALSE(master->getHasDefaultPreset());
  EXPECT_EQ(names(master->getSessionBank()), kFactoryNames);
  EXPECT_EQ(groups("modTandemEcho.bpm"), (std::vector<std::vector<double>>{{140}}));
}

TEST_F(CAudioParamRegistrySetUpTest, AfterBindingValuesAndDefaultsArePresetZero) {
  start();
  const CAudioPreset& first = *master->getFactoryBank()->presets[0];
  ASSERT_EQ(first.entries.count(), 32);
  for (const CAudioPreset::CEntryMap::CNode& entry : first.entries) {
    const std::string key = narrow(entry.key);
    SCOPED_TRACE(key);
    CAudioParam* p = param(key);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->getInfo(), nullptr);
    CByteArray blob;
    p->saveValues(blob, nullptr, -1);
    const Bytes stored(entry.value.data(), entry.value.data() + entry.value.length());
    EXPECT_EQ(Bytes(blob.data(), blob.data() + blob.length()), stored);
    // The defaults are the blob's storage record.
    const size_t nameBytes = 4 + size_t(p->getInfo()->fullName.length());
    EXPECT_EQ(saveStorage(p->getDefaults()), Bytes(stored.begin() + int64_t(nameBytes), stored.end()));
  }
  EXPECT_EQ(text("preset-name"), "Default");
  // Parameters the preset does not store keep their definitions' defaults.
  EXPECT_EQ(groups("ui-zoom"), (std::vector<std::vector<double>>{{1}}));
  EXPECT_EQ(text("uicolor-params.mode-name"), "Gray");
  // Binding records nothing.
  EXPECT_EQ(labels(), std::vector<std::string>{"Undo history start"});
}

TEST_F(CAudioParamRegistrySetUpTest, MasterResetReturnsToPresetZeroInOneUndoableRecord) {
  start();
  const auto atStart = liveState();
  edit("modTandemEcho.delay", 0.125);
  edit("modTandemEcho.feedback", 0.75);
  edit("bypass-enable", 1);
  edit("ui-zoom", 2);
  master->renamePreset(0, CString("Renamed"), nullptr);
  ASSERT_EQ(text("preset-name"), "Renamed");
  const auto edited = liveState();
  const int32_t recordsBefore = int32_t(labels().size());

  master->masterReset();
  std::vector<std::string> after = labels();
  ASSERT_EQ(int32_t(after.size()), recordsBefore + 1);
  EXPECT_EQ(after.back(), "Master reset");
  EXPECT_EQ(groups("modTandemEcho.delay"), (std::vector<std::vector<double>>{{1}}));
  EXPECT_EQ(groups("modTandemEcho.feedback"), (std::vector<std::vector<double>>{{0.251189}, {0.251189}}));
  EXPECT_EQ(text("preset-name"), "Default");
  EXPECT_EQ(narrow(master->getCurrentPresetName()), "5k2w:Default");
  // Persistent and interface parameters keep their values.
  EXPECT_EQ(groups("bypass-enable"), (std::vector<std::vector<double>>{{1}}));
  EXPECT_EQ(groups("ui-zoom"), (std::vector<std::vector<double>>{{2}}));
  EXPECT_EQ(changedSince(atStart), (std::vector<std::string>{"bypass-enable", "ui-zoom"}));

  int32_t position = 0;
  labels(&position);
  undo->step(position - 1, true);
  EXPECT_EQ(changedSince(edited), std::vector<std::string>{});
  EXPECT_EQ(text("preset-name"), "Renamed");
  EXPECT_EQ(narrow(master->getCurrentPresetName()), "5k2w:Renamed");
  // Only the master resets.
  const auto before = liveState();
  io->masterReset();
  color->masterReset();
  EXPECT_EQ(changedSince(before), std::vector<std::string>{});
}

TEST(CAudioParamRegistryPresetCheckTest, KeysArePlainDottedNames) {
  struct Case {
    const char* key;
    bool valid;
  };
  const Case cases[] = {
      {"modTandemEcho.bpm", true}, {"io-params.in-routing", true}, {"preset-name", true}, {"a1.b2.c3", true},
      {"", false},                 {".bpm", false},                {"bpm.", false},       {"a..b", false},
      {"^bpm", false},             {"^.modMain.bpm", false},       {"/plugin.bpm", false}, {"shared::audio", false},
      {"a b", false},              {"a/b", false},                 {"a_b", false},         {"caf\xc3\xa9", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CAudioParamRegistryPresetCheck::isValidKey(CString(c.key)), c.valid) << c.key;
  EXPECT_TRUE(CAudioParamRegistryPresetCheck::isValidKey(CString(std::string(255, 'a').c_str())));
  EXPECT_FALSE(CAudioParamRegistryPresetCheck::isValidKey(CString(std::string(256, 'a').c_str())));
}

} // namespace
} // namespace orv::test

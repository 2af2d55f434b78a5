// Registry preset operations: the host's state as one preset, checks of
// presets from outside, programs of the Session Bank with their own undo
// histories, renaming, the A/B shadow and marking edited presets "User".

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Audio/RegistryTestSupport.h"
#include "Core/CMemoryReader.h"

namespace orv::test {
namespace {

using ::testing::HasSubstr;

class CAudioParamRegistryPresetTest : public CRegistryFixture {
protected:
  // The host's state save: the master's current preset.
  CAudioPreset saveState() {
    CWriteSeqBuffer out;
    EXPECT_EQ(takeMessage(master->acquirePreset(false, -1, -1, out)), "");
    CByteArray data;
    out.getData(data);
    CMemoryReader in(data.data(), data.length());
    CAudioPreset preset;
    EXPECT_EQ(takeMessage(preset.load(in)), "");
    return preset;
  }
  // The host's state restore of a preset record.
  CError* restoreState(const Bytes& record, CAudioParamRegistry* registry = nullptr) {
    CMemoryReader in(record.data(), int32_t(record.size()));
    return (registry != nullptr ? registry : master)->activatePreset(in, true, -1);
  }
  static double first(const CAudioPreset& preset, const char* key) {
    const CByteArray* blob = preset.findEntry(CString(key));
    EXPECT_NE(blob, nullptr) << key;
    if (blob == nullptr)
      return -1;
    CMemoryReader in(blob->data(), blob->length());
    CString name;
    EXPECT_EQ(takeMessage(in.readString(name)), "");
    CAudioParamStorage s;
    s.setFormat({1, CAudioParamFormat::kFloat, false, false});
    EXPECT_EQ(takeMessage(s.load(in)), "");
    return s.getElementCount(0) > 0 ? s.getGroup(0)[0] : -1;
  }
};

TEST_F(CAudioParamRegistryPresetTest, TheHostStateHoldsTheLatestEditAndRestoresAsOneRecord) {
  start();
  edit("modTandemEcho.bpm", 97);
  edit("bypass-enable", 1);
  const CAudioPreset state = saveState();
  EXPECT_EQ(narrow(state.name), "5k2w:Default");
  EXPECT_EQ(first(state, "modTandemEcho.bpm"), 97);
  EXPECT_EQ(first(state, "bypass-enable"), 1);
  // Every stored parameter, and nothing the master does not store.
  EXPECT_EQ(state.entries.count(), 32);
  EXPECT_EQ(state.findEntry(CString("ui-zoom")), nullptr);

  edit("modTandemEcho.bpm", 60);
  edit("bypass-enable", 0);
  const std::vector<std::string> before = labels();
  ASSERT_EQ(takeMessage(restoreState(presetBytes(state))), "");
  EXPECT_EQ(groups("modTandemEcho.bpm"), (std::vector<std::vector<double>>{{97}}));
  // The state restore brings persistent parameters back too.
  EXPECT_EQ(groups("bypass-enable"), (std::vector<std::vector<double>>{{1}}));
  std::vector<std::string> after = labels();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back(), "Master preset activate");

  // The editor's activation leaves persistent parameters alone.
  edit("bypass-enable", 0);
  edit("modTandemEcho.bpm", 61);
  const Bytes record = presetBytes(state);
  CMemoryReader in(record.data(), int32_t(record.size()));
  ASSERT_EQ(takeMessage(master->activatePreset(in, false, -1)), "");
  EXPECT_EQ(groups("modTandemEcho.bpm"), (std::vector<std::vector<double>>{{97}}));
  EXPECT_EQ(groups("bypass-enable"), (std::vector<std::vector<double>>{{0}}));

  // Acquiring another program writes it as stored; a bad index fails.
  CWriteSeqBuffer out;
  ASSERT_EQ(takeMessage(master->acquirePreset(false, 4, -1, out)), "");
  EXPECT_EQ(saveBytes(*master->getSessionBank()->presets[4]), [&] {
    CByteArray data;
    out.getData(data);
    return Bytes(data.data(), data.data() + data.length());
  }());
  for (auto [fromRom, index] : {std::pair{true, 99}, std::pair{false, 11}, std::pair{true, -1}}) {
    CWriteSeqBuffer ignored;
    EXPECT_EQ(takeMessage(master->acquirePreset(fromRom, index, -1, ignored)),
              "Invalid preset index " + std::to_string(index) + " specified.");
  }
}

// Presets from outside that must change nothing at all.
TEST_F(CAudioParamRegistryPresetTest, ABadPresetChangesNothingAndSaysWhy) {
  start();
  edit("modTandemEcho.bpm", 97);
  const CAudioPreset good = saveState();
  edit("modTandemEcho.delay", 0.3);

  CByteArray stringBlob;
  param("preset-name")->saveValues(stringBlob, nullptr, -1);
  struct Case {
    const char* what;
    std::function<void(CAudioPreset&)> damage;
    const char* message;
  };
  const Case cases[] = {
      {"routing preset on the master", [](CAudioPreset& p) { p.name = "KTIO:Stereo"; }, "Incompatible preset."},
      {"id in capitals", [](CAudioPreset& p) { p.name = "5K2W:Default"; }, "Incompatible preset."},
      {"unknown key", [](CAudioPreset& p) { p.setEntry(CString("modTandemEcho.nothing"), CByteArray()); },
       "Unknown parameter 'modTandemEcho.nothing' in preset."},
      {"path syntax", [](CAudioPreset& p) { p.setEntry(CString("^.modTandemEcho.bpm"), CByteArray()); },
       "Invalid parameter name '^.modTandemEcho.bpm' in preset."},
      {"shared path", [](CAudioPreset& p) { p.setEntry(CString("shared::audio"), CByteArray()); },
       "Invalid parameter name 'shared::audio' in preset."},
      {"damaged blob",
       [](CAudioPreset& p) {
         CByteArray& blob = p.entries.findOrInsert(CString("modTandemEcho.wetgain"))->value;
         CByteArray cut;
         cut.assign(blob.data(), blob.length() - 3);
         blob = cut;
       },
       "Invalid data of parameter 'modTandemEcho.wetgain' in preset: "},
      {"string blob for a number",
       [&](CAudioPreset& p) { p.setEntry(CString("modTandemEcho.gain"), stringBlob); },
       "Invalid data of parameter 'modTandemEcho.gain' in preset: Unsupported storage format"},
  };
  const auto values = liveState();
  const std::vector<std::string> history = labels();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAudioPreset bad = good;
    c.damage(bad);
    EXPECT_THAT(takeMessage(restoreState(presetBytes(bad))), ::testing::StartsWith(c.message));
    EXPECT_EQ(changedSince(values), std::vector<std::string>{});
    EXPECT_EQ(labels(), history);
    EXPECT_EQ(narrow(master->getCurrentPresetName()), "5k2w:Default");
    EXPECT_EQ(text("preset-name"), "Default");
  }
  // A record that is not a preset at all.
  EXPECT_THAT(takeMessage(restoreState(Bytes{1, 2, 3})), HasSubstr("Premature end"));
  EXPECT_EQ(changedSince(values), std::vector<std::string>{});

  // A routing preset suits the routing registry, whose label names it.
  CAudioPreset routing;
  io->capturePreset(routing, -1);
  EXPECT_EQ(narrow(routing.name), "KTIO:");
  EXPECT_EQ(routing.entries.count(), 7);
  ASSERT_EQ(takeMessage(restoreState(presetBytes(routing), io)), "");
  EXPECT_EQ(labels().back(), "Routing preset activate");
  const Bytes record = presetBytes(routing);
  CMemoryReader in(record.data(), int32_t(record.size()));
  ASSERT_EQ(takeMessage(io->activatePreset(in, false, 1)), "");
  // Element 1 of the group names (as preset 0 set them) names group 1.
  EXPECT_EQ(labels().back(), "Routing preset activate (G-2)");
}

TEST_F(CAudioParamRegistryPresetTest, SelectingTheCurrentOrAMissingProgramDoesNothing) {
  start();
  CRegistryWatch watch;
  watch.setNotifier(master);
  edit("modTandemEcho.bpm", 97);
  const auto values = liveState();
  for (int32_t index : {0, -1, 11, 1000}) {
    master->selectPreset(index, nullptr);
    EXPECT_EQ(master->getCurrentPresetIndex(), 0) << index;
  }
  EXPECT_TRUE(watch.origins.empty());
  EXPECT_EQ(changedSince(values), std::vector<std::string>{});
  EXPECT_EQ(undo->changed, 1);
  // Other registries ignore program selection.
  io->selectPreset(1, nullptr);
  EXPECT_EQ(io->getCurrentPresetIndex(), 0);
  watch.setNotifier(nullptr);
}

TEST_F(CAudioParamRegistryPresetTest, EachProgramKeepsItsValuesAndItsUndoHistory) {
  start();
  CRegistryWatch watch;
  watch.setNotifier(master);
  int dummy = 0;
  master->selectPreset(1, &dummy);
  ASSERT_FALSE(watch.origins.empty());
  EXPECT_EQ(watch.origins.back(), &dummy);
  EXPECT_EQ(text("preset-name"), "Stereo Ping-Pong");
  EXPECT_EQ(groups("modTandemEcho.panning"), (std::vector<std::vector<double>>{{1}, {-1}}));
  EXPECT_EQ(labels(), std::vector<std::string>{"Undo history start"});

  edit("modTandemEcho.bpm", 97, "Tempo");
  edit("modTandemEcho.delay", 0.25, "Delay");
  const auto programOne = liveState();

  master->selectPreset(2, nullptr);
  EXPECT_EQ(text("preset-name"), "Low-Pass Delay");
  EXPECT_EQ(groups("modTandemEcho.bpm"), (std::vector<std::vector<double>>{{140}}));
  EXPECT_EQ(labels(), std::vector<std::string>{"Undo history start"});
  edit("modTandemEcho.wetgain", 0.1, "Wet");

  master->selectPreset(1, nullptr);
  EXPECT_EQ(master->getCurrentPresetIndex(), 1);
  EXPECT_EQ(changedSince(programOne), std::vector<std::string>{});
  int32_t position = 0;
  EXPECT_EQ(labels(&position), (std::vector<std::string>{"Undo history start", "Tempo", "Delay"}));
  EXPECT_EQ(position, 2);
  // The history works on the restored values.
  undo->step(1, true);
  EXPECT_EQ(groups("modTandemEcho.delay"), (std::vector<std::vector<double>>{{1}, {1}}));

  master->selectPreset(2, nullptr);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Undo history start", "Wet"}));
  EXPECT_EQ(groups("modTandemEcho.wetgain"), (std::vector<std::vector<double>>{{0.1}}));
  watch.setNotifier(nullptr);
}

TEST_F(CAudioParamRegistryPresetTest, RenamingTheCurrentProgramIsOneUndoableRecord) {
  start();
  CRegistryWatch watch;
  watch.setNotifier(master);
  master->renamePreset(0, CString("Mine"), nullptr);
  EXPECT_EQ(narrow(master->getCurrentPresetName()), "5k2w:Mine");
  EXPECT_EQ(text("preset-name"), "Mine");
  EXPECT_EQ(labels(), (std::vector<std::string>{"Undo history start", "Program name change"}));
  master->renamePreset(3, CString("Other"), nullptr);
  EXPECT_EQ(narrow(master->getPresetName(3)), "5k2w:Other");
  master->renamePreset(30, CString("Nowhere"), nullptr);
  EXPECT_EQ(labels().size(), 2u);
  EXPECT_EQ(watch.origins.size(), 2u);

  undo->step(0, true);
  EXPECT_EQ(text("preset-name"), "Default");
  // The name parameter going back renames the program back.
  EXPECT_EQ(narrow(master->getCurrentPresetName()), "5k2w:Default");
  watch.setNotifier(nullptr);
}

// The name listener hears edits under the name parameter's lock; the
// registry's mutex comes before that lock, so the program is renamed once
// the writer has let go of the layer's locks (here the undo mutex, as the
// editor's edits hold it).
TEST_F(CAudioParamRegistryPresetTest, ThePresetNameParameterRenamesTheProgramOnceTheWriterLetsGo) {
  start();
  CRegistryWatch watch;
  watch.setNotifier(master);
  CAudioParam* name = param("preset-name");
  const CAudioPreset* current = master->getSessionBank()->presets[0];
  ASSERT_EQ(narrow(current->name), "5k2w:Default");
  // The same text renames nothing and tells nobody.
  name->setString(0, 0, CString("Default"), nullptr, nullptr, {});
  EXPECT_TRUE(watch.origins.empty());
  {
    std::lock_guard<CAudioParam::CLayerMutex> guard(undo->getUndoMutex());
    name->setString(0, 0, CString("Live"), nullptr, nullptr, {});
    name->setString(0, 0, CString("Live 2"), nullptr, nullptr, {});
    EXPECT_EQ(narrow(current->name), "5k2w:Default");
    EXPECT_TRUE(watch.origins.empty());
  }
  EXPECT_EQ(narrow(master->getCurrentPresetName()), "5k2w:Live 2");
  EXPECT_EQ(watch.origins, std::vector<const void*>{master});
  // Other groups and the registry's own writes rename nothing.
  name->setString(1, 0, CString("Group"), nullptr, nullptr, {});
  name->setString(0, 0, CString("Own"), master, nullptr, {});
  EXPECT_EQ(narrow(master->getCurrentPresetName()), "5k2w:Live 2");
  EXPECT_EQ(watch.origins.size(), 1u);
  watch.setNotifier(nullptr);
}

TEST_F(CAudioParamRegistryPresetTest, ExchangingWithTheShadowSwapsValuesAndHistories) {
  start();
  edit("modTandemEcho.bpm", 90, "First");
  const auto original = liveState();
  const std::vector<std::string> originalHistory = labels();

  // The first exchange without an update changes no value.
  master->exchangeShadowPreset();
  EXPECT_EQ(changedSince(original), std::vector<std::string>{});
  EXPECT_EQ(labels(), originalHistory);

  master->updateShadowPreset();
  edit("modTandemEcho.delay", 0.2, "Second");
  edit("modTandemEcho.feedback", 0.9, "Third");
  const auto edited = liveState();
  const std::vector<std::string> editedHistory = labels();

  master->exchangeShadowPreset();
  EXPECT_EQ(changedSince(original), std::vector<std::string>{});
  EXPECT_EQ(labels(), originalHistory);
  master->exchangeShadowPreset();
  EXPECT_EQ(changedSince(edited), std::vector<std::string>{});
  EXPECT_EQ(labels(), editedHistory);
  // The swapped history is live: undo works on the exchanged values.
  undo->step(int32_t(editedHistory.size()) - 2, true);
  EXPECT_EQ(groups("modTandemEcho.feedback"), (std::vector<std::vector<double>>{{0.251189}, {0.251189}}));
}

TEST_F(CAudioParamRegistryPresetTest, TheDefaultPresetStreamChangesOnlyDefaults) {
  start();
  edit("modTandemEcho.bpm", 80);
  CAudioPreset defaults;
  master->capturePreset(defaults, -1);
  edit("modTandemEcho.bpm", 150);
  const auto values = liveState();
  const Bytes record = presetBytes(defaults);
  CMemoryReader in(record.data(), int32_t(record.size()));
  ASSERT_EQ(takeMessage(master->applyPresetStream(in)), "");
  EXPECT_EQ(changedSince(values), std::vector<std::string>{});
  master->masterReset();
  EXPECT_EQ(groups("modTandemEcho.bpm"), (std::vector<std::vector<double>>{{80}}));

  // A broken one is refused whole.
  CAudioPreset bad = defaults;
  bad.setEntry(CString("modTandemEcho.bpm"), CByteArray());
  const Bytes badRecord = presetBytes(bad);
  CMemoryReader badIn(badRecord.data(), int32_t(badRecord.size()));
  EXPECT_THAT(takeMessage(master->applyPresetStream(badIn)), HasSubstr("modTandemEcho.bpm"));
  edit("modTandemEcho.bpm", 33);
  master->masterReset();
  EXPECT_EQ(groups("modTandemEcho.bpm"), (std::vector<std::vector<double>>{{80}}));
}

TEST_F(CAudioParamRegistryPresetTest, AnEditorEditMarksTheColourPresetUser) {
  start();
  CAudioParam* palette = param("uicolor-params.palette");
  auto* record = new CAudioParamUndoData(CString("Palette"), false, -1);
  {
    CAudioParam::CLock lock(palette, nullptr);
    color->markUserEdited(*palette, lock, 0, record);
    double v = 3;
    CAudioParamChange c;
    c.count = 1;
    c.truncate = true;
    c.setFormat(palette->getValues().getFormat());
    c.values = &v;
    c.items = &palette->getValues().items;
    CAudioParamChangeContext context;
    context.undo = record;
    palette->setValues(c, &lock, context);
  }
  undo->addRecord(record);
  EXPECT_EQ(text("uicolor-params.mode-name"), "User");
  // Capturing names the colour preset after it; the master's name stays.
  CAudioPreset colours;
  color->capturePreset(colours, -1);
  EXPECT_EQ(narrow(colours.name), "KTUS:User");
  EXPECT_EQ(colours.entries.count(), 2);
  EXPECT_EQ(narrow(master->getCurrentPresetName()), "5k2w:Default");
  // An edit of a master parameter marks nothing.
  CAudioParam* bpm = param("modTandemEcho.bpm");
  {
    CAudioParam::CLock lock(bpm, nullptr);
    master->markUserEdited(*bpm, lock, 0, nullptr);
  }
  EXPECT_EQ(text("preset-name"), "Default");
}

TEST_F(CAudioParamRegistryPresetTest, ABankReplacesTheLeadingProgramsAfterAWholeCheck) {
  start();
  CAudioPresetBank bank;
  bank.name = "Mine";
  for (const char* name : {"5k2w:A", "5k2w:B"}) {
    CAudioPreset* p = bank.presets.addNew();
    master->capturePreset(*p, -1);
    p->name = name;
  }
  bank.presets[0]->setEntry(CString("modTandemEcho.bpm"), [&] {
    CByteArray blob;
    edit("modTandemEcho.bpm", 70);
    param("modTandemEcho.bpm")->saveValues(blob, nullptr, -1);
    return blob;
  }());
  edit("modTandemEcho.bpm", 71);

  CAudioPresetBank wrong = bank;
  wrong.presets[1]->name = "KTUS:B";
  CAudioPresetBank broken = bank;
  broken.presets[1]->setEntry(CString("nothing"), CByteArray());
  const auto values = liveState();
  for (auto [b, message] : {std::pair{&wrong, "Incompatible bank."},
                            std::pair{&broken, "Unknown parameter 'nothing' in preset."}}) {
    const Bytes record = saveBytes(*b);
    CMemoryReader in(record.data(), int32_t(record.size()));
    EXPECT_EQ(takeMessage(master->activateBank(in, false)), message);
    EXPECT_EQ(names(master->getSessionBank())[0], "5k2w:Default");
    EXPECT_EQ(changedSince(values), std::vector<std::string>{});
  }
  const Bytes record = saveBytes(bank);
  CMemoryReader in(record.data(), int32_t(record.size()));
  ASSERT_EQ(takeMessage(master->activateBank(in, false)), "");
  const std::vector<std::string> programs = names(master->getSessionBank());
  EXPECT_EQ(programs.size(), 11u);
  EXPECT_EQ(programs[0], "5k2w:A");
  EXPECT_EQ(programs[1], "5k2w:B");
  EXPECT_EQ(programs[2], "5k2w:Low-Pass Delay");
  EXPECT_EQ(groups("modTandemEcho.bpm"), (std::vector<std::vector<double>>{{70}}));
  EXPECT_EQ(labels(), std::vector<std::string>{"Undo history start"});
  // Only the master holds banks.
  CMemoryReader again(record.data(), int32_t(record.size()));
  EXPECT_THAT(takeMessage(io->activateBank(again, false)), HasSubstr("non-master"));
  CWriteSeqBuffer out;
  EXPECT_EQ(takeMessage(io->acquireBank(false, out)),
            "Acquiring bank in a non-master registry is an error.");
}

} // namespace
} // namespace orv::test

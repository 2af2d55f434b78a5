// Editing the user banks and their presets: the shared store, the requests
// for the current state, renames through the lists' edit boxes, the default
// preset and the reload of every manager after a save.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "UI/PresetManagerTestSupport.h"

namespace orv {
namespace {

using test::CPresetManagerFixture;
using test::Lines;
using test::makeBank;
using test::makePreset;
using test::storedBanks;
using test::str;
using test::takeMessage;
using testing::HasSubstr;
using Banks = std::vector<std::pair<std::string, Lines>>;

const auto* const gStores = static_cast<const test::CScratchStoresEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("presetedit")));

class CPresetManagerEditTest : public CPresetManagerFixture {
protected:
  static CAttrMap insertData(bool insert) {
    CAttrMap data;
    if (insert)
      data.setFromString(CString("is-insert"), CString("true"));
    return data;
  }
  void run(const CManager& m, const char* event, bool insert = false) {
    CAttrMap data = insertData(insert);
    EXPECT_EQ(takeMessage(m.pm->runEvent(CString(event), data)), "") << event;
  }
  static Lines presetNames(const CManager& m, int32_t bank) {
    Lines out;
    for (const CAudioPreset* p : m.pm->getUserBanks()[bank]->presets)
      out.push_back(str(p->name));
    return out;
  }
  static uint8_t storedValue(const CAudioPreset& p) {
    const CByteArray* blob = p.findEntry(CString("gain"));
    return blob != nullptr && blob->length() == 1 ? (*blob)[0] : 255;
  }
};

TEST_F(CPresetManagerEditTest, NewBanksTakeTheirRowAndOpenTheirRenameBox) {
  struct Case {
    const char* what;
    int32_t selected;
    bool insert;
    Lines rows;
    int32_t row;
  };
  const Case cases[] = {
      {"appended", 0, false, {"Session Bank", "Factory ROM", "A", "B", "C", "Bank"}, 5},
      {"inserted with Session Bank selected", 0, true, {"Session Bank", "Factory ROM", "Bank", "A", "B", "C"}, 2},
      {"inserted with Factory ROM selected", 1, true, {"Session Bank", "Factory ROM", "Bank", "A", "B", "C"}, 2},
      {"inserted at user row 4", 4, true, {"Session Bank", "Factory ROM", "A", "B", "Bank", "C"}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storeBanks({makeBank("A", {}), makeBank("B", {}), makeBank("C", {})});
    CManager m = open("pm");
    m.banks->choose(c.selected);
    run(m, "bank-add", c.insert);
    EXPECT_EQ(m.banks->rows(), c.rows) << "shown at once";
    EXPECT_EQ(m.banks->selected(), c.row);
    EXPECT_EQ(m.banks->renameRow(), c.row);
    Lines stored;
    for (const auto& b : storedBanks())
      stored.push_back(b.first);
    EXPECT_EQ(stored, Lines(c.rows.begin() + 2, c.rows.end()));
    // The store's notification reloads the same list without a second box.
    m.banks->dropRename();
    pump();
    EXPECT_EQ(m.banks->rows(), c.rows);
    EXPECT_EQ(m.banks->selected(), c.row);
    EXPECT_EQ(m.banks->renameRow(), -1);
    m.pm->destroy();
  }
}

TEST_F(CPresetManagerEditTest, OnlyUserBanksAndNonFactoryPresetsAreRenamed) {
  storeBanks({makeBank("Mine", {"5k2w:Alpha"})});
  CManager m = open("pm");
  answerNames(m);
  struct Case {
    int32_t bank;
    int32_t bankRename;
    int32_t presetRename;
  };
  for (const Case& c : {Case{0, -1, 0}, Case{1, -1, -1}, Case{2, 2, 0}}) {
    SCOPED_TRACE(c.bank);
    m.banks->choose(c.bank);
    m.banks->dropRename();
    m.presets->dropRename();
    EXPECT_EQ(takeMessage(m.pm->runEvent(CString("bank-can-rename"))), "");
    EXPECT_EQ(takeMessage(m.pm->runEvent(CString("preset-can-rename"))), "");
    EXPECT_EQ(m.banks->renameRow(), c.bankRename);
    EXPECT_EQ(m.presets->renameRow(), c.presetRename);
  }
  m.banks->typeInto(2, "Renamed");
  EXPECT_EQ(storedBanks(), (Banks{{"Renamed", {"5k2w:Alpha"}}}));
  m.presets->typeInto(0, "Omega");
  EXPECT_EQ(storedBanks(), (Banks{{"Renamed", {"5k2w:Omega"}}}));
  EXPECT_EQ(m.presets->rows(), Lines{"Omega"});
}

TEST_F(CPresetManagerEditTest, DeletingAndSortingChangeTheStoredBanks) {
  storeBanks({makeBank("A", {"5k2w:Charlie", "5k2w:bravo", "5k2w:Alpha"}), makeBank("B", {"5k2w:x"})});
  CManager m = open("pm");
  m.banks->choose(3);
  EXPECT_EQ(takeMessage(m.pm->runEvent(CString("bank-delete"))), "");
  EXPECT_EQ(m.banks->rows(), (Lines{"Session Bank", "Factory ROM", "A"}));
  EXPECT_EQ(m.banks->selected(), 2) << "the last remaining row";
  EXPECT_EQ(m.presets->rows(), (Lines{"Charlie", "bravo", "Alpha"}));
  EXPECT_EQ(takeMessage(m.pm->runEvent(CString("bank-sort"))), "");
  EXPECT_EQ(m.presets->rows(), (Lines{"Alpha", "bravo", "Charlie"}));
  m.presets->choose(2);
  EXPECT_EQ(takeMessage(m.pm->runEvent(CString("preset-delete"))), "");
  EXPECT_EQ(m.presets->rows(), (Lines{"Alpha", "bravo"}));
  EXPECT_EQ(m.presets->selected(), 1);
  EXPECT_EQ(storedBanks(), (Banks{{"A", {"5k2w:Alpha", "5k2w:bravo"}}}));
  // "Session Bank" and "Factory ROM" are no user banks.
  for (int32_t row : {0, 1}) {
    m.banks->choose(row);
    for (const char* event : {"bank-delete", "bank-sort", "preset-delete"})
      EXPECT_EQ(takeMessage(m.pm->runEvent(CString(event))), "") << event;
  }
  EXPECT_EQ(storedBanks(), (Banks{{"A", {"5k2w:Alpha", "5k2w:bravo"}}}));
}

TEST_F(CPresetManagerEditTest, TheCurrentStateArrivesAsANewOrUpdatedPreset) {
  struct Case {
    const char* what;
    const char* event;
    bool insert;
    int32_t bank;
    int32_t selected;
    Lines rows;
    int32_t row;
    bool renames;
  };
  const Case cases[] = {
      {"appended", "preset-add", false, 3, 0, {"Alpha", "Beta", "Stereo Ping-Pong"}, 2, true},
      {"inserted at row 0", "preset-add", true, 3, 0, {"Stereo Ping-Pong", "Alpha", "Beta"}, 0, true},
      {"inserted into an empty bank", "preset-add", true, 2, 0, {"Stereo Ping-Pong"}, 0, true},
      {"updated", "preset-replace", false, 3, 1, {"Alpha", "Beta"}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storeBanks({makeBank("Empty", {}), makeBank("Two", {"5k2w:Alpha", "5k2w:Beta"})});
    CManager m = open("pm");
    answerNames(m, 1);
    m.banks->choose(c.bank);
    m.presets->choose(c.selected);
    sent();
    run(m, c.event, c.insert);
    const Lines lines = sent();
    ASSERT_EQ(lines.size(), 1u);
    int32_t id = -1;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "request-preset %d 0 -1 -1", &id), 1) << lines[0];
    EXPECT_EQ(m.pm->getRequests().count(), 1);
    // The current state comes named after the current program.
    answer(m, id, true, makePreset("5k2w:Stereo Ping-Pong", 7));
    EXPECT_EQ(m.pm->getRequests().count(), 0);
    EXPECT_EQ(m.presets->rows(), c.rows);
    EXPECT_EQ(m.presets->selected(), c.row);
    EXPECT_EQ(m.presets->renameRow(), c.renames ? c.row : -1);
    const CAudioPreset& stored = *m.pm->getUserBanks()[c.bank - 2]->presets[c.row];
    EXPECT_EQ(str(stored.name), "5k2w:" + c.rows[c.row]);
    EXPECT_EQ(storedValue(stored), 7);
    EXPECT_EQ(storedBanks()[c.bank - 2].second.size(), c.rows.size());
    m.pm->destroy();
  }
}

TEST_F(CPresetManagerEditTest, AddAndUpdateWaitForTheFirstRegistryUpdate) {
  storeBanks({makeBank("Two", {"5k2w:Alpha", "5k2w:Beta"})});
  CManager m = open("pm");
  m.banks->choose(2);
  sent();
  run(m, "preset-add");
  run(m, "preset-add", true);
  run(m, "preset-replace");
  EXPECT_EQ(sent(), Lines{});
  answerNames(m);
  m.banks->choose(2);
  run(m, "preset-add");
  EXPECT_EQ(sent().size(), 1u);
  // Not into "Session Bank" or "Factory ROM".
  for (int32_t row : {0, 1}) {
    m.banks->choose(row);
    run(m, "preset-add");
    run(m, "preset-replace");
  }
  EXPECT_EQ(sent(), Lines{});
}

TEST_F(CPresetManagerEditTest, ASessionRenameShowsWhenTheRegistryReportsIt) {
  CManager m = open("pm");
  answerNames(m, 1);
  sent();
  m.presets->typeInto(1, "Wide");
  EXPECT_EQ(sent(), Lines{"rename-preset 1 'Wide'"});
  EXPECT_EQ(m.presets->rows(), (Lines{"Default", "Stereo Ping-Pong", "Slapback"}));
  registry(m, false, {"5k2w:Default", "5k2w:Wide", "5k2w:Slapback"}, 1);
  EXPECT_EQ(m.presets->rows(), (Lines{"Default", "Wide", "Slapback"}));
  // Factory names do not change.
  m.banks->choose(1);
  m.presets->typeInto(0, "Mine");
  EXPECT_EQ(sent(), Lines{});
  EXPECT_EQ(m.presets->rows()[0], "Default");
}

TEST_F(CPresetManagerEditTest, SetAsDefaultStoresThePresetOfAnyBank) {
  storeBanks({makeBank("Mine", {"5k2w:Alpha", "5k2w:Beta"})});
  CManager m = open("pm");
  answerNames(m);
  auto defaultName = [] {
    CByteArray bytes;
    EXPECT_EQ(takeMessage(CAppDataLocal::instance().load(CString("default-preset"), bytes, CAppData::kPresetBlockId,
                                                          true)),
              "");
    CAudioPreset p;
    CMemoryReader reader(bytes.data(), bytes.length());
    EXPECT_EQ(takeMessage(p.load(reader)), "");
    return str(p.name);
  };
  m.banks->choose(1);
  m.presets->choose(3);
  sent();
  EXPECT_EQ(takeMessage(m.pm->runEvent(CString("preset-set-default"))), "");
  const Lines lines = sent();
  ASSERT_EQ(lines.size(), 1u);
  int32_t id = -1;
  ASSERT_EQ(std::sscanf(lines[0].c_str(), "request-preset %d 1 3 -1", &id), 1) << lines[0];
  answer(m, id, true, makePreset("5k2w:Dub Space"));
  EXPECT_EQ(defaultName(), "5k2w:Dub Space");
  m.banks->choose(2);
  m.presets->choose(1);
  EXPECT_EQ(takeMessage(m.pm->runEvent(CString("preset-set-default"))), "");
  EXPECT_EQ(sent(), Lines{}) << "a user preset needs no request";
  EXPECT_EQ(defaultName(), "5k2w:Beta");
}

TEST_F(CPresetManagerEditTest, AnEditInOneManagerShowsInTheOtherAfterItsReload) {
  CManager a = open("a");
  CManager b = open("b");
  run(a, "bank-add");
  EXPECT_EQ(a.banks->rows(), (Lines{"Session Bank", "Factory ROM", "Bank"}));
  EXPECT_EQ(b.banks->rows(), (Lines{"Session Bank", "Factory ROM"})) << "not before the posted reload";
  pump();
  EXPECT_EQ(b.banks->rows(), (Lines{"Session Bank", "Factory ROM", "Bank"}));
  EXPECT_EQ(b.banks->selected(), 0) << "the other manager keeps its selection";
  // The entry: an int32 count and the bank records, nothing else, in one block.
  CByteArray bytes;
  ASSERT_EQ(takeMessage(CAppDataLocal::instance().load(CString("shared-banks"), bytes, CAppData::kListBlockId, true)),
            "");
  EXPECT_EQ(bytes, test::bankEntry({makeBank("Bank", {})}));
}

TEST_F(CPresetManagerEditTest, AnEntryCountingMoreBanksThanItHoldsKeepsTheBanksRead) {
  struct Case {
    const char* what;
    int32_t count;
  };
  for (const Case& c : {Case{"one too many", 3}, Case{"2^31 - 1", 0x7FFFFFFF}}) {
    SCOPED_TRACE(c.what);
    storeBanks({makeBank("A", {"5k2w:a"}), makeBank("B", {})}, c.count);
    test::CLogCapture log;
    CManager m = open("pm");
    EXPECT_EQ(m.banks->rows(), (Lines{"Session Bank", "Factory ROM", "A", "B"}));
    EXPECT_THAT(log.text(), HasSubstr(str(m.pm->getFullName())));
    m.pm->destroy();
  }
}

TEST_F(CPresetManagerEditTest, AFailedStoreWriteStillShowsWhatTheNextEditActsOn) {
  storeBanks({makeBank("A", {}), makeBank("B", {}), makeBank("C", {})});
  CManager m = open("pm");
  const std::string folder = str(CAppDataLocal::instance().getSaveFolder());
  ASSERT_FALSE(folder.empty());
  // Reachable by the unprivileged user.
  const std::string root = gStores->config().substr(0, gStores->config().rfind('/'));
  ASSERT_EQ(folder.rfind(root, 0), 0u) << folder;
  for (size_t at = root.size(); at != std::string::npos; at = folder.find('/', at + 1))
    ASSERT_EQ(chmod(folder.substr(0, at).c_str(), 0755), 0) << folder.substr(0, at);
  {
    test::CLogCapture log;
    test::CReadOnlyFolder readOnly(folder);
    m.banks->choose(3);
    EXPECT_EQ(takeMessage(m.pm->runEvent(CString("bank-delete"))), "");
    EXPECT_EQ(m.banks->rows(), (Lines{"Session Bank", "Factory ROM", "A", "C"}));
    EXPECT_EQ(m.banks->selected(), 3);
    EXPECT_EQ(takeMessage(m.pm->runEvent(CString("bank-delete"))), "");
    EXPECT_EQ(m.banks->rows(), (Lines{"Session Bank", "Factory ROM", "A"}));
  }
  EXPECT_EQ(storedBanks(), (Banks{{"A", {}}, {"B", {}}, {"C", {}}})) << "nothing was written";
}

TEST_F(CPresetManagerEditTest, WithoutABankListThePresetListIsTheFirstUserBank) {
  storeBanks({makeBank("A", {"5k2w:a", "5k2w:b"}), makeBank("B", {"5k2w:x"})});
  CManager m = open("pm", {{"bank-list-path", "nowhere"}});
  EXPECT_EQ(m.pm->getBankList(), nullptr);
  answerNames(m);
  EXPECT_EQ(m.presets->rows(), (Lines{"a", "b"}));
  run(m, "bank-add");
  run(m, "bank-add", true);
  EXPECT_EQ(takeMessage(m.pm->runEvent(CString("bank-delete"))), "");
  EXPECT_EQ(storedBanks().size(), 2u) << "no bank edits";
  EXPECT_THAT(disabledButtons(m), testing::Contains("preset load")) << "no row is ever marked";
  m.presets->choose(1);
  EXPECT_EQ(takeMessage(m.pm->runEvent(CString("preset-delete"))), "");
  EXPECT_EQ(storedBanks(), (Banks{{"A", {"5k2w:a"}}, {"B", {"5k2w:x"}}}));
  m.pm->destroy();

  // Into an empty store the first preset makes the unnamed first bank.
  storeBanks({});
  CManager fresh = open("pm2", {{"bank-list-path", "nowhere"}});
  answerNames(fresh, 1);
  sent();
  run(fresh, "preset-add");
  const Lines lines = sent();
  ASSERT_EQ(lines.size(), 1u);
  int32_t id = -1;
  ASSERT_EQ(std::sscanf(lines[0].c_str(), "request-preset %d 0 -1 -1", &id), 1) << lines[0];
  answer(fresh, id, true, makePreset("5k2w:Stereo Ping-Pong"));
  EXPECT_EQ(fresh.presets->rows(), Lines{"Stereo Ping-Pong"});
  EXPECT_EQ(storedBanks(), (Banks{{"", {"5k2w:Stereo Ping-Pong"}}}));
}

} // namespace
} // namespace orv

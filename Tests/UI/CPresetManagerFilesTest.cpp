// Preset and bank files of the preset manager through a scripted file
// dialog: the proposed names, the blocks written and read, the registry-id
// check, saves that wait for the audio side, and the error windows.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "Audio/CAudioPresetBlock.h"
#include "Support/CEventProbe.h"
#include "Support/CScratchFolder.h"
#include "Support/CScratchStores.h"
#include "UI/CFileDialog.h"
#include "UI/CFileDialogState.h"
#include "UI/PresetManagerTestSupport.h"

namespace orv {
namespace {

using test::CPresetManagerFixture;
using test::Lines;
using test::makeBank;
using test::makePreset;
using test::str;
using test::takeMessage;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("presetfiles"));

// The chooser: answers with the next path (empty: a cancel) and keeps the
// proposed names.
struct CChooser {
  std::vector<std::string> answers;
  size_t next = 0;
  Lines names;
  static bool answer(void* context, const CFileDialogEntry& entry, const std::string& startFolder,
                     CStringArray& paths) {
    (void)startFolder;
    auto* self = static_cast<CChooser*>(context);
    self->names.push_back(str(entry.request.name));
    const std::string path = self->next < self->answers.size() ? self->answers[self->next] : std::string();
    ++self->next;
    if (path.empty())
      return false;
    paths.add(CString(path.c_str()));
    return true;
  }
};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The record inside a file that holds exactly one block of the id.
std::optional<CByteArray> onlyBlock(const std::string& path, uint32_t id) {
  const std::string bytes = readAll(path);
  CMemoryReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
  CAudioPresetBlock block(id);
  if (CError* err = block.read(reader)) {
    ADD_FAILURE() << takeMessage(err);
    return std::nullopt;
  }
  int64_t at = 0;
  EXPECT_EQ(takeMessage(reader.getPosition(&at)), "");
  EXPECT_EQ(at, int64_t(bytes.size())) << "nothing after the block";
  return block.record;
}

template <class T>
CByteArray recordOf(const T& thing) {
  CWriteSeqBuffer buffer;
  EXPECT_EQ(takeMessage(thing.save(buffer)), "");
  CByteArray bytes;
  buffer.getData(bytes);
  return bytes;
}

class CPresetManagerFilesTest : public CPresetManagerFixture {
protected:
  void SetUp() override {
    CPresetManagerFixture::SetUp();
    plat::CMainLoop::instance().reset();
    CFileDialog::setScriptedChooser(&CChooser::answer, &chooser);
    probe = tree->add<test::CEventProbe>(tree->ui, "test:event-probe", "probe");
    dir = folder.path + "/";
  }
  void TearDown() override {
    CFileDialog::setScriptedChooser(nullptr, nullptr);
    settle();
    tree.reset();
    plat::CMainLoop::instance().reset();
    CPresetManagerFixture::TearDown();
  }
  // A manager whose five error commands ping the probe with their name.
  CManager openWithErrors(const char* name, const test::CViewTestTree::Attrs& attrs = {}) {
    CManager m = open(name, attrs);
    for (const char* event :
         {"error-bank-load", "error-bank-save", "error-preset-load", "error-preset-save", "error-preset-type"}) {
      const std::string cmd = std::string("cmd-") + event;
      CObject* c = tree->addObject(m.pm, "ui:view-command", cmd.c_str(),
                                   {{"on-event", event}, {"run-event", "ping"}, {"run-event-target", "ui.probe"},
                                    {"run-event-params", ".params"}});
      EXPECT_NE(c, nullptr) << event;
      CObject* params = tree->addObject(c, "core:object", "params");
      tree->addObject(params, "core:object", "p", {{"attr", "error"}, {"value", event}});
    }
    return m;
  }
  // Loop turns until the dialogs are closed.
  static void settle() {
    plat::CMainLoop& loop = plat::CMainLoop::instance();
    for (int i = 0; i < 200; ++i) {
      loop.runPending();
      loop.advance(10);
      CFileDialogState& s = CFileDialog::state();
      std::lock_guard<plat::CRecursiveMutex> guard(s.lock);
      if (s.dialogs.count() == 0 && loop.pendingCount() == 0)
        return;
    }
    ADD_FAILURE() << "a dialog stayed open";
  }
  // The button's event, then the dialog answered with path.
  void fileEvent(const CManager& m, const char* event, const std::string& path) {
    chooser.answers.push_back(path);
    EXPECT_EQ(takeMessage(m.pm->runEvent(CString(event))), "") << event;
    settle();
  }
  Lines errors() {
    Lines out;
    out.swap(probe->lines);
    return out;
  }
  int32_t requestIdSent() {
    const Lines lines = sent();
    int32_t id = -1;
    EXPECT_EQ(lines.size(), 1u);
    if (!lines.empty())
      EXPECT_EQ(std::sscanf(lines[0].c_str(), "%*s %d", &id), 1) << lines[0];
    return id;
  }

  CChooser chooser;
  test::CEventProbe* probe = nullptr;
  test::CScratchFolder folder{"presetfiles-out"};
  std::string dir;
};

TEST_F(CPresetManagerFilesTest, ASavedUserBankLoadsBackAsAnIdenticalBank) {
  const CAudioPresetBank bank = makeBank("Bank", {"5k2w:Alpha", "5k2w:Beta"});
  storeBanks({bank});
  CManager m = openWithErrors("pm");
  answerNames(m);
  m.banks->choose(2);
  fileEvent(m, "bank-save", dir + "mine");
  EXPECT_EQ(chooser.names, Lines{"TandemEcho_Bank"});
  const std::optional<CByteArray> record = onlyBlock(dir + "mine.cbf", CAudioPresetBank::kBlockId);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(*record, recordOf(bank));
  struct Case {
    int32_t selected;
    Lines rows;
    int32_t row;
  };
  for (const Case& c : {Case{2, {"Session Bank", "Factory ROM", "Bank", "Bank"}, 3},
                        Case{0, {"Session Bank", "Factory ROM", "Bank", "Bank", "Bank"}, 2}}) {
    SCOPED_TRACE(c.selected);
    m.banks->choose(c.selected);
    fileEvent(m, "bank-load", dir + "mine.cbf");
    EXPECT_EQ(m.banks->rows(), c.rows);
    EXPECT_EQ(m.banks->selected(), c.row);
    EXPECT_EQ(recordOf(*m.pm->getUserBanks()[c.row - 2]), recordOf(bank));
  }
  EXPECT_EQ(errors(), Lines{});
}

TEST_F(CPresetManagerFilesTest, FilesOfAnotherProductOrUnreadableFilesAreRefused) {
  CAudioPresetBank foreign = makeBank("Foreign", {"5k2w:a", "5k2w:b", "9zz9:c"});
  ASSERT_EQ(takeMessage(foreign.saveFile(CString((dir + "foreign.cbf").c_str()))), "");
  ASSERT_EQ(takeMessage(makePreset("9zz9:Old").saveFile(CString((dir + "old.cpf").c_str()))), "");
  writeAll(dir + "garbage.cbf", "not a block at all");
  // A record claiming 2^31 - 1 presets in a few bytes.
  {
    CWriteSeqBuffer buffer;
    ASSERT_EQ(takeMessage(buffer.writeString(CString("Huge"))), "");
    const int32_t count = 0x7FFFFFFF;
    ASSERT_EQ(takeMessage(buffer.write(&count, 4)), "");
    CAudioPresetBlock block(CAudioPresetBank::kBlockId);
    buffer.getData(block.record);
    ASSERT_EQ(takeMessage(block.saveFile(CString((dir + "huge.cbf").c_str()))), "");
  }
  CManager m = openWithErrors("pm");
  answerNames(m);
  m.banks->choose(0);
  for (const char* name : {"foreign.cbf", "garbage.cbf", "huge.cbf", "missing.cbf"}) {
    SCOPED_TRACE(name);
    fileEvent(m, "bank-load", dir + name);
    EXPECT_EQ(errors(), Lines{"ping error=error-bank-load"});
    EXPECT_TRUE(m.pm->getUserBanks().isEmpty());
  }
  fileEvent(m, "preset-load", dir + "old.cpf");
  EXPECT_EQ(errors(), Lines{"ping error=error-preset-load"});
  fileEvent(m, "preset-load", dir + "garbage.cbf");
  EXPECT_EQ(errors(), Lines{"ping error=error-preset-load"});
  // A cancel does nothing.
  fileEvent(m, "bank-load", "");
  EXPECT_EQ(errors(), Lines{});
}

TEST_F(CPresetManagerFilesTest, APresetOfTheCompatibleIdLoadsUnderTheCurrentId) {
  ASSERT_EQ(takeMessage(makePreset("9zz9:Old", 4).saveFile(CString((dir + "old.cpf").c_str()))), "");
  storeBanks({makeBank("Empty", {}), makeBank("Two", {"5k2w:a", "5k2w:b"})});
  CManager m = openWithErrors("pm", {{"preset-id-compat", "9zz9"}});
  answerNames(m);
  struct Case {
    int32_t bank;
    int32_t selected;
    Lines rows;
    int32_t row;
  };
  for (const Case& c : {Case{2, 0, {"Old"}, 0}, Case{3, 0, {"a", "Old", "b"}, 1}}) {
    SCOPED_TRACE(c.bank);
    m.banks->choose(c.bank);
    m.presets->choose(c.selected);
    fileEvent(m, "preset-load", dir + "old.cpf");
    EXPECT_EQ(m.presets->rows(), c.rows);
    EXPECT_EQ(m.presets->selected(), c.row);
    EXPECT_EQ(str(m.pm->getUserBanks()[c.bank - 2]->presets[c.row]->name), "5k2w:Old");
  }
  EXPECT_EQ(errors(), Lines{});
}

TEST_F(CPresetManagerFilesTest, APresetFileGoesIntoTheCurrentProgramUnlessTheAudioSideRefusesIt) {
  ASSERT_EQ(takeMessage(makePreset("5k2w:Loud", 9).saveFile(CString((dir + "loud.cpf").c_str()))), "");
  CManager m = openWithErrors("pm");
  answerNames(m, 1);
  m.presets->choose(1);
  sent();
  fileEvent(m, "preset-load", dir + "loud.cpf");
  EXPECT_EQ(sent(), Lines{"activate-preset -1 '5k2w:Loud'"});
  EXPECT_EQ(errors(), Lines{});
  connector->refuseActivate = true;
  fileEvent(m, "preset-load", dir + "loud.cpf");
  EXPECT_EQ(sent(), Lines{"activate-preset -1 '5k2w:Loud'"});
  EXPECT_EQ(errors(), Lines{"ping error=error-preset-type"});
  // Nothing goes into "Factory ROM".
  m.banks->choose(1);
  fileEvent(m, "preset-load", dir + "loud.cpf");
  EXPECT_EQ(sent(), Lines{});
}

TEST_F(CPresetManagerFilesTest, SessionAndFactoryDataIsWrittenWhenItArrives) {
  CManager m = openWithErrors("pm");
  answerNames(m);
  m.banks->choose(1);
  sent();
  fileEvent(m, "bank-save", dir + "factory");
  EXPECT_EQ(chooser.names, Lines{"TandemEcho_Factory ROM"});
  const int32_t bankId = requestIdSent();
  EXPECT_FALSE(std::ifstream(dir + "factory.cbf").good()) << "not before the bank arrives";
  CAudioPresetBank factory = makeBank("Factory ROM", {});
  for (int i = 0; i < 11; ++i)
    factory.presets.appendCopy(makePreset("5k2w:F" + std::to_string(i), uint8_t(i)));
  answer(m, bankId, false, factory);
  const std::optional<CByteArray> bankRecord = onlyBlock(dir + "factory.cbf", CAudioPresetBank::kBlockId);
  ASSERT_TRUE(bankRecord.has_value());
  EXPECT_EQ(*bankRecord, recordOf(factory));
  m.presets->choose(2);
  fileEvent(m, "preset-save", dir + "slap");
  EXPECT_EQ(chooser.names.back(), "TandemEcho_Slapback");
  const int32_t presetId = requestIdSent();
  const CAudioPreset slap = makePreset("5k2w:Slapback", 3);
  answer(m, presetId, true, slap);
  const std::optional<CByteArray> presetRecord = onlyBlock(dir + "slap.cpf", CAudioPreset::kBlockId);
  ASSERT_TRUE(presetRecord.has_value());
  EXPECT_EQ(*presetRecord, recordOf(slap));
  EXPECT_EQ(m.pm->getRequests().count(), 0);
  EXPECT_EQ(errors(), Lines{});
}

TEST_F(CPresetManagerFilesTest, FailedWritesShowTheErrorAndKeepTheOldFile) {
  storeBanks({makeBank("Bank", {"5k2w:Alpha"})});
  CManager m = openWithErrors("pm");
  answerNames(m);
  const std::string sub = dir + "locked/";
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  writeAll(sub + "old.cbf", "previous bytes");
  ASSERT_EQ(chmod(folder.path.c_str(), 0755), 0);
  {
    test::CReadOnlyFolder readOnly(sub);
    // A user bank: at once.
    m.banks->choose(2);
    fileEvent(m, "bank-save", sub + "old.cbf");
    EXPECT_EQ(errors(), Lines{"ping error=error-bank-save"});
    // The session bank: when its data arrives; the request stays.
    m.banks->choose(0);
    sent();
    fileEvent(m, "bank-save", sub + "old.cbf");
    const int32_t id = requestIdSent();
    EXPECT_EQ(errors(), Lines{});
    answer(m, id, false, makeBank("Session Bank", {"5k2w:Default"}));
    EXPECT_EQ(errors(), Lines{"ping error=error-bank-save"});
    EXPECT_EQ(m.pm->getRequests().count(), 1);
    fileEvent(m, "preset-save", sub + "p.cpf");
    const int32_t presetId = requestIdSent();
    answer(m, presetId, true, makePreset("5k2w:Default"));
    EXPECT_EQ(errors(), Lines{"ping error=error-preset-save"});
    EXPECT_EQ(m.pm->getRequests().count(), 2);
  }
  EXPECT_EQ(readAll(sub + "old.cbf"), "previous bytes");
  // An answer carrying an error drops its request and tells the user.
  m.banks->choose(0);
  fileEvent(m, "bank-save", dir + "later.cbf");
  const int32_t id = requestIdSent();
  answerFailure(m, id, false);
  EXPECT_EQ(errors(), Lines{"ping error=error-bank-save"});
  EXPECT_EQ(m.pm->getRequests().count(), 2);
  EXPECT_FALSE(std::ifstream(dir + "later.cbf").good());
}

} // namespace
} // namespace orv

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetArray.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CAudioPresetBankList.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CByteArray.h"
#include "Core/CDataSet.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CWriteSeqBuffer.h"
#include "Support/CFileSizeLimit.h"
#include "Support/CScratchFolder.h"
#include "Support/TestFiles.h"
#include "Support/TestText.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

CAudioPreset* addPreset(CAudioPresetBank& bank, const char* name, const char* value = "v") {
  CAudioPreset* p = bank.presets.addNew();
  p->name = name;
  p->setEntry("key", bytesOf(value));
  return p;
}

std::vector<std::string> namesOf(const CAudioPresetArray& presets) {
  std::vector<std::string> names;
  for (const CAudioPreset* p : presets)
    names.push_back(p ? narrow(p->name) : "<null>");
  return names;
}

std::string valueOf(const CAudioPreset* p) {
  const CByteArray* blob = p->findEntry(CString("key"));
  return blob ? std::string(reinterpret_cast<const char*>(blob->data()), size_t(blob->length())) : "<none>";
}

// A bank of two presets, to see that failed reads change nothing.
CAudioPresetBank heldBank() {
  CAudioPresetBank bank;
  bank.name = "Held";
  addPreset(bank, "5k2w:One", "1");
  addPreset(bank, "5k2w:Two", std::string(90, '2').c_str());
  return bank;
}

Bytes presetRecord(const char* name, const char* key, const Bytes& blob) {
  return CRecord().str(name).i32(1).str(key).blob(blob).bytes;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& b : parts)
    all.insert(all.end(), b.begin(), b.end());
  return all;
}

template <class T>
Bytes blockOf(const T& thing) {
  CWriteSeqBuffer out;
  EXPECT_EQ(takeMessage(thing.saveBlock(out)), "");
  CByteArray a;
  out.getData(a);
  return Bytes(a.data(), a.data() + a.length());
}

} // namespace

// --- records

TEST(CAudioPresetBankTest, RecordHoldsNameCountAndPresetsInOrder) {
  CAudioPresetBank bank;
  bank.name = "Bank";
  addPreset(bank, "5k2w:b", "B");
  addPreset(bank, "5k2w:a", "A");
  const Bytes expected = concat({CRecord().str("Bank").i32(2).bytes, presetRecord("5k2w:b", "key", {'B'}),
                                 presetRecord("5k2w:a", "key", {'A'})});
  EXPECT_EQ(saveBytes(bank), expected);

  CAudioPresetBank back = heldBank();
  addPreset(back, "5k2w:Three");
  ASSERT_EQ(takeMessage(loadFrom(back, expected)), "");
  EXPECT_EQ(narrow(back.name), "Bank");
  EXPECT_THAT(namesOf(back.presets), ElementsAre("5k2w:b", "5k2w:a"));
  EXPECT_EQ(valueOf(back.presets[1]), "A");
  EXPECT_EQ(saveBytes(back), expected);
}

TEST(CAudioPresetBankTest, CountsBelowOneEmptyTheBankAndKeepTheNameRead) {
  for (const int32_t count : {0, -1, INT32_MIN}) {
    SCOPED_TRACE(count);
    CAudioPresetBank bank = heldBank();
    ASSERT_EQ(takeMessage(loadFrom(bank, CRecord().str("Empty").i32(count).bytes)), "");
    EXPECT_EQ(narrow(bank.name), "Empty");
    EXPECT_EQ(bank.presets.count(), 0);
    EXPECT_EQ(saveBytes(bank), CRecord().str("Empty").i32(0).bytes);
  }
}

struct DamagedCase {
  const char* name;
  Bytes record;
  const char* message;
  bool insidePreset;
};

TEST(CAudioPresetBankTest, DamagedRecordsFailWithoutChangesOrLargeAllocations) {
  const std::vector<DamagedCase> cases = {
      {"count 2^31-1", CRecord().str("B").i32(INT32_MAX).bytes, "Preset count 2147483647 cannot come from the 0",
       false},
      {"count 2^30 over one preset", concat({CRecord().str("B").i32(1 << 30).bytes, presetRecord("p", "k", {1})}),
       "Preset count 1073741824 cannot come from the 19 bytes left.", false},
      {"name past the end", CRecord().i32(5000).bytes, "Premature end of memory resource", false},
      {"preset count 2^31-1", concat({CRecord().str("B").i32(1).str("p").i32(INT32_MAX).bytes}),
       "Entry count 2147483647 cannot come from the 0 bytes left.", true},
      {"second preset's key past the end",
       concat({CRecord().str("B").i32(2).bytes, presetRecord("p", "k", {1}),
               CRecord().str("q").i32(1).i32(900).i32(0).i32(0).bytes}),
       "Premature end of memory resource", true},
      {"blob past the end", concat({CRecord().str("B").i32(1).str("p").i32(1).str("k").i32(77).bytes}),
       "Blob length 77 exceeds the 0 bytes left in the stream.", true},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    CAudioPresetBank bank = heldBank();
    const Bytes before = saveBytes(bank);
    CAllocationWatch watch;
    CMemoryReader r(c.record.data(), int32_t(c.record.size()));
    const std::vector<std::string> lines = errorLines(bank.load(r));
    EXPECT_LT(watch.largestBytes(), kSmallAllocation);
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines[0], HasSubstr(c.message));
    EXPECT_EQ(lines.back().rfind("Sources/Audio/CAudioPresetBank( ", 0), 0u);
    const bool presetLine = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                              return l.rfind("Sources/Audio/CAudioPreset( ", 0) == 0;
                            }) > 0;
    EXPECT_EQ(presetLine, c.insidePreset);
    EXPECT_EQ(saveBytes(bank), before);
  }
}

TEST(CAudioPresetBankTest, EveryTruncationFailsAndHugeCountsOnPlainStreamsCostOnlyTheData) {
  const Bytes record = saveBytes(heldBank());
  for (size_t n = 0; n < record.size(); ++n) {
    CAudioPresetBank bank;
    bank.name = "Kept";
    const Bytes cut(record.begin(), record.begin() + std::ptrdiff_t(n));
    EXPECT_NE(takeMessage(loadFrom(bank, cut)), "") << n;
    EXPECT_EQ(saveBytes(bank), CRecord().str("Kept").i32(0).bytes) << n;
  }

  CAudioPresetBank bank = heldBank();
  expectPlainInputEnds(bank, concat({CRecord().str("B").i32(INT32_MAX).bytes, presetRecord("p", "k", {1})}));
}

// --- copies, arrays and sorting

TEST(CAudioPresetBankTest, ArrayOperationsCopyAndOwnPresets) {
  CAudioPresetBank source = heldBank();
  CAudioPresetArray array;
  array.addNew()->name = "old";
  array.assign(source.presets);
  EXPECT_THAT(namesOf(array), ElementsAre("5k2w:One", "5k2w:Two"));
  EXPECT_NE(array[0], source.presets[0]);
  array.assign(array);
  EXPECT_THAT(namesOf(array), ElementsAre("5k2w:One", "5k2w:Two"));

  CAudioPreset* copy = array.appendCopy(*source.presets[0]);
  EXPECT_NE(copy, source.presets[0]);
  EXPECT_EQ(array[2], copy);
  source.presets[0]->setEntry("key", bytesOf("changed"));
  EXPECT_EQ(valueOf(copy), "1");
  EXPECT_EQ(valueOf(array[0]), "1");

  array.resize(5);
  ASSERT_EQ(array.count(), 5);
  EXPECT_TRUE(array[4]->name.isEmpty());
  EXPECT_TRUE(array[4]->entries.isEmpty());
  array.resize(1);
  EXPECT_THAT(namesOf(array), ElementsAre("5k2w:One"));
  array.resize(-3);
  EXPECT_EQ(array.count(), 0);

  // Copying a bank is its name plus copies of its presets.
  CAudioPresetBank bank = heldBank();
  CAudioPresetBank other(bank);
  bank.name = "renamed";
  bank.presets[1]->name = "renamed";
  EXPECT_EQ(narrow(other.name), "Held");
  EXPECT_THAT(namesOf(other.presets), ElementsAre("5k2w:One", "5k2w:Two"));
}

TEST(CAudioPresetBankTest, SortFoldsAsciiCaseKeepsEqualNamesInOrderAndLeavesTheSource) {
  CAudioPresetBank bank;
  bank.name = "Mixed";
  addPreset(bank, "5k2w:b");
  addPreset(bank, "5k2w:A");
  addPreset(bank, "5k2w:c");
  addPreset(bank, "KTIO:a", "first");
  addPreset(bank, "5k2w:B", "second b");
  addPreset(bank, "5k2w:\xC4", "above ASCII");
  CAudioPresetBank sorted;
  sorted.name = "Old";
  addPreset(sorted, "stale");
  bank.sort(sorted);
  EXPECT_EQ(narrow(sorted.name), "Mixed");
  EXPECT_THAT(namesOf(sorted.presets),
              ElementsAre("5k2w:A", "5k2w:b", "5k2w:B", "5k2w:c", "5k2w:\xC4", "KTIO:a"));
  EXPECT_EQ(valueOf(sorted.presets[2]), "second b");
  EXPECT_THAT(namesOf(bank.presets), ElementsAre("5k2w:b", "5k2w:A", "5k2w:c", "KTIO:a", "5k2w:B", "5k2w:\xC4"));
  for (int32_t i = 0; i < sorted.presets.count(); ++i)
    for (const CAudioPreset* p : bank.presets)
      EXPECT_NE(sorted.presets[i], p);

  // Into itself.
  bank.sort(bank);
  EXPECT_THAT(namesOf(bank.presets), ElementsAre("5k2w:A", "5k2w:b", "5k2w:B", "5k2w:c", "5k2w:\xC4", "KTIO:a"));
}

TEST(CAudioPresetBankTest, BankIsCompatibleWhenEveryPresetIs) {
  CAudioPresetBank bank = heldBank();
  EXPECT_TRUE(bank.isCompatibleWith(CString("5k2w")));
  EXPECT_FALSE(bank.isCompatibleWith(CString("KTIO")));
  addPreset(bank, "KTIO:Stereo");
  EXPECT_FALSE(bank.isCompatibleWith(CString("5k2w")));
  EXPECT_TRUE(CAudioPresetBank().isCompatibleWith(CString("any")));
}

// --- bank lists

TEST(CAudioPresetBankTest, BankListRecordAndBlock) {
  CAudioPresetBankList list;
  list.banks.add(newOwned<CAudioPresetBank>(heldBank()));
  list.banks.addNew()->name = "Empty";
  const Bytes expected = concat({CRecord().i32(2).bytes, saveBytes(heldBank()), CRecord().str("Empty").i32(0).bytes});
  EXPECT_EQ(saveBytes(list), expected);

  const Bytes block = blockOf(list);
  EXPECT_THAT(Bytes(block.begin(), block.begin() + 4), ElementsAre('a', 'l', 's', 't'));
  CAudioPresetBankList back;
  CMemoryReader r(block.data(), int32_t(block.size()));
  ASSERT_EQ(takeMessage(back.loadBlock(r)), "");
  EXPECT_EQ(saveBytes(back), expected);

  // Damage leaves the list as it was.
  for (const Bytes& damaged : {CRecord().i32(INT32_MAX).bytes, concat({CRecord().i32(3).bytes, saveBytes(heldBank())}),
                               Bytes{1, 0}}) {
    CAllocationWatch watch;
    EXPECT_NE(takeMessage(loadFrom(back, damaged)), "");
    EXPECT_LT(watch.largestBytes(), kSmallAllocation);
    EXPECT_EQ(saveBytes(back), expected);
  }
  ASSERT_EQ(takeMessage(loadFrom(back, CRecord().i32(-4).bytes)), "");
  EXPECT_EQ(back.banks.count(), 0);

  // A bank block is not a list block.
  const Bytes bankBlock = blockOf(heldBank());
  CMemoryReader wrong(bankBlock.data(), int32_t(bankBlock.size()));
  EXPECT_EQ(takeMessage(back.loadBlock(wrong)),
            "Invalid ID encountered when reading compressed data (expected 1953721441, read 1802396257).");
}

// --- files

class CAudioPresetBankFileTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_FALSE(folder.empty()); }

  std::vector<std::string> files() const { return test::filesIn(folder); }
  // A block of the id around record.
  Bytes blockAround(const Bytes& record, const char* id) const {
    CWriteSeqBuffer out;
    CByteArray content;
    content.assign(record.data(), int32_t(record.size()));
    EXPECT_EQ(takeMessage(out.writeCompressedData(content, CDataSet::makeTypeId(id[0], id[1], id[2], id[3]))), "");
    CByteArray a;
    out.getData(a);
    return Bytes(a.data(), a.data() + a.length());
  }

  test::CScratchFolder scratch{"bank"};
  const std::string folder = scratch.path;
};

TEST_F(CAudioPresetBankFileTest, SavesLoadsAndRefusesDamagedFiles) {
  const std::string path = folder + "/b.cbf";
  ASSERT_EQ(takeMessage(heldBank().saveFile(CString(path.c_str()))), "");
  CAudioPresetBank loaded;
  ASSERT_EQ(takeMessage(loaded.loadFile(CString(path.c_str()))), "");
  EXPECT_EQ(saveBytes(loaded), saveBytes(heldBank()));

  CAudioPresetBankList list;
  list.banks.add(newOwned<CAudioPresetBank>(heldBank()));
  const std::string listPath = folder + "/l.alst";
  ASSERT_EQ(takeMessage(list.saveFile(CString(listPath.c_str()))), "");
  CAudioPresetBankList listBack;
  ASSERT_EQ(takeMessage(listBack.loadFile(CString(listPath.c_str()))), "");
  EXPECT_EQ(saveBytes(listBack), saveBytes(list));

  const Bytes good = blockAround(saveBytes(heldBank()), "abnk");
  Bytes badHead = good;
  badHead[5] ^= 1;
  const struct {
    const char* name;
    Bytes file;
    const char* message;
  } cases[] = {
      {"count 2^31-1", blockAround(CRecord().str("B").i32(INT32_MAX).bytes, "abnk"), "Preset count 2147483647"},
      {"entry count 2^31-1", blockAround(CRecord().str("B").i32(1).str("p").i32(INT32_MAX).bytes, "abnk"),
       "Entry count 2147483647"},
      {"string past the end", blockAround(CRecord().str("B").i32(1).i32(40000).i32(0).bytes, "abnk"),
       "Premature end of memory resource"},
      {"truncated block", Bytes(good.begin(), good.end() - 20), ""},
      {"block head only", Bytes(good.begin(), good.begin() + 12), ""},
      {"damaged head", badHead, "Invalid CRC encountered when reading compressed data"},
      {"preset block", blockAround(saveBytes(heldBank()), "aprs"),
       "Invalid ID encountered when reading compressed data (expected 1802396257, read 1936879713)."},
      {"empty file", Bytes{}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string damaged = folder + "/damaged.cbf";
    writeContent(damaged, c.file);
    CAudioPresetBank bank = heldBank();
    CAllocationWatch watch;
    const std::string message = takeMessage(bank.loadFile(CString(damaged.c_str())));
    EXPECT_LT(watch.largestBytes(), kSmallAllocation);
    EXPECT_NE(message, "");
    EXPECT_THAT(message, HasSubstr(c.message));
    EXPECT_EQ(saveBytes(bank), saveBytes(heldBank()));
  }
}

TEST_F(CAudioPresetBankFileTest, FailedSaveLeavesTheOldFile) {
  const std::string path = folder + "/b.cbf";
  ASSERT_EQ(takeMessage(heldBank().saveFile(CString(path.c_str()))), "");
  const std::string old = contentOf(path);

  CAudioPresetBank big;
  big.name = "big";
  for (int i = 0; i < 4; ++i) {
    const Bytes noise = pseudoRandom(64 * 1024, uint32_t(i + 1));
    CByteArray blob;
    blob.assign(noise.data(), int32_t(noise.size()));
    CAudioPreset* p = big.presets.addNew();
    p->name = "noise";
    p->setEntry("k", blob);
  }
  std::string message;
  {
    const CFileSizeLimit limit(16 * 1024);
    ASSERT_TRUE(limit.active());
    message = takeMessage(big.saveFile(CString(path.c_str())));
  }

  EXPECT_NE(message, "");
  EXPECT_EQ(contentOf(path), old);
  EXPECT_THAT(files(), ElementsAre("b.cbf"));
}

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zlib.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CByteArray.h"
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
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

constexpr CAudioParamFormat kFloat1{1, CAudioParamFormat::kFloat, false, false};

// A parameter blob: the definition's name, then a numeric storage record.
CByteArray numberBlob(const std::vector<std::vector<double>>& groups, const CAudioParamFormat& format = kFloat1,
                      const char* definition = "audio.modMain.io-params.x") {
  CAudioParamStorage s;
  s.setFormat(format);
  setGroups(s, groups);
  CWriteSeqBuffer out;
  EXPECT_EQ(takeMessage(out.writeString(CString(definition))), "");
  EXPECT_EQ(takeMessage(s.save(out)), "");
  CByteArray a;
  out.getData(a);
  return a;
}

std::vector<std::string> keysOf(const CAudioPreset& p) {
  std::vector<std::string> keys;
  for (const auto& node : p.entries)
    keys.push_back(narrow(node.key));
  return keys;
}

std::string blobText(const CAudioPreset& p, const char* key) {
  const CByteArray* blob = p.findEntry(CString(key));
  return blob ? std::string(reinterpret_cast<const char*>(blob->data()), size_t(blob->length())) : "<none>";
}

// A preset with two entries, to see that failed reads change nothing.
CAudioPreset heldPreset() {
  CAudioPreset p;
  p.name = "5k2w:Held";
  p.setEntry("a", bytesOf("first"));
  p.setEntry("b", bytesOf(std::string(100, 'x')));
  return p;
}

} // namespace

// --- records

TEST(CAudioPresetTest, WritesEntriesInByteOrderOfKeysAndReadsThemBack) {
  CAudioPreset p;
  p.name = "5k2w:Default";
  p.setEntry("modTandemEcho.bpm", bytesOf("B"));
  p.setEntry("io-params.grouping", bytesOf("G"));
  p.setEntry("gain", bytesOf("lower"));
  p.setEntry("Gain", bytesOf("upper"));
  p.setEntry("preset-name", bytesOf(std::string(200, 'n')));

  const Bytes expected = CRecord()
                             .str("5k2w:Default")
                             .i32(5)
                             .str("Gain").blob({'u', 'p', 'p', 'e', 'r'})
                             .str("gain").blob({'l', 'o', 'w', 'e', 'r'})
                             .str("io-params.grouping").blob({'G'})
                             .str("modTandemEcho.bpm").blob({'B'})
                             .str("preset-name").blob(Bytes(200, 'n'))
                             .bytes;
  EXPECT_EQ(saveBytes(p), expected);

  CAudioPreset back;
  ASSERT_EQ(takeMessage(loadFrom(back, expected)), "");
  EXPECT_EQ(narrow(back.name), "5k2w:Default");
  EXPECT_THAT(keysOf(back), ElementsAre("Gain", "gain", "io-params.grouping", "modTandemEcho.bpm", "preset-name"));
  EXPECT_EQ(blobText(back, "gain"), "lower");
  EXPECT_EQ(blobText(back, "Gain"), "upper");
  EXPECT_EQ(saveBytes(back), expected);
}

TEST(CAudioPresetTest, CountsBelowOneGiveTheNameOnly) {
  for (const int32_t count : {0, -1, INT32_MIN}) {
    SCOPED_TRACE(count);
    CAudioPreset p = heldPreset();
    // Bytes after the record are not read.
    const Bytes record = CRecord().str("5k2w:Empty").i32(count).str("junk").bytes;
    ASSERT_EQ(takeMessage(loadFrom(p, record)), "");
    EXPECT_EQ(narrow(p.name), "5k2w:Empty");
    EXPECT_TRUE(p.entries.isEmpty());
    EXPECT_EQ(saveBytes(p), CRecord().str("5k2w:Empty").i32(0).bytes);
  }
}

TEST(CAudioPresetTest, KeyListedTwiceKeepsTheLaterBlob) {
  const Bytes record = CRecord()
                           .str("p")
                           .i32(3)
                           .str("k").blob({'1'})
                           .str("other").blob({'o'})
                           .str("k").blob({'2', '2'})
                           .bytes;
  CAudioPreset p;
  ASSERT_EQ(takeMessage(loadFrom(p, record)), "");
  EXPECT_THAT(keysOf(p), ElementsAre("k", "other"));
  EXPECT_EQ(blobText(p, "k"), "22");
  EXPECT_EQ(saveBytes(p), CRecord().str("p").i32(2).str("k").blob({'2', '2'}).str("other").blob({'o'}).bytes);
}

TEST(CAudioPresetTest, CopiesShareNothing) {
  CAudioPreset original = heldPreset();
  CAudioPreset copy(original);
  CAudioPreset assigned;
  assigned = original;
  original.name = "changed";
  original.setEntry("a", bytesOf("other"));
  original.entries.findOrInsert(CString("b"))->value[0] = 'y';
  original.setEntry("c", bytesOf("new"));
  for (const CAudioPreset* p : {&copy, &assigned}) {
    EXPECT_EQ(narrow(p->name), "5k2w:Held");
    EXPECT_THAT(keysOf(*p), ElementsAre("a", "b"));
    EXPECT_EQ(blobText(*p, "a"), "first");
    EXPECT_EQ(blobText(*p, "b"), std::string(100, 'x'));
  }
  original.clear();
  EXPECT_EQ(narrow(original.name), "changed");
  EXPECT_TRUE(original.entries.isEmpty());
  EXPECT_EQ(copy.entries.count(), 2);
}

// --- damaged records

struct DamagedCase {
  const char* name;
  Bytes record;
  const char* message;
};

TEST(CAudioPresetTest, DamagedRecordsFailWithoutChangesOrLargeAllocations) {
  const std::vector<DamagedCase> cases = {
      {"count 2^31-1", CRecord().str("p").i32(INT32_MAX).str("k").blob({1}).bytes, "Entry count 2147483647 cannot"},
      {"count 2^30", CRecord().str("p").i32(1 << 30).bytes, "Entry count 1073741824 cannot come from the 0 bytes"},
      {"count above the entries",
       CRecord().str("p").i32(3).str("key1").blob({1, 2}).str("key2").blob({3, 4}).bytes,
       "Premature end of memory resource"},
      {"name past the end", CRecord().i32(1000).i32(0).bytes, "Premature end of memory resource"},
      {"name too long", CRecord().i32(INT32_MAX).bytes, "String length 2147483647 too long in readString()."},
      {"key past the end", CRecord().str("p").i32(1).i32(60000).i32(0).bytes, "Premature end of memory resource"},
      {"blob past the end", CRecord().str("p").i32(1).str("k").i32(1 << 30).bytes,
       "Blob length 1073741824 exceeds the 0 bytes left in the stream."},
      {"negative blob length", CRecord().str("p").i32(1).str("k").i32(-5).bytes, "Negative blob length -5."},
      {"no count", CRecord().str("p").bytes, "Premature end of memory resource"},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    CAudioPreset p = heldPreset();
    const Bytes before = saveBytes(p);
    CAllocationWatch watch;
    CMemoryReader r(c.record.data(), int32_t(c.record.size()));
    CError* err = p.load(r);
    const int64_t largest = watch.largestBytes();
    const std::vector<std::string> lines = errorLines(err);
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines[0], HasSubstr(c.message));
    EXPECT_THAT(lines, testing::Contains(testing::StartsWith("Sources/Audio/CAudioPreset( ")));
    EXPECT_LT(largest, kSmallAllocation);
    EXPECT_EQ(saveBytes(p), before);
  }
}

// One location line per level: the preset's, and the bank's around it.
TEST(CAudioPresetTest, ATruncatedRecordGetsOneLocationLinePerLevel) {
  // Location lines without their line numbers.
  const auto trace = [](CError* err) {
    std::vector<std::string> lines = errorLines(err);
    for (std::string& l : lines)
      if (l.rfind("Sources/", 0) == 0)
        l = l.substr(0, l.find('('));
    return lines;
  };
  const Bytes preset = CRecord().str("p").bytes;
  CAudioPreset p;
  CMemoryReader presetIn(preset.data(), int32_t(preset.size()));
  EXPECT_EQ(trace(p.load(presetIn)),
            (std::vector<std::string>{"Premature end of memory resource while reading (pos 5, count 4, size 5).",
                                      "Sources/Core/CMemoryReader", "Sources/Audio/CAudioPreset"}));

  // The preset's one blob is cut short.
  const Bytes bank = CRecord().str("b").i32(1).str("p").i32(1).str("key").i32(8).i32(0).bytes;
  CAudioPresetBank b;
  CMemoryReader bankIn(bank.data(), int32_t(bank.size()));
  EXPECT_EQ(trace(b.load(bankIn)),
            (std::vector<std::string>{"Blob length 8 exceeds the 4 bytes left in the stream.",
                                      "Sources/Core/CInputStream", "Sources/Audio/CAudioPreset",
                                      "Sources/Audio/CAudioPresetBank"}));
}

TEST(CAudioPresetTest, EveryTruncationOfARecordFailsAndChangesNothing) {
  CAudioPreset source;
  source.name = "5k2w:Truncated";
  source.setEntry("modTandemEcho.delay", numberBlob({{1}, {0.5}}));
  source.setEntry("preset-name", bytesOf("Truncated"));
  const Bytes record = saveBytes(source);
  for (size_t n = 0; n < record.size(); ++n) {
    SCOPED_TRACE(n);
    CAudioPreset p = heldPreset();
    const Bytes before = saveBytes(p);
    const Bytes cut(record.begin(), record.begin() + std::ptrdiff_t(n));
    const std::string message = takeMessage(loadFrom(p, cut));
    EXPECT_THAT(message, testing::AnyOf(HasSubstr("Premature end"), HasSubstr("cannot come from"),
                                        HasSubstr("exceeds the")));
    EXPECT_EQ(saveBytes(p), before);
  }
}

TEST(CAudioPresetTest, HugeCountOnAStreamOfUnknownLengthCostsOnlyTheData) {
  CAudioPreset p = heldPreset();
  expectPlainInputEnds(p, CRecord().str("p").i32(INT32_MAX).str("k").blob({1, 2, 3}).bytes);
}

// --- blocks and files

TEST(CAudioPresetTest, BlockStartsWithIdSizeHeadChecksumAndZlibHeader) {
  CAudioPreset p = heldPreset();
  const Bytes record = saveBytes(p);
  CWriteSeqBuffer out;
  ASSERT_EQ(takeMessage(p.saveBlock(out)), "");
  CByteArray block;
  out.getData(block);
  ASSERT_GT(block.length(), 14);
  const uint8_t size[4] = {uint8_t(record.size()), uint8_t(record.size() >> 8), uint8_t(record.size() >> 16),
                           uint8_t(record.size() >> 24)};
  const uint32_t check = uint32_t(adler32(adler32(0, Z_NULL, 0), size, 4));
  const Bytes head(block.data(), block.data() + 14);
  EXPECT_THAT(head, ElementsAre(0x61, 0x70, 0x72, 0x73, size[0], size[1], size[2], size[3], uint8_t(check),
                                uint8_t(check >> 8), uint8_t(check >> 16), uint8_t(check >> 24), 0x78, 0x5E));

  CAudioPreset back;
  CMemoryReader r(block.data(), block.length());
  ASSERT_EQ(takeMessage(back.loadBlock(r)), "");
  EXPECT_EQ(saveBytes(back), record);

  // A bank block is not a preset block.
  Bytes other(block.data(), block.data() + block.length());
  other[1] = 'b', other[2] = 'n', other[3] = 'k';
  CMemoryReader wrong(other.data(), int32_t(other.size()));
  EXPECT_EQ(takeMessage(back.loadBlock(wrong)),
            "Invalid ID encountered when reading compressed data (expected 1936879713, read 1802396257).");
}

class CAudioPresetFileTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_FALSE(folder.empty()); }

  std::vector<std::string> files() const { return test::filesIn(folder); }

  test::CScratchFolder scratch{"preset"};
  const std::string folder = scratch.path;
};

TEST_F(CAudioPresetFileTest, SavesAndLoadsAFile) {
  const std::string path = folder + "/p.cpf";
  const CAudioPreset p = heldPreset();
  ASSERT_EQ(takeMessage(p.saveFile(CString(path.c_str()))), "");
  EXPECT_THAT(files(), ElementsAre("p.cpf"));
  CAudioPreset back;
  ASSERT_EQ(takeMessage(back.loadFile(CString(path.c_str()))), "");
  EXPECT_EQ(saveBytes(back), saveBytes(p));

  const std::string missing = folder + "/missing.cpf";
  CAudioPreset untouched = heldPreset();
  CError* err = untouched.loadFile(CString(missing.c_str()));
  const std::vector<std::string> lines = errorLines(err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Unable to open file '" + missing + "' for reading (error 2).");
  EXPECT_EQ(lines.back().rfind("Sources/Audio/CAudioPreset( ", 0), 0u);
  EXPECT_EQ(saveBytes(untouched), saveBytes(heldPreset()));
}

// A name read with bytes that are no UTF-8 keeps a U+FFFD for each bad
// sequence, so saving and loading again changes neither name nor file.
TEST_F(CAudioPresetFileTest, ANameWithBadBytesSavesAndReloadsToTheSameName) {
  constexpr uint32_t R = CString::kReplacementChar;
  const struct {
    const char* what;
    std::string name;
    std::vector<uint32_t> read;
  } cases[] = {
      {"a surrogate", "Tape \xED\xA0\x80!", {'T', 'a', 'p', 'e', ' ', R, '!'}},
      {"a stray byte before a cut lead", "\x80\xED\x20\x5A", {R, R, ' ', 'Z'}},
      {"above U+10FFFF", "x\xF4\x90\x80\x80y", {'x', R, 'y'}},
      {"a Latin-1 byte", "Caf\xE9", {'C', 'a', 'f', R}},
      {"cut short at the end", "Echo\xE2\x82", {'E', 'c', 'h', 'o', R}},
  };
  const Bytes held = saveBytes(heldPreset());
  const size_t heldName = 4 + std::string("5k2w:Held").size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "5k2w:" + c.name;
    const int32_t length = int32_t(name.size());
    Bytes record(reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
    record.insert(record.end(), name.begin(), name.end());
    record.insert(record.end(), held.begin() + int64_t(heldName), held.end());
    CMemoryReader in(record.data(), int32_t(record.size()));
    CAudioPreset first;
    ASSERT_EQ(takeMessage(first.load(in)), "");
    std::vector<uint32_t> read;
    for (int32_t i = 5; i < first.name.length(); ++i)
      read.push_back(first.name.charAt(i));
    EXPECT_EQ(read, c.read);

    const std::string path = folder + "/bad.cpf";
    ASSERT_EQ(takeMessage(first.saveFile(CString(path.c_str()))), "");
    CAudioPreset second;
    ASSERT_EQ(takeMessage(second.loadFile(CString(path.c_str()))), "");
    EXPECT_TRUE(second.name == first.name);
    const std::string saved = contentOf(path);
    ASSERT_EQ(takeMessage(second.saveFile(CString(path.c_str()))), "");
    EXPECT_EQ(contentOf(path), saved) << "the file changes on its second save";
  }
}

TEST_F(CAudioPresetFileTest, FailedSaveLeavesTheOldFile) {
  const std::string path = folder + "/p.cpf";
  ASSERT_EQ(takeMessage(heldPreset().saveFile(CString(path.c_str()))), "");
  const std::string old = contentOf(path);

  // Incompressible blobs make a block far beyond the file size limit, so the
  // write fails part-way.
  CAudioPreset big;
  big.name = "big";
  const Bytes noise = pseudoRandom(256 * 1024, 7);
  CByteArray blob;
  blob.assign(noise.data(), int32_t(noise.size()));
  big.setEntry("noise", blob);

  std::string message;
  {
    const CFileSizeLimit limit(16 * 1024);
    ASSERT_TRUE(limit.active());
    message = takeMessage(big.saveFile(CString(path.c_str())));
  }

  EXPECT_NE(message, "");
  EXPECT_EQ(contentOf(path), old);
  EXPECT_THAT(files(), ElementsAre("p.cpf"));

  // A folder standing where the file should go is not replaced.
  const std::string dir = folder + "/d.cpf";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  EXPECT_THAT(takeMessage(heldPreset().saveFile(CString(dir.c_str()))), HasSubstr("Unable to replace file"));
  EXPECT_THAT(files(), testing::UnorderedElementsAre("p.cpf", "d.cpf"));
}

// --- names and registries

TEST(CAudioPresetTest, CompatibleOnlyWithTheExactRegistryIdBeforeTheFirstColon) {
  struct Case {
    const char* name;
    const char* id;
    bool compatible;
    const char* prefix;
    const char* shortName;
  };
  const Case cases[] = {
      {"5k2w:Default", "5k2w", true, "5k2w", "Default"},
      {"5k2w:Default", "5K2W", false, "5k2w", "Default"},
      {"5k2w:Default", "5k2", false, "5k2w", "Default"},
      {"5k2w:Default", "5k2w:", false, "5k2w", "Default"},
      {"5k2w:Default", "", false, "5k2w", "Default"},
      {"5k2:Default", "5k2w", false, "5k2", "Default"},
      {"Default", "", true, "", "Default"},
      {"Default", "5k2w", false, "", "Default"},
      {"5k2w:A:B", "5k2w", true, "5k2w", "A:B"},
      {":x", "", true, "", "x"},
      {"", "", true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.id);
    CAudioPreset p;
    p.name = c.name;
    EXPECT_EQ(p.isCompatibleWith(CString(c.id)), c.compatible);
    EXPECT_EQ(narrow(p.getPrefix()), c.prefix);
    EXPECT_EQ(narrow(p.getShortName()), c.shortName);
  }
}

TEST(CAudioPresetTest, RoutingCheckTellsWhichFeaturesAPresetNeeds) {
  const std::vector<std::vector<double>> identity = {{0, 1, 2, 3, 4, 5, 6, 7}};
  const std::vector<std::vector<double>> zeros = {{0, 0, 0, 0, 0, 0, 0, 0}};
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, CByteArray>> entries;
    bool needsMidSide;
    bool needsSidechain;
  };
  const std::vector<Case> cases = {
      {"no routing keys", {{"in-routing", numberBlob({{1, 2}})}}, false, false},
      {"ms-pairs in use", {{"ms-pairs", numberBlob({{1, 1, 0, 0, 0, 0, 0, 0}})}}, true, false},
      {"ms-pairs all 0", {{"ms-pairs", numberBlob(zeros)}}, false, false},
      {"ms-pairs 0.4 rounds to 0", {{"ms-pairs", numberBlob({{0.4, -0.4}})}}, false, false},
      {"ms-pairs -0.5 rounds to -1", {{"ms-pairs", numberBlob({{0, -0.5}})}}, true, false},
      {"ms-pairs in group 1 only", {{"ms-pairs", numberBlob({{0, 0}, {1, 1}})}}, false, false},
      {"side-chain mapping", {{"sidechain", numberBlob({{2, 3, 2, 3, 4, 5, 6, 7}})}}, false, true},
      {"side-chain identity, mute 0",
       {{"sidechain", numberBlob(identity)}, {"sidechain-mute", numberBlob(zeros)}}, false, false},
      {"side-chain 0.4, 1.4 rounds to identity", {{"sidechain", numberBlob({{0.4, 1.4}})}}, false, false},
      {"side-chain mute set", {{"sidechain", numberBlob(identity)}, {"sidechain-mute", numberBlob({{0, 1}})}},
       false, true},
      {"both", {{"ms-pairs", numberBlob({{1}})}, {"sidechain-mute", numberBlob({{1}})}}, true, true},
      {"key case counts", {{"MS-PAIRS", numberBlob({{1}})}}, false, false},
      {"unreadable blob", {{"ms-pairs", bytesOf("garbage")}}, false, false},
      {"element size 2", {{"ms-pairs", numberBlob({{1, 1}}, {2, CAudioParamFormat::kFloat, false, false})}}, false,
       false},
      {"no groups", {{"sidechain-mute", numberBlob({})}}, false, false},
      {"empty group", {{"sidechain", numberBlob({{}})}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAudioPreset p;
    p.name = "KTIO:Routing";
    for (const auto& [key, blob] : c.entries)
      p.setEntry(CString(key), blob);
    for (const bool allowMidSide : {false, true})
      for (const bool allowSidechain : {false, true})
        EXPECT_EQ(p.checkRoutingParams(allowMidSide, allowSidechain),
                  (!c.needsMidSide || allowMidSide) && (!c.needsSidechain || allowSidechain))
            << allowMidSide << allowSidechain;
  }
}

TEST(CAudioPresetTest, StoredValuesTestByMode) {
  struct Case {
    std::vector<std::vector<double>> groups;
    int32_t mode;
    bool result;
  };
  const Case cases[] = {
      {{{0, 0}}, 0, false}, {{{0, 1}}, 0, true},    {{{0, 1}}, 2, true},  {{{0, 1}}, 1, false},
      {{{1, 0}}, 1, true},  {{{0, 1, 3}}, 1, true}, {{{0, 1}}, 3, false}, {{{0, 1}}, -1, false},
      {{{2.5}}, 2, true},   {{{-0.49}}, 0, false},  {{{}}, 0, false},      {{}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.groups) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(CAudioPreset::testStoredValues(numberBlob(c.groups), c.mode), c.result);
  }
  EXPECT_FALSE(CAudioPreset::testStoredValues(CByteArray(), 0));
}

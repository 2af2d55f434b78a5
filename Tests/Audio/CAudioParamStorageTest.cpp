#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CError.h"
#include "Core/COrvMemAllocator.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

using Groups = std::vector<std::vector<double>>;
using Texts = std::vector<std::vector<std::string>>;

constexpr CAudioParamFormat kFloat1{1, CAudioParamFormat::kFloat, false, false};
constexpr CAudioParamFormat kString{1, CAudioParamFormat::kString, false, false};
constexpr CAudioParamFormat kRaw{1, CAudioParamFormat::kRaw, false, false};

CAudioParamChange makeChange(const CAudioParamFormat& f, int32_t group, int32_t start, const std::vector<double>& values,
                             bool truncate, const CAudioParamData* items = nullptr) {
  CAudioParamChange c;
  c.setFormat(f);
  c.group = group;
  c.start = start;
  c.count = int32_t(values.size()) / f.elementSize;
  c.truncate = truncate;
  c.values = values.empty() ? nullptr : values.data();
  c.items = items;
  return c;
}

// A string storage whose group 0 holds the texts, with one defaults-row item.
void fillStrings(CAudioParamStorage& s, const std::vector<std::string>& texts, const char* def = "def") {
  s.setFormat(kString);
  CAudioParamData table;
  std::vector<double> ids;
  for (const std::string& t : texts)
    ids.push_back(table.addString(CString(t.c_str())));
  const double defId = table.addString(def);
  s.setDefaultsRow(&defId, 1, &table);
  s.assign(makeChange(kString, 0, 0, ids, true, &table));
}

std::vector<uint64_t> bitsOf(const std::vector<double>& v) {
  std::vector<uint64_t> out;
  for (double d : v) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    out.push_back(b);
  }
  return out;
}

double fromBits(uint64_t b) {
  double d;
  std::memcpy(&d, &b, 8);
  return d;
}

} // namespace

// --- assignment

struct AssignCase {
  const char* name;
  int32_t esize;
  std::vector<double> defaults;
  Groups before;
  int32_t group;
  int32_t start;
  std::vector<double> values;
  bool truncate;
  Groups after;
};

TEST(CAudioParamStorageTest, AssignFillsGapsWritesAndTruncates) {
  const std::vector<AssignCase> cases = {
      {"gap over new groups", 1, {0.5}, {}, 2, 3, {0.9}, false, {{}, {}, {0.5, 0.5, 0.5, 0.9}}},
      {"defaults row shorter than the gap", 1, {1, 2}, {}, 0, 4, {9}, false, {{1, 2, 1, 1, 9}}},
      {"run inside the group", 1, {0}, {{0, 1, 2, 3, 4}}, 0, 1, {7, 8}, false, {{0, 7, 8, 3, 4}}},
      {"run inside, truncated", 1, {0}, {{0, 1, 2, 3, 4}}, 0, 1, {7, 8}, true, {{0, 7, 8}}},
      {"count 0 truncates", 1, {0}, {{0, 1, 2, 3, 4}}, 0, 2, {}, true, {{0, 1}}},
      {"count 0 behind the end fills", 1, {5}, {{0}}, 0, 3, {}, false, {{0, 5, 5}}},
      {"run past the end", 1, {0}, {{0, 1}}, 0, 1, {7, 8, 9}, false, {{0, 7, 8, 9}}},
      {"truncate a longer group", 1, {0}, {{0, 1, 2}}, 0, 1, {7}, true, {{0, 7}}},
      {"other groups untouched", 1, {0}, {{1}, {2, 3}}, 0, 1, {4}, false, {{1, 4}, {2, 3}}},
      {"two components", 2, {1, 2, 3, 4}, {}, 0, 3, {9, 8}, false, {{1, 2, 3, 4, 1, 2, 9, 8}}},
      {"no defaults row: zeros", 1, {}, {}, 0, 2, {1}, false, {{0, 0, 1}}},
      {"two components inside", 2, {0, 0}, {{1, 2, 3, 4, 5, 6}}, 0, 1, {9, 8}, false, {{1, 2, 9, 8, 5, 6}}},
      {"two components inside, truncated", 2, {0, 0}, {{1, 2, 3, 4, 5, 6}}, 0, 0, {9, 8}, true, {{9, 8}}},
      {"run to the end of a later group", 1, {0}, {{1}, {2, 3, 4}}, 1, 1, {7, 8}, true, {{1}, {2, 7, 8}}},
  };
  for (const AssignCase& c : cases) {
    SCOPED_TRACE(c.name);
    CAudioParamStorage s;
    const CAudioParamFormat f{c.esize, CAudioParamFormat::kFloat, false, false};
    s.setFormat(f);
    s.setDefaultsRow(c.defaults.data(), int32_t(c.defaults.size()), nullptr);
    setGroups(s, c.before);
    s.assign(makeChange(f, c.group, c.start, c.values, c.truncate));
    EXPECT_EQ(groupsOf(s), c.after);
    EXPECT_EQ(s.defaultsRow.count(), int32_t(c.defaults.size()));
  }
}

TEST(CAudioParamStorageTest, ChangesOfAnotherFormatChangeNothing) {
  const CAudioParamFormat e2{2, 0, false, false}, str{1, 1, false, false}, sg{1, 0, true, false}, se{1, 0, false, true};
  for (const CAudioParamFormat& f : {e2, str, sg, se}) {
    SCOPED_TRACE(testing::Message() << f.elementSize << f.dataType << f.isSingleGroup << f.isSingleElement);
    CAudioParamStorage s;
    s.setFormat(kFloat1);
    setGroups(s, {{1, 2}});
    const std::vector<double> values = {7, 7};
    s.assign(makeChange(f, 0, 0, values, true));
    EXPECT_EQ(groupsOf(s), Groups({{1, 2}}));

    // As a whole-storage change it gives the storage its format.
    s.assign(makeChange(f, CAudioParamChange::kWholeStorage, 0, values, true));
    EXPECT_EQ(s.getFormat(), f);
    EXPECT_EQ(s.getGroupCount(), 1);
  }
  // Without a format only a whole-storage change applies.
  CAudioParamStorage fresh;
  const std::vector<double> v = {3};
  fresh.assign(makeChange(kFloat1, 0, 0, v, true));
  EXPECT_EQ(fresh.getGroupCount(), 0);
  EXPECT_FALSE(fresh.hasFormat);
}

TEST(CAudioParamStorageTest, WholeStorageChangeReformats) {
  CAudioParamStorage s;
  s.setFormat(kFloat1);
  setGroups(s, {{1}, {2}, {3}});
  const CAudioParamFormat f{2, 0, true, false};
  const std::vector<double> values = {3, 4, 5, 6};
  s.assign(makeChange(f, CAudioParamChange::kWholeStorage, 1, values, false));
  EXPECT_EQ(s.getFormat(), f);
  EXPECT_TRUE(s.hasFormat);
  // The values become the defaults row, and group 0 holds them from start 1.
  EXPECT_THAT(std::vector<double>(s.defaultsRow.begin(), s.defaultsRow.end()), ElementsAre(3, 4, 5, 6));
  EXPECT_EQ(groupsOf(s), Groups({{3, 4, 3, 4, 5, 6}}));

  // A whole-storage change of a format the storages cannot hold is ignored.
  const CAudioParamFormat bad{2, CAudioParamFormat::kString, false, false};
  s.assign(makeChange(bad, CAudioParamChange::kWholeStorage, 0, values, false));
  EXPECT_EQ(s.getFormat(), f);
}

TEST(CAudioParamStorageTest, StringStorageHoldsOnlyClonesOfItsOwn) {
  CAudioParamStorage s;
  fillStrings(s, {"a", "b", "c", "d", "e"});
  EXPECT_EQ(textsOf(s), Texts({{"a", "b", "c", "d", "e"}}));
  EXPECT_EQ(s.items.getCount(), 6); // five elements and the defaults row

  // Count 0 with truncate from element 2 releases the items of 2..4.
  s.assign(makeChange(kString, 0, 2, {}, true, nullptr));
  EXPECT_EQ(textsOf(s), Texts({{"a", "b"}}));
  EXPECT_EQ(s.items.getCount(), 3);

  // A gap takes clones of the defaults-row item; an overwrite replaces the item.
  {
    CAudioParamData table;
    const std::vector<double> z = {double(table.addString("z"))};
    s.assign(makeChange(kString, 0, 4, z, false, &table));
    const std::vector<double> y = {double(table.addString("y"))};
    s.assign(makeChange(kString, 0, 1, y, false, &table));
  }
  EXPECT_EQ(textsOf(s), Texts({{"a", "y", "def", "def", "z"}}));
  EXPECT_EQ(s.items.getCount(), 6);

  // Dropping groups releases their items.
  s.assign(makeChange(kString, 1, 0, {}, false, nullptr));
  s.setGroupCount(0);
  EXPECT_EQ(s.items.getCount(), 1);
}

TEST(CAudioParamStorageTest, ItemIdsRoundHalfAwayFromZero) {
  struct Case {
    double value;
    int32_t id;
  };
  const std::vector<Case> cases = {
      {2.5, 3},   {-2.5, -3},          {2.4999, 2},        {-2.4999, -2},
      {0.5, 1},   {-0.5, -1},          {1e12, INT32_MAX},  {-1e12, INT32_MIN},
      {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CAudioParamStorage::toItemId(c.value), c.id);
  }
  // An element holding 2.5 names item 3.
  CAudioParamData table;
  table.addString("one");
  table.addString("two");
  table.addString("three");
  CAudioParamStorage s;
  s.setFormat(kString);
  const std::vector<double> values = {2.5, 2.4999};
  s.assign(makeChange(kString, 0, 0, values, true, &table));
  EXPECT_EQ(textsOf(s), Texts({{"three", "two"}}));
}

TEST(CAudioParamStorageTest, ChangesMayNameTheStoragesOwnRowAndTable) {
  // Resetting a group from its own defaults row.
  CAudioParamStorage s;
  s.setFormat(kString);
  CAudioParamData table;
  const std::vector<double> row = {double(table.addString("d0")), double(table.addString("d1"))};
  s.setDefaultsRow(row.data(), 2, &table);
  const std::vector<double> abc = {double(table.addString("a")), double(table.addString("b")),
                                   double(table.addString("c"))};
  s.assign(makeChange(kString, 0, 0, abc, true, &table));
  CAudioParamChange c = makeChange(kString, 0, 0, {}, true, &s.items);
  c.count = 2;
  c.values = s.defaultsRow.items();
  s.assign(c);
  EXPECT_EQ(textsOf(s), Texts({{"d0", "d1"}}));
  EXPECT_EQ(s.items.getCount(), 4);

  // A whole-storage change made from the storage's own group 0.
  CAudioParamChange w = makeChange(kString, CAudioParamChange::kWholeStorage, 0, {}, true, &s.items);
  w.count = 2;
  w.values = s.getGroup(0);
  s.assign(w);
  EXPECT_EQ(textsOf(s), Texts({{"d0", "d1"}}));
  EXPECT_EQ(s.items.getCount(), 4);

  CAudioParamStorage f;
  f.setFormat(kFloat1);
  setGroups(f, {{1, 2, 3}});
  CAudioParamChange fw = makeChange(kFloat1, CAudioParamChange::kWholeStorage, 0, {}, true);
  fw.count = 3;
  fw.values = f.getGroup(0);
  f.assign(fw);
  EXPECT_EQ(groupsOf(f), Groups({{1, 2, 3}}));
  EXPECT_THAT(std::vector<double>(f.defaultsRow.begin(), f.defaultsRow.end()), ElementsAre(1, 2, 3));
}

// --- the storage record

TEST(CAudioParamStorageTest, StringRecordRenumbersItems) {
  CAudioParamStorage s;
  s.setFormat(kString);
  for (int i = 1; i <= 9; ++i)
    s.items.addString(CString(('i' + std::to_string(i)).c_str()));
  setGroups(s, {{7, 3}, {9}});
  const Bytes expected = CRecord()
                             .i32(1).i32(1).i32(1).i32(2)
                             .i32(3)
                             .i32(1).i32(1).str("i7")
                             .i32(2).i32(1).str("i3")
                             .i32(3).i32(1).str("i9")
                             .i32(2).i32(1).i32(2)
                             .i32(1).i32(3)
                             .bytes;
  const Bytes record = saveStorage(s);
  EXPECT_EQ(record, expected);

  // Loaded elsewhere, the items get that storage's ids.
  CAudioParamStorage other;
  other.setFormat(kString);
  CAudioParamData table;
  const double def = table.addString("row");
  other.setDefaultsRow(&def, 1, &table);
  ASSERT_EQ(takeMessage(loadStorage(other, record)), "");
  EXPECT_EQ(textsOf(other), Texts({{"i7", "i3"}, {"i9"}}));
  EXPECT_EQ(groupsOf(other), Groups({{2, 3}, {4}}));
  EXPECT_EQ(narrow(other.items.getString(1)), "row");

  // Loading again replaces the value items; the row keeps its own.
  ASSERT_EQ(takeMessage(loadStorage(other, record)), "");
  EXPECT_EQ(textsOf(other), Texts({{"i7", "i3"}, {"i9"}}));
  EXPECT_EQ(other.items.getCount(), 4);
  EXPECT_EQ(narrow(other.items.getString(1)), "row");
}

TEST(CAudioParamStorageTest, RecordsOfOneGroupAndOfNoGroups) {
  CAudioParamStorage s;
  s.setFormat(kFloat1);
  setGroups(s, {{1}, {2, 3}, {4, 5, 6}, {7}});
  const Bytes one = saveStorage(s, 3);
  EXPECT_EQ(one, CRecord().i32(1).i32(1).i32(0).i32(1).i32(1).f64(7).bytes);
  CAudioParamStorage back;
  back.setFormat(kFloat1);
  setGroups(back, {{9}, {9}});
  ASSERT_EQ(takeMessage(loadStorage(back, one)), "");
  EXPECT_EQ(groupsOf(back), Groups({{7}}));

  CAudioParamStorage empty;
  empty.setFormat(kString);
  EXPECT_EQ(saveStorage(empty), CRecord().i32(1).i32(1).i32(1).i32(0).i32(0).bytes);
}

TEST(CAudioParamStorageTest, FloatRecordRoundTripsBitExact) {
  const std::vector<double> values = {fromBits(0x7FF8000000000123ull), -0.0, fromBits(1), 
                                      std::numeric_limits<double>::infinity(), -1e308, 0.1, fromBits(0xFFF0000000000001ull),
                                      1.0 / 3.0};
  const CAudioParamFormat f{4, 0, false, false};
  CAudioParamStorage s;
  s.setFormat(f);
  setGroups(s, {values, {}, {1, 2, 3, 4}});
  const Bytes record = saveStorage(s);
  CAudioParamStorage back;
  back.setFormat(f);
  ASSERT_EQ(takeMessage(loadStorage(back, record)), "");
  const Groups g = groupsOf(back);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(bitsOf(g[0]), bitsOf(values));
  EXPECT_TRUE(g[1].empty());
  EXPECT_EQ(saveStorage(back), record);
}

TEST(CAudioParamStorageTest, VersionAndFormatErrors) {
  struct Case {
    const char* name;
    CAudioParamFormat format;
    Bytes record;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"version 2", kFloat1, CRecord().i32(2).i32(1).i32(0).i32(0).bytes, "Unsupported data set version 2."},
      {"version 0, string", kString, CRecord().i32(0).bytes, "Unsupported data set version 0."},
      {"element size", kFloat1, CRecord().i32(1).i32(2).i32(0).i32(0).bytes,
       "Unsupported storage format (esize=2, dtype=0; should be: esize=1, dtype=0)."},
      {"data type", kString, CRecord().i32(1).i32(1).i32(2).i32(0).bytes,
       "Unsupported storage format (esize=1, dtype=2; should be: esize=1, dtype=1)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAudioParamStorage s;
    if (c.format.hasItems())
      fillStrings(s, {"kept", "too"});
    else {
      s.setFormat(c.format);
      setGroups(s, {{1, 2}});
    }
    const Bytes before = saveStorage(s);
    const int32_t itemsBefore = s.items.getCount();
    CError* err = loadStorage(s, c.record);
    const std::vector<std::string> lines = errorLines(err);
    CError::release(err);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], c.message);
    EXPECT_THAT(lines[1], StartsWith("Sources/Audio/CAudioParamStorage( "));
    EXPECT_EQ(saveStorage(s), before);
    EXPECT_EQ(s.items.getCount(), itemsBefore);
  }
}

struct DamagedCase {
  const char* name;
  CAudioParamFormat format;
  Bytes record;
  const char* message; // when the size of the data is known
};

TEST(CAudioParamStorageTest, DamagedRecordsFailAndChangeNothing) {
  const CAudioParamFormat e2{2, 0, false, false};
  const Bytes table1 = CRecord().i32(1).i32(1).i32(1).str("a").bytes;
  auto withTable = [&](CRecord head, const Bytes& table, CRecord tail) {
    head.bytes.insert(head.bytes.end(), table.begin(), table.end());
    head.bytes.insert(head.bytes.end(), tail.bytes.begin(), tail.bytes.end());
    return head.bytes;
  };
  const std::vector<DamagedCase> cases = {
      {"negative group count", kFloat1, CRecord().i32(1).i32(1).i32(0).i32(-1).bytes, "Invalid group count -1."},
      {"group count above the limit", kFloat1, CRecord().i32(1).i32(1).i32(0).i32(10000).bytes,
       "Invalid group count 10000."},
      {"group count beyond the bytes", kFloat1, CRecord().i32(1).i32(1).i32(0).i32(3).i32(0).i32(0).bytes,
       "Invalid group count 3."},
      {"huge group count", kFloat1, CRecord().i32(1).i32(1).i32(0).i32(INT32_MAX).i32(0).bytes,
       "Invalid group count 2147483647."},
      {"negative element count", kFloat1, CRecord().i32(1).i32(1).i32(0).i32(1).i32(-5).bytes,
       "Invalid element count -5 in group 0."},
      {"huge element count", kFloat1, CRecord().i32(1).i32(1).i32(0).i32(1).i32(0x10000000).f64(1).bytes,
       "Invalid element count 268435456 in group 0."},
      {"second group cut short", kFloat1, CRecord().i32(1).i32(1).i32(0).i32(2).i32(1).f64(1).i32(3).f64(1).bytes,
       "Invalid element count 3 in group 1."},
      {"elements times size beyond the bytes", e2,
       CRecord().i32(1).i32(2).i32(0).i32(1).i32(2).f64(1).f64(2).f64(3).bytes, "Invalid element count 2 in group 0."},
      {"id not in the table", kString, withTable(CRecord().i32(1).i32(1).i32(1).i32(1), table1, CRecord().i32(1).i32(2)),
       "Item id 2 of group 0 not found in the record."},
      {"id 0", kString, withTable(CRecord().i32(1).i32(1).i32(1).i32(1), table1, CRecord().i32(2).i32(1).i32(0)),
       "Item id 0 of group 0 not found in the record."},
      {"ids beyond the bytes", kString,
       withTable(CRecord().i32(1).i32(1).i32(1).i32(1), table1, CRecord().i32(0x40000000).i32(1)),
       "Invalid element count 1073741824 in group 0."},
      {"item count beyond the bytes", kString, CRecord().i32(1).i32(1).i32(1).i32(1).i32(INT32_MAX).i32(0).bytes,
       "Item count 2147483647 exceeds the 4 bytes left."},
      {"negative blob length", kRaw,
       CRecord().i32(1).i32(1).i32(2).i32(1).i32(1).i32(1).i32(2).i32(-1).i32(1).i32(1).bytes,
       "Negative blob length -1."},
      {"blob beyond the bytes", kRaw, CRecord().i32(1).i32(1).i32(2).i32(1).i32(1).i32(1).i32(2).i32(1000).bytes,
       "Blob length 1000 exceeds"},
      {"raw storage naming a string item", kRaw,
       withTable(CRecord().i32(1).i32(1).i32(2).i32(1), table1, CRecord().i32(1).i32(1)),
       "Item id 1 of group 0 has data type 1 (should be 2)."},
      {"unknown item type", kString, CRecord().i32(1).i32(1).i32(1).i32(0).i32(1).i32(1).i32(7).i32(0).bytes,
       "Unknown data type 7 encountered"},
  };
  for (const DamagedCase& c : cases) {
    for (bool positioned : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (positioned ? " (memory reader)" : " (plain stream)"));
      CAudioParamStorage s;
      if (c.format.hasItems()) {
        s.setFormat(c.format);
        CAudioParamData table;
        const std::vector<double> ids = {double(c.format.dataType == 1 ? table.addString("x") : table.addEmptyRaw())};
        s.assign(makeChange(c.format, 0, 0, ids, true, &table));
      } else {
        s.setFormat(c.format);
        setGroups(s, {std::vector<double>(size_t(c.format.elementSize), 4.0)});
      }
      const Bytes before = saveStorage(s);
      const int32_t itemsBefore = s.items.getCount();
      std::string message;
      {
        CAllocationWatch watch;
        if (positioned) {
          message = takeMessage(loadStorage(s, c.record));
        } else {
          CPlainInput in(c.record);
          message = takeMessage(s.load(in));
        }
        EXPECT_LT(watch.largestBytes(), kSmallAllocation);
      }
      if (positioned)
        EXPECT_THAT(message, HasSubstr(c.message));
      else
        EXPECT_NE(message, "");
      EXPECT_EQ(saveStorage(s), before);
      EXPECT_EQ(s.items.getCount(), itemsBefore);
    }
  }
}

TEST(CAudioParamStorageTest, AllocationWatchSeesLargeBlocks) {
  if (!CAllocationWatch::available())
    GTEST_SKIP() << "needs the AddressSanitizer build";
  CAllocationWatch watch;
  void* block = COrvMemAllocator::allocate(3 << 20);
  COrvMemAllocator::free(block);
  EXPECT_GE(watch.largestBytes(), 3 << 20);
}

// --- defaults and ranges

TEST(CAudioParamStorageTest, ClampToRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> mins, maxs;
    std::vector<double> values, clamped;
  };
  const std::vector<Case> cases = {
      {"10 to 300", {10}, {300}, {5, 400, 100, 10, 300}, {10, 300, 100, 10, 300}},
      {"minimum above maximum", {1}, {0}, {2, -1, 0.5}, {1, 0, 0.5}},
      {"two components", {0, -1}, {1, 1}, {-3, -3, 3, 3, 0.5, 0.5}, {0, -1, 1, 1, 0.5, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAudioParamInfo info;
    info.minValues.setCount(int32_t(c.mins.size()));
    info.maxValues.setCount(int32_t(c.maxs.size()));
    for (size_t i = 0; i < c.mins.size(); ++i) {
      info.minValues[int32_t(i)] = c.mins[i];
      info.maxValues[int32_t(i)] = c.maxs[i];
    }
    CAudioParamStorage s;
    s.setFormat({int32_t(c.mins.size()), 0, false, false});
    setGroups(s, {c.values, c.values});
    s.clampToRange(info);
    EXPECT_EQ(groupsOf(s), Groups({c.clamped, c.clamped}));
  }
  CAudioParamInfo info;
  info.minValues.add(10);
  info.maxValues.add(300);
  CAudioParamStorage s;
  s.setFormat(kFloat1);
  setGroups(s, {{nan}});
  s.clampToRange(info);
  EXPECT_TRUE(std::isnan(s.getGroup(0)[0]));
}

TEST(CAudioParamStorageTest, ResetToDefaults) {
  CAudioParamInfo info;
  info.setFormat(kFloat1);
  info.defaultStorage.setFormat(kFloat1);
  setGroups(info.defaultStorage, {{1, 2, 3}, {4, 5}});
  info.defaultStorage.refreshDefaults();

  struct Case {
    int32_t group, last;
    Groups after;
  };
  const std::vector<Case> cases = {
      {-1, -1, {{1, 2, 3}, {4, 5}}},
      {-1, 0, {{1}, {4}}},
      {-1, 5, {{1, 2, 3}, {4, 5}}},
      {1, -1, {{}, {4, 5}}},
      {0, 1, {{1, 2}}},
      {7, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.group << "/" << c.last);
    CAudioParamStorage s;
    s.setFormat({3, 0, false, false});
    setGroups(s, {{9, 9, 9}});
    s.resetToDefaults(info.getFormat(), info.defaultStorage, c.group, c.last);
    EXPECT_EQ(s.getFormat(), kFloat1);
    EXPECT_EQ(groupsOf(s), c.after);
    EXPECT_THAT(std::vector<double>(s.defaultsRow.begin(), s.defaultsRow.end()), ElementsAre(1, 2, 3));
  }
}

TEST(CAudioParamStorageTest, StringDefaultsAreClonedAndRefreshShares) {
  CAudioParamInfo info;
  info.setFormat(kString);
  fillStrings(info.defaultStorage, {"L", "R"});
  info.defaultStorage.refreshDefaults();
  EXPECT_EQ(info.defaultStorage.defaultsRow[0], info.defaultStorage.getGroup(0)[0]);

  CAudioParamStorage s;
  s.resetToDefaults(info.getFormat(), info.defaultStorage);
  EXPECT_EQ(textsOf(s), Texts({{"L", "R"}}));
  // The row and the group have items of their own.
  EXPECT_EQ(s.items.getCount(), 4);
  EXPECT_NE(s.defaultsRow[0], s.getGroup(0)[0]);
  EXPECT_EQ(narrow(s.items.getString(CAudioParamStorage::toItemId(s.defaultsRow[1]))), "R");
}

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamDataItemRaw.h"
#include "Audio/CAudioParamDataItemString.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CString.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

CError* loadTable(CAudioParamData& t, const Bytes& b) {
  CMemoryReader r(b.data(), int32_t(b.size()));
  return t.load(r);
}

std::vector<int32_t> idsOf(const CAudioParamData& t) {
  std::vector<int32_t> ids;
  for (const auto& node : t.getItems())
    ids.push_back(node.key);
  return ids;
}

} // namespace

TEST(CAudioParamDataTest, IdsCountFromOneAndAreNotHandedOutTwice) {
  CAudioParamData t;
  EXPECT_EQ(t.addString("a"), 1);
  EXPECT_EQ(t.addEmptyRaw(), 2);
  EXPECT_EQ(t.addString("c"), 3);
  t.removeItem(2);
  t.removeItem(42); // absent: nothing
  EXPECT_EQ(t.addString("d"), 4);
  EXPECT_THAT(idsOf(t), ElementsAre(1, 3, 4));
  t.clear();
  EXPECT_EQ(t.getCount(), 0);
  EXPECT_EQ(t.addString("e"), 1);
}

TEST(CAudioParamDataTest, CloningIntoItselfMakesAnIndependentCopy) {
  CAudioParamData t;
  const int32_t a = t.addString("left");
  const int32_t b = t.addItem(a, t);
  EXPECT_EQ(b, 2);
  t.removeItem(a);
  EXPECT_EQ(narrow(t.getString(b)), "left");
  EXPECT_EQ(t.addItem(99, t), 0); // not held: nothing added
  EXPECT_EQ(t.getCount(), 1);
}

TEST(CAudioParamDataTest, LookupsOfTheOtherKindOrMissingIdsGiveEmptyValues) {
  CAudioParamData t;
  CByteArray bytes;
  bytes.assign("xyz", 3);
  const int32_t s = t.addString("text");
  const int32_t r = t.addRawCopy(bytes);
  EXPECT_EQ(narrow(t.getString(s)), "text");
  EXPECT_EQ(t.getRaw(r), bytes);
  EXPECT_TRUE(t.getString(r).isEmpty());
  EXPECT_TRUE(t.getRaw(s).isEmpty());
  EXPECT_TRUE(t.getString(7).isEmpty());
  EXPECT_TRUE(t.getRaw(0).isEmpty());
}

TEST(CAudioParamDataTest, AddRawTakesOverTheBytes) {
  for (int32_t length : {0, 5, 64, 65, 5000}) {
    SCOPED_TRACE(length);
    CByteArray bytes;
    bytes.setLength(length);
    for (int32_t i = 0; i < length; ++i)
      bytes[i] = uint8_t(i * 7);
    const CByteArray expected = bytes;
    CAudioParamData t;
    const int32_t id = t.addRaw(bytes);
    EXPECT_EQ(bytes.length(), 0);
    EXPECT_EQ(t.getRaw(id), expected);
  }
}

TEST(CAudioParamDataTest, RecordKeepsIdsAndSavesInAscendingOrder) {
  const Bytes record = CRecord()
                           .i32(3)
                           .i32(3).i32(1).str("c")
                           .i32(1).i32(2).blob({0xAA, 0xBB})
                           .i32(2).i32(1).str("b")
                           .bytes;
  CAudioParamData t;
  ASSERT_EQ(takeMessage(loadTable(t, record)), "");
  EXPECT_EQ(narrow(t.getString(3)), "c");
  EXPECT_EQ(t.getRaw(1).length(), 2);
  EXPECT_EQ(t.getLastId(), 3);
  const Bytes expected = CRecord()
                             .i32(3)
                             .i32(1).i32(2).blob({0xAA, 0xBB})
                             .i32(2).i32(1).str("b")
                             .i32(3).i32(1).str("c")
                             .bytes;
  EXPECT_EQ(saveBytes(t), expected);

  // Ids 5 and 2, in that order: both kept, the next id is 6.
  CAudioParamData u;
  u.addString("dropped by the load");
  ASSERT_EQ(takeMessage(loadTable(u, CRecord().i32(2).i32(5).i32(1).str("five").i32(2).i32(1).str("two").bytes)), "");
  EXPECT_THAT(idsOf(u), ElementsAre(2, 5));
  EXPECT_EQ(narrow(u.getString(5)), "five");
  EXPECT_EQ(u.addString("x"), 6);
}

TEST(CAudioParamDataTest, UnknownTypeFailsAndKeepsTheItemsBeforeIt) {
  const Bytes record = CRecord().i32(2).i32(4).i32(1).str("kept").i32(9).i32(3).str("never").bytes;
  CAudioParamData t;
  CError* err = loadTable(t, record);
  const std::vector<std::string> lines = errorLines(err);
  CError::release(err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Unknown data type 3 encountered");
  EXPECT_THAT(lines[1], StartsWith("Sources/Audio/CAudioParamData( "));
  EXPECT_THAT(idsOf(t), ElementsAre(4));
  EXPECT_EQ(narrow(t.getString(4)), "kept");
  EXPECT_EQ(t.getLastId(), 9); // the failing item's id is already counted
}

TEST(CAudioParamDataTest, StringPayloads) {
  struct Case {
    std::string stored;
    std::string read;
  };
  const std::vector<Case> cases = {{" ", ""}, {"  ", "  "}, {"", ""}, {" a", " a"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.stored + "'");
    CAudioParamData t;
    ASSERT_EQ(takeMessage(loadTable(t, CRecord().i32(1).i32(1).i32(1).str(c.stored).bytes)), "");
    EXPECT_EQ(narrow(t.getString(1)), c.read);
    // Saving writes the text unchanged.
    CAudioParamData w;
    w.addString(CString(c.stored.c_str()));
    EXPECT_EQ(saveBytes(w), CRecord().i32(1).i32(1).i32(1).str(c.stored).bytes);
  }
}

TEST(CAudioParamDataTest, CountsBelowOneGiveAnEmptyTable) {
  for (int32_t count : {0, -1, INT32_MIN}) {
    SCOPED_TRACE(count);
    CAudioParamData t;
    t.addString("old");
    ASSERT_EQ(takeMessage(loadTable(t, CRecord().i32(count).i32(1).i32(1).str("x").bytes)), "");
    EXPECT_EQ(t.getCount(), 0);
    EXPECT_EQ(t.addString("new"), 1);
  }
}

TEST(CAudioParamDataTest, DamagedRecordsFailWithoutLargeAllocations) {
  struct Case {
    const char* name;
    Bytes record;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"count beyond the bytes", CRecord().i32(INT32_MAX).i32(1).i32(1).i32(0).bytes,
       "Item count 2147483647 exceeds the 12 bytes left."},
      {"count just beyond", CRecord().i32(2).i32(1).i32(1).i32(0).bytes, "Item count 2 exceeds the 12 bytes left."},
      {"negative blob length", CRecord().i32(1).i32(1).i32(2).i32(-1).bytes, "Negative blob length -1."},
      {"blob beyond the bytes", CRecord().i32(1).i32(1).i32(2).i32(0x7FFFFFF0).bytes, "exceeds"},
      {"string too long", CRecord().i32(1).i32(1).i32(1).i32(0x7FFFFFF0).bytes, "too long"},
      {"cut payload", CRecord().i32(1).i32(1).i32(1).i32(5).bytes, "Premature end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAudioParamData t;
    CAllocationWatch watch;
    const std::string message = takeMessage(loadTable(t, c.record));
    EXPECT_THAT(message, HasSubstr(c.message));
    EXPECT_LT(watch.largestBytes(), kSmallAllocation);
  }
}

TEST(CAudioParamDataTest, UnpositionedStreamsReadOnlyWhatIsThere) {
  // Without a known size the count is not checked up front; the reads end
  // at the end of the data.
  CPlainInput in(CRecord().i32(INT32_MAX).i32(1).i32(1).str("a").bytes);
  CAudioParamData t;
  CAllocationWatch watch;
  EXPECT_THAT(takeMessage(t.load(in)), HasSubstr("Plain input ended."));
  EXPECT_LT(watch.largestBytes(), kSmallAllocation);
  EXPECT_EQ(narrow(t.getString(1)), "a");
}

TEST(CAudioParamDataTest, ItemsWithIdsOfZeroOrBelowAreKept) {
  struct Case {
    const char* name;
    Bytes record;
    std::vector<std::pair<int32_t, std::string>> items;
    int32_t lastId;
    int32_t nextId;
  };
  const std::vector<Case> cases = {
      {"id 0", CRecord().i32(1).i32(0).i32(1).str("zero").bytes, {{0, "zero"}}, 0, 1},
      {"negative id", CRecord().i32(1).i32(-4).i32(1).str("minus").bytes, {{-4, "minus"}}, 0, 1},
      {"below and above 0",
       CRecord().i32(3).i32(-4).i32(1).str("minus").i32(0).i32(1).str("zero").i32(3).i32(1).str("three").bytes,
       {{-4, "minus"}, {0, "zero"}, {3, "three"}},
       3,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAudioParamData t;
    ASSERT_EQ(takeMessage(loadTable(t, c.record)), "");
    EXPECT_EQ(t.getCount(), int32_t(c.items.size()));
    for (const auto& [id, text] : c.items)
      EXPECT_EQ(narrow(t.getString(id)), text) << id;
    EXPECT_EQ(t.getLastId(), c.lastId);
    // Saved as read (the records list their ids in ascending order).
    EXPECT_EQ(saveBytes(t), c.record);
    EXPECT_EQ(t.addString("new"), c.nextId);
  }
}

TEST(CAudioParamDataTest, IdsStayUniqueAfterTheLargestId) {
  CAudioParamData t;
  ASSERT_EQ(takeMessage(loadTable(t, CRecord().i32(2).i32(INT32_MAX).i32(1).str("top").i32(2).i32(1).str("two").bytes)),
            "");
  EXPECT_EQ(t.addString("a"), 1);
  EXPECT_EQ(t.addString("b"), 3);
  EXPECT_EQ(narrow(t.getString(INT32_MAX)), "top");
  EXPECT_EQ(narrow(t.getString(2)), "two");
}

TEST(CAudioParamDataTest, AssignCopiesIdsAndLastId) {
  CAudioParamData a;
  a.addString("one");
  a.addString("two");
  a.removeItem(1);
  CAudioParamData b;
  b.addString("old");
  b.assign(a);
  EXPECT_THAT(idsOf(b), ElementsAre(2));
  EXPECT_EQ(narrow(b.getString(2)), "two");
  EXPECT_EQ(b.addString("three"), 3);
  EXPECT_EQ(a.getCount(), 1);
}

TEST(CAudioParamDataTest, SaveErrorCarriesTheTableLocation) {
  CAudioParamData t;
  t.addString("x");
  CRecordingOutput out;
  out.failAt = 2;
  CError* err = t.save(out);
  const std::vector<std::string> lines = errorLines(err);
  CError::release(err);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Target write failed.");
  EXPECT_THAT(lines.back(), StartsWith("Sources/Audio/CAudioParamData( "));
  EXPECT_EQ(out.calls, 2);
}

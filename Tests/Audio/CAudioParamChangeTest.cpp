#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeBuffer.h"
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

CError* loadChange(CAudioParamChange& c, CAudioParamChangeBuffer& b, const Bytes& bytes, void* source = nullptr) {
  CMemoryReader r(bytes.data(), int32_t(bytes.size()));
  return c.load(r, b, source);
}

uint64_t bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

double fromBits(uint64_t b) {
  double d;
  std::memcpy(&d, &b, 8);
  return d;
}

CRecord header(int32_t group, int32_t start, int32_t count, int32_t truncate, int32_t esize, int32_t dtype,
               int32_t singleGroup = 0, int32_t singleElement = 0) {
  CRecord r;
  r.i32(group).i32(start).i32(count).i32(truncate).i32(esize).i32(dtype).i32(singleGroup).i32(singleElement);
  return r;
}

} // namespace

TEST(CAudioParamChangeTest, HeaderFieldsInRecordOrder) {
  const std::vector<double> values = {1.5, -2, 0.25, 8};
  CAudioParamChange c;
  c.group = 3;
  c.start = 5;
  c.count = 2;
  c.truncate = true;
  c.elementSize = 2;
  c.isSingleGroup = true;
  c.values = values.data();
  c.source = &c; // never written
  const Bytes expected = header(3, 5, 2, 1, 2, 0, 1, 0).f64(1.5).f64(-2).f64(0.25).f64(8).bytes;
  EXPECT_EQ(saveBytes(c), expected);

  CAudioParamChangeBuffer buffer;
  CAudioParamChange back;
  int owner = 0;
  ASSERT_EQ(takeMessage(loadChange(back, buffer, expected, &owner)), "");
  EXPECT_EQ(back.group, 3);
  EXPECT_EQ(back.start, 5);
  EXPECT_EQ(back.count, 2);
  EXPECT_TRUE(back.truncate);
  EXPECT_EQ(back.getFormat(), (CAudioParamFormat{2, 0, true, false}));
  EXPECT_EQ(back.source, &owner);
  EXPECT_EQ(back.values, buffer.values.items());
  EXPECT_EQ(back.items, &buffer.items);
  EXPECT_THAT(std::vector<double>(back.values, back.values + 4), ElementsAre(1.5, -2, 0.25, 8));

  // Flags read as true when not 0.
  ASSERT_EQ(takeMessage(loadChange(back, buffer, header(0, 0, 0, 7, 1, 0, -1, 2).bytes)), "");
  EXPECT_TRUE(back.truncate);
  EXPECT_TRUE(back.isSingleGroup);
  EXPECT_TRUE(back.isSingleElement);
  EXPECT_EQ(back.values, nullptr);
}

TEST(CAudioParamChangeTest, FloatsRoundTripBitExact) {
  const std::vector<double> values = {fromBits(0x7FF80000DEADBEEFull), fromBits(0xFFF0000000000001ull), -0.0,
                                      fromBits(1),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::max(),
                                      0.1,
                                      1.0 / 3.0,
                                      5e-300,
                                      42};
  CAudioParamChange c;
  c.count = int32_t(values.size());
  c.values = values.data();
  CAudioParamChangeBuffer buffer;
  CAudioParamChange back;
  ASSERT_EQ(takeMessage(loadChange(back, buffer, saveBytes(c))), "");
  ASSERT_EQ(back.count, c.count);
  for (size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(bits(back.values[i]), bits(values[i])) << i;
}

TEST(CAudioParamChangeTest, StringIdsAreRenumberedOnePerElement) {
  CAudioParamData table;
  for (const char* t : {"a", "b", "c", "d", "e", "f", "g"})
    table.addString(t);
  const std::vector<double> ids = {7, 7, 3};
  CAudioParamChange c;
  c.dataType = CAudioParamFormat::kString;
  c.count = 3;
  c.values = ids.data();
  c.items = &table;
  const Bytes expected = header(0, 0, 3, 0, 1, 1)
                             .i32(1).i32(2).i32(3)
                             .i32(3)
                             .i32(1).i32(1).str("g")
                             .i32(2).i32(1).str("g")
                             .i32(3).i32(1).str("c")
                             .bytes;
  const Bytes record = saveBytes(c);
  EXPECT_EQ(record, expected);

  CAudioParamChangeBuffer buffer;
  buffer.items.addString("old");
  CAudioParamChange back;
  ASSERT_EQ(takeMessage(loadChange(back, buffer, record)), "");
  EXPECT_THAT(std::vector<double>(back.values, back.values + 3), ElementsAre(1, 2, 3));
  EXPECT_EQ(buffer.items.getCount(), 3);
  EXPECT_EQ(narrow(buffer.items.getString(3)), "c");

  // Without elements the record still ends in an (empty) item table.
  CAudioParamChange none;
  none.dataType = CAudioParamFormat::kRaw;
  const Bytes empty = saveBytes(none);
  EXPECT_EQ(empty, header(0, 0, 0, 0, 1, 2).i32(0).bytes);
  CAudioParamChangeBuffer emptyBuffer;
  EXPECT_EQ(takeMessage(loadChange(none, emptyBuffer, empty)), "");

  // Applied to a storage, the change gives that storage clones.
  CAudioParamStorage s;
  s.setFormat(back.getFormat());
  s.assign(back);
  buffer.items.clear();
  EXPECT_EQ(textsOf(s), (std::vector<std::vector<std::string>>{{"g", "g", "c"}}));
}

TEST(CAudioParamChangeTest, WholeStorageRecordLoadsAndApplies) {
  const std::vector<double> values = {3, 4};
  CAudioParamChange c;
  c.group = CAudioParamChange::kWholeStorage;
  c.start = 1;
  c.count = 2;
  c.truncate = true;
  c.values = values.data();
  CAudioParamChangeBuffer buffer;
  CAudioParamChange back;
  ASSERT_EQ(takeMessage(loadChange(back, buffer, saveBytes(c))), "");
  CAudioParamStorage s;
  s.assign(back);
  EXPECT_EQ(groupsOf(s), (std::vector<std::vector<double>>{{3, 3, 4}}));
}

TEST(CAudioParamChangeTest, DamagedRecordsFailAndChangeNothing) {
  const Bytes table1 = CRecord().i32(1).i32(1).i32(1).str("a").bytes;
  auto join = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* name;
    Bytes record;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"negative start", header(0, -1, 1, 0, 1, 0).f64(1).bytes, "Invalid change range (group=0, start=-1, count=1)."},
      {"negative count", header(0, 0, -3, 0, 1, 0).bytes, "Invalid change range (group=0, start=0, count=-3)."},
      {"negative group", header(-1, 0, 0, 0, 1, 0).bytes, "Invalid change range (group=-1, start=0, count=0)."},
      {"group above the limit", header(10000, 0, 0, 0, 1, 0).bytes,
       "Invalid change range (group=10000, start=0, count=0)."},
      {"start far out", header(0, INT32_MAX, 1, 0, 1, 0).f64(1).bytes, "Invalid change range"},
      {"run beyond the limit", header(0, 0, 1 << 17, 0, 4, 0).bytes, "Invalid change range"},
      {"element size 0", header(0, 0, 1, 0, 0, 0).f64(1).bytes, "Invalid change format (esize=0, dtype=0)."},
      {"huge element size", header(0, 0, 0, 0, INT32_MAX, 0).bytes, "Invalid change format (esize=2147483647, dtype=0)."},
      {"unknown data type", header(0, 0, 1, 0, 1, 3).f64(1).bytes, "Invalid change format (esize=1, dtype=3)."},
      {"string of two components", header(0, 0, 1, 0, 2, 1).i32(1).bytes, "Invalid change format (esize=2, dtype=1)."},
      {"doubles beyond the bytes", header(0, 0, 3, 0, 1, 0).f64(1).f64(2).bytes,
       "Change data of 24 bytes exceeds the 16 bytes left."},
      {"count times size beyond the bytes", header(0, 0, 2, 0, 3, 0).f64(1).f64(2).f64(3).bytes,
       "Change data of 48 bytes exceeds the 24 bytes left."},
      {"ids beyond the bytes", header(0, 0, 100000, 0, 1, 1).i32(1).bytes,
       "Change data of 400004 bytes exceeds the 4 bytes left."},
      {"id not in the table", join(header(0, 0, 2, 0, 1, 1).i32(1).i32(2).bytes, table1),
       "Item id 2 not found in the change record."},
      {"raw change naming a string item", join(header(0, 0, 1, 0, 1, 2).i32(1).bytes, table1),
       "Item id 1 has data type 1 (should be 2)."},
      {"table count beyond the bytes", header(0, 0, 0, 0, 1, 2).i32(INT32_MAX).bytes, "Item count 2147483647 exceeds"},
      {"negative blob length", header(0, 0, 1, 0, 1, 2).i32(1).i32(1).i32(1).i32(2).i32(-8).bytes,
       "Negative blob length -8."},
      {"cut header", CRecord().i32(0).i32(0).bytes, "Premature end"},
  };
  for (const Case& c : cases) {
    for (bool positioned : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (positioned ? " (memory reader)" : " (plain stream)"));
      CAudioParamChangeBuffer buffer;
      buffer.items.addString("kept");
      buffer.values.add(0.5);
      CAudioParamChange target;
      target.group = 4;
      target.count = 1;
      target.values = buffer.values.items();
      target.items = &buffer.items;
      std::string message;
      {
        CAllocationWatch watch;
        if (positioned) {
          message = takeMessage(loadChange(target, buffer, c.record));
        } else {
          CPlainInput in(c.record);
          message = takeMessage(target.load(in, buffer, nullptr));
        }
        EXPECT_LT(watch.largestBytes(), kSmallAllocation);
      }
      if (positioned)
        EXPECT_THAT(message, HasSubstr(c.message));
      else
        EXPECT_NE(message, "");
      EXPECT_EQ(target.group, 4);
      EXPECT_EQ(target.count, 1);
      EXPECT_EQ(target.values, buffer.values.items());
      ASSERT_EQ(buffer.values.count(), 1);
      EXPECT_EQ(buffer.values[0], 0.5);
      EXPECT_EQ(narrow(buffer.items.getString(1)), "kept");
    }
  }
}

TEST(CAudioParamChangeTest, ErrorsCarryTheChangeLocation) {
  CAudioParamChangeBuffer buffer;
  CAudioParamChange c;
  CError* err = loadChange(c, buffer, header(0, -1, 0, 0, 1, 0).bytes);
  const std::vector<std::string> lines = errorLines(err);
  CError::release(err);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[1], StartsWith("Sources/Audio/CAudioParamChange( "));

  CRecordingOutput out;
  out.failAt = 1;
  err = c.save(out);
  EXPECT_THAT(errorLines(err).back(), StartsWith("Sources/Audio/CAudioParamChange( "));
  CError::release(err);
}

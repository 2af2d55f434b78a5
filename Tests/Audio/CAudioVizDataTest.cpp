#include "Audio/CAudioVizData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Audio/CAudioVizDataFactory.h"
#include "Audio/CAudioVizDataInfo.h"
#include "Audio/CAudioVizDataMeter.h"
#include "Audio/CAudioVizDataPayload.h"
#include "Audio/CAudioVizDataSpectrum.h"
#include "Audio/CAudioVizDataVScope.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CByteArray.h"
#include "Core/CMemoryReader.h"
#include "Core/CWriteSeqBuffer.h"
#include "Support/TestText.h"

using namespace orv;
using namespace orv::test;

namespace {

Bytes envelope(const CAudioVizData& record) {
  CWriteSeqBuffer out;
  EXPECT_EQ(takeMessage(record.writeEnvelope(out)), "");
  CByteArray a;
  out.getData(a);
  return Bytes(a.data(), a.data() + a.length());
}

// Reads one envelope into held; the error text.
std::string readOne(const Bytes& bytes, CAudioVizData*& held) {
  CMemoryReader in(bytes.data(), int32_t(bytes.size()));
  return takeMessage(CAudioVizDataFactory::createFromStream(in, held));
}

void setBase(CAudioVizData& r) {
  r.channel = 1;
  r.group = 7;
  r.element = 3;
  r.time = 12.5;
  r.slot = 47;
}

void expectBase(const CAudioVizData& r) {
  EXPECT_EQ(r.channel, 1);
  EXPECT_EQ(r.group, 7);
  EXPECT_EQ(r.element, 3);
  EXPECT_EQ(r.time, 12.5);
  EXPECT_EQ(r.slot, 47);
  EXPECT_EQ(r.refCount, 1);
  EXPECT_EQ(r.next, nullptr);
}

int32_t intAt(const Bytes& b, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST(CAudioVizDataTest, EveryKindWritesItsSizeAndReadsBackUnchanged) {
  CAudioVizDataMeter meter;
  setBase(meter);
  meter.averageLevel = 0.25;
  meter.peakLevel = 0.5;
  CAudioVizDataInfo info;
  setBase(info);
  info.text = "Gain";
  info.number = -4;
  CAudioVizDataSpectrum empty;
  setBase(empty);
  empty.extraReal1 = 1.5;
  empty.extraInt1 = 2;
  empty.extraInt2 = 3;
  empty.extraReal2 = 4.5;
  empty.extraInt3 = 5;
  CAudioVizDataSpectrum spectrum;
  setBase(spectrum);
  for (double v : {1.0, 2.0, 3.0})
    spectrum.values.add(v);
  CAudioVizDataVScope bare;
  setBase(bare);
  CAudioVizDataVScope scope;
  setBase(scope);
  scope.gridSizes.add(2);
  scope.gridSizes.add(3);
  ASSERT_TRUE(scope.rebuildGrids(true));
  scope.cells[12] = 0xABCDEF01u;

  struct Case {
    const char* what;
    const CAudioVizData* record;
    int32_t kind;
    int32_t bytes;
  };
  const Case cases[] = {
      {"meter", &meter, 0, 40},         {"info", &info, 1, 24 + 4 + 4 + 4}, {"spectrum n=0", &empty, 3, 56},
      {"spectrum n=3", &spectrum, 3, 80}, {"scope without grids", &bare, 4, 32},
      {"scope 2 and 3", &scope, 4, 32 + 13 * 4 + 2 * 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes b = envelope(*c.record);
    ASSERT_EQ(b.size(), size_t(8 + c.bytes));
    EXPECT_EQ(intAt(b, 0), c.kind);
    EXPECT_EQ(intAt(b, 4), c.bytes);
    CAudioVizData* read = nullptr;
    ASSERT_EQ(readOne(b, read), "");
    ASSERT_NE(read, nullptr);
    std::unique_ptr<CAudioVizData> owned(read);
    EXPECT_EQ(read->kind, c.kind);
    expectBase(*read);
    EXPECT_EQ(envelope(*read), b);
  }
  EXPECT_EQ(scope.cells.count(), 13);
  EXPECT_EQ(scope.gridStarts[0], 0);
  EXPECT_EQ(scope.gridStarts[1], 4);
}

TEST(CAudioVizDataTest, KindsWithoutARecordAreSkipped) {
  CAudioVizDataMeter meter;
  setBase(meter);
  Bytes stream;
  auto skipped = [](int32_t kind, int32_t size) {
    CRecord r;
    r.i32(kind).i32(size);
    for (int32_t i = 0; i < size; ++i)
      r.bytes.push_back(uint8_t(i));
    return r.bytes;
  };
  for (const Bytes& b : {skipped(2, 24), skipped(9, 5), skipped(-3, 0), envelope(meter)})
    stream.insert(stream.end(), b.begin(), b.end());
  CMemoryReader in(stream.data(), int32_t(stream.size()));
  auto* held = new CAudioVizDataMeter();
  CAudioVizData* record = held;
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(takeMessage(CAudioVizDataFactory::createFromStream(in, record)), "");
    EXPECT_EQ(record, nullptr);
  }
  ASSERT_EQ(takeMessage(CAudioVizDataFactory::createFromStream(in, record)), "");
  ASSERT_NE(record, nullptr);
  expectBase(*record);
  delete record;
}

TEST(CAudioVizDataTest, BadRecordsFailAndKeepTheCallersRecord) {
  CAudioVizDataMeter meter;
  const Bytes whole = envelope(meter);
  // One grid of 2 needs 4 cells; the record holds 3.
  const Bytes misfit =
      CRecord().i32(4).i32(48).i32(0).i32(0).i32(0).f64(0).i32(0).i32(3).i32(0).i32(0).i32(0).i32(1).i32(2).bytes;

  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"ends inside the record", Bytes(whole.begin(), whole.end() - 3)},
      {"ends inside the head", Bytes(whole.begin(), whole.begin() + 6)},
      {"size beyond the data", CRecord().i32(0).i32(1000).bytes},
      {"negative size", CRecord().i32(0).i32(-1).bytes},
      {"size 2^30", CRecord().i32(9).i32(1 << 30).bytes},
      {"record longer than its envelope", CRecord().i32(0).i32(20).f64(0).f64(0).i32(0).bytes},
      {"array length -1", CRecord().i32(3).i32(60).i32(0).i32(0).i32(0).f64(0).i32(0).i32(-1).f64(0).f64(0).f64(0).f64(0).bytes},
      {"array length 2^30", CRecord().i32(3).i32(60).i32(0).i32(0).i32(0).f64(0).i32(0).i32(1 << 30).f64(0).f64(0).f64(0).f64(0).bytes},
      {"grids that do not fit the cells", misfit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* info = new CAudioVizDataInfo();
    info->text = "kept";
    CAudioVizData* held = info;
    CAllocationWatch watch;
    EXPECT_NE(readOne(c.bytes, held), "");
    EXPECT_LT(watch.largestBytes(), kSmallAllocation);
    ASSERT_EQ(held, info);
    EXPECT_EQ(str(info->text), "kept");
    delete held;
  }
  // And without a stream position the size is not trusted either.
  CAllocationWatch watch;
  const Bytes huge = CRecord().i32(9).i32((1 << 24) - 1).bytes;
  CMemoryReader inner(huge.data(), int32_t(huge.size()));
  struct CPlain : CInputStream {
    CMemoryReader& r;
    explicit CPlain(CMemoryReader& reader) : r(reader) {}
    CError* read(void* dest, int32_t count) noexcept override { return r.read(dest, count); }
  } plain(inner);
  CAudioVizData* none = nullptr;
  EXPECT_NE(takeMessage(CAudioVizDataFactory::createFromStream(plain, none)), "");
  EXPECT_LT(watch.largestBytes(), kSmallAllocation);
}

TEST(CAudioVizDataTest, ClonesAreDeepAndUnknownKindsBecomePlain) {
  CAudioVizDataVScope scope;
  setBase(scope);
  scope.gridSizes.add(1);
  scope.gridSizes.add(2);
  scope.rebuildGrids(true);
  scope.refCount = 3;
  std::unique_ptr<CAudioVizData> copy(CAudioVizDataFactory::clone(scope));
  auto* s = dynamic_cast<CAudioVizDataVScope*>(copy.get());
  ASSERT_NE(s, nullptr);
  expectBase(*s);
  EXPECT_EQ(s->cells.count(), 5);
  EXPECT_EQ(s->gridStarts[1], 1);
  EXPECT_NE(s->cells.items(), scope.cells.items());

  CAudioVizData odd;
  setBase(odd);
  odd.kind = 42;
  std::unique_ptr<CAudioVizData> plain(CAudioVizDataFactory::clone(odd));
  EXPECT_EQ(plain->kind, CAudioVizData::kPlain);
  expectBase(*plain);
}

TEST(CAudioVizDataTest, SharedRecordsGoWithTheirLastHolder) {
  auto* r = new CAudioVizDataMeter();
  r->addRef();
  CAudioVizData::release(r);
  EXPECT_EQ(r->refCount, 1);
  CAudioVizData::release(r);
  CAudioVizData::release(nullptr);
}

class CCollect : public CAudioVizDataPayload::CVisitor {
public:
  void onRecord(const CString& source, CAudioVizData* record) override {
    seen.push_back(str(source) + ":" + std::to_string(record->kind));
    delete record;
  }
  std::vector<std::string> seen;
};

TEST(CAudioVizDataTest, APayloadIsReadGroupByGroup) {
  CAudioVizDataMeter meter;
  CAudioVizData plain;
  CAudioVizDataInfo info;
  CWriteSeqBuffer out;
  ASSERT_EQ(CAudioVizDataPayload::writeHead(out, 2.5), nullptr);
  ASSERT_EQ(CAudioVizDataPayload::writeGroupHead(out, 2, CString("modMeterOut")), nullptr);
  ASSERT_EQ(meter.writeEnvelope(out), nullptr);
  ASSERT_EQ(plain.writeEnvelope(out), nullptr);
  ASSERT_EQ(CAudioVizDataPayload::writeGroupHead(out, 1, CString("other")), nullptr);
  ASSERT_EQ(info.writeEnvelope(out), nullptr);
  ASSERT_EQ(CAudioVizDataPayload::writeEnd(out), nullptr);
  CByteArray a;
  out.getData(a);
  CMemoryReader in(a.data(), a.length());
  double head = 0;
  CCollect collect;
  ASSERT_EQ(takeMessage(CAudioVizDataPayload::read(in, head, collect)), "");
  EXPECT_EQ(head, 2.5);
  EXPECT_EQ(collect.seen, (std::vector<std::string>{"modMeterOut:0", "other:1"}));

  const Bytes negative = CRecord().f64(0).i32(-1).bytes;
  CMemoryReader bad(negative.data(), int32_t(negative.size()));
  EXPECT_NE(takeMessage(CAudioVizDataPayload::read(bad, head, collect)), "");
}

} // namespace

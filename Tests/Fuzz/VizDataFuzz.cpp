// The visualisation readers over arbitrary bytes: one record envelope, a
// whole "viz-data" payload, and the "export-slot-names" payload.
// Input: byte 0 picks the reader (low 2 bits: envelope, payload, names)
// and a stream without position (bit 7); the rest is the data.

#include <cstdint>
#include <cstring>

#include "Audio/CAudioVizData.h"
#include "Audio/CAudioVizDataFactory.h"
#include "Audio/CAudioVizDataInfo.h"
#include "Audio/CAudioVizDataPayload.h"
#include "Audio/CAudioVizSlotManager.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CWriteSeqBuffer.h"
#include "FuzzSupport.h"

using namespace orv;

namespace {

using orv::fuzz::check;
using orv::fuzz::CPlainReader;

CByteArray envelopeOf(const CAudioVizData& record) {
  CWriteSeqBuffer out;
  check(record.writeEnvelope(out) == nullptr, "envelope write failed");
  CByteArray a;
  out.getData(a);
  return a;
}

bool same(const CByteArray& a, const CByteArray& b) {
  return a.length() == b.length() && (a.length() == 0 || std::memcmp(a.data(), b.data(), size_t(a.length())) == 0);
}

// What a record that read writes reads back to the same bytes; a failed
// read keeps the record held before.
void envelope(CInputStream& in) {
  auto* held = new CAudioVizDataInfo();
  held->text = "held";
  CAudioVizData* record = held;
  if (CError* err = CAudioVizDataFactory::createFromStream(in, record)) {
    CError::release(err);
    check(record == held && held->text == "held", "failed read changed the record");
    CAudioVizData::release(record);
    return;
  }
  if (record == nullptr)
    return;
  const CByteArray first = envelopeOf(*record);
  CMemoryReader r(first.data(), first.length());
  CAudioVizData* back = nullptr;
  check(CAudioVizDataFactory::createFromStream(r, back) == nullptr && back != nullptr, "written record did not read");
  const CByteArray second = envelopeOf(*back);
  // Text that is not valid UTF-8 may change on its first write only.
  CMemoryReader r2(second.data(), second.length());
  CAudioVizData* again = nullptr;
  check(CAudioVizDataFactory::createFromStream(r2, again) == nullptr && again != nullptr, "written record did not read");
  check(same(envelopeOf(*again), second), "record changed in a round trip");
  CAudioVizData* copy = CAudioVizDataFactory::clone(*again);
  check(same(envelopeOf(*copy), second), "clone differs");
  for (CAudioVizData* r : {record, back, again, copy})
    CAudioVizData::release(r);
}

class CDrop : public CAudioVizDataPayload::CVisitor {
public:
  void onRecord(const CString& source, CAudioVizData* record) override {
    (void)source;
    CAudioVizData::release(record);
  }
};

void payload(CInputStream& in) {
  double head = 0;
  CDrop drop;
  CError::release(CAudioVizDataPayload::read(in, head, drop));
}

void names(CInputStream& in) {
  CAudioVizSlotManager::CNameMap map;
  map[3] = CString("kept");
  if (CError* err = CAudioVizSlotManager::readSlotNames(in, map)) {
    CError::release(err);
    check(map.count() == 1 && map.find(3) != nullptr, "failed read changed the names");
    return;
  }
  for (const auto& node : map)
    check(node.key >= 0 && node.key < CAudioVizSlotManager::kSlotCount, "slot outside the table");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20))
    return 0;
  const int mode = data[0] & 3;
  const bool plain = (data[0] & 0x80) != 0;
  CMemoryReader positioned(data + 1, int32_t(size - 1));
  CPlainReader unpositioned(data + 1, int32_t(size - 1));
  CInputStream& in = plain ? static_cast<CInputStream&>(unpositioned) : positioned;
  switch (mode) {
  case 0:
    envelope(in);
    break;
  case 1:
    payload(in);
    break;
  default:
    names(in);
    break;
  }
  return 0;
}

// The controller-number table's reader of "ccmap" values over arbitrary
// bytes. Byte 0 bit 0 picks a stream without position; the rest is the
// value. The collector holds three parameters.
// Every slot ends empty or at one of them, the reader creates no parameter,
// and a value that reads writes and reads again to the same slots.

#include <cstdint>
#include <cstdlib>

#include "Audio/CAudioCCTable.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CWriteSeqBuffer.h"
#include "FuzzSupport.h"

using namespace orv;

namespace {

using orv::fuzz::check;
using orv::fuzz::CPlainReader;

const char* const kNames[] = {"plugin.modMain.a", "plugin.modMain.b", "p"};
constexpr int32_t kNameCount = 3;

CAudioParamCollector* sCollector = nullptr;
CAudioCCTable* sTable = nullptr;
CAudioParam* sParams[kNameCount];

void drop() {
  delete sTable;
  delete sCollector;
}

void prepare() {
  if (sCollector != nullptr)
    return;
  sCollector = new CAudioParamCollector();
  for (int32_t i = 0; i < kNameCount; ++i)
    sParams[i] = sCollector->getParam(kNames[i]);
  sTable = new CAudioCCTable();
  std::atexit(drop);
}

void checkSlots(CAudioParam* const (&slots)[CAudioCCTable::kSlotCount]) {
  for (CAudioParam* p : slots) {
    bool known = p == nullptr;
    for (CAudioParam* q : sParams)
      known = known || p == q;
    check(known, "slot outside the collector's parameters");
  }
}

void takeSlots(CAudioParam* (&out)[CAudioCCTable::kSlotCount]) {
  for (int32_t n = 0; n < CAudioCCTable::kSlotCount; ++n)
    out[n] = sTable->getSlot(n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20))
    return 0;
  prepare();
  const bool plain = (data[0] & 1) != 0;
  CMemoryReader positioned(data + 1, int32_t(size - 1));
  CPlainReader unpositioned(data + 1, int32_t(size - 1));
  CInputStream& in = plain ? static_cast<CInputStream&>(unpositioned) : positioned;

  CError* err = sTable->readTable(in, sCollector);
  CAudioParam* first[CAudioCCTable::kSlotCount];
  takeSlots(first);
  checkSlots(first);
  check(sCollector->getParamCount() == kNameCount, "the reader created a parameter");
  if (err != nullptr) {
    CError::release(err);
    return 0;
  }

  CWriteSeqBuffer out;
  check(sTable->writeTable(out) == nullptr, "write failed");
  CByteArray written;
  out.getData(written);
  CMemoryReader again(written.data(), written.length());
  check(sTable->readTable(again, sCollector) == nullptr, "written value did not read");
  CAudioParam* second[CAudioCCTable::kSlotCount];
  takeSlots(second);
  for (int32_t n = 0; n < CAudioCCTable::kSlotCount; ++n)
    check(first[n] == second[n], "slots changed in a round trip");
  return 0;
}

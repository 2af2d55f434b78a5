// The preset, bank and bank list readers over arbitrary bytes, as records
// and as zlib blocks, plus the routing check and sorting of what they read.
// Input: byte 0 picks the reader (low 2 bits: preset, bank, bank list,
// preset with the routing check), a zlib block instead of a bare record
// (bit 2) and a stream without position (bit 7); the rest is the data.

#include <cstdint>
#include <cstring>

#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CAudioPresetBankList.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CWriteSeqBuffer.h"
#include "FuzzSupport.h"

using namespace orv;

namespace {

using orv::fuzz::check;
using orv::fuzz::CPlainReader;

bool sameBytes(const CByteArray& a, const CByteArray& b) {
  return a.length() == b.length() && (a.length() == 0 || std::memcmp(a.data(), b.data(), size_t(a.length())) == 0);
}

template <class T>
CByteArray saved(const T& thing) {
  CWriteSeqBuffer out;
  check(thing.save(out) == nullptr, "save failed");
  CByteArray a;
  out.getData(a);
  return a;
}

CByteArray bytesOf(const char* text) {
  CByteArray a;
  a.assign(text, int32_t(std::strlen(text)));
  return a;
}

void fill(CAudioPreset& p) {
  p.name = "5k2w:Held";
  p.setEntry("held", bytesOf("blob"));
}

void fill(CAudioPresetBank& b) {
  b.name = "Held";
  fill(*b.presets.addNew());
}

void fill(CAudioPresetBankList& l) {
  fill(*l.banks.addNew());
}

// A failed read changes nothing; what a successful read gives writes a
// record that reads back, bare and as a block.
template <class T>
bool readChecked(T& thing, CInputStream& in, bool block) {
  fill(thing);
  const CByteArray before = saved(thing);
  CError* err = block ? thing.loadBlock(in) : thing.load(in);
  if (err) {
    CError::release(err);
    check(sameBytes(saved(thing), before), "failed read changed the object");
    return false;
  }
  // Text that is not valid UTF-8 may lose characters on the first write
  // (and keys their order or uniqueness with them); from then on records
  // read back unchanged.
  const CByteArray first = saved(thing);
  T once;
  CMemoryReader r1(first.data(), first.length());
  check(once.load(r1) == nullptr, "written record did not read");
  const CByteArray record = saved(once);
  T back;
  CMemoryReader r2(record.data(), record.length());
  check(back.load(r2) == nullptr, "written record did not read");
  check(sameBytes(saved(back), record), "record changed in a round trip");

  CWriteSeqBuffer out;
  check(thing.saveBlock(out) == nullptr, "block write failed");
  CByteArray blockBytes;
  out.getData(blockBytes);
  T fromBlock;
  CMemoryReader b(blockBytes.data(), blockBytes.length());
  check(fromBlock.loadBlock(b) == nullptr, "written block did not read");
  check(sameBytes(saved(fromBlock), record), "block changed in a round trip");
  return true;
}

void routing(const CAudioPreset& p) {
  check(p.checkRoutingParams(true, true), "a product with every feature refused a preset");
  for (const bool midSide : {false, true})
    for (const bool sidechain : {false, true})
      (void)p.checkRoutingParams(midSide, sidechain);
  for (const auto& entry : p.entries)
    for (int32_t mode = -1; mode <= 3; ++mode)
      (void)CAudioPreset::testStoredValues(entry.value, mode);
  check(p.isCompatibleWith(p.getPrefix()), "a preset is not compatible with its own prefix");
}

void sorting(const CAudioPresetBank& bank) {
  const CByteArray before = saved(bank);
  CAudioPresetBank sorted;
  bank.sort(sorted);
  check(sameBytes(saved(bank), before), "sorting changed the source");
  check(sorted.presets.count() == bank.presets.count() && sorted.name == bank.name, "sorted bank differs in size");
  for (int32_t i = 1; i < sorted.presets.count(); ++i)
    check(CString::compare(sorted.presets[i - 1]->name.toLower(), sorted.presets[i]->name.toLower()) <= 0,
          "sorted bank out of order");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20))
    return 0;
  const int mode = data[0] & 3;
  const bool block = (data[0] & 4) != 0;
  const bool plain = (data[0] & 0x80) != 0;
  CMemoryReader positioned(data + 1, int32_t(size - 1));
  CPlainReader unpositioned(data + 1, int32_t(size - 1));
  CInputStream& in = plain ? static_cast<CInputStream&>(unpositioned) : positioned;
  switch (mode) {
    case 0: {
      CAudioPreset p;
      readChecked(p, in, block);
      break;
    }
    case 1: {
      CAudioPresetBank b;
      if (readChecked(b, in, block))
        sorting(b);
      break;
    }
    case 2: {
      CAudioPresetBankList l;
      readChecked(l, in, block);
      break;
    }
    default: {
      CAudioPreset p;
      if (readChecked(p, in, block))
        routing(p);
      break;
    }
  }
  return 0;
}

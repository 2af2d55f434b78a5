// The parameter record readers over arbitrary bytes: storage records of
// float, string and raw storages, change records (applied to a storage and
// folded into a queued node) and item table records.
// Input: byte 0 picks the reader (low 3 bits) and a stream without position
// (bit 7); byte 1 gives the float element size (low 2 bits, plus 1); the rest
// is the record.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeBuffer.h"
#include "Audio/CAudioParamChangeNode.h"
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamDataItem.h"
#include "Audio/CAudioParamStorage.h"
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

CByteArray saved(const CAudioParamStorage& s) {
  CWriteSeqBuffer out;
  check(s.save(out) == nullptr, "storage save failed");
  CByteArray a;
  out.getData(a);
  return a;
}

CByteArray saved(const CAudioParamChange& c) {
  CWriteSeqBuffer out;
  check(c.save(out) == nullptr, "change save failed");
  CByteArray a;
  out.getData(a);
  return a;
}

// Every element and defaults-row id names an item of the storage's type, and
// no item is left over.
void checkItems(const CAudioParamStorage& s) {
  if (!s.hasItems())
    return;
  int64_t named = s.defaultsRow.count();
  for (int32_t g = 0; g < s.getGroupCount(); ++g) {
    named += s.getElementCount(g);
    for (int32_t e = 0; e < s.getElementCount(g); ++e) {
      const CAudioParamDataItem* item = s.items.getItem(CAudioParamStorage::toItemId(s.getGroup(g)[e]));
      check(item != nullptr && item->getType() == s.dataType, "element without its item");
    }
  }
  check(named == s.items.getCount(), "items left over in the storage");
}

// A storage of the format with two groups and a defaults row.
void prepare(CAudioParamStorage& s, const CAudioParamFormat& f) {
  s.setFormat(f);
  CAudioParamData table;
  const int32_t n = f.hasItems() ? 2 : 2 * f.elementSize;
  std::vector<double> values(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i)
    values[size_t(i)] = f.dataType == 1 ? table.addString("s") : f.dataType == 2 ? table.addEmptyRaw() : 0.25 * i;
  s.setDefaultsRow(values.data(), n, &table);
  CAudioParamChange c;
  c.setFormat(f);
  c.group = 1;
  c.count = 2;
  c.values = values.data();
  c.items = &table;
  s.assign(c);
}

void storageRecord(CInputStream& in, const CAudioParamFormat& f) {
  CAudioParamStorage s;
  prepare(s, f);
  const CByteArray before = saved(s);
  const int32_t itemsBefore = s.items.getCount();
  CError* err = s.load(in);
  if (err) {
    CError::release(err);
    check(sameBytes(saved(s), before) && s.items.getCount() == itemsBefore, "failed load changed the storage");
    return;
  }
  checkItems(s);
  const CByteArray record = saved(s);
  CAudioParamStorage back;
  back.setFormat(f);
  CMemoryReader r(record.data(), record.length());
  err = back.load(r);
  check(err == nullptr, "saved storage did not load");
  check(sameBytes(saved(back), record), "storage changed in a round trip");
}

void changeRecord(CInputStream& in, bool fold) {
  CAudioParamChangeBuffer buffer;
  CAudioParamChange c;
  c.group = 77;
  CError* err = c.load(in, buffer, nullptr);
  if (err) {
    CError::release(err);
    check(c.group == 77 && buffer.values.count() == 0 && buffer.items.getCount() == 0, "failed load changed the record");
    return;
  }
  check(c.count == 0 || c.values == buffer.values.items(), "values outside the buffer");
  const CByteArray record = saved(c);
  CAudioParamChangeBuffer buffer2;
  CAudioParamChange back;
  CMemoryReader r(record.data(), record.length());
  err = back.load(r, buffer2, nullptr);
  check(err == nullptr, "saved change did not load");
  check(sameBytes(saved(back), record), "change changed in a round trip");

  CAudioParamStorage s;
  prepare(s, c.getFormat());
  s.assign(c);
  checkItems(s);

  if (!fold)
    return;
  // A second record folded into a node of the first: applying the node does
  // what applying both did.
  CAudioParamChangeBuffer secondBuffer;
  CAudioParamChange second;
  err = second.load(in, secondBuffer, nullptr);
  if (err) {
    CError::release(err);
    return;
  }
  if (c.group == CAudioParamChange::kWholeStorage || second.group != c.group)
    return;
  CAudioParamChangeNode node(nullptr, c);
  if (!node.merge(second))
    return;
  CAudioParamStorage one, two;
  prepare(one, c.getFormat());
  prepare(two, c.getFormat());
  one.assign(node.change);
  two.assign(c);
  two.assign(second);
  checkItems(one);
  check(node.table.getCount() == (c.getFormat().hasItems() ? node.change.count : 0), "node items left over");
  check(sameBytes(saved(one), saved(two)), "folded node differs from the two changes");
}

void itemTable(CInputStream& in) {
  CAudioParamData t;
  CError* err = t.load(in);
  if (err) {
    CError::release(err);
    return;
  }
  // Ids of 0 and below are kept as loaded; none is above the last id.
  for (const auto& node : t.getItems())
    check(node.key <= t.getLastId(), "item id above the last id");
  CWriteSeqBuffer out;
  check(t.save(out) == nullptr, "table save failed");
  CByteArray record;
  out.getData(record);
  CAudioParamData back;
  CMemoryReader r(record.data(), record.length());
  check(back.load(r) == nullptr && back.getCount() == t.getCount(), "saved table did not load");
  const int32_t id = t.addString("x");
  check(id >= 1 && t.getCount() == back.getCount() + 1, "new id not unique");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20))
    return 0;
  const int mode = data[0] & 7;
  const bool plain = (data[0] & 0x80) != 0;
  const int32_t esize = 1 + (data[1] & 3);
  const uint8_t* record = data + 2;
  const int32_t recordSize = int32_t(size - 2);
  CMemoryReader positioned(record, recordSize);
  CPlainReader unpositioned(record, recordSize);
  CInputStream& in = plain ? static_cast<CInputStream&>(unpositioned) : positioned;
  switch (mode) {
    case 0:
      storageRecord(in, {esize, CAudioParamFormat::kFloat, false, false});
      break;
    case 1:
      storageRecord(in, {1, CAudioParamFormat::kString, false, false});
      break;
    case 2:
      storageRecord(in, {1, CAudioParamFormat::kRaw, false, false});
      break;
    case 3:
      changeRecord(in, false);
      break;
    case 4:
      changeRecord(in, true);
      break;
    default:
      itemTable(in);
      break;
  }
  return 0;
}

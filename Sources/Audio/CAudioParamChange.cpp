#include "Audio/CAudioParamChange.h"

#include <utility>

#include "Audio/CAudioParamChangeBuffer.h"
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamRecordIO.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"

namespace orv {

CError* CAudioParamChange::save(COutputStream& out) const noexcept {
  const int32_t header[8] = {group,         start,    count, truncate ? 1 : 0, elementSize, dataType,
                             isSingleGroup ? 1 : 0, isSingleElement ? 1 : 0};
  if (CError* err = out.write(header, kHeaderBytes))
    return ORV_ERROR(err);
  if (dataType == CAudioParamFormat::kFloat) {
    if (count < 1)
      return nullptr;
    if (CError* err = CAudioParamRecordIO::writeValues(out, values, int64_t(count) * elementSize, false))
      return ORV_ERROR(err);
    return nullptr;
  }
  // The ids become 1..count of a fresh table.
  CAudioParamData fresh;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = values ? CAudioParamData::toItemId(values[i]) : 0;
    if (CError* err = CAudioParamRecordIO::writeInt32(out, fresh.addItemOrEmpty(id, items, dataType)))
      return ORV_ERROR(err);
  }
  if (CError* err = fresh.save(out))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CAudioParamChange::load(CInputStream& in, CAudioParamChangeBuffer& buffer, void* from) noexcept {
  int32_t h[8];
  if (CError* err = in.read(h, kHeaderBytes))
    return ORV_ERROR(err);
  CAudioParamChange read;
  read.group = h[0];
  read.start = h[1];
  read.count = h[2];
  read.truncate = h[3] != 0;
  read.elementSize = h[4];
  read.dataType = h[5];
  read.isSingleGroup = h[6] != 0;
  read.isSingleElement = h[7] != 0;
  read.source = from;

  const CAudioParamFormat format = read.getFormat();
  if (!format.isValid() || read.elementSize > kMaxRunValues)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioParamChange_load_FormatError Invalid change format (esize=%1, dtype=%2).",
                     CString::fromInt(read.elementSize), CString::fromInt(read.dataType));
  const bool groupOk = read.group == kWholeStorage || (read.group >= 0 && read.group < kMaxGroups);
  if (!groupOk || read.start < 0 || read.count < 0 ||
      (int64_t(read.start) + read.count) * read.elementSize > kMaxRunValues)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioParamChange_load_RangeError Invalid change range (group=%1, start=%2, count=%3).",
                     CString::fromInt(read.group), CString::fromInt(read.start), CString::fromInt(read.count));

  const bool ids = format.hasItems();
  const int64_t total = int64_t(read.count) * read.elementSize;
  const int64_t needed = ids ? int64_t(read.count) * 4 + 4 : total * 8;
  const int64_t left = CAudioParamRecordIO::bytesLeft(in);
  if (left >= 0 && needed > left)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioParamChange_load_SizeError Change data of %1 bytes exceeds the %2 bytes left.",
                     CString::fromInt64(needed), CString::fromInt64(left));

  CArray<double, 8> values;
  CError* err = CAudioParamRecordIO::readGrowing(in, ids ? read.count : total, ids, left >= 0, [&](int64_t n) {
    values.setCount(int32_t(n));
    return values.items();
  });
  if (err)
    return ORV_ERROR(err);
  CAudioParamData table;
  if (ids) {
    if ((err = table.load(in)))
      return ORV_ERROR(err);
    for (int32_t i = 0; i < read.count; ++i) {
      const int32_t id = int32_t(values[i]);
      const CAudioParamDataItem* item = table.getItem(id);
      if (item == nullptr)
        return ORV_ERROR(nullptr, emptyString,
                         "@orvstr_CAudioParamChange_load_ItemError Item id %1 not found in the change record.",
                         CString::fromInt(id));
      if (item->getType() != read.dataType)
        return ORV_ERROR(nullptr, emptyString,
                         "@orvstr_CAudioParamChange_load_ItemTypeError Item id %1 has data type %2 (should be %3).",
                         CString::fromInt(id), CString::fromInt(item->getType()), CString::fromInt(read.dataType));
    }
  }

  values.setCount(int32_t(total));
  buffer.values = std::move(values);
  buffer.items = std::move(table);
  read.values = buffer.values.isEmpty() ? nullptr : buffer.values.items();
  read.items = &buffer.items;
  *this = read;
  return nullptr;
}

} // namespace orv

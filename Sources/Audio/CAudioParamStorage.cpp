#include "Audio/CAudioParamStorage.h"

#include <climits>
#include <cstring>
#include <utility>

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamRangeInfo.h"
#include "Audio/CAudioParamRecordIO.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"
#include "Core/CWriteSeqBuffer.h"

namespace orv {

namespace {

constexpr int32_t kRecordVersion = 1;
// Most doubles one group may hold, so that its byte size fits an int32.
constexpr int64_t kMaxGroupValues = INT32_MAX / 8;

bool within(const double* p, const double* base, int64_t n) noexcept {
  return base != nullptr && n > 0 && p >= base && p < base + n;
}

} // namespace

CAudioParamStorage::~CAudioParamStorage() {
  clear();
}

void CAudioParamStorage::setFormat(const CAudioParamFormat& format) {
  clear();
  elementSize = format.elementSize;
  dataType = format.dataType;
  isSingleGroup = format.isSingleGroup;
  isSingleElement = format.isSingleElement;
  hasFormat = true;
}

void CAudioParamStorage::clear() noexcept {
  for (int32_t g = 0; g < groupCount; ++g) {
    if (groups[g])
      COrvMemAllocator::free(groups[g]);
  }
  groups.clear();
  counts.clear();
  groupCount = 0;
  items.clear();
  defaultsRow.clear();
}

void CAudioParamStorage::setGroupCount(int32_t n) {
  if (n < 0)
    n = 0;
  if (n > groupCount) {
    groups.setCount(n);
    counts.setCount(n);
    for (int32_t g = groupCount; g < n; ++g) {
      groups[g] = nullptr;
      counts[g] = 0;
    }
    groupCount = n;
    return;
  }
  while (groupCount > n) {
    const int32_t g = groupCount - 1;
    if (hasItems())
      removeItems(g, 0, counts[g]);
    if (groups[g])
      COrvMemAllocator::free(groups[g]);
    --groupCount;
    groups.setCount(groupCount);
    counts.setCount(groupCount);
  }
}

void CAudioParamStorage::resizeGroup(int32_t g, int32_t n) {
  if (n < 0)
    n = 0;
  const uint64_t bytes = uint64_t(n) * uint64_t(elementSize > 0 ? elementSize : 1) * sizeof(double);
  if (bytes == 0) {
    if (groups[g])
      COrvMemAllocator::free(groups[g]);
    groups[g] = nullptr;
  } else {
    groups[g] = static_cast<double*>(COrvMemAllocator::reallocate(groups[g], bytes));
  }
  counts[g] = n;
}

const double* CAudioParamStorage::getDefaultElement(int32_t e) const noexcept {
  const int32_t k = getDefaultsCount();
  if (k == 0)
    return nullptr;
  return defaultsRow.items() + int64_t(e >= 0 && e < k ? e : 0) * elementSize;
}

void CAudioParamStorage::fillFromDefaults(int32_t g, int32_t from, int32_t to) {
  double* values = groups[g];
  for (int32_t e = from; e < to; ++e) {
    const double* d = getDefaultElement(e);
    if (!hasItems()) {
      // Without a defaults row the elements start as zeros.
      if (d)
        std::memcpy(values + int64_t(e) * elementSize, d, size_t(elementSize) * sizeof(double));
      else
        std::memset(values + int64_t(e) * elementSize, 0, size_t(elementSize) * sizeof(double));
    } else {
      values[e] = items.addItemOrEmpty(d ? toItemId(*d) : 0, &items, dataType);
    }
  }
}

void CAudioParamStorage::removeItems(int32_t g, int32_t from, int32_t to) noexcept {
  const double* values = groups[g];
  for (int32_t e = from; e < to; ++e)
    items.removeItem(toItemId(values[e]));
}

void CAudioParamStorage::releaseValueItems() noexcept {
  for (int32_t g = 0; g < groupCount; ++g) {
    removeItems(g, 0, counts[g]);
    counts[g] = 0;
  }
}

void CAudioParamStorage::swapGroups(CAudioParamStorage& other) noexcept {
  std::swap(groups, other.groups);
  std::swap(counts, other.counts);
  std::swap(groupCount, other.groupCount);
}

void CAudioParamStorage::assign(const CAudioParamChange& change) {
  // Plain values over elements the group has (automation's case): written
  // in place, as the full path below would, without its copies.
  const int32_t g = change.group;
  if (g >= 0 && g < groupCount && hasFormat && !hasItems() && change.count > 0 && change.start >= 0 &&
      change.values != nullptr && int64_t(change.start) + change.count <= counts[g] &&
      (int64_t(change.start) + change.count) * change.elementSize <= kMaxGroupValues &&
      change.getFormat() == getFormat()) {
    std::memmove(groups[g] + int64_t(change.start) * elementSize, change.values,
                 size_t(change.count) * size_t(elementSize) * sizeof(double));
    if (change.truncate)
      counts[g] = change.start + change.count;
    return;
  }
  CAudioParamChange c = change;
  const CAudioParamFormat format = c.getFormat();
  const bool whole = c.group == CAudioParamChange::kWholeStorage;
  if (whole) {
    if (!format.isValid())
      return;
  } else if (!hasFormat || format != getFormat() || c.group < 0 || c.group >= CAudioParamChange::kMaxGroups) {
    return;
  }
  if (c.start < 0 || c.count < 0 || (c.count > 0 && c.values == nullptr))
    return;
  const int64_t esize = c.elementSize;
  if ((int64_t(c.start) + c.count) * esize > kMaxGroupValues)
    return;
  const int64_t total = int64_t(c.count) * esize;

  // The change may point into this storage: copy what the write would lose.
  CAudioParamData incoming;
  if (format.hasItems() && c.items == &items) {
    for (int32_t i = 0; i < c.count; ++i) {
      const int32_t id = toItemId(c.values[i]);
      if (!incoming.hasItem(id))
        if (const CAudioParamDataItem* item = items.getItem(id))
          incoming.putItem(id, item->clone());
    }
    c.items = &incoming;
  }
  CArray<double, 8> valuesCopy;
  bool aliased = within(c.values, defaultsRow.items(), defaultsRow.count());
  for (int32_t g = 0; g < groupCount && !aliased; ++g)
    aliased = within(c.values, groups[g], int64_t(counts[g]) * elementSize);
  if (aliased) {
    valuesCopy.setCount(int32_t(total));
    std::memcpy(valuesCopy.items(), c.values, size_t(total) * sizeof(double));
    c.values = valuesCopy.items();
  }

  if (whole) {
    setFormat(format);
    setDefaultsRow(c.values, int32_t(total), c.items);
    applyRun(0, c);
  } else {
    applyRun(c.group, c);
  }
}

void CAudioParamStorage::applyRun(int32_t g, const CAudioParamChange& c) {
  const int32_t start = c.start;
  const int32_t end = start + c.count;
  if (g >= groupCount)
    setGroupCount(g + 1);
  int32_t n = counts[g];
  const bool grows = n < end;
  if (grows)
    resizeGroup(g, end);
  if (n < start) {
    fillFromDefaults(g, n, start);
    n = start;
  }
  if (hasItems())
    removeItems(g, start, c.truncate || n < end ? n : end);
  if (!grows && c.truncate)
    counts[g] = end;
  double* values = groups[g];
  if (!hasItems()) {
    if (c.count > 0)
      std::memcpy(values + int64_t(start) * elementSize, c.values, size_t(c.count) * elementSize * sizeof(double));
  } else {
    for (int32_t i = 0; i < c.count; ++i)
      values[start + i] = items.addItemOrEmpty(toItemId(c.values[i]), c.items, dataType);
  }
}

void CAudioParamStorage::setDefaultsRow(const double* values, int32_t n, const CAudioParamData* from) {
  if (values == nullptr || n < 0)
    n = 0;
  CArray<double, 8> copy;
  if (within(values, defaultsRow.items(), defaultsRow.count())) {
    copy.setCount(n);
    std::memcpy(copy.items(), values, size_t(n) * sizeof(double));
    values = copy.items();
  }
  defaultsRow.setCount(n);
  if (!hasItems()) {
    if (n > 0)
      std::memcpy(defaultsRow.items(), values, size_t(n) * sizeof(double));
    return;
  }
  for (int32_t i = 0; i < n; ++i)
    defaultsRow[i] = items.addItemOrEmpty(toItemId(values[i]), from, dataType);
}

void CAudioParamStorage::setDefaultsRow(const CArray<double, 8>& values, const CAudioParamData* from) {
  setDefaultsRow(values.items(), values.count(), from);
}

void CAudioParamStorage::refreshDefaults() {
  if (groupCount == 0) {
    defaultsRow.clear();
    return;
  }
  const int32_t n = counts[0] * elementSize;
  defaultsRow.setCount(n);
  if (n > 0)
    std::memcpy(defaultsRow.items(), groups[0], size_t(n) * sizeof(double));
}

void CAudioParamStorage::resetToDefaults(const CAudioParamFormat& format, const CAudioParamStorage& d,
                                         int32_t group, int32_t lastElement) {
  setFormat(format);
  if (d.elementSize != elementSize || d.dataType != dataType)
    return;
  setDefaultsRow(d.getGroup(0), d.getElementCount(0) * elementSize, &d.items);
  for (int32_t h = d.groupCount - 1; h >= 0; --h) {
    if (group != -1 && group != h)
      continue;
    const int32_t n = d.counts[h];
    CAudioParamChange c;
    c.group = h;
    c.start = 0;
    c.count = lastElement >= 0 && n > lastElement ? lastElement + 1 : n;
    c.truncate = true;
    c.setFormat(format);
    c.values = d.groups[h];
    c.items = &d.items;
    assign(c);
  }
}

void CAudioParamStorage::clampToRange(const CAudioParamRangeInfo& info) noexcept {
  const int32_t components = elementSize;
  for (int32_t c = 0; c < components; ++c) {
    if (c >= info.minValues.count() || c >= info.maxValues.count())
      break;
    double lo = info.minValues[c];
    double hi = info.maxValues[c];
    if (lo > hi)
      std::swap(lo, hi);
    for (int32_t g = 0; g < groupCount; ++g) {
      double* values = groups[g];
      for (int32_t e = 0; e < counts[g]; ++e) {
        double& v = values[int64_t(e) * components + c];
        if (v < lo)
          v = lo;
        else if (v > hi)
          v = hi;
      }
    }
  }
}

CError* CAudioParamStorage::save(COutputStream& out, int32_t group) const noexcept {
  const int32_t header[4] = {kRecordVersion, elementSize, dataType, group == -1 ? groupCount : 1};
  if (CError* err = out.write(header, 16))
    return ORV_ERROR(err);
  const int32_t first = group == -1 ? 0 : group;
  const int32_t last = group == -1 ? groupCount : group + 1;
  if (!hasItems()) {
    for (int32_t g = first; g < last; ++g) {
      // A group that does not exist is written empty.
      const int32_t n = getElementCount(g);
      if (CError* err = CAudioParamRecordIO::writeInt32(out, n))
        return ORV_ERROR(err);
      if (CError* err = CAudioParamRecordIO::writeValues(out, getGroup(g), int64_t(n) * elementSize, false))
        return ORV_ERROR(err);
    }
    return nullptr;
  }
  CAudioParamData fresh;
  CWriteSeqBuffer ids;
  for (int32_t g = first; g < last; ++g) {
    const int32_t n = getElementCount(g);
    if (CError* err = CAudioParamRecordIO::writeInt32(ids, n))
      return ORV_ERROR(err);
    for (int32_t e = 0; e < n; ++e) {
      const int32_t item = fresh.addItemOrEmpty(toItemId(groups[g][e]), &items, dataType);
      if (CError* err = CAudioParamRecordIO::writeInt32(ids, item))
        return ORV_ERROR(err);
    }
  }
  if (CError* err = fresh.save(out))
    return ORV_ERROR(err);
  if (CError* err = ids.writeTo(out))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CAudioParamStorage::load(CInputStream& in) noexcept {
  int32_t header[3];
  if (CError* err = CAudioParamRecordIO::readInt32(in, header[0]))
    return ORV_ERROR(err);
  if (header[0] != kRecordVersion)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CAudioParamStorage_load_VersionError Unsupported data set version %1.",
                     CString::fromInt(header[0]));
  if (CError* err = in.read(header + 1, 8))
    return ORV_ERROR(err);
  if (header[1] != elementSize || header[2] != dataType || elementSize < 1)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioParamStorage_load_FormatError Unsupported storage format (esize=%1, dtype=%2; "
                     "should be: esize=%3, dtype=%4).",
                     CString::fromInt(header[1]), CString::fromInt(header[2]), CString::fromInt(elementSize),
                     CString::fromInt(dataType));
  int32_t groupTotal = 0;
  if (CError* err = CAudioParamRecordIO::readInt32(in, groupTotal))
    return ORV_ERROR(err);
  int64_t left = CAudioParamRecordIO::bytesLeft(in);
  if (groupTotal < 0 || groupTotal > CAudioParamChange::kMaxGroups || (left >= 0 && int64_t(groupTotal) * 4 > left))
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CAudioParamStorage_load_GroupCountError Invalid group count %1.",
                     CString::fromInt(groupTotal));

  // Everything goes into a temporary storage first.
  const bool ids = hasItems();
  CAudioParamStorage read;
  read.elementSize = elementSize;
  read.dataType = dataType;
  read.hasFormat = true;
  if (ids) {
    if (CError* err = read.items.load(in))
      return ORV_ERROR(err);
  }
  read.setGroupCount(groupTotal);
  const int64_t esize = elementSize;
  for (int32_t g = 0; g < groupTotal; ++g) {
    int32_t n = 0;
    if (CError* err = CAudioParamRecordIO::readInt32(in, n))
      return ORV_ERROR(err);
    left = CAudioParamRecordIO::bytesLeft(in);
    const int64_t values = int64_t(n) * esize;
    if (n < 0 || values > kMaxGroupValues || (left >= 0 && (ids ? int64_t(n) * 4 : values * 8) > left))
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CAudioParamStorage_load_ElementCountError Invalid element count %1 in group %2.",
                       CString::fromInt(n), CString::fromInt(g));
    CError* err = CAudioParamRecordIO::readGrowing(in, values, ids, left >= 0, [&](int64_t room) {
      read.resizeGroup(g, int32_t((room + esize - 1) / esize));
      return read.groups[g];
    });
    if (err)
      return ORV_ERROR(err);
    read.resizeGroup(g, n);
    if (ids) {
      for (int32_t e = 0; e < n; ++e) {
        const int32_t id = int32_t(read.groups[g][e]);
        const CAudioParamDataItem* item = read.items.getItem(id);
        if (item == nullptr)
          return ORV_ERROR(nullptr, emptyString,
                           "@orvstr_CAudioParamStorage_load_ItemError Item id %1 of group %2 not found in the record.",
                           CString::fromInt(id), CString::fromInt(g));
        if (item->getType() != dataType)
          return ORV_ERROR(nullptr, emptyString,
                           "@orvstr_CAudioParamStorage_load_ItemTypeError Item id %1 of group %2 has data type %3 "
                           "(should be %4).",
                           CString::fromInt(id), CString::fromInt(g), CString::fromInt(item->getType()),
                           CString::fromInt(dataType));
      }
    }
  }

  if (!ids) {
    swapGroups(read);
    return nullptr;
  }
  // The record's items become clones in this storage's table; the defaults
  // row keeps its own.
  releaseValueItems();
  swapGroups(read);
  for (int32_t g = 0; g < groupCount; ++g) {
    double* values = groups[g];
    for (int32_t e = 0; e < counts[g]; ++e)
      values[e] = items.addItem(int32_t(values[e]), read.items);
  }
  return nullptr;
}

} // namespace orv

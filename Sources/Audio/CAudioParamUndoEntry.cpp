#include "Audio/CAudioParamUndoEntry.h"

#include <cstring>

#include "Audio/CAudioParamStorage.h"

namespace orv {

CAudioParamUndoEntry::CAudioParamUndoEntry(int32_t g, const CAudioParamStorage& values) noexcept
  : group(g),
    elementSize(values.elementSize),
    dataType(values.dataType),
    isSingleGroup(values.isSingleGroup),
    isSingleElement(values.isSingleElement) {}

CAudioParamUndoEntry::CAudioParamUndoEntry(const CAudioParamUndoEntry& other)
  : COrvMemAllocator(),
    group(other.group),
    elementSize(other.elementSize),
    dataType(other.dataType),
    isSingleGroup(other.isSingleGroup),
    isSingleElement(other.isSingleElement),
    beforeCount(other.beforeCount),
    afterCount(other.afterCount),
    before(other.before),
    after(other.after) {
  // Same ids, so both states keep naming their items.
  items.assign(other.items);
}

int32_t CAudioParamUndoEntry::sourceCount(int32_t group, const CAudioParamStorage& values, bool absent) noexcept {
  if (absent || !values.hasFormat || group < 0 || group >= values.getGroupCount())
    return 0;
  const int32_t n = values.getElementCount(group);
  return n > 0 ? n : 0;
}

void CAudioParamUndoEntry::copyState(CArray<double, 8>& state, int32_t count, const double* from,
                                     const CAudioParamData* fromItems) {
  const int32_t esize = elementSize > 0 ? elementSize : 1;
  const int32_t n = from != nullptr && count > 0 ? int32_t(int64_t(count) * esize) : 0;
  // Sized exactly, so that short states stay inside the entry.
  if (n > state.capacity())
    state.setCapacity(n <= CArray<double, 8>::kInlineCount ? CArray<double, 8>::kInlineCount : n);
  state.setCount(n);
  if (n == 0)
    return;
  if (!hasItems()) {
    std::memcpy(state.items(), from, size_t(n) * sizeof(double));
    return;
  }
  // Clones under ids of the entry's own table.
  for (int32_t i = 0; i < n; ++i)
    state[i] = double(items.addItemOrEmpty(CAudioParamStorage::toItemId(from[i]), fromItems, dataType));
}

void CAudioParamUndoEntry::releaseItems(const CArray<double, 8>& state) noexcept {
  if (!hasItems())
    return;
  for (int32_t i = 0; i < state.count(); ++i)
    items.removeItem(CAudioParamStorage::toItemId(state[i]));
}

void CAudioParamUndoEntry::captureBefore(const CAudioParamStorage& values, bool absent) {
  releaseItems(before);
  beforeCount = sourceCount(group, values, absent);
  copyState(before, beforeCount, values.getGroup(group), &values.items);
  if (before.isEmpty())
    beforeCount = 0;
}

void CAudioParamUndoEntry::captureAfter(const CAudioParamStorage& values, bool absent) {
  if (values.getFormat() != getFormat())
    return;
  releaseItems(after);
  afterCount = sourceCount(group, values, absent);
  copyState(after, afterCount, values.getGroup(group), &values.items);
  if (after.isEmpty())
    afterCount = 0;
}

void CAudioParamUndoEntry::takeAfterFrom(const CAudioParamUndoEntry& other) {
  if (&other == this)
    return;
  releaseItems(after);
  afterCount = other.afterCount;
  copyState(after, afterCount, other.after.items(), &other.items);
  if (after.isEmpty())
    afterCount = 0;
}

} // namespace orv

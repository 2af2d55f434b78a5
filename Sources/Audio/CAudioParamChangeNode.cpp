#include "Audio/CAudioParamChangeNode.h"

#include <algorithm>
#include <cstring>

#include "Audio/CAudioParamStorage.h"

namespace orv {

CAudioParamChangeNode::CAudioParamChangeNode(CAudioParam* p, const CAudioParamChange& c) : param(p), change(c) {
  change.items = &table;
  const int32_t n = c.count > 0 && c.elementSize > 0 ? c.count : 0;
  if (n > 0) {
    array.setCount(int32_t(int64_t(n) * c.elementSize));
    writeAt(0, c);
  }
  change.values = n > 0 ? array.items() : nullptr;
}

void CAudioParamChangeNode::writeAt(int32_t at, const CAudioParamChange& other) {
  if (other.count < 1)
    return;
  if (!other.getFormat().hasItems()) {
    double* dest = array.items() + int64_t(at) * change.elementSize;
    const size_t bytes = size_t(other.count) * size_t(change.elementSize) * sizeof(double);
    if (other.values)
      std::memcpy(dest, other.values, bytes);
    else
      std::memset(dest, 0, bytes);
    return;
  }
  // Without values the elements get empty items.
  for (int32_t i = 0; i < other.count; ++i) {
    const int32_t id = other.values ? CAudioParamStorage::toItemId(other.values[i]) : 0;
    array[at + i] = table.addItemOrEmpty(id, other.items, change.dataType);
  }
}

void CAudioParamChangeNode::removeItems(int32_t from, int32_t to) noexcept {
  if (!change.getFormat().hasItems())
    return;
  for (int32_t k = from; k < to; ++k)
    table.removeItem(CAudioParamStorage::toItemId(array[k]));
}

void CAudioParamChangeNode::setRun(int32_t start, int32_t count) noexcept {
  change.start = start;
  change.count = count;
  change.values = count > 0 ? array.items() : nullptr;
}

bool CAudioParamChangeNode::merge(const CAudioParamChange& c) {
  if (c.getFormat() != change.getFormat() || c.count < 0)
    return false;
  const int64_t esize = change.elementSize;
  const int64_t nodeStart = change.start, nodeCount = change.count;
  const int64_t s = c.start, n = c.count;

  if (s > nodeStart) {
    if (s > nodeStart + nodeCount)
      return false; // a gap after the node
    const int64_t off = s - nodeStart, end = off + n;
    removeItems(int32_t(off), int32_t(std::min(nodeCount, end)));
    int64_t count = nodeCount;
    if (end > count) {
      count = end;
      array.setCount(int32_t(count * esize));
    }
    writeAt(int32_t(off), c);
    if (c.truncate) {
      // Elements behind the change are dropped.
      removeItems(int32_t(end), int32_t(count));
      count = end;
      change.truncate = true;
    }
    setRun(change.start, int32_t(count));
    return true;
  }

  if (c.truncate) {
    // The change ends the group before anything of the node that it does
    // not overwrite.
    removeItems(0, int32_t(nodeCount));
    array.setCount(int32_t(n * esize));
    writeAt(0, c);
    change.truncate = true;
    setRun(int32_t(s), int32_t(n));
    return true;
  }

  if (s + n < nodeStart)
    return false; // a gap before the node
  const int64_t d = nodeStart - s, total = nodeCount + d;
  if (total > n) {
    // The node reaches past the change: its tail moves behind the change.
    const int64_t covered = n - d;
    removeItems(0, int32_t(covered));
    array.setCount(int32_t(total * esize));
    std::memmove(array.items() + n * esize, array.items() + covered * esize,
                 size_t(nodeCount - covered) * size_t(esize) * sizeof(double));
    writeAt(0, c);
    setRun(int32_t(s), int32_t(total));
    return true;
  }
  removeItems(0, int32_t(nodeCount));
  array.setCount(int32_t(n * esize));
  writeAt(0, c);
  setRun(int32_t(s), int32_t(n));
  return true;
}

} // namespace orv

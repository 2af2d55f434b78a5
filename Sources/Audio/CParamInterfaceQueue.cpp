#include "Audio/CParamInterfaceQueue.h"

#include <cstring>
#include <utility>

#include "Core/CByteArray.h"

namespace orv {

CParamInterfaceQueue::~CParamInterfaceQueue() {
  for (int32_t i = head; i < entries.count(); ++i)
    orvDelete(entries[i].block);
}

int64_t CParamInterfaceQueue::cost(const CByteArray& block) noexcept { return block.length() + kBlockOverhead; }

int32_t CParamInterfaceQueue::push(CByteArray& block, bool isViz) {
  if (block.isEmpty())
    return 0;
  const int64_t need = cost(block);
  if (need > maxBytes) {
    block = CByteArray();
    ++dropped;
    return 1;
  }
  int32_t n = 0;
  while (byteCount + need > maxBytes && dropOldest(true))
    ++n;
  while (byteCount + need > maxBytes && dropOldest(false))
    ++n;
  entries.add(CEntry{orvNew<CByteArray>(std::move(block)), isViz});
  byteCount += need;
  ++live;
  return n;
}

bool CParamInterfaceQueue::pop(CByteArray& out) noexcept {
  out = CByteArray();
  trimHead();
  if (head >= entries.count())
    return false;
  CByteArray* block = entries[head].block;
  entries[head].block = nullptr;
  ++head;
  byteCount -= cost(*block);
  --live;
  out = std::move(*block);
  orvDelete(block);
  trimHead();
  return true;
}

int32_t CParamInterfaceQueue::peekSize() const noexcept {
  for (int32_t i = head; i < entries.count(); ++i)
    if (entries[i].block != nullptr)
      return entries[i].block->length();
  return 0;
}

bool CParamInterfaceQueue::dropOldest(bool vizOnly) noexcept {
  int32_t i = vizOnly ? (vizFrom > head ? vizFrom : head) : head;
  for (; i < entries.count(); ++i) {
    const CEntry& e = entries[i];
    if (e.block != nullptr && (!vizOnly || e.viz))
      break;
  }
  if (vizOnly)
    vizFrom = i;
  if (i >= entries.count())
    return false;
  dropAt(i);
  return true;
}

void CParamInterfaceQueue::dropAt(int32_t index) noexcept {
  CByteArray* block = entries[index].block;
  entries[index].block = nullptr;
  byteCount -= cost(*block);
  --live;
  ++dropped;
  orvDelete(block);
  trimHead();
}

void CParamInterfaceQueue::trimHead() noexcept {
  while (head < entries.count() && entries[head].block == nullptr)
    ++head;
  if (head == entries.count()) {
    entries.clear();
    head = 0;
    vizFrom = 0;
    return;
  }
  // Keeps the dead prefix short without moving entries on every pop.
  if (head >= 64 && head * 2 >= entries.count()) {
    const int32_t n = entries.count() - head;
    std::memmove(entries.items(), entries.items() + head, size_t(n) * sizeof(CEntry));
    entries.setCount(n);
    vizFrom = vizFrom > head ? vizFrom - head : 0;
    head = 0;
  }
}

} // namespace orv

#include "Audio/Processes/CDSPModDelayBase.h"

#include <algorithm>
#include <cstring>

#include "Audio/CAudioBufferPool.h"

namespace orv {

CDSPModDelayBase::~CDSPModDelayBase() { clearSlots(); }

void CDSPModDelayBase::releasePages() noexcept {
  for (int32_t i = 0; i < pageCount; ++i) {
    if (pages[i] != nullptr)
      CAudioBufferPool::release(pages[i]);
    pages[i] = nullptr;
  }
}

void CDSPModDelayBase::clearSlots() noexcept {
  releasePages();
  pages.clear();
  pageCount = 0;
  total = 0;
  reserved = false;
}

void CDSPModDelayBase::rewind() noexcept {
  writePage = 0;
  writeOffset = 0;
  writeCounter = total;
  fresh = true;
}

void CDSPModDelayBase::reserveSlots(int32_t n) {
  // Along the capacities the table grows through, whose blocks the
  // instance's warm-up leaves in its allocator front.
  if (n > pages.capacity())
    pages.setCapacity(arrayGrowCapacity(pages.capacity(), n));
}

int32_t CDSPModDelayBase::getUsedPageCount() const noexcept {
  int32_t n = 0;
  for (int32_t i = 0; i < pageCount; ++i)
    n += pages[i] != nullptr ? 1 : 0;
  return n;
}

int32_t CDSPModDelayBase::slotsFor(int32_t capacity) const noexcept {
  const int64_t needed = std::max(capacity, minimumCapacity);
  return int32_t((pageLength + needed + kMaxChunk - 1) / pageLength);
}

void CDSPModDelayBase::reserve(int32_t capacity) {
  minimumCapacity = std::max(minimumCapacity, capacity);
  reserveSlots(slotsFor(minimumCapacity));
  reserved = true;
  resize(minimumCapacity);
}

void CDSPModDelayBase::resize(int32_t requiredCapacity) noexcept {
  const int32_t n = slotsFor(requiredCapacity);
  if (n == pageCount || (reserved && n < pageCount))
    return;
  // Oldest whole slot first, the write page last.
  if (pageCount > 0)
    std::rotate(pages.items(), pages.items() + (writePage + 1) % pageCount, pages.items() + pageCount);
  if (n > pageCount)
    growSlots(n);
  else
    shrinkSlots(n);
  pageCount = n;
  total = n * pageLength;
  writePage = n - 1;
  writeCounter = total + writePage * pageLength + writeOffset;
}

void CDSPModDelayBase::growSlots(int32_t n) noexcept {
  const int32_t added = n - pageCount;
  pages.setCount(n);
  double** slots = pages.items();
  std::memmove(slots + added, slots, size_t(pageCount) * sizeof(double*));
  std::fill(slots, slots + added, nullptr);
  // The write page's samples past the write offset are the oldest: they
  // move behind the oldest whole slot, into the last added one, and their
  // old place reads as never written.
  double* writeSlot = pageCount > 0 ? slots[n - 1] : nullptr;
  if (writeSlot == nullptr)
    return;
  double* from = writeSlot + writeOffset;
  const size_t count = size_t(pageLength - writeOffset);
  std::memcpy(pageAt(added - 1) + writeOffset, from, count * sizeof(double));
  std::fill(from, from + count, fillValue);
}

void CDSPModDelayBase::shrinkSlots(int32_t n) noexcept {
  double** slots = pages.items();
  const int32_t dropped = pageCount - n;
  // Behind the oldest kept slot the ring now wraps into the write page past
  // the write offset: those samples come from the newest dropped slot.
  double* writeSlot = slots[pageCount - 1];
  if (writeSlot != nullptr) {
    const double* newestDropped = slots[dropped - 1];
    double* to = writeSlot + writeOffset;
    const size_t count = size_t(pageLength - writeOffset);
    if (newestDropped != nullptr)
      std::memcpy(to, newestDropped + writeOffset, count * sizeof(double));
    else
      std::fill(to, to + count, fillValue);
  }
  for (int32_t i = 0; i < dropped; ++i)
    if (slots[i] != nullptr)
      CAudioBufferPool::release(slots[i]);
  std::memmove(slots, slots + dropped, size_t(n) * sizeof(double*));
  pages.setCount(n);
}

void CDSPModDelayBase::prime(const double* in, int32_t count) noexcept {
  if (!fresh)
    return;
  if (!primeWithFirstSample) {
    fresh = false;
  } else if (count > 0) {
    fillValue = in[0];
    fresh = false;
  }
}

double* CDSPModDelayBase::pageAt(int32_t slot) noexcept {
  double* page = pages[slot];
  if (page == nullptr) [[unlikely]] {
    page = pool->getSamples(pageLength);
    std::fill(page, page + pageLength, fillValue);
    pages[slot] = page;
  }
  return page;
}

int32_t CDSPModDelayBase::chunkFor(int32_t count) const noexcept {
  return std::min({count, pageLength - writeOffset, kMaxChunk});
}

void CDSPModDelayBase::writeChunk(const double* in, int32_t n) noexcept {
  std::memcpy(pageAt(writePage) + writeOffset, in, size_t(n) * sizeof(double));
}

const double* CDSPModDelayBase::readPointer(int32_t delay) noexcept {
  const int64_t p = int64_t(writeCounter) - delay;
  return pageAt(slotOf(p)) + offsetOf(p);
}

void CDSPModDelayBase::advance(int32_t n) noexcept {
  writeCounter += n;
  writeOffset += n;
  if (writeOffset < pageLength)
    return;
  writeOffset = 0;
  if (++writePage == pageCount) {
    writePage = 0;
    writeCounter = total;
  }
}

} // namespace orv

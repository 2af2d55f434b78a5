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
}

void CDSPModDelayBase::rewind() noexcept {
  writePage = 0;
  writeOffset = 0;
  writeCounter = total;
  fresh = true;
}

void CDSPModDelayBase::reserveSlots(int32_t n) {
  if (n > pages.capacity())
    pages.setCapacity(n);
}

int32_t CDSPModDelayBase::getUsedPageCount() const noexcept {
  int32_t n = 0;
  for (int32_t i = 0; i < pageCount; ++i)
    n += pages[i] != nullptr ? 1 : 0;
  return n;
}

void CDSPModDelayBase::resize(int32_t requiredCapacity) noexcept {
  const int64_t needed = std::max(requiredCapacity, minimumCapacity);
  const int32_t n = int32_t((pageLength + needed + kMaxChunk - 1) / pageLength);
  if (n == pageCount)
    return;
  double** slots = pages.items();
  // Oldest slot first, the write page last.
  if (pageCount > 0)
    std::rotate(slots, slots + (writePage + 1) % pageCount, slots + pageCount);
  const int32_t kept = std::min(n, pageCount);
  const int32_t dropped = pageCount - kept;
  // Behind the oldest kept slot the ring now wraps into the write page past
  // the write offset: those samples come from the newest dropped slot.
  double* writeSlot = pageCount > 0 ? slots[pageCount - 1] : nullptr;
  if (dropped > 0 && writeSlot != nullptr) {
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
  if (dropped > 0)
    std::memmove(slots, slots + dropped, size_t(kept) * sizeof(double*));
  pages.setCount(n);
  for (int32_t i = kept; i < n; ++i)
    pages[i] = nullptr;
  pageCount = n;
  total = n * pageLength;
  writePage = kept > 0 ? kept - 1 : 0;
  writeCounter = total + writePage * pageLength + writeOffset;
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

#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CCheckedObject.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioBufferPool;

// A paged ring of past 64-bit samples. Pages are pool buffers of pageLength
// samples, taken when a reader or the writer first touches their slot and
// filled with fillValue. The sample written D samples before the next one
// lies at position writeCounter - D (writeCounter never falls below total).
// Blocks run in chunks that cross no page end and hold at most 256 samples:
// each chunk's input goes into the ring before its output is read, so
// delays down to 0 and in-place blocks work. Audio thread only.
class CDSPModDelayBase : public CCheckedObject {
public:
  static constexpr int32_t kMaxChunk = 256;

  CDSPModDelayBase() noexcept = default;
  // Releases every page.
  virtual ~CDSPModDelayBase();
  CDSPModDelayBase(const CDSPModDelayBase&) = delete;
  CDSPModDelayBase& operator=(const CDSPModDelayBase&) = delete;

  // Sizes the ring for max(requiredCapacity, minimumCapacity) samples plus
  // room for one chunk. The write offset stays and every delay within both
  // the old and the new size keeps its samples: a grown ring keeps every
  // sample it held (older delays read fillValue), a shrunk one drops its
  // oldest pages. A reserved ring never shrinks. The slot array grows only
  // beyond its largest size so far.
  ORV_REALTIME void resize(int32_t requiredCapacity) noexcept;
  // Room for n slots, so that resizes up to n allocate nothing (set-up).
  void reserveSlots(int32_t n);
  // Holds at least capacity samples from now on: the minimum capacity rises
  // to it, its slots are made and the ring grows to it, and until the next
  // configuration no resize gives capacity back, so every delay up to it
  // reads real past input once that much has been written. Pages still come
  // from the pool when first touched.
  void reserve(int32_t capacity);

  int32_t getPageCount() const noexcept { return pageCount; }
  bool isReserved() const noexcept { return reserved; }
  int32_t getTotal() const noexcept { return total; }
  bool isFresh() const noexcept { return fresh; }
  // Slots that hold a page.
  int32_t getUsedPageCount() const noexcept;

protected:
  // Releases every page; the slots stay, empty.
  void releasePages() noexcept;
  // Releases every page and drops the slots and the reservation.
  void clearSlots() noexcept;
  // Write position 0, writeCounter = total, fresh.
  void rewind() noexcept;
  // Clears fresh as the first block after configuration or reset does.
  ORV_REALTIME void prime(const double* in, int32_t count) noexcept;
  // The page of a slot, made and filled when it is empty.
  ORV_REALTIME double* pageAt(int32_t slot) noexcept;
  // Slot and offset of ring position p (0 <= p < 2 * total).
  int32_t slotOf(int64_t p) const noexcept { return int32_t((p / pageLength) % pageCount); }
  int32_t offsetOf(int64_t p) const noexcept { return int32_t(p % pageLength); }
  // Samples from the read position of delay to its page end.
  int32_t readRoom(int32_t delay) const noexcept { return pageLength - offsetOf(int64_t(writeCounter) - delay); }
  // The longest chunk for count samples at the write position.
  int32_t chunkFor(int32_t count) const noexcept;
  // Copies n input samples into the write page.
  ORV_REALTIME void writeChunk(const double* in, int32_t n) noexcept;
  // The n samples that start at the read position of delay (no page end
  // between).
  ORV_REALTIME const double* readPointer(int32_t delay) noexcept;
  ORV_REALTIME void advance(int32_t n) noexcept;
  // The slots for max(capacity, minimumCapacity) samples and one chunk.
  int32_t slotsFor(int32_t capacity) const noexcept;

  CAudioBufferPool* pool = nullptr;
  int32_t pageLength = 0;
  int32_t transitionLength = 0;
  double fillValue = 0.0;
  bool primeWithFirstSample = false;
  int32_t minimumCapacity = 0;
  // Set by reserve: resize only grows.
  bool reserved = false;
  bool fresh = true;
  CArray<double*, 8> pages;
  int32_t pageCount = 0;
  int32_t total = 0;
  int32_t writePage = 0;
  int32_t writeOffset = 0;
  int32_t writeCounter = 0;

private:
  // From the slots in time order (the write page last) to n of them, the
  // write page again last.
  void growSlots(int32_t n) noexcept;
  void shrinkSlots(int32_t n) noexcept;
};

} // namespace orv

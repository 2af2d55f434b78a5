#pragma once

#include <bit>
#include <cstdint>

#include "Core/CCheckedObject.h"
#include "Platform/CThreadRole.h"

namespace orv {

// The buffers of 64-bit samples of one plug-in instance: every block of
// every channel and every delay-line page. Free buffers wait on 128 lists of
// 512-byte steps (512 .. 65,536 bytes) and one list of larger buffers, so
// once each block length has been seen the audio thread allocates nothing
// (for block buffers, once the longest has been seen: kLendingLists).
// Buffers are reference counted: a producer hands one buffer to several
// consumers, and each drops its reference. No lock: one audio thread per
// instance.
class CAudioBufferPool : public CCheckedObject {
public:
  static constexpr int32_t kClassBytes = 512;
  static constexpr int32_t kClassCount = 128;
  static constexpr int32_t kLargeList = kClassCount;
  static constexpr int32_t kMaxClassBytes = kClassBytes * kClassCount;
  // The lists of block buffers (up to 512 samples): a request whose own
  // list is empty takes a free buffer from a larger one of these, so that a
  // host block cut at a new offset needs no memory once the longest
  // sub-block has been seen. Larger lists (delay pages) never lend.
  static constexpr int32_t kLendingLists = 8;
  static_assert(kLendingLists <= 32);
  // Raw bytes beyond the capacity: the header and the alignment room.
  static constexpr int32_t kOverhead = 48;

  // Precedes every sample area.
  struct CHeader {
    void* block;
    CAudioBufferPool* pool;
    int32_t sizeClass;
    int32_t capacity;
    int32_t refCount;
  };

  CAudioBufferPool() noexcept = default;
  // Frees every buffer waiting on the lists; held buffers must be released
  // before.
  ~CAudioBufferPool();
  CAudioBufferPool(const CAudioBufferPool&) = delete;
  CAudioBufferPool& operator=(const CAudioBufferPool&) = delete;

  // The list a request of bytes (> 0) uses.
  static constexpr int32_t listOf(int64_t bytes) noexcept {
    return bytes > kMaxClassBytes ? kLargeList : int32_t((bytes - 1) / kClassBytes);
  }

  // A buffer of at least bytes bytes (> 0) with one reference.
  ORV_REALTIME double* get(int64_t bytes) noexcept {
    // A block buffer, the common case, without a call: from its own list,
    // else lent by the smallest larger lending list that holds one (it goes
    // back to its own list when released).
    const int32_t list = listOf(bytes);
    const uint32_t from = list < kLendingLists ? lendingFull >> list : 0;
    if (from != 0) {
      const int32_t found = list + std::countr_zero(from);
      double* taken = lists[found];
      lists[found] = nextOf(taken);
      if (lists[found] == nullptr)
        lendingFull &= ~(1u << found);
      return taken;
    }
    return getOther(list, bytes);
  }
  ORV_REALTIME double* getSamples(int32_t samples) noexcept { return get(int64_t(samples) * 8); }
  // One more holder.
  ORV_REALTIME static void addRef(double* buffer) noexcept { headerOf(buffer)->refCount++; }
  // Drops one reference; the last one puts the buffer back on its list.
  ORV_REALTIME static void release(double* buffer) noexcept {
    CHeader* h = headerOf(buffer);
    if (h->refCount > 1) {
      h->refCount--;
      return;
    }
    // refCount stays 1, ready for the next get.
    h->pool->putBack(buffer, h->sizeClass);
  }

  // Makes the list for requests of bytes hold at least count free buffers
  // (for the large list: of exactly bytes bytes), so that later gets of that
  // size take no memory. Set-up and warm-up only.
  void reserve(int64_t bytes, int32_t count) noexcept;

  static CHeader* headerOf(double* buffer) noexcept {
    return reinterpret_cast<CHeader*>(reinterpret_cast<uint8_t*>(buffer) - kHeaderBytes);
  }
  static const CHeader* headerOf(const double* buffer) noexcept {
    return reinterpret_cast<const CHeader*>(reinterpret_cast<const uint8_t*>(buffer) - kHeaderBytes);
  }
  // Free buffers on list i.
  int32_t freeCount(int32_t list) const noexcept;
  // The first free buffer of list i, or null.
  const double* firstFree(int32_t list) const noexcept { return lists[list]; }

private:
  static constexpr int32_t kHeaderBytes = (int32_t(sizeof(CHeader)) + 15) & ~15;

  // get for a request no lending list serves.
  double* getOther(int32_t list, int64_t bytes) noexcept;
  // A new buffer of capacity bytes on no list.
  double* make(int32_t list, int64_t capacity) noexcept;
  void putBack(double* buffer, int32_t list) noexcept {
    *reinterpret_cast<double**>(buffer) = lists[list];
    lists[list] = buffer;
    if (list < kLendingLists)
      lendingFull |= 1u << list;
  }
  static void freeRaw(void* block, int64_t rawBytes) noexcept;
  static double* nextOf(double* buffer) noexcept { return *reinterpret_cast<double**>(buffer); }

  double* lists[kClassCount + 1] = {};
  // Bit i: lending list i holds a buffer, so that a request finds the
  // smallest larger one without walking the lists.
  uint32_t lendingFull = 0;
};

} // namespace orv

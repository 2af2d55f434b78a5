#include "Audio/CAudioBufferPool.h"

#include <bit>
#include <cstdlib>

#include "Core/COrvMemAllocator.h"

namespace orv {

static_assert(CAudioBufferPool::listOf(8) == 0 && CAudioBufferPool::listOf(512) == 0);
static_assert(CAudioBufferPool::listOf(65536) == 127 && CAudioBufferPool::listOf(65537) == 128);

CAudioBufferPool::~CAudioBufferPool() {
  for (double*& head : lists) {
    while (head != nullptr) {
      double* buffer = head;
      head = nextOf(buffer);
      const CHeader* h = headerOf(buffer);
      freeRaw(h->block, int64_t(h->capacity) + kOverhead);
    }
  }
}

void CAudioBufferPool::freeRaw(void* block, int64_t rawBytes) noexcept {
  if (uint64_t(rawBytes) <= COrvMemAllocator::kMaxPooled)
    COrvMemAllocator::free(block);
  else
    std::free(block);
}

double* CAudioBufferPool::make(int32_t list, int64_t capacity) noexcept {
  const int64_t raw = capacity + kOverhead;
  // Pool blocks and malloc blocks are both 16-byte aligned.
  void* block = uint64_t(raw) <= COrvMemAllocator::kMaxPooled ? COrvMemAllocator::allocate(uint64_t(raw))
                                                              : std::malloc(size_t(raw));
  if (block == nullptr)
    std::abort();
  auto* h = static_cast<CHeader*>(block);
  h->block = block;
  h->pool = this;
  h->sizeClass = list;
  h->capacity = int32_t(capacity);
  h->refCount = 1;
  return reinterpret_cast<double*>(static_cast<uint8_t*>(block) + kHeaderBytes);
}

double* CAudioBufferPool::getOther(int32_t list, int64_t bytes) noexcept {
  double* head = lists[list];
  // A lending list's request here finds every lending list from its own
  // up empty.
  if (list < kLargeList) {
    if (head != nullptr) {
      lists[list] = nextOf(head);
      return head;
    }
    return make(list, int64_t(list + 1) * kClassBytes);
  }
  // Only the first large buffer is tried; a small one gives its memory back.
  if (head != nullptr) {
    lists[list] = nextOf(head);
    const CHeader* h = headerOf(head);
    if (h->capacity >= bytes)
      return head;
    freeRaw(h->block, int64_t(h->capacity) + kOverhead);
  }
  return make(list, bytes);
}

void CAudioBufferPool::reserve(int64_t bytes, int32_t count) noexcept {
  const int32_t list = listOf(bytes);
  const int64_t capacity = list < kLargeList ? int64_t(list + 1) * kClassBytes : bytes;
  for (int32_t n = freeCount(list); n < count; ++n)
    release(make(list, capacity));
}

int32_t CAudioBufferPool::freeCount(int32_t list) const noexcept {
  int32_t n = 0;
  for (double* b = lists[list]; b != nullptr; b = nextOf(b))
    ++n;
  return n;
}

} // namespace orv

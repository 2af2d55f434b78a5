#include "Core/COrvMemAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orv {

constinit COrvMemAllocator::CClassTable COrvMemAllocator::sClasses;

namespace {

[[noreturn, gnu::cold]] void outOfMemory() noexcept {
  std::fputs("orv: out of memory\n", stderr);
  std::abort();
}

void* systemAlloc(uint64_t n) noexcept {
  void* p = std::malloc(n);
  if (p == nullptr) [[unlikely]]
    outOfMemory();
  return p;
}

// The first block of a chunk, and a large block, start 10 to 25 bytes in.
uint8_t* alignedBlockIn(void* raw) noexcept {
  return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw) + 25) & ~uintptr_t(15));
}

// Gives every chunk back after the destructors of all globals constructed
// later; the classes themselves are constant-initialised.
struct CAllocatorRelease {
  ~CAllocatorRelease() {
    for (int i = COrvMemAllocator::kClassCount - 1; i >= 0; --i)
      COrvMemAllocator::releaseClass(COrvMemAllocator::sizeClass(i));
  }
};

__attribute__((init_priority(101))) CAllocatorRelease gAllocatorRelease;

} // namespace

void* COrvMemAllocator::refill(CSizeClass& c) noexcept {
  // Whoever holds the lock is filling the list: take a block as soon as one shows.
  while (!c.lock.tryLock()) {
    if (void* block = c.freeList.pop()) {
      markInUse(block, c.stride - 16);
      return block;
    }
    __builtin_ia32_pause();
  }
  const uint64_t count = c.nextChunkCount;
  auto* chunk = static_cast<uint8_t*>(systemAlloc(c.stride * count + 24));
  std::memcpy(chunk, &c.chunks, sizeof(void*));
  c.chunks = chunk;

  uint8_t* first = alignedBlockIn(chunk);
  for (uint64_t i = 0; i < count; ++i) {
    (first - 1)[i * c.stride] = c.index;
#if ORV_POOL_POISONING
    ASAN_POISON_MEMORY_REGION(first + i * c.stride + 8, c.stride - 16);  // body and gap
#endif
  }
  markInUse(first, c.stride - 16);
  for (uint64_t i = 1; i < count; ++i)
    c.freeList.push(first + i * c.stride);

  if (count < c.maxChunkCount)
    c.nextChunkCount = count + count * 10 / 16;
  c.lock.unlock();
  return first;
}

void* COrvMemAllocator::allocateLarge(uint64_t n) noexcept {
  if (n > SIZE_MAX - 25) [[unlikely]]
    outOfMemory();
  auto* raw = static_cast<uint8_t*>(systemAlloc(n + 25));
  for (int i = 0; i < 16; ++i)
    raw[i] = uint8_t(i);
  uint8_t* block = alignedBlockIn(raw);
  std::memcpy(block - 9, &n, sizeof n);
  block[-1] = kLargeTag;
  return block;
}

void COrvMemAllocator::freeLarge(void* block) noexcept {
  auto* b = static_cast<uint8_t*>(block);
  std::free(b - 10 - b[-10]);
}

uint64_t COrvMemAllocator::capacity(const void* block) noexcept {
  uint8_t tag = tagOf(block);
  if (tag != kLargeTag)
    return 16 * (uint64_t(tag) + 1);
  uint64_t n;
  std::memcpy(&n, static_cast<const uint8_t*>(block) - 9, sizeof n);
  return n;
}

void* COrvMemAllocator::reallocate(void* block, uint64_t n) noexcept {
  if (block == nullptr)
    return allocate(n);
  const uint64_t cap = capacity(block);
  if (cap == n)
    return block;
  void* moved = allocate(n);
  std::memcpy(moved, block, cap < n ? cap : n);
  free(block);
  return moved;
}

void COrvMemAllocator::releaseClass(CSizeClass& c) noexcept {
  void* chunk = c.chunks;
  while (chunk) {
    void* older;
    std::memcpy(&older, chunk, sizeof older);
    std::free(chunk);
    chunk = older;
  }
  c.chunks = nullptr;
  c.freeList = plat::CLockFreeStack();
}

COrvMemAllocator::CFront::~CFront() {
  releaseAll();
}

void COrvMemAllocator::CFront::releaseAll() noexcept {
  for (unsigned i = 0; i < unsigned(kClassCount); ++i) {
    while (void* block = pop(i))
      sClasses.c[i].freeList.push(block);
  }
}

void* COrvMemAllocator::zlibAlloc(void*, unsigned items, unsigned size) noexcept {
  // The product in 64 bits: a wrapped 32-bit product would hand zlib a short block.
  return allocate(uint64_t(items) * size);
}

void COrvMemAllocator::zlibFree(void*, void* block) noexcept {
  if (block)
    free(block);
}

} // namespace orv

#include "Core/COrvMemAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orv {

COrvMemAllocator::CSizeClass COrvMemAllocator::sClasses[kClassCount];

namespace {

void* systemAlloc(uint64_t n) noexcept {
  void* p = std::malloc(n);
  if (p == nullptr) {
    std::fputs("orv: out of memory\n", stderr);
    std::abort();
  }
  return p;
}

uint8_t* alignedBlockIn(void* raw) noexcept {
  return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw) + 25) & ~uintptr_t(15));
}

// Sets the classes up before any other static initialiser of the library runs
// and gives every chunk back after the last static destructor.
struct CAllocatorLifetime {
  CAllocatorLifetime() {
    for (int i = 0; i < COrvMemAllocator::kClassCount; ++i)
      COrvMemAllocator::initSizeClass(COrvMemAllocator::sizeClass(i), 16 * uint64_t(i + 1),
                                      uint8_t(i));
  }
  ~CAllocatorLifetime() {
    for (int i = COrvMemAllocator::kClassCount - 1; i >= 0; --i)
      COrvMemAllocator::releaseClass(COrvMemAllocator::sizeClass(i));
  }
};

__attribute__((init_priority(101))) CAllocatorLifetime gAllocatorLifetime;

} // namespace

void COrvMemAllocator::initSizeClass(CSizeClass& c, uint64_t size, uint8_t index) noexcept {
  c.index = index;
  c.nextChunkCount = 4;
  c.stride = (size < 17 ? 16 : size & ~uint64_t(15)) + 16;
  if (c.stride < 256)
    c.maxChunkCount = 512;
  else if (c.stride < 512)
    c.maxChunkCount = 256;
  else if (c.stride < 1024)
    c.maxChunkCount = 64;
  else
    c.maxChunkCount = 48;
}

void* COrvMemAllocator::refill(CSizeClass& c) noexcept {
  // Whoever holds the lock is filling the list: take a block as soon as one shows.
  while (!c.lock.tryLock()) {
    if (void* block = c.freeList.pop())
      return block;
  }
  const uint64_t count = c.nextChunkCount;
  auto* chunk = static_cast<uint8_t*>(systemAlloc(c.stride * count + 24));
  *reinterpret_cast<void**>(chunk) = c.chunks;
  c.chunks = chunk;

  uint8_t* first = alignedBlockIn(chunk);
  for (uint64_t i = 0; i < count; ++i)
    first[i * c.stride - 1] = c.index;
  for (uint64_t i = 1; i < count; ++i)
    c.freeList.push(first + i * c.stride);

  if (count < c.maxChunkCount)
    c.nextChunkCount = count + count * 10 / 16;
  c.lock.unlock();
  return first;
}

void* COrvMemAllocator::allocateLarge(uint64_t n) noexcept {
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
    void* older = *static_cast<void**>(chunk);
    std::free(chunk);
    chunk = older;
  }
  c.chunks = nullptr;
  c.freeList = plat::CLockFreeStack();
}

void* COrvMemAllocator::zlibAlloc(void*, unsigned items, unsigned size) noexcept {
  return allocate(uint32_t(items * size));
}

void COrvMemAllocator::zlibFree(void*, void* block) noexcept {
  if (block)
    free(block);
}

} // namespace orv

#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "Core/CCheckedObject.h"
#include "Platform/CLockFreeStack.h"
#include "Platform/CSpinLock.h"

namespace orv {

// The library's pool allocator: 255 classes of 16..4080 bytes in 16-byte
// steps, each a lock-free free list refilled by chunks; larger blocks come
// from the system heap. The byte before every block is its class tag (255 for
// a large block). Classes derived from it are created and deleted through it.
class COrvMemAllocator : public CCheckedObject {
public:
  static constexpr int kClassCount = 255;
  static constexpr uint64_t kMaxPooled = 4080;
  static constexpr uint8_t kLargeTag = 255;

  struct alignas(16) CSizeClass {
    plat::CSpinLock lock;
    uint64_t maxChunkCount = 0;
    uint64_t stride = 0;
    uint64_t nextChunkCount = 0;
    void* chunks = nullptr;
    plat::CLockFreeStack freeList;
    uint8_t index = 0;
  };

  static void* allocate(uint64_t n) noexcept {
    if (n > kMaxPooled)
      return allocateLarge(n);
    CSizeClass& c = sClasses[n == 0 ? 0 : ((n + 15) >> 4) - 1];
    void* block = c.freeList.pop();
    return block ? block : refill(c);
  }

  static void free(void* block) noexcept {
    uint8_t tag = tagOf(block);
    if (tag == kLargeTag)
      freeLarge(block);
    else
      sClasses[tag].freeList.push(block);
  }

  static void* allocateLarge(uint64_t n) noexcept;
  static void* reallocate(void* block, uint64_t n) noexcept;

  // Usable bytes of a block: its class size, or the size a large block was asked for.
  static uint64_t capacity(const void* block) noexcept;
  static uint8_t tagOf(const void* block) noexcept {
    return static_cast<const uint8_t*>(block)[-1];
  }

  static void* refill(CSizeClass& c) noexcept;
  static void initSizeClass(CSizeClass& c, uint64_t size, uint8_t index) noexcept;
  static void releaseClass(CSizeClass& c) noexcept;

  static CSizeClass& sizeClass(int index) noexcept { return sClasses[index]; }

  // zlib's memory callbacks.
  static void* zlibAlloc(void* opaque, unsigned items, unsigned size) noexcept;
  static void zlibFree(void* opaque, void* block) noexcept;

  static void* operator new(std::size_t n) { return allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      free(p);
  }

private:
  static void freeLarge(void* block) noexcept;

  static CSizeClass sClasses[kClassCount];
};

// Typed helpers for pool-allocated objects of classes that do not derive from
// COrvMemAllocator.
template <class T, class... Args>
T* orvNew(Args&&... args) {
  return new (COrvMemAllocator::allocate(sizeof(T))) T(static_cast<Args&&>(args)...);
}

template <class T>
void orvDelete(T* p) noexcept {
  if (p) {
    p->~T();
    COrvMemAllocator::free(const_cast<void*>(static_cast<const void*>(p)));
  }
}

} // namespace orv

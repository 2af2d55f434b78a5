#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "Core/CCheckedObject.h"
#include "Platform/CLockFreeStack.h"
#include "Platform/CSpinLock.h"
#include "Platform/CThreadSlots.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ORV_POOL_POISONING 1
#else
#define ORV_POOL_POISONING 0
#endif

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

  // One per class. Records are cache-line aligned so that the free-list heads
  // of neighbouring classes never share a line.
  struct alignas(64) CSizeClass {
    plat::CSpinLock lock;        // taken only to add a chunk
    uint64_t maxChunkCount = 0;  // chunk growth stops at or above this count
    uint64_t stride = 0;         // block size + 16
    uint64_t nextChunkCount = 0; // blocks in the next chunk
    void* chunks = nullptr;      // newest chunk; each starts with the older one
    plat::CLockFreeStack freeList;
    uint8_t index = 0;           // the tag of every block of the class
  };

  // A per-instance front of the pool: while it is current on a thread,
  // pooled blocks freed there wait in its own lists and serve the next
  // allocations of their class there, so that what an instance's audio
  // thread makes and drops cycles inside the instance instead of reaching
  // the shared lists (and, when those run dry, the system heap). Blocks
  // allocated through a front may be freed anywhere. A front is current on
  // one thread at a time; it gives its blocks back when it is destroyed.
  class CFront {
  public:
    CFront() noexcept = default;
    ~CFront();
    CFront(const CFront&) = delete;
    CFront& operator=(const CFront&) = delete;

    void* pop(unsigned index) noexcept {
      void* block = heads[index];
      if (block != nullptr) {
        heads[index] = *static_cast<void**>(block);
        --blocks;
      }
      return block;
    }
    void push(void* block, unsigned index) noexcept {
      *static_cast<void**>(block) = heads[index];
      heads[index] = block;
      ++blocks;
    }
    // Blocks waiting in the front.
    int64_t blockCount() const noexcept { return blocks; }
    // Hands every waiting block to the shared lists.
    void releaseAll() noexcept;

  private:
    void* heads[kClassCount] = {};
    int64_t blocks = 0;
  };

  // Makes a front current on the calling thread until the scope ends (null:
  // none); scopes nest. The scope that found the thread without a slot
  // claims it (for a front) and gives it back at its end; inner scopes write
  // into it and restore it.
  class CFrontScope {
  public:
    explicit CFrontScope(CFront* front) noexcept : slot(sFronts.find()) {
      if (slot != nullptr) {
        previous = *slot;
        *slot = front;
      } else if (front != nullptr) {
        slot = &sFronts.claimFree();
        *slot = front;
        claimed = true;
      }
    }
    ~CFrontScope() {
      if (claimed)
        sFronts.giveBack(slot);
      else if (slot != nullptr)
        *slot = previous;
    }
    CFrontScope(const CFrontScope&) = delete;
    CFrontScope& operator=(const CFrontScope&) = delete;

  private:
    CFront** slot;
    CFront* previous = nullptr;
    bool claimed = false;
  };

  static CFront* currentFront() noexcept {
    CFront** front = sFronts.find();
    return front != nullptr ? *front : nullptr;
  }

  // Never returns null; the block is 16-byte aligned and not cleared.
  static void* allocate(uint64_t n) noexcept {
    if (n > kMaxPooled) [[unlikely]]
      return allocateLarge(n);
    const unsigned index = classIndexOf(n);
    CSizeClass& c = sClasses.c[index];
    if (CFront* front = currentFront()) [[unlikely]] {
      if (void* block = front->pop(index)) {
        markInUse(block, c.stride - 16);
        return block;
      }
    }
    void* block = c.freeList.pop();
    if (block == nullptr) [[unlikely]]
      return refill(c);
    markInUse(block, c.stride - 16);
    return block;
  }

  // The block must come from this allocator and must not be null.
  static void free(void* block) noexcept {
    uint8_t tag = tagOf(block);
    if (tag == kLargeTag) [[unlikely]] {
      freeLarge(block);
      return;
    }
    markFree(block, 16 * (size_t(tag) + 1));
    if (CFront* front = currentFront()) [[unlikely]] {
      front->push(block, tag);
      return;
    }
    sClasses.c[tag].freeList.push(block);
  }

  static void* allocateLarge(uint64_t n) noexcept;
  // Keeps the block only when n equals its capacity; otherwise moves it.
  static void* reallocate(void* block, uint64_t n) noexcept;

  // Usable bytes of a block: its class size, or the size a large block was asked for.
  static uint64_t capacity(const void* block) noexcept;
  static uint8_t tagOf(const void* block) noexcept {
    return static_cast<const uint8_t*>(block)[-1];
  }
  // The class of a pooled request (n <= kMaxPooled); 0 bytes go to class 0.
  static constexpr unsigned classIndexOf(uint64_t n) noexcept {
    return n == 0 ? 0u : unsigned((n + 15) >> 4) - 1u;
  }

  // Adds a chunk to a class and returns one of its blocks.
  static void* refill(CSizeClass& c) noexcept;
  static constexpr void initSizeClass(CSizeClass& c, uint64_t size, uint8_t index) noexcept {
    c.index = index;
    c.nextChunkCount = 4;
    c.stride = (size < 17 ? 16 : size & ~uint64_t(15)) + 16;
    c.maxChunkCount = c.stride < 256 ? 512 : c.stride < 512 ? 256 : c.stride < 1024 ? 64 : 48;
  }
  // Gives every chunk of the class back to the system and empties it.
  static void releaseClass(CSizeClass& c) noexcept;

  static CSizeClass& sizeClass(int index) noexcept { return sClasses.c[index]; }

  // zlib's memory callbacks.
  static void* zlibAlloc(void* opaque, unsigned items, unsigned size) noexcept;
  static void zlibFree(void* opaque, void* block) noexcept;

  static void* operator new(std::size_t n) { return allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      free(p);
  }

private:
  // Under AddressSanitizer a free pooled block is poisoned except for its
  // link (which a racing pop may read), and the 8 bytes after every block stay
  // poisoned, so use after free and overruns of pooled blocks are reported.
  static void markInUse([[maybe_unused]] void* block, [[maybe_unused]] size_t size) noexcept {
#if ORV_POOL_POISONING
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#endif
  }
  static void markFree([[maybe_unused]] void* block, [[maybe_unused]] size_t size) noexcept {
#if ORV_POOL_POISONING
    ASAN_POISON_MEMORY_REGION(static_cast<uint8_t*>(block) + 8, size - 8);
#endif
  }

  // Built at compile time, so the classes are usable before any dynamic
  // initialiser runs.
  struct CClassTable {
    CSizeClass c[kClassCount];
    constexpr CClassTable() {
      for (int i = 0; i < kClassCount; ++i)
        initSizeClass(c[i], 16 * uint64_t(i + 1), uint8_t(i));
    }
  };

  static void freeLarge(void* block) noexcept;

  static constinit CClassTable sClasses;
  // The front current on each thread, held while a scope that claimed it
  // lives (no thread-local: see CThreadSlots).
  static constinit inline plat::CThreadSlots<CFront*> sFronts{};
};

// Typed helpers for pool-allocated objects of classes that do not derive from
// COrvMemAllocator.
template <class T, class... Args>
T* orvNew(Args&&... args) {
  static_assert(alignof(T) <= 16, "pool blocks are 16-byte aligned");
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

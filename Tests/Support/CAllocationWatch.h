#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (gcc ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace orv::test {

// Watches the system heap while it is alive (under ASan; -1 without): the
// largest single allocation and the number of allocations, of any thread,
// and apart the allocations of the threads marked with watchThread (a
// test's processing thread).
class CAllocationWatch {
public:
  CAllocationWatch() noexcept {
#if defined(__SANITIZE_ADDRESS__)
    static const bool installed = [] {
      __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
      return true;
    }();
    (void)installed;
    largest().store(0);
    allocations().store(0);
    threadAllocations().store(0);
    active().store(true);
#endif
  }
  ~CAllocationWatch() { active().store(false); }
  CAllocationWatch(const CAllocationWatch&) = delete;
  CAllocationWatch& operator=(const CAllocationWatch&) = delete;

  static bool available() noexcept {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
  }
  int64_t largestBytes() const noexcept { return available() ? int64_t(largest().load()) : -1; }
  int64_t count() const noexcept { return available() ? int64_t(allocations().load()) : -1; }
  // Allocations made on marked threads.
  int64_t threadCount() const noexcept { return available() ? int64_t(threadAllocations().load()) : -1; }
  // Marks or unmarks the calling thread.
  static void watchThread(bool on) noexcept { watched() = on; }

private:
  static std::atomic<size_t>& largest() noexcept {
    static std::atomic<size_t> v{0};
    return v;
  }
  static std::atomic<int64_t>& allocations() noexcept {
    static std::atomic<int64_t> v{0};
    return v;
  }
  static std::atomic<int64_t>& threadAllocations() noexcept {
    static std::atomic<int64_t> v{0};
    return v;
  }
  static bool& watched() noexcept {
    static thread_local bool v = false;
    return v;
  }
  static std::atomic<bool>& active() noexcept {
    static std::atomic<bool> v{false};
    return v;
  }
  static void onMalloc(const volatile void*, size_t size) {
    if (!active().load(std::memory_order_relaxed))
      return;
    allocations().fetch_add(1, std::memory_order_relaxed);
    if (watched())
      threadAllocations().fetch_add(1, std::memory_order_relaxed);
    size_t seen = largest().load(std::memory_order_relaxed);
    while (size > seen && !largest().compare_exchange_weak(seen, size)) {
    }
  }
  static void onFree(const volatile void*) {}
};

} // namespace orv::test

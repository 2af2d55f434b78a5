#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace orv::plat {

// A value per thread without thread-local storage. In a module loaded with
// dlopen a thread-local lives either in the host's small static TLS block
// (the initial-exec model; a host that has loaded many such modules cannot
// load one more) or on the heap, allocated by each thread's first access (the
// global-dynamic model: an allocation on the audio thread).
//
// A thread holds a slot only while its value is in use: take gives the
// calling thread its slot (claimed on first use, the value then T{}), find
// gives it or null, and giveBack frees it for other threads. Only its own
// thread reads and writes a slot's value. A slot is found by a hash of the
// thread's id within a window of kWindow slots; a thread whose window is full
// takes the next free one after it, and while such a slot is held find also
// scans past the windows. More than kSlots threads holding slots at once is a fault.
template <class T, int kSlots = 256>
class CThreadSlots {
  static_assert((kSlots & (kSlots - 1)) == 0 && kSlots >= 16, "a power of two");

public:
  constexpr CThreadSlots() noexcept = default;
  CThreadSlots(const CThreadSlots&) = delete;
  CThreadSlots& operator=(const CThreadSlots&) = delete;

  // The calling thread's value, or null while it holds no slot.
  T* find() noexcept {
    if (held.load(std::memory_order_relaxed) == 0)
      return nullptr;
    const uintptr_t self = selfId();
    const int start = home(self);
    for (int i = 0; i < kWindow; ++i) {
      CSlot& s = slots[(start + i) & (kSlots - 1)];
      if (s.owner.load(std::memory_order_relaxed) == self)
        return &s.value;
    }
    if (spilled.load(std::memory_order_relaxed) == 0)
      return nullptr;
    for (int i = kWindow; i < kSlots; ++i) {
      CSlot& s = slots[(start + i) & (kSlots - 1)];
      if (s.owner.load(std::memory_order_relaxed) == self)
        return &s.value;
    }
    return nullptr;
  }

  // The calling thread's value, its slot claimed if it holds none.
  T& take() noexcept {
    if (T* v = find())
      return *v;
    return claimFree();
  }

  // A slot claimed for the calling thread, which holds none (find gave
  // null), its value T{}.
  T& claimFree() noexcept {
    const uintptr_t self = selfId();
    const int start = home(self);
    for (int i = 0; i < kWindow; ++i)
      if (T* v = claim(slots[(start + i) & (kSlots - 1)], self))
        return *v;
    for (int i = kWindow; i < kSlots; ++i)
      if (T* v = claim(slots[(start + i) & (kSlots - 1)], self)) {
        spilled.fetch_add(1, std::memory_order_relaxed);
        return *v;
      }
    std::fprintf(stderr, "CThreadSlots: more than %d threads hold a slot\n", kSlots);
    std::abort();
  }

  // Frees the calling thread's slot (if it holds one).
  void giveBack() noexcept {
    if (T* v = find())
      giveBack(v);
  }

  // Frees the slot of value, which take, claimFree or find gave the calling
  // thread, without looking for it.
  void giveBack(T* value) noexcept {
    const int index = int((reinterpret_cast<uintptr_t>(value) - reinterpret_cast<uintptr_t>(&slots[0].value)) /
                          sizeof(CSlot));
    CSlot& s = slots[index];
    const bool spill = ((index - home(selfId())) & (kSlots - 1)) >= kWindow;
    s.value = T{};
    s.owner.store(0, std::memory_order_release);
    held.fetch_sub(1, std::memory_order_relaxed);
    if (spill)
      spilled.fetch_sub(1, std::memory_order_relaxed);
  }

  // Slots held by all threads.
  int heldCount() const noexcept { return held.load(std::memory_order_relaxed); }

private:
  static constexpr int kWindow = 8;

  struct alignas(64) CSlot {
    std::atomic<uintptr_t> owner{0};
    T value{};
  };

  // The thread's own descriptor: unique among running threads, never 0.
  static uintptr_t selfId() noexcept { return uintptr_t(pthread_self()); }
  static int home(uintptr_t id) noexcept {
    return int((uint64_t(id) * 0x9E3779B97F4A7C15ull) >> 40) & (kSlots - 1);
  }

  T* claim(CSlot& s, uintptr_t self) noexcept {
    uintptr_t expected = 0;
    if (s.owner.load(std::memory_order_relaxed) != 0 ||
        !s.owner.compare_exchange_strong(expected, self, std::memory_order_acquire))
      return nullptr;
    held.fetch_add(1, std::memory_order_relaxed);
    return &s.value;
  }

  CSlot slots[kSlots];
  std::atomic<int> held{0};
  std::atomic<int> spilled{0};
};

} // namespace orv::plat

#pragma once

#include <cstdint>

namespace orv::plat {

// Intrusive lock-free LIFO list. The link lives in the first 8 bytes of each
// node; the head pairs the top pointer with a generation count that every
// successful exchange advances, so a node popped and pushed back between a
// reader's load and its exchange cannot be mistaken for the old top (ABA).
// Nodes must stay readable memory for the life of the stack: a pop may read
// the link of a node that another thread has just taken.
class CLockFreeStack {
public:
  void push(void* node) noexcept {
    Head old = load();
    for (;;) {
      *static_cast<void**>(node) = old.top;
      Head next{node, old.gen + 1};
      if (exchange(old, next))
        return;
    }
  }

  void* pop() noexcept {
    Head old = load();
    for (;;) {
      if (old.top == nullptr)
        return nullptr;
      Head next{readLink(old.top), old.gen + 1};
      if (exchange(old, next))
        return old.top;
    }
  }

  bool isEmpty() const noexcept {
    return __atomic_load_n(&head_.top, __ATOMIC_RELAXED) == nullptr;
  }

private:
  struct alignas(16) Head {
    void* top;
    uint64_t gen;
  };

  // The halves may be read torn: the exchange then fails and reloads.
  Head load() const noexcept {
    Head h;
    h.gen = __atomic_load_n(&head_.gen, __ATOMIC_ACQUIRE);
    h.top = __atomic_load_n(&head_.top, __ATOMIC_ACQUIRE);
    return h;
  }

  // On failure `expected` receives the current head. Every change of the head
  // goes through this 16-byte exchange: ThreadSanitizer's runtime emulates it
  // under a lock, so a narrower exchange on half of the head would race with it.
  bool exchange(Head& expected, Head desired) noexcept {
    auto* p = reinterpret_cast<unsigned __int128*>(&head_);
    unsigned __int128 e, d;
    __builtin_memcpy(&e, &expected, 16);
    __builtin_memcpy(&d, &desired, 16);
    unsigned __int128 seen = __sync_val_compare_and_swap(p, e, d);
    if (seen == e)
      return true;
    __builtin_memcpy(&expected, &seen, 16);
    return false;
  }

  // A node's link may be read while its new owner overwrites it; the value is
  // used only if the exchange proves the node was still on top, so the race is
  // harmless and kept out of ThreadSanitizer's view. (g++ does not inline a
  // function with other sanitizer settings, so the load stays uninstrumented;
  // the 16-byte exchange is instrumented as an atomic and orders the rest.)
  __attribute__((no_sanitize("thread"))) static void* readLink(void* node) noexcept {
    return __atomic_load_n(static_cast<void**>(node), __ATOMIC_RELAXED);
  }

  Head head_{nullptr, 0};
};

} // namespace orv::plat

#pragma once

#include <atomic>
#include <cstdint>

namespace orv::plat {

// A 32-bit spin lock taken by try-lock loops; 0 is unlocked.
class CSpinLock {
public:
  bool tryLock() noexcept {
    uint32_t expected = 0;
    return state_.load(std::memory_order_relaxed) == 0 &&
           state_.compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                          std::memory_order_relaxed);
  }

  void lock() noexcept {
    while (!tryLock()) {
      while (state_.load(std::memory_order_relaxed) != 0)
        __builtin_ia32_pause();
    }
  }

  void unlock() noexcept { state_.store(0, std::memory_order_release); }

  bool isLocked() const noexcept { return state_.load(std::memory_order_relaxed) != 0; }

private:
  std::atomic<uint32_t> state_{0};
};

} // namespace orv::plat

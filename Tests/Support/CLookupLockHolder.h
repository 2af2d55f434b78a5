#pragma once

// Holds a parameter collector's lookup mutex on a thread of its own, from
// construction until release(), the way the main thread holds it while it
// changes the graph: blocks run meanwhile on the audio thread find the
// try-lock refused.

#include <atomic>
#include <thread>

#include "Audio/CAudioParamCollector.h"

namespace orv::test {

class CLookupLockHolder {
public:
  // Returns once the mutex is held.
  explicit CLookupLockHolder(CAudioParamCollector* collector)
    : holder([this, collector] {
        collector->lockLookups();
        phase.store(kHeld);
        while (phase.load() != kRelease)
          std::this_thread::yield();
        collector->unlockLookups();
      }) {
    while (phase.load() != kHeld)
      std::this_thread::yield();
  }
  ~CLookupLockHolder() { release(); }
  CLookupLockHolder(const CLookupLockHolder&) = delete;
  CLookupLockHolder& operator=(const CLookupLockHolder&) = delete;

  // Returns once the mutex is free again.
  void release() {
    if (!holder.joinable())
      return;
    phase.store(kRelease);
    holder.join();
  }

private:
  static constexpr int kHeld = 1;
  static constexpr int kRelease = 2;
  std::atomic<int> phase{0};
  std::thread holder;
};

} // namespace orv::test

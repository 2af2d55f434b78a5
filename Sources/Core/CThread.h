#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <pthread.h>

#include "Core/CCheckedObject.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"

namespace orv {

class CError;

// One POSIX thread with a name, a wake-up signal and a stop request. A
// subclass supplies the body in run(); an error it returns is written to the
// log and freed. runThread, stopThread and the destructor belong to the
// owning thread.
//
// The destructor stops the thread, but by then the subclass is already gone:
// a subclass whose body uses its own members (or is still in run) calls
// stopThread in its own destructor.
class CThread : public CCheckedObject {
public:
  CThread() noexcept;
  explicit CThread(const CString& name) noexcept;
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Starts the thread. High priority asks for round-robin scheduling at the
  // highest priority; where the system refuses it (no privileges), the
  // highest priority RLIMIT_RTPRIO allows is tried, then the defaults.
  [[nodiscard]] CError* runThread(bool isHighPriority) noexcept;
  // Asks the body to stop, wakes it and joins it. Nothing when not running.
  // A pending wake-up is dropped, so the thread can be started again cleanly.
  void stopThread() noexcept;
  // Wakes a body sleeping in waitSignal (or its next call).
  void signal() noexcept;

  bool isRunning() const noexcept { return mRunning != 0; }
  // Valid while running.
  pthread_t handle() const noexcept { return mHandle; }
  const CString& name() const noexcept { return mName; }

  // The name registered for a running thread, or "".
  static CString getThreadName(pthread_t handle) noexcept;

  // Names longer than this many UTF-8 bytes are cut for the system.
  static constexpr int32_t kMaxSystemNameBytes = 15;

  static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      COrvMemAllocator::free(p);
  }

protected:
  // The body.
  [[nodiscard]] virtual CError* run() noexcept = 0;

  // Sleeps until signalled, clears the signal and returns true; false once a
  // stop was requested (at once, without sleeping, from then on).
  bool waitSignal() noexcept;
  bool stopRequested() const noexcept {
    return mStopRequested.load(std::memory_order_acquire) != 0;
  }

private:
  static void* threadMain(void* self) noexcept;
  int createThread(bool isHighPriority) noexcept;

  pthread_t mHandle{};
  pthread_mutex_t mMutex;
  pthread_cond_t mCondition;
  uint8_t mSignalled = 0;
  pthread_attr_t mAttributes;
  uint8_t mRunning = 0;
  // Also read by a body woken by some other signal, hence atomic.
  std::atomic<uint8_t> mStopRequested{0};
  CString mName;
};

} // namespace orv

#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace orv::plat {

// The main thread's loop: a queue of posted tasks and a list of timers.
// Headless (no backend) nothing runs by itself: the owner of the main thread
// (a test, a tool) drains the queue with runPending and moves the timers'
// clock with advance. A host backend is told when work arrives so that it can
// call runPending from the host's own loop.
class CMainLoop {
public:
  using Task = void (*)(void* context, int64_t arg);

  class IBackend {
  public:
    virtual ~IBackend() = default;
    // Called from any thread after a task was posted.
    virtual void wake() noexcept = 0;
  };

  static CMainLoop& instance() noexcept;

  // The backend is not owned; null returns to headless operation.
  void setBackend(IBackend* backend) noexcept;

  // Any thread: queues the task; it runs at a later runPending.
  void post(Task task, void* context, int64_t arg);
  // Main thread: runs the tasks queued before the call, in posting order.
  // Tasks they post wait for the next call. Returns how many ran.
  int32_t runPending();
  int32_t pendingCount() const;

  // Main thread: a repeating timer; returns its id (> 0).
  int32_t addTimer(uint64_t intervalMs, Task task, void* context, int64_t arg);
  void removeTimer(int32_t id);
  // Moves the loop's clock on and fires the timers that fall due, in order
  // of their due time. Returns how many calls were made.
  int32_t advance(uint64_t ms);
  uint64_t nowMs() const noexcept { return mNowMs; }

  // Drops every task and timer (tests).
  void reset();

private:
  struct CPosted {
    Task task;
    void* context;
    int64_t arg;
  };
  struct CTimer {
    int32_t id;
    uint64_t interval;
    uint64_t due;
    Task task;
    void* context;
    int64_t arg;
  };

  mutable std::mutex mMutex;
  std::vector<CPosted> mQueue;
  IBackend* mBackend = nullptr;
  std::vector<CTimer> mTimers;
  int32_t mNextTimerId = 1;
  uint64_t mNowMs = 0;
};

} // namespace orv::plat

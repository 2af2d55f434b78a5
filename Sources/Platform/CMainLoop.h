#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace orv::plat {

// The main thread's loop: a queue of posted tasks and a list of timers.
// Headless (no backend) nothing runs by itself: the owner of the main thread
// (a test, a tool) drains the queue with runPending and moves the timers'
// clock with advance. A host backend is told when work arrives and installs
// one host timer per timer; it calls runPending and fireTimer from the
// host's own loop. Work posted while no backend is set stays queued until the
// next runPending (in a plug-in: the next host call on the main thread).
//
// Main-thread turns: a plug-in cannot rely on a host loop (a host offers one
// only while an editor is attached), so every host call on the main thread
// starts with runTurns. It runs a turn only while the pending flag is up:
// post raises it, and so may the audio thread with raisePending, which takes
// no lock. A turn runs the queued tasks, then every turn handler (the
// instances' checks of what their audio side flagged).
//
// Descriptor watches run a task whenever a descriptor is readable (the X
// connection, a child's pipe). A host backend registers each with the host's
// loop; headless, the owner of the main thread calls pollWatches.
class CMainLoop {
public:
  using Task = void (*)(void* context, int64_t arg);

  class IBackend {
  public:
    virtual ~IBackend() = default;
    // Called from any thread after a task was posted, under the loop's
    // queue mutex: it must not call back into the loop.
    virtual void wake() noexcept = 0;
    // Main thread: install the host timer for timer id (first call one
    // interval from now, then every interval); 0 or the host's failure status.
    virtual int32_t addTimer(int32_t id, uint64_t intervalMs) noexcept {
      (void)id;
      (void)intervalMs;
      return 0;
    }
    // Main thread: remove the host timer of id; it must not fire afterwards.
    virtual void removeTimer(int32_t id) noexcept { (void)id; }
    // Main thread: have the host call fireFdWatch(id) whenever fd is
    // readable; 0 or the host's failure status.
    virtual int32_t addFdWatch(int32_t id, int fd) noexcept {
      (void)id;
      (void)fd;
      return 0;
    }
    // Main thread: the watch of id must not fire afterwards.
    virtual void removeFdWatch(int32_t id) noexcept { (void)id; }
  };

  // Longest timer interval: about 24.8 days (hosts keep milliseconds in int).
  static constexpr uint64_t kMaxIntervalMs = INT32_MAX;

  static CMainLoop& instance() noexcept;

  // Main thread. The backend is not owned; null returns to headless
  // operation. The old backend's timers are removed and the new one gets
  // every timer; once this returns the old backend is not woken again.
  void setBackend(IBackend* backend) noexcept;
  IBackend* backend() const noexcept;

  // The host's main thread (the thread of the module's first call).
  void setMainThread(pthread_t thread) noexcept;
  // True on the recorded main thread; false on every thread while none is
  // recorded.
  bool isMainThread() const noexcept;
  bool hasMainThread() const noexcept { return mHasMainThread.load(std::memory_order_acquire); }

  // Any thread: queues the task; it runs at a later runPending.
  void post(Task task, void* context, int64_t arg);
  // Main thread: runs the tasks queued before the call, in posting order.
  // Tasks they post wait for the next call. Returns how many ran.
  int32_t runPending();
  int32_t pendingCount() const;

  // Any thread, the audio thread included (one atomic store, no lock, no
  // allocation): asks for a main-thread turn at the next runTurns.
  void raisePending() noexcept { mPendingRaised.store(true, std::memory_order_release); }
  bool isPendingRaised() const noexcept { return mPendingRaised.load(std::memory_order_acquire); }
  // The call every host entry on the main thread makes first. While the
  // flag is up (at most kMaxTurnRounds times, so work that keeps raising it
  // cannot hold the host), lowers it and runs one turn: runPending, then
  // every turn handler. Does nothing on another thread than the recorded
  // main thread, and inside a turn (a task calling back into the plug-in).
  // Returns how many turns ran.
  int32_t runTurns();
  static constexpr int32_t kMaxTurnRounds = 8;
  // Main thread: a handler called in every turn after the posted tasks; a
  // pair already registered is not added twice. A handler removed during a
  // turn is not called again, not even later in that turn.
  void addTurnHandler(Task task, void* context);
  void removeTurnHandler(Task task, void* context);
  int32_t turnHandlerCount() const noexcept { return int32_t(mTurnHandlers.size()); }

  // Main thread: a repeating timer, first due one interval from now (0 counts
  // as 1 ms, longer than kMaxIntervalMs as kMaxIntervalMs). Returns its id
  // (> 0), or 0 when the backend could not install it; status, when given,
  // receives 0 or the backend's failure status.
  int32_t addTimer(uint64_t intervalMs, Task task, void* context, int64_t arg, int32_t* status = nullptr);
  void removeTimer(int32_t id);
  bool hasTimer(int32_t id) const;
  int32_t timerCount() const noexcept { return int32_t(mTimers.size()); }
  // Main thread, from a backend's host timer: runs the timer's task; false
  // when no such timer exists (any more).
  bool fireTimer(int32_t id);
  // Moves the loop's clock on and fires the timers that fall due, in order
  // of their due time. Returns how many calls were made.
  int32_t advance(uint64_t ms);
  uint64_t nowMs() const noexcept { return mNowMs; }

  // Main thread: runs task(context, fd) whenever fd is readable or hung up,
  // until removed. Returns the watch's id (> 0), or 0 for a negative fd or
  // when the backend could not register it; status, when given, receives 0,
  // -1 for the fd or the backend's failure status. The descriptor stays the
  // caller's; remove the watch before closing it.
  int32_t addFdWatch(int fd, Task task, void* context, int32_t* status = nullptr);
  void removeFdWatch(int32_t id);
  bool hasFdWatch(int32_t id) const noexcept { return findWatch(id) >= 0; }
  int32_t fdWatchCount() const noexcept { return int32_t(mWatches.size()); }
  // Main thread, from a backend's host handler: runs the watch's task; false
  // when no such watch exists (any more).
  bool fireFdWatch(int32_t id);
  // Headless: waits up to timeoutMs (0: not at all, negative: without
  // bound) for a watched descriptor to become readable, then runs the task
  // of every ready watch once, in the order they were added. A task may add
  // and remove watches; one removed before its turn is not run. Returns how
  // many tasks ran (0 after the timeout or without watches).
  int32_t pollWatches(int timeoutMs);

  // Drops every task, timer, watch and turn handler and lowers the flag (tests).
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

  struct CTurnHandler {
    Task task;
    void* context;
  };

  struct CWatch {
    int32_t id;
    int fd;
    Task task;
    void* context;
  };

  int32_t findTimer(int32_t id) const noexcept;
  int32_t findTurnHandler(Task task, void* context) const noexcept;
  int32_t findWatch(int32_t id) const noexcept;
  void runTurnHandlers();

  mutable std::mutex mMutex;
  std::vector<CPosted> mQueue;
  IBackend* mBackend = nullptr;
  std::vector<CTimer> mTimers;
  int32_t mNextTimerId = 1;
  std::vector<CWatch> mWatches;
  int32_t mNextWatchId = 1;
  uint64_t mNowMs = 0;
  std::atomic<bool> mHasMainThread{false};
  std::atomic<bool> mPendingRaised{false};
  std::vector<CTurnHandler> mTurnHandlers;
  bool mInTurn = false;
  pthread_t mMainThread{};
};

} // namespace orv::plat

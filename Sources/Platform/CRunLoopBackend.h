#pragma once

#include <cstdint>
#include <vector>

#include "Platform/CMainLoop.h"

namespace Steinberg {
class FUnknown;
namespace Linux {
class IRunLoop;
}
} // namespace Steinberg

namespace orv::plat {

// The main loop in a host: over the host's IRunLoop, one host timer per
// timer of the loop, one event handler per descriptor watch, and an eventfd
// whose event handler drains the loop's queue when another thread posts. The host offers a run loop only while an
// editor is attached; each editor attaches its frame and detaches it when it
// goes. Several may be attached at once: the earliest still attached is
// used, and its timers and watches move to the next when it leaves. With none attached
// the loop is headless again and posted work waits for runPending.
// Everything here runs on the main thread, except wake.
class CRunLoopBackend : public CMainLoop::IBackend {
public:
  explicit CRunLoopBackend(CMainLoop& loop = CMainLoop::instance()) noexcept;
  ~CRunLoopBackend() override;
  CRunLoopBackend(const CRunLoopBackend&) = delete;
  CRunLoopBackend& operator=(const CRunLoopBackend&) = delete;

  // Queries the frame (or a run loop itself) for its IRunLoop and attaches
  // it. Returns the run loop, which the backend holds until the matching
  // detach, or null when the frame offers none (nothing changes).
  Steinberg::Linux::IRunLoop* attach(Steinberg::FUnknown* frame) noexcept;
  // Ends one attach of a run loop returned by attach; others are ignored.
  void detach(Steinberg::Linux::IRunLoop* runLoop) noexcept;
  // The run loop in use, or null.
  Steinberg::Linux::IRunLoop* runLoop() const noexcept { return mActive; }
  // Whether posts from other threads wake the run loop (its event handler
  // is registered).
  bool canWake() const noexcept { return mWakeRegistered; }

  void wake() noexcept override;
  int32_t addTimer(int32_t id, uint64_t intervalMs) noexcept override;
  void removeTimer(int32_t id) noexcept override;
  int32_t addFdWatch(int32_t id, int fd) noexcept override;
  void removeFdWatch(int32_t id) noexcept override;

private:
  class CTimerHandler;
  class CWakeHandler;
  class CWatchHandler;
  struct CHostTimer {
    int32_t id;
    CTimerHandler* handler;
  };
  struct CHostWatch {
    int32_t id;
    CWatchHandler* handler;
  };

  // Moves the loop's timers, watches and the wake handler to the earliest attached
  // run loop, or back to headless operation.
  void rebind() noexcept;
  void bind(Steinberg::Linux::IRunLoop* runLoop) noexcept;
  void unbind() noexcept;

  CMainLoop& mLoop;
  std::vector<Steinberg::Linux::IRunLoop*> mAttached;
  Steinberg::Linux::IRunLoop* mActive = nullptr;
  std::vector<CHostTimer> mTimers;
  std::vector<CHostWatch> mWatches;
  CWakeHandler* mWakeHandler = nullptr;
  int mWakeFd = -1;
  bool mWakeRegistered = false;
  bool mRebinding = false;
};

} // namespace orv::plat

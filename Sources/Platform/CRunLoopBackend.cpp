#include "Platform/CRunLoopBackend.h"

#include <errno.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "Platform/CReport.h"
#include "pluginterfaces/gui/iplugview.h"

namespace orv::plat {

using Steinberg::FUnknown;
using Steinberg::TUID;
using Steinberg::tresult;
using Steinberg::uint32;
using Steinberg::Linux::FileDescriptor;
using Steinberg::Linux::IEventHandler;
using Steinberg::Linux::IRunLoop;
using Steinberg::Linux::ITimerHandler;

namespace {

// Reference counting shared by the two handlers; the creator holds the
// first reference.
template <class Interface>
class CHandlerBase : public Interface {
public:
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown_iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid)) {
      addRef();
      *obj = static_cast<Interface*>(this);
      return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return mRefs.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32 PLUGIN_API release() override {
    const uint32 left = mRefs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
      delete this;
    return left;
  }

protected:
  virtual ~CHandlerBase() = default;

private:
  std::atomic<uint32> mRefs{1};
};

} // namespace

// One host timer. It keeps itself alive while it runs, so the task may
// remove its own timer; once disabled it fires nothing.
class CRunLoopBackend::CTimerHandler final : public CHandlerBase<ITimerHandler> {
public:
  CTimerHandler(CMainLoop& loop, int32_t id) noexcept : mLoop(loop), mId(id) {}

  void PLUGIN_API onTimer() override {
    addRef();
    if (mEnabled)
      mLoop.fireTimer(mId);
    release();
  }
  void disable() noexcept { mEnabled = false; }

private:
  CMainLoop& mLoop;
  const int32_t mId;
  bool mEnabled = true;
};

// The eventfd's handler: clears the count, then drains the loop's queue.
// Work posted while it runs sets the count again.
class CRunLoopBackend::CWakeHandler final : public CHandlerBase<IEventHandler> {
public:
  CWakeHandler(CMainLoop& loop, int fd) noexcept : mLoop(loop), mFd(fd) {}

  void PLUGIN_API onFDIsSet(FileDescriptor fd) override {
    if (!mEnabled || fd != mFd)
      return;
    addRef();
    uint64_t count;
    while (::read(mFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    mLoop.runPending();
    release();
  }
  void disable() noexcept { mEnabled = false; }

private:
  CMainLoop& mLoop;
  const int mFd;
  bool mEnabled = true;
};

// One descriptor watch: calls the loop's watch while enabled and kept
// alive during the call, so the task may remove its own watch.
class CRunLoopBackend::CWatchHandler final : public CHandlerBase<IEventHandler> {
public:
  CWatchHandler(CMainLoop& loop, int32_t id, int fd) noexcept : mLoop(loop), mId(id), mFd(fd) {}

  void PLUGIN_API onFDIsSet(FileDescriptor fd) override {
    if (!mEnabled || fd != mFd)
      return;
    addRef();
    mLoop.fireFdWatch(mId);
    release();
  }
  void disable() noexcept { mEnabled = false; }

private:
  CMainLoop& mLoop;
  const int32_t mId;
  const int mFd;
  bool mEnabled = true;
};

CRunLoopBackend::CRunLoopBackend(CMainLoop& loop) noexcept : mLoop(loop) {}

CRunLoopBackend::~CRunLoopBackend() {
  std::vector<IRunLoop*> attached;
  attached.swap(mAttached);
  rebind();
  for (IRunLoop* runLoop : attached)
    runLoop->release();
  if (mWakeHandler != nullptr) {
    mWakeHandler->disable();
    mWakeHandler->release();
  }
  if (mWakeFd >= 0)
    ::close(mWakeFd);
}

IRunLoop* CRunLoopBackend::attach(FUnknown* frame) noexcept {
  if (frame == nullptr)
    return nullptr;
  void* found = nullptr;
  if (frame->queryInterface(IRunLoop::iid, &found) != Steinberg::kResultOk || found == nullptr)
    return nullptr;
  IRunLoop* runLoop = static_cast<IRunLoop*>(found);
  mAttached.push_back(runLoop);
  rebind();
  return runLoop;
}

void CRunLoopBackend::detach(IRunLoop* runLoop) noexcept {
  for (size_t i = 0; i < mAttached.size(); ++i) {
    if (mAttached[i] == runLoop) {
      mAttached.erase(mAttached.begin() + long(i));
      // Released after rebind: the run loop may be in use until then.
      rebind();
      runLoop->release();
      return;
    }
  }
}

void CRunLoopBackend::rebind() noexcept {
  IRunLoop* wanted = mAttached.empty() ? nullptr : mAttached.front();
  if (wanted == mActive)
    return;
  if (mActive != nullptr)
    unbind();
  if (wanted != nullptr)
    bind(wanted);
}

void CRunLoopBackend::bind(IRunLoop* runLoop) noexcept {
  mActive = runLoop;
  if (mWakeFd < 0) {
    mWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (mWakeFd >= 0)
      mWakeHandler = new CWakeHandler(mLoop, mWakeFd);
    else
      CReport::line("Run loop: no eventfd; posted work waits for the next host call.");
  }
  if (mWakeHandler != nullptr) {
    const tresult result = runLoop->registerEventHandler(mWakeHandler, mWakeFd);
    mWakeRegistered = result == Steinberg::kResultOk;
    if (!mWakeRegistered) {
      char line[96];
      std::snprintf(line, sizeof line, "Run loop: registerEventHandler failed (%d).", int(result));
      CReport::line(line);
    }
  }
  // Installs every timer and watch of the loop through addTimer and addFdWatch.
  mRebinding = true;
  mLoop.setBackend(this);
  mRebinding = false;
  // Work posted while no run loop was attached.
  if (mLoop.pendingCount() > 0)
    wake();
}

void CRunLoopBackend::unbind() noexcept {
  // Removes every timer and watch through removeTimer and removeFdWatch; no
  // wake after this.
  if (mLoop.backend() == this)
    mLoop.setBackend(nullptr);
  for (const CHostTimer& timer : mTimers) {
    // Timers that the loop no longer knows (none expected).
    timer.handler->disable();
    mActive->unregisterTimer(timer.handler);
    timer.handler->release();
  }
  mTimers.clear();
  for (const CHostWatch& watch : mWatches) {
    watch.handler->disable();
    mActive->unregisterEventHandler(watch.handler);
    watch.handler->release();
  }
  mWatches.clear();
  if (mWakeRegistered)
    mActive->unregisterEventHandler(mWakeHandler);
  mWakeRegistered = false;
  mActive = nullptr;
}

void CRunLoopBackend::wake() noexcept {
  if (!mWakeRegistered)
    return;
  const uint64_t one = 1;
  while (::write(mWakeFd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

int32_t CRunLoopBackend::addTimer(int32_t id, uint64_t intervalMs) noexcept {
  if (mActive == nullptr)
    return 0;
  CTimerHandler* handler = new CTimerHandler(mLoop, id);
  const tresult result = mActive->registerTimer(handler, intervalMs);
  if (result != Steinberg::kResultOk) {
    handler->disable();
    handler->release();
    // A new timer's caller gets the status; moved timers have none.
    if (mRebinding) {
      char line[96];
      std::snprintf(line, sizeof line, "Run loop: registerTimer failed (%d).", int(result));
      CReport::line(line);
    }
    return int32_t(result);
  }
  mTimers.push_back(CHostTimer{id, handler});
  return 0;
}

void CRunLoopBackend::removeTimer(int32_t id) noexcept {
  for (size_t i = 0; i < mTimers.size(); ++i) {
    if (mTimers[i].id == id) {
      CTimerHandler* handler = mTimers[i].handler;
      mTimers.erase(mTimers.begin() + long(i));
      handler->disable();
      if (mActive != nullptr)
        mActive->unregisterTimer(handler);
      handler->release();
      return;
    }
  }
}

int32_t CRunLoopBackend::addFdWatch(int32_t id, int fd) noexcept {
  if (mActive == nullptr)
    return 0;
  CWatchHandler* handler = new CWatchHandler(mLoop, id, fd);
  const tresult result = mActive->registerEventHandler(handler, fd);
  if (result != Steinberg::kResultOk) {
    handler->disable();
    handler->release();
    // A new watch's caller gets the status; moved watches have none.
    if (mRebinding) {
      char line[96];
      std::snprintf(line, sizeof line, "Run loop: registerEventHandler of a watch failed (%d).", int(result));
      CReport::line(line);
    }
    return int32_t(result);
  }
  mWatches.push_back(CHostWatch{id, handler});
  return 0;
}

void CRunLoopBackend::removeFdWatch(int32_t id) noexcept {
  for (size_t i = 0; i < mWatches.size(); ++i) {
    if (mWatches[i].id == id) {
      CWatchHandler* handler = mWatches[i].handler;
      mWatches.erase(mWatches.begin() + long(i));
      handler->disable();
      if (mActive != nullptr)
        mActive->unregisterEventHandler(handler);
      handler->release();
      return;
    }
  }
}

} // namespace orv::plat

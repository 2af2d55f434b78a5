#include "Platform/CMainLoop.h"

#include <errno.h>
#include <poll.h>

namespace orv::plat {

CMainLoop& CMainLoop::instance() noexcept {
  static CMainLoop loop;
  return loop;
}

void CMainLoop::setBackend(IBackend* backend) noexcept {
  IBackend* old;
  {
    // post wakes under the mutex: after the swap the old backend is unused.
    std::lock_guard<std::mutex> guard(mMutex);
    old = mBackend;
    mBackend = backend;
  }
  if (old == backend)
    return;
  if (old != nullptr) {
    for (const CTimer& timer : mTimers)
      old->removeTimer(timer.id);
    for (const CWatch& watch : mWatches)
      old->removeFdWatch(watch.id);
  }
  if (backend != nullptr) {
    for (const CTimer& timer : mTimers)
      backend->addTimer(timer.id, timer.interval);
    for (const CWatch& watch : mWatches)
      backend->addFdWatch(watch.id, watch.fd);
  }
}

CMainLoop::IBackend* CMainLoop::backend() const noexcept {
  std::lock_guard<std::mutex> guard(mMutex);
  return mBackend;
}

void CMainLoop::setMainThread(pthread_t thread) noexcept {
  mMainThread = thread;
  mHasMainThread.store(true, std::memory_order_release);
}

bool CMainLoop::isMainThread() const noexcept {
  return mHasMainThread.load(std::memory_order_acquire) && pthread_equal(mMainThread, pthread_self());
}

void CMainLoop::post(Task task, void* context, int64_t arg) {
  std::lock_guard<std::mutex> guard(mMutex);
  mQueue.push_back(CPosted{task, context, arg});
  raisePending();
  if (mBackend != nullptr)
    mBackend->wake();
}

int32_t CMainLoop::runPending() {
  std::vector<CPosted> batch;
  {
    std::lock_guard<std::mutex> guard(mMutex);
    batch.swap(mQueue);
  }
  for (const CPosted& p : batch)
    p.task(p.context, p.arg);
  return int32_t(batch.size());
}

int32_t CMainLoop::pendingCount() const {
  std::lock_guard<std::mutex> guard(mMutex);
  return int32_t(mQueue.size());
}

int32_t CMainLoop::runTurns() {
  if (!isPendingRaised() || mInTurn || (hasMainThread() && !isMainThread()))
    return 0;
  mInTurn = true;
  int32_t turns = 0;
  while (turns < kMaxTurnRounds && mPendingRaised.exchange(false, std::memory_order_acq_rel)) {
    runPending();
    runTurnHandlers();
    ++turns;
  }
  mInTurn = false;
  return turns;
}

void CMainLoop::runTurnHandlers() {
  // A handler may remove handlers (its own instance going away).
  const std::vector<CTurnHandler> handlers = mTurnHandlers;
  for (const CTurnHandler& h : handlers)
    if (findTurnHandler(h.task, h.context) >= 0)
      h.task(h.context, 0);
}

int32_t CMainLoop::findTurnHandler(Task task, void* context) const noexcept {
  for (size_t i = 0; i < mTurnHandlers.size(); ++i)
    if (mTurnHandlers[i].task == task && mTurnHandlers[i].context == context)
      return int32_t(i);
  return -1;
}

void CMainLoop::addTurnHandler(Task task, void* context) {
  if (findTurnHandler(task, context) < 0)
    mTurnHandlers.push_back(CTurnHandler{task, context});
}

void CMainLoop::removeTurnHandler(Task task, void* context) {
  const int32_t index = findTurnHandler(task, context);
  if (index >= 0)
    mTurnHandlers.erase(mTurnHandlers.begin() + index);
}

int32_t CMainLoop::findTimer(int32_t id) const noexcept {
  for (size_t i = 0; i < mTimers.size(); ++i)
    if (mTimers[i].id == id)
      return int32_t(i);
  return -1;
}

int32_t CMainLoop::addTimer(uint64_t intervalMs, Task task, void* context, int64_t arg, int32_t* status) {
  if (intervalMs == 0)
    intervalMs = 1;
  if (intervalMs > kMaxIntervalMs)
    intervalMs = kMaxIntervalMs;
  // Ids stay unique when the counter wraps.
  int32_t id = mNextTimerId;
  while (findTimer(id) >= 0)
    id = id == INT32_MAX ? 1 : id + 1;
  mNextTimerId = id == INT32_MAX ? 1 : id + 1;

  if (IBackend* host = backend()) {
    const int32_t result = host->addTimer(id, intervalMs);
    if (result != 0) {
      if (status != nullptr)
        *status = result;
      return 0;
    }
  }
  mTimers.push_back(CTimer{id, intervalMs, mNowMs + intervalMs, task, context, arg});
  if (status != nullptr)
    *status = 0;
  return id;
}

void CMainLoop::removeTimer(int32_t id) {
  const int32_t index = findTimer(id);
  if (index < 0)
    return;
  mTimers.erase(mTimers.begin() + index);
  if (IBackend* host = backend())
    host->removeTimer(id);
}

bool CMainLoop::hasTimer(int32_t id) const {
  return findTimer(id) >= 0;
}

bool CMainLoop::fireTimer(int32_t id) {
  const int32_t index = findTimer(id);
  if (index < 0)
    return false;
  // The task may remove timers, this one included.
  const CTimer call = mTimers[size_t(index)];
  call.task(call.context, call.arg);
  return true;
}

int32_t CMainLoop::advance(uint64_t ms) {
  // Due times stay below the top of the range.
  const uint64_t limit = UINT64_MAX - kMaxIntervalMs;
  const uint64_t end = ms > limit - mNowMs ? limit : mNowMs + ms;
  int32_t calls = 0;
  for (;;) {
    // The earliest timer due by the end; a timer may remove timers.
    size_t best = mTimers.size();
    for (size_t i = 0; i < mTimers.size(); ++i)
      if (mTimers[i].due <= end && (best == mTimers.size() || mTimers[i].due < mTimers[best].due))
        best = i;
    if (best == mTimers.size())
      break;
    CTimer& timer = mTimers[best];
    mNowMs = timer.due;
    timer.due += timer.interval;
    const CTimer call = timer;
    call.task(call.context, call.arg);
    ++calls;
  }
  mNowMs = end;
  return calls;
}

int32_t CMainLoop::findWatch(int32_t id) const noexcept {
  for (size_t i = 0; i < mWatches.size(); ++i)
    if (mWatches[i].id == id)
      return int32_t(i);
  return -1;
}

int32_t CMainLoop::addFdWatch(int fd, Task task, void* context, int32_t* status) {
  if (fd < 0) {
    if (status != nullptr)
      *status = -1;
    return 0;
  }
  int32_t id = mNextWatchId;
  while (findWatch(id) >= 0)
    id = id == INT32_MAX ? 1 : id + 1;
  mNextWatchId = id == INT32_MAX ? 1 : id + 1;

  if (IBackend* host = backend()) {
    const int32_t result = host->addFdWatch(id, fd);
    if (result != 0) {
      if (status != nullptr)
        *status = result;
      return 0;
    }
  }
  mWatches.push_back(CWatch{id, fd, task, context});
  if (status != nullptr)
    *status = 0;
  return id;
}

void CMainLoop::removeFdWatch(int32_t id) {
  const int32_t index = findWatch(id);
  if (index < 0)
    return;
  mWatches.erase(mWatches.begin() + index);
  if (IBackend* host = backend())
    host->removeFdWatch(id);
}

bool CMainLoop::fireFdWatch(int32_t id) {
  const int32_t index = findWatch(id);
  if (index < 0)
    return false;
  // The task may remove watches, this one included.
  const CWatch call = mWatches[size_t(index)];
  call.task(call.context, call.fd);
  return true;
}

int32_t CMainLoop::pollWatches(int timeoutMs) {
  if (mWatches.empty())
    return 0;
  const std::vector<CWatch> watches = mWatches;
  std::vector<pollfd> fds(watches.size());
  for (size_t i = 0; i < watches.size(); ++i)
    fds[i] = pollfd{watches[i].fd, POLLIN, 0};
  int ready;
  do
    ready = ::poll(fds.data(), nfds_t(fds.size()), timeoutMs < 0 ? -1 : timeoutMs);
  while (ready < 0 && errno == EINTR && timeoutMs < 0);
  if (ready <= 0)
    return 0;
  int32_t calls = 0;
  for (size_t i = 0; i < watches.size(); ++i) {
    // A closed descriptor (POLLNVAL) is its owner's fault; its task is not
    // run, so it cannot read from a reused number.
    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
      continue;
    if (fireFdWatch(watches[i].id))
      ++calls;
  }
  return calls;
}

void CMainLoop::reset() {
  std::vector<CTimer> timers;
  IBackend* host;
  {
    std::lock_guard<std::mutex> guard(mMutex);
    mQueue.clear();
    host = mBackend;
  }
  mPendingRaised.store(false, std::memory_order_release);
  mTurnHandlers.clear();
  timers.swap(mTimers);
  std::vector<CWatch> watches;
  watches.swap(mWatches);
  if (host != nullptr) {
    for (const CTimer& timer : timers)
      host->removeTimer(timer.id);
    for (const CWatch& watch : watches)
      host->removeFdWatch(watch.id);
  }
}

} // namespace orv::plat

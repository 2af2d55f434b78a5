#include "Platform/CMainLoop.h"

namespace orv::plat {

CMainLoop& CMainLoop::instance() noexcept {
  static CMainLoop loop;
  return loop;
}

void CMainLoop::setBackend(IBackend* backend) noexcept {
  std::lock_guard<std::mutex> guard(mMutex);
  mBackend = backend;
}

void CMainLoop::post(Task task, void* context, int64_t arg) {
  IBackend* backend;
  {
    std::lock_guard<std::mutex> guard(mMutex);
    mQueue.push_back(CPosted{task, context, arg});
    backend = mBackend;
  }
  if (backend != nullptr)
    backend->wake();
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

int32_t CMainLoop::addTimer(uint64_t intervalMs, Task task, void* context, int64_t arg) {
  if (intervalMs == 0)
    intervalMs = 1;
  const int32_t id = mNextTimerId++;
  mTimers.push_back(CTimer{id, intervalMs, mNowMs + intervalMs, task, context, arg});
  return id;
}

void CMainLoop::removeTimer(int32_t id) {
  for (size_t i = 0; i < mTimers.size(); ++i) {
    if (mTimers[i].id == id) {
      mTimers.erase(mTimers.begin() + long(i));
      return;
    }
  }
}

int32_t CMainLoop::advance(uint64_t ms) {
  const uint64_t end = mNowMs + ms;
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

void CMainLoop::reset() {
  std::lock_guard<std::mutex> guard(mMutex);
  mQueue.clear();
  mTimers.clear();
}

} // namespace orv::plat

#include "Core/CPersistentThread.h"

#include "Core/CError.h"
#include "Core/CWakeSignal.h"
#include "Core/CWorkerThread.h"

namespace orv {

CPersistentThread::CPersistentThread(const CString& name) noexcept : CPersistentThreadBase(name) {}

CPersistentThread::~CPersistentThread() {
  // The body uses this object's members: end it before they go.
  stopThread();
  delete mJob;
  // The rest of the list, one by one rather than recursively.
  CPersistentThread* rest = mNext;
  mNext = nullptr;
  while (rest) {
    CPersistentThread* after = rest->mNext;
    rest->mNext = nullptr;
    delete rest;
    rest = after;
  }
}

void CPersistentThread::startJob() noexcept {
  plat::CSpinLock* pool = mPool;
  if (!pool)
    return;
  pool->lock();
  const bool wasIdle = mBusy++ == 0;
  pool->unlock();
  // A busy thread picks the extra run up when it finishes the current one.
  if (wasIdle)
    signal();
}

CError* CPersistentThread::run() noexcept {
  for (;;) {
    waitSignal();
    if (stopRequested())
      return nullptr;
    bool more;
    do {
      CError* result = mJob->process();
      mPool->lock();
      CError* replaced = mJob->mLastError;
      mJob->mLastError = result;
      more = --mBusy != 0;
      // The last touch of the pool: once idle, the pool may go at any time.
      if (!more && *mPoolWaiting) {
        *mPoolWaiting = 0;
        mPoolWake->raise();
      }
      mPool->unlock();
      // The job ran again before wait() looked: its newest result stands.
      CError::release(replaced);
    } while (more);
  }
}

} // namespace orv

#include "Core/CWorkerThreadPool.h"

#include <pthread.h>

#include "Core/CError.h"
#include "Core/CPersistentThread.h"
#include "Core/CWorkerThread.h"

namespace orv {

namespace {

// Idle pool threads, linked through mNext; guarded by sFreeListMutex.
pthread_mutex_t sFreeListMutex = PTHREAD_MUTEX_INITIALIZER;
CPersistentThread* sFreeList = nullptr;

// Idle threads are stopped at exit, before the allocator gives back the
// memory they wait in (its release is constructed first, so it runs last).
struct CFreeThreadsAtExit {
  ~CFreeThreadsAtExit() { CWorkerThreadPool::deleteFreeThreads(); }
} gFreeThreadsAtExit;

} // namespace

CWorkerThreadPool::~CWorkerThreadPool() {
  logAndRelease(wait(false));
  for (CPersistentThread* thread : mThreads) {
    delete thread->mJob;
    thread->mJob = nullptr;
    thread->mPool = nullptr;
    thread->mPoolWake = nullptr;
    thread->mPoolWaiting = nullptr;
    pthread_mutex_lock(&sFreeListMutex);
    thread->mNext = sFreeList;
    sFreeList = thread;
    pthread_mutex_unlock(&sFreeListMutex);
  }
  mThreads.clear();
}

CError* CWorkerThreadPool::addThread(CWorkerThread* job) noexcept {
  pthread_mutex_lock(&sFreeListMutex);
  CPersistentThread* thread = sFreeList;
  if (thread) {
    sFreeList = thread->mNext;
    thread->mNext = nullptr;
  }
  // A listed thread that someone stopped is started again.
  CError* err = nullptr;
  if (!thread) {
    thread = new CPersistentThread("worker-thread");
    if ((err = thread->runThread(false)) != nullptr) {
      delete thread;
      thread = nullptr;
    }
  } else if (!thread->isRunning() && (err = thread->runThread(false)) != nullptr) {
    thread->mNext = sFreeList;
    sFreeList = thread;
    thread = nullptr;
  }
  pthread_mutex_unlock(&sFreeListMutex);
  if (err) {
    delete job;
    return ORV_ERROR(err);
  }
  job->mThread = thread;
  thread->mPool = &mLock;
  thread->mPoolWake = &mWake;
  thread->mPoolWaiting = &mWaiting;
  delete thread->mJob;
  thread->mJob = job;
  mThreads.add(thread);
  return nullptr;
}

void CWorkerThreadPool::startAll() noexcept {
  for (CPersistentThread* thread : mThreads)
    thread->startJob();
}

CError* CWorkerThreadPool::wait(bool returnError) noexcept {
  for (;;) {
    mLock.lock();
    bool busy = false;
    CError* err = nullptr;
    for (CPersistentThread* thread : mThreads) {
      if (thread->mBusy) {
        busy = true;
      } else if ((err = thread->mJob->mLastError) != nullptr) {
        thread->mJob->mLastError = nullptr;
        break;
      }
    }
    if (err) {
      mLock.unlock();
      if (returnError)
        return ORV_ERROR(err);
      // Logged outside the lock, then the threads are looked at again.
      logAndRelease(err);
      continue;
    }
    if (!busy) {
      mWaiting = 0;
      mLock.unlock();
      return nullptr;
    }
    mWaiting = 1;
    mLock.unlock();
    mWake.wait();
  }
}

void CWorkerThreadPool::deleteFreeThreads() noexcept {
  pthread_mutex_lock(&sFreeListMutex);
  CPersistentThread* list = sFreeList;
  sFreeList = nullptr;
  pthread_mutex_unlock(&sFreeListMutex);
  delete list;
}

} // namespace orv

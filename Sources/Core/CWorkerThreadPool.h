#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CCheckedObject.h"
#include "Core/CWakeSignal.h"
#include "Platform/CSpinLock.h"

namespace orv {

class CError;
class CPersistentThread;
class CWorkerThread;

// One round of parallel work: a job per thread, the threads taken from a
// global free list (or created), started by the caller, waited for, and put
// back in the free list when the pool is destroyed. Pools are short-lived and
// belong to the thread that builds them.
//
//   CWorkerThreadPool pool;
//   for (...)
//     if (CError* err = pool.addThread(new CMyJob(...)))
//       return ORV_ERROR(err);
//   pool.startAll();
//   ... work on the calling thread ...
//   if (CError* err = pool.wait(true))
//     return ORV_ERROR(err);
class CWorkerThreadPool : public CCheckedObject {
public:
  CWorkerThreadPool() noexcept = default;
  // Waits (logging job errors), deletes the jobs and moves the threads to the
  // free list.
  ~CWorkerThreadPool();
  CWorkerThreadPool(const CWorkerThreadPool&) = delete;
  CWorkerThreadPool& operator=(const CWorkerThreadPool&) = delete;

  // Binds job (not null) to a thread from the free list or to a new one; the
  // thread owns the job. On an error the pool is unchanged and the job is
  // deleted.
  [[nodiscard]] CError* addThread(CWorkerThread* job) noexcept;

  int32_t threadCount() const noexcept { return mThreads.count(); }
  CPersistentThread* getThread(int32_t index) const noexcept { return mThreads[index]; }
  // startJob on every thread, in the order they were added.
  void startAll() noexcept;

  // Blocks until every thread is idle. Job errors found on idle threads are
  // returned one at a time (returnError: the first one ends the wait, even
  // while other threads are busy) or written to the log.
  [[nodiscard]] CError* wait(bool returnError) noexcept;

  // Detaches the whole free list and deletes it, stopping its threads. For
  // the teardowns that must leave no pool thread behind.
  static void deleteFreeThreads() noexcept;

private:
  plat::CSpinLock mLock;
  CArray<CPersistentThread*, 8> mThreads;
  CWakeSignal mWake;
  uint8_t mWaiting = 0;
};

} // namespace orv

#pragma once

#include <cstdint>

#include "Core/CPersistentThreadBase.h"
#include "Platform/CSpinLock.h"

namespace orv {

class CWakeSignal;
class CWorkerThread;

// A pool thread: sleeps until startJob, runs its job's process once per
// start, and sleeps again. Between pools it waits in the global free list of
// CWorkerThreadPool, still running.
class CPersistentThread : public CPersistentThreadBase {
public:
  explicit CPersistentThread(const CString& name) noexcept;
  // Stops and joins the thread, then deletes its job and every thread after
  // it in the free list.
  ~CPersistentThread() override;

  // Marks the thread busy and wakes it. Each call runs the job once more;
  // calls while it is busy queue further runs. Nothing while the thread
  // serves no pool.
  void startJob() noexcept override;

  CWorkerThread* getJob() const noexcept { return mJob; }

protected:
  [[nodiscard]] CError* run() noexcept override;

private:
  friend class CWorkerThreadPool;

  CPersistentThread* mNext = nullptr;
  plat::CSpinLock* mPool = nullptr;
  CWorkerThread* mJob = nullptr;
  CWakeSignal* mPoolWake = nullptr;
  uint8_t* mPoolWaiting = nullptr;
  // Starts whose run has not finished; guarded by the pool's lock.
  uint32_t mBusy = 0;
};

} // namespace orv

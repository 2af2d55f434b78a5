#pragma once

#include <cstddef>

#include "Core/CCheckedObject.h"
#include "Core/COrvMemAllocator.h"

namespace orv {

class CError;
class CPersistentThread;
class CWorkerThreadPool;

// A job of a CWorkerThreadPool: process() runs once per start of its pool
// thread. The pool thread owns the job once it is added to a pool.
class CWorkerThread : public CCheckedObject {
public:
  CWorkerThread() noexcept = default;
  // Frees an error that nobody collected.
  virtual ~CWorkerThread();
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;

  // Runs the job once on its pool thread.
  [[nodiscard]] virtual CError* process() noexcept = 0;

  // The thread the job is bound to; null before it is added to a pool.
  CPersistentThread* getThread() const noexcept { return mThread; }

  static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      COrvMemAllocator::free(p);
  }

private:
  friend class CPersistentThread;
  friend class CWorkerThreadPool;

  // The result of the last process(); guarded by the pool's lock.
  CError* mLastError = nullptr;
  CPersistentThread* mThread = nullptr;
};

} // namespace orv

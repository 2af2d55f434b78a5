#pragma once

#include <pthread.h>

namespace orv::plat {

// A recursive POSIX mutex.
class CRecursiveMutex {
public:
  CRecursiveMutex() noexcept {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mMutex, &attr);
    pthread_mutexattr_destroy(&attr);
  }
  ~CRecursiveMutex() { pthread_mutex_destroy(&mMutex); }
  CRecursiveMutex(const CRecursiveMutex&) = delete;
  CRecursiveMutex& operator=(const CRecursiveMutex&) = delete;

  void lock() noexcept { pthread_mutex_lock(&mMutex); }
  // Takes the mutex when it is free or already held by this thread; never
  // waits. False when another thread holds it.
  bool tryLock() noexcept { return pthread_mutex_trylock(&mMutex) == 0; }
  // For std::unique_lock and std::try_lock.
  bool try_lock() noexcept { return tryLock(); }
  void unlock() noexcept { pthread_mutex_unlock(&mMutex); }

private:
  pthread_mutex_t mMutex;
};

} // namespace orv::plat

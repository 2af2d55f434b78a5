#include "Core/CWakeSignal.h"

namespace orv {

CWakeSignal::CWakeSignal() noexcept {
  pthread_mutex_init(&mMutex, nullptr);
  pthread_cond_init(&mCondition, nullptr);
}

CWakeSignal::~CWakeSignal() {
  pthread_cond_destroy(&mCondition);
  pthread_mutex_destroy(&mMutex);
}

void CWakeSignal::raise() noexcept {
  pthread_mutex_lock(&mMutex);
  mFlag = 1;
  pthread_cond_signal(&mCondition);
  pthread_mutex_unlock(&mMutex);
}

void CWakeSignal::wait() noexcept {
  pthread_mutex_lock(&mMutex);
  while (!mFlag)
    pthread_cond_wait(&mCondition, &mMutex);
  mFlag = 0;
  pthread_mutex_unlock(&mMutex);
}

} // namespace orv

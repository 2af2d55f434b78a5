#pragma once

#include <cstdint>
#include <pthread.h>

#include "Core/CCheckedObject.h"

namespace orv {

// A flag with a mutex and a condition: one side raises it, the other sleeps
// until it is raised and lowers it again. A raise before the sleep is kept.
class CWakeSignal : public CCheckedObject {
public:
  CWakeSignal() noexcept;
  ~CWakeSignal();
  CWakeSignal(const CWakeSignal&) = delete;
  CWakeSignal& operator=(const CWakeSignal&) = delete;

  void raise() noexcept;
  // Sleeps until raised, then lowers the flag.
  void wait() noexcept;

private:
  pthread_mutex_t mMutex;
  pthread_cond_t mCondition;
  uint8_t mFlag = 0;
};

} // namespace orv

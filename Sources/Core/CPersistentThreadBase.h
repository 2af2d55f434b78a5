#pragma once

#include "Core/CThread.h"

namespace orv {

// A thread that is started once and then given work again and again.
class CPersistentThreadBase : public CThread {
public:
  using CThread::CThread;
  ~CPersistentThreadBase() override;

  // Hands the thread one round of work and wakes it.
  virtual void startJob() noexcept = 0;
};

} // namespace orv

#pragma once

#include "Platform/CSpinLock.h"

namespace orv::plat {

// Scoped holder of a CSpinLock.
class CSpinLockGuard {
public:
  explicit CSpinLockGuard(CSpinLock& lock) noexcept : lock_(lock) { lock_.lock(); }
  ~CSpinLockGuard() { lock_.unlock(); }
  CSpinLockGuard(const CSpinLockGuard&) = delete;
  CSpinLockGuard& operator=(const CSpinLockGuard&) = delete;

private:
  CSpinLock& lock_;
};

} // namespace orv::plat

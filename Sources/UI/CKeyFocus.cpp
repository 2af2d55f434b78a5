#include "UI/CKeyFocus.h"

#include <mutex>

namespace orv {

namespace {

// Made when the library loads, gone when it unloads.
CKeyFocus gKeyFocus;

} // namespace

CKeyFocus& CKeyFocus::instance() noexcept { return gKeyFocus; }

void CKeyFocus::setWindow(CObject* w) noexcept {
  if (w == nullptr)
    return;
  std::lock_guard<plat::CRecursiveMutex> hold(lock);
  if (window == w)
    return;
  if (window != nullptr)
    releaseWindow(window);
  window = w;
  // Taking the native window's keyboard focus comes with native windows.
}

void CKeyFocus::releaseWindow(const CObject* w) noexcept {
  std::lock_guard<plat::CRecursiveMutex> hold(lock);
  if (window == w && w != nullptr)
    window = nullptr;
}

CObject* CKeyFocus::getWindow() noexcept {
  std::lock_guard<plat::CRecursiveMutex> hold(lock);
  return window;
}

} // namespace orv

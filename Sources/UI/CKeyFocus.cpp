#include "UI/CKeyFocus.h"

#include <mutex>

#include "Core/CObject.h"
#include "UI/IKeyFocusWindow.h"

namespace orv {

namespace {

// Made when the library loads, gone when it unloads.
CKeyFocus gKeyFocus;

IKeyFocusWindow* focusWindowOf(const CObject* window) noexcept {
  return dynamic_cast<IKeyFocusWindow*>(const_cast<CObject*>(window));
}

} // namespace

CKeyFocus& CKeyFocus::instance() noexcept { return gKeyFocus; }

void CKeyFocus::setWindow(CObject* w) noexcept {
  if (w == nullptr)
    return;
  std::lock_guard<plat::CRecursiveMutex> hold(lock);
  if (window != nullptr && window != w)
    releaseWindow(window);
  window = w;
  if (IKeyFocusWindow* native = focusWindowOf(w))
    native->takeNativeFocus();
}

void CKeyFocus::releaseWindow(const CObject* w) noexcept {
  std::lock_guard<plat::CRecursiveMutex> hold(lock);
  if (window != w || w == nullptr)
    return;
  window = nullptr;
  if (IKeyFocusWindow* native = focusWindowOf(w))
    native->releaseNativeFocus();
}

CObject* CKeyFocus::getWindow() noexcept {
  std::lock_guard<plat::CRecursiveMutex> hold(lock);
  return window;
}

} // namespace orv

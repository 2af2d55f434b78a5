#pragma once

#include "Platform/CRecursiveMutex.h"

namespace orv {

class CObject;

// The one holder of the keyboard focus in the process: the window renderer
// whose views receive the keys, shared by every interface of the loaded
// library (the native views ask it on every key). Not owning. A window
// that goes away must release it on its way out (the window shared data
// does so for every window that unregisters), so the holder never keeps
// a freed window. A window renderer that gets the focus while its native
// window is open takes the display's keyboard focus for it, and gives that
// back (to the host's window, or its opener's) when it loses the focus.
// Every access takes the recursive lock.
class CKeyFocus {
public:
  static CKeyFocus& instance() noexcept;

  // Gives the focus to the window (not null); the window that held it
  // loses it. The same window again only asks for the display's focus
  // again, which the host may have taken meanwhile.
  void setWindow(CObject* window) noexcept;
  // Takes the focus away when that window holds it.
  void releaseWindow(const CObject* window) noexcept;
  // The window that holds the focus, or null; read under the lock.
  CObject* getWindow() noexcept;

  CKeyFocus() noexcept = default;
  CKeyFocus(const CKeyFocus&) = delete;
  CKeyFocus& operator=(const CKeyFocus&) = delete;

private:
  plat::CRecursiveMutex lock;
  CObject* window = nullptr;
};

} // namespace orv

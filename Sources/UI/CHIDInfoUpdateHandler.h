#pragma once

#include "Core/CCheckedObject.h"

namespace orv {

// Hears that the program moved the pointer (a warp), told before the next
// pointer event arrives; drag trackers derive from it so that a program's
// move never counts as travel. Registered with the input state (CHIDInfo),
// which does not own it.
class CHIDInfoUpdateHandler : public CCheckedObject {
public:
  virtual ~CHIDInfoUpdateHandler() = default;

  virtual void updateHIDInfo() = 0;
  // The same call under the drag tracker's name.
  void onPointerMoved() { updateHIDInfo(); }
};

} // namespace orv

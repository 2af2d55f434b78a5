#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"

namespace orv {

// One close request of the window closer: the root views that must agree, in
// the order they were added, each with its answer, and the object that closes
// once every one of them has confirmed.
struct CWindowCloseQueue {
  // Full names of the root views to ask.
  CStringArray windows;
  // Per window its last answer: -1 none yet, 0 denied, 1 confirmed.
  CArray<int8_t> answers;
  // Full name of the object that receives "perform-close-window".
  CString performer;
};

} // namespace orv

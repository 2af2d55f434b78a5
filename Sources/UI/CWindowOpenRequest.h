#pragma once

#include "Core/CAttrMap.h"
#include "Core/CString.h"

namespace orv {

// One window the window opener is to make: under the view named owner, the
// child name from the run-time template, with its own copy of the child's
// attributes; once the object at waitFor is gone (empty: at once), or never
// when it is still there timeout seconds after postingTime. Owner and
// template identify a request: posting the pair again updates it.
struct CWindowOpenRequest {
  CString owner;
  CString templateName;
  CString name;
  CAttrMap parameters;
  // A creation error goes to the owner's error popup instead of the caller.
  bool showErrors = false;
  CString waitFor;
  // Seconds on the interface clock's source, set at each posting.
  double postingTime = 0.0;
  double timeout = 0.0;
};

} // namespace orv

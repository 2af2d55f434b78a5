#pragma once

#include "Core/CString.h"

namespace orv {

// One label of a ruler scale: absolute position in the owner's pixels and text.
struct CRulerLabel {
  double position = 0.0;
  CString text;
};

} // namespace orv

#pragma once

#include <cstdint>

namespace orv {

// One hairline mark of a ruler scale: absolute position in the owner's
// pixels; flag 1 for the marks of the finest step of a stepping entry.
struct CRulerMark {
  double position = 0.0;
  uint8_t flag = 0;
};

} // namespace orv

#pragma once

namespace orv {

// One entry of a ruler's stepping table: three steps, finest first. A
// relative step holds a fraction of the range; the scale turns it into a
// step in value units when it builds its labels.
struct CRulerStep {
  bool isRelative[3] = {false, false, false};
  double step[3] = {0.0, 0.0, 0.0};
  double fraction[3] = {0.0, 0.0, 0.0};
};

} // namespace orv

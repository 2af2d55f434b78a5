#pragma once

#include <cstdint>

#include "Platform/CThreadRole.h"

namespace orv {

// The sample math of the gain, tremolo and channel pan modules, kept apart so
// that it can be tested without a graph. Every function may run on the
// audio thread; none allocates.
class CGainLaws {
public:
  // A pan position's gains towards output 0 (left) and output 1 (right).
  struct CPanPair {
    double left = 1;
    double right = 1;
  };

  // The factor a gain module applies: 0 when muted, else the gain, negated
  // when invert is at least 0.5.
  static double gainFactor(bool muted, double gain, double invert) noexcept;
  // False for a gain of 1 within 2.2204461e-16 (relative and absolute):
  // such a gain hands its input on untouched.
  static bool isNonUnity(double gain) noexcept;
  // output[i] = input[i] × gain; in place allowed.
  ORV_REALTIME static void scale(const double* input, double gain, double* output, int32_t count) noexcept;

  // The tremolo's depth factor, 1 − depth (depth as a linear gain).
  static double depthFactor(double depth) noexcept { return 1.0 - depth; }
  // output[i] = (1 − lfo[i] × depthFactor) × input[i]; in place allowed.
  ORV_REALTIME static void tremolo(const double* input, const double* lfo, double depthFactor, double* output,
                                   int32_t count) noexcept;

  // The balance law: the near side stays 1, the far side falls along half a
  // cosine to 0 at ±1; below 0.0001 either way is the centre (1, 1).
  static CPanPair panPair(double panning) noexcept;
  // output[i] = Σ_j (pairs[j] towards side) × inputs[j][i], over the inputs
  // in order (the first term stored, the others added); output is none of
  // the inputs.
  ORV_REALTIME static void panMix(const double* const* inputs, const CPanPair* pairs, int32_t inputCount,
                                  int32_t side, double* output, int32_t count) noexcept;
};

} // namespace orv

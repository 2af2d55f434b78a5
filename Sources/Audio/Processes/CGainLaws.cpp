#include "Audio/Processes/CGainLaws.h"

#include <cmath>
#include <numbers>

#include "Audio/CSampleKernels.h"

namespace orv {

double CGainLaws::gainFactor(bool muted, double gain, double invert) noexcept {
  if (muted)
    return 0.0;
  return invert >= 0.5 ? -gain : gain;
}

bool CGainLaws::isNonUnity(double gain) noexcept {
  // The decimal constant, not the exact machine epsilon.
  constexpr double kTolerance = 2.2204461e-16;
  return std::fabs(gain - 1.0) > kTolerance * std::fabs(gain) + kTolerance;
}

void CGainLaws::scale(const double* input, double gain, double* output, int32_t count) noexcept {
  CSampleKernels::scale(output, input, gain, count);
}

void CGainLaws::tremolo(const double* input, const double* lfo, double depthFactor, double* output,
                        int32_t count) noexcept {
  for (int32_t i = 0; i < count; ++i)
    output[i] = (1.0 - lfo[i] * depthFactor) * input[i];
}

CGainLaws::CPanPair CGainLaws::panPair(double panning) noexcept {
  const double p = std::fabs(panning);
  if (p < 0.0001)
    return {};
  const double w = 0.5 - 0.5 * std::cos(std::numbers::pi * p + std::numbers::pi);
  return panning >= 0 ? CPanPair{w, 1.0} : CPanPair{1.0, w};
}

void CGainLaws::panMix(const double* const* inputs, const CPanPair* pairs, int32_t inputCount, int32_t side,
                       double* output, int32_t count) noexcept {
  if (inputCount <= 0)
    return;
  auto gainOf = [side](const CPanPair& pair) { return side == 0 ? pair.left : pair.right; };
  CSampleKernels::scale(output, inputs[0], gainOf(pairs[0]), count);
  for (int32_t j = 1; j < inputCount; ++j)
    CSampleKernels::accumulateScaled(output, inputs[j], gainOf(pairs[j]), count);
}

} // namespace orv

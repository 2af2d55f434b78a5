#pragma once

#include "Audio/CAudioParamFilter.h"

namespace orv {

// A time from a tempo: sources own tempo, switch (0.5 or more takes the host
// tempo), host tempo, multiplier numerator and denominator; the destination
// gets 60 / (tempo x numerator / denominator) seconds. A tempo or product
// that is not a positive finite number, or a time that is not finite, leaves
// the destination at its last valid value.
class CAudioParamFilterBPM : public CAudioParamFilter {
public:
  CAudioParamFilterBPM() noexcept = default;
  ~CAudioParamFilterBPM() override;

  int32_t getSrcCount() const override { return 5; }
  int32_t getDstCount() const override { return 1; }
  int32_t compute(const CParamAccess* src, int32_t srcCount, int32_t group, int32_t element, double* out) override;
};

} // namespace orv

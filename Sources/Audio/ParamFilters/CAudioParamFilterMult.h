#pragma once

#include "Audio/CAudioParamFilter.h"

namespace orv {

// The product of two sources, or with "is-division" the first divided by the
// second, element by element. A result that is not finite (a divisor of 0)
// leaves the destination at its last value.
class CAudioParamFilterMult : public CAudioParamFilter {
public:
  CAudioParamFilterMult() noexcept = default;
  ~CAudioParamFilterMult() override;

  // The base checks, then "is-division" (absent or no boolean: false).
  [[nodiscard]] CError* init(CObject* definition, CAudioParamCollector* owner, const CStringArray& srcNames,
               const CStringArray& dstNames) override;
  int32_t getSrcCount() const override { return 2; }
  int32_t getDstCount() const override { return 1; }
  int32_t compute(const CParamAccess* src, int32_t srcCount, int32_t group, int32_t element, double* out) override;

  bool getIsDivision() const noexcept { return isDivision; }

private:
  bool isDivision = false;
};

} // namespace orv

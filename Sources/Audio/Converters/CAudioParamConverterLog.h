#pragma once

#include "Audio/Converters/CAudioParamConverter.h"

namespace orv {

// Logarithmic mapping between normalised and internal value, optionally
// bent by a power and split at a threshold that places the value 1 there.
class CAudioParamConverterLog : public CAudioParamConverter {
public:
  CAudioParamConverterLog() noexcept = default;
  ~CAudioParamConverterLog() override;

  // Reads "scale-power" (above 0) and "scale-threshold" (below 1).
  [[nodiscard]] CError* init() override;

  double toValue(const CAudioParamRangeInfo& info, int32_t component, double normalized) const override;
  double toNormalized(const CAudioParamRangeInfo& info, int32_t component, double value) const override;

  double getScalePower() const noexcept { return scalePower; }
  double getScaleThreshold() const noexcept { return scaleThreshold; }

protected:
  double scalePower = 1.0;
  double scaleThreshold = -1.0;

private:
  bool powerIsOne() const noexcept;
};

} // namespace orv

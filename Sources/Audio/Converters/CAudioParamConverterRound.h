#pragma once

#include "Audio/Converters/CAudioParamConverter.h"

namespace orv {

// Linear mapping whose internal values are whole numbers.
class CAudioParamConverterRound : public CAudioParamConverter {
public:
  CAudioParamConverterRound() noexcept = default;
  ~CAudioParamConverterRound() override;

  double toValue(const CAudioParamRangeInfo& info, int32_t component, double normalized) const override;
};

} // namespace orv

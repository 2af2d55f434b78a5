#include "Audio/Converters/CAudioParamConverterRound.h"

namespace orv {

CAudioParamConverterRound::~CAudioParamConverterRound() = default;

double CAudioParamConverterRound::toValue(const CAudioParamRangeInfo& info, int32_t component, double normalized) const {
  return double(round64(CAudioParamConverter::toValue(info, component, normalized)));
}

} // namespace orv

#include "Audio/ParamFilters/CAudioParamFilterBPM.h"

#include <cmath>

namespace orv {

CAudioParamFilterBPM::~CAudioParamFilterBPM() = default;

int32_t CAudioParamFilterBPM::compute(const CParamAccess* src, int32_t srcCount, int32_t group, int32_t element,
                                      double* out) {
  (void)srcCount;
  const bool useHost = src[1].valueAt(group, element) >= 0.5;
  const double tempo = useHost ? src[2].valueAt(group, element) : src[0].valueAt(group, element);
  const double factor = src[3].valueAt(group, element) / src[4].valueAt(group, element);
  const double beats = tempo * factor;
  if (!(beats > 0.0) || !std::isfinite(beats))
    return 0;
  const double seconds = 60.0 / beats;
  if (!std::isfinite(seconds))
    return 0;
  out[0] = seconds;
  return 1;
}

} // namespace orv

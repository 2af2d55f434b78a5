#include "Audio/ParamFilters/CAudioParamFilterMult.h"

#include <cmath>

#include "Core/CError.h"
#include "Core/CObject.h"

namespace orv {

CAudioParamFilterMult::~CAudioParamFilterMult() = default;

CError* CAudioParamFilterMult::init(CObject* definition, CAudioParamCollector* owner, const CStringArray& srcNames,
                                    const CStringArray& dstNames) {
  if (CError* error = CAudioParamFilter::init(definition, owner, srcNames, dstNames))
    return ORV_ERROR(error);
  isDivision = definition != nullptr && definition->getAttrBool("is-division");
  return nullptr;
}

int32_t CAudioParamFilterMult::compute(const CParamAccess* src, int32_t srcCount, int32_t group, int32_t element,
                                       double* out) {
  (void)srcCount;
  const double a = src[0].valueAt(group, element);
  const double b = src[1].valueAt(group, element);
  const double result = isDivision ? a / b : a * b;
  if (!std::isfinite(result))
    return 0;
  out[0] = result;
  return 1;
}

} // namespace orv

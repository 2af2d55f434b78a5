#include "Audio/CAudioParamFilter.h"

namespace orv {

CAudioParamFilter::~CAudioParamFilter() = default;

void CAudioParamFilter::onSourceChange(CAudioParam::CLock& lock, const CAudioParamChange& change,
                                       const CAudioParamChangeContext& context) {
  (void)lock;
  (void)change;
  (void)context;
}

} // namespace orv

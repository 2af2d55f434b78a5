#include "Audio/ParamFilters/CAudioParamFilterBPMDef.h"

#include "Audio/ParamFilters/CAudioParamFilterBPM.h"

namespace orv {

CAudioParamFilterBPMDef::~CAudioParamFilterBPMDef() = default;

CAudioParamFilter* CAudioParamFilterBPMDef::newFilter() const { return new CAudioParamFilterBPM(); }

} // namespace orv

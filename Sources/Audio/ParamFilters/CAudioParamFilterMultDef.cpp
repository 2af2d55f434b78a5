#include "Audio/ParamFilters/CAudioParamFilterMultDef.h"

#include "Audio/ParamFilters/CAudioParamFilterMult.h"

namespace orv {

CAudioParamFilterMultDef::~CAudioParamFilterMultDef() = default;

CAudioParamFilter* CAudioParamFilterMultDef::newFilter() const { return new CAudioParamFilterMult(); }

} // namespace orv

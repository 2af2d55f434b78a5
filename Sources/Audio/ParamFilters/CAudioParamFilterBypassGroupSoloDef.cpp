#include "Audio/ParamFilters/CAudioParamFilterBypassGroupSoloDef.h"

#include "Audio/ParamFilters/CAudioParamFilterBypassGroupSolo.h"

namespace orv {

CAudioParamFilterBypassGroupSoloDef::~CAudioParamFilterBypassGroupSoloDef() = default;

CAudioParamFilter* CAudioParamFilterBypassGroupSoloDef::newFilter() const { return new CAudioParamFilterBypassGroupSolo(); }

} // namespace orv

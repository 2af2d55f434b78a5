#include "Audio/ParamFilters/CAudioParamFilterCopyDef.h"

#include "Audio/ParamFilters/CAudioParamFilterCopy.h"

namespace orv {

CAudioParamFilterCopyDef::~CAudioParamFilterCopyDef() = default;

CAudioParamFilter* CAudioParamFilterCopyDef::newFilter() const { return new CAudioParamFilterCopy(); }

} // namespace orv

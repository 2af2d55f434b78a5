#include "Audio/Processes/CModMultiModeFilter.h"

#include "Audio/Processes/CModMultiModeFilterDef.h"

namespace orv {

CAudioProcessBase* CModMultiModeFilterDef::newProcess() const { return new CModMultiModeFilter(); }

CModMultiModeFilter::~CModMultiModeFilter() = default;

} // namespace orv

#include "Audio/Processes/CModMultiModeFilterDef.h"

namespace orv {

CModMultiModeFilterDef::~CModMultiModeFilterDef() = default;

} // namespace orv

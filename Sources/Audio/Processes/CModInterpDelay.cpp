#include "Audio/Processes/CModInterpDelay.h"

#include "Audio/Processes/CModInterpDelayDef.h"

namespace orv {

CAudioProcessBase* CModInterpDelayDef::newProcess() const { return new CModInterpDelay(); }

CModInterpDelay::~CModInterpDelay() = default;

} // namespace orv

#include "Audio/Processes/CModGain.h"

#include "Audio/Processes/CModGainDef.h"

namespace orv {

CAudioProcessBase* CModGainDef::newProcess() const { return new CModGain(); }

CModGain::~CModGain() = default;

} // namespace orv

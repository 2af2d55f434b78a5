#include "Audio/Processes/CModOsc.h"

#include "Audio/Processes/CModOscDef.h"

namespace orv {

CAudioProcessBase* CModOscDef::newProcess() const { return new CModOsc(); }

CModOsc::~CModOsc() = default;

} // namespace orv

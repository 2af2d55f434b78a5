#include "Audio/Processes/CModBypass.h"

#include "Audio/Processes/CModBypassDef.h"

namespace orv {

CAudioProcessBase* CModBypassDef::newProcess() const { return new CModBypass(); }

CModBypass::~CModBypass() = default;

} // namespace orv

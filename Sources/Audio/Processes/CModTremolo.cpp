#include "Audio/Processes/CModTremolo.h"

#include "Audio/Processes/CModTremoloDef.h"

namespace orv {

CAudioProcessBase* CModTremoloDef::newProcess() const { return new CModTremolo(); }

CModTremolo::~CModTremolo() = default;

} // namespace orv

#include "Audio/Processes/CModChannelPan.h"

#include "Audio/Processes/CModChannelPanDef.h"

namespace orv {

CAudioProcessBase* CModChannelPanDef::newProcess() const { return new CModChannelPan(); }

CModChannelPan::~CModChannelPan() = default;

} // namespace orv

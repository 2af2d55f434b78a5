#include "Audio/Processes/CModChannelPanDef.h"

namespace orv {

CModChannelPanDef::~CModChannelPanDef() = default;

} // namespace orv

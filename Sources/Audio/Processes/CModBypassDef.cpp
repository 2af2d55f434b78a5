#include "Audio/Processes/CModBypassDef.h"

namespace orv {

CModBypassDef::~CModBypassDef() = default;

} // namespace orv

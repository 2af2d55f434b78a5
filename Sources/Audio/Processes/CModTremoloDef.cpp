#include "Audio/Processes/CModTremoloDef.h"

namespace orv {

CModTremoloDef::~CModTremoloDef() = default;

} // namespace orv

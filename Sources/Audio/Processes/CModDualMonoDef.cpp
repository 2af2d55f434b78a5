#include "Audio/Processes/CModDualMonoDef.h"

namespace orv {

CModDualMonoDef::~CModDualMonoDef() = default;

} // namespace orv

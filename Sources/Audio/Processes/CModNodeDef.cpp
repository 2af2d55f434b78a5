#include "Audio/Processes/CModNodeDef.h"

namespace orv {

CModNodeDef::~CModNodeDef() = default;

} // namespace orv

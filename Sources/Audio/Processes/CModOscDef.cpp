#include "Audio/Processes/CModOscDef.h"

namespace orv {

CModOscDef::~CModOscDef() = default;

} // namespace orv

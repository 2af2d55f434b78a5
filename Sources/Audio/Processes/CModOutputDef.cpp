#include "Audio/Processes/CModOutputDef.h"

namespace orv {

CModOutputDef::~CModOutputDef() = default;

} // namespace orv

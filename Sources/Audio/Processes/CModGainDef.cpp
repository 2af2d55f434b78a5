#include "Audio/Processes/CModGainDef.h"

namespace orv {

CModGainDef::~CModGainDef() = default;

} // namespace orv

#include "Audio/Processes/CModStatsModule.h"

namespace orv {

CModStatsModule::~CModStatsModule() = default;

} // namespace orv

#include "Audio/Processes/CModMeter.h"

#include "Audio/Processes/CModMeterDef.h"

namespace orv {

CAudioProcessBase* CModMeterDef::newProcess() const { return new CModMeter(); }

CModMeter::~CModMeter() = default;

} // namespace orv

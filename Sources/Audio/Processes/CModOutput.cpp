#include "Audio/Processes/CModOutput.h"

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioProcessContext.h"
#include "Audio/Processes/CModOutputDef.h"

namespace orv {

CAudioProcessBase* CModOutputDef::newProcess() const { return new CModOutput(); }

CModOutput::~CModOutput() = default;

void CModOutput::prepare() {
  if (layoutChanged && context != nullptr && context->env != nullptr)
    context->env->latency = inputLatency;
}

void CModOutput::process() { gatherInputs(); }

} // namespace orv

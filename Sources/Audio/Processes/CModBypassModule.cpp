#include "Audio/Processes/CModBypassModule.h"

#include <algorithm>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioChannel.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioProcessTerminalBase.h"

namespace orv {

CModBypassModule::~CModBypassModule() = default;

void CModBypassModule::regParams() {
  regModuleParam(0, enableSlot);
  regModuleParam(1, groupSoloSlot);
}

void CModBypassModule::init() { noise.seedFromGlobal(); }

void CModBypassModule::prepare() {
  if (firstPrepare && terminal != nullptr)
    terminal->bindSourceLink(this, &dryInput, 1, 1);
  // An unbound enable reads 0: the processed signal.
  passProcessed = value(enableSlot, 0.0) < 0.5;
  silenced = !passProcessed && dryInput == nullptr;
  if (silenced)
    return;
  silenced = soloedAway();
  if (silenced)
    passProcessed = false;
}

bool CModBypassModule::soloedAway() const noexcept {
  const CAudioParamStorage* s = groupSoloSlot.binding != nullptr ? groupSoloSlot.binding->values : nullptr;
  if (s == nullptr)
    return false;
  bool any = false;
  bool own = false;
  // Groups without elements have no say.
  for (int32_t g = 0; g < s->getGroupCount(); ++g) {
    const double* values = s->getGroup(g);
    if (s->getElementCount(g) < 1 || values == nullptr || values[0] < 0.5)
      continue;
    any = true;
    own = own || g == group || s->isSingleGroup;
  }
  return any && !own;
}

void CModBypassModule::handOn(const double* buffer) noexcept {
  double* shared = const_cast<double*>(buffer);
  CAudioBufferPool::addRef(shared);
  outputs[0].buffer = shared;
}

void CModBypassModule::process() {
  const double* processed = inputBuffer(0);
  const CAudioChannel* dryChannel = dryInput != nullptr ? *dryInput : nullptr;
  const double* dry = dryChannel != nullptr ? dryChannel->buffer : nullptr;
  if (passProcessed && processed != nullptr)
    return handOn(processed);
  if (!passProcessed && !silenced && dry != nullptr)
    return handOn(dry);
  double* out = bufferPool->getSamples(std::max(blockFrames, 1));
  noise.generate(out, blockFrames);
  outputs[0].buffer = out;
}

} // namespace orv

#include "Audio/CAudioParamRegistryNameListener.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"

namespace orv {

void CAudioParamRegistryNameListener::update(const CUpdateRecord* record) {
  CAudioParamRegistryNameOwner* registry = owner();
  const auto* change = static_cast<const CAudioParam::CChangeRecord*>(record);
  if (registry == nullptr || change == nullptr || change->change == nullptr)
    return;
  // The registry's own writes (their source is the registry object), and
  // whole-storage changes, rename nothing; only the master names a current
  // program.
  if (change->change->source == dynamic_cast<const void*>(registry) || change->change->group != 0 || !registry->getIsMaster())
    return;
  post();
}

void CAudioParamRegistryNameListener::run() {
  if (CAudioParamRegistryNameOwner* registry = owner())
    registry->renameCurrentFromParam();
}

} // namespace orv

#include "Audio/CAudioParamRegistryNameListener.h"

#include <mutex>

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamRegistry.h"

namespace orv {

void CAudioParamRegistryNameListener::update(const CUpdateRecord* record) {
  CAudioParamRegistry* registry = owner();
  const auto* change = static_cast<const CAudioParam::CChangeRecord*>(record);
  if (registry == nullptr || change == nullptr || change->change == nullptr)
    return;
  // The registry's own writes, and whole-storage changes, rename nothing.
  if (change->change->source == registry || change->change->group != 0)
    return;
  // The record's lock holds the parameter.
  const CAudioParam* param = registry->getPresetNameParam();
  if (param == nullptr)
    return;
  CString name(registry->getId());
  name += ":";
  name += param->getString(0, 0);
  std::lock_guard<plat::CRecursiveMutex> guard(registry->getMutex());
  registry->setPresetName(name, false, true, false, registry, nullptr, 0);
}

} // namespace orv

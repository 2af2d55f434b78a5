#include "Audio/CParamInterfaceBaseRegistryListener.h"

namespace orv {

// Notifications may still arrive on another thread until it has detached.
CParamInterfaceBaseRegistryListener::~CParamInterfaceBaseRegistryListener() { setNotifier(nullptr); }

void CParamInterfaceBaseRegistryListener::update(const CUpdateRecord* record) {
  (void)record;
  changed.store(true, std::memory_order_release);
  if (ownerPending != nullptr)
    ownerPending->store(true, std::memory_order_release);
}

} // namespace orv

#pragma once

#include <atomic>
#include <cstdint>

#include "Core/CUpdateListener.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioParamRegistry;

// One "listen-registry" of an interface base (CParamInterfaceBase::
// CRegistryListener): hears the bank and program changes of one registry
// for one listener id. registry is null when the name found none; such a
// listener stays in the base's table, attached to nothing.
//
// A change only marks the listener and raises the base's flag of pending
// changes, on any thread, without a lock or an allocation; the base sends
// "update-registry" with the names current then before the editor reads its
// queue. The notification runs under the registry's mutex and its
// notifier's lock, so building the message there would take the base's
// undo mutex inside them.
class CParamInterfaceBaseRegistryListener : public CUpdateListener {
public:
  CParamInterfaceBaseRegistryListener() noexcept = default;
  ~CParamInterfaceBaseRegistryListener() override;

  // Marks the change and raises the owner's flag.
  ORV_REALTIME void update(const CUpdateRecord* record) override;
  // Whether a change was marked since the last call; the mark is cleared.
  bool takeChange() noexcept { return changed.exchange(false, std::memory_order_acq_rel); }

  // The owning base's flag of pending changes.
  std::atomic<bool>* ownerPending = nullptr;
  CAudioParamRegistry* registry = nullptr;
  int32_t listenerId = 0;

private:
  std::atomic<bool> changed{false};
};

} // namespace orv

#pragma once

#include <cstdint>

#include "Audio/CParamInterfaceRegistryListener.h"
#include "Core/CObject.h"
#include "Core/CTarget.h"

namespace orv {

class CAudioInterfaceClient;
class CClassInfo;
class CError;

// "ui:plugin-control" (object "ui.plugin-control"): the editor's command
// object for the plug-in's state as a whole. At init it listens through
// "interface-client" to the registry named by "param-registry" (none when
// that is empty); each command then goes out as one message for that
// listener: "on-ab" as "exchange-shadow-preset", "on-copy" as
// "update-shadow-preset", "on-reset" as "activate-default-preset". It keeps
// no A/B state of its own. Main thread only.
class CPluginControl : public CObject, public CParamInterfaceRegistryListener {
public:
  CPluginControl() noexcept = default;
  ~CPluginControl() override;

  [[nodiscard]] CError* init() override;
  // Stops listening ("unlisten-registry") when it listened.
  void deinit() override;

  void onRegistryConnected() override {}
  [[nodiscard]] virtual CError* onAB();
  [[nodiscard]] virtual CError* onCopy();
  [[nodiscard]] virtual CError* onReset();

  // The id of the registry listener; -1 while not listening.
  int32_t getListenerId() const noexcept { return listenerId; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  // The client, while listening.
  CAudioInterfaceClient* listeningClient();

  int32_t listenerId = -1;
  CTarget<CAudioInterfaceClient*> interfaceClient;
};

} // namespace orv

#pragma once

#include <cstdint>

#include "Audio/CParamInterfaceBaseConnector.h"
#include "Core/CClassInfo.h"
#include "Core/CMap.h"

namespace orv {

class CByteArray;
class CParamInterfaceClientConnector;

// Tag "other:param-interface-base-connector-uni": the base connector for
// editors in the same process. Client connectors register here and get the
// next channel (0, 1, 2 ...; never one handed out before); a channel's queue
// goes when its connector unregisters, and the base is told that the editor
// ended. The registry and the channel counter are under the queue lock.
class CParamInterfaceBaseConnectorUni : public CParamInterfaceBaseConnector {
public:
  CParamInterfaceBaseConnectorUni() noexcept = default;
  ~CParamInterfaceBaseConnectorUni() override;

  static CObject* create() { return new CParamInterfaceBaseConnectorUni(); }
  static void registerEvents(CClassInfo* info) { CParamInterfaceBaseConnector::registerEvents(info); }

  // Returns the new channel.
  int32_t registerClient(CParamInterfaceClientConnector* client);
  // Forgets the channel and drops its queue with every block in it; then
  // the base ends what the editor left open.
  void unregisterClient(int32_t channel);
  // To a registered channel, or a copy to every registered channel (-1; the
  // last gets the block itself). Anything else is dropped.
  void sendToClient(int32_t channel, CByteArray& block) override;

  int32_t getClientCount();
  bool isRegistered(int32_t channel);

private:
  int32_t lastChannel = -1;
  CMap<int32_t, CParamInterfaceClientConnector*> clients;
};

} // namespace orv

#pragma once

#include <cstdint>

#include "Platform/CRecursiveMutex.h"

namespace orv {

class CError;
class CParamInterfaceMessageReader;
class CString;

// What a connector needs of the end it delivers messages to (the base on
// the audio side, the client on the editor side): its message mutex, its
// message reader and its handlers by message name. The connectors know the
// ends only through it.
class CParamInterfaceReceiver {
public:
  CParamInterfaceReceiver() noexcept = default;
  virtual ~CParamInterfaceReceiver() = default;
  CParamInterfaceReceiver(const CParamInterfaceReceiver&) = delete;
  CParamInterfaceReceiver& operator=(const CParamInterfaceReceiver&) = delete;

  // Held by the connector while one message runs.
  virtual plat::CRecursiveMutex& getMessageMutex() noexcept = 0;
  // The connector points it at each message, just behind the name.
  virtual CParamInterfaceMessageReader& getMessageReader() noexcept = 0;
  // Runs the handler of the message name, which reads the fields.
  [[nodiscard]] virtual CError* runMessage(const CString& name) = 0;
  // Before an editor on the channel reads its queue: changes kept as flags
  // become messages. Nothing by default.
  virtual void flushUpdates(int32_t channel) { (void)channel; }
  // The editor on the channel has gone. Nothing by default.
  virtual void endClient(int32_t channel) { (void)channel; }
};

} // namespace orv

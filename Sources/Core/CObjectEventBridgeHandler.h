#pragma once

#include "Core/CObject.h"

namespace orv {

// An object that runs the events posted through its bridge on its own thread.
class CObjectEventBridgeHandler : public CObject {
public:
  // Runs "listener-proc" on the object at "listener" when it still carries
  // "listener-id"; a listener that is gone or was replaced is skipped.
  [[nodiscard]] virtual CError* onBridgedEvent(CAttrMap& data);
};

} // namespace orv

#pragma once

#include "Core/CObjectEventBridgeHandler.h"

namespace orv {

class CClassInfo;
class CUIEventBridge;

// The bridge owner at the top of an interface tree ("ui:ui-event-bridge"):
// it and its descendants receive events from other threads through its
// bridge, on the thread that created it.
class CStdEventBridge : public CObjectEventBridgeHandler {
public:
  CStdEventBridge();
  ~CStdEventBridge() override;
  // Withdraws the bridge (pending events are dropped), then the base deinit.
  void deinit() override;

  CUIEventBridge* getBridge() const noexcept { return mBridge; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  CUIEventBridge* mBridge;
};

} // namespace orv

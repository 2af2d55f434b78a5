#pragma once

#include <cstdint>

#include "Core/CObjectEventBridge.h"

namespace orv {

class CObjectEventBridgeHandler;

// The bridge of an interface tree: post keeps a copy of the event under a new
// id and asks the main loop to run it; on the main thread the handler's
// onBridgedEvent gets the data. Events still pending when the bridge is
// withdrawn (dropPending) are freed without running. The main loop's queue
// carries only the bridge's address and the id: a task whose bridge or entry
// is gone finds nothing in the registry and does nothing. The bridge leaves
// the worker threads' free list alone; that goes at module unload.
class CUIEventBridge : public CObjectEventBridge {
public:
  explicit CUIEventBridge(CObjectEventBridgeHandler* handler);
  ~CUIEventBridge() override;

  // Any thread; always succeeds.
  [[nodiscard]] CError* postEvent(const CAttrMap& data);
  // postEvent.
  [[nodiscard]] CError* post(const CAttrMap& data) override { return postEvent(data); }
  // Main thread: runs the event posted under id, when still pending.
  [[nodiscard]] CError* runPostedEvent(int32_t id);
  // Withdraws the bridge: pending events are freed, later posts dropped.
  void dropPending();
  int32_t pendingCount() const;

private:
  static void runPosted(void* bridge, int64_t id);

  CObjectEventBridgeHandler* mHandler;
};

} // namespace orv

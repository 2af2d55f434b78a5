#pragma once

#include "Core/CCheckedObject.h"
#include "UI/IVizListenerHost.h"

namespace orv {

class CAudioVizData;
class CString;
class CVizExchange;

// A consumer of visualisation records (a meter): it registers with a
// visualisation exchange for a slot and hears its records there. A listener
// is registered with one exchange at a time and leaves it when destroyed, so
// that the exchange never calls a listener that is gone.
class CVizListener : public CCheckedObject {
public:
  CVizListener() noexcept = default;
  CVizListener(const CVizListener&) = delete;
  CVizListener& operator=(const CVizListener&) = delete;
  virtual ~CVizListener();

  // The listener's data went stale, or the audio side cleared it.
  virtual void onVizInactive() = 0;
  // A record of the slot has come due.
  virtual void onVizData(const CString& slot, const CAudioVizData& record) = 0;
  // onVizInactive.
  void onVizReset() { onVizInactive(); }

  // The exchange the listener is registered with, or null.
  IVizListenerHost* getVizHost() const noexcept { return vizHost; }

private:
  friend class CVizExchange;
  IVizListenerHost* vizHost = nullptr;
};

} // namespace orv

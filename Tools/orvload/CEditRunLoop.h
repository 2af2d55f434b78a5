#pragma once

#include <cstdint>
#include <vector>

#include "CHostUnknown.h"
#include "pluginterfaces/gui/iplugview.h"

namespace orvload {

// The host's run loop of "orvload edit": the plug-in's descriptors and
// timers, polled by runOnce. Registering takes a reference to the handler
// and unregistering gives it back at once, inside the call, as hosts do; a
// handler may unregister itself (or another) from its own callback, and
// one unregistered meanwhile is not called again. Main thread only.
class CEditRunLoop final : public CHostUnknown<Steinberg::Linux::IRunLoop> {
public:
  using IEventHandler = Steinberg::Linux::IEventHandler;
  using ITimerHandler = Steinberg::Linux::ITimerHandler;
  using FileDescriptor = Steinberg::Linux::FileDescriptor;
  using TimerInterval = Steinberg::Linux::TimerInterval;

  ~CEditRunLoop() override;

  Steinberg::tresult PLUGIN_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) override;
  Steinberg::tresult PLUGIN_API unregisterEventHandler(IEventHandler* handler) override;
  Steinberg::tresult PLUGIN_API registerTimer(ITimerHandler* handler, TimerInterval milliseconds) override;
  Steinberg::tresult PLUGIN_API unregisterTimer(ITimerHandler* handler) override;

  // Waits at most timeoutMs (and not past the next timer) for a readable
  // descriptor, of the plug-in's or the extra one, then calls the handlers
  // of readable descriptors and of due timers. True when extraFd became
  // readable.
  bool runOnce(int timeoutMs, int extraFd = -1);

  int handlerCount() const noexcept { return int(handlers.size()); }
  int timerCount() const noexcept { return int(timers.size()); }

  // The monotonic clock in milliseconds.
  static uint64_t nowMs();

private:
  struct CHandler {
    IEventHandler* handler;
    int fd;
  };
  struct CTimer {
    ITimerHandler* handler;
    uint64_t intervalMs;
    uint64_t dueMs;
  };

  bool isRegistered(IEventHandler* handler) const;
  bool isRegistered(ITimerHandler* handler) const;

  std::vector<CHandler> handlers;
  std::vector<CTimer> timers;
};

} // namespace orvload

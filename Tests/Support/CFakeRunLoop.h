#pragma once

// A host run loop for tests: it keeps the registered event handlers and
// timers, runs the handlers of readable descriptors on dispatch() and fires
// timers from a virtual clock on advance(). Its own reference count only
// checks balance; the object lives on the stack.
//
// By default a timer unregistered during advance() is not called again, and
// the fake holds no reference of its own while it calls one. With
// callUnregistered set it behaves like a host that calls every timer it found
// due, holding a reference to each, even one unregistered meanwhile.

#include <poll.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "pluginterfaces/gui/iplugview.h"

namespace orv::test {

class CFakeRunLoop : public Steinberg::Linux::IRunLoop {
public:
  using IEventHandler = Steinberg::Linux::IEventHandler;
  using ITimerHandler = Steinberg::Linux::ITimerHandler;

  struct CEventEntry {
    IEventHandler* handler;
    int fd;
  };
  struct CTimerEntry {
    ITimerHandler* handler;
    uint64_t ms;
    uint64_t due;
  };

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown_iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, IRunLoop::iid)) {
      addRef();
      *obj = static_cast<IRunLoop*>(this);
      return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return ++refs; }
  Steinberg::uint32 PLUGIN_API release() override { return --refs; }

  Steinberg::tresult PLUGIN_API registerEventHandler(IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override {
    if (eventStatus != Steinberg::kResultOk)
      return eventStatus;
    handler->addRef();
    events.push_back(CEventEntry{handler, fd});
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API unregisterEventHandler(IEventHandler* handler) override {
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i].handler == handler) {
        events.erase(events.begin() + long(i));
        handler->release();
        return Steinberg::kResultOk;
      }
    }
    return Steinberg::kInvalidArgument;
  }
  Steinberg::tresult PLUGIN_API registerTimer(ITimerHandler* handler, Steinberg::Linux::TimerInterval ms) override {
    if (timerStatus != Steinberg::kResultOk)
      return timerStatus;
    handler->addRef();
    timers.push_back(CTimerEntry{handler, ms, now + ms});
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API unregisterTimer(ITimerHandler* handler) override {
    for (size_t i = 0; i < timers.size(); ++i) {
      if (timers[i].handler == handler) {
        timers.erase(timers.begin() + long(i));
        handler->release();
        return Steinberg::kResultOk;
      }
    }
    return Steinberg::kInvalidArgument;
  }

  // Calls the handler of each readable descriptor once; returns how many.
  int dispatch() {
    loopThread = pthread_self();
    int calls = 0;
    const std::vector<CEventEntry> snapshot = events;
    for (const CEventEntry& entry : snapshot) {
      if (!isRegistered(entry.handler))
        continue;
      pollfd p{entry.fd, POLLIN, 0};
      if (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0) {
        entry.handler->onFDIsSet(entry.fd);
        ++calls;
      }
    }
    return calls;
  }

  // Moves the clock on, firing due timers in due order; returns the calls.
  int advance(uint64_t ms) {
    const uint64_t end = now + ms;
    int calls = 0;
    for (;;) {
      uint64_t first = UINT64_MAX;
      for (const CTimerEntry& t : timers)
        first = std::min(first, t.due);
      if (first > end)
        break;
      now = first;
      // Every timer due now. Only callUnregistered holds them for the round;
      // otherwise a handler may go away during its own call.
      std::vector<ITimerHandler*> round;
      for (CTimerEntry& t : timers) {
        if (t.due == first) {
          t.due += t.ms;
          if (callUnregistered)
            t.handler->addRef();
          round.push_back(t.handler);
        }
      }
      for (ITimerHandler* handler : round) {
        if (callUnregistered || isTimerRegistered(handler)) {
          handler->onTimer();
          ++calls;
        }
      }
      if (callUnregistered)
        for (ITimerHandler* handler : round)
          handler->release();
    }
    now = end;
    return calls;
  }

  bool isRegistered(IEventHandler* handler) const {
    for (const CEventEntry& e : events)
      if (e.handler == handler)
        return true;
    return false;
  }
  bool isTimerRegistered(ITimerHandler* handler) const {
    for (const CTimerEntry& t : timers)
      if (t.handler == handler)
        return true;
    return false;
  }

  std::atomic<int> refs{0};
  std::vector<CEventEntry> events;
  std::vector<CTimerEntry> timers;
  uint64_t now = 0;
  pthread_t loopThread{};
  Steinberg::tresult eventStatus = Steinberg::kResultOk;
  Steinberg::tresult timerStatus = Steinberg::kResultOk;
  bool callUnregistered = false;
};

} // namespace orv::test

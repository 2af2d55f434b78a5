#include "CEditRunLoop.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace orvload {

using namespace Steinberg;

CEditRunLoop::~CEditRunLoop() {
  // What the plug-in left registered.
  for (const CHandler& h : handlers)
    h.handler->release();
  for (const CTimer& t : timers)
    t.handler->release();
}

uint64_t CEditRunLoop::nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

tresult PLUGIN_API CEditRunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
  if (handler == nullptr || fd < 0)
    return kInvalidArgument;
  if (isRegistered(handler))
    return kResultFalse;
  handler->addRef();
  handlers.push_back(CHandler{handler, fd});
  return kResultTrue;
}

tresult PLUGIN_API CEditRunLoop::unregisterEventHandler(IEventHandler* handler) {
  for (auto it = handlers.begin(); it != handlers.end(); ++it)
    if (it->handler == handler) {
      handlers.erase(it);
      handler->release();
      return kResultTrue;
    }
  return kResultFalse;
}

tresult PLUGIN_API CEditRunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds) {
  if (handler == nullptr || milliseconds == 0)
    return kInvalidArgument;
  if (isRegistered(handler))
    return kResultFalse;
  handler->addRef();
  timers.push_back(CTimer{handler, milliseconds, nowMs() + milliseconds});
  return kResultTrue;
}

tresult PLUGIN_API CEditRunLoop::unregisterTimer(ITimerHandler* handler) {
  for (auto it = timers.begin(); it != timers.end(); ++it)
    if (it->handler == handler) {
      timers.erase(it);
      handler->release();
      return kResultTrue;
    }
  return kResultFalse;
}

bool CEditRunLoop::isRegistered(IEventHandler* handler) const {
  return std::any_of(handlers.begin(), handlers.end(), [&](const CHandler& h) { return h.handler == handler; });
}

bool CEditRunLoop::isRegistered(ITimerHandler* handler) const {
  return std::any_of(timers.begin(), timers.end(), [&](const CTimer& t) { return t.handler == handler; });
}

bool CEditRunLoop::runOnce(int timeoutMs, int extraFd) {
  uint64_t now = nowMs();
  int wait = std::max(timeoutMs, 0);
  for (const CTimer& t : timers)
    wait = std::min(wait, t.dueMs > now ? int(t.dueMs - now) : 0);

  std::vector<pollfd> fds;
  std::vector<CHandler> polled = handlers;
  for (const CHandler& h : polled)
    fds.push_back(pollfd{h.fd, POLLIN, 0});
  if (extraFd >= 0)
    fds.push_back(pollfd{extraFd, POLLIN, 0});
  int ready = ::poll(fds.data(), nfds_t(fds.size()), wait);
  if (ready < 0 && errno != EINTR)
    ready = 0;

  bool extraReady = false;
  if (ready > 0) {
    for (size_t i = 0; i < polled.size(); ++i) {
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
        continue;
      // Still registered (an earlier callback may have unregistered it);
      // held while it runs, since it may unregister itself.
      IEventHandler* handler = polled[i].handler;
      if (!isRegistered(handler))
        continue;
      handler->addRef();
      handler->onFDIsSet(polled[i].fd);
      handler->release();
    }
    if (extraFd >= 0)
      extraReady = (fds.back().revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  }

  now = nowMs();
  std::vector<ITimerHandler*> due;
  for (CTimer& t : timers)
    if (t.dueMs <= now) {
      due.push_back(t.handler);
      t.dueMs = now + t.intervalMs;
    }
  for (ITimerHandler* handler : due) {
    if (!isRegistered(handler))
      continue;
    handler->addRef();
    handler->onTimer();
    handler->release();
  }
  return extraReady;
}

} // namespace orvload

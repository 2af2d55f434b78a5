#pragma once

#include <cstdint>

namespace orv {

class CError;
class CString;

// What the window shared data asks of the window closer (the child
// "window-closer"): a close queue of windows, each asked before any closes.
class IWindowCloser {
public:
  // A new queue with the performer's full name; its id.
  virtual int32_t newQueue(const CString& performer) = 0;
  virtual void addQueueWindow(int32_t queue, const CString& window) = 0;
  // Asks every window of the queue.
  [[nodiscard]] virtual CError* requestClose(int32_t queue) = 0;

protected:
  ~IWindowCloser() = default;
};

} // namespace orv

#pragma once

#include <cstdint>

#include "Core/CMap.h"
#include "Core/CObject.h"
#include "UI/CWindowCloseQueue.h"
#include "UI/IWindowCloser.h"

namespace orv {

class CAttrMap;
class CClassInfo;
class CError;
class CString;

// "ui:window-closer": runs close requests as queues. Each window of a queue
// is asked with "pre-close-window" ("queue-id", "window-closer"); the answers
// "confirm-close-window" and "deny-close-window" ("queue-id", "window") may
// come at once, from inside that handler, or later. When every window has
// confirmed, the queue goes and its performer gets "perform-close-window". A
// denial seen with every window before it answered cancels the queue, and so
// does an answered queue with a denial in it, which could never perform. An
// error from a "pre-close-window" handler cancels silently.
//
//   <ui:window-closer name="window-closer"/>   (child of the window shared data)
//
// Ids run 1, 2, 3 ... and are never reused. Main thread; answers may arrive
// re-entrantly while requestClose runs.
class CWindowCloser : public CObject, public IWindowCloser {
public:
  CWindowCloser() noexcept = default;
  ~CWindowCloser() override = default;

  // A new queue without windows; its id.
  int32_t newQueue(const CString& performer) override;
  // Appends an unanswered window; an unknown id makes its queue (without a
  // performer).
  void addQueueWindow(int32_t queue, const CString& window) override;
  // Asks the windows in order, then performs when all have confirmed. A
  // window that cannot be found (or is no view) stops here with the error;
  // the queue stays.
  [[nodiscard]] CError* requestClose(int32_t queue) override;
  // Sends "perform-close-window" once every window has confirmed (the queue
  // removed first). Null and nothing sent for an unknown or waiting queue.
  [[nodiscard]] CError* performClose(int32_t queue);

  // "confirm-close-window" and "deny-close-window".
  [[nodiscard]] virtual CError* onConfirm(CAttrMap& data);
  [[nodiscard]] virtual CError* onDeny(CAttrMap& data);

  // The first window named exactly window gets its answer; an unknown queue
  // or window changes nothing.
  void setAnswer(int32_t queue, const CString& window, bool confirmed);
  // True at the first denial in window order that has every window before it
  // answered; false for an unknown queue.
  bool isDenied(int32_t queue) const;
  void removeQueue(int32_t queue);

  // The queue of an id, or null.
  const CWindowCloseQueue* findQueue(int32_t queue) const;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  // The id and window of an answer: 0 and empty where they are missing.
  static void readAnswer(CAttrMap& data, int32_t& queue, CString& window);

  int32_t nextId = 1;
  CMap<int32_t, CWindowCloseQueue*, true> queues;
};

} // namespace orv

#include "UI/CWindowCloser.h"

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "UI/AttrReaders.h"
#include "UI/CView.h"

namespace orv {

int32_t CWindowCloser::newQueue(const CString& performer) {
  const int32_t id = nextId++;
  auto* queue = newOwned<CWindowCloseQueue>();
  queue->performer = performer;
  queues[id] = queue;
  return id;
}

void CWindowCloser::addQueueWindow(int32_t queue, const CString& window) {
  CWindowCloseQueue*& q = queues[queue];
  if (q == nullptr)
    q = newOwned<CWindowCloseQueue>();
  q->windows.add(window);
  q->answers.add(-1);
}

const CWindowCloseQueue* CWindowCloser::findQueue(int32_t queue) const {
  auto* node = queues.find(queue);
  return node != nullptr ? node->value : nullptr;
}

void CWindowCloser::removeQueue(int32_t queue) {
  queues.remove(queue);
}

CError* CWindowCloser::requestClose(int32_t queue) {
  // Handlers may answer, and so remove the queue, before they return.
  for (int32_t i = 0;; ++i) {
    const CWindowCloseQueue* q = findQueue(queue);
    if (q == nullptr)
      return nullptr;
    if (i >= q->windows.count())
      break;
    const CString window(*q->windows[i]);
    CView* view = nullptr;
    if (CError* err = findObjectChecked(view, window))
      return ORV_ERROR(err, getFullName());
    CAttrMap ask;
    ask.entry(CString("queue-id")).setInt(queue);
    ask.setFromString(CString("window-closer"), getFullName());
    if (CError* err = view->runEvent(CString("pre-close-window"), ask)) {
      // A window that fails to answer cancels the close; nothing is shown.
      CError::release(err);
      removeQueue(queue);
      return nullptr;
    }
  }
  if (CError* err = performClose(queue))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowCloser::performClose(int32_t queue) {
  const CWindowCloseQueue* q = findQueue(queue);
  if (q == nullptr)
    return nullptr;
  bool waiting = false;
  bool denied = false;
  for (int32_t i = 0; i < q->windows.count(); ++i) {
    if (q->answers[i] < 0)
      waiting = true;
    else if (q->answers[i] == 0)
      denied = true;
  }
  if (waiting || denied) {
    // Every window answered and one denied: nothing can complete it.
    if (!waiting)
      removeQueue(queue);
    return nullptr;
  }
  CObject* performer = nullptr;
  if (CError* err = findObjectChecked(performer, q->performer))
    return ORV_ERROR(err, getFullName());
  removeQueue(queue);
  if (CError* err = performer->runEvent(CString("perform-close-window")))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CWindowCloser::readAnswer(CAttrMap& data, int32_t& queue, CString& window) {
  queue = readEventInt(data, "queue-id", 0);
  if (!data.getText("window", window))
    window = "";
}

CError* CWindowCloser::onConfirm(CAttrMap& data) {
  int32_t queue = 0;
  CString window;
  readAnswer(data, queue, window);
  setAnswer(queue, window, true);
  if (CError* err = performClose(queue))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowCloser::onDeny(CAttrMap& data) {
  int32_t queue = 0;
  CString window;
  readAnswer(data, queue, window);
  setAnswer(queue, window, false);
  if (isDenied(queue)) {
    removeQueue(queue);
    return nullptr;
  }
  if (CError* err = performClose(queue))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CWindowCloser::setAnswer(int32_t queue, const CString& window, bool confirmed) {
  auto* node = queues.find(queue);
  if (node == nullptr)
    return;
  CWindowCloseQueue& q = *node->value;
  for (int32_t i = 0; i < q.windows.count(); ++i)
    if (*q.windows[i] == window) {
      q.answers[i] = confirmed ? 1 : 0;
      return;
    }
}

bool CWindowCloser::isDenied(int32_t queue) const {
  const CWindowCloseQueue* q = findQueue(queue);
  if (q == nullptr)
    return false;
  for (int32_t i = 0; i < q->windows.count(); ++i) {
    if (q->answers[i] < 0)
      return false;
    if (q->answers[i] == 0)
      return true;
  }
  return false;
}

CObject* CWindowCloser::create() { return new CWindowCloser(); }

void CWindowCloser::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_EVENT_DATA(info, "confirm-close-window", CWindowCloser, onConfirm);
  ORV_BIND_EVENT_DATA(info, "deny-close-window", CWindowCloser, onDeny);
}

} // namespace orv

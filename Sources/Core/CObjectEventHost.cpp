#include "Core/CObjectEventHost.h"

#include <mutex>

#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CObjectEventBridge.h"

namespace orv {

namespace {

struct CHostRegistry {
  std::mutex mutex;
  CMap<int32_t, CObjectEventHost*> hosts;
  int32_t counter = 0;
};

CHostRegistry& registry() {
  static CHostRegistry instance;
  return instance;
}

} // namespace

CObjectEventHost::CObjectEventHost() {
  CHostRegistry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  mId = ++r.counter;
  r.hosts[mId] = this;
}

CObjectEventHost::~CObjectEventHost() {
  {
    CHostRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.hosts.remove(mId);
  }
  for (auto* n = mSenders.first(); n != nullptr; n = mSenders.next(n))
    delete n->value;
  mSenders.clear();
}

int32_t CObjectEventHost::drawListenerId() noexcept {
  mListenerIdLock.lock();
  const int32_t id = mNextListenerId++;
  mListenerIdLock.unlock();
  return id;
}

CObjectEventHost::CSenderEntry::~CSenderEntry() {
  clearQueue();
}

void CObjectEventHost::CSenderEntry::clearQueue() noexcept {
  for (CDelivery& d : deliveries) {
    if (d.data != nullptr)
      orvDelete(d.data);
  }
  deliveries.clear();
  readIndex = 0;
}

CObjectEventHost::CSenderEntry* CObjectEventHost::acquire(const CString& sender, bool create) {
  mMutex.lock();
  CSenderEntry* entry = nullptr;
  if (auto* n = mSenders.find(sender)) {
    entry = n->value;
  } else if (create) {
    entry = new CSenderEntry();
    mSenders[sender] = entry;
  }
  if (entry != nullptr)
    entry->users.fetch_add(1, std::memory_order_relaxed);
  mMutex.unlock();
  return entry;
}

void CObjectEventHost::release(const CString& sender, CSenderEntry* entry) {
  mMutex.lock();
  if (entry->users.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    if (auto* n = mSenders.find(sender); n != nullptr && n->value == entry)
      mSenders.erase(n);
    delete entry;
  }
  mMutex.unlock();
}

void CObjectEventHost::addListener(CObject* listener, const CString& handlerName, const CString& sender,
                                   const CString& event, const CEventMap::CEntry& handler) {
  CSenderEntry* entry = acquire(sender, true);
  entry->mutex.lock();
  CMap<CObject*, CListener>& listeners = entry->events[event];
  auto* node = listeners.find(listener);
  if (node == nullptr) {
    node = listeners.findOrInsert(listener);
    entry->users.fetch_add(1, std::memory_order_relaxed);
  }
  node->value.handler = handler;
  node->value.handlerName = handlerName;
  entry->mutex.unlock();
  release(sender, entry);
}

void CObjectEventHost::removeListener(CObject* listener, const CString& sender, const CString& event) {
  CSenderEntry* entry = acquire(sender, false);
  if (entry == nullptr)
    return;
  entry->mutex.lock();
  if (auto* ev = entry->events.find(event)) {
    if (auto* record = ev->value.find(listener)) {
      bool pending = false;
      for (int32_t i = entry->readIndex; i < entry->deliveries.count(); ++i) {
        CDelivery& d = entry->deliveries[i];
        if (d.listener == listener && !d.done) {
          d.done = 1;
          if (d.data != nullptr) {
            orvDelete(d.data);
            d.data = nullptr;
          }
        }
        if (!d.done)
          pending = true;
      }
      if (!pending)
        entry->clearQueue();
      ev->value.erase(record);
      if (ev->value.isEmpty())
        entry->events.erase(ev);
      entry->users.fetch_sub(1, std::memory_order_relaxed);
    }
  }
  entry->mutex.unlock();
  release(sender, entry);
}

CError* CObjectEventHost::sendEvent(const CString& sender, const CString& event, CAttrMap& data, bool forceBridge) {
  CSenderEntry* entry = acquire(sender, false);
  if (entry == nullptr)
    return nullptr;
  data.setFromString(CString("sender"), sender);
  data.setFromString(CString("event-name"), event);
  const pthread_t self = pthread_self();
  CError* result = nullptr;
  entry->mutex.lock();
  if (auto* ev = entry->events.find(event)) {
    for (auto* n = ev->value.first(); n != nullptr; n = ev->value.next(n)) {
      CObject* listener = n->key;
      const CObject* owner = listener->findEventBridge();
      if (owner == nullptr)
        continue;
      if (!forceBridge && pthread_equal(owner->getOwnerThread(), self)) {
        const CEventMap::CEntry& handler = n->value.handler;
        CAttrMap* copy = handler.takesData ? orvNew<CAttrMap>(data) : nullptr;
        entry->deliveries.add(CDelivery{listener, handler, self, 0, copy});
      } else {
        data.setFromString(CString("listener"), listener->getFullName());
        data.entry(CString("listener-id")).setInt(listener->getListenerId());
        data.setFromString(CString("listener-proc"), n->value.handlerName);
        if (CError* error = owner->getEventBridge()->post(data)) {
          result = ORV_ERROR(error);
          break;
        }
      }
    }
  }
  entry->mutex.unlock();
  if (result == nullptr) {
    if (CError* error = runDeliveries(entry))
      result = ORV_ERROR(error);
  }
  release(sender, entry);
  return result;
}

CError* CObjectEventHost::runDeliveries(CSenderEntry* entry) {
  const pthread_t self = pthread_self();
  for (;;) {
    entry->mutex.lock();
    int32_t i = entry->readIndex;
    const int32_t count = entry->deliveries.count();
    while (i < count && (entry->deliveries[i].done || !pthread_equal(entry->deliveries[i].thread, self)))
      ++i;
    if (i == count) {
      entry->mutex.unlock();
      return nullptr;
    }
    // Taken out of the record: the handler may grow the queue.
    const CDelivery delivery = entry->deliveries[i];
    entry->deliveries[i].done = 1;
    entry->deliveries[i].data = nullptr;
    while (entry->readIndex < count && entry->deliveries[entry->readIndex].done)
      ++entry->readIndex;
    CError* error = delivery.handler.takesData
                        ? delivery.handler.dataHandler(delivery.listener, *delivery.data)
                        : delivery.handler.plainHandler(delivery.listener);
    if (delivery.data != nullptr)
      orvDelete(delivery.data);
    if (entry->readIndex >= entry->deliveries.count())
      entry->clearQueue();
    entry->mutex.unlock();
    if (error != nullptr)
      return ORV_ERROR(error);
  }
}

CError* CObjectEventHost::sendEventToHost(int32_t hostId, const CString& sender, const CString& event,
                                          CAttrMap& data) {
  CHostRegistry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  auto* n = r.hosts.find(hostId);
  if (n == nullptr)
    return nullptr;
  if (CError* error = n->value->sendEvent(sender, event, data, true))
    return ORV_ERROR(error);
  return nullptr;
}

bool CObjectEventHost::isRegistered(int32_t hostId) {
  CHostRegistry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  return r.hosts.find(hostId) != nullptr;
}

int32_t CObjectEventHost::listenerCount(const CString& sender, const CString& event) {
  CSenderEntry* entry = acquire(sender, false);
  if (entry == nullptr)
    return 0;
  entry->mutex.lock();
  auto* ev = entry->events.find(event);
  const int32_t count = ev ? ev->value.count() : 0;
  entry->mutex.unlock();
  release(sender, entry);
  return count;
}

int32_t CObjectEventHost::senderCount() {
  mMutex.lock();
  const int32_t count = mSenders.count();
  mMutex.unlock();
  return count;
}

} // namespace orv

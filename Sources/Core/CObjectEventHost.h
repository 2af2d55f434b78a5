#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "Core/CArray.h"
#include "Core/CAttrMap.h"
#include "Core/CCheckedObject.h"
#include "Core/CEventMap.h"
#include "Core/CMap.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"
#include "Platform/CRecursiveMutex.h"
#include "Platform/CSpinLock.h"

namespace orv {

class CError;
class CObject;

// The listener registry of one tree, owned by its root. Listeners subscribe
// by sender full name and event name, so a sender need not exist yet. A send
// queues the listeners on the sending thread (their bridge owner's thread)
// and runs them in queue order, also across nested sends; listeners of other
// threads are posted through their bridge.
//
// Locks: the host mutex only finds and counts sender entries; each entry has
// its own recursive mutex, held while its handlers run. The two are never
// held together.
class CObjectEventHost : public CCheckedObject {
public:
  struct CListener {
    CEventMap::CEntry handler;
    CString handlerName; // the listener's event the handler is bound under
  };

  CObjectEventHost();
  ~CObjectEventHost();
  CObjectEventHost(const CObjectEventHost&) = delete;
  CObjectEventHost& operator=(const CObjectEventHost&) = delete;

  int32_t getId() const noexcept { return mId; }
  // The next listener id of this tree.
  int32_t drawListenerId() noexcept;

  // A second call for the same listener replaces its handler.
  void addListener(CObject* listener, const CString& handlerName, const CString& sender, const CString& event,
                   const CEventMap::CEntry& handler);
  // Drops the listener and its deliveries still queued.
  void removeListener(CObject* listener, const CString& sender, const CString& event);
  // Fills "sender" and "event-name" when the sender has listeners; a
  // handler's or a bridge's error ends the send.
  [[nodiscard]] CError* sendEvent(const CString& sender, const CString& event, CAttrMap& data, bool forceBridge);
  // Sends through the host of that id, bridged, while the registry holds it;
  // nothing happens when no such host exists.
  [[nodiscard]] static CError* sendEventToHost(int32_t hostId, const CString& sender, const CString& event, CAttrMap& data);
  // Whether a host of that id exists (its tree has not been destroyed).
  static bool isRegistered(int32_t hostId);

  // Listeners of sender and event (tests).
  int32_t listenerCount(const CString& sender, const CString& event);
  int32_t senderCount();

  static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      COrvMemAllocator::free(p);
  }

private:
  struct CDelivery {
    CObject* listener;
    CEventMap::CEntry handler;
    pthread_t thread;
    uint8_t done;
    CAttrMap* data; // own copy of the event data; null for plain handlers
  };

  class CSenderEntry {
  public:
    ~CSenderEntry();
    void clearQueue() noexcept;

    static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
    static void operator delete(void* p) noexcept {
      if (p)
        COrvMemAllocator::free(p);
    }

    plat::CRecursiveMutex mutex;
    // Registrations plus operations in progress; 0 frees the entry.
    std::atomic<int32_t> users{0};
    CMap<CString, CMap<CObject*, CListener>> events;
    CArray<CDelivery, 1> deliveries;
    int32_t readIndex = 0;
  };

  CSenderEntry* acquire(const CString& sender, bool create);
  void release(const CString& sender, CSenderEntry* entry);
  [[nodiscard]] static CError* runDeliveries(CSenderEntry* entry);

  int32_t mId;
  plat::CSpinLock mListenerIdLock;
  int32_t mNextListenerId = 0;
  plat::CRecursiveMutex mMutex;
  CMap<CString, CSenderEntry*> mSenders;
};

} // namespace orv

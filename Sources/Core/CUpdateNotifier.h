#pragma once

#include <cstdint>

#include "Core/CCheckedObject.h"
#include "Core/CMap.h"
#include "Core/CUpdateRecord.h"
#include "Platform/CRecursiveMutex.h"

namespace orv {

class CUpdateListener;

// A keyed broadcaster. Listeners attach under a key (CUpdateListener::
// setNotifier) and notify() calls update() on every listener of the record's
// key, in ascending order of listener address, on the caller's thread.
// Either side may be destroyed first: the notifier's destructor orphans its
// listeners without calling them, and a listener checks the live-notifier
// registry before it touches its notifier.
//
// Thread-safe. The notifier's mutex is recursive and held while listeners
// run, so update() may notify the same notifier again. update() must not
// attach, detach or destroy listeners of this notifier: that takes the locks
// against their order (see CUpdateListener) and can deadlock with another
// thread; on one thread the walk stays sound all the same. A notifier and
// one of its listeners must not be destroyed at the same moment on two
// threads.
class CUpdateNotifier : public CCheckedObject {
public:
  CUpdateNotifier();
  virtual ~CUpdateNotifier();
  CUpdateNotifier(const CUpdateNotifier&) = delete;
  CUpdateNotifier& operator=(const CUpdateNotifier&) = delete;

  // The key of the channel a listener attaches with; by default the
  // pointer's value.
  virtual int64_t getKey(const void* channel);

  // Calls update(record) on every listener of the record's key (key 0 for a
  // null record). Allocates nothing.
  void notify(const CUpdateRecord* record);

  // Keys that have listeners, and the listeners under one key.
  int32_t keyCount() const noexcept;
  int32_t listenerCount(int64_t key) const noexcept;

protected:
  // Leaves the registry and orphans every listener; the destructor does the
  // same. A derived class whose getKey or notifications use its own members
  // calls it first in its destructor, before those members go.
  void retire() noexcept;

private:
  friend class CUpdateListener;
  using CListenerSet = CMap<CUpdateListener*, bool>;
  using CListenerTable = CMap<int64_t, CListenerSet>;

  // Both under the notifier's mutex; the caller holds the shard lock.
  void attach(CUpdateListener* listener, int64_t key);
  void detach(CUpdateListener* listener, int64_t key) noexcept;

  static CListenerSet::CNode* firstAbove(const CListenerSet& set,
                                         const CUpdateListener* listener) noexcept;

  mutable plat::CRecursiveMutex mMutex;
  CListenerTable mListeners;
  // Counts changes to the table, so that notify() notices that a listener
  // changed it from inside update().
  uint64_t mChanges = 0;
  bool mRetired = false;
};

} // namespace orv

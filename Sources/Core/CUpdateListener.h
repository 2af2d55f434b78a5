#pragma once

#include <cstdint>

#include "Core/CCheckedObject.h"
#include "Core/CUpdateRecord.h"
#include "Platform/CRecursiveMutex.h"

namespace orv {

class CUpdateNotifier;

// A subscriber of one key of one notifier at a time. Its destructor detaches
// it when the notifier still exists; a notifier that is destroyed first
// leaves it without a notifier. A derived class detaches (setNotifier(null))
// in its own destructor when notifications may still arrive on another
// thread, since update() must not run on a half-destroyed listener.
// Lock order: listener, then registry shard, then notifier.
class CUpdateListener : public CCheckedObject {
public:
  CUpdateListener() noexcept;
  virtual ~CUpdateListener();
  CUpdateListener(const CUpdateListener&) = delete;
  CUpdateListener& operator=(const CUpdateListener&) = delete;

  // Called by CUpdateNotifier::notify with the notifier's lock held.
  virtual void update(const CUpdateRecord* record) = 0;

  // Detaches from the current notifier, then attaches to notifier under its
  // getKey(channel). A null notifier only detaches. A notifier that no
  // longer exists is remembered but not attached, and the key stays.
  void setNotifier(CUpdateNotifier* notifier, const void* channel = nullptr);

  // The notifier last set (null once it has been destroyed) and the key.
  CUpdateNotifier* notifier() const noexcept;
  int64_t key() const noexcept;

private:
  friend class CUpdateNotifier;

  mutable plat::CRecursiveMutex mMutex;
  CUpdateNotifier* mNotifier = nullptr;
  int64_t mKey = 0;
};

} // namespace orv

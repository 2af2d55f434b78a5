#include "Core/CUpdateNotifier.h"

#include <mutex>
#include <utility>

#include "Core/CUpdateListener.h"
#include "Core/CUpdateNotifierRegistry.h"

namespace orv {

using CLock = std::lock_guard<plat::CRecursiveMutex>;

CUpdateNotifier::CUpdateNotifier() {
  CUpdateNotifierRegistry::enter(this);
}

CUpdateNotifier::~CUpdateNotifier() {
  retire();
}

void CUpdateNotifier::retire() noexcept {
  // No listener can attach or detach once the notifier has left the
  // registry, so the table is taken out under the mutex and the listeners
  // are orphaned outside it: the notifier's mutex is never held while a
  // listener's mutex is taken.
  CListenerTable table;
  {
    CLock lock(mMutex);
    if (mRetired)
      return;
    mRetired = true;
  }
  CUpdateNotifierRegistry::leave(this);
  {
    CLock lock(mMutex);
    table = std::move(mListeners);
    ++mChanges;
  }
  for (auto& entry : table) {
    for (auto& item : entry.value) {
      CUpdateListener* listener = item.key;
      CLock lock(listener->mMutex);
      // A listener that moved to another notifier meanwhile keeps it.
      if (listener->mNotifier == this)
        listener->mNotifier = nullptr;
    }
  }
}

int64_t CUpdateNotifier::getKey(const void* channel) {
  return int64_t(reinterpret_cast<intptr_t>(channel));
}

void CUpdateNotifier::notify(const CUpdateRecord* record) {
  const int64_t key = record ? record->key : 0;
  CLock lock(mMutex);
  CListenerTable::CNode* entry = mListeners.find(key);
  if (entry == nullptr)
    return;
  CListenerSet::CNode* node = entry->value.first();
  while (node) {
    CUpdateListener* listener = node->key;
    const uint64_t changes = mChanges;
    listener->update(record);
    if (mChanges == changes) {
      node = CListenerSet::next(node);
      continue;
    }
    // update() changed the table: the node may be gone. Carry on with the
    // first listener above the one just called.
    entry = mListeners.find(key);
    node = entry ? firstAbove(entry->value, listener) : nullptr;
  }
}

int32_t CUpdateNotifier::keyCount() const noexcept {
  CLock lock(mMutex);
  return mListeners.count();
}

int32_t CUpdateNotifier::listenerCount(int64_t key) const noexcept {
  CLock lock(mMutex);
  const CListenerTable::CNode* entry = mListeners.find(key);
  return entry ? entry->value.count() : 0;
}

void CUpdateNotifier::attach(CUpdateListener* listener, int64_t key) {
  CLock lock(mMutex);
  mListeners.findOrInsert(key)->value.findOrInsert(listener)->value = true;
  ++mChanges;
}

void CUpdateNotifier::detach(CUpdateListener* listener, int64_t key) noexcept {
  CLock lock(mMutex);
  CListenerTable::CNode* entry = mListeners.find(key);
  if (entry == nullptr)
    return;
  CListenerSet::CNode* node = entry->value.find(listener);
  if (node == nullptr)
    return;
  entry->value.erase(node);
  if (entry->value.isEmpty())
    mListeners.erase(entry);
  ++mChanges;
}

CUpdateNotifier::CListenerSet::CNode* CUpdateNotifier::firstAbove(
    const CListenerSet& set, const CUpdateListener* listener) noexcept {
  const auto probe = reinterpret_cast<uintptr_t>(listener);
  CListenerSet::CNode* found = nullptr;
  CMapBase::CNodeBase* n = set.root();
  while (n) {
    auto* node = static_cast<CListenerSet::CNode*>(n);
    if (reinterpret_cast<uintptr_t>(node->key) > probe) {
      found = node;
      n = n->left;
    } else {
      n = n->right;
    }
  }
  return found;
}

} // namespace orv

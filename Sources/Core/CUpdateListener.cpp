#include "Core/CUpdateListener.h"

#include <mutex>

#include "Core/CUpdateNotifier.h"
#include "Core/CUpdateNotifierRegistry.h"

namespace orv {

using CLock = std::lock_guard<plat::CRecursiveMutex>;

CUpdateListener::CUpdateListener() noexcept {}

CUpdateListener::~CUpdateListener() {
  CLock lock(mMutex);
  if (mNotifier) {
    CUpdateNotifierRegistry::CShardLock shard(mNotifier);
    if (shard.isLive())
      mNotifier->detach(this, mKey);
  }
}

void CUpdateListener::setNotifier(CUpdateNotifier* notifier, const void* channel) {
  CLock lock(mMutex);
  if (mNotifier) {
    CUpdateNotifierRegistry::CShardLock shard(mNotifier);
    if (shard.isLive())
      mNotifier->detach(this, mKey);
  }
  mNotifier = notifier;
  if (notifier) {
    CUpdateNotifierRegistry::CShardLock shard(notifier);
    if (shard.isLive()) {
      mKey = notifier->getKey(channel);
      notifier->attach(this, mKey);
    }
  }
}

CUpdateNotifier* CUpdateListener::notifier() const noexcept {
  CLock lock(mMutex);
  return mNotifier;
}

int64_t CUpdateListener::key() const noexcept {
  CLock lock(mMutex);
  return mKey;
}

} // namespace orv

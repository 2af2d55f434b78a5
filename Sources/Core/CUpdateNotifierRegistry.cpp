#include "Core/CUpdateNotifierRegistry.h"

#include <mutex>

#include "Core/CMap.h"
#include "Platform/CRecursiveMutex.h"

namespace orv {

namespace {

struct CShard {
  plat::CRecursiveMutex mutex;
  CMap<const CUpdateNotifier*, bool> notifiers;
};

struct CShardTable {
  CShard shards[CUpdateNotifierRegistry::kShardCount];

  // Empties the sets under their locks, so that a destructor running after
  // this point (a listener of a leaked notifier) finds nothing live.
  ~CShardTable() {
    for (CShard& s : shards) {
      std::lock_guard<plat::CRecursiveMutex> lock(s.mutex);
      s.notifiers.clear();
    }
  }
};

// After the allocator's release object (priority 101), before everything
// else: built first, torn down just before the pools are given back.
__attribute__((init_priority(102))) CShardTable gShardTable;

} // namespace

int CUpdateNotifierRegistry::shardOf(const void* address) noexcept {
  using u128 = unsigned __int128;
  const uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(address)) ^ 0x1d2ee0ae40a48dcull;
  const u128 p1 = u128(x) * 0x4ef2e8526fea8bc8ull;
  const uint64_t h1 = uint64_t(p1 >> 64);
  const uint64_t l1 = uint64_t(p1);
  const uint64_t b = h1 + 0x4ef2e8526fea8bc9ull;
  const u128 p2 = u128(l1 ^ b) * b;
  const uint64_t h2 = uint64_t(p2 >> 64);
  const uint64_t l2 = uint64_t(p2);
  return int((l2 ^ (b + h2)) % kShardCount);
}

void CUpdateNotifierRegistry::enter(const CUpdateNotifier* notifier) {
  CShard& s = gShardTable.shards[shardOf(notifier)];
  std::lock_guard<plat::CRecursiveMutex> lock(s.mutex);
  s.notifiers.findOrInsert(notifier)->value = true;
}

void CUpdateNotifierRegistry::leave(const CUpdateNotifier* notifier) noexcept {
  CShard& s = gShardTable.shards[shardOf(notifier)];
  std::lock_guard<plat::CRecursiveMutex> lock(s.mutex);
  s.notifiers.remove(notifier);
}

bool CUpdateNotifierRegistry::isLive(const CUpdateNotifier* notifier) noexcept {
  CShardLock lock(notifier);
  return lock.isLive();
}

CUpdateNotifierRegistry::CShardLock::CShardLock(const CUpdateNotifier* notifier) noexcept
    : mNotifier(notifier), mShard(shardOf(notifier)) {
  gShardTable.shards[mShard].mutex.lock();
}

CUpdateNotifierRegistry::CShardLock::~CShardLock() {
  gShardTable.shards[mShard].mutex.unlock();
}

bool CUpdateNotifierRegistry::CShardLock::isLive() const noexcept {
  return gShardTable.shards[mShard].notifiers.find(mNotifier) != nullptr;
}

} // namespace orv

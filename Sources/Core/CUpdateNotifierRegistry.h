#pragma once

#include <cstdint>

namespace orv {

class CUpdateNotifier;

// The process-wide set of live notifiers, in 64 shards, each a recursive
// mutex and an ordered set of addresses. A notifier is in it from the end of
// its constructor to the start of its destructor, so a listener can tell,
// under the shard's lock, whether the notifier it points at still exists.
// The shards are built before any ordinary static initialiser runs and torn
// down after the last ordinary static destructor.
class CUpdateNotifierRegistry {
public:
  static constexpr int kShardCount = 64;

  // The shard of an address.
  static int shardOf(const void* address) noexcept;

  static void enter(const CUpdateNotifier* notifier);
  static void leave(const CUpdateNotifier* notifier) noexcept;
  static bool isLive(const CUpdateNotifier* notifier) noexcept;

  // Holds the shard of a notifier locked while it is alive. The notifier
  // need not exist: only its address is used.
  class CShardLock {
  public:
    explicit CShardLock(const CUpdateNotifier* notifier) noexcept;
    ~CShardLock();
    CShardLock(const CShardLock&) = delete;
    CShardLock& operator=(const CShardLock&) = delete;

    // Whether the notifier is in the registry.
    bool isLive() const noexcept;

  private:
    const CUpdateNotifier* mNotifier;
    int mShard;
  };
};

} // namespace orv

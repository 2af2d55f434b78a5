#include "Core/CUpdateNotifier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "Core/CAppDataListener.h"
#include "Core/CUpdateListener.h"
#include "Core/CUpdateNotifierRegistry.h"

namespace orv {
namespace {

// Appends its id and the record it got to a shared journal; an optional
// action runs inside update().
class CRecordingListener : public CUpdateListener {
public:
  struct CCall {
    int id;
    const CUpdateRecord* record;
  };

  CRecordingListener(int id, std::vector<CCall>* journal) : mId(id), mJournal(journal) {}

  void update(const CUpdateRecord* record) override {
    mJournal->push_back({mId, record});
    if (action)
      action();
  }

  std::function<void()> action;

private:
  int mId;
  std::vector<CCall>* mJournal;
};

std::vector<int> idsOf(const std::vector<CRecordingListener::CCall>& calls) {
  std::vector<int> ids;
  for (const auto& c : calls)
    ids.push_back(c.id);
  return ids;
}

const void* channel(int64_t key) {
  return reinterpret_cast<const void*>(intptr_t(key));
}

// Listeners in one array, so that their addresses ascend with their index.
struct CListenerRow {
  std::vector<CRecordingListener::CCall> journal;
  std::optional<CRecordingListener> l[4];

  CListenerRow() {
    for (int i = 0; i < 4; ++i)
      l[i].emplace(i, &journal);
  }
};

TEST(CUpdateNotifierTest, ListenersOfOneKeyAreCalledInAddressOrderWithTheSameRecord) {
  CUpdateNotifier n;
  CListenerRow row;
  // Attach order differs from address order.
  row.l[2]->setNotifier(&n, channel(7));
  row.l[0]->setNotifier(&n, channel(7));
  row.l[3]->setNotifier(&n, channel(8));
  row.l[1]->setNotifier(&n, channel(7));
  EXPECT_EQ(n.keyCount(), 2);
  EXPECT_EQ(n.listenerCount(7), 3);

  const CUpdateRecord record{&n, 7};
  n.notify(&record);
  EXPECT_EQ(idsOf(row.journal), (std::vector<int>{0, 1, 2}));
  for (const auto& c : row.journal)
    EXPECT_EQ(c.record, &record);

  // A key without listeners calls no one.
  row.journal.clear();
  const CUpdateRecord none{nullptr, 9};
  n.notify(&none);
  EXPECT_TRUE(row.journal.empty());
}

TEST(CUpdateNotifierTest, NullRecordReachesTheListenersOfKeyZero) {
  CUpdateNotifier n;
  CListenerRow row;
  row.l[1]->setNotifier(&n); // null channel: key 0
  row.l[2]->setNotifier(&n, channel(1));
  EXPECT_EQ(row.l[1]->key(), 0);
  n.notify(nullptr);
  ASSERT_EQ(idsOf(row.journal), (std::vector<int>{1}));
  EXPECT_EQ(row.journal[0].record, nullptr);
}

TEST(CUpdateNotifierTest, SetNotifierMovesTheListener) {
  CUpdateNotifier a;
  CUpdateNotifier b;
  CListenerRow row;
  CRecordingListener& l = *row.l[0];

  l.setNotifier(&a, channel(1));
  l.setNotifier(&a, channel(2)); // new key: the old one goes
  EXPECT_EQ(l.key(), 2);
  EXPECT_EQ(a.keyCount(), 1);
  EXPECT_EQ(a.listenerCount(1), 0);
  EXPECT_EQ(a.listenerCount(2), 1);

  l.setNotifier(&a, channel(2)); // same key again: still registered once
  EXPECT_EQ(a.listenerCount(2), 1);

  l.setNotifier(&b, channel(2)); // another notifier
  EXPECT_EQ(l.notifier(), &b);
  EXPECT_EQ(a.keyCount(), 0);
  EXPECT_EQ(b.listenerCount(2), 1);
  const CUpdateRecord r2{nullptr, 2};
  a.notify(&r2);
  EXPECT_TRUE(row.journal.empty());
  b.notify(&r2);
  EXPECT_EQ(idsOf(row.journal), (std::vector<int>{0}));

  // A key shared with another listener stays while that one is there.
  row.l[1]->setNotifier(&b, channel(2));
  l.setNotifier(nullptr);
  EXPECT_EQ(l.notifier(), nullptr);
  EXPECT_EQ(b.listenerCount(2), 1);
  row.journal.clear();
  b.notify(&r2);
  EXPECT_EQ(idsOf(row.journal), (std::vector<int>{1}));
}

TEST(CUpdateNotifierTest, NotifierDestroyedFirstOrphansItsListenersWithoutCallingThem) {
  auto n = std::make_unique<CUpdateNotifier>();
  CUpdateNotifier* dead = n.get();
  auto row = std::make_unique<CListenerRow>();
  row->l[0]->setNotifier(dead, channel(1));
  row->l[1]->setNotifier(dead, channel(1));
  row->l[2]->setNotifier(dead, channel(5));
  EXPECT_TRUE(CUpdateNotifierRegistry::isLive(dead));

  n.reset();
  EXPECT_FALSE(CUpdateNotifierRegistry::isLive(dead));
  EXPECT_TRUE(row->journal.empty());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(row->l[i]->notifier(), nullptr);
  // Destroying the orphans touches nothing of the freed notifier (ASan).
  row.reset();
}

TEST(CUpdateNotifierTest, DestroyedListenerIsNoLongerCalled) {
  CUpdateNotifier n;
  CListenerRow row;
  row.l[0]->setNotifier(&n, channel(3));
  row.l[1]->setNotifier(&n, channel(3));
  row.l[1].reset();
  EXPECT_EQ(n.listenerCount(3), 1);
  row.l[0].reset();
  EXPECT_EQ(n.keyCount(), 0);
  const CUpdateRecord r{nullptr, 3};
  n.notify(&r);
  EXPECT_TRUE(row.journal.empty());
}

TEST(CUpdateNotifierTest, DestroyedNotifierIsRememberedButNotAttached) {
  CUpdateNotifier live;
  CListenerRow row;
  CRecordingListener& l = *row.l[0];
  l.setNotifier(&live, channel(4));

  auto n = std::make_unique<CUpdateNotifier>();
  CUpdateNotifier* dead = n.get();
  n.reset();

  l.setNotifier(dead, channel(9));
  EXPECT_EQ(l.notifier(), dead);
  EXPECT_EQ(l.key(), 4); // the key stays
  EXPECT_EQ(live.keyCount(), 0);
  // Setting another notifier and destroying the listener read only the
  // dead notifier's address (ASan).
  l.setNotifier(dead, channel(9));
  row.l[0].reset();
  EXPECT_EQ(live.keyCount(), 0);
}

// A notifier whose derived state goes first: it retires in its destructor.
class CRetiringNotifier : public CUpdateNotifier {
public:
  ~CRetiringNotifier() override { retire(); }
  using CUpdateNotifier::retire;
};

TEST(CUpdateNotifierTest, RetiredNotifierOrphansListenersAndAcceptsNoMore) {
  CListenerRow row;
  const CUpdateNotifier* retired;
  {
    CRetiringNotifier n;
    retired = &n;
    row.l[0]->setNotifier(&n, channel(1));
    n.retire();
    EXPECT_EQ(row.l[0]->notifier(), nullptr);
    row.l[1]->setNotifier(&n, channel(1));
    EXPECT_EQ(n.keyCount(), 0);
    const CUpdateRecord r{nullptr, 1};
    n.notify(&r);
    EXPECT_TRUE(row.journal.empty());
  }
  // Remembered, as a destroyed notifier would be; its destruction left it alone.
  EXPECT_EQ(row.l[1]->notifier(), retired);
}

// What listener 1 of four (keys all 1) does inside its update().
struct CInsideUpdateCase {
  const char* name;
  std::function<void(CListenerRow&, CUpdateNotifier&)> action;
  std::vector<int> called;
  int remaining;
};

// Not allowed across threads (lock order), but on one thread the walk must
// survive it; ThreadSanitizer rightly reports the lock order.
TEST(CUpdateNotifierTest, WalkSurvivesListenersChangingTheKeyFromInsideUpdate) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "takes the locks against their order";
#endif
  const CInsideUpdateCase cases[] = {
      {"detaches itself", [](CListenerRow& r, CUpdateNotifier&) { r.l[1]->setNotifier(nullptr); },
       {0, 1, 2, 3}, 3},
      {"destroys itself", [](CListenerRow& r, CUpdateNotifier&) { r.l[1].reset(); },
       {0, 1, 2, 3}, 3},
      {"detaches the next", [](CListenerRow& r, CUpdateNotifier&) { r.l[2]->setNotifier(nullptr); },
       {0, 1, 3}, 3},
      {"destroys the next two", [](CListenerRow& r, CUpdateNotifier&) { r.l[2].reset(); r.l[3].reset(); },
       {0, 1}, 2},
      {"detaches the previous", [](CListenerRow& r, CUpdateNotifier&) { r.l[0]->setNotifier(nullptr); },
       {0, 1, 2, 3}, 3},
      {"empties the key", [](CListenerRow& r, CUpdateNotifier&) {
         for (auto& l : r.l) l.reset();
       },
       {0, 1}, 0},
      {"moves the next to another key", [](CListenerRow& r, CUpdateNotifier& n) {
         r.l[2]->setNotifier(&n, channel(2));
       },
       {0, 1, 3}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CUpdateNotifier n;
    CListenerRow row;
    for (auto& l : row.l)
      l->setNotifier(&n, channel(1));
    CListenerRow* r = &row;
    row.l[1]->action = [r, &n, &c] {
      std::function<void(CListenerRow&, CUpdateNotifier&)> act = c.action;
      act(*r, n);
    };
    const CUpdateRecord rec{nullptr, 1};
    n.notify(&rec);
    EXPECT_EQ(idsOf(row.journal), c.called);
    EXPECT_EQ(n.listenerCount(1), c.remaining);
  }
}

TEST(CUpdateNotifierTest, UpdateMayNotifyTheSameNotifierAgain) {
  CUpdateNotifier n;
  CListenerRow row;
  row.l[0]->setNotifier(&n, channel(1));
  row.l[1]->setNotifier(&n, channel(2));
  const CUpdateRecord inner{nullptr, 2};
  row.l[0]->action = [&] { n.notify(&inner); };
  const CUpdateRecord outer{nullptr, 1};
  n.notify(&outer);
  EXPECT_EQ(idsOf(row.journal), (std::vector<int>{0, 1}));
}

// A stand-in for an application-data store: names get numbers from 1.
class CNamedStore : public CUpdateNotifier {
public:
  int64_t getKey(const void* channel) override {
    const char* name = static_cast<const char*>(channel);
    for (size_t i = 0; i < mNames.size(); ++i)
      if (std::strcmp(mNames[i], name) == 0)
        return int64_t(i + 1);
    mNames.push_back(name);
    return int64_t(mNames.size());
  }

  void save(const char* name, const void* origin) {
    const CUpdateRecord r{origin, getKey(name)};
    notify(&r);
  }

private:
  std::vector<const char*> mNames;
};

struct COwner {
  int changes = 0;
  int own = 0;
};

class COwnerListener : public CAppDataListener<COwner> {
public:
  void update(const CUpdateRecord* record) override {
    if (record->origin == owner())
      ++owner()->own;
    else
      ++owner()->changes;
  }
};

TEST(CUpdateNotifierTest, AppDataListenerAttachesByNameAndReachesItsOwner) {
  CNamedStore store;
  COwner owner;
  COwnerListener l;
  EXPECT_EQ(l.owner(), nullptr);
  l.setOwner(&owner);
  store.getKey("ccmap");
  l.setNotifier(&store, "default-preset");
  EXPECT_EQ(l.key(), 2);

  store.save("ccmap", nullptr);
  store.save("default-preset", nullptr);
  store.save("default-preset", &owner);
  EXPECT_EQ(owner.changes, 1);
  EXPECT_EQ(owner.own, 1);
}

TEST(CUpdateNotifierTest, ShardOfAnAddress) {
  struct {
    uintptr_t address;
    int shard;
  } const cases[] = {
      {0x0, 57}, {0x10, 36}, {0x7f0000001000, 63}, {0x5555deadbeef0, 15}, {0x1d2ee0ae40a48dc, 29},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CUpdateNotifierRegistry::shardOf(reinterpret_cast<const void*>(c.address)), c.shard)
        << std::hex << c.address;
}

// Runs body(round) on several threads at once.
void runTogether(int threads, const std::function<void(int)>& body) {
  std::atomic<int> ready{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < threads) {
      }
      body(t);
    });
  for (auto& th : pool)
    th.join();
}

class CCountingListener : public CUpdateListener {
public:
  void update(const CUpdateRecord*) override { calls.fetch_add(1, std::memory_order_relaxed); }
  std::atomic<int> calls{0};
};

TEST(CUpdateNotifierTest, NotifyFromTwoThreadsWhileListenersAttachAndDetach) {
  CUpdateNotifier n;
  CCountingListener steady;
  steady.setNotifier(&n, channel(1));
  std::vector<std::unique_ptr<CCountingListener>> moving(8);
  for (auto& l : moving)
    l = std::make_unique<CCountingListener>();
  constexpr int kRounds = 2000;

  runTogether(4, [&](int t) {
    if (t < 2) {
      const CUpdateRecord r{nullptr, 1 + t};
      for (int i = 0; i < kRounds; ++i)
        n.notify(&r);
    } else {
      // Two threads each move their own listeners between keys and off.
      for (int i = 0; i < kRounds; ++i) {
        CCountingListener& l = *moving[(t - 2) * 4 + i % 4];
        if (i % 3 == 2)
          l.setNotifier(nullptr);
        else
          l.setNotifier(&n, channel(1 + i % 2));
      }
    }
  });
  EXPECT_EQ(steady.calls.load(), kRounds);
  int attached = 0;
  for (auto& l : moving)
    attached += l->notifier() != nullptr;
  EXPECT_EQ(n.listenerCount(1) + n.listenerCount(2), attached + 1);
  // Destroying the listeners while still attached leaves the table empty.
  moving.clear();
  steady.setNotifier(nullptr);
  EXPECT_EQ(n.keyCount(), 0);
}

TEST(CUpdateNotifierTest, ListenerMovedWhileItsNotifierIsDestroyedStaysWithTheNewOne) {
  CUpdateNotifier target;
  CCountingListener l;
  for (int round = 0; round < 100; ++round) {
    auto old = std::make_unique<CUpdateNotifier>();
    l.setNotifier(old.get(), channel(1));
    runTogether(2, [&](int t) {
      if (t == 0)
        old.reset();
      else
        l.setNotifier(&target, channel(1));
    });
    ASSERT_EQ(l.notifier(), &target) << "round " << round;
    ASSERT_EQ(target.listenerCount(1), 1);
  }
  l.setNotifier(nullptr);
}

} // namespace
} // namespace orv

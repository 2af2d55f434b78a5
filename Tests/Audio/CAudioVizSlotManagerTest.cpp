#include "Audio/CAudioVizSlotManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Audio/CAudioVizDataMeter.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CByteArray.h"
#include "Core/CMemoryReader.h"
#include "Core/CWriteSeqBuffer.h"
#include "Platform/CThreadRole.h"
#include "Support/TestText.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using CManager = CAudioVizSlotManager;

class CAudioVizSlotManagerTest : public ::testing::Test {
protected:
  // A meter record whose element tells it apart.
  static CAudioVizData* record(int32_t tag) {
    auto* r = new CAudioVizDataMeter();
    r->element = tag;
    return r;
  }
  static std::vector<int32_t> tags(const CManager::CRecordArray& records) {
    std::vector<int32_t> out;
    for (const CAudioVizData* r : records)
      out.push_back(r->element);
    return out;
  }
  std::vector<int32_t> take(CManager::CSlot* slot, int32_t reader, const char* source = "meter") {
    CManager::CRecordArray out;
    manager->takeNewRecords(slot, CString(source), reader, out);
    std::vector<int32_t> seen = tags(out);
    manager->releaseRecords(slot, out);
    return seen;
  }
  Bytes names() {
    CWriteSeqBuffer out;
    EXPECT_EQ(takeMessage(manager->writeSlotNames(out)), "");
    CByteArray a;
    out.getData(a);
    return Bytes(a.data(), a.data() + a.length());
  }
  static CManager::CNameMap map(std::initializer_list<std::pair<int32_t, const char*>> entries) {
    CManager::CNameMap m;
    for (const auto& [slot, text] : entries)
      m[slot] = CString(text);
    return m;
  }

  std::unique_ptr<CManager> manager = std::make_unique<CManager>();
};

TEST_F(CAudioVizSlotManagerTest, NamesFollowTheFirstPublisher) {
  manager->publishSlotNames(map({{5, "6: Echo A"}}), 1);
  EXPECT_EQ(manager->getGeneration(), 1);
  manager->publishSlotNames(map({{5, "6: Echo B"}}), 2);
  EXPECT_EQ(manager->getGeneration(), 1);
  // Editing the second text, which nobody sees, changes nothing visible.
  manager->publishSlotNames(map({{5, "6: Echo B2"}}), 2);
  EXPECT_EQ(manager->getGeneration(), 1);
  EXPECT_EQ(names(), CRecord().i32(1).i32(5).str("6: Echo A").bytes);
  // The first publisher withdraws: the second text shows.
  manager->publishSlotNames(CManager::CNameMap(), 1);
  EXPECT_EQ(manager->getGeneration(), 2);
  EXPECT_EQ(names(), CRecord().i32(1).i32(5).str("6: Echo B2").bytes);
  // A holder that releases its slot withdraws its name too.
  ASSERT_NE(manager->acquireSlot(5, 2), nullptr);
  EXPECT_TRUE(manager->releaseSlot(5, 2));
  EXPECT_EQ(manager->getGeneration(), 3);
  EXPECT_EQ(names(), CRecord().i32(0).bytes);
}

TEST_F(CAudioVizSlotManagerTest, TheNamesPayloadListsNamedSlotsInOrder) {
  manager->publishSlotNames(map({{47, "48: Last"}, {0, "1: First"}}), 3);
  const Bytes payload = names();
  EXPECT_EQ(payload, CRecord().i32(2).i32(0).str("1: First").i32(47).str("48: Last").bytes);
  CMemoryReader in(payload.data(), int32_t(payload.size()));
  CManager::CNameMap read;
  ASSERT_EQ(takeMessage(CManager::readSlotNames(in, read)), "");
  EXPECT_EQ(read.count(), 2);
  EXPECT_EQ(str(read.find(47)->value), "48: Last");

  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case bad[] = {
      {"negative count", CRecord().i32(-1).bytes},
      {"count beyond the data", CRecord().i32(40).i32(0).bytes},
      {"slot 48", CRecord().i32(1).i32(48).str("x").bytes},
      {"slot -1", CRecord().i32(1).i32(-1).str("x").bytes},
      {"out of order", CRecord().i32(2).i32(3).str("x").i32(3).str("y").bytes},
      {"truncated text", CRecord().i32(1).i32(3).i32(10).bytes},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.what);
    CMemoryReader r(c.bytes.data(), int32_t(c.bytes.size()));
    EXPECT_NE(takeMessage(CManager::readSlotNames(r, read)), "");
    EXPECT_EQ(read.count(), 2);
  }
}

TEST_F(CAudioVizSlotManagerTest, ReadersTakeEachRecordOnceAndTheLastExpectedOneRemovesIt) {
  CManager::CSlot* slot = manager->acquireSlot(3, 0);
  ASSERT_NE(slot, nullptr);
  ASSERT_TRUE(manager->postRecord(slot, CString("meter"), record(1), 2, 0.0));
  EXPECT_THAT(take(slot, 10), ElementsAre(1));
  EXPECT_THAT(take(slot, 10), IsEmpty());
  EXPECT_EQ(manager->getPostedCount(slot, CString("meter")), 1);
  EXPECT_THAT(take(slot, 11), ElementsAre(1));
  EXPECT_EQ(manager->getPostedCount(slot, CString("meter")), 0);

  ASSERT_TRUE(manager->postRecord(slot, CString("meter"), record(2), 1, 0.0));
  EXPECT_THAT(take(slot, 10), ElementsAre(2));
  EXPECT_EQ(manager->getPostedCount(slot, CString("meter")), 0);
}

TEST_F(CAudioVizSlotManagerTest, AReturningReaderTakesWhatCameSinceItsLastVisitNewestFirst) {
  CManager::CSlot* slot = manager->acquireSlot(0, 0);
  for (int32_t i = 1; i <= 2; ++i)
    ASSERT_TRUE(manager->postRecord(slot, CString("meter"), record(i), 3, 0.0));
  EXPECT_THAT(take(slot, 10), ElementsAre(2, 1));
  for (int32_t i = 3; i <= 5; ++i)
    ASSERT_TRUE(manager->postRecord(slot, CString("meter"), record(i), 3, 0.0));
  EXPECT_THAT(take(slot, 10), ElementsAre(5, 4, 3));
  EXPECT_THAT(take(slot, 11), ElementsAre(5, 4, 3, 2, 1));
  EXPECT_THAT(take(slot, 10, "other"), IsEmpty());
}

TEST_F(CAudioVizSlotManagerTest, UntakenRecordsExpireAfterThreeQuartersOfASecond) {
  CManager::CSlot* slot = manager->acquireSlot(0, 0);
  ASSERT_TRUE(manager->postRecord(slot, CString("meter"), record(1), 2, 10.0));
  ASSERT_TRUE(manager->postRecord(slot, CString("meter"), record(2), 2, 10.5));
  struct Case {
    double now;
    int32_t left;
  };
  const Case cases[] = {{10.75, 2}, {10.7501, 1}, {11.25, 1}, {11.2501, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    ASSERT_TRUE(manager->expireRecords(slot, c.now));
    EXPECT_EQ(manager->getPostedCount(slot, CString("meter")), c.left);
  }
}

TEST_F(CAudioVizSlotManagerTest, ASlotHasOneHolderAndKeepsItsListenersAcrossHolders) {
  CManager::CSlot* slot = manager->acquireSlot(7, 1);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(manager->acquireSlot(7, 1), nullptr);
  EXPECT_EQ(manager->acquireSlot(7, 2), nullptr);
  EXPECT_FALSE(manager->releaseSlot(7, 2));
  EXPECT_EQ(slot->owner, 1);

  manager->addSlotListener(7, CString("meter"));
  manager->addSlotListener(7, CString("meter"));
  manager->addSlotListener(7, CString("scope"));
  manager->removeSlotListener(7, CString("scope"));
  CManager::CListenerMap* changes = manager->takeListenerChanges(slot);
  ASSERT_NE(changes, nullptr);
  EXPECT_EQ(changes->count(), 1);
  EXPECT_EQ(changes->find(CString("meter"))->value, 2);
  CManager::freeListenerChanges(changes);
  slot->listeners[CString("meter")] += 2;
  EXPECT_EQ(manager->takeListenerChanges(slot), nullptr);

  ASSERT_TRUE(manager->postRecord(slot, CString("meter"), record(1), 1, 0.0));
  EXPECT_TRUE(manager->releaseSlot(7, 1));
  EXPECT_EQ(manager->getPostedCount(slot, CString("meter")), 0);
  ASSERT_EQ(manager->acquireSlot(7, 2), slot);
  EXPECT_EQ(slot->listeners.find(CString("meter"))->value, 2);
}

TEST_F(CAudioVizSlotManagerTest, SlotsOutsideTheTableAreRefused) {
  for (int32_t index : {-1, 48}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(manager->getSlot(index), nullptr);
    EXPECT_EQ(manager->acquireSlot(index, 0), nullptr);
    EXPECT_FALSE(manager->releaseSlot(index, 0));
    manager->addSlotListener(index, CString("meter"));
    manager->removeSlotListener(index, CString("meter"));
    manager->publishSlotNames(map({{index, "x"}}), 0);
  }
  CManager other;
  CManager::CSlot* foreign = other.acquireSlot(0, 0);
  EXPECT_FALSE(manager->postRecord(foreign, CString("meter"), record(1), 1, 0.0));
  EXPECT_FALSE(manager->expireRecords(foreign, 0.0));
  EXPECT_EQ(manager->takeListenerChanges(foreign), nullptr);
  EXPECT_EQ(names(), CRecord().i32(0).bytes);
  EXPECT_EQ(manager->getGeneration(), 0);
}

// The audio thread never waits: a post that finds the slot locked drops its
// record.
TEST_F(CAudioVizSlotManagerTest, TheAudioThreadOnlyTriesTheLocks) {
  CManager::CSlot* slot = manager->acquireSlot(0, 0);
  std::atomic<int> step{0};
  std::thread main([&] {
    slot->dataLock.lock();
    step = 1;
    while (step.load() != 2)
      std::this_thread::yield();
    slot->dataLock.unlock();
  });
  while (step.load() != 1)
    std::this_thread::yield();
  {
    plat::CAudioThreadScope scope;
    EXPECT_FALSE(manager->postRecord(slot, CString("meter"), record(1), 1, 0.0));
    EXPECT_FALSE(manager->expireRecords(slot, 5.0));
    EXPECT_EQ(manager->acquireSlot(0, 0), nullptr);
  }
  step = 2;
  main.join();
  plat::CAudioThreadScope scope;
  EXPECT_TRUE(manager->postRecord(slot, CString("meter"), record(2), 1, 0.0));
  EXPECT_EQ(manager->getPostedCount(slot, CString("meter")), 1);
}

// What the holder's audio thread does, block after block, comes from the
// pool once it is warm: acquiring, posting, expiring, taking listener
// changes and releasing.
TEST_F(CAudioVizSlotManagerTest, TheHoldersAudioThreadTakesNothingFromTheSystemHeap) {
  auto cycle = [&](double now) {
    manager->addSlotListener(4, CString("meter"));
    auto* record = new CAudioVizDataMeter();
    plat::CAudioThreadScope scope;
    CManager::CSlot* slot = manager->acquireSlot(4, 0);
    ASSERT_NE(slot, nullptr);
    CManager::freeListenerChanges(manager->takeListenerChanges(slot));
    ASSERT_TRUE(manager->postRecord(slot, CString("meter"), record, 1, now));
    ASSERT_TRUE(manager->expireRecords(slot, now + 1.0));
    ASSERT_TRUE(manager->postRecord(slot, CString("meter"), new CAudioVizDataMeter(), 1, now));
    ASSERT_TRUE(manager->dropAllRecords(slot));
    ASSERT_TRUE(manager->releaseSlot(4, 0));
  };
  cycle(0.0);
  CAllocationWatch watch;
  for (int32_t i = 1; i <= 3; ++i)
    cycle(double(i));
  if (CAllocationWatch::available()) {
    EXPECT_EQ(watch.count(), 0);
  }
}

TEST(CAudioVizSlotManagerSharedTest, TheFirstUserMakesItAndTheLastOneEndsIt) {
  EXPECT_EQ(CManager::getShared(), nullptr);
  CManager* a = CManager::acquireShared();
  CManager* b = CManager::acquireShared();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->joinInstance(), 0);
  EXPECT_EQ(b->joinInstance(), 1);
  CManager::releaseShared();
  EXPECT_EQ(CManager::getShared(), a);
  CManager::releaseShared();
  EXPECT_EQ(CManager::getShared(), nullptr);
  CManager::releaseShared();
}

} // namespace

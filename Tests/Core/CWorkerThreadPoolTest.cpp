#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <pthread.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Core/CError.h"
#include "Core/CPersistentThread.h"
#include "Core/CThread.h"
#include "Core/CWorkerThread.h"
#include "Core/CWorkerThreadPool.h"
#include "Core/ThreadTestSupport.h"
#include "Support/CLogCapture.h"

namespace {

using orv::CError;
using orv::CPersistentThread;
using orv::CWorkerThread;
using orv::CWorkerThreadPool;
using namespace orv::test;

// What the jobs of one test share: runs per job, the system threads they ran
// on, a turn that orders their finishing, and a gate that holds them.
struct CRound {
  CBoard board;
  std::vector<int> runs;
  std::set<pthread_t> systemThreads;
  int turn = 0;
  bool gateOpen = true;

  explicit CRound(int jobs) : runs(size_t(jobs)) {}
  int totalRuns() {
    return board.read([&] {
      int n = 0;
      for (int r : runs)
        n += r;
      return n;
    });
  }
  void setGate(bool open) {
    board.change([&] { gateOpen = open; });
  }
};

class CTestJob : public CWorkerThread {
public:
  // finishTurn >= 0: the job ends only in that turn. failure: the message of
  // the error each run returns.
  CTestJob(CRound& round, int index, int finishTurn = -1, const char* failure = nullptr)
      : mRound(round), mIndex(index), mFinishTurn(finishTurn), mFailure(failure) {}
  ~CTestJob() override { ++sDeleted; }

  CError* process() noexcept override {
    const bool ordered = mFinishTurn >= 0;
    mRound.board.waitFor([&] { return mRound.gateOpen && (!ordered || mRound.turn == mFinishTurn); });
    mRound.board.change([&] {
      ++mRound.runs[size_t(mIndex)];
      mRound.systemThreads.insert(pthread_self());
      if (ordered)
        ++mRound.turn;
    });
    if (mFailure)
      return ORV_ERROR(nullptr, orv::emptyString, mFailure);
    return nullptr;
  }

  static inline std::atomic<int> sDeleted{0};

private:
  CRound& mRound;
  int mIndex;
  int mFinishTurn;
  const char* mFailure;
};

class WorkerThreadPoolTest : public testing::Test {
protected:
  void SetUp() override { CWorkerThreadPool::deleteFreeThreads(); }
  void TearDown() override { CWorkerThreadPool::deleteFreeThreads(); }

  static void addJobs(CWorkerThreadPool& pool, CRound& round, int count) {
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(pool.addThread(new CTestJob(round, i)), nullptr);
  }
  static std::set<CPersistentThread*> threadsOf(const CWorkerThreadPool& pool) {
    std::set<CPersistentThread*> out;
    for (int32_t i = 0; i < pool.threadCount(); ++i)
      out.insert(pool.getThread(i));
    return out;
  }
};

// Jobs forced to finish first to last, last to first and out of order; the
// caller works alongside them.
TEST_F(WorkerThreadPoolTest, WaitReturnsOnceEveryJobRanWhateverTheOrderTheyFinishIn) {
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}};
  for (const std::vector<int>& order : orders) {
    CRound round(4);
    CWorkerThreadPool pool;
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(pool.addThread(new CTestJob(round, i, order[size_t(i)])), nullptr);
    ASSERT_EQ(pool.threadCount(), 4);
    for (int32_t i = 0; i < pool.threadCount(); ++i)
      EXPECT_EQ(static_cast<CTestJob*>(pool.getThread(i)->getJob())->getThread(), pool.getThread(i));
    pool.startAll();
    int callerWork = 0;
    for (int i = 0; i < 1000; ++i)
      callerWork += i;
    EXPECT_EQ(pool.wait(true), nullptr);
    EXPECT_EQ(round.runs, std::vector<int>(4, 1));
    EXPECT_EQ(round.systemThreads.size(), 4u);
    EXPECT_EQ(callerWork, 499500);
  }
}

TEST_F(WorkerThreadPoolTest, AnEmptyPoolWaitsForNothing) {
  CWorkerThreadPool pool;
  pool.startAll();
  EXPECT_EQ(pool.wait(true), nullptr);
  EXPECT_EQ(pool.wait(false), nullptr);
}

TEST_F(WorkerThreadPoolTest, ANewPoolTakesTheFreedThreadsAndCreatesOnlyWhatIsMissing) {
  const int baseline = taskCount();
  std::set<CPersistentThread*> first;
  std::set<pthread_t> firstSystem;
  {
    CRound round(3);
    CWorkerThreadPool pool;
    addJobs(pool, round, 3);
    first = threadsOf(pool);
    pool.startAll();
    ASSERT_EQ(pool.wait(true), nullptr);
    firstSystem = round.systemThreads;
  }
  EXPECT_EQ(taskCount(), baseline + 3); // still running in the free list

  const int deletedBefore = CTestJob::sDeleted;
  {
    CRound round(3);
    CWorkerThreadPool pool;
    addJobs(pool, round, 3);
    EXPECT_EQ(taskCount(), baseline + 3);
    EXPECT_EQ(threadsOf(pool), first);
    pool.startAll();
    ASSERT_EQ(pool.wait(true), nullptr);
    EXPECT_EQ(round.systemThreads, firstSystem);
  }
  EXPECT_EQ(CTestJob::sDeleted - deletedBefore, 3);

  {
    CRound round(5);
    CWorkerThreadPool pool;
    addJobs(pool, round, 5);
    EXPECT_EQ(taskCount(), baseline + 5);
    std::set<CPersistentThread*> all = threadsOf(pool);
    EXPECT_TRUE(std::includes(all.begin(), all.end(), first.begin(), first.end()));
    pool.startAll();
    ASSERT_EQ(pool.wait(true), nullptr);
    EXPECT_EQ(round.runs, std::vector<int>(5, 1));
  }

  // Ending the free list stops and joins every thread.
  CWorkerThreadPool::deleteFreeThreads();
  EXPECT_EQ(taskCount(), baseline);
}

TEST_F(WorkerThreadPoolTest, JobErrorsAreReturnedOneByOneWithThePoolsLocationOrLogged) {
  const char* failures[] = {nullptr, "@orvstr_Test_job_One Job one failed.", nullptr,
                            "@orvstr_Test_job_Three Job three failed."};
  for (const bool returnError : {true, false}) {
    SCOPED_TRACE(returnError);
    CLogCapture capture;
    CRound round(4);
    CWorkerThreadPool pool;
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(pool.addThread(new CTestJob(round, i, -1, failures[i])), nullptr);
    pool.startAll();
    if (returnError) {
      std::set<std::string> messages;
      for (int i = 0; i < 2; ++i) {
        CError* err = pool.wait(true);
        ASSERT_NE(err, nullptr);
        EXPECT_TRUE(hasLineStarting(err, "Sources/Core/CWorkerThreadPool( "));
        EXPECT_TRUE(hasLineStarting(err, "Tests/Core/CWorkerThreadPoolTest( "));
        messages.insert(messageOf(err));
      }
      EXPECT_EQ(messages, (std::set<std::string>{"Job one failed.", "Job three failed."}));
      EXPECT_EQ(pool.wait(true), nullptr);
      EXPECT_EQ(capture.count(), 0u);
    } else {
      EXPECT_EQ(pool.wait(false), nullptr);
      EXPECT_TRUE(capture.contains("Job one failed."));
      EXPECT_TRUE(capture.contains("Job three failed."));
      EXPECT_EQ(pool.wait(true), nullptr);
    }
    EXPECT_EQ(round.totalRuns(), 4);
  }
}

TEST_F(WorkerThreadPoolTest, TheFirstErrorEndsTheWaitWhileOthersRunAndDestroyingThePoolWaits) {
  CLogCapture capture;
  CRound round(3);
  {
    CWorkerThreadPool pool;
    // Job 0 fails at once; jobs 1 and 2 are held until turn 5.
    ASSERT_EQ(pool.addThread(new CTestJob(round, 0, 0, "@orvstr_Test_job_First First failed.")),
              nullptr);
    ASSERT_EQ(pool.addThread(new CTestJob(round, 1, 5, "@orvstr_Test_job_Late Late failed.")),
              nullptr);
    ASSERT_EQ(pool.addThread(new CTestJob(round, 2, 6)), nullptr);
    pool.startAll();
    EXPECT_EQ(messageOf(pool.wait(true)), "First failed.");
    EXPECT_EQ(round.totalRuns(), 1);
    round.board.change([&] { round.turn = 5; });
  }
  EXPECT_EQ(round.totalRuns(), 3);
  EXPECT_TRUE(capture.contains("Late failed."));
  EXPECT_FALSE(capture.contains("First failed."));
}

TEST_F(WorkerThreadPoolTest, StartingAgainRunsTheJobAgainEvenWhileItIsStillBusy) {
  CRound round(2);
  CWorkerThreadPool pool;
  addJobs(pool, round, 2);
  pool.startAll();
  ASSERT_EQ(pool.wait(true), nullptr);
  pool.startAll();
  ASSERT_EQ(pool.wait(true), nullptr);
  EXPECT_EQ(round.runs, (std::vector<int>{2, 2}));

  // Two starts of a job that is held in its run: both runs before the wait ends.
  round.setGate(false);
  CPersistentThread* thread = pool.getThread(0);
  thread->startJob();
  thread->startJob();
  round.setGate(true);
  ASSERT_EQ(pool.wait(true), nullptr);
  EXPECT_EQ(round.runs, (std::vector<int>{4, 2}));
}

TEST_F(WorkerThreadPoolTest, AThreadStoppedWhileAsleepDoesNotRunItsJobAndIsRestartedWhenTakenAgain) {
  CPersistentThread* stopped = nullptr;
  {
    CRound round(1);
    CWorkerThreadPool pool;
    addJobs(pool, round, 1);
    pool.startAll();
    ASSERT_EQ(pool.wait(true), nullptr);
    stopped = pool.getThread(0);
    stopped->stopThread();
    EXPECT_FALSE(stopped->isRunning());
    EXPECT_EQ(round.runs[0], 1);
  }
  CRound round(1);
  CWorkerThreadPool pool;
  addJobs(pool, round, 1);
  EXPECT_EQ(pool.getThread(0), stopped);
  EXPECT_TRUE(stopped->isRunning());
  pool.startAll();
  ASSERT_EQ(pool.wait(true), nullptr);
  EXPECT_EQ(round.runs[0], 1);
}

// Pools built and destroyed at once on several threads share the free list.
TEST_F(WorkerThreadPoolTest, PoolsOnSeveralThreadsShareTheFreeList) {
  std::atomic<int> failures{0};
  auto rounds = [&] {
    for (int r = 0; r < 20; ++r) {
      CRound round(3);
      CWorkerThreadPool pool;
      for (int i = 0; i < 3; ++i)
        if (CError* err = pool.addThread(new CTestJob(round, i))) {
          CError::release(err);
          ++failures;
        }
      pool.startAll();
      if (CError* err = pool.wait(true)) {
        CError::release(err);
        ++failures;
      }
      if (round.totalRuns() != 3)
        ++failures;
    }
  };
  std::thread a(rounds), b(rounds);
  rounds();
  a.join();
  b.join();
  EXPECT_EQ(failures, 0);
}

} // namespace

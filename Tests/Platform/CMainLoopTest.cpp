#include "Platform/CMainLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace orv::plat {
namespace {

std::vector<std::string> gRuns;

void note(void* context, int64_t arg) {
  gRuns.push_back(static_cast<const char*>(context) + std::to_string(arg));
}

void repost(void* context, int64_t arg) {
  note(context, arg);
  CMainLoop::instance().post(&note, context, arg + 1);
}

class CMainLoopTest : public ::testing::Test {
protected:
  void SetUp() override {
    CMainLoop::instance().reset();
    gRuns.clear();
  }
  void TearDown() override { CMainLoop::instance().reset(); }
};

TEST_F(CMainLoopTest, PostedTasksRunInOrderWhenDrained) {
  CMainLoop& loop = CMainLoop::instance();
  char p[] = "p";
  loop.post(&note, p, 1);
  loop.post(&repost, p, 2);
  EXPECT_TRUE(gRuns.empty());
  // A task posted while draining waits for the next drain.
  EXPECT_EQ(loop.runPending(), 2);
  EXPECT_EQ(gRuns, (std::vector<std::string>{"p1", "p2"}));
  EXPECT_EQ(loop.runPending(), 1);
  EXPECT_EQ(gRuns.back(), "p3");
  EXPECT_EQ(loop.runPending(), 0);

  std::thread other([&] { loop.post(&note, p, 9); });
  other.join();
  EXPECT_EQ(loop.runPending(), 1);
  EXPECT_EQ(gRuns.back(), "p9");
}

TEST_F(CMainLoopTest, TimersFireInDueOrderAsTheClockAdvances) {
  CMainLoop& loop = CMainLoop::instance();
  char a[] = "a", b[] = "b";
  const int32_t ta = loop.addTimer(30, &note, a, 0);
  loop.addTimer(20, &note, b, 0);
  EXPECT_EQ(loop.advance(19), 0);
  // b at 20, a at 30, b at 40, then a and b both at 60.
  EXPECT_EQ(loop.advance(41), 5);
  EXPECT_EQ(gRuns, (std::vector<std::string>{"b0", "a0", "b0", "a0", "b0"}));
  EXPECT_EQ(loop.nowMs(), 60u);
  loop.removeTimer(ta);
  gRuns.clear();
  EXPECT_EQ(loop.advance(20), 1);
  EXPECT_EQ(gRuns, std::vector<std::string>{"b0"});
}

// Records what the loop tells its backend.
class CRecordingBackend : public CMainLoop::IBackend {
public:
  void wake() noexcept override { ++wakes; }
  int32_t addTimer(int32_t id, uint64_t intervalMs) noexcept override {
    if (refuse != 0)
      return refuse;
    added.push_back(std::to_string(id) + "/" + std::to_string(intervalMs));
    return 0;
  }
  void removeTimer(int32_t id) noexcept override { removed.push_back(id); }
  int32_t addFdWatch(int32_t id, int fd) noexcept override {
    if (refuse != 0)
      return refuse;
    watched.push_back(std::to_string(id) + "/fd" + std::to_string(fd));
    return 0;
  }
  void removeFdWatch(int32_t id) noexcept override { unwatched.push_back(id); }

  int wakes = 0;
  int32_t refuse = 0;
  std::vector<std::string> added;
  std::vector<int32_t> removed;
  std::vector<std::string> watched;
  std::vector<int32_t> unwatched;
};

TEST_F(CMainLoopTest, ABackendGetsTheTimersAndTheWakes) {
  CMainLoop& loop = CMainLoop::instance();
  char a[] = "a";
  const int32_t t1 = loop.addTimer(30, &note, a, 1);
  const int32_t t2 = loop.addTimer(20, &note, a, 2);

  CRecordingBackend backend;
  loop.setBackend(&backend);
  EXPECT_EQ(backend.added, (std::vector<std::string>{std::to_string(t1) + "/30", std::to_string(t2) + "/20"}));
  std::thread([&] { loop.post(&note, a, 3); }).join();
  EXPECT_EQ(backend.wakes, 1);

  // The backend's timers run the tasks by id; a removed one runs nothing.
  EXPECT_TRUE(loop.fireTimer(t2));
  EXPECT_EQ(gRuns, std::vector<std::string>{"a2"});
  loop.removeTimer(t2);
  EXPECT_EQ(backend.removed, std::vector<int32_t>{t2});
  EXPECT_FALSE(loop.fireTimer(t2));
  EXPECT_EQ(gRuns.size(), 1u);

  // A refused timer is not made.
  backend.refuse = 5;
  int32_t status = 0;
  EXPECT_EQ(loop.addTimer(10, &note, a, 4, &status), 0);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(loop.timerCount(), 1);

  // Headless again: the backend loses the timers and is not woken any more.
  loop.setBackend(nullptr);
  EXPECT_EQ(backend.removed, (std::vector<int32_t>{t2, t1}));
  loop.post(&note, a, 5);
  EXPECT_EQ(backend.wakes, 1);
  EXPECT_EQ(loop.pendingCount(), 2);
  EXPECT_TRUE(loop.hasTimer(t1));
}

TEST_F(CMainLoopTest, IntervalsAreBounded) {
  CMainLoop& loop = CMainLoop::instance();
  char a[] = "a";
  loop.addTimer(0, &note, a, 0);
  EXPECT_EQ(loop.advance(1), 1);
  loop.reset();
  // An endless interval would wrap the due time and fire at once.
  loop.addTimer(UINT64_MAX, &note, a, 1);
  EXPECT_EQ(loop.advance(CMainLoop::kMaxIntervalMs - 1), 0);
  EXPECT_EQ(loop.advance(1), 1);
  EXPECT_EQ(gRuns.back(), "a1");
}

TEST_F(CMainLoopTest, TheMainThreadIsTheRecordedOne) {
  CMainLoop& loop = CMainLoop::instance();
  loop.setMainThread(pthread_self());
  EXPECT_TRUE(loop.isMainThread());
  bool other = true;
  std::thread([&] { other = loop.isMainThread(); }).join();
  EXPECT_FALSE(other);
}


namespace turns {

int gTurnCalls = 0;
int gReraise = 0;
void turnHandler(void*, int64_t) {
  ++gTurnCalls;
  // A turn that calls back into the plug-in runs no nested turn.
  EXPECT_EQ(CMainLoop::instance().runTurns(), 0);
  if (gReraise > 0) {
    --gReraise;
    CMainLoop::instance().raisePending();
  }
}
void removeOther(void* context, int64_t) {
  ++gTurnCalls;
  CMainLoop::instance().removeTurnHandler(&turnHandler, context);
}

} // namespace turns

TEST_F(CMainLoopTest, TurnsRunOnlyWhileTheFlagIsUp) {
  using namespace turns;
  CMainLoop& loop = CMainLoop::instance();
  loop.setMainThread(pthread_self());
  gTurnCalls = 0;
  gReraise = 0;
  char a[] = "a";
  loop.addTurnHandler(&turnHandler, a);
  loop.addTurnHandler(&turnHandler, a);
  EXPECT_EQ(loop.turnHandlerCount(), 1);

  // Nothing raised: an entry costs one atomic load.
  EXPECT_EQ(loop.runTurns(), 0);
  EXPECT_EQ(gTurnCalls, 0);

  // The audio thread raises the flag; the next entry on the main thread runs
  // the turn, an entry on another thread does not.
  std::thread([&] { loop.raisePending(); }).join();
  int32_t otherTurns = -1;
  std::thread([&] { otherTurns = loop.runTurns(); }).join();
  EXPECT_EQ(otherTurns, 0);
  EXPECT_TRUE(loop.isPendingRaised());
  EXPECT_EQ(loop.runTurns(), 1);
  EXPECT_EQ(gTurnCalls, 1);
  EXPECT_FALSE(loop.isPendingRaised());

  // A post raises it too; the task runs before the handlers.
  loop.post(&note, a, 7);
  EXPECT_EQ(loop.runTurns(), 1);
  EXPECT_EQ(gRuns, std::vector<std::string>{"a7"});
  EXPECT_EQ(gTurnCalls, 2);

  // Work that keeps raising the flag cannot hold the host forever.
  gReraise = 100;
  loop.raisePending();
  EXPECT_EQ(loop.runTurns(), CMainLoop::kMaxTurnRounds);
  EXPECT_TRUE(loop.isPendingRaised());
  gReraise = 0;
  EXPECT_EQ(loop.runTurns(), 1);

  // A handler removed in a turn is not called later in that turn.
  loop.removeTurnHandler(&turnHandler, a);
  loop.addTurnHandler(&removeOther, a);
  loop.addTurnHandler(&turnHandler, a);
  gTurnCalls = 0;
  loop.raisePending();
  EXPECT_EQ(loop.runTurns(), 1);
  EXPECT_EQ(gTurnCalls, 1);
  EXPECT_EQ(loop.turnHandlerCount(), 1);
}

// A pipe whose ends close with the scope.
struct CPipe {
  CPipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~CPipe() {
    closeRead();
    closeWrite();
  }
  void put() { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
  void take() {
    char c;
    EXPECT_EQ(::read(fds[0], &c, 1), 1);
  }
  void closeRead() {
    if (fds[0] >= 0)
      ::close(fds[0]);
    fds[0] = -1;
  }
  void closeWrite() {
    if (fds[1] >= 0)
      ::close(fds[1]);
    fds[1] = -1;
  }
  int in() const { return fds[0]; }
  int fds[2] = {-1, -1};
};

// Removes the watch whose id is gRemoveWatch: its own or another one.
int32_t gRemoveWatch = 0;
void noteAndRemoveWatch(void* context, int64_t fd) {
  note(context, fd);
  CMainLoop::instance().removeFdWatch(gRemoveWatch);
}

TEST_F(CMainLoopTest, WatchesRunWhileTheirDescriptorsAreReadable) {
  CMainLoop& loop = CMainLoop::instance();
  char a[] = "a", b[] = "b";
  CPipe pa, pb;
  const std::string fa = std::to_string(pa.in()), fb = std::to_string(pb.in());
  const int32_t wa = loop.addFdWatch(pa.in(), &note, a);
  const int32_t wb = loop.addFdWatch(pb.in(), &note, b);
  ASSERT_GT(wa, 0);
  ASSERT_GT(wb, 0);
  EXPECT_NE(wa, wb);
  EXPECT_EQ(loop.fdWatchCount(), 2);
  EXPECT_EQ(loop.pollWatches(0), 0);
  EXPECT_EQ(loop.pollWatches(10), 0);

  // Every ready watch once per poll, in the order they were added, for as
  // long as its descriptor stays readable.
  pb.put();
  EXPECT_EQ(loop.pollWatches(0), 1);
  pa.put();
  EXPECT_EQ(loop.pollWatches(-1), 2);
  EXPECT_EQ(gRuns, (std::vector<std::string>{"b" + fb, "a" + fa, "b" + fb}));
  pa.take();
  pb.take();
  EXPECT_EQ(loop.pollWatches(0), 0);

  // A hung-up writer counts as readable: the reader learns of the end.
  gRuns.clear();
  pb.closeWrite();
  EXPECT_EQ(loop.pollWatches(0), 1);
  EXPECT_EQ(gRuns, std::vector<std::string>{"b" + fb});
  loop.removeFdWatch(wb);
  EXPECT_FALSE(loop.hasFdWatch(wb));
  EXPECT_TRUE(loop.hasFdWatch(wa));
  EXPECT_FALSE(loop.fireFdWatch(wb));
  loop.removeFdWatch(wb);
  EXPECT_EQ(loop.fdWatchCount(), 1);
}

TEST_F(CMainLoopTest, WatchesRemovedWhileThePollRuns) {
  CMainLoop& loop = CMainLoop::instance();
  char a[] = "a", b[] = "b";
  CPipe pa, pb;
  // The first task removes the second's watch before its turn: it is skipped.
  const int32_t wa = loop.addFdWatch(pa.in(), &noteAndRemoveWatch, a);
  const int32_t wb = loop.addFdWatch(pb.in(), &note, b);
  gRemoveWatch = wb;
  pa.put();
  pb.put();
  EXPECT_EQ(loop.pollWatches(0), 1);
  EXPECT_EQ(gRuns, std::vector<std::string>{"a" + std::to_string(pa.in())});
  // A task that removes its own watch.
  gRemoveWatch = wa;
  EXPECT_EQ(loop.pollWatches(0), 1);
  EXPECT_EQ(loop.fdWatchCount(), 0);
  EXPECT_EQ(loop.pollWatches(0), 0);
}

TEST_F(CMainLoopTest, WatchesOfBadDescriptors) {
  CMainLoop& loop = CMainLoop::instance();
  char a[] = "a";
  int32_t status = 0;
  EXPECT_EQ(loop.addFdWatch(-1, &note, a, &status), 0);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(loop.fdWatchCount(), 0);

  // A descriptor closed under its watch: its task is not run, the other's is.
  CPipe gone, live;
  loop.addFdWatch(gone.in(), &note, a);
  loop.addFdWatch(live.in(), &note, a);
  gone.closeRead();
  live.put();
  EXPECT_EQ(loop.pollWatches(0), 1);
  EXPECT_EQ(gRuns, std::vector<std::string>{"a" + std::to_string(live.in())});
}

TEST_F(CMainLoopTest, ABackendGetsTheWatches) {
  CMainLoop& loop = CMainLoop::instance();
  char a[] = "a";
  CPipe p1, p2;
  const int32_t w1 = loop.addFdWatch(p1.in(), &note, a);
  CRecordingBackend backend;
  loop.setBackend(&backend);
  const int32_t w2 = loop.addFdWatch(p2.in(), &note, a);
  const std::string f1 = std::to_string(p1.in()), f2 = std::to_string(p2.in());
  EXPECT_EQ(backend.watched,
            (std::vector<std::string>{std::to_string(w1) + "/fd" + f1, std::to_string(w2) + "/fd" + f2}));
  EXPECT_TRUE(loop.fireFdWatch(w2));
  EXPECT_EQ(gRuns, std::vector<std::string>{"a" + f2});

  backend.refuse = 7;
  int32_t status = 0;
  EXPECT_EQ(loop.addFdWatch(p2.in(), &note, a, &status), 0);
  EXPECT_EQ(status, 7);
  EXPECT_EQ(loop.fdWatchCount(), 2);
  backend.refuse = 0;

  loop.removeFdWatch(w1);
  EXPECT_EQ(backend.unwatched, std::vector<int32_t>{w1});
  loop.setBackend(nullptr);
  EXPECT_EQ(backend.unwatched, (std::vector<int32_t>{w1, w2}));
  EXPECT_TRUE(loop.hasFdWatch(w2));
  loop.reset();
  EXPECT_EQ(loop.fdWatchCount(), 0);
}

} // namespace
} // namespace orv::plat

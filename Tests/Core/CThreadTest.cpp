#include <gtest/gtest.h>

#include <pthread.h>
#include <string>

#include "Core/CError.h"
#include "Core/CThread.h"
#include "Core/ThreadTestSupport.h"
#include "Support/CLogCapture.h"

namespace {

using orv::CError;
using orv::CString;
using orv::CThread;
using namespace orv::test;

// Counts its starts, wake-ups and ends; records what it sees of its own name.
class CCountingThread : public CThread {
public:
  CCountingThread() noexcept = default;
  explicit CCountingThread(const CString& name, const char* failure = nullptr,
                           int extraWaits = 0) noexcept
      : CThread(name), mFailure(failure), mExtraWaits(extraWaits) {}
  ~CCountingThread() override { stopThread(); }

  CBoard board;
  int starts = 0;
  int wakes = 0;
  int ends = 0;
  bool waitLoop = true; // set while the thread is not running
  std::string registeredName;
  std::string systemName;

protected:
  CError* run() noexcept override {
    char buffer[64] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    const std::string own = utf8Of(getThreadName(pthread_self()));
    board.change([&] {
      ++starts;
      registeredName = own;
      systemName = buffer;
    });
    while (waitLoop && waitSignal())
      board.change([&] { ++wakes; });
    for (int i = 0; i < mExtraWaits; ++i)
      if (waitSignal())
        board.change([&] { ++wakes; });
    board.change([&] { ++ends; });
    if (mFailure)
      return ORV_ERROR(nullptr, orv::emptyString, mFailure);
    return nullptr;
  }

private:
  const char* mFailure = nullptr;
  int mExtraWaits = 0;
};

TEST(ThreadTest, StartingARunningThreadFailsAndLeavesItRunning) {
  CCountingThread thread;
  ASSERT_EQ(thread.runThread(false), nullptr);
  CError* err = thread.runThread(false);
  ASSERT_NE(err, nullptr);
  EXPECT_TRUE(hasLineStarting(err, "Sources/Core/CThread( "));
  EXPECT_EQ(messageOf(err), "Thread is already running.");
  EXPECT_TRUE(thread.isRunning());

  // Still the first body, and it still answers.
  thread.signal();
  EXPECT_TRUE(thread.board.waitFor([&] { return thread.wakes == 1; }));
  thread.stopThread();
  EXPECT_EQ(thread.board.read([&] { return thread.starts * 10 + thread.ends; }), 11);
}

TEST(ThreadTest, StopIsHarmlessWhenIdleOrRepeatedAndAStoppedThreadStartsAgainCleanly) {
  CCountingThread thread;
  thread.stopThread();
  EXPECT_FALSE(thread.isRunning());

  ASSERT_EQ(thread.runThread(false), nullptr);
  thread.signal();
  ASSERT_TRUE(thread.board.waitFor([&] { return thread.wakes == 1; }));
  thread.stopThread();
  thread.stopThread();
  EXPECT_FALSE(thread.isRunning());
  EXPECT_EQ(thread.ends, 1);

  // A body that ended on its own leaves the stop's wake-up unused; the next
  // body does not get it.
  thread.waitLoop = false;
  ASSERT_EQ(thread.runThread(false), nullptr);
  ASSERT_TRUE(thread.board.waitFor([&] { return thread.ends == 2; }));
  thread.stopThread();
  thread.waitLoop = true;
  ASSERT_EQ(thread.runThread(false), nullptr);
  ASSERT_TRUE(thread.board.waitFor([&] { return thread.starts == 3; }));
  thread.stopThread();
  EXPECT_EQ(thread.wakes, 1);
  EXPECT_EQ(thread.ends, 3);
}

// A body that waits again after it was told to stop is not put to sleep.
TEST(ThreadTest, WaitSignalKeepsAnsweringFalseOnceAStopWasRequested) {
  CCountingThread thread("", nullptr, 3);
  ASSERT_EQ(thread.runThread(false), nullptr);
  thread.stopThread();
  EXPECT_EQ(thread.ends, 1);
  EXPECT_EQ(thread.wakes, 0);
}

TEST(ThreadTest, ABodyErrorGoesToTheLog) {
  CLogCapture capture;
  {
    CCountingThread thread("", "@orvstr_Test_body_Failed Body failed.");
    ASSERT_EQ(thread.runThread(false), nullptr);
    thread.stopThread();
  }
  EXPECT_TRUE(capture.contains("Body failed."));
  EXPECT_FALSE(capture.contains("orvstr_"));
  EXPECT_TRUE(capture.contains("Tests/Core/CThreadTest( "));
}

TEST(ThreadTest, NamesAreRegisteredWhileRunningAndGivenToTheSystemCut) {
  struct Case {
    const char* utf8;
    const char* system; // null: not set, the creator's name stays
  };
  const Case cases[] = {
      {"worker-thread", "worker-thread"},
      {"exactly-15-char", "exactly-15-char"},
      {"a-much-longer-thread-name", "a-much-longer-t"},
      // Eight two-byte characters: the cut falls inside the eighth.
      {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4",
       "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"},
      {"", nullptr},
  };
  char creator[64] = {};
  pthread_getname_np(pthread_self(), creator, sizeof creator);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    CString name;
    name.setUTF8(c.utf8);
    CCountingThread thread(name);
    ASSERT_EQ(thread.runThread(false), nullptr);
    const pthread_t handle = thread.handle();
    EXPECT_EQ(utf8Of(CThread::getThreadName(handle)), c.utf8);
    ASSERT_TRUE(thread.board.waitFor([&] { return thread.starts == 1; }));
    EXPECT_EQ(thread.registeredName, c.utf8);
    EXPECT_EQ(thread.systemName, c.system ? c.system : creator);
    thread.stopThread();
    EXPECT_EQ(utf8Of(CThread::getThreadName(handle)), "");
  }
}

TEST(ThreadTest, HighPriorityStartsWithOrWithoutPrivileges) {
  for (const bool high : {false, true}) {
    SCOPED_TRACE(high);
    CCountingThread thread;
    ASSERT_EQ(thread.runThread(high), nullptr);
    thread.signal();
    EXPECT_TRUE(thread.board.waitFor([&] { return thread.wakes == 1; }));
    thread.stopThread();
    EXPECT_EQ(thread.ends, 1);
  }
}

} // namespace

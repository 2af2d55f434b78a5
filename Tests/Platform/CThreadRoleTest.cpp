#include "Platform/CThreadRole.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>

#include "Platform/CMainLoop.h"

namespace orv::plat {
namespace {

struct CRoles {
  bool audio = false;
  bool mainOrUnknown = false;
};

CRoles rolesHere() { return {CThreadRole::isAudioThread(), CThreadRole::isMainThreadOrUnknown()}; }

CRoles rolesOnAnotherThread() {
  CRoles seen;
  std::thread t([&] { seen = rolesHere(); });
  t.join();
  return seen;
}

// Runs first: the main thread is recorded only in the last test of this file.
TEST(CThreadRoleTest, ScopesMarkOnlyTheirOwnThreadAndNest) {
  ASSERT_FALSE(CMainLoop::instance().hasMainThread());
  EXPECT_FALSE(CThreadRole::isAudioThread());
  // No main thread recorded: every thread but an audio one counts as main.
  EXPECT_TRUE(CThreadRole::isMainThreadOrUnknown());
  EXPECT_TRUE(rolesOnAnotherThread().mainOrUnknown);
  {
    CAudioThreadScope process;
    EXPECT_TRUE(CThreadRole::isAudioThread());
    EXPECT_FALSE(CThreadRole::isMainThreadOrUnknown());
    {
      CAudioThreadScope flush;
      EXPECT_TRUE(CThreadRole::isAudioThread());
    }
    // The outer scope still holds after the inner one ends.
    EXPECT_TRUE(CThreadRole::isAudioThread());
    const CRoles other = rolesOnAnotherThread();
    EXPECT_FALSE(other.audio);
    EXPECT_TRUE(other.mainOrUnknown);
  }
  EXPECT_FALSE(CThreadRole::isAudioThread());
  EXPECT_TRUE(CThreadRole::isMainThreadOrUnknown());
}

#if defined(ORV_THREAD_CHECKS) && ORV_THREAD_CHECKS
TEST(CThreadRoleDeathTest, EachCheckFailsOnTheWrongSide) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ORV_ASSERT_AUDIO_THREAD(), "audio-thread call outside the audio thread");
  EXPECT_DEATH(
      {
        CAudioThreadScope scope;
        ORV_ASSERT_NOT_AUDIO_THREAD();
      },
      "blocking call on the audio thread");
  EXPECT_DEATH(
      {
        CAudioThreadScope scope;
        ORV_ASSERT_MAIN_THREAD();
      },
      "main-thread call on another thread");
  // The passing side of each check.
  ORV_ASSERT_MAIN_THREAD();
  ORV_ASSERT_NOT_AUDIO_THREAD();
  {
    CAudioThreadScope scope;
    ORV_ASSERT_AUDIO_THREAD();
  }
}
#endif

// Records the main thread for the rest of the process: keep it last.
TEST(CThreadRoleTest, ARecordedMainThreadIsTheOnlyMainThread) {
  CMainLoop::instance().setMainThread(pthread_self());
  EXPECT_TRUE(CThreadRole::isMainThreadOrUnknown());
  const CRoles other = rolesOnAnotherThread();
  EXPECT_FALSE(other.audio);
  EXPECT_FALSE(other.mainOrUnknown);
  CAudioThreadScope scope;
  // The audio mark wins even on the main thread.
  EXPECT_FALSE(CThreadRole::isMainThreadOrUnknown());
}

} // namespace
} // namespace orv::plat

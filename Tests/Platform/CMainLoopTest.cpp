#include "Platform/CMainLoop.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace orv::plat

// Children started without a shell and watched by the headless main loop:
// the argument vector arrives word for word, the output is read to its end
// and capped, the exit is reaped (through the process descriptor and on the
// polling timer), our own child is ended by SIGTERM even where the host
// ignores it, and the child inherits neither descriptors nor stdin.

#include "Platform/CProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "Platform/CMainLoop.h"

namespace orv::plat {
namespace {

struct CExit {
  int calls = 0;
  int code = -2;
  int signal = 0;
  std::string output;
  bool overflowed = false;
};

void onExit(void* context, CProcess& process) {
  auto* exit = static_cast<CExit*>(context);
  ++exit->calls;
  exit->code = process.exitCode();
  exit->signal = process.termSignal();
  exit->output = process.output();
  exit->overflowed = process.outputOverflowed();
}

class CProcessTest : public ::testing::Test {
protected:
  void SetUp() override { CMainLoop::instance().reset(); }
  void TearDown() override {
    CProcess::setProcessDescriptorsEnabled(true);
    CMainLoop::instance().reset();
  }
  // Turns of the loop (watches and timers) until done holds, at most about 10 s.
  template <class Done>
  static bool pump(Done done) {
    CMainLoop& loop = CMainLoop::instance();
    for (int i = 0; i < 1000 && !done(); ++i) {
      // Without a watch only the reap timer is left: its loop turns follow
      // real time, as a host's would.
      if (loop.fdWatchCount() == 0)
        ::poll(nullptr, 0, 10);
      else
        loop.pollWatches(10);
      loop.advance(10);
    }
    return done();
  }
};

TEST_F(CProcessTest, RunsTheArgumentVectorAndReadsItsOutput) {
  struct Row {
    std::vector<std::string> argv;
    bool descriptors;
    int code;
    std::string output;
  };
  const Row rows[] = {
      {{"printf", "%s|", "a b", "; echo x", "$HOME"}, true, 0, "a b|; echo x|$HOME|"},
      {{"sh", "-c", "printf out; exit 3"}, true, 3, "out"},
      {{"sh", "-c", "printf out; exit 3"}, false, 3, "out"},
      // Standard input is /dev/null: cat ends at once.
      {{"cat"}, true, 0, ""},
      // A grandchild holding the pipe open does not hold the exit back.
      {{"sh", "-c", "printf early; sleep 3 & exit 0"}, true, 0, "early"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.argv.back());
    CProcess::setProcessDescriptorsEnabled(row.descriptors);
    CExit exit;
    CProcess process;
    ASSERT_EQ(process.start(row.argv, true, &onExit, &exit), 0);
    EXPECT_TRUE(process.isRunning());
    EXPECT_GT(process.pid(), 0);
    ASSERT_TRUE(pump([&] { return exit.calls > 0; }));
    EXPECT_EQ(exit.calls, 1);
    EXPECT_EQ(exit.code, row.code);
    EXPECT_EQ(exit.output, row.output);
    EXPECT_FALSE(process.isRunning());
    EXPECT_EQ(CMainLoop::instance().fdWatchCount(), 0);
    EXPECT_EQ(CMainLoop::instance().timerCount(), 0);
  }
}

TEST_F(CProcessTest, RefusesWhatCannotBeStarted) {
  struct Row {
    std::vector<std::string> argv;
    int error;
  };
  const Row rows[] = {
      {{}, EINVAL},
      {{""}, EINVAL},
      {{"printf", std::string("a\0b", 3)}, EINVAL},
      {{"orv-no-such-program-here"}, ENOENT},
  };
  for (const Row& row : rows) {
    CExit exit;
    CProcess process;
    EXPECT_EQ(process.start(row.argv, true, &onExit, &exit), row.error);
    EXPECT_FALSE(process.isRunning());
    EXPECT_EQ(CMainLoop::instance().fdWatchCount(), 0);
    EXPECT_EQ(CMainLoop::instance().timerCount(), 0);
  }
  CProcess busy;
  ASSERT_EQ(busy.start({"sleep", "30"}, false, nullptr, nullptr), 0);
  EXPECT_EQ(busy.start({"true"}, false, nullptr, nullptr), EBUSY);
}

TEST_F(CProcessTest, OutputBeyondTheCapIsDropped) {
  CExit exit;
  CProcess process;
  ASSERT_EQ(process.start({"head", "-c", "200000", "/dev/zero"}, true, &onExit, &exit), 0);
  ASSERT_TRUE(pump([&] { return exit.calls > 0; }));
  EXPECT_EQ(exit.code, 0);
  EXPECT_EQ(exit.output.size(), CProcess::kMaxOutputBytes);
  EXPECT_TRUE(exit.overflowed);
}

TEST_F(CProcessTest, TerminateEndsOurChildEvenWhenTheHostIgnoresSigterm) {
  for (const bool descriptors : {true, false}) {
    SCOPED_TRACE(descriptors);
    CProcess::setProcessDescriptorsEnabled(descriptors);
    struct sigaction ignore {};
    struct sigaction old {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGTERM, &ignore, &old), 0);
    CExit exit;
    CProcess process;
    const int started = process.start({"sleep", "30"}, true, &onExit, &exit);
    ::sigaction(SIGTERM, &old, nullptr);
    ASSERT_EQ(started, 0);
    EXPECT_TRUE(process.terminate());
    ASSERT_TRUE(pump([&] { return exit.calls > 0; }));
    EXPECT_EQ(exit.signal, SIGTERM);
    EXPECT_EQ(exit.code, -1);
    EXPECT_FALSE(process.terminate());
  }
}

TEST_F(CProcessTest, TheChildInheritsNoDescriptorOfOurs) {
  const int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 3);
  CExit exit;
  CProcess process;
  const std::string check = "test -e /proc/self/fd/" + std::to_string(leaked) + " && echo open || echo closed";
  ASSERT_EQ(process.start({"sh", "-c", check}, true, &onExit, &exit), 0);
  ASSERT_TRUE(pump([&] { return exit.calls > 0; }));
  ::close(leaked);
  EXPECT_EQ(exit.output, "closed\n");
}

TEST_F(CProcessTest, DetachedChildrenAreReapedAndForgotten) {
  ASSERT_EQ(CProcess::startDetached({"true"}), 0);
  ASSERT_EQ(CProcess::startDetached({"sh", "-c", "exit 4"}), 0);
  EXPECT_EQ(CProcess::detachedCount(), 2);
  EXPECT_EQ(CProcess::startDetached({"orv-no-such-program-here"}), ENOENT);
  EXPECT_EQ(CProcess::detachedCount(), 2);
  EXPECT_TRUE(pump([] { return CProcess::detachedCount() == 0; }));
  EXPECT_EQ(CMainLoop::instance().fdWatchCount(), 0);
}

TEST_F(CProcessTest, AChildLeftRunningIsKilledWithItsObject) {
  pid_t pid = 0;
  {
    CProcess process;
    ASSERT_EQ(process.start({"sleep", "30"}, true, nullptr, nullptr), 0);
    pid = process.pid();
  }
  // Reaped: the id is no child of ours any more.
  EXPECT_EQ(::kill(pid, 0) == 0 ? 0 : errno, ESRCH);
  EXPECT_EQ(CMainLoop::instance().fdWatchCount(), 0);
}

TEST_F(CProcessTest, FindsExecutablesOnPathOnly) {
  const std::string sh = CProcess::findOnPath("sh");
  EXPECT_FALSE(sh.empty());
  EXPECT_EQ(sh[0], '/');
  EXPECT_EQ(CProcess::findOnPath("orv-no-such-program-here"), "");
  EXPECT_EQ(CProcess::findOnPath("/bin/sh"), "");
  EXPECT_EQ(CProcess::findOnPath(""), "");
}

} // namespace
} // namespace orv::plat

#include "Platform/CRunLoopBackend.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/CMainLoop.h"
#include "Support/CFakeRunLoop.h"
#include "Support/CLogCapture.h"

namespace orv::plat {
namespace {

using test::CFakeRunLoop;

std::vector<std::string> gRuns;
std::vector<pthread_t> gThreads;

void note(void* context, int64_t arg) {
  gRuns.push_back(static_cast<const char*>(context) + std::to_string(arg));
  gThreads.push_back(pthread_self());
}

// Removes the timer whose id is arg: its own, or another one.
int32_t gRemoveId = 0;
void noteAndRemove(void* context, int64_t arg) {
  note(context, arg);
  CMainLoop::instance().removeTimer(gRemoveId);
}

// A frame that offers no run loop.
class CBareFrame : public Steinberg::FUnknown {
public:
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override {
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

class CRunLoopBackendTest : public ::testing::Test {
protected:
  void SetUp() override {
    CMainLoop::instance().reset();
    gRuns.clear();
    gThreads.clear();
  }
  void TearDown() override {
    CMainLoop::instance().reset();
    CMainLoop::instance().setBackend(nullptr);
  }

  CMainLoop& loop = CMainLoop::instance();
  char a[2] = "a";
  char b[2] = "b";
};

TEST_F(CRunLoopBackendTest, TimersFollowTheAttachedRunLoop) {
  CFakeRunLoop host;
  {
    CRunLoopBackend backend;
    // A timer made while headless is installed when the run loop comes.
    const int32_t early = loop.addTimer(25, &note, a, 1);
    CBareFrame bare;
    EXPECT_EQ(backend.attach(&bare), nullptr);
    EXPECT_EQ(backend.attach(nullptr), nullptr);
    EXPECT_EQ(loop.backend(), nullptr);

    ASSERT_EQ(backend.attach(&host), &host);
    EXPECT_EQ(loop.backend(), &backend);
    EXPECT_TRUE(backend.canWake());
    ASSERT_EQ(host.events.size(), 1u);
    ASSERT_EQ(host.timers.size(), 1u);
    EXPECT_EQ(host.timers[0].ms, 25u);

    const int32_t late = loop.addTimer(40, &note, b, 2);
    ASSERT_EQ(host.timers.size(), 2u);
    EXPECT_EQ(host.timers[1].ms, 40u);

    // The host's timers drive the loop's tasks; the virtual clock of the
    // loop is not involved.
    EXPECT_EQ(host.advance(80), 5);
    EXPECT_EQ(gRuns, (std::vector<std::string>{"a1", "b2", "a1", "a1", "b2"}));

    loop.removeTimer(late);
    EXPECT_EQ(host.timers.size(), 1u);

    // Detached: the host keeps nothing of ours; the loop keeps the timer.
    backend.detach(&host);
    EXPECT_TRUE(host.timers.empty());
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(loop.backend(), nullptr);
    EXPECT_TRUE(loop.hasTimer(early));
    EXPECT_EQ(host.refs, 0);

    // Attached again, and the backend goes away while attached.
    ASSERT_EQ(backend.attach(&host), &host);
    EXPECT_EQ(host.timers.size(), 1u);
  }
  EXPECT_TRUE(host.timers.empty());
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(host.refs, 0);
  EXPECT_EQ(loop.backend(), nullptr);
  EXPECT_EQ(loop.timerCount(), 1);
}

TEST_F(CRunLoopBackendTest, WorkPostedFromAnotherThreadRunsInTheHostsDispatch) {
  CFakeRunLoop host;
  CRunLoopBackend backend;
  ASSERT_NE(backend.attach(&host), nullptr);
  EXPECT_EQ(host.dispatch(), 0);

  std::thread worker([&] {
    loop.post(&note, a, 1);
    loop.post(&note, a, 2);
  });
  worker.join();
  EXPECT_TRUE(gRuns.empty());
  EXPECT_EQ(host.dispatch(), 1);
  EXPECT_EQ(gRuns, (std::vector<std::string>{"a1", "a2"}));
  ASSERT_EQ(gThreads.size(), 2u);
  EXPECT_TRUE(pthread_equal(gThreads[0], host.loopThread));
  // The descriptor was cleared: nothing more to dispatch.
  EXPECT_EQ(host.dispatch(), 0);
  backend.detach(&host);
  EXPECT_EQ(host.refs, 0);
}

TEST_F(CRunLoopBackendTest, WorkPostedWithoutARunLoopWaitsForTheNextCall) {
  CFakeRunLoop host;
  CRunLoopBackend backend;
  std::thread([&] { loop.post(&note, a, 1); }).join();
  EXPECT_EQ(loop.pendingCount(), 1);

  // The next host call drains it...
  EXPECT_EQ(loop.runPending(), 1);
  EXPECT_EQ(gRuns, std::vector<std::string>{"a1"});

  // ...or the run loop, as soon as one is attached.
  std::thread([&] { loop.post(&note, a, 2); }).join();
  ASSERT_NE(backend.attach(&host), nullptr);
  EXPECT_EQ(host.dispatch(), 1);
  EXPECT_EQ(gRuns.back(), "a2");

  // Detached again: posts no longer reach the host.
  backend.detach(&host);
  std::thread([&] { loop.post(&note, a, 3); }).join();
  EXPECT_EQ(loop.pendingCount(), 1);
  EXPECT_EQ(loop.runPending(), 1);
  EXPECT_EQ(gRuns.back(), "a3");
}

TEST_F(CRunLoopBackendTest, TimersRemovedInsideATickAreSafe) {
  struct Case {
    const char* what;
    bool callUnregistered;
    bool removeOwn;
  };
  const Case cases[] = {
      {"own timer", false, true},
      {"own timer, host keeps calling its round", true, true},
      {"the other timer due at the same time", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gRuns.clear();
    CFakeRunLoop host;
    host.callUnregistered = c.callUnregistered;
    CRunLoopBackend backend;
    ASSERT_NE(backend.attach(&host), nullptr);
    const int32_t first = loop.addTimer(25, &noteAndRemove, a, 1);
    const int32_t second = loop.addTimer(25, &note, b, 2);
    gRemoveId = c.removeOwn ? first : second;

    host.advance(25);
    if (c.removeOwn) {
      EXPECT_EQ(gRuns, (std::vector<std::string>{"a1", "b2"}));
      EXPECT_FALSE(loop.hasTimer(first));
    } else {
      // The host called the removed timer's handler anyway: it fired nothing.
      EXPECT_EQ(gRuns, std::vector<std::string>{"a1"});
      EXPECT_FALSE(loop.hasTimer(second));
    }
    EXPECT_EQ(host.timers.size(), 1u);
    gRemoveId = 0;
    loop.reset();
    EXPECT_TRUE(host.timers.empty());
    backend.detach(&host);
    EXPECT_EQ(host.refs, 0);
  }
}

TEST_F(CRunLoopBackendTest, TheNextAttachedRunLoopTakesOver) {
  CFakeRunLoop first, second;
  CRunLoopBackend backend;
  ASSERT_NE(backend.attach(&first), nullptr);
  ASSERT_NE(backend.attach(&second), nullptr);
  loop.addTimer(10, &note, a, 1);
  EXPECT_EQ(backend.runLoop(), &first);
  EXPECT_EQ(first.timers.size(), 1u);
  EXPECT_TRUE(second.timers.empty());

  // The editor on the run loop in use closes; the other keeps everything.
  backend.detach(&first);
  EXPECT_EQ(backend.runLoop(), &second);
  EXPECT_TRUE(first.timers.empty());
  EXPECT_TRUE(first.events.empty());
  EXPECT_EQ(first.refs, 0);
  ASSERT_EQ(second.timers.size(), 1u);
  EXPECT_EQ(second.events.size(), 1u);
  EXPECT_EQ(second.advance(10), 1);
  std::thread([&] { loop.post(&note, b, 2); }).join();
  EXPECT_EQ(second.dispatch(), 1);
  EXPECT_EQ(gRuns, (std::vector<std::string>{"a1", "b2"}));

  // A run loop that was never attached is ignored.
  CFakeRunLoop stranger;
  backend.detach(&stranger);
  EXPECT_EQ(backend.runLoop(), &second);
  backend.detach(&second);
  EXPECT_EQ(backend.runLoop(), nullptr);
  EXPECT_EQ(second.refs, 0);
}

TEST_F(CRunLoopBackendTest, HostRefusals) {
  test::CLogCapture capture;
  CFakeRunLoop host;
  host.timerStatus = Steinberg::kResultFalse;
  host.eventStatus = Steinberg::kNotImplemented;
  CRunLoopBackend backend;
  ASSERT_NE(backend.attach(&host), nullptr);
  EXPECT_FALSE(backend.canWake());
  EXPECT_TRUE(capture.contains("registerEventHandler failed (3)")) << capture.text();

  // A new timer that the host refuses is not made; its caller gets the status.
  int32_t status = 0;
  EXPECT_EQ(loop.addTimer(25, &note, a, 1, &status), 0);
  EXPECT_EQ(status, int32_t(Steinberg::kResultFalse));
  EXPECT_EQ(loop.timerCount(), 0);

  // Without the wake handler, posted work waits for the next host call.
  std::thread([&] { loop.post(&note, a, 2); }).join();
  EXPECT_EQ(host.dispatch(), 0);
  EXPECT_EQ(loop.runPending(), 1);
  backend.detach(&host);

  // A timer that cannot move to a newly attached run loop stays in the loop
  // and is logged.
  loop.addTimer(25, &note, a, 3);
  ASSERT_NE(backend.attach(&host), nullptr);
  EXPECT_TRUE(capture.contains("registerTimer failed (1)")) << capture.text();
  EXPECT_EQ(loop.timerCount(), 1);
  backend.detach(&host);
  EXPECT_EQ(host.refs, 0);
}

// The watch whose id is gRemoveWatch goes: its own, or another one.
int32_t gRemoveWatch = 0;
void noteAndRemoveWatch(void* context, int64_t fd) {
  note(context, fd);
  CMainLoop::instance().removeFdWatch(gRemoveWatch);
}

struct CPipe {
  CPipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~CPipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  void put() { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
  int in() const { return fds[0]; }
  int fds[2] = {-1, -1};
};

bool hasEvent(const CFakeRunLoop& host, int fd) {
  for (const CFakeRunLoop::CEventEntry& e : host.events)
    if (e.fd == fd)
      return true;
  return false;
}

TEST_F(CRunLoopBackendTest, WatchesFollowTheAttachedRunLoop) {
  CFakeRunLoop first, second;
  CPipe early, late;
  const std::string fe = std::to_string(early.in()), fl = std::to_string(late.in());
  {
    CRunLoopBackend backend;
    // A watch made while headless is registered when the run loop comes.
    const int32_t we = loop.addFdWatch(early.in(), &note, a);
    ASSERT_NE(backend.attach(&first), nullptr);
    ASSERT_NE(backend.attach(&second), nullptr);
    EXPECT_EQ(first.events.size(), 2u);
    EXPECT_TRUE(hasEvent(first, early.in()));
    const int32_t wl = loop.addFdWatch(late.in(), &note, b);
    ASSERT_GT(wl, 0);
    EXPECT_TRUE(hasEvent(first, late.in()));
    EXPECT_TRUE(second.events.empty());

    // The host's dispatch runs the tasks of readable descriptors.
    late.put();
    EXPECT_EQ(first.dispatch(), 1);
    EXPECT_EQ(gRuns, std::vector<std::string>{"b" + fl});

    // The run loop in use goes: the watches move, each registered once.
    backend.detach(&first);
    EXPECT_TRUE(first.events.empty());
    EXPECT_EQ(first.refs, 0);
    ASSERT_EQ(second.events.size(), 3u);
    early.put();
    EXPECT_EQ(second.dispatch(), 2);
    EXPECT_EQ(gRuns, (std::vector<std::string>{"b" + fl, "a" + fe, "b" + fl}));

    loop.removeFdWatch(we);
    EXPECT_FALSE(hasEvent(second, early.in()));
    EXPECT_EQ(second.events.size(), 2u);
    EXPECT_TRUE(loop.hasFdWatch(wl));
  }
  // The backend gone: the host keeps nothing, the loop keeps the watch.
  EXPECT_TRUE(second.events.empty());
  EXPECT_EQ(second.refs, 0);
  EXPECT_EQ(loop.fdWatchCount(), 1);
}

TEST_F(CRunLoopBackendTest, WatchesRemovedInsideTheirCall) {
  CFakeRunLoop host;
  CRunLoopBackend backend;
  ASSERT_NE(backend.attach(&host), nullptr);
  CPipe p1, p2;
  // The first task removes its own watch, the second's task removes the
  // first's (gone by then); the fake holds no reference during the call.
  const int32_t w1 = loop.addFdWatch(p1.in(), &noteAndRemoveWatch, a);
  loop.addFdWatch(p2.in(), &noteAndRemoveWatch, b);
  gRemoveWatch = w1;
  p1.put();
  p2.put();
  EXPECT_EQ(host.dispatch(), 2);
  EXPECT_EQ(gRuns.size(), 2u);
  EXPECT_FALSE(loop.hasFdWatch(w1));
  EXPECT_EQ(host.events.size(), 2u);
  backend.detach(&host);
  EXPECT_EQ(host.refs, 0);
}

TEST_F(CRunLoopBackendTest, WatchesTheHostRefuses) {
  test::CLogCapture capture;
  CFakeRunLoop host;
  CPipe p1, p2;
  host.eventStatus = Steinberg::kNotImplemented;
  CRunLoopBackend backend;
  ASSERT_NE(backend.attach(&host), nullptr);
  int32_t status = 0;
  EXPECT_EQ(loop.addFdWatch(p1.in(), &note, a, &status), 0);
  EXPECT_EQ(status, int32_t(Steinberg::kNotImplemented));
  EXPECT_EQ(loop.fdWatchCount(), 0);
  backend.detach(&host);

  // A watch that cannot move to a newly attached run loop stays in the loop
  // and is logged.
  loop.addFdWatch(p2.in(), &note, a);
  ASSERT_NE(backend.attach(&host), nullptr);
  EXPECT_TRUE(capture.contains("registerEventHandler of a watch failed (3)")) << capture.text();
  EXPECT_EQ(loop.fdWatchCount(), 1);
  backend.detach(&host);
  EXPECT_EQ(host.refs, 0);
}

std::atomic<int> gCounted{0};
void count(void*, int64_t) {
  gCounted.fetch_add(1);
}

TEST_F(CRunLoopBackendTest, BackendsComeAndGoWhileAnotherThreadPosts) {
  constexpr int kPosts = 20000;
  gCounted = 0;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < kPosts; ++i)
      loop.post(&count, nullptr, i);
    done = true;
  });
  // Editors open and close while work arrives; none of it is lost and no
  // wake reaches a backend that is gone.
  for (int round = 0; !done || round < 50; ++round) {
    CFakeRunLoop host;
    auto* backend = new CRunLoopBackend();
    ASSERT_NE(backend->attach(&host), nullptr);
    host.dispatch();
    backend->detach(&host);
    delete backend;
    loop.runPending();
  }
  worker.join();
  loop.runPending();
  EXPECT_EQ(gCounted.load(), kPosts);
}

} // namespace
} // namespace orv::plat

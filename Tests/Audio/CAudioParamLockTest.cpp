// The parameter lock's try path for the audio thread, and the deferred tasks
// that run once a thread has left every lock of the parameter layer.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamTestSupport.h"

namespace orv {
namespace {

using test::CollectorTest;
using test::floatFormat;

class CAudioParamLockTest : public CollectorTest {};

// Runs fn on a thread of its own and waits for it.
void onOtherThread(const std::function<void()>& fn) {
  std::thread other(fn);
  other.join();
}

TEST_F(CAudioParamLockTest, TryAcquireNeverWaitsForALockAnotherThreadHolds) {
  CAudioParam* a = makeParam("plugin.a", floatFormat(), {{0}});
  CAudioParam* b = makeParam("plugin.b", floatFormat(), {{0}});
  CAudioParam* c = makeParam("plugin.c", floatFormat(), {{0}});
  CAudioParam* d = makeParam("plugin.d", floatFormat(), {{0}});
  // c and d belong to filter chains: one lock for both.
  c->setChained();
  d->setChained();
  struct Case {
    const char* what;
    CAudioParam* held;
    CAudioParam* tried;
    bool taken;
  };
  const Case cases[] = {
      {"own mutex held elsewhere", a, a, false},
      {"another parameter's mutex held", a, b, true},
      {"chain lock held through the same parameter", c, c, false},
      {"chain lock held through another chained parameter", c, d, false},
      {"a chained parameter while a plain one is held", a, c, true},
      {"a plain parameter while the chain lock is held", c, a, true},
  };
  for (const Case& k : cases) {
    CAudioParam::CLock held(k.held, nullptr);
    ASSERT_EQ(collector->getNesting(), 1) << k.what;
    onOtherThread([&] {
      CAudioParam::CLock tried;
      EXPECT_EQ(tried.tryAcquire(k.tried), k.taken) << k.what;
      EXPECT_EQ(tried.param, k.taken ? k.tried : nullptr) << k.what;
      EXPECT_EQ(CAudioParam::getLayerDepth(), k.taken ? 1 : 0) << k.what;
      EXPECT_EQ(collector->getNesting(), k.taken ? 2 : 1) << k.what;
      if (k.taken) {
        // Held, it takes the value path like any lock.
        k.tried->setValue(0, nullptr, &tried, 7.0);
        tried.unlock();
      }
      EXPECT_EQ(CAudioParam::getLayerDepth(), 0) << k.what;
    });
    held.unlock();
    EXPECT_EQ(collector->getNesting(), 0) << k.what;
    // Free again: taken at once.
    onOtherThread([&] {
      CAudioParam::CLock tried;
      EXPECT_TRUE(tried.tryAcquire(k.tried)) << k.what;
    });
    EXPECT_EQ(collector->getNesting(), 0) << k.what;
  }
  EXPECT_EQ(b->getValues().getGroup(0)[0], 7.0);
  EXPECT_EQ(c->getValues().getGroup(0)[0], 7.0);
  EXPECT_EQ(a->getValues().getGroup(0)[0], 7.0);

  // The holder itself may take its lock again; an empty parameter or a lock
  // that already holds one takes nothing.
  CAudioParam::CLock outer(a, nullptr);
  CAudioParam::CLock again;
  EXPECT_TRUE(again.tryAcquire(a));
  EXPECT_EQ(CAudioParam::getLayerDepth(), 2);
  EXPECT_FALSE(again.tryAcquire(b));
  EXPECT_EQ(again.param, a);
  CAudioParam::CLock none;
  EXPECT_FALSE(none.tryAcquire(nullptr));
  again.unlock();
  outer.unlock();
  EXPECT_EQ(CAudioParam::getLayerDepth(), 0);
  EXPECT_EQ(collector->getNesting(), 0);
}

// Records its runs; an optional action runs inside.
class CRecordingTask : public CAudioParam::CDeferredTask {
public:
  CRecordingTask(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
  std::function<void()> action;

protected:
  void run() override {
    log.push_back(name + "@" + std::to_string(CAudioParam::getLayerDepth()));
    if (action)
      action();
    log.push_back("end " + name);
  }

private:
  std::vector<std::string>& log;
  std::string name;
};

TEST_F(CAudioParamLockTest, DeferredTasksWaitForTheLastLayerLockOfTheirThread) {
  CAudioParam* p = makeParam("plugin.p", floatFormat(), {{0}});
  CAudioParam* chained = makeParam("plugin.chained", floatFormat(), {{0}});
  chained->setChained();
  // Two, so that the cases keep one lock order.
  CAudioParam::CLayerMutex outerLayer, innerLayer;
  std::vector<std::string> log;
  CRecordingTask task(log, "task");

  // Nothing held: at once.
  task.post();
  EXPECT_EQ(log, (std::vector<std::string>{"task@0", "end task"}));
  EXPECT_FALSE(task.isQueued());

  // Under any mix of layer locks, once, when the last one goes.
  struct Case {
    const char* what;
    std::function<void(const std::function<void()>&)> within;
  };
  const Case cases[] = {
      {"parameter lock",
       [&](const std::function<void()>& fn) {
         CAudioParam::CLock lock(p, nullptr);
         fn();
       }},
      {"chain lock",
       [&](const std::function<void()>& fn) {
         CAudioParam::CLock lock(chained, nullptr);
         fn();
       }},
      {"layer mutex around a parameter lock",
       [&](const std::function<void()>& fn) {
         std::lock_guard<CAudioParam::CLayerMutex> guard(outerLayer);
         {
           CAudioParam::CLock lock(p, nullptr);
           fn();
         }
         EXPECT_TRUE(task.isQueued());
       }},
      {"parameter lock around the layer mutex",
       [&](const std::function<void()>& fn) {
         CAudioParam::CLock lock(p, nullptr);
         {
           std::lock_guard<CAudioParam::CLayerMutex> guard(innerLayer);
           fn();
         }
         EXPECT_TRUE(task.isQueued());
       }},
      {"borrowed lock",
       [&](const std::function<void()>& fn) {
         CAudioParam::CLock lock(p, nullptr);
         {
           CAudioParam::CLock borrowed(p, &lock);
           fn();
         }
         EXPECT_TRUE(task.isQueued());
       }},
  };
  for (const Case& k : cases) {
    log.clear();
    k.within([&] {
      task.post();
      task.post();
      EXPECT_TRUE(log.empty()) << k.what;
      EXPECT_TRUE(task.isQueued()) << k.what;
    });
    EXPECT_EQ(log, (std::vector<std::string>{"task@0", "end task"})) << k.what;
    EXPECT_FALSE(task.isQueued()) << k.what;
  }
}

TEST_F(CAudioParamLockTest, TasksPostedWhileTasksRunFollowThemOnTheirThread) {
  CAudioParam* p = makeParam("plugin.p", floatFormat(), {{0}});
  std::vector<std::string> log;
  CRecordingTask first(log, "first"), second(log, "second"), third(log, "third");
  // The first takes a parameter lock and posts under it, then posts itself
  // again after releasing it: neither runs inside it.
  int firstRuns = 0;
  first.action = [&] {
    if (firstRuns++ > 0)
      return;
    {
      CAudioParam::CLock lock(p, nullptr);
      second.post();
    }
    third.post();
    first.post();
  };
  {
    CAudioParam::CLock lock(p, nullptr);
    first.post();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"first@0", "end first", "second@0", "end second", "third@0",
                                           "end third", "first@0", "end first"}));

  // Each thread has its own queue: a task posted there runs there.
  log.clear();
  std::thread::id ranOn;
  CRecordingTask remote(log, "remote");
  remote.action = [&] { ranOn = std::this_thread::get_id(); };
  CAudioParam* q = makeParam("plugin.q", floatFormat(), {{0}});
  CAudioParam::CLock mine(p, nullptr);
  std::thread::id poster;
  onOtherThread([&] {
    poster = std::this_thread::get_id();
    CAudioParam::CLock lock(q, nullptr);
    remote.post();
  });
  EXPECT_EQ(log, (std::vector<std::string>{"remote@0", "end remote"}));
  EXPECT_EQ(ranOn, poster);
  mine.unlock();
}

TEST_F(CAudioParamLockTest, AQueuedTaskDestroyedBeforeItsTurnNeverRuns) {
  CAudioParam* p = makeParam("plugin.p", floatFormat(), {{0}});
  std::vector<std::string> log;
  CRecordingTask kept(log, "kept"), last(log, "last");
  {
    CAudioParam::CLock lock(p, nullptr);
    kept.post();
    {
      CRecordingTask gone(log, "gone");
      gone.post();
    }
    last.post();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"kept@0", "end kept", "last@0", "end last"}));
}

} // namespace
} // namespace orv

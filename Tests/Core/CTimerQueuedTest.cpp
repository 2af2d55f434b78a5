#include "Core/CTimerQueued.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObjectEventHost.h"
#include "Core/CString.h"
#include "Platform/CMainLoop.h"
#include "Platform/CRunLoopBackend.h"
#include "Support/CFakeRunLoop.h"
#include "UI/CStdEventBridge.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::str;
using test::errorLines;

// Counts its "tick" deliveries and keeps the sender of the last one.
class CTickProbe : public CObject {
public:
  static CObject* create() { return new CTickProbe(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT_DATA(info, "on-tick", CTickProbe, onTick);
  }
  CError* onTick(CAttrMap& data) {
    ++ticks;
    CString text;
    if (data.getText("sender", text))
      sender = str(text);
    if (data.getText("event-name", text))
      event = str(text);
    return nullptr;
  }
  int ticks = 0;
  std::string sender, event;
};

class CTimerQueuedTest : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    loop.reset();
    registerTag("core:timer", &CTimerQueued::create, &CTimerQueued::registerEvents);
    registerTag("ui:ui-event-bridge", &CStdEventBridge::create, &CStdEventBridge::registerEvents);
    registerTag("test:tick", &CTickProbe::create, &CTickProbe::registerEvents);
    root = CObject::create();
    root->initRoot(new CObjectEventHost());
    ui = add(root, "ui", "ui:ui-event-bridge");
  }
  void TearDown() override {
    root->destroy();
    loop.reset();
    CCreatorRegistry::instance().clear();
  }

  static void registerTag(const char* tag, CObject::CreateFunction create, void (*events)(CClassInfo*)) {
    CClassInfo* info = CObject::newClassInfo();
    events(info);
    ASSERT_EQ(CObject::registerCreator(CString(tag), create, info), nullptr);
  }
  CObject* add(CObject* parent, const char* name, const char* tag) {
    CObject* child = nullptr;
    EXPECT_EQ(parent->addChild(child, CString(tag), CString(name), false), nullptr);
    return child;
  }
  CTimerQueued* timer(CObject* parent, const char* name = "clock") {
    return static_cast<CTimerQueued*>(add(parent, name, "core:timer"));
  }
  CTickProbe* listener(CObject* parent, const char* name, const char* sender = "clock") {
    auto* probe = static_cast<CTickProbe*>(add(parent, name, "test:tick"));
    probe->listenObject(CString(sender), CString("tick"), CString("on-tick"));
    return probe;
  }
  static CError* set(CObject* object, const char* name, const char* text) {
    return object->setAttrString(CString(name), CString(text), true);
  }

  plat::CMainLoop& loop = plat::CMainLoop::instance();
  CObject* root = nullptr;
  CObject* ui = nullptr;
};

TEST_F(CTimerQueuedTest, PeriodsFromFpsAndInterval) {
  struct Case {
    const char* attr;
    const char* text;
    double period;
    uint64_t ms;
  };
  const Case cases[] = {
      {"fps", "40", 0.025, 25},
      {"fps", "0", 1000.0, 1000000},
      {"fps", "-5", 1000.0, 1000000},
      {"fps", "5000", 0.001, 1},
      {"fps", "3", 1.0 / 3.0, 333},
      {"fps", "fast", 1000.0, 1000000},
      {"interval", "0.0001", 0.001, 1},
      {"interval", "2", 2.0, 2000},
      {"interval", "-1", 0.001, 1},
      {"interval", "soon", 0.001, 1},
      // Longer than the loop keeps: the loop's longest interval.
      {"interval", "1e12", 1e12, plat::CMainLoop::kMaxIntervalMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attr) + " " + c.text);
    CTimerQueued* t = timer(root);
    EXPECT_FALSE(t->isInstalled());
    ASSERT_EQ(set(t, c.attr, c.text), nullptr);
    EXPECT_DOUBLE_EQ(t->getPeriod(), c.period);
    EXPECT_EQ(CTimerQueued::periodToMs(t->getPeriod()), c.ms);
    EXPECT_TRUE(t->isInstalled());
    EXPECT_EQ(loop.timerCount(), 1);
    t->destroy();
    EXPECT_EQ(loop.timerCount(), 0);
  }

  // Not a number at all: as if no number was given.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  CTimerQueued* t = timer(root);
  ASSERT_EQ(t->setAttrDouble(CString("fps"), nan, true), nullptr);
  EXPECT_EQ(t->getPeriod(), 1000.0);
  ASSERT_EQ(t->setAttrDouble(CString("interval"), nan, true), nullptr);
  EXPECT_EQ(t->getPeriod(), 0.001);
}

TEST_F(CTimerQueuedTest, TicksComeEveryPeriodFromTheLastChange) {
  CTimerQueued* t = timer(root);
  CTickProbe* probe = listener(ui, "l");
  auto ticksAfter = [&](uint64_t ms) {
    loop.advance(ms);
    loop.runPending();
    const int ticks = probe->ticks;
    probe->ticks = 0;
    return ticks;
  };
  ASSERT_EQ(set(t, "fps", "40"), nullptr);
  EXPECT_EQ(ticksAfter(24), 0);
  EXPECT_EQ(ticksAfter(1), 1);
  EXPECT_EQ(ticksAfter(10), 0);

  // The same rate again (or "is-high-precision") keeps the timer and its phase.
  const int32_t ref = t->getTimerRef();
  ASSERT_EQ(set(t, "fps", "40.0"), nullptr);
  ASSERT_EQ(set(t, "is-high-precision", "true"), nullptr);
  EXPECT_EQ(t->getTimerRef(), ref);
  EXPECT_EQ(t->getPeriod(), 0.025);
  EXPECT_EQ(ticksAfter(15), 1);

  // A new rate restarts the count from the change.
  EXPECT_EQ(ticksAfter(10), 0);
  ASSERT_EQ(set(t, "fps", "20"), nullptr);
  EXPECT_NE(t->getTimerRef(), ref);
  EXPECT_EQ(ticksAfter(49), 0);
  EXPECT_EQ(ticksAfter(1), 1);

  // Whichever of "fps" and "interval" was set last decides.
  ASSERT_EQ(set(t, "interval", "0.01"), nullptr);
  EXPECT_EQ(ticksAfter(100), 10);
  ASSERT_EQ(set(t, "fps", "40"), nullptr);
  EXPECT_EQ(ticksAfter(100), 4);
  EXPECT_EQ(loop.timerCount(), 1);
}

TEST_F(CTimerQueuedTest, TicksReachListenersOnlyThroughTheirBridge) {
  CTimerQueued* t = timer(ui);
  CTickProbe* inside = listener(ui, "inside", "ui.clock");
  CTickProbe* outside = listener(root, "outside", "ui.clock"); // no bridge owner above it
  ASSERT_EQ(set(t, "fps", "40"), nullptr);

  // The timer's callback only posts; the listener runs when the loop drains,
  // even though the timer sits below the same bridge owner.
  EXPECT_EQ(loop.advance(25), 1);
  EXPECT_EQ(inside->ticks, 0);
  EXPECT_EQ(loop.pendingCount(), 1);
  EXPECT_EQ(loop.runPending(), 1);
  EXPECT_EQ(inside->ticks, 1);
  EXPECT_EQ(inside->sender, "ui.clock");
  EXPECT_EQ(inside->event, "tick");
  EXPECT_EQ(outside->ticks, 0);

  // A listener destroyed before the posted tick runs gets nothing.
  EXPECT_EQ(loop.advance(25), 1);
  inside->destroy();
  EXPECT_EQ(loop.runPending(), 1);

  // A timer in a tree without an event host runs and reaches nobody.
  CObject* shared = CObject::create();
  shared->initRoot(nullptr);
  CTimerQueued* lonely = timer(shared, "lonely");
  ASSERT_EQ(set(lonely, "interval", "0.025"), nullptr);
  EXPECT_EQ(loop.advance(25), 2);
  EXPECT_EQ(loop.pendingCount(), 0);
  shared->destroy();
}

TEST_F(CTimerQueuedTest, InstalledByPendingHandlersRemovedByDeinit) {
  CTimerQueued* t = timer(root);
  // From a data set the handler waits for postInit.
  ASSERT_EQ(t->setAttrString(CString("fps"), CString("40"), false), nullptr);
  EXPECT_FALSE(t->isInstalled());
  ASSERT_EQ(t->postInit(), nullptr);
  EXPECT_TRUE(t->isInstalled());
  EXPECT_EQ(loop.timerCount(), 1);
  t->destroy();
  EXPECT_EQ(loop.timerCount(), 0);

  // Deleted without deinit: the timer goes with the object all the same.
  t = timer(root, "stray");
  ASSERT_EQ(set(t, "fps", "40"), nullptr);
  t->detach();
  delete t;
  EXPECT_EQ(loop.timerCount(), 0);
  EXPECT_EQ(loop.advance(100), 0);
}

TEST_F(CTimerQueuedTest, OnTheHostsRunLoop) {
  test::CFakeRunLoop host;
  plat::CRunLoopBackend backend;
  ASSERT_NE(backend.attach(&host), nullptr);
  CTimerQueued* t = timer(ui);
  CTickProbe* probe = listener(ui, "l", "ui.clock");

  ASSERT_EQ(set(t, "fps", "40"), nullptr);
  ASSERT_EQ(host.timers.size(), 1u);
  EXPECT_EQ(host.timers[0].ms, 25u);
  EXPECT_EQ(host.advance(24), 0);
  EXPECT_EQ(host.advance(1), 1);
  EXPECT_EQ(probe->ticks, 0);
  EXPECT_EQ(host.dispatch(), 1);
  EXPECT_EQ(probe->ticks, 1);

  t->destroy();
  EXPECT_TRUE(host.timers.empty());

  // A host that refuses the timer: the error goes to whoever set the rate.
  host.timerStatus = Steinberg::kResultFalse;
  t = timer(ui);
  const std::vector<std::string> lines = errorLines(set(t, "fps", "40"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Timer creation error 1.");
  EXPECT_EQ(lines[1].rfind("Sources/Core/CTimerQueued( ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[1].substr(lines[1].size() - 14), " ) // ui.clock") << lines[1];
  EXPECT_FALSE(t->isInstalled());
  EXPECT_EQ(loop.timerCount(), 0);
  // The same rate again tries again.
  host.timerStatus = Steinberg::kResultOk;
  ASSERT_EQ(set(t, "fps", "40"), nullptr);
  EXPECT_TRUE(t->isInstalled());

  t->destroy();
  backend.detach(&host);
  EXPECT_EQ(host.refs, 0);
}

} // namespace
} // namespace orv

// Update timers and their groups: "fps" and "interval" to milliseconds, one
// group and one system timer per interval, the tick order, changes during a
// cycle (a tick that destroys timers, the group's own last ones among them),
// errors, regrouping and a cycle that takes nothing from the system heap.

#include "UI/CUpdateTimer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CObjectEventHost.h"
#include "Core/CTimerQueued.h"
#include "Platform/CMainLoop.h"
#include "Support/CAllocationWatch.h"
#include "Support/CDataSetBuilder.h"
#include "Support/TestText.h"
#include "UI/CStdEventBridge.h"
#include "UI/CUpdateTimerGroup.h"
#include "UI/CWindowSharedData.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;

// Records the short name of every timer it hears tick, and runs onTick.
class CTickRecorder : public CObject {
public:
  static CObject* create() { return new CTickRecorder(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT_DATA(info, "on-tick", CTickRecorder, onTick);
  }
  CError* onTick(CAttrMap& data) {
    CString sender;
    data.getText("sender", sender);
    const std::string name = str(sender).substr(str(sender).rfind('.') + 1);
    ticks.push_back(name);
    return onTickDo ? onTickDo(name) : nullptr;
  }
  std::vector<std::string> ticks;
  std::function<CError*(const std::string&)> onTickDo;
};

class CUpdateTimerTest : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    loop.reset();
    registerTag("core:timer", &CTimerQueued::create, &CTimerQueued::registerEvents);
    registerTag("ui:ui-event-bridge", &CStdEventBridge::create, &CStdEventBridge::registerEvents);
    registerTag("ui:window-shared-data", &CWindowSharedData::create, &CWindowSharedData::registerEvents);
    registerTag("ui:update-timer", &CUpdateTimer::create, &CUpdateTimer::registerEvents);
    registerTag("ui:update-timer-group", &CUpdateTimerGroup::create, &CUpdateTimerGroup::registerEvents);
    registerTag("test:tick-recorder", &CTickRecorder::create, &CTickRecorder::registerEvents);
    test::CDataSetBuilder b;
    const std::string ui = b.child(
        "ui:ui-event-bridge", "ui",
        b.element({}, {b.child("ui:window-shared-data", "window-shared-data", b.element({})),
                       b.child("test:tick-recorder", "recorder", b.element({}))}));
    data = b.finish(b.element(
        {}, {b.templ("ui:update-timer-group", "ui:update-timer-group", b.element({{"timer-tag", "core:timer"}})),
             b.templ("core:timer", "core:timer", b.element({})), ui}));
    // With a shared root the loaded objects take run-time children.
    sharedRoot = CObject::create();
    sharedRoot->initRoot(nullptr);
    CObject::setSharedRoot(sharedRoot);
    root = CObject::create();
    root->initRoot(new CObjectEventHost());
    CMemoryReaderStatic reader(data.data(), int32_t(data.size()));
    ASSERT_EQ(errorLines(root->loadDataSet(reader, false)), std::vector<std::string>{});
    uiNode = root->findObject(CString("ui"));
    shared = dynamic_cast<CWindowSharedData*>(root->findObject(CString("ui.window-shared-data")));
    recorder = dynamic_cast<CTickRecorder*>(root->findObject(CString("ui.recorder")));
    ASSERT_TRUE(uiNode && shared && recorder);
  }
  void TearDown() override {
    root->destroy();
    CObject::setSharedRoot(nullptr);
    sharedRoot->destroy();
    loop.reset();
    CCreatorRegistry::instance().clear();
  }
  static void registerTag(const char* tag, CObject::CreateFunction create, void (*events)(CClassInfo*)) {
    CClassInfo* info = CObject::newClassInfo();
    events(info);
    ASSERT_EQ(CObject::registerCreator(CString(tag), create, info), nullptr);
  }
  // A timer under "ui" made as a data set makes it, heard by the recorder.
  CUpdateTimer* timer(const char* name, const std::vector<std::pair<const char*, const char*>>& attrs) {
    CAttrMap map;
    for (const auto& [key, value] : attrs)
      map.setFromString(CString(key), CString(value));
    CObject* made = nullptr;
    EXPECT_EQ(errorLines(uiNode->createChild(made, CString("ui:update-timer"), CString(name), false, nullptr, &map)),
              std::vector<std::string>{})
        << name;
    if (made != nullptr)
      recorder->listenObject(made->getFullName(), CString("tick"), CString("on-tick"));
    return dynamic_cast<CUpdateTimer*>(made);
  }
  // Fires the system timers due in ms and runs what they posted and the turn.
  std::vector<std::string> ticksAfter(uint64_t ms) {
    recorder->ticks.clear();
    loop.advance(ms);
    loop.runPending();
    loop.runTurns();
    return recorder->ticks;
  }
  static CError* set(CObject* object, const char* name, const char* text) {
    return object->setAttrString(CString(name), CString(text), true);
  }

  plat::CMainLoop& loop = plat::CMainLoop::instance();
  std::string data;
  CObject* sharedRoot = nullptr;
  CObject* root = nullptr;
  CObject* uiNode = nullptr;
  CWindowSharedData* shared = nullptr;
  CTickRecorder* recorder = nullptr;
};

TEST_F(CUpdateTimerTest, RatesToMilliseconds) {
  struct Row {
    const char* attr;
    const char* text;
    int32_t ms;
  };
  const Row rows[] = {
      {"fps", "40", 25},           {"fps", "60", 17},         {"fps", "30", 33},         {"fps", "1000", 1},
      {"fps", "5000", 1},          {"fps", "0.001", 1000000}, {"fps", "0", 1000000},     {"fps", "-5", 1000000},
      {"fps", "fast", 1000000},    {"interval", "0.0166", 17}, {"interval", "0.0015", 2}, {"interval", "0.0004", 1},
      {"interval", "0", 1},        {"interval", "-2", 1},     {"interval", "soon", 1},
      // Beyond int32 milliseconds: the main loop's longest interval.
      {"interval", "1e12", int32_t(plat::CMainLoop::kMaxIntervalMs)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.attr) + " " + r.text);
    CUpdateTimer* t = timer("t", {{r.attr, r.text}});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getInterval(), r.ms);
    EXPECT_NE(shared->findTimerGroup(r.ms), nullptr);
    t->destroy();
    EXPECT_EQ(shared->timerGroupCount(), 0);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(CUpdateTimer::fpsToMs(nan), 1000000);
  EXPECT_EQ(CUpdateTimer::intervalToMs(nan), 0);
  EXPECT_EQ(CUpdateTimer::intervalToMs(-1e300), INT32_MIN);
  CUpdateTimer* none = timer("none", {{"order-asc", "3"}});
  EXPECT_EQ(none->getInterval(), -1) << "no rate, no group";
  EXPECT_EQ(none->getOrder(), 3);
  EXPECT_EQ(shared->timerGroupCount(), 0);
}

TEST_F(CUpdateTimerTest, OneGroupAndSystemTimerPerInterval) {
  CUpdateTimer* a = timer("a", {{"fps", "40"}});
  CUpdateTimer* b = timer("b", {{"fps", "40"}});
  CUpdateTimer* c = timer("c", {{"interval", "0.025"}});
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(shared->timerGroupCount(), 1);
  EXPECT_EQ(loop.timerCount(), 1);
  CUpdateTimer* d = timer("d", {{"fps", "60"}});
  EXPECT_EQ(shared->timerGroupCount(), 2);
  EXPECT_EQ(loop.timerCount(), 2);
  EXPECT_EQ(ticksAfter(25), (std::vector<std::string>{"d", "a", "b", "c"})) << "d at 17 ms, the rest at 25";

  // The last timer of an interval leaving takes its group and system timer.
  ASSERT_EQ(set(d, "fps", "40"), nullptr);
  EXPECT_EQ(shared->timerGroupCount(), 1);
  EXPECT_EQ(loop.timerCount(), 1);
  EXPECT_EQ(shared->findTimerGroup(17), nullptr);
  a->destroy();
  b->destroy();
  c->destroy();
  d->destroy();
  EXPECT_EQ(shared->timerGroupCount(), 0);
  EXPECT_EQ(loop.timerCount(), 0);
  EXPECT_EQ(uiNode->findObject(CString("ui.window-shared-data.group-timer")), nullptr);
  ASSERT_NE(timer("e", {{"fps", "60"}}), nullptr);
  EXPECT_EQ(loop.timerCount(), 1) << "a later timer gets a new group";
  EXPECT_EQ(ticksAfter(17), std::vector<std::string>{"e"});
}

TEST_F(CUpdateTimerTest, AGroupDestroyedFromOutsideIsForgotten) {
  CUpdateTimer* a = timer("a", {{"fps", "40"}});
  ASSERT_NE(a, nullptr);
  shared->findTimerGroup(25)->destroy();
  EXPECT_EQ(shared->timerGroupCount(), 0);
  EXPECT_EQ(loop.timerCount(), 0);
  a->destroy();
  ASSERT_NE(timer("b", {{"fps", "40"}}), nullptr);
  EXPECT_EQ(ticksAfter(25), std::vector<std::string>{"b"});
}

TEST_F(CUpdateTimerTest, TicksInAscendingOrderThenByJoining) {
  ASSERT_TRUE(timer("k1000", {{"order-asc", "1000"}, {"fps", "40"}}));
  ASSERT_TRUE(timer("first0", {{"order-asc", "0"}, {"fps", "40"}}));
  ASSERT_TRUE(timer("k5", {{"order-asc", "5"}, {"fps", "40"}}));
  CUpdateTimer* second = timer("second0", {{"order-asc", "0"}, {"fps", "40"}});
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ticksAfter(25), (std::vector<std::string>{"first0", "second0", "k5", "k1000"}));

  // Rejoining puts it last among its equals; "order-asc" later counts for nothing.
  CUpdateTimer* first = dynamic_cast<CUpdateTimer*>(uiNode->findChild(CString("first0")));
  ASSERT_EQ(set(first, "fps", "60"), nullptr);
  ASSERT_EQ(set(first, "fps", "40"), nullptr);
  ASSERT_EQ(set(second, "order-asc", "2000"), nullptr);
  EXPECT_EQ(ticksAfter(25), (std::vector<std::string>{"second0", "first0", "k5", "k1000"}));
  ASSERT_EQ(set(first, "fps", "40.0"), nullptr);
  EXPECT_EQ(ticksAfter(25), (std::vector<std::string>{"second0", "first0", "k5", "k1000"}))
      << "the same interval keeps its place";
}

TEST_F(CUpdateTimerTest, ChangesDuringACycle) {
  CUpdateTimer* a = timer("a", {{"fps", "40"}});
  CUpdateTimer* b = timer("b", {{"fps", "40"}});
  ASSERT_TRUE(timer("c", {{"fps", "40"}}));
  ASSERT_TRUE(a && b);
  recorder->onTickDo = [&](const std::string& name) -> CError* {
    if (name == "a") {
      b->destroy();
      timer("late", {{"fps", "40"}});
    }
    return nullptr;
  };
  EXPECT_EQ(ticksAfter(25), (std::vector<std::string>{"a", "c"})) << "b went, late waits";
  recorder->onTickDo = nullptr;
  EXPECT_EQ(ticksAfter(25), (std::vector<std::string>{"a", "c", "late"}));

  // An error ends the cycle; the next one ticks everybody again.
  recorder->onTickDo = [](const std::string& name) -> CError* {
    return name == "a" ? ORV_ERROR(nullptr, CString(), "@orvstr_test_tick Tick failed.") : nullptr;
  };
  EXPECT_EQ(ticksAfter(25), std::vector<std::string>{"a"});
  recorder->onTickDo = nullptr;
  EXPECT_EQ(ticksAfter(25), (std::vector<std::string>{"a", "c", "late"}));
}

TEST_F(CUpdateTimerTest, ATickThatEmptiesItsOwnGroup) {
  std::vector<CUpdateTimer*> timers;
  for (const char* name : {"a", "b", "c"})
    timers.push_back(timer(name, {{"fps", "40"}}));
  CUpdateTimer* other = timer("other", {{"fps", "60"}});
  int32_t groupsInside = -1;
  recorder->onTickDo = [&](const std::string& name) -> CError* {
    if (name != "b")
      return nullptr;
    for (CUpdateTimer* t : timers)
      t->destroy();
    timers.clear();
    // A timer of the same interval arriving meanwhile gets a group of its own.
    timer("fresh", {{"fps", "40"}});
    groupsInside = shared->deadGroupCount();
    return nullptr;
  };
  recorder->ticks.clear();
  loop.advance(25);
  loop.runPending();
  EXPECT_EQ(recorder->ticks, (std::vector<std::string>{"other", "a", "b"}));
  EXPECT_EQ(groupsInside, 1);
  EXPECT_EQ(shared->deadGroupCount(), 1) << "kept until the turn ends";
  loop.runTurns();
  EXPECT_EQ(shared->deadGroupCount(), 0);
  EXPECT_EQ(shared->timerGroupCount(), 2);
  EXPECT_EQ(loop.timerCount(), 2);
  recorder->onTickDo = nullptr;
  EXPECT_EQ(ticksAfter(25), (std::vector<std::string>{"other", "fresh"}));
  other->destroy();
}

TEST_F(CUpdateTimerTest, ACycleOfEightTakesNothingFromTheHeap) {
  for (int i = 0; i < 8; ++i)
    ASSERT_TRUE(timer(("t" + std::to_string(i)).c_str(), {{"fps", "40"}}));
  CUpdateTimerGroup* group = shared->findTimerGroup(25);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->onSystemTimerTick(), nullptr);
  ASSERT_EQ(recorder->ticks.size(), 8u);
  recorder->ticks.reserve(64);
  test::CAllocationWatch watch;
  for (int k = 0; k < 4; ++k)
    ASSERT_EQ(group->onSystemTimerTick(), nullptr);
  EXPECT_EQ(watch.count(), test::CAllocationWatch::available() ? 0 : -1);
  EXPECT_EQ(recorder->ticks.size(), 40u);
}

} // namespace
} // namespace orv

// Interval timers on a virtual clock, driven by their window's "render" at
// 40 frames per second: never closer than the interval, the period rounded up
// to whole render steps, every render for 0 or no number, a changed interval
// at the next render, and the two ways of finding no window.

#include "UI/CIntervalTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CClassInfo.h"
#include "Core/CreatorTable.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("intervaltimer"));

uint64_t gNow = 0;
uint64_t virtualClock() { return gNow; }

// Keeps the virtual time of every tick it hears.
class CTickTimes : public CObject {
public:
  static CObject* create() { return new CTickTimes(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT(info, "on-tick", CTickTimes, onTick);
  }
  CError* onTick() {
    times.push_back(gNow);
    return nullptr;
  }
  std::vector<uint64_t> times;
};

class CIntervalTimerTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"ui:interval-timer", &CIntervalTimer::create, &CIntervalTimer::registerEvents},
        {"test:tick-times", &CTickTimes::create, &CTickTimes::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
    gNow = 1000000000;
    CIntervalTimer::setClock(&virtualClock);
  }
  void TearDown() override {
    CIntervalTimer::setClock(nullptr);
    test::CViewTestFixture::TearDown();
  }
  // The window of tree.window: an object sending "render", named by the
  // root view's "window".
  static CObject* makeWindow(test::CViewTestTree& tree) {
    CObject* renderer = tree.addObject(tree.ui, "test:tick-times", "renderer");
    EXPECT_EQ(tree.window->setAttrString(CString("window"), renderer->getFullName(), true), nullptr);
    return renderer;
  }
  static CTickTimes* listen(test::CViewTestTree& tree, CObject* timer) {
    auto* times = static_cast<CTickTimes*>(tree.addObject(tree.ui, "test:tick-times", "times"));
    times->listenObject(timer->getFullName(), CString("tick"), CString("on-tick"));
    return times;
  }
  // Renders every 25 ms for ms milliseconds.
  static void render(CObject* window, uint64_t ms) {
    for (uint64_t t = 0; t < ms; t += 25) {
      gNow += 25000000;
      ASSERT_EQ(window->sendEvent(CString("render"), false), nullptr);
    }
  }
  static std::vector<uint64_t> gapsMs(const std::vector<uint64_t>& times) {
    std::vector<uint64_t> gaps;
    for (size_t i = 1; i < times.size(); ++i)
      gaps.push_back((times[i] - times[i - 1]) / 1000000);
    return gaps;
  }
};

TEST_F(CIntervalTimerTest, TicksAtRenderStepsAfterTheInterval) {
  struct Row {
    const char* interval;
    std::vector<uint64_t> gaps; // ms, over 1 s of renders
  };
  const Row rows[] = {
      {"0.3", {300, 300}},
      {"0.31", {325, 325}},
      {"0", std::vector<uint64_t>(39, 25)},
      {"soon", std::vector<uint64_t>(39, 25)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.interval);
    test::CViewTestTree tree;
    CObject* window = makeWindow(tree);
    CObject* timer = tree.addObject(tree.window, "ui:interval-timer", "timer", {{"interval", r.interval}});
    ASSERT_NE(timer, nullptr);
    CTickTimes* times = listen(tree, timer);
    render(window, 1000);
    EXPECT_EQ(gapsMs(times->times), r.gaps);
  }
}

TEST_F(CIntervalTimerTest, AChangedIntervalAppliesAtTheNextRender) {
  test::CViewTestTree tree;
  CObject* window = makeWindow(tree);
  CObject* timer = tree.addObject(tree.window, "ui:interval-timer", "timer", {{"interval", "1.0"}});
  CTickTimes* times = listen(tree, timer);
  render(window, 500);
  EXPECT_TRUE(times->times.empty());
  ASSERT_EQ(timer->setAttrString(CString("interval"), CString("0.1"), true), nullptr);
  render(window, 25);
  EXPECT_EQ(times->times.size(), 1u) << "0.525 s passed since creation";
  render(window, 200);
  EXPECT_EQ(gapsMs(times->times), (std::vector<uint64_t>{100, 100}));
}

TEST_F(CIntervalTimerTest, WithoutAWindow) {
  test::CViewTestTree tree;
  test::CLogCapture capture;
  // Under a plain object with no view above: never, and quietly.
  CObject* plain = tree.addObject(tree.root, "test:tick-times", "plain");
  ASSERT_NE(plain, nullptr);
  CObject* lonely = tree.addObject(plain, "ui:interval-timer", "lonely", {{"interval", "0"}});
  ASSERT_NE(lonely, nullptr);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{});

  // In a view whose root names no window: logged once.
  CObject* timer = tree.addObject(tree.window, "ui:interval-timer", "timer", {{"interval", "0"}});
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"No parent CView for the interval timer! // ui.win.timer"});
  CObject* window = makeWindow(tree);
  CTickTimes* times = listen(tree, timer);
  render(window, 100);
  EXPECT_TRUE(times->times.empty()) << "connected only at initChilds";
}

TEST_F(CIntervalTimerTest, TheRealClockAdvances) {
  CIntervalTimer::setClock(nullptr);
  const uint64_t first = CIntervalTimer::now();
  uint64_t later = first;
  for (int i = 0; i < 1000000 && later == first; ++i)
    later = CIntervalTimer::now();
  EXPECT_GT(later, first);
  gNow = 5;
  CIntervalTimer::setClock(&virtualClock);
  EXPECT_EQ(CIntervalTimer::now(), 5u);
}

} // namespace
} // namespace orv

// Interval timers on a virtual clock, driven by their window renderer's
// "render" at 40 frames per second: never closer than the interval, the
// period rounded up to whole render steps, every render for 0 or no number,
// a changed interval at the next render, and the two ways of finding no
// window.

#include "UI/CIntervalTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CClassInfo.h"
#include "Core/CreatorTable.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"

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
    test::registerWindowRenderer();
    static const CreatorTable rows[] = {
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
  // "ui.win" with its renderer and the interval timer "ui.win.timer", and
  // "ui.times" listening to the timer.
  static CTickTimes* load(test::CWindowTestTree& tree, const char* interval) {
    auto& b = tree.b;
    const std::string timer = b.child("ui:interval-timer", "timer", b.element({{"interval", interval}}));
    EXPECT_EQ(tree.load({tree.window("win", {}, {}, nullptr, {timer}),
                         b.child("test:tick-times", "times", b.element({}))}),
              std::vector<std::string>{});
    auto* times = dynamic_cast<CTickTimes*>(tree.find("ui.times"));
    if (times != nullptr)
      times->listenObject(CString("ui.win.timer"), CString("tick"), CString("on-tick"));
    return times;
  }
  // The renderer's "render" every 25 ms for ms milliseconds.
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
    test::CWindowTestTree tree;
    CTickTimes* times = load(tree, r.interval);
    ASSERT_NE(times, nullptr);
    render(tree.renderer("ui.win"), 1000);
    EXPECT_EQ(gapsMs(times->times), r.gaps);
  }
}

TEST_F(CIntervalTimerTest, AChangedIntervalAppliesAtTheNextRender) {
  test::CWindowTestTree tree;
  CTickTimes* times = load(tree, "1.0");
  ASSERT_NE(times, nullptr);
  CObject* window = tree.renderer("ui.win");
  render(window, 500);
  EXPECT_TRUE(times->times.empty());
  ASSERT_EQ(tree.find("ui.win.timer")->setAttrString(CString("interval"), CString("0.1"), true), nullptr);
  render(window, 25);
  EXPECT_EQ(times->times.size(), 1u) << "0.525 s passed since creation";
  render(window, 200);
  EXPECT_EQ(gapsMs(times->times), (std::vector<uint64_t>{100, 100}));
}

TEST_F(CIntervalTimerTest, WithoutAWindow) {
  test::CWindowTestTree tree;
  auto& b = tree.b;
  test::CLogCapture capture;
  const std::string timer = b.child("ui:interval-timer", "timer", b.element({{"interval", "0"}}));
  // Under "ui", no view above: never, and quietly. In a root view with no
  // renderer: logged once.
  ASSERT_EQ(tree.load({b.child("ui:interval-timer", "lonely", b.element({{"interval", "0"}})),
                       b.child("ui:view", "bare", b.element({}, {timer})), tree.window("win"),
                       b.child("test:tick-times", "times", b.element({}))}),
            std::vector<std::string>{});
  std::vector<std::string> timerLines;
  for (const std::string& line : capture.lines())
    if (line.find("interval timer") != std::string::npos)
      timerLines.push_back(line);
  EXPECT_EQ(timerLines, std::vector<std::string>{"No parent CView for the interval timer! // ui.bare.timer"});

  auto* times = dynamic_cast<CTickTimes*>(tree.find("ui.times"));
  ASSERT_NE(times, nullptr);
  times->listenObject(CString("ui.lonely"), CString("tick"), CString("on-tick"));
  times->listenObject(CString("ui.bare.timer"), CString("tick"), CString("on-tick"));
  // A window named later does not connect it: that happens at initChilds.
  CWindowRenderer* window = tree.renderer("ui.win");
  ASSERT_EQ(tree.find("ui.bare")->setAttrString(CString("window"), window->getFullName(), true), nullptr);
  render(window, 100);
  EXPECT_TRUE(times->times.empty());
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

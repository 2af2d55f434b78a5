#include "UI/CVizExchange.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Audio/CAudioVizData.h"
#include "Audio/CAudioVizDataMeter.h"
#include "Core/CTimerQueued.h"
#include "Platform/CClock.h"
#include "Platform/CMainLoop.h"
#include "Support/CLogCapture.h"
#include "UI/CVizListener.h"
#include "UIParamTestSupport.h"

namespace orv {
namespace {

using test::num;
using test::str;
using test::takeMessage;

uint64_t gNow = 0;
uint64_t virtualNow() {
  return gNow;
}

// Hears its records as "data SLOT avg" and staleness as "inactive".
class CTestListener : public CVizListener {
public:
  explicit CTestListener(std::vector<std::string>* log = nullptr, std::string tag = "") : shared(log), name(tag) {}
  void onVizInactive() override { note("inactive"); }
  void onVizData(const CString& slot, const CAudioVizData& record) override {
    std::string line = "data " + test::str(slot);
    if (record.kind == CAudioVizData::kMeter)
      line += " " + num(static_cast<const CAudioVizDataMeter&>(record).averageLevel);
    note(line);
  }
  void note(const std::string& line) {
    lines.push_back(line);
    if (shared != nullptr)
      shared->push_back(name + " " + line);
  }
  std::vector<std::string> lines;
  std::vector<std::string>* shared;
  std::string name;
};

// Counts the exchange's "export-slot-names-changed".
class CNamesProbe : public CObject {
public:
  static CObject* create() { return new CNamesProbe(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT(info, "on-names", CNamesProbe, onNames);
  }
  CError* onNames() {
    ++changes;
    return nullptr;
  }
  int changes = 0;
};

// One meter record: its value as the average, at time t.
struct CRec {
  double t;
  double value;
  int32_t slot = -1;
  int32_t group = 0;
  int32_t channel = 0;
};

class CVizExchangeTest : public test::CUIParamFixture {
protected:
  void SetUp() override {
    previousClock = plat::CClock::setSource(&virtualNow);
    gNow = 1000000000;
    plat::CMainLoop::instance().reset();
    test::CUIParamFixture::SetUp();
    tag("ui:viz-exchange", &CVizExchange::create, &CVizExchange::registerEvents);
    tag("core:timer", &CTimerQueued::create, &CTimerQueued::registerEvents);
    tag("test:names-probe", &CNamesProbe::create, &CNamesProbe::registerEvents);
  }
  void TearDown() override {
    test::CUIParamFixture::TearDown();
    plat::CMainLoop::instance().reset();
    plat::CClock::setSource(previousClock);
  }

  CVizExchange* exchange(const char* fps = "40", const char* timeout = "1.0") {
    auto* x = static_cast<CVizExchange*>(make(ui, "ui:viz-exchange", "viz-exchange",
                                              {{"timer-tag", "core:timer"},
                                               {"fps", fps},
                                               {"inactive-timeout", timeout},
                                               {"interface-client", "ui.interface-client"}}));
    return x;
  }
  // Moves both clocks on by ms and runs what the timers posted.
  int tick(uint64_t ms, int times = 1) {
    int ran = 0;
    for (int i = 0; i < times; ++i) {
      gNow += ms * 1000000;
      plat::CMainLoop::instance().advance(ms);
      ran += plat::CMainLoop::instance().runPending();
    }
    return ran;
  }
  // A "viz-data" message of time t with one group per slot name.
  void vizData(double t, const std::vector<std::pair<std::string, std::vector<CRec>>>& groups) {
    CParamInterfaceMessage m(CParamInterfaceMessage::kVizData);
    m.check(m.stream().write(&t, 8));
    for (const auto& [slot, records] : groups) {
      m.addInt(int32_t(records.size())).addString(CString(slot.c_str()));
      for (const CRec& r : records) {
        CAudioVizDataMeter meter;
        meter.time = r.t;
        meter.averageLevel = r.value;
        meter.slot = r.slot;
        meter.group = r.group;
        meter.channel = r.channel;
        m.check(meter.writeEnvelope(m.stream()));
      }
    }
    m.addInt(0);
    deliver(m);
  }
  // The error text (returned or logged) of a message of raw bytes after its name.
  std::string raw(const char* name, const std::vector<int32_t>& ints, double head = 0.0) {
    CParamInterfaceMessage m(name);
    if (std::string(name) == CParamInterfaceMessage::kVizData)
      m.check(m.stream().write(&head, 8));
    for (int32_t v : ints)
      m.addInt(v);
    CByteArray block;
    m.take(block);
    test::CLogCapture capture;
    connector->deliver(block);
    const std::string returned = takeMessage(connector->onProcessBaseData());
    return returned + capture.text();
  }
  void message(const char* name) {
    CParamInterfaceMessage m(name);
    deliver(m);
  }

  plat::CClock::Source previousClock = nullptr;
};

TEST_F(CVizExchangeTest, TheRateSetsTheTimerAndTheInactiveTicks) {
  const struct {
    const char* fps;
    const char* timeout;
    double period;
    double rate;
    int32_t inactiveTicks;
  } cases[] = {
      {"0.5", "1.0", 1.0, 1.0, 1}, // raised to 1 tick a second
      {"40", "1.0", 0.025, 40.0, 40},
      {"40", "0.001", 0.025, 40.0, 20}, // below 0.01 s counts as 0.5 s
      {"30", "0.25", 1.0 / 30, 30.0, 8}, // 7.5 rounded up
      {"fast", "1.0", 1.0, 1.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fps) + " " + c.timeout);
    CVizExchange* x = exchange(c.fps, c.timeout);
    ASSERT_NE(x, nullptr);
    auto* timer = dynamic_cast<CTimerQueued*>(x->getTimer());
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(str(timer->getFullName()), "ui.viz-exchange.timer");
    EXPECT_DOUBLE_EQ(timer->getPeriod(), c.period);
    EXPECT_EQ(x->getRequestRate(), c.rate);
    EXPECT_EQ(x->getInactiveTicks(), c.inactiveTicks);
    EXPECT_EQ(take(), std::vector<std::string>{"request-export-slot-names " + std::to_string(client->getChannel())});
    x->destroy();
  }
  // At 0.5 the timer ticks once a second and asks for one record a second.
  CVizExchange* x = exchange("0.5");
  take();
  EXPECT_EQ(tick(500, 20), 10);
  const std::vector<std::string> lines = take();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines.back(), "request-viz-data " + std::to_string(client->getChannel()) + " 1");
  // A later rate moves the timer, not the estimate.
  ASSERT_EQ(x->setAttrString(CString("fps"), CString("20"), true), nullptr);
  EXPECT_DOUBLE_EQ(static_cast<CTimerQueued*>(x->getTimer())->getPeriod(), 0.05);
  EXPECT_EQ(x->getInactiveTicks(), 20);
}

TEST_F(CVizExchangeTest, TicksEvery25msSettleTheRequestRateAt40) {
  CVizExchange* x = exchange("10");
  ASSERT_NE(x, nullptr);
  // The timer runs at 10, but the estimate follows the ticks it measures.
  ASSERT_EQ(x->getTimer()->setAttrDouble(CString("fps"), 40.0, true), nullptr);
  take();
  tick(25, 400);
  const std::vector<std::string> lines = take();
  ASSERT_EQ(lines.size(), 400u);
  EXPECT_EQ(lines.back(), "request-viz-data " + std::to_string(client->getChannel()) + " 40");
  EXPECT_NEAR(x->getRequestRate(), 40.0, 0.5);
}

TEST_F(CVizExchangeTest, AListenerHearsInactiveOnceAfterTheTimeoutWithoutData) {
  CVizExchange* x = exchange("40", "1.0");
  CTestListener l;
  x->addListener(&l, CString("m"), -1, -1, -1);
  // Never fed: stale from the start, so nothing to report.
  tick(25, 100);
  EXPECT_TRUE(l.lines.empty());
  vizData(1.0, {{"m", {{0.5, 0.25}}}});
  EXPECT_EQ(l.lines, std::vector<std::string>{"data m 0.25"});
  tick(25, 40);
  EXPECT_EQ(l.lines.size(), 1u);
  tick(25, 1);
  EXPECT_EQ(l.lines.back(), "inactive");
  tick(25, 200);
  EXPECT_EQ(l.lines.size(), 2u);
  // A record resets it; the next silence reports again.
  vizData(2.0, {{"m", {{2.0, 0.5}}}});
  tick(25, 41);
  EXPECT_EQ(l.lines, (std::vector<std::string>{"data m 0.25", "inactive", "data m 0.5", "inactive"}));
  // Stopped, nobody ages.
  vizData(3.0, {{"m", {{3.0, 0.5}}}});
  message(CParamInterfaceMessage::kStopViz);
  EXPECT_FALSE(x->isVizActive());
  tick(25, 100);
  EXPECT_EQ(l.lines.back(), "data m 0.5");
  message(CParamInterfaceMessage::kStartViz);
  tick(25, 41);
  EXPECT_EQ(l.lines.back(), "inactive");
  x->removeListener(&l);
}

TEST_F(CVizExchangeTest, ALowerRateMakesAnEntryPastTheNewLimitStaleAtTheNextTick) {
  CVizExchange* x = exchange("40", "1.0");
  CTestListener l;
  x->addListener(&l, CString("m"), -1, -1, -1);
  vizData(1.0, {{"m", {{0.5, 0.25}}}});
  tick(25, 30);
  EXPECT_EQ(l.lines, std::vector<std::string>{"data m 0.25"});
  // 30 ticks old, the limit falls from 40 to 20.
  ASSERT_EQ(x->setAttrString(CString("fps"), CString("20"), true), nullptr);
  ASSERT_EQ(x->getInactiveTicks(), 20);
  tick(50, 1);
  EXPECT_EQ(l.lines, (std::vector<std::string>{"data m 0.25", "inactive"}));
  tick(50, 40);
  EXPECT_EQ(l.lines.size(), 2u);
  x->removeListener(&l);
}

TEST_F(CVizExchangeTest, RegisteringTwiceListensOnceAndTheLastRemovalTakesTheSlot) {
  CVizExchange* x = exchange();
  take();
  CTestListener a, b;
  x->addListener(&a, CString("plugin.modMain.modMeterOut"), -1, -1, -1);
  x->addListener(&a, CString("plugin.modMain.modMeterOut"), -1, -1, -1);
  x->addListener(&b, CString("plugin.modMain.modMeterOut"), 3, -1, -1);
  const std::vector<std::string> listens = take();
  ASSERT_EQ(listens.size(), 2u);
  EXPECT_EQ(listens[0].rfind("listen-viz -1 'plugin.modMain.modMeterOut' ", 0), 0u) << listens[0];
  EXPECT_EQ(listens[1].rfind("listen-viz 3 'plugin.modMain.modMeterOut' ", 0), 0u) << listens[1];
  const int32_t idA = x->findEntry(&a, CString("plugin.modMain.modMeterOut"))->id;
  EXPECT_EQ(listens[0], "listen-viz -1 'plugin.modMain.modMeterOut' " + std::to_string(idA));
  EXPECT_EQ(x->getSlotCount(), 1);

  x->removeListener(&a, CString("plugin.modMain.modMeterOut"));
  x->removeListener(&a, CString("plugin.modMain.modMeterOut"));
  x->removeListener(&a, CString("no-such-slot"));
  EXPECT_EQ(take(), std::vector<std::string>{"unlisten-viz " + std::to_string(idA)});
  EXPECT_EQ(x->getSlotCount(), 1);
  EXPECT_EQ(a.getVizHost(), nullptr);
  x->removeListener(&b, CString("plugin.modMain.modMeterOut"));
  EXPECT_EQ(take().size(), 1u);
  EXPECT_EQ(x->getSlotCount(), 0);
  EXPECT_EQ(client->getVizListeners().count(), 0);
}

TEST_F(CVizExchangeTest, RecordsWaitForTheirTime) {
  CVizExchange* x = exchange();
  CTestListener l;
  x->addListener(&l, CString("m"), -1, -1, -1);
  x->addListener(&l, CString("n"), -1, -1, -1);
  // Two early records, one due at once; an early one of a slot nobody
  // listens to is not kept.
  vizData(1.0, {{"m", {{1.5, 0.1}, {1.0, 0.2}, {1.2, 0.3}}}, {"x", {{1.5, 0.9}}}});
  EXPECT_EQ(l.lines, std::vector<std::string>{"data m 0.2"});
  EXPECT_EQ(x->getPendingCount(), 2);
  // A message without groups delivers only what is due, oldest first.
  vizData(1.2, {});
  EXPECT_EQ(l.lines, (std::vector<std::string>{"data m 0.2", "data m 0.3"}));
  // The due ones go before the message's own records.
  vizData(1.6, {{"n", {{1.6, 0.4}}}});
  EXPECT_EQ(l.lines, (std::vector<std::string>{"data m 0.2", "data m 0.3", "data m 0.1", "data n 0.4"}));
  EXPECT_EQ(x->getPendingCount(), 0);
  x->removeListener(&l);
}

TEST_F(CVizExchangeTest, ClearClientAndATimeGoingBackDropTheWaitingRecords) {
  CVizExchange* x = exchange();
  std::vector<std::string> log;
  CTestListener a(&log, "a"), b(&log, "b");
  x->addListener(&a, CString("m"), -1, -1, -1);
  x->addListener(&b, CString("n"), -1, -1, -1);
  vizData(5.0, {{"m", {{5.0, 0.1}, {6.0, 0.2}}}, {"n", {{5.0, 0.3}}}});
  EXPECT_EQ(x->getPendingCount(), 1);
  message(CParamInterfaceMessage::kClearClient);
  EXPECT_EQ(x->getPendingCount(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a data m 0.1", "b data n 0.3", "a inactive", "b inactive"}));
  EXPECT_TRUE(x->findEntry(&a, CString("m"))->stale);
  EXPECT_TRUE(x->findEntry(&b, CString("n"))->stale);
  vizData(7.0, {});
  EXPECT_EQ(log.size(), 4u) << "the dropped record never arrives";

  // The audio side restarts its clock: what waited is dropped.
  log.clear();
  vizData(8.0, {{"m", {{9.0, 0.5}}}});
  EXPECT_EQ(x->getPendingCount(), 1);
  vizData(0.5, {{"m", {{0.5, 0.6}}}});
  EXPECT_EQ(x->getPendingCount(), 0);
  vizData(10.0, {});
  EXPECT_EQ(log, std::vector<std::string>{"a data m 0.6"});
  x->removeListener(&a);
  x->removeListener(&b);
}

TEST_F(CVizExchangeTest, KindsAndSelectorsChooseTheEntries) {
  CVizExchange* x = exchange();
  // kind, selector 1 (against the group), selector 2 (against the channel)
  const struct {
    int32_t kind, s1, s2;
  } entries[] = {{-1, -1, -1}, {-1, 0, 1}, {-1, -1, 1}, {4, -1, -1}, {4, 1, -1}, {4, 2, 0}};
  std::vector<std::unique_ptr<CTestListener>> listeners;
  for (const auto& e : entries) {
    listeners.push_back(std::make_unique<CTestListener>());
    x->addListener(listeners.back().get(), CString("s"), e.kind, e.s1, e.s2);
  }
  const struct {
    CRec record;
    std::vector<int> heard;
  } cases[] = {
      {{1.0, 0.1, -1, 0, 0}, {0}},       // own record, channel 0: selector 2 of 1 skips
      {{1.0, 0.1, -1, 5, 1}, {0, 1, 2}}, // a negative kind passes any selector 1
      {{1.0, 0.1, -1, 5, -1}, {0, 1, 2}}, // channel -1 passes any selector 2
      {{1.0, 0.1, 4, 1, 0}, {3, 4}},
      {{1.0, 0.1, 4, 2, 0}, {3, 5}},
      {{1.0, 0.1, 4, 2, 3}, {3}},
      {{1.0, 0.1, 7, 0, 0}, {}},
  };
  for (const auto& c : cases) {
    for (auto& l : listeners)
      l->lines.clear();
    vizData(1.0, {{"s", {c.record}}});
    std::vector<int> heard;
    for (size_t i = 0; i < listeners.size(); ++i)
      if (!listeners[i]->lines.empty())
        heard.push_back(int(i));
    EXPECT_EQ(heard, c.heard) << "kind " << c.record.slot << " group " << c.record.group << " channel "
                              << c.record.channel;
  }
  for (auto& l : listeners)
    x->removeListener(l.get());
}

TEST_F(CVizExchangeTest, AListenerDestroyedWithoutRemovalLeavesTheExchange) {
  CVizExchange* x = exchange();
  auto gone = std::make_unique<CTestListener>();
  CTestListener stays;
  x->addListener(gone.get(), CString("m"), -1, -1, -1);
  x->addListener(&stays, CString("m"), -1, -1, -1);
  const int32_t id = x->findEntry(gone.get(), CString("m"))->id;
  vizData(1.0, {{"m", {{2.0, 0.7}}}});
  take();
  gone.reset();
  EXPECT_EQ(take(), std::vector<std::string>{"unlisten-viz " + std::to_string(id)});
  // Its waiting record and new ones reach only the other listener (ASan
  // reports a call to the destroyed one).
  vizData(2.0, {{"m", {{2.0, 0.8}}}});
  tick(25, 45);
  EXPECT_EQ(stays.lines, (std::vector<std::string>{"data m 0.7", "data m 0.8", "inactive"}));
  // The exchange going first leaves its listeners unbound.
  x->destroy();
  EXPECT_EQ(stays.getVizHost(), nullptr);
}

TEST_F(CVizExchangeTest, BadCountsAndNamesAreRefusedBeforeAnythingIsAllocated) {
  CVizExchange* x = exchange();
  CTestListener l;
  x->addListener(&l, CString("m"), -1, -1, -1);
  vizData(1.0, {{"m", {{2.0, 0.1}}}});
  // A record count far beyond the bytes left.
  const std::string tooMany = raw(CParamInterfaceMessage::kVizData, {100000000, 1, 'm'}, 1.5);
  EXPECT_NE(tooMany.find("Visualisation record count 100000000 does not fit the message"), std::string::npos)
      << tooMany;
  EXPECT_NE(tooMany.find("Sources/UI/CVizExchange"), std::string::npos) << tooMany;
  EXPECT_NE(raw(CParamInterfaceMessage::kVizData, {-3}, 1.5), "");
  // A slot name longer than what follows.
  EXPECT_NE(raw(CParamInterfaceMessage::kVizData, {1, 1000000, 0, 0}, 1.5).find("does not fit the message"),
            std::string::npos);
  // The waiting record survived the bad messages.
  EXPECT_EQ(x->getPendingCount(), 1);
  const double nan = std::nan("");
  EXPECT_NE(raw(CParamInterfaceMessage::kVizData, {0}, nan).find("not a finite number"), std::string::npos);
  vizData(2.0, {});
  EXPECT_EQ(l.lines, std::vector<std::string>{"data m 0.1"});

  // Export slot names: a good list, then bad ones (a count beyond the
  // bytes, a negative one, a name longer than what follows, a slot outside
  // the table).
  auto* probe = static_cast<CNamesProbe*>(make(ui, "test:names-probe", "names-probe", {}));
  probe->listenObject(CString("ui.viz-exchange"), CString("export-slot-names-changed"), CString("on-names"));
  CParamInterfaceMessage names(CParamInterfaceMessage::kExportSlotNames);
  names.addInt(2).addInt(0).addString(CString("Out")).addInt(5).addString(CString("Diff"));
  deliver(names);
  ASSERT_EQ(x->getExportSlotNames().count(), 2);
  EXPECT_EQ(str(x->getExportSlotNames().find(5)->value), "Diff");
  plat::CMainLoop::instance().runPending();
  EXPECT_EQ(probe->changes, 1);
  for (const std::vector<int32_t>& bad : {std::vector<int32_t>{50000000}, {-1}, {1, 7, 900}, {2, 3, 0, 99, 0}}) {
    EXPECT_NE(raw(CParamInterfaceMessage::kExportSlotNames, bad), "");
    EXPECT_EQ(x->getExportSlotNames().count(), 2) << "a bad list keeps the names";
  }
  plat::CMainLoop::instance().runPending();
  EXPECT_EQ(probe->changes, 1) << "nothing changed";
  x->removeListener(&l);
}

TEST_F(CVizExchangeTest, AtMost256RecordsWait) {
  CVizExchange* x = exchange();
  CTestListener l;
  x->addListener(&l, CString("m"), -1, -1, -1);
  std::vector<CRec> early;
  for (int i = 0; i < 300; ++i)
    early.push_back({2.0 + i * 0.001, double(i)});
  vizData(1.0, {{"m", early}});
  EXPECT_EQ(x->getPendingCount(), CVizExchange::kMaxPending);
  vizData(5.0, {});
  ASSERT_EQ(l.lines.size(), 256u);
  EXPECT_EQ(l.lines.front(), "data m 0");
  EXPECT_EQ(l.lines.back(), "data m 255");
  x->removeListener(&l);
}

TEST_F(CVizExchangeTest, DeinitStopsEveryListening) {
  CVizExchange* x = exchange();
  CTestListener a, b;
  x->addListener(&a, CString("m"), -1, -1, -1);
  x->addListener(&b, CString("n"), -1, -1, -1);
  take();
  x->destroy();
  const std::vector<std::string> lines = take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("unlisten-viz ", 0), 0u);
  EXPECT_EQ(lines[1].rfind("unlisten-viz ", 0), 0u);
  EXPECT_EQ(client->getVizProcessor(), nullptr);
  EXPECT_EQ(a.getVizHost(), nullptr);
}

} // namespace
} // namespace orv

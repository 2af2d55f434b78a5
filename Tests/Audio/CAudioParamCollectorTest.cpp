#include "Audio/CAudioParamBinder.h"
#include "Audio/CAudioParamCollector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Audio/CAudioParamChangeList.h"
#include "Audio/CAudioParamSubscriber.h"
#include "Audio/CAudioParamTestSupport.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CAppDataLocal.h"
#include "Core/CByteArray.h"
#include "Support/CScratchFolder.h"

namespace orv {
namespace {

using test::CChangeRecorder;
using test::change;
using test::CollectorTest;
using test::CRecordingBridge;
using test::errorLines;
using test::floatFormat;
using test::Groups;
using test::groupsOf;
using test::stringFormat;
using test::textsOf;

class CAudioParamCollectorTest : public CollectorTest {
protected:
  void drop() { CAudioParamCollector::releaseList(collector->takePending()); }
};

// --- creation and lookup

TEST_F(CAudioParamCollectorTest, InitNeedsAnAudioEnvironment) {
  struct Case {
    const char* what;
    test::AttrList attrs;
  };
  const Case cases[] = {
      {"no env", {}},
      {"missing", {{"env", "^nothing"}}},
      {"not an environment", {{"env", "^param-collector"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    CObject* made = nullptr;
    const std::vector<std::string> lines =
        errorLines(tryMake(plugin, "audio:param-collector", "c" + std::to_string(n++), c.attrs, &made));
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines.back().rfind("Sources/Audio/CAudioParamCollector(", 0), 0u) << c.what;
    EXPECT_NE(lines.back().find(" // plugin.c"), std::string::npos) << c.what;
  }
  EXPECT_EQ(collector->getEnv(), env);
}

TEST_F(CAudioParamCollectorTest, GetParamGivesOneParameterPerName) {
  CAudioParam* a = collector->getParam(CString("plugin.modMain.a"));
  EXPECT_EQ(collector->getParam(CString("plugin.modMain.a")), a);
  EXPECT_EQ(test::str(a->getName()), "plugin.modMain.a");
  EXPECT_EQ(a->getCollector(), collector);
  EXPECT_NE(collector->getParam(CString("plugin.modMain.b")), a);
  EXPECT_EQ(collector->getParamCount(), 2);
  EXPECT_EQ(collector->findParam(CString("plugin.none")), nullptr);
}

TEST_F(CAudioParamCollectorTest, RemapsAreFollowedToTheEnd) {
  collector->addRemap(CString("plugin.a"), CString("plugin.b"));
  collector->addRemap(CString("plugin.b"), CString("plugin.c"));
  collector->addRemap(CString("plugin.same"), CString("plugin.same"));
  EXPECT_TRUE(collector->isRemapped(CString("plugin.a")));
  EXPECT_FALSE(collector->isRemapped(CString("plugin.same")));
  EXPECT_FALSE(collector->isRemapped(CString("plugin.c")));
  EXPECT_EQ(collector->getParamRemapped(CString("plugin.a")), collector->getParam(CString("plugin.c")));
  // A later entry replaces the earlier one.
  collector->addRemap(CString("plugin.a"), CString("plugin.d"));
  EXPECT_EQ(collector->getParamRemapped(CString("plugin.a")), collector->getParam(CString("plugin.d")));
  // A cycle ends instead of hanging.
  collector->addRemap(CString("plugin.x"), CString("plugin.y"));
  collector->addRemap(CString("plugin.y"), CString("plugin.x"));
  EXPECT_NE(collector->getParamRemapped(CString("plugin.x")), nullptr);
}

// --- registries and binding

TEST_F(CAudioParamCollectorTest, BindAllOffersEnumeratedRegistriesFirstThenAllOthers) {
  CAudioParam* early = collector->getParam(CString("plugin.modMain.io-params.in-routing"));
  CAudioParamRegistry* master = makeRegistry("param-registry", "plugin.modMain");
  CAudioParamRegistry* routing = makeRegistry("param-registry-io", "plugin.modMain.io-params");
  CAudioParamRegistry* enumShort = makeRegistry("enum-a", "plugin.modMain.sel", true);
  CAudioParamRegistry* enumLong = makeRegistry("enum-b", "plugin.modMain.sel.deep", true);

  // Nothing is bound before bindAll.
  EXPECT_EQ(master->getBoundCount(), 0);
  collector->bindAll();
  EXPECT_TRUE(collector->isBound());
  // Two registries that are not enumerated both bind.
  EXPECT_EQ(master->findBoundParam(CString("io-params.in-routing")), early);
  EXPECT_EQ(routing->findBoundParam(CString("in-routing")), early);

  // Later parameters are bound as they are created: the longest enumerated
  // prefix alone; the others never see it.
  CAudioParam* deep = collector->getParam(CString("plugin.modMain.sel.deep.x"));
  EXPECT_EQ(enumLong->findBoundParam(CString("x")), deep);
  EXPECT_EQ(enumShort->getBoundCount(), 0);
  EXPECT_EQ(master->findBoundParam(CString("sel.deep.x")), nullptr);
  CAudioParam* sel = collector->getParam(CString("plugin.modMain.sel.y"));
  EXPECT_EQ(enumShort->findBoundParam(CString("y")), sel);
  // The prefix itself belongs to nobody.
  collector->getParam(CString("plugin.modMain"));
  EXPECT_EQ(master->getBoundCount(), 1);
  EXPECT_EQ(routing->getBoundCount(), 1);
  // bindAll runs once.
  collector->bindAll();
  EXPECT_EQ(master->getBoundCount(), 1);
}

TEST_F(CAudioParamCollectorTest, RegistriesAreOrderedByPrefixLengthThenByAddition) {
  CAudioParamRegistry* a = makeRegistry("ra", "plugin.aa");
  CAudioParamRegistry* b = makeRegistry("rb", "plugin.bb");
  CAudioParamRegistry* longer = makeRegistry("rl", "plugin.longer");
  CAudioParamRegistry* c = makeRegistry("rc", "plugin.cc");
  CArray<CAudioParamBinder*, 8> order;
  collector->getRegistries(order);
  ASSERT_EQ(order.count(), 4);
  EXPECT_EQ(order[0], longer);
  EXPECT_EQ(order[1], a);
  EXPECT_EQ(order[2], b);
  EXPECT_EQ(order[3], c);
  EXPECT_EQ(collector->findRegistry(CString("plugin.rb")), b);
  EXPECT_EQ(collector->findRegistry(CString("plugin.r")), nullptr);
  // Removing keeps the order of the rest.
  b->destroy();
  collector->getRegistries(order);
  ASSERT_EQ(order.count(), 3);
  EXPECT_EQ(order[1], a);
  EXPECT_EQ(order[2], c);
  EXPECT_EQ(collector->findRegistry(CString("plugin.rb")), nullptr);
}

// --- the audio side

TEST_F(CAudioParamCollectorTest, ActiveEnvironmentKeepsChangesApartInactiveFoldsThem) {
  CAudioParam* p = makeParam("plugin.q", floatFormat(), {{0, 0, 0, 0}});
  drop();
  const std::vector<double> a{1, 2}, b{3};
  env->setActive(true);
  p->setValues(change(0, 0, a, false, floatFormat()), nullptr, {});
  p->setValues(change(0, 2, b, false, floatFormat()), nullptr, {});
  EXPECT_EQ(collector->getPendingCount(), 2);
  drop();

  env->setActive(false);
  p->setValues(change(0, 0, a, false, floatFormat()), nullptr, {});
  p->setValues(change(0, 2, b, false, floatFormat()), nullptr, {});
  EXPECT_EQ(collector->getPendingCount(), 1);

  // Applying writes the audio copy and flags the subscriber.
  uint8_t dirty = 0;
  uint32_t mask = 0;
  const CAudioParamStorage* copy = nullptr;
  CAudioParamSubscriber* s = p->subscribe(&copy, &dirty, &mask, 0, -1);
  mask = 0;
  CAudioParamChangeList* list = collector->takePending();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(collector->takePending(), nullptr);
  collector->applyChanges(*list);
  CAudioParamCollector::releaseList(list);
  EXPECT_EQ(groupsOf(*copy), (Groups{{1, 2, 3, 0}}));
  EXPECT_EQ(dirty, 1);
  EXPECT_EQ(mask, 1u);
  p->unsubscribe(s);
}

TEST_F(CAudioParamCollectorTest, QueuedListsMergeWhenInactiveAndSpliceWhenActive) {
  CAudioParam* p = makeParam("plugin.ql", floatFormat(), {{0, 0}});
  drop();
  for (const bool active : {false, true}) {
    env->setActive(active);
    const std::vector<double> a{1}, b{2};
    p->setValues(change(0, 0, a, false, floatFormat()), nullptr, {});
    CAudioParamChangeList list;
    CAudioParamChangeContext deferred;
    deferred.deferred = &list;
    p->setValues(change(0, 1, b, false, floatFormat()), nullptr, deferred);
    collector->queueChanges(list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(collector->getPendingCount(), active ? 2 : 1) << active;
    drop();
  }
  // Without a pending list the given list's nodes become it.
  CAudioParamChangeList list;
  CAudioParamChangeContext deferred;
  deferred.deferred = &list;
  const std::vector<double> c{3};
  p->setValues(change(0, 0, c, false, floatFormat()), nullptr, deferred);
  collector->queueChanges(list);
  EXPECT_EQ(collector->getPendingCount(), 1);
  env->setActive(false);
}

TEST_F(CAudioParamCollectorTest, ImmediateChangesWriteTheAudioCopyAtOnce) {
  CAudioParam* p = makeParam("plugin.imm", floatFormat(), {{4}});
  EXPECT_EQ(groupsOf(p->getAudioCopy()), (Groups{{4}}));
  uint8_t dirty = 0;
  uint32_t mask = 0;
  CAudioParamSubscriber* s = p->subscribe(nullptr, &dirty, &mask, -1, -1);
  CAudioParamChangeContext now;
  now.immediate = true;
  const std::vector<double> v{8};
  const int32_t pending = collector->getPendingCount();
  p->setValues(change(0, 0, v, true, floatFormat()), nullptr, now);
  EXPECT_EQ(groupsOf(p->getAudioCopy()), (Groups{{8}}));
  EXPECT_EQ(dirty, 1);
  EXPECT_EQ(collector->getPendingCount(), pending);
  p->unsubscribe(s);
}

TEST_F(CAudioParamCollectorTest, SubscriberRecordsAreRecycled) {
  CAudioParam* p = collector->getParam(CString("plugin.pool"));
  uint8_t dirty = 0;
  uint32_t mask = 0;
  std::vector<CAudioParamSubscriber*> records;
  for (int i = 0; i < 300; ++i)
    records.push_back(p->subscribe(nullptr, &dirty, &mask, -1, -1));
  EXPECT_EQ(collector->getFreeSubscriberCount(), 2 * CAudioParamCollector::kSubscriberChunk - 300);
  // Unlinking from the middle, the ends and then everything.
  p->unsubscribe(records[150]);
  p->unsubscribe(records.front());
  p->unsubscribe(records.back());
  int32_t linked = 0;
  for (CAudioParamSubscriber* s = p->getFirstSubscriber(); s; s = s->next)
    ++linked;
  EXPECT_EQ(linked, 297);
  for (size_t i = 1; i + 1 < records.size(); ++i)
    if (i != 150)
      p->unsubscribe(records[i]);
  EXPECT_EQ(p->getFirstSubscriber(), nullptr);
  EXPECT_EQ(collector->getFreeSubscriberCount(), 2 * CAudioParamCollector::kSubscriberChunk);
  p->subscribe(nullptr, &dirty, &mask, -1, -1);
  EXPECT_EQ(collector->getFreeSubscriberCount(), 2 * CAudioParamCollector::kSubscriberChunk - 1);
}

// --- batches

TEST_F(CAudioParamCollectorTest, ReportsWaitForTheHoldAndRunInRecordingOrder) {
  CAudioParam* p = makeParam("plugin.h", floatFormat(), {{0}});
  CRecordingBridge bridge;
  collector->enterHold();
  for (int32_t i = 0; i < 3; ++i) {
    CAudioParam::CLock lock(p, nullptr);
    p->setValue(0, nullptr, &lock, double(i));
    collector->deferNotification(&bridge, i, i / 10.0);
  }
  EXPECT_TRUE(bridge.reports.empty());
  EXPECT_EQ(collector->getNesting(), 0);
  collector->leaveBatch(1);
  EXPECT_EQ(bridge.reports, (std::vector<std::pair<int32_t, double>>{{0, 0.0}, {1, 0.1}, {2, 0.2}}));
  EXPECT_EQ(collector->getHolds(), 0);

  // Without a hold the outermost lock's release runs them.
  bridge.reports.clear();
  {
    CAudioParam::CLock outer(p, nullptr);
    {
      CAudioParam::CLock inner(p, nullptr);
      collector->deferNotification(&bridge, 7, 0.7);
    }
    EXPECT_TRUE(bridge.reports.empty());
  }
  EXPECT_EQ(bridge.reports.size(), 1u);
  EXPECT_EQ(collector->getNesting(), 0);
}

TEST_F(CAudioParamCollectorTest, AReportThatCausesAChangeRunsItsReportInTheNextRound) {
  CAudioParam* p = makeParam("plugin.r", floatFormat(), {{0}});
  CRecordingBridge bridge;
  bool inside = false;
  std::vector<std::pair<int32_t, bool>> order;
  bridge.onReport = [&](int32_t index) {
    order.emplace_back(index, inside);
    if (index == 1) {
      inside = true;
      // A host edit answered by another parameter change on this thread.
      CAudioParam::CLock lock(p, nullptr);
      p->setValue(0, nullptr, &lock, 5.0);
      collector->deferNotification(&bridge, 2, 0.2);
      lock.unlock();
      inside = false;
    }
  };
  {
    CAudioParam::CLock lock(p, nullptr);
    collector->deferNotification(&bridge, 1, 0.1);
  }
  EXPECT_EQ(order, (std::vector<std::pair<int32_t, bool>>{{1, false}, {2, false}}));
  EXPECT_EQ(collector->getNesting(), 0);
  EXPECT_EQ(collector->getHolds(), 0);
}

// --- shared parameters

class CAudioParamSharedTest : public CAudioParamCollectorTest {
protected:
  void SetUp() override {
    CAudioParamCollectorTest::SetUp();
    setenv("XDG_CONFIG_HOME", scratch.path.c_str(), 1);
    store.emplace("OrvTest", "Param Tests", "Shared");
    store->setModuleFolder(CString((scratch.path + "/module/").c_str()));
    CObject* cvtFolder = makeObject(root, "core:object", "cvt", {});
    cvt = dynamic_cast<CAudioParamConverter*>(makeObject(cvtFolder, "audio:cvt-real", "real", {{"decimals", "3"}}));
    ASSERT_NE(cvt, nullptr);
  }
  void TearDown() override {
    CAudioParamCollectorTest::TearDown();
    store.reset();
    if (oldConfig)
      setenv("XDG_CONFIG_HOME", oldConfig->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  CAudioParam* numeric(const std::string& name, double value) {
    CAudioParam* p = makeParam(name, floatFormat(), {{value}});
    infos.back()->converters.add(cvt);
    infos.back()->converterNames.add("cvt.real");
    return p;
  }

  std::optional<std::string> oldConfig = getenv("XDG_CONFIG_HOME") ? std::optional<std::string>(getenv("XDG_CONFIG_HOME"))
                                                                    : std::nullopt;
  test::CScratchFolder scratch{"param"};
  std::optional<CAppDataLocal> store;
  CAudioParamConverter* cvt = nullptr;
};

TEST_F(CAudioParamSharedTest, ChangesAreSavedAndStoreChangesFromElsewhereArrive) {
  CAudioParam* p = numeric("plugin.time", 0.25);
  collector->addSharedStorage(CString("plugin.time"), &*store, CString("meter-time"));
  EXPECT_EQ(collector->getSharedCount(), 1);
  // Its own default load wrote nothing back.
  CByteArray none;
  EXPECT_EQ(errorLines(store->load(CString("meter-time"), none, CAppData::kStringBlockId, true)),
            std::vector<std::string>{});
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{0.25}}));

  p->setValue(0, nullptr, nullptr, 0.5);
  const std::string saved = test::str(store->loadString(CString("meter-time"), CString("none")));
  bool ok = false;
  EXPECT_DOUBLE_EQ(cvt->parseText(*p->getInfo(), 0, CString(saved.c_str()), &ok), 0.5);
  EXPECT_TRUE(ok);

  // Another user of the store.
  int other = 0;
  EXPECT_EQ(store->saveString(CString("meter-time"), CString("0.75"), &other), nullptr);
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{0.75}}));
  // A text that does not parse keeps the value.
  EXPECT_EQ(store->saveString(CString("meter-time"), CString("loud"), &other), nullptr);
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{0.75}}));
}

TEST_F(CAudioParamSharedTest, StoredValuesReachANewInstanceAndStringsMirrorToo) {
  EXPECT_EQ(store->saveString(CString("meter-time"), CString("0.125"), nullptr), nullptr);
  CAudioParam* p = numeric("plugin.time", 0.25);
  collector->addSharedStorage(CString("plugin.time"), &*store, CString("meter-time"));
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{0.125}}));

  CAudioParam* name = makeParam("plugin.mode", stringFormat(), {}, {{"Gray"}});
  collector->addSharedStorage(CString("plugin.mode"), &*store, CString("mode-name"));
  EXPECT_EQ(textsOf(name->getValues())[0], std::vector<std::string>{"Gray"});
  name->setString(0, 0, CString("Blue"), nullptr, nullptr, {});
  EXPECT_EQ(test::str(store->loadString(CString("mode-name"), CString(""))), "Blue");

  // Two instances share the value: a change in one reaches the other.
  CObject* second = makeObject(root, "core:object", "second", {});
  makeObject(second, "audio:audio-env", "audio-env", {});
  auto* other = dynamic_cast<CAudioParamCollector*>(
      makeObject(second, "audio:param-collector", "param-collector", {{"env", "^audio-env"}}));
  ASSERT_NE(other, nullptr);
  infos.push_back(test::makeInfo("audio.plugin.mode", stringFormat(), {}, {{"Gray"}}));
  CAudioParam* twin = other->getParam(CString("plugin.mode"));
  twin->setInfo(infos.back().get(), nullptr, {});
  other->addSharedStorage(CString("plugin.mode"), &*store, CString("mode-name"));
  EXPECT_EQ(textsOf(twin->getValues())[0], std::vector<std::string>{"Blue"});
  twin->setString(0, 0, CString("Red"), nullptr, nullptr, {});
  EXPECT_EQ(textsOf(name->getValues())[0], std::vector<std::string>{"Red"});
}

// Counts the store's notifications of one data name.
class CSaveCounter : public CUpdateListener {
public:
  void update(const CUpdateRecord*) override { ++saves; }
  int saves = 0;
};

// The store's notifier comes before parameter locks (its listeners take
// them), so a change is saved once the writer has let go of its locks, with
// the value the parameter has then.
TEST_F(CAudioParamSharedTest, ChangesUnderALockAreSavedOnceWhenItIsReleased) {
  CAudioParam* p = numeric("plugin.time", 0.25);
  collector->addSharedStorage(CString("plugin.time"), &*store, CString("meter-time"));
  const CString dataName("meter-time");
  CSaveCounter counter;
  counter.setNotifier(&*store, &dataName);
  auto stored = [&] {
    bool ok = false;
    const double v = cvt->parseText(*p->getInfo(), 0, store->loadString(dataName, CString("none")), &ok);
    return ok ? v : -1.0;
  };
  {
    CAudioParam::CLock lock(p, nullptr);
    p->setValue(0, nullptr, &lock, 0.5);
    p->setValue(0, nullptr, &lock, 0.625);
    EXPECT_EQ(counter.saves, 0);
    EXPECT_EQ(stored(), -1.0);
  }
  EXPECT_EQ(counter.saves, 1);
  EXPECT_DOUBLE_EQ(stored(), 0.625);

  // A writer holding another parameter's lock: saved when that one goes.
  CAudioParam* other = numeric("plugin.other", 0);
  {
    CAudioParam::CLock outer(other, nullptr);
    p->setValue(0, nullptr, nullptr, 0.75);
    EXPECT_EQ(counter.saves, 1);
  }
  EXPECT_EQ(counter.saves, 2);
  EXPECT_DOUBLE_EQ(stored(), 0.75);
  counter.setNotifier(nullptr);
}

// Before the saves waited for the lock, a writer of the parameter and
// another user of the store on two threads could each hold the lock that
// the other one wanted.
TEST_F(CAudioParamSharedTest, AWriterAndAnotherStoreUserOnTwoThreadsBothFinish) {
  CAudioParam* p = numeric("plugin.time", 0.25);
  collector->addSharedStorage(CString("plugin.time"), &*store, CString("meter-time"));
  constexpr int kRounds = 60;
  std::thread writer([&] {
    for (int i = 0; i < kRounds; ++i)
      p->setValue(0, nullptr, nullptr, 1.0 + i);
  });
  std::thread saver([&] {
    int self = 0;
    for (int i = 0; i < kRounds; ++i)
      EXPECT_EQ(store->saveString(CString("meter-time"), CString(std::to_string(100 + i).c_str()), &self), nullptr);
  });
  writer.join();
  saver.join();
  CAudioParam::CLock lock(p, nullptr);
  const double last = p->getValues().getGroup(0)[0];
  // One of the values written, by either side.
  EXPECT_TRUE((last >= 1.0 && last <= kRounds) || (last >= 100.0 && last < 100.0 + kRounds)) << last;
}

} // namespace
} // namespace orv

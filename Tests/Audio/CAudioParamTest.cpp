#include "Audio/CAudioParam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Audio/CAudioParamChangeList.h"
#include "Audio/CAudioParamSubscriber.h"
#include "Audio/CAudioParamTestSupport.h"
#include "Audio/CAudioParamUndoData.h"
#include "Core/CByteArray.h"
#include "Core/CStringArray.h"
#include "Core/CWriteSeqBuffer.h"
#include "Support/CLogCapture.h"

namespace orv {
namespace {

using test::CChangeRecorder;
using test::change;
using test::CLogCapture;
using test::CollectorTest;
using test::CRecord;
using test::CRecordingFilter;
using test::errorLines;
using test::floatFormat;
using test::Groups;
using test::groupsOf;
using test::stringFormat;
using test::textsOf;

class CAudioParamTest : public CollectorTest {
protected:
  CAudioParamChangeContext immediate() const {
    CAudioParamChangeContext c;
    c.immediate = true;
    return c;
  }
  CByteArray bytesOf(const std::vector<uint8_t>& v) {
    CByteArray a;
    a.assign(v.data(), int32_t(v.size()));
    return a;
  }
};

// --- the write path

TEST_F(CAudioParamTest, ChangeBeyondTheGroupEndIsFilledFromTheDefaultsRow) {
  struct Case {
    std::vector<double> row;
    std::vector<double> expectedGroup1;
  };
  const Case cases[] = {
      // Row elements 1 and 2 fill the gap.
      {{10, 11, 12, 13}, {5, 11, 12, 30, 31}},
      // A shorter row gives its element 0.
      {{10}, {5, 10, 10, 30, 31}},
  };
  int n = 0;
  for (const Case& c : cases) {
    CAudioParam* p = makeParam("plugin.gap" + std::to_string(n++), floatFormat(), {c.row});
    p->setValues(change(1, 0, {5}, true, floatFormat()), nullptr, {});
    CChangeRecorder seen(collector, p);
    const std::vector<double> data{30, 31};
    p->setValues(change(1, 3, data, false, floatFormat()), nullptr, {});
    ASSERT_EQ(seen.seen.size(), 1u);
    EXPECT_EQ(seen.seen[0].group, 1);
    EXPECT_EQ(seen.seen[0].start, 1);
    EXPECT_EQ(seen.seen[0].count, 4);
    EXPECT_EQ(seen.seen[0].values, (std::vector<double>{c.expectedGroup1.begin() + 1, c.expectedGroup1.end()}));
    EXPECT_EQ(groupsOf(p->getValues())[1], c.expectedGroup1);
  }
}

TEST_F(CAudioParamTest, GapFillOfStringsClonesTheRowTexts) {
  CAudioParam* p = makeParam("plugin.names", stringFormat(), {}, {{"a", "b", "c"}});
  CAudioParamChangeContext none;
  p->setString(0, 4, CString("z"), nullptr, nullptr, none);
  EXPECT_EQ(textsOf(p->getValues())[0], (std::vector<std::string>{"a", "b", "c", "a", "z"}));
  EXPECT_EQ(test::str(p->getString(0, 4)), "z");
  // Beyond the group, the row's text (element 0 beyond the row).
  EXPECT_EQ(test::str(p->getString(1, 1)), "b");
  EXPECT_EQ(test::str(p->getString(1, 9)), "a");
}

// Records when the enumerated registry hears of a change, and what the
// parameter and its audio copy hold then.
class CRecordingRegistry : public CAudioParamRegistry {
public:
  static CObject* create() { return new CRecordingRegistry(); }
  void onEnumeratedChange(const CAudioParamChange& c, const CAudioParamChangeContext& context) override {
    (void)context;
    (void)c;
    events->push_back("registry values=" + std::to_string(param->getValues().getGroup(0)[0]) +
                      " audio=" + std::to_string(param->getAudioCopy().getGroup(0)[0]));
  }
  std::vector<std::string>* events = nullptr;
  CAudioParam* param = nullptr;
};

TEST_F(CAudioParamTest, WritePathRunsValuesAudioRegistryListenersFiltersInOrder) {
  auto* info = infos.emplace_back(test::makeInfo("audio.sel", floatFormat(), {{1}})).get();
  // An enumerated registry named by the information.
  CClassInfo* classInfo = CObject::newClassInfo();
  CRecordingRegistry::registerEvents(classInfo);
  ASSERT_EQ(CObject::registerCreator(CString("test:recording-registry"), &CRecordingRegistry::create, classInfo),
            nullptr);
  CObject* child = nullptr;
  ASSERT_EQ(errorLines(tryMake(plugin, "test:recording-registry", "enum-reg",
                               {{"param-collector", "^param-collector"}, {"hierarchy", "plugin.sel"}}, &child)),
            std::vector<std::string>{});
  auto* rec = dynamic_cast<CRecordingRegistry*>(child);
  ASSERT_NE(rec, nullptr);
  info->registryName = CString("plugin.enum-reg");

  std::vector<std::string> events;
  CAudioParam* p = collector->getParam(CString("plugin.sel"));
  rec->events = &events;
  rec->param = p;
  p->setInfo(info, nullptr, immediate());
  EXPECT_EQ(p->getEnumRegistry(), rec);
  events.clear();

  CChangeRecorder listener(collector, p, &events);
  CRecordingFilter filter(&events);
  {
    CAudioParam::CLock lock(p, nullptr);
    p->addFilter(&filter, lock);
  }
  // The replay reached the filter only.
  EXPECT_EQ(events, (std::vector<std::string>{"filter", "filter"}));
  events.clear();

  const std::vector<double> seven{7};
  p->setValues(change(0, 0, seven, true, floatFormat()), nullptr, immediate());
  EXPECT_EQ(events, (std::vector<std::string>{"registry values=7.000000 audio=7.000000", "listener", "filter"}));

  // Queued: the audio copy waits for the audio thread; the change is pending.
  events.clear();
  const std::vector<double> eight{8};
  p->setValues(change(0, 0, eight, true, floatFormat()), nullptr, {});
  EXPECT_EQ(events, (std::vector<std::string>{"registry values=8.000000 audio=7.000000", "listener", "filter"}));
  EXPECT_EQ(collector->getPendingCount(), 1);

  // Deferred: a copy goes to the caller's list, nothing is queued.
  CAudioParamChangeList deferred;
  CAudioParamChangeContext withList;
  withList.deferred = &deferred;
  const std::vector<double> nine{9};
  p->setValues(change(0, 0, nine, true, floatFormat()), nullptr, withList);
  ASSERT_NE(deferred.head, nullptr);
  EXPECT_EQ(deferred.head->param, p);
  EXPECT_EQ(deferred.head->change.values[0], 9);
  EXPECT_EQ(collector->getPendingCount(), 1);
  EXPECT_TRUE(listener.lockHeld.back());
}

TEST_F(CAudioParamTest, UndoCapturesStorableAndPersistentParametersOnly) {
  CAudioParam* storable = makeParam("plugin.st", floatFormat(), {{1}});
  CAudioParam* plain = makeParam("plugin.pl", floatFormat(), {{1}});
  infos.back()->isStorable = false;
  CAudioParam* persistent = makeParam("plugin.pe", floatFormat(), {{1}});
  infos.back()->isStorable = false;
  infos.back()->isPersistent = true;
  CAudioParamUndoData undo(CString("Edit"), false, -1);
  CAudioParamChangeContext context;
  context.undo = &undo;
  const std::vector<double> v{2};
  for (CAudioParam* p : {storable, plain, persistent})
    p->setValues(change(0, 0, v, true, floatFormat()), nullptr, context);
  EXPECT_NE(undo.findParam(CString("plugin.st")), nullptr);
  EXPECT_EQ(undo.findParam(CString("plugin.pl")), nullptr);
  EXPECT_NE(undo.findParam(CString("plugin.pe")), nullptr);
}

TEST_F(CAudioParamTest, IgnoredChangeStillReachesListenersAndFilters) {
  CAudioParam* p = makeParam("plugin.ign", floatFormat(), {{1}});
  CChangeRecorder seen(collector, p);
  CRecordingFilter filter;
  {
    CAudioParam::CLock lock(p, nullptr);
    p->addFilter(&filter, lock);
  }
  filter.changes.clear();
  // Element size 2 does not fit the storage.
  const std::vector<double> pair{4, 5};
  p->setValues(change(0, 0, pair, true, floatFormat(2)), nullptr, {});
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{1}}));
  EXPECT_EQ(seen.seen.size(), 1u);
  EXPECT_EQ(filter.changes.size(), 1u);
}

TEST_F(CAudioParamTest, TypedWritersRefuseOtherDataTypes) {
  CAudioParam* number = makeParam("plugin.num", floatFormat(), {{1, 2, 3}});
  CAudioParam* text = makeParam("plugin.txt", stringFormat(), {}, {{"x"}});
  CChangeRecorder numberSeen(collector, number);
  CChangeRecorder textSeen(collector, text);
  CAudioParamChangeContext none;
  CByteArray bytes;
  bytes.assign("ab", 2);

  text->setValue(0, nullptr, nullptr, 5.0);
  number->setString(0, 0, CString("5"), nullptr, nullptr, none);
  number->setRaw(0, 0, bytes, nullptr, nullptr, none);
  text->setRaw(0, 0, bytes, nullptr, nullptr, none);
  EXPECT_TRUE(numberSeen.seen.empty());
  EXPECT_TRUE(textSeen.seen.empty());
  EXPECT_EQ(groupsOf(number->getValues()), (Groups{{1, 2, 3}}));
  EXPECT_EQ(textsOf(text->getValues())[0], std::vector<std::string>{"x"});
  EXPECT_EQ(test::str(number->getString(0, 0)), "");

  // setValue leaves exactly one element, with the parameter as source.
  number->setValue(0, nullptr, nullptr, 9.0);
  EXPECT_EQ(groupsOf(number->getValues()), (Groups{{9}}));
  ASSERT_EQ(numberSeen.seen.size(), 1u);
  EXPECT_EQ(numberSeen.seen[0].origin, number);

  // A parameter without information takes nothing.
  CAudioParam* bare = collector->getParam(CString("plugin.bare"));
  bare->setString(0, 0, CString("x"), nullptr, nullptr, none);
  bare->setValue(0, nullptr, nullptr, 1.0);
  EXPECT_FALSE(bare->getValues().hasFormat);
}

TEST_F(CAudioParamTest, SetDefaultsOfAllGroupsEmptiesGroupsTheDefaultsLack) {
  CAudioParam* p = makeParam("plugin.def", floatFormat(), {{1, 2}, {3}});
  for (int32_t g = 0; g < 4; ++g) {
    const std::vector<double> v{50.0 + g, 60.0 + g};
    p->setValues(change(g, 0, v, true, floatFormat()), nullptr, {});
  }
  ASSERT_EQ(p->getValues().getGroupCount(), 4);
  CChangeRecorder seen(collector, p);
  p->setDefaults(-1, -1, nullptr, {}, false);
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{1, 2}, {3}, {}, {}}));
  EXPECT_EQ(seen.seen.size(), 4u);

  // One element: the gap up to it from the defaults row, the element from
  // the defaults storage; with first-default set from group 0 element 0.
  p->setDefaults(2, 3, nullptr, {}, false);
  EXPECT_EQ(groupsOf(p->getValues())[2], (std::vector<double>{1, 2, 1, 1}));
  p->setDefaults(1, 0, nullptr, {}, true);
  EXPECT_EQ(groupsOf(p->getValues())[1], (std::vector<double>{1}));
  // A group beyond the values does nothing.
  seen.seen.clear();
  p->setDefaults(7, -1, nullptr, {}, false);
  EXPECT_TRUE(seen.seen.empty());
}

TEST_F(CAudioParamTest, LoadValuesOfTheWholeStorage) {
  CAudioParam* p = makeParam("plugin.lv", floatFormat(), {{4, 5}});
  const std::vector<double> v{7};
  p->setValues(change(1, 0, v, true, floatFormat()), nullptr, {});

  // Element n appends the information's default of element n.
  p->loadValues(CAudioParamChange::kWholeStorage, 2, true, nullptr, {});
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{4, 5, 4}}));
  EXPECT_EQ(p->getValues().getDefaultsCount(), 3);

  CLogCapture capture;
  CChangeRecorder seen(collector, p);
  p->loadValues(CAudioParamChange::kWholeStorage, 5, true, nullptr, {});
  EXPECT_EQ(capture.lines(), std::vector<std::string>{
                                 "Unexpected Element 5 (expected 3), param 'plugin.lv'. // plugin.lv"});
  EXPECT_TRUE(seen.seen.empty());

  // All groups: group 0 becomes the row, every other group empty.
  p->setValues(change(2, 0, v, true, floatFormat()), nullptr, {});
  p->loadValues(-1, -1, true, nullptr, {});
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{4, 5, 4}, {}, {}}));
}

// --- the blob

TEST_F(CAudioParamTest, SaveValuesWritesTheDefinitionNameThenTheStorageRecord) {
  CAudioParam* p = makeParam("plugin.blob", floatFormat(), {{1, 2}, {3}});
  CByteArray blob;
  p->saveValues(blob, nullptr, -1);
  CRecord expected;
  expected.str("audio.plugin.blob");
  const test::Bytes storage = test::saveStorage(p->getValues(), -1);
  expected.bytes.insert(expected.bytes.end(), storage.begin(), storage.end());
  EXPECT_EQ(test::Bytes(blob.data(), blob.data() + blob.length()), expected.bytes);

  CByteArray one;
  p->saveValues(one, nullptr, 1);
  CRecord expectedOne;
  expectedOne.str("audio.plugin.blob");
  const test::Bytes group1 = test::saveStorage(p->getValues(), 1);
  expectedOne.bytes.insert(expectedOne.bytes.end(), group1.begin(), group1.end());
  EXPECT_EQ(test::Bytes(one.data(), one.data() + one.length()), expectedOne.bytes);
}

TEST_F(CAudioParamTest, LoadingAllGroupsBlobIntoOneGroupTakesItsGroupZero) {
  CAudioParam* source = makeParam("plugin.src", floatFormat(), {{1, 2}, {3}});
  CByteArray blob;
  source->saveValues(blob, nullptr, -1);

  CAudioParam* p = makeParam("plugin.dst", floatFormat(), {{0}, {0}});
  CChangeRecorder seen(collector, p);
  EXPECT_EQ(errorLines(p->load(blob, nullptr, false, {}, 1, -1, true)), std::vector<std::string>{});
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{0}, {1, 2}}));
  ASSERT_EQ(seen.seen.size(), 1u);
  EXPECT_EQ(seen.seen[0].group, 1);

  // The whole parameter: groups replaced, each reported; vanished ones as empty changes.
  const std::vector<double> v{8};
  p->setValues(change(2, 0, v, true, floatFormat()), nullptr, {});
  seen.seen.clear();
  EXPECT_EQ(errorLines(p->load(blob, nullptr, false, {}, -1, -1, true)), std::vector<std::string>{});
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{1, 2}, {3}}));
  ASSERT_EQ(seen.seen.size(), 3u);
  EXPECT_EQ(seen.seen[0].origin, p);
  EXPECT_EQ(seen.seen[2].group, 2);
  EXPECT_EQ(seen.seen[2].count, 0);
}

TEST_F(CAudioParamTest, DefaultsLoadChangesOnlyTheDefaultsAndNotifiesNobody) {
  CAudioParam* source = makeParam("plugin.s2", floatFormat(), {{6, 7}});
  CByteArray blob;
  source->saveValues(blob, nullptr, -1);
  CAudioParam* p = makeParam("plugin.d2", floatFormat(), {{1}});
  CChangeRecorder seen(collector, p);
  const int32_t pending = collector->getPendingCount();
  EXPECT_EQ(errorLines(p->load(blob, nullptr, true, {}, -1, -1, true)), std::vector<std::string>{});
  EXPECT_TRUE(seen.seen.empty());
  EXPECT_EQ(collector->getPendingCount(), pending);
  EXPECT_EQ(groupsOf(p->getDefaults()), (Groups{{6, 7}}));
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{1}}));
  // setDefaults now writes them.
  p->setDefaults(0, -1, nullptr, {}, false);
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{6, 7}}));
}

TEST_F(CAudioParamTest, DamagedBlobReturnsAnErrorAndKeepsTheValues) {
  CAudioParam* p = makeParam("plugin.bad", floatFormat(), {{1, 2}});
  CByteArray good;
  p->saveValues(good, nullptr, -1);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const std::vector<uint8_t> full(good.data(), good.data() + good.length());
  std::vector<uint8_t> badVersion = full;
  badVersion[4 + 17] = 9; // the storage record's version
  const Case cases[] = {
      {"empty", {}},
      {"name longer than the blob", {100, 0, 0, 0, 'a'}},
      {"name only", {1, 0, 0, 0, 'a'}},
      {"cut storage", std::vector<uint8_t>(full.begin(), full.end() - 3)},
      {"version", badVersion},
  };
  for (const Case& c : cases) {
    for (int32_t group : {-1, 0, CAudioParamChange::kWholeStorage}) {
      CChangeRecorder seen(collector, p);
      const std::vector<std::string> lines = errorLines(p->load(bytesOf(c.bytes), nullptr, false, {}, group, -1, true));
      ASSERT_GE(lines.size(), 2u) << c.what;
      bool located = false;
      for (const std::string& line : lines)
        located = located || (line.rfind("Sources/Audio/CAudioParam(", 0) == 0 &&
                              line.find(" // plugin.bad") != std::string::npos);
      EXPECT_TRUE(located) << c.what;
      EXPECT_TRUE(seen.seen.empty()) << c.what;
      EXPECT_EQ(groupsOf(p->getValues()), (Groups{{1, 2}})) << c.what;
    }
  }
}

TEST_F(CAudioParamTest, LoadOfAWholeStorageElementExtendsByExactlyOne) {
  CAudioParam* source = makeParam("plugin.s3", floatFormat(), {{9}});
  CByteArray blob;
  source->saveValues(blob, nullptr, 0);
  CAudioParam* p = makeParam("plugin.d3", floatFormat(), {{1, 2}});
  EXPECT_EQ(errorLines(p->load(blob, nullptr, false, {}, CAudioParamChange::kWholeStorage, 2, true)),
            std::vector<std::string>{});
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{1, 2, 9}}));
  CLogCapture capture;
  EXPECT_EQ(errorLines(p->load(blob, nullptr, false, {}, CAudioParamChange::kWholeStorage, 7, true)),
            std::vector<std::string>{});
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"Unexpected LoadElement 7 (expected 3). // plugin.d3"});
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{1, 2, 9}}));
}

// --- information

TEST_F(CAudioParamTest, SetInfoWithAnEqualInformationDoesNothing) {
  CAudioParam* p = makeParam("plugin.eq", floatFormat(), {{1}, {2}});
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{1}, {2}}));
  EXPECT_EQ(groupsOf(p->getDefaults()), (Groups{{1}, {2}}));
  const std::vector<double> v{5};
  p->setValues(change(0, 0, v, true, floatFormat()), nullptr, {});
  auto same = test::makeInfo("audio.plugin.eq", floatFormat(), {{3}});
  CChangeRecorder seen(collector, p);
  p->setInfo(same.get(), nullptr, {});
  EXPECT_TRUE(seen.seen.empty());
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{5}, {2}}));
  // Another name resets to the new defaults (the whole storage first).
  auto other = test::makeInfo("audio.other", floatFormat(), {{3}});
  p->setInfo(other.get(), nullptr, {});
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{3}}));
  ASSERT_FALSE(seen.seen.empty());
  EXPECT_EQ(seen.seen[0].group, CAudioParamChange::kWholeStorage);
  p->setInfo(infos.back().get(), nullptr, {});
}

TEST_F(CAudioParamTest, ResolveInfoFollowsTheFirstMatchingRemapPair) {
  // Definitions are found through the lookup their code installs.
  static CAudioParamInfo* found = nullptr;
  auto definition = test::makeInfo("audio.modMain.bpm", floatFormat(), {{120}});
  found = definition.get();
  CObject* audio = makeObject(root, "core:object", "audio", {});
  CObject* modMain = makeObject(audio, "core:object", "modMain", {});
  CObject* bpm = makeObject(modMain, "core:object", "bpm", {});
  static CObject* definitionObject = nullptr;
  definitionObject = bpm;
  CAudioParam::setDefinitionInfoLookup(
      [](CObject* object) -> CAudioParamInfo* { return object == definitionObject ? found : nullptr; });

  CStringArray from, to;
  from.add("plugin.x");
  to.add("nothing");
  from.add("plugin");
  to.add("audio");
  CAudioParam* p = collector->getParam(CString("plugin.modMain.bpm"));
  EXPECT_TRUE(p->resolveInfo(from, to, nullptr, {}));
  EXPECT_EQ(p->getInfo(), found);
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{120}}));
  CAudioParam* q = collector->getParam(CString("plugin.modMain.none"));
  EXPECT_FALSE(q->resolveInfo(from, to, nullptr, {}));
  EXPECT_EQ(q->getInfo(), nullptr);
  CAudioParam::setDefinitionInfoLookup(nullptr);
  p->setInfo(nullptr, nullptr, {});
}

TEST_F(CAudioParamTest, ResolveInfoFindsARealParameterDefinition) {
  CObject* audio = makeObject(root, "core:object", "audio", {});
  CObject* cvt = makeObject(root, "core:object", "cvt", {});
  makeObject(cvt, "audio:cvt-real", "real", {{"decimals", "2"}});
  CObject* def = makeObject(audio, "audio:param", "gain",
                            {{"element-size", "1"}, {"data-type", "float"}, {"converter", "cvt.real"},
                             {"min-values", "0"}, {"max-values", "10"}, {"def-values", "2.5"}, {"is-storable", "true"}});
  ASSERT_NE(def, nullptr);
  CStringArray from, to;
  from.add("plugin");
  to.add("audio");
  CAudioParam* p = collector->getParam(CString("plugin.gain"));
  EXPECT_TRUE(p->resolveInfo(from, to, nullptr, {}));
  ASSERT_NE(p->getInfo(), nullptr);
  EXPECT_EQ(test::str(p->getInfo()->fullName), "audio.gain");
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{2.5}}));
}

// --- subscriptions

TEST_F(CAudioParamTest, SubscriptionStartsWithTheMaskOfExistingGroups) {
  CAudioParam* p = makeParam("plugin.sub", floatFormat(), {{1}, {2}});
  struct Case {
    int32_t group;
    uint32_t mask;
  };
  const Case cases[] = {{-1, 3u}, {0, 1u}, {1, 2u}, {5, 0u}};
  for (const Case& c : cases) {
    uint8_t dirty = 7;
    uint32_t mask = 0xdeadu;
    const CAudioParamStorage* copy = nullptr;
    CAudioParamSubscriber* s = p->subscribe(&copy, &dirty, &mask, c.group, -1);
    EXPECT_EQ(mask, c.mask) << c.group;
    EXPECT_EQ(dirty, 7) << c.group;
    EXPECT_EQ(copy, &p->getAudioCopy());
    p->unsubscribe(s);
  }
  uint8_t dirty = 0;
  uint32_t mask = 5;
  CAudioParam* bare = collector->getParam(CString("plugin.nosub"));
  CAudioParamSubscriber* s = bare->subscribe(nullptr, &dirty, &mask, -1, -1);
  EXPECT_EQ(mask, 0u);
  bare->unsubscribe(s);
}

TEST_F(CAudioParamTest, DeliveryMarksTheSubscribersTheChangeConcerns) {
  struct Case {
    const char* what;
    int32_t group, start, count;
    bool truncate, singleGroup, singleElement;
    int32_t subGroup, subElement;
    bool marked;
    uint32_t mask;
  };
  const Case cases[] = {
      {"whole storage", 9999, 0, 1, true, false, false, 1, 4, true, ~0u},
      {"other group", 1, 0, 1, false, false, false, 0, -1, false, 0},
      {"all groups", 1, 0, 1, false, false, false, -1, -1, true, 2u},
      {"single-group change of group 0", 0, 0, 1, false, true, false, 1, -1, true, 1u},
      {"single-element change at 0", 0, 0, 1, false, false, true, 0, 5, true, 1u},
      {"element before the run", 0, 2, 1, false, false, false, 0, 1, false, 0},
      {"element after the run", 0, 2, 1, false, false, false, 0, 7, false, 0},
      {"truncating marks later elements", 0, 2, 1, true, false, false, 0, 7, true, 1u},
      {"element in the run", 0, 2, 3, false, false, false, 0, 4, true, 1u},
      {"group 33 wraps to bit 1", 33, 0, 1, false, false, false, 33, -1, true, 2u},
  };
  CAudioParam* p = collector->getParam(CString("plugin.deliver"));
  for (const Case& c : cases) {
    uint8_t dirty = 0;
    uint32_t mask = 0;
    CAudioParamSubscriber* s = p->subscribe(nullptr, &dirty, &mask, c.subGroup, c.subElement);
    const std::vector<double> data(size_t(c.count), 1.0);
    CAudioParamChange ch = change(c.group, c.start, data, c.truncate, floatFormat());
    ch.isSingleGroup = c.singleGroup;
    ch.isSingleElement = c.singleElement;
    CAudioParamCollector::deliverToSubscribers(p, ch);
    EXPECT_EQ(dirty, c.marked ? 1 : 0) << c.what;
    EXPECT_EQ(mask, c.mask) << c.what;
    p->unsubscribe(s);
  }
}

TEST_F(CAudioParamTest, MaskAccumulatesTheGroupsOfOnePass) {
  CAudioParam* p = makeParam("plugin.acc", floatFormat(), {{1}, {2}, {3}});
  uint8_t dirty = 0;
  uint32_t mask = 0;
  CAudioParamSubscriber* s = p->subscribe(nullptr, &dirty, &mask, -1, -1);
  mask = 0;
  CAudioParamChangeList* flushed = collector->takePending();
  CAudioParamCollector::releaseList(flushed);
  const std::vector<double> a{5}, b{6};
  p->setValues(change(0, 0, a, true, floatFormat()), nullptr, {});
  p->setValues(change(2, 0, b, true, floatFormat()), nullptr, {});
  CAudioParamChangeList* list = collector->takePending();
  ASSERT_NE(list, nullptr);
  collector->applyChanges(*list);
  CAudioParamCollector::releaseList(list);
  EXPECT_EQ(mask, 5u);
  EXPECT_EQ(dirty, 1);
  EXPECT_EQ(groupsOf(p->getAudioCopy()), (Groups{{5}, {2}, {6}}));
  p->unsubscribe(s);
}

} // namespace
} // namespace orv

#include "Audio/CAudioParamUndoData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioParamUndoEntry.h"
#include "Audio/CAudioParamUndoParam.h"
#include "Audio/UndoTestSupport.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

std::unique_ptr<CAudioParamUndoData> record(const char* label = "edit", bool mergeable = true, int32_t key = 1) {
  return std::make_unique<CAudioParamUndoData>(CString(label), mergeable, key);
}

TEST(CAudioParamUndoData, BeforeIsTheFirstStateAndAfterTheLast) {
  CAudioParamStorage s;
  fillFloat(s, {{1, 2}, {9}});
  auto r = record();
  captureWrite(*r, "p.a", 0, s, {{3}, {9}});
  captureWrite(*r, "p.a", 0, s, {{4, 5}, {9}});
  captureWrite(*r, "p.a", 0, s, {{6, 7, 8}, {9}});

  EXPECT_EQ(r->getEntryCount(), 1);
  const CAudioParamUndoEntry* e = entryOf(*r, "p.a", 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->beforeCount, 2);
  EXPECT_THAT(stateOf(e->before), ElementsAre(1, 2));
  EXPECT_EQ(e->afterCount, 3);
  EXPECT_THAT(stateOf(e->after), ElementsAre(6, 7, 8));
}

TEST(CAudioParamUndoData, BeforeCountOfTheSource) {
  struct Case {
    const char* what;
    bool formatted;
    int32_t group;
    bool absent;
    std::vector<double> before;
  };
  const Case cases[] = {
      {"existing group", true, 1, false, {4, 5, 6}},
      {"absent flag", true, 1, true, {}},
      {"group beyond the count", true, 3, false, {}},
      {"empty group", true, 2, false, {}},
      {"storage without format", false, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAudioParamStorage s;
    if (c.formatted)
      fillFloat(s, {{1}, {4, 5, 6}, {}});
    auto r = record();
    r->captureBefore(CString("p"), c.group, s, c.absent);
    const CAudioParamUndoEntry* e = entryOf(*r, "p", c.group);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->beforeCount, int32_t(c.before.size()));
    EXPECT_EQ(stateOf(e->before), c.before);
    EXPECT_EQ(e->afterCount, 0);
  }
}

TEST(CAudioParamUndoData, MultiComponentElementsAndInlineSnapshots) {
  // Up to 8 doubles stay inside the entry; more take a pool block.
  struct Case {
    int32_t elements;
    bool inlineState;
  };
  for (const Case c : {Case{4, true}, Case{5, false}}) {
    SCOPED_TRACE(c.elements);
    CAudioParamStorage s;
    std::vector<double> values;
    for (int32_t i = 0; i < c.elements * 2; ++i)
      values.push_back(i + 0.5);
    fillFloat(s, {values}, 2);
    auto r = record();
    r->captureBefore(CString("p"), 0, s, false);
    const CAudioParamUndoEntry* e = entryOf(*r, "p", 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->elementSize, 2);
    EXPECT_EQ(e->beforeCount, c.elements);
    EXPECT_EQ(stateOf(e->before), values);
    EXPECT_EQ(e->before.isInline(), c.inlineState);
  }
}

TEST(CAudioParamUndoData, AfterNeedsABeforeEntryOfTheSameFormat) {
  CAudioParamStorage s;
  fillFloat(s, {{1}});
  auto r = record();
  // No before entry: nothing is made.
  r->captureAfter(CString("p.x"), 0, s, false);
  EXPECT_EQ(r->findParam(CString("p.x")), nullptr);
  r->captureBefore(CString("p.a"), 0, s, false);
  r->captureAfter(CString("p.a"), 1, s, false);
  EXPECT_EQ(r->getEntryCount(), 1);

  captureWrite(*r, "p.a", 0, s, {{2}});
  // The element size changed: the after state stays the previous one.
  fillFloat(s, {{7, 8}}, 2);
  r->captureAfter(CString("p.a"), 0, s, false);
  const CAudioParamUndoEntry* e = entryOf(*r, "p.a", 0);
  EXPECT_EQ(e->elementSize, 1);
  EXPECT_THAT(stateOf(e->after), ElementsAre(2));

  // Absent after state: the group counts as empty.
  fillFloat(s, {{3}});
  r->captureAfter(CString("p.a"), 0, s, true);
  EXPECT_EQ(e->afterCount, 0);
  EXPECT_THAT(stateOf(e->after), IsEmpty());
}

TEST(CAudioParamUndoData, StringStatesKeepTheirOwnItems) {
  CAudioParamStorage s;
  fillStrings(s, {{"alpha", "beta"}});
  auto r = record();
  r->captureBefore(CString("p.s"), 0, s, false);
  fillStrings(s, {{"gamma"}});
  r->captureAfter(CString("p.s"), 0, s, false);
  fillStrings(s, {{"delta"}});
  r->captureAfter(CString("p.s"), 0, s, false);
  // The storage's table no longer holds any of the captured texts.
  s.setFormat(stringFormat());

  const CAudioParamUndoEntry* e = entryOf(*r, "p.s", 0);
  ASSERT_NE(e, nullptr);
  EXPECT_THAT(textsOf(*e, false), ElementsAre("alpha", "beta"));
  EXPECT_THAT(textsOf(*e, true), ElementsAre("delta"));
  // Replaced after states give their items back.
  EXPECT_EQ(e->items.getCount(), 3);
}

TEST(CAudioParamUndoData, EntriesInCaptureOrderPartsInNameOrder) {
  CAudioParamStorage s;
  fillFloat(s, {{1}, {2}, {3}});
  auto r = record();
  for (const char* name : {"p.c", "p.a", "p.b"})
    r->captureBefore(CString(name), 2, s, false);
  r->captureBefore(CString("p.a"), 0, s, false);
  // Groups no change can address are not captured.
  r->captureBefore(CString("p.a"), -1, s, false);
  r->captureBefore(CString("p.a"), CAudioParamChange::kMaxGroups + 1, s, false);

  const CAudioParamUndoParam* a = r->findParam(CString("p.a"));
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->getEntryCount(), 2);
  EXPECT_EQ(a->getEntry(0)->group, 2);
  EXPECT_EQ(a->getEntry(1)->group, 0);

  r->findOrAddParam(CString("p.b"))->openGestures[CAudioParamUndoParam::gestureKey(2, 5)] = nullptr;
  CAudioParamUndoData::CGestureList list;
  r->listEntries(list);
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list[0], &r->findParam(CString("p.a"))->openGestures);
  EXPECT_EQ(list[1], &r->findParam(CString("p.b"))->openGestures);
  EXPECT_EQ(list[2], &r->findParam(CString("p.c"))->openGestures);
  ASSERT_NE(list[1]->first(), nullptr);
  EXPECT_EQ(CAudioParamUndoParam::gestureGroup(list[1]->first()->key), 2);
  EXPECT_EQ(CAudioParamUndoParam::gestureElement(list[1]->first()->key), 5);
}

TEST(CAudioParamUndoData, WholeStorageWriteKeepsEveryGroup) {
  CAudioParamStorage s;
  fillFloat(s, {{1, 2}, {3}});
  auto r = record();
  r->captureBefore(CString("p"), CAudioParamChange::kWholeStorage, s, false);
  fillFloat(s, {{5}, {6}, {7, 8}});
  r->captureAfter(CString("p"), CAudioParamChange::kWholeStorage, s, false);

  ASSERT_EQ(r->getEntryCount(), 3);
  const CAudioParamUndoEntry* g0 = entryOf(*r, "p", 0);
  const CAudioParamUndoEntry* g2 = entryOf(*r, "p", 2);
  EXPECT_THAT(stateOf(g0->before), ElementsAre(1, 2));
  EXPECT_THAT(stateOf(g0->after), ElementsAre(5));
  EXPECT_THAT(stateOf(entryOf(*r, "p", 1)->before), ElementsAre(3));
  // A group the write made was empty before it.
  EXPECT_EQ(g2->beforeCount, 0);
  EXPECT_THAT(stateOf(g2->after), ElementsAre(7, 8));
}

// Two records over the same storages; the newer one may differ in shape.
struct CMergeCase {
  const char* what;
  const char* newerName;
  int32_t newerGroup;
  Groups newerAfter;
  bool extraParam;
  bool merges;
};

TEST(CAudioParamUndoData, MergeNeedsTheSameShape) {
  const CMergeCase cases[] = {
      {"same parameters, groups and counts", "p.a", 1, {{0}, {7, 8}}, false, true},
      {"another parameter", "p.b", 1, {{0}, {7, 8}}, false, false},
      {"another group", "p.a", 0, {{7}, {7, 8}}, false, false},
      {"another element count", "p.a", 1, {{0}, {7, 8, 9}}, false, false},
      {"one parameter more", "p.a", 1, {{0}, {7, 8}}, true, false},
  };
  for (const CMergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    CAudioParamStorage s;
    fillFloat(s, {{0}, {1}});
    auto older = record("first");
    captureWrite(*older, "p.a", 1, s, {{0}, {2, 3}});
    auto newer = record("second");
    captureWrite(*newer, c.newerName, c.newerGroup, s, c.newerAfter);
    if (c.extraParam)
      captureWrite(*newer, "p.z", 0, s, c.newerAfter);

    EXPECT_EQ(older->merge(*newer), c.merges);
    newer.reset();
    EXPECT_EQ(older->getLabel(), CString("first"));
    const CAudioParamUndoEntry* e = entryOf(*older, "p.a", 1);
    ASSERT_NE(e, nullptr);
    EXPECT_THAT(stateOf(e->before), ElementsAre(1));
    const std::vector<double> after = c.merges ? std::vector<double>{7, 8} : std::vector<double>{2, 3};
    EXPECT_EQ(stateOf(e->after), after);
    EXPECT_EQ(older->getEntryCount(), 1);
  }
}

TEST(CAudioParamUndoData, MergedStringsOutliveTheNewerRecord) {
  CAudioParamStorage s;
  fillStrings(s, {{"one"}});
  auto older = record();
  older->captureBefore(CString("p.s"), 0, s, false);
  fillStrings(s, {{"two"}});
  older->captureAfter(CString("p.s"), 0, s, false);
  auto newer = record();
  newer->captureBefore(CString("p.s"), 0, s, false);
  fillStrings(s, {{"three"}});
  newer->captureAfter(CString("p.s"), 0, s, false);

  ASSERT_TRUE(older->merge(*newer));
  newer.reset();
  s.setFormat(stringFormat());
  const CAudioParamUndoEntry* e = entryOf(*older, "p.s", 0);
  EXPECT_THAT(textsOf(*e, false), ElementsAre("one"));
  EXPECT_THAT(textsOf(*e, true), ElementsAre("three"));
  EXPECT_EQ(e->items.getCount(), 2);
}

TEST(CAudioParamUndoData, CopyIsDeep) {
  CAudioParamStorage f, s;
  fillFloat(f, {{1, 2, 3, 4, 5, 6, 7, 8, 9}});
  fillStrings(s, {{"kept"}});
  auto original = std::make_unique<CAudioParamUndoData>(CString("Preset"), false, -1);
  captureWrite(*original, "p.f", 0, f, {{10}});
  original->captureBefore(CString("p.s"), 0, s, false);
  fillStrings(s, {{"later"}});
  original->captureAfter(CString("p.s"), 0, s, false);
  original->findParam(CString("p.f"))->openGestures[1] = nullptr;

  CAudioParamUndoData copy(*original);
  original.reset();
  s.setFormat(stringFormat());

  EXPECT_EQ(copy.getLabel(), CString("Preset"));
  EXPECT_FALSE(copy.isMergeable());
  EXPECT_EQ(copy.getMergeKey(), -1);
  EXPECT_EQ(copy.getEntryCount(), 2);
  EXPECT_THAT(stateOf(entryOf(copy, "p.f", 0)->before), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9));
  EXPECT_THAT(stateOf(entryOf(copy, "p.f", 0)->after), ElementsAre(10));
  EXPECT_THAT(textsOf(*entryOf(copy, "p.s", 0), false), ElementsAre("kept"));
  EXPECT_THAT(textsOf(*entryOf(copy, "p.s", 0), true), ElementsAre("later"));
  // Gestures belong to the pending record, not to its copies.
  EXPECT_EQ(copy.findParam(CString("p.f"))->openGestures.count(), 0);
}

} // namespace

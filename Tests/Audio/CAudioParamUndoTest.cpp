#include "Audio/CAudioParamUndo.h"
#include "Core/COwnedPtr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Audio/CAudioParamChangeList.h"
#include "Audio/CAudioParamUndoData.h"
#include "Audio/CAudioParamUndoHistory.h"
#include "Audio/UndoParamFixture.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using CAudioParamUndoTest = CUndoParamFixture;

std::vector<std::string> numbered(int32_t from, int32_t to) {
  std::vector<std::string> out{"Undo history start"};
  for (int32_t i = from; i < to; ++i)
    out.push_back('r' + std::to_string(i));
  return out;
}

TEST_F(CAudioParamUndoTest, RecordBound) {
  struct Case {
    const char* attr;
    int32_t max;
  };
  const Case cases[] = {{nullptr, 4}, {"0", 4}, {"-3", 4}, {"4", 4}, {"5", 5}, {"32", 32}};
  int32_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr ? c.attr : "(absent)");
    CUndoProbe* undo = makeUndo(c.attr, ("undo" + std::to_string(n++)).c_str());
    EXPECT_EQ(undo->getMaxRecords(), c.max);
    for (int32_t i = 0; i < c.max; ++i)
      undo->addRecord(edit(num, i + 1, ('r' + std::to_string(i)).c_str()));
    int32_t pos = -1;
    EXPECT_EQ(labelsOf(*undo, &pos), numbered(0, c.max));
    EXPECT_EQ(pos, c.max);
    // One more pushes out the oldest; the position stays at the maximum.
    undo->addRecord(edit(num, 100, ('r' + std::to_string(c.max)).c_str()));
    EXPECT_EQ(labelsOf(*undo, &pos), numbered(1, c.max + 1));
    EXPECT_EQ(pos, c.max);
    EXPECT_EQ(undo->changed, c.max + 1);
    // Undoing everything goes back to the state before the oldest kept record.
    undo->step(0, true);
    EXPECT_THAT(groupsOf(num->getValues()), ElementsAre(ElementsAre(1)));
    undo->destroy();
  }
}

TEST_F(CAudioParamUndoTest, WithoutHistory) {
  CUndoProbe* undo = makeUndo(nullptr);
  int32_t pos = -1;
  EXPECT_THAT(labelsOf(*undo, &pos), ElementsAre("Undo history start"));
  EXPECT_EQ(pos, 0);
  CChangeLog* log = listen(num);
  undo->step(0, true);
  undo->step(1, true);
  EXPECT_TRUE(log->changes.empty());
  EXPECT_EQ(undo->changed, 0);
  COwnedPtr<CAudioParamUndoHistory> into = makeOwned<CAudioParamUndoHistory>();
  undo->copyHistory(into);
  EXPECT_EQ(into, nullptr);
  undo->addRecord(nullptr);
  EXPECT_EQ(undo->getHistory(), nullptr);
}

TEST_F(CAudioParamUndoTest, EmptyRecordLeavesNoTrace) {
  CUndoProbe* undo = makeUndo("32");
  undo->addRecord(edit(num, 1, "kept"));
  ASSERT_EQ(undo->changed, 1);
  // Changes of a parameter that is neither storable nor persistent are not
  // captured, and a record without entries is dropped.
  auto* record = new CAudioParamUndoData(CString("gesture"), false, -1);
  write(plain, 0, {5}, record);
  record->findOrAddParam(CString("p.plain"));
  undo->addRecord(record);
  undo->addRecord(new CAudioParamUndoData(CString("nothing"), true, 3));
  int32_t pos = -1;
  EXPECT_THAT(labelsOf(*undo, &pos), ElementsAre("Undo history start", "kept"));
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(undo->changed, 1);
}

TEST_F(CAudioParamUndoTest, StepAppliesRecordsInOrder) {
  CUndoProbe* undo = makeUndo("32");
  for (int32_t i = 0; i < 5; ++i)
    undo->addRecord(edit(num, 10 * (i + 1), ('r' + std::to_string(i)).c_str()));
  CChangeLog* log = listen(num);
  const int32_t changedBefore = undo->changed;

  undo->step(2, true);
  // Before states of the records at 4, 3 and 2.
  EXPECT_THAT(log->firstValues(), ElementsAre(40, 30, 20));
  EXPECT_EQ(undo->getHistory()->position, 2);
  EXPECT_EQ(undo->changed, changedBefore + 1);
  // Undo writes come from the record, for every listener to see.
  EXPECT_EQ(log->changes[0].origin, undo->getHistory()->getRecord(4));

  log->changes.clear();
  undo->step(5, false);
  // After states of the records at 2, 3 and 4.
  EXPECT_THAT(log->firstValues(), ElementsAre(30, 40, 50));
  EXPECT_THAT(groupsOf(num->getValues()), ElementsAre(ElementsAre(50)));
  EXPECT_EQ(undo->changed, changedBefore + 1);

  // Targets out of range or equal to the position change nothing.
  log->changes.clear();
  for (int32_t target : {-1, 6, 5})
    undo->step(target, true);
  EXPECT_TRUE(log->changes.empty());
  EXPECT_EQ(undo->getHistory()->position, 5);
  EXPECT_EQ(undo->changed, changedBefore + 1);

  // No new record comes of undo and redo.
  EXPECT_EQ(undo->getHistory()->getCount(), 5);
}

TEST_F(CAudioParamUndoTest, NewRecordAfterUndoDropsTheRedoTail) {
  CUndoProbe* undo = makeUndo("32");
  for (int32_t i = 0; i < 5; ++i)
    undo->addRecord(edit(num, i + 1, ('r' + std::to_string(i)).c_str()));
  undo->step(2, true);
  undo->addRecord(edit(other, 9, "new"));
  int32_t pos = -1;
  EXPECT_THAT(labelsOf(*undo, &pos), ElementsAre("Undo history start", "r0", "r1", "new"));
  EXPECT_EQ(pos, 3);
  undo->step(0, true);
  EXPECT_THAT(groupsOf(num->getValues()), ElementsAre(ElementsAre(0)));
  EXPECT_THAT(groupsOf(other->getValues()), ElementsAre(ElementsAre(0)));
}

TEST_F(CAudioParamUndoTest, MergedRecordKeepsTheRedoTail) {
  CUndoProbe* undo = makeUndo("32");
  undo->addRecord(edit(num, 1, "r0"));
  undo->addRecord(edit(other, 2, "knob", true, 7));
  for (int32_t i = 2; i < 5; ++i)
    undo->addRecord(edit(num, i + 1, ('r' + std::to_string(i)).c_str()));
  undo->step(2, true);
  const int32_t changed = undo->changed;

  undo->addRecord(edit(other, 8, "knob again", true, 7));
  int32_t pos = -1;
  EXPECT_THAT(labelsOf(*undo, &pos), ElementsAre("Undo history start", "r0", "knob", "r2", "r3", "r4"));
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(undo->changed, changed);
  // The merged record undoes to the state before its first edit and redoes
  // to the state after its last.
  undo->step(1, true);
  EXPECT_THAT(groupsOf(other->getValues()), ElementsAre(ElementsAre(0)));
  undo->step(2, true);
  EXPECT_THAT(groupsOf(other->getValues()), ElementsAre(ElementsAre(8)));
}

TEST_F(CAudioParamUndoTest, MergeRules) {
  struct Case {
    const char* what;
    bool firstMergeable;
    bool secondMergeable;
    int32_t secondKey;
    bool otherParam;
    std::vector<double> secondValues;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"same key and shape", true, true, 7, false, {5}, {"Undo history start", "a"}},
      {"another key", true, true, 8, false, {5}, {"Undo history start", "a", "b"}},
      {"older not mergeable", false, true, 7, false, {5}, {"Undo history start", "a", "b"}},
      {"newer not mergeable", true, false, 7, false, {5}, {"Undo history start", "a", "b"}},
      {"another parameter", true, true, 7, true, {5}, {"Undo history start", "a", "b"}},
      {"another element count", true, true, 7, false, {5, 6}, {"Undo history start", "a", "b"}},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUndoProbe* undo = makeUndo("32", ("undo" + std::to_string(n++)).c_str());
    auto* first = new CAudioParamUndoData(CString("a"), c.firstMergeable, 7);
    write(num, 0, {1}, first);
    undo->addRecord(first);
    auto* second = new CAudioParamUndoData(CString("b"), c.secondMergeable, c.secondKey);
    write(c.otherParam ? other : num, 0, c.secondValues, second);
    undo->addRecord(second);
    EXPECT_EQ(labelsOf(*undo), c.labels);
    undo->step(0, true);
    EXPECT_THAT(groupsOf(num->getValues()), ElementsAre(ElementsAre(0)));
    EXPECT_THAT(groupsOf(other->getValues()), ElementsAre(ElementsAre(0)));
    undo->destroy();
  }
}

TEST_F(CAudioParamUndoTest, RepeatedChangesGiveOneEntry) {
  CUndoProbe* undo = makeUndo("32");
  write(num, 0, {1, 2}, nullptr);
  auto* record = new CAudioParamUndoData(CString("drag"), true, 1);
  for (double v : {3.0, 4.0, 5.0})
    write(num, 0, {v}, record);
  ASSERT_EQ(record->getEntryCount(), 1);
  undo->addRecord(record);
  undo->step(0, true);
  EXPECT_THAT(groupsOf(num->getValues()), ElementsAre(ElementsAre(1, 2)));
  undo->step(1, true);
  EXPECT_THAT(groupsOf(num->getValues()), ElementsAre(ElementsAre(5)));
}

TEST_F(CAudioParamUndoTest, UndoRestoresTheGroupShape) {
  CUndoProbe* undo = makeUndo("32");
  write(num, 0, {1, 2}, nullptr);
  auto* record = new CAudioParamUndoData(CString("grow"), false, -1);
  write(num, 0, {1, 2, 3, 4}, record);
  // Group 2 did not exist before the record.
  write(num, 2, {7, 8}, record);
  undo->addRecord(record);

  undo->step(0, true);
  const CAudioParamStorage& s = num->getValues();
  EXPECT_EQ(s.getElementCount(0), 2);
  EXPECT_THAT(groupsOf(s)[0], ElementsAre(1, 2));
  EXPECT_EQ(s.getElementCount(2), 0);

  undo->step(1, true);
  EXPECT_THAT(groupsOf(s)[0], ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(groupsOf(s)[2], ElementsAre(7, 8));
}

TEST_F(CAudioParamUndoTest, WholeStorageWriteUndoesGroupByGroup) {
  CUndoProbe* undo = makeUndo("32");
  write(num, 0, {1, 2}, nullptr);
  write(num, 1, {3}, nullptr);
  auto* record = new CAudioParamUndoData(CString("load"), false, -1);
  const double five = 5;
  CAudioParamChange whole;
  whole.group = CAudioParamChange::kWholeStorage;
  whole.count = 1;
  whole.truncate = true;
  whole.setFormat(num->getValues().getFormat());
  whole.values = &five;
  CAudioParamChangeContext context;
  context.undo = record;
  num->setValues(whole, nullptr, context);
  ASSERT_THAT(groupsOf(num->getValues()), ElementsAre(ElementsAre(5)));
  undo->addRecord(record);

  undo->step(0, true);
  EXPECT_THAT(groupsOf(num->getValues()), ElementsAre(ElementsAre(1, 2), ElementsAre(3)));
  undo->step(1, true);
  EXPECT_THAT(groupsOf(num->getValues())[0], ElementsAre(5));
  EXPECT_EQ(num->getValues().getElementCount(1), 0);
}

TEST_F(CAudioParamUndoTest, StepWithoutCollectorChangesNothing) {
  CUndoProbe* undo = makeUndo("32");
  undo->addRecord(edit(num, 4, "r0"));
  undo->setParamCollector(nullptr);
  undo->step(0, true);
  EXPECT_EQ(undo->getHistory()->position, 1);
  EXPECT_THAT(groupsOf(num->getValues()), ElementsAre(ElementsAre(4)));
  EXPECT_EQ(undo->changed, 1);
}

TEST_F(CAudioParamUndoTest, StringUndoOutlivesTheParameterItems) {
  CUndoProbe* undo = makeUndo("32");
  writeText(text, 0, "Warm Hall", nullptr);
  for (const char* t : {"Tape", "Tape Echo"}) {
    auto* record = new CAudioParamUndoData(CString("rename"), false, -1);
    writeText(text, 0, t, record);
    undo->addRecord(record);
  }
  // The parameter's own table dropped the replaced texts.
  std::vector<std::string> held;
  for (const auto& item : text->getValues().items.getItems())
    held.push_back(narrow(text->getValues().items.getString(item.key)));
  EXPECT_THAT(held, testing::UnorderedElementsAre("", "Tape Echo"));
  EXPECT_THAT(textsOf(text->getValues()), ElementsAre(ElementsAre("Tape Echo")));
  undo->step(0, true);
  EXPECT_THAT(textsOf(text->getValues()), ElementsAre(ElementsAre("Warm Hall")));
  undo->step(2, true);
  EXPECT_THAT(textsOf(text->getValues()), ElementsAre(ElementsAre("Tape Echo")));
  undo->step(1, true);
  EXPECT_THAT(textsOf(text->getValues()), ElementsAre(ElementsAre("Tape")));
}

TEST_F(CAudioParamUndoTest, UndoReachesTheAudioSideInOneList) {
  CUndoProbe* undo = makeUndo("32");
  auto* record = new CAudioParamUndoData(CString("two"), false, -1);
  write(num, 0, {3}, record);
  write(other, 1, {4}, record);
  undo->addRecord(record);
  CAudioParamCollector::releaseList(collector->takePending());
  undo->step(0, true);
  CAudioParamChangeList* pending = collector->takePending();
  ASSERT_NE(pending, nullptr);
  int32_t nodes = 0;
  for (CAudioParamChangeNode* n = pending->head; n != nullptr; n = n->next)
    ++nodes;
  EXPECT_EQ(nodes, 2);
  CAudioParamCollector::releaseList(pending);
}

TEST_F(CAudioParamUndoTest, WholeHistories) {
  CUndoProbe* undo = makeUndo("32");
  for (int32_t i = 0; i < 3; ++i)
    undo->addRecord(edit(num, i + 1, ('r' + std::to_string(i)).c_str()));
  undo->step(1, true);
  const int32_t changed = undo->changed;

  // A copy carries the position and does not tell the listeners.
  COwnedPtr<CAudioParamUndoHistory> shadow;
  undo->copyHistory(shadow);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->getCount(), 3);
  EXPECT_EQ(shadow->position, 1);
  EXPECT_EQ(undo->changed, changed);

  undo->addRecord(edit(other, 5, "later"));
  COwnedPtr<CAudioParamUndoHistory> parked;
  undo->swapHistory(parked, shadow);
  EXPECT_EQ(shadow, nullptr);
  ASSERT_NE(parked, nullptr);
  EXPECT_EQ(parked->getCount(), 2);
  EXPECT_EQ(parked->position, 2);
  int32_t pos = -1;
  EXPECT_EQ(labelsOf(*undo, &pos), numbered(0, 3));
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(undo->changed, changed + 2);
  // The copied records still redo.
  undo->step(3, true);
  EXPECT_THAT(groupsOf(num->getValues()), ElementsAre(ElementsAre(3)));

  // Swapping in an empty slot leaves no live history.
  COwnedPtr<CAudioParamUndoHistory> none;
  undo->swapHistory(shadow, none);
  EXPECT_EQ(undo->getHistory(), nullptr);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->position, 3);
  // One slot given as both: the live and the parked history trade places.
  undo->swapHistory(shadow, shadow);
  ASSERT_NE(undo->getHistory(), nullptr);
  EXPECT_EQ(undo->getHistory()->position, 3);
  EXPECT_EQ(shadow, nullptr);

  undo->clearHistory();
  EXPECT_THAT(labelsOf(*undo, &pos), ElementsAre("Undo history start"));
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(undo->changed, changed + 6);
}

} // namespace

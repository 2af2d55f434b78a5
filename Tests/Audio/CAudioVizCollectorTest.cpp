#include "Audio/CAudioVizCollector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Audio/VizCollectorTestSupport.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using CSource = CAudioVizCollector::CSourceEntry;

class CAudioVizCollectorTest : public CVizCollectorFixture {};

TEST_F(CAudioVizCollectorTest, ListeningSwitchesAtTheNextBlockAndTheRecordsFollowOldestFirst) {
  CInstance a = instance("a", false);
  CSource* src = a.viz->registerName(CString("plugin.modMain.meter"));
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(a.viz->registerName(CString("plugin.modMain.meter")), src);
  EXPECT_EQ(enableOf(a, "plugin.modMain.meter"), 0.0);

  a.viz->addClient(src);
  EXPECT_EQ(enableOf(a, "plugin.modMain.meter"), 0.0) << "nothing before the block";
  block(a);
  EXPECT_EQ(enableOf(a, "plugin.modMain.meter"), 1.0);
  for (int32_t e : {1, 2, 3})
    submit(a, src, e);
  const CVizPayload p = vizData(a);
  EXPECT_DOUBLE_EQ(p.head, 0.01);
  ASSERT_EQ(p.groups.size(), 1u);
  EXPECT_EQ(p.groups[0], (std::pair<std::string, int32_t>{"plugin.modMain.meter", 3}));
  EXPECT_THAT(p.elements(), ElementsAre(1, 2, 3));
  EXPECT_EQ(p.records[0].slot, -1);
  EXPECT_THAT(vizData(a).records, IsEmpty()) << "a reply takes the records";

  // Unlistening: the switch returns to 0 and what was still queued goes.
  submit(a, src, 4);
  submit(a, src, 5);
  a.viz->removeClient(src);
  EXPECT_EQ(a.viz->getQueuedCount(src), 2);
  block(a);
  EXPECT_EQ(enableOf(a, "plugin.modMain.meter"), 0.0);
  EXPECT_EQ(a.viz->getQueuedCount(src), 0);
  submit(a, src, 6);
  EXPECT_EQ(a.viz->getQueuedCount(src), 0) << "a source without listeners keeps nothing";
  EXPECT_THAT(vizData(a).groups, IsEmpty());
}

TEST_F(CAudioVizCollectorTest, AListenAndAnUnlistenBetweenTwoBlocksSwitchNothing) {
  CInstance a = instance("a", false);
  CSource* src = a.viz->registerName(CString("m"));
  a.viz->addClient(src);
  a.viz->removeClient(src);
  block(a);
  EXPECT_EQ(src->listenerCount, 0);
  EXPECT_EQ(enableOf(a, "m"), 0.0);
  // Two editors: the second unlisten switches off, the first does not.
  a.viz->addClient(src);
  a.viz->addClient(src);
  block(a);
  EXPECT_EQ(enableOf(a, "m"), 1.0);
  a.viz->removeClient(src);
  block(a);
  EXPECT_EQ(enableOf(a, "m"), 1.0);
  a.viz->removeClient(src);
  block(a);
  EXPECT_EQ(enableOf(a, "m"), 0.0);
  // More unlistens than listens never go below zero.
  a.viz->removeClient(src);
  block(a);
  EXPECT_EQ(src->listenerCount, 0);
}

TEST_F(CAudioVizCollectorTest, A1025thRecordPushesOutTheOldest) {
  CInstance a = instance("a", false);
  CSource* src = a.viz->registerName(CString("m"));
  a.viz->addClient(src);
  block(a);
  for (int32_t e = 0; e < 1025; ++e)
    submit(a, src, e);
  EXPECT_EQ(a.viz->getQueuedCount(src), CAudioVizCollector::kMaxQueued);
  const CVizPayload p = vizData(a);
  ASSERT_EQ(p.records.size(), 1024u);
  EXPECT_EQ(p.records.front().element, 1);
  EXPECT_EQ(p.records.back().element, 1024);
}

TEST_F(CAudioVizCollectorTest, ExportSlotValuesRoundToSlotsWithinOneTo48) {
  const struct {
    double value;
    int32_t slot;
  } cases[] = {
      {0.0, -1}, {1.0, 0}, {48.0, 47}, {2.5, 2}, {0.49, -1}, {48.4, 47}, {48.5, -1}, {49.0, -1},
      {-3.0, -1}, {std::numeric_limits<double>::quiet_NaN(), -1}, {1e300, -1}, {-1e300, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CAudioVizCollector::slotOfValue(c.value), c.slot) << c.value;

  // Through the parameter: the next block follows it.
  CInstance a = instance("a", true);
  block(a);
  EXPECT_EQ(a.viz->getSlotIndex(0), -1);
  setValue(a.exportSlot, 0, 2.5);
  setValue(a.exportSlot, 1, 48.0);
  setValue(a.exportSlot, 2, 60.0);
  EXPECT_EQ(a.viz->getSlotIndex(0), -1) << "nothing before the block";
  block(a);
  EXPECT_EQ(a.viz->getSlotIndex(0), 2);
  EXPECT_TRUE(a.viz->holdsSlot(0));
  EXPECT_EQ(a.viz->getSlotIndex(1), 47);
  EXPECT_TRUE(a.viz->holdsSlot(1));
  EXPECT_EQ(a.viz->getSlotIndex(2), -1);
  EXPECT_FALSE(a.viz->holdsSlot(2));
  setValue(a.exportSlot, 0, 0.0);
  block(a);
  EXPECT_EQ(a.viz->getSlotIndex(0), -1);
  EXPECT_FALSE(a.viz->holdsSlot(0));
}

TEST_F(CAudioVizCollectorTest, WithSlotsOffThePayloadIsTheHeadTheOwnGroupsAndTheEnd) {
  CInstance a = instance("a", false);
  EXPECT_FALSE(a.viz->hasExportSlots());
  CSource* src = a.viz->registerName(CString("m"));
  a.viz->addClient(src);
  block(a);
  submit(a, src, 7);
  // vizData checks that nothing follows the end mark.
  const CVizPayload p = vizData(a);
  EXPECT_THAT(p.elements(), ElementsAre(7));
  CWriteSeqBuffer names;
  ASSERT_EQ(takeMessage(a.viz->writeExportSlotNames(names)), "");
  CByteArray bytes;
  names.getData(bytes);
  ASSERT_EQ(bytes.length(), 4);
  int32_t count = -1;
  std::memcpy(&count, bytes.data(), 4);
  EXPECT_EQ(count, 0);
}

TEST_F(CAudioVizCollectorTest, TheRequestedRateReachesTheEnvironmentWhenItIsARate) {
  CInstance a = instance("a", false);
  const struct {
    double rate;
    double stored;
  } cases[] = {{25.0, 25.0}, {0.0, 25.0}, {-4.0, 25.0}, {std::numeric_limits<double>::infinity(), 25.0},
               {std::numeric_limits<double>::quiet_NaN(), 25.0}, {1.0, 1.0}};
  for (const auto& c : cases) {
    (void)vizData(a, c.rate);
    EXPECT_EQ(a.env->requestedVizRate, c.stored) << c.rate;
  }
}

TEST_F(CAudioVizCollectorTest, TheNamesShowTheInstanceOrTheTrackWithItsBackquotesReplaced) {
  CInstance a = instance("a", true);
  setValue(a.exportSlot, 0, 3.0);
  setValue(a.exportSlot, 2, 5.0);
  setValue(a.params->findParam(CString("plugin.modMain.export-opt1")), 2, 7.0);
  setText(a, "plugin.modMain.host-track-name", "Bus `A`");
  std::map<int32_t, std::string> names = slotNames(a);
  EXPECT_EQ(names[2], "3: Bus 'A' (STEREO)`opt1=0`opt2=0");
  EXPECT_EQ(names[4], "5: Bus 'A' (G-3)`opt1=7`opt2=0");
  setText(a, "plugin.modMain.instance-name", "Lead `x`");
  names = slotNames(a);
  EXPECT_EQ(names[2], "3: Lead `x` (STEREO)`opt1=0`opt2=0");
  // A group that leaves its slot withdraws its text.
  setValue(a.exportSlot, 2, 0.0);
  names = slotNames(a);
  EXPECT_EQ(names.size(), 1u);
  EXPECT_EQ(names.count(2), 1u);
}

TEST_F(CAudioVizCollectorTest, TwoGroupsOnOneSlotTheLowerHoldsItAndTheHigherNamesIt) {
  CInstance a = instance("a", true);
  setValue(a.exportSlot, 1, 6.0);
  setValue(a.exportSlot, 3, 6.0);
  setText(a, "plugin.modMain.instance-name", "I");
  block(a);
  EXPECT_TRUE(a.viz->holdsSlot(1));
  EXPECT_FALSE(a.viz->holdsSlot(3));
  EXPECT_EQ(a.viz->getSlotIndex(3), 5);
  EXPECT_TRUE(a.viz->isWaitingForSlot());
  EXPECT_EQ(slotNames(a)[5], "6: I (G-4)`opt1=0`opt2=0");
}

// The editor of b listens to a's source "m" in slot 4, which a's group 0
// selects.
class CVizExportTest : public CAudioVizCollectorTest {
protected:
  void SetUp() override {
    CAudioVizCollectorTest::SetUp();
    a = instance("a", true);
    b = instance("b", true);
    srcA = a.viz->registerName(CString("m"));
    setValue(a.exportSlot, 0, 5.0);
    block(a);
    ASSERT_TRUE(a.viz->holdsSlot(0));
  }
  CInstance a, b;
  CSource* srcA = nullptr;
};

TEST_F(CVizExportTest, AnExportedSourceReachesTheOtherEditorOnly) {
  ASSERT_TRUE(b.viz->addSlotClient(4, CString("m")));
  EXPECT_EQ(enableOf(a, "m"), 0.0);
  block(a);
  EXPECT_EQ(enableOf(a, "m"), 1.0) << "another instance's listener switches the source on";
  EXPECT_EQ(srcA->exportListenerCount, 1);
  EXPECT_EQ(srcA->groupExportCount[0], 1);
  submit(a, srcA, 11);
  submit(a, srcA, 12, 1); // group 1 exports nowhere
  EXPECT_EQ(a.viz->getQueuedCount(srcA), 0) << "a's own editor does not listen";
  const CVizPayload p = vizData(b);
  ASSERT_EQ(p.records.size(), 1u);
  EXPECT_EQ(p.groups[0], (std::pair<std::string, int32_t>{"m", 1}));
  EXPECT_EQ(p.records[0].element, 11);
  EXPECT_EQ(p.records[0].slot, 4);
  EXPECT_EQ(p.records[0].time, 0.0);
  EXPECT_THAT(vizData(b).records, IsEmpty()) << "taken once";

  // a's editor listens too: a copy goes to each.
  a.viz->addClient(srcA);
  block(a);
  submit(a, srcA, 13);
  EXPECT_THAT(vizData(a).elements(), ElementsAre(13));
  EXPECT_THAT(vizData(b).elements(), ElementsAre(13));

  // b's listener leaves; a's own stays on.
  ASSERT_TRUE(b.viz->removeSlotClient(4, CString("m")));
  (void)vizData(b);
  block(a);
  EXPECT_EQ(srcA->exportListenerCount, 0);
  EXPECT_EQ(enableOf(a, "m"), 1.0);
  a.viz->removeClient(srcA);
  block(a);
  EXPECT_EQ(enableOf(a, "m"), 0.0);
}

TEST_F(CVizExportTest, SlotClientsOutsideTheSlotsAreRefused) {
  for (int32_t slot : {-1, 48, 1000, -7})
    EXPECT_FALSE(b.viz->addSlotClient(slot, CString("m"))) << slot;
  EXPECT_TRUE(b.viz->addSlotClient(47, CString("m")));
  EXPECT_TRUE(b.viz->addSlotClient(0, CString("m")));
}

TEST_F(CVizExportTest, AWaitingInstanceTakesTheSlotOverWithItsListeners) {
  CSource* srcB = b.viz->registerName(CString("m"));
  CInstance c = instance("c", true);
  ASSERT_TRUE(c.viz->addSlotClient(4, CString("m")));
  block(a);
  EXPECT_EQ(srcA->exportListenerCount, 1);
  setValue(b.exportSlot, 0, 5.0);
  block(b);
  EXPECT_FALSE(b.viz->holdsSlot(0));
  EXPECT_TRUE(b.viz->isWaitingForSlot());
  block(b);
  EXPECT_FALSE(b.viz->holdsSlot(0));
  // a moves away; b's next block sees the new generation and takes over
  // the listener counts of the slot.
  setValue(a.exportSlot, 0, 0.0);
  block(a);
  EXPECT_EQ(srcA->exportListenerCount, 0);
  EXPECT_EQ(enableOf(a, "m"), 0.0);
  block(b);
  EXPECT_TRUE(b.viz->holdsSlot(0));
  EXPECT_FALSE(b.viz->isWaitingForSlot());
  EXPECT_EQ(srcB->exportListenerCount, 1);
  EXPECT_EQ(enableOf(b, "m"), 1.0);
  submit(b, srcB, 21);
  EXPECT_THAT(vizData(c).elements(), ElementsAre(21));
}

TEST_F(CVizExportTest, NamesFollowTheFirstPublisherAndGoWithTheirInstance) {
  setText(a, "plugin.modMain.instance-name", "A");
  setText(b, "plugin.modMain.instance-name", "B");
  setValue(b.exportSlot, 0, 5.0);
  block(b);
  EXPECT_FALSE(b.viz->holdsSlot(0));
  EXPECT_EQ(slotNames(b)[4], "5: A (STEREO)`opt1=0`opt2=0");
  // b published for a slot it never acquired; its end withdraws that too.
  b.plugin->destroy();
  b = CInstance();
  EXPECT_EQ(slotNames(a)[4], "5: A (STEREO)`opt1=0`opt2=0");
  setValue(a.exportSlot, 0, 0.0);
  block(a);
  EXPECT_THAT(slotNames(a), IsEmpty()) << "no entry of the departed instance stays behind";
}

TEST_F(CVizExportTest, ClearDropsQueuedAndPostedRecordsAndKeepsTheListeners) {
  ASSERT_TRUE(b.viz->addSlotClient(4, CString("m")));
  a.viz->addClient(srcA);
  block(a);
  submit(a, srcA, 31);
  a.viz->clear();
  EXPECT_EQ(a.viz->getQueuedCount(srcA), 0);
  EXPECT_THAT(vizData(b).records, IsEmpty());
  EXPECT_EQ(srcA->listenerCount, 2);
  EXPECT_TRUE(a.viz->holdsSlot(0));
  submit(a, srcA, 32);
  EXPECT_THAT(vizData(a).elements(), ElementsAre(32));
  EXPECT_THAT(vizData(b).elements(), ElementsAre(32));
}

TEST_F(CVizExportTest, UntakenRecordsExpireAfterThreeQuartersOfASecond) {
  ASSERT_TRUE(b.viz->addSlotClient(4, CString("m")));
  block(a);
  submit(a, srcA, 41);
  auto* slot = a.viz->getSlotManager()->getSlot(4);
  EXPECT_EQ(a.viz->getSlotManager()->getPostedCount(slot, CString("m")), 1);
  block(a, 0.5);
  block(a, 0.5);
  EXPECT_EQ(a.viz->getSlotManager()->getPostedCount(slot, CString("m")), 1);
  block(a, 0.1);
  EXPECT_EQ(a.viz->getSlotManager()->getPostedCount(slot, CString("m")), 0);
}

} // namespace

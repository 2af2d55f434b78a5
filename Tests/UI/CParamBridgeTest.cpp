// Edits through an interface parameter and its bridge, as the messages the
// editor side sends: gestures, values, undo ids, captions and undo groups.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Support/CLogCapture.h"
#include "UI/CUIParamUndoGroup.h"
#include "UIParamTestSupport.h"

namespace orv::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

class CParamBridgeTest : public CUIParamFixture {
protected:
  void SetUp() override {
    CUIParamFixture::SetUp();
    delay = bridge("delay-bridge", "plugin.delay");
    inform(delay, CParamFixture());
    line1 = control("line1", {{"bridge", "ui.delay-bridge"}, {"group-selector", "0"}});
    p = paramOf(line1);
    take();
  }
  CParamBridge* delay = nullptr;
  CRecordingControl* line1 = nullptr;
  CUIParam* p = nullptr;
};

// --- gestures

struct CGestureCase {
  const char* what;
  std::function<void(CUIParam&)> calls;
  std::vector<std::string> messages;
  size_t logLines;
};

const std::vector<std::string> kDrag = {
    "create-undo-data 1 'Delay change (1)' 0 -1", "change-param 1 1 g0 s0 n1 1.04", "change-param 1 1 g0 s0 n1 1.06",
    "change-param 1 1 g0 s0 n1 1.08",             "submit-undo-data 1 ''"};

void drag(CUIParam& p) {
  p.beginEdit();
  for (double v : {0.52, 0.53, 0.54})
    p.setNormValue(0, -1, rec(v));
  p.endEdit();
}

class CGestureTest : public CParamBridgeTest, public testing::WithParamInterface<CGestureCase> {};

TEST_P(CGestureTest, SendsExactlyTheGesturesMessages) {
  CLogCapture log;
  GetParam().calls(*p);
  EXPECT_THAT(take(), ElementsAreArray(GetParam().messages)) << GetParam().what;
  EXPECT_EQ(log.count(), GetParam().logLines) << log.text();
  EXPECT_EQ(p->getEditNesting(), 0);
  EXPECT_FALSE(p->isBeginPending());
  EXPECT_EQ(delay->getUndoId(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, CGestureTest,
    testing::Values(
        CGestureCase{"begin and end only",
                     [](CUIParam& p) {
                       p.beginEdit();
                       p.endEdit();
                     },
                     {}, 0},
        CGestureCase{"a drag of three steps", drag, kDrag, 0},
        CGestureCase{"nested pairs around one setter",
                     [](CUIParam& p) {
                       p.beginEdit();
                       p.beginEdit();
                       p.setNormValue(0, -1, rec(0.52));
                       p.endEdit();
                       p.endEdit();
                     },
                     {"create-undo-data 1 'Delay change (1)' 0 -1", "change-param 1 1 g0 s0 n1 1.04",
                      "submit-undo-data 1 ''"},
                     0},
        CGestureCase{"a set after an empty gesture stays outside any entry",
                     [](CUIParam& p) {
                       p.beginEdit();
                       p.endEdit();
                       p.setNormValue(0, -1, rec(0.52));
                     },
                     {"change-param 1 -1 g0 s0 n1 1.04"}, 0},
        CGestureCase{"an end without a begin, then a drag",
                     [](CUIParam& p) {
                       p.endEdit();
                       drag(p);
                     },
                     kDrag, 1}));

TEST_F(CParamBridgeTest, EveryChangeIsSeenAtOnceAndPollsTheConnector) {
  const int polls = connector->polls;
  p->setNormValue(0, -1, rec(0.25));
  EXPECT_EQ(connector->polls, polls + 1);
  EXPECT_DOUBLE_EQ(p->getPlainValue()[0], 0.5);
  EXPECT_DOUBLE_EQ(p->getNormValue()[0], 0.25);
  EXPECT_THAT(line1->calls, testing::Contains("values ui-param 0 1"));
}

// --- values

TEST_F(CParamBridgeTest, NormalisedValuesAreClampedToTheSlotsRange) {
  p->setNormValue(0, -1, rec(1.5));
  p->setNormValue(0, -1, rec(-0.2));
  EXPECT_THAT(take(), ElementsAre("change-param 1 -1 g0 s0 n1 2", "change-param 1 -1 g0 s0 n1 0"));
}

TEST_F(CParamBridgeTest, AMinimumAboveTheMaximumClampsBetweenThem) {
  CParamFixture reversed;
  reversed.min = 2.0;
  reversed.max = 0.0;
  inform(delay, reversed);
  take();
  p->setPlainValue(0, -1, rec(5.0));
  p->setPlainValue(0, -1, rec(-1.0));
  p->setPlainValue(0, -1, rec(0.75));
  EXPECT_THAT(take(), ElementsAre("change-param 1 -1 g0 s0 n1 2", "change-param 1 -1 g0 s0 n1 0",
                                  "change-param 1 -1 g0 s0 n1 0.75"));
}

TEST_F(CParamBridgeTest, ASetBeyondTheGroupsEndFillsTheGapWithDefaults) {
  CParamFixture desc;
  desc.defaults = {0.5, 0.6, 0.7, 0.8, 0.9};
  desc.groups = {{1.0, 1.1, 1.2}};
  inform(delay, desc);
  take();
  p->setPlainValue(5, -1, rec(1.5));
  EXPECT_THAT(take(), ElementsAre("change-param 1 -1 g0 s3 n3 0.8 0.9 1.5"));
  EXPECT_EQ(delay->getElementCount(0), 6);
}

TEST_F(CParamBridgeTest, TextThatDoesNotParseSendsNothing) {
  p->setValueText(0, CString("abc"));
  EXPECT_THAT(take(), ElementsAre());
  p->setValueText(0, CString("1,5"));
  EXPECT_THAT(take(), ElementsAre("change-param 1 -1 g0 s0 n1 1.5"));
}

// --- undo ids

TEST_F(CParamBridgeTest, ASecondBeginRemovesTheFirstEntryBeforeCreatingItsOwn) {
  delay->beginEdit(0, 0, -1, nullptr, false);
  delay->beginEdit(0, 0, -1, nullptr, false);
  EXPECT_THAT(take(), ElementsAre("create-undo-data 1 'Delay change (1)' 0 -1", "remove-undo-data 1",
                                  "create-undo-data 2 'Delay change (1)' 0 -1"));
}

TEST_F(CParamBridgeTest, AResetOutsideAnEditIsAnEntryOfItsOwn) {
  p->resetToDefault(0, true, false, -1, -1);
  EXPECT_THAT(take(), ElementsAre("create-undo-data 1 'Delay reset (1)' 0 -1", "reset-param 1 0 0 1 0",
                                  "submit-undo-data 1 ''"));
}

TEST_F(CParamBridgeTest, AResetInsideAnEditJoinsItsEntry) {
  p->beginEdit();
  p->setNormValue(0, -1, rec(0.52));
  p->resetToDefault(0, true, true, -1, -1);
  p->endEdit();
  EXPECT_THAT(take(), ElementsAre("create-undo-data 1 'Delay change (1)' 0 -1", "change-param 1 1 g0 s0 n1 1.04",
                                  "reset-param 1 0 0 1 1", "submit-undo-data 1 ''"));
}

TEST_F(CParamBridgeTest, ARenamedParameterUnlistensFirstAndStaysInactiveUntilInformed) {
  ASSERT_TRUE(p->isActive());
  ASSERT_EQ(takeMessage(delay->setAttrString(CString("param"), CString("plugin.other"), true)), "");
  EXPECT_THAT(take(), ElementsAre("unlisten-param 1", "listen-param 'plugin.other' 2"));
  EXPECT_FALSE(p->updateActive());
  EXPECT_EQ(p->getElementCount(), 0);
  p->setNormValue(0, -1, rec(0.5));
  EXPECT_THAT(take(), ElementsAre());
  inform(delay, CParamFixture());
  EXPECT_TRUE(p->updateActive());
  EXPECT_THAT(line1->calls, testing::Contains("deactivated ui-param"));
}

TEST_F(CParamBridgeTest, ABridgeWithoutAClientSendsNothing) {
  CLogCapture log;
  CParamBridge* lost = static_cast<CParamBridge*>(
      make(ui, "ui:param-bridge", "lost-bridge", {{"param", "plugin.delay"}, {"interface-client", "ui.nowhere"}}));
  lost->beginEdit(0, 0, -1, nullptr, false);
  lost->setNormValue(0, 0, rec(0.5));
  lost->resetValue(0, 0, -1, true, false);
  EXPECT_THAT(take(), ElementsAre());
  EXPECT_GT(log.count(), 0u);
}

// --- captions

TEST_F(CParamBridgeTest, CaptionsNameTheGroupsOfParametersWithGroups) {
  CParamBridge* wet = bridge("wetgain-bridge", "plugin.wetgain");
  CParamFixture desc;
  desc.visualName = "Wet gain";
  desc.singleGroup = true;
  desc.groups = {{1.0}};
  inform(wet, desc);
  take();
  wet->beginEdit(0, 0, -1, nullptr, false);
  wet->endEdit();
  CArray<int32_t> both;
  both.add(0);
  both.add(1);
  delay->beginEdit(0, 0, -1, &both, false);
  delay->endEdit();
  delay->beginEdit(1, 1, 7, nullptr, false);
  EXPECT_THAT(take(), ElementsAre("create-undo-data 1 'Wet gain change' 0 -1", "submit-undo-data 1 ''",
                                  "create-undo-data 2 'Delay change (1, 2)' 0 -1", "submit-undo-data 2 ''",
                                  "create-undo-data 3 'Delay change (2)' 1 7"));
}

// --- undo groups

class CUndoGroupTest : public CParamBridgeTest {
protected:
  void SetUp() override {
    CParamBridgeTest::SetUp();
    line2 = control("line2", {{"bridge", "ui.delay-bridge"}, {"group-selector", "1"}});
    feedback = bridge("feedback-bridge", "plugin.feedback");
    CParamFixture desc;
    desc.visualName = "Feedback";
    inform(feedback, desc);
    fb = control("fb", {{"bridge", "ui.feedback-bridge"}, {"group-selector", "0"}});
    take();
  }
  static void step(CUIParam* param, double v) {
    param->beginEdit(0, -1, nullptr, true);
    param->setNormValue(0, -1, rec(v));
    param->endEdit(true);
  }
  CRecordingControl* line2 = nullptr;
  CParamBridge* feedback = nullptr;
  CRecordingControl* fb = nullptr;
};

TEST_F(CUndoGroupTest, ChangesOfOneParameterInTwoGroupsNameBothGroups) {
  CUIParamUndoGroup group;
  group.attachClient(client);
  group.addParam(p);
  group.addParam(paramOf(line2));
  step(p, 0.52);
  step(paramOf(line2), 0.53);
  group.submit(emptyString);
  EXPECT_THAT(take(), ElementsAre("create-undo-data 1 '' 0 -1", "change-param 1 1 g0 s0 n1 1.04",
                                  "change-param 1 1 g1 s0 n1 1.06", "submit-undo-data 1 'Delay change (1) (2)'",
                                  "create-undo-data 2 '' 0 -1"));
  EXPECT_EQ(delay->getUndoId(), -1);
}

TEST_F(CUndoGroupTest, AGroupWithoutChangesRemovesItsEntry) {
  CUIParamUndoGroup group;
  group.attachClient(client);
  group.addParam(p);
  group.submitAndReopen();
  EXPECT_THAT(take(), ElementsAre("create-undo-data 1 '' 0 -1", "remove-undo-data 1", "create-undo-data 2 '' 1 -1"));
}

TEST_F(CUndoGroupTest, TwoBridgesInOneGroupShareOneEntry) {
  CUIParamUndoGroup group;
  group.attachClient(client);
  group.addParam(p);
  group.addParam(paramOf(fb));
  step(p, 0.52);
  step(paramOf(fb), 0.25);
  group.submit(CString("Line 1 edit"));
  EXPECT_THAT(take(), ElementsAre("create-undo-data 1 '' 0 -1", "change-param 1 1 g0 s0 n1 1.04",
                                  "change-param 2 1 g0 s0 n1 0.5", "submit-undo-data 1 'Line 1 edit (1)'",
                                  "create-undo-data 2 '' 0 -1"));
}

TEST_F(CUndoGroupTest, ASecondGroupJoiningAnOpenEntrySharesItAndItIsSubmittedOnce) {
  CUIParamUndoGroup first;
  CUIParamUndoGroup second;
  first.attachClient(client);
  second.attachClient(client);
  first.addParam(p);
  step(p, 0.52);
  second.addParam(paramOf(line2));
  step(paramOf(line2), 0.53);
  step(p, 0.54);
  // The second group's leave keeps the first group's entry.
  second.submit(emptyString);
  step(p, 0.55);
  first.submit(emptyString);
  EXPECT_THAT(take(), ElementsAre("create-undo-data 1 '' 0 -1", "create-undo-data 2 '' 0 -1",
                                  "change-param 1 1 g0 s0 n1 1.04", "change-param 1 1 g1 s0 n1 1.06",
                                  "change-param 1 1 g0 s0 n1 1.08", "remove-undo-data 2", "create-undo-data 3 '' 0 -1",
                                  "change-param 1 1 g0 s0 n1 1.1", "submit-undo-data 1 'Delay change (1)'",
                                  "create-undo-data 4 '' 0 -1"));
}

TEST_F(CUndoGroupTest, ABeginKeepsAGroupsEntryAndOnlyTheOwnerReleasesIt) {
  CUIParamUndoGroup group;
  CUIParamUndoGroup other;
  group.attachClient(client);
  other.attachClient(client);
  group.addParam(p);
  take();
  delay->beginEdit(0, 0, -1, nullptr, false);
  delay->endEdit();
  delay->setUndoId(-1, &other);
  EXPECT_THAT(take(), ElementsAre());
  EXPECT_EQ(delay->getUndoId(), group.getUndoId());
  delay->setUndoId(-1, &group);
  EXPECT_EQ(delay->getUndoId(), -1);
}

} // namespace
} // namespace orv::test

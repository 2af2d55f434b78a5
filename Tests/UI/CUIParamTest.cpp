// What reaches an interface parameter's control, its local values and its
// binding.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/CLogCapture.h"
#include "UIParamTestSupport.h"

namespace orv::test {
namespace {

using testing::Contains;
using testing::ElementsAre;

class CUIParamTest : public CUIParamFixture {};

struct CParamChangeCase {
  int32_t eventGroup;
  bool anyGroup;
  bool singleGroup;
  bool reaches;
};

class CParamChangeTest : public CUIParamFixture, public testing::WithParamInterface<CParamChangeCase> {};

TEST_P(CParamChangeTest, ReachesTheControlOfItsGroupOnly) {
  const CParamChangeCase& c = GetParam();
  CParamBridge* b = bridge("delay-bridge", "plugin.delay");
  CParamFixture desc;
  desc.singleGroup = c.singleGroup;
  desc.groups = c.singleGroup ? std::vector<std::vector<double>>{{1.0}} : desc.groups;
  inform(b, desc);
  CRecordingControl* line = control("line", {{"bridge", "ui.delay-bridge"},
                                             {"group-selector", "0"},
                                             {"is-update-on-any-group", c.anyGroup ? "true" : "false"}});
  line->calls.clear();
  update(b, c.eventGroup, 0, {1.5}, false);
  if (c.reaches)
    EXPECT_THAT(line->calls, ElementsAre("values ui-param 0 1"));
  else
    EXPECT_THAT(line->calls, ElementsAre());
}

INSTANTIATE_TEST_SUITE_P(Groups, CParamChangeTest,
                         testing::Values(CParamChangeCase{9999, false, false, true},
                                         CParamChangeCase{0, false, false, true},
                                         CParamChangeCase{1, false, false, false},
                                         CParamChangeCase{1, true, false, true},
                                         CParamChangeCase{1, false, true, true}));

TEST_F(CUIParamTest, AReplacingChangeReachesTheControlWithCountZero) {
  CParamBridge* b = bridge("delay-bridge", "plugin.delay");
  inform(b, CParamFixture());
  CRecordingControl* line = control("line", {{"bridge", "ui.delay-bridge"}});
  line->calls.clear();
  update(b, 0, 1, {1.2, 1.3}, true);
  update(b, 0, 1, {1.4}, false);
  EXPECT_THAT(line->calls, ElementsAre("values ui-param 1 0", "values ui-param 1 1"));
}

TEST_F(CUIParamTest, ASimpleValueIsStoredAsTextOnItsRange) {
  CRecordingControl* c = control("drag-precision", {{"is-simple-attr", "true"},
                                                    {"simple-min-value", "0.4"},
                                                    {"simple-max-value", "1"}});
  CUIParam* p = paramOf(c);
  recorder->follow(p, "value-changed");
  c->calls.clear();
  p->setNormValue(0, -1, rec(0.5));
  EXPECT_EQ(str(p->getLocalValue()), "0.7000");
  EXPECT_DOUBLE_EQ(p->getNormValue()[0], 0.5);
  EXPECT_DOUBLE_EQ(p->getPlainValue()[0], 0.7);
  EXPECT_EQ(p->getElementCount(), 1);
  // A plain simple value turns active at its first use; the store itself
  // tells no control, "value-changed" does.
  EXPECT_THAT(c->calls, ElementsAre("activated ui-param"));
  EXPECT_THAT(recorder->events, ElementsAre("value-changed"));
}

TEST_F(CUIParamTest, LocalValuesReadAsNumbers) {
  struct Case {
    const char* min;
    const char* max;
    const char* shared;
    double norm;
  } cases[] = {{"0.4", "0.4", "0.4", 0.0}, {"0", "1", "true", 1.0}, {"0", "1", "false", 0.0},
               {"0", "1", "0.25", 0.25},   {"0", "1", "abc", 0.0},  {"0", "1", "7", 1.0}};
  int n = 0;
  for (const Case& k : cases) {
    const std::string name = "c" + std::to_string(n++);
    CUIParam* p = paramOf(control(name.c_str(), {{"is-simple-attr", "true"},
                                                 {"simple-min-value", k.min},
                                                 {"simple-max-value", k.max},
                                                 {"shared-attribute-value", k.shared}}));
    EXPECT_DOUBLE_EQ(p->getNormValue()[0], k.norm) << k.min << ".." << k.max << " " << k.shared;
  }
}

TEST_F(CUIParamTest, LargeLocalValuesKeepTheirDigits) {
  CUIParam* p = paramOf(control("big", {{"is-simple-attr", "true"}, {"simple-max-value", "1000000"}}));
  p->setNormValue(0, -1, rec(0.3));
  EXPECT_EQ(str(p->getLocalValue()), "300000.0000");
  p->setNormValue(0, -1, rec(0.0));
  EXPECT_EQ(str(p->getLocalValue()), "0.0000");
}

TEST_F(CUIParamTest, ANumericGroupSelectorFixesTheGroup) {
  make(ui, "ui:param-group-selector", "groupsel", {{"group-index", "0"}, {"interface-client", "ui.interface-client"}});
  CParamBridge* b = bridge("delay-bridge", "plugin.delay");
  inform(b, CParamFixture());
  CUIParam* p = paramOf(control("line2", {{"bridge", "ui.delay-bridge"}, {"group-selector", "1"}}));
  EXPECT_EQ(p->getGroup(), 1);
  EXPECT_EQ(p->getGroupSelector(), nullptr);
  EXPECT_FALSE(p->isListening(CString("ui.groupsel"), CString("group-change")));
  take();
  p->setNormValue(0, -1, rec(0.75));
  EXPECT_THAT(take(), ElementsAre("change-param 1 -1 g1 s0 n1 1.5"));
}

TEST_F(CUIParamTest, ASelectorsGroupChangeMovesTheParameter) {
  auto* sel = static_cast<CParamGroupSelector*>(make(
      ui, "ui:param-group-selector", "groupsel", {{"group-index", "0"}, {"interface-client", "ui.interface-client"}}));
  CParamBridge* b = bridge("delay-bridge", "plugin.delay");
  inform(b, CParamFixture());
  CRecordingControl* c = control("line", {{"bridge", "ui.delay-bridge"}, {"group-selector", "ui.groupsel"}});
  CUIParam* p = paramOf(c);
  c->calls.clear();
  ASSERT_EQ(takeMessage(sel->setGroupIndex(1)), "");
  EXPECT_EQ(p->getGroup(), 1);
  EXPECT_THAT(c->calls, ElementsAre("values ui-param 0 0"));
}

TEST_F(CUIParamTest, RebindingTellsTheControlAndHearsOnlyTheNewBridge) {
  CParamBridge* a = bridge("a-bridge", "plugin.a");
  CParamBridge* b = bridge("b-bridge", "plugin.b");
  inform(a, CParamFixture());
  CRecordingControl* c = control("line", {{"bridge", "ui.a-bridge"}});
  c->calls.clear();
  ASSERT_EQ(takeMessage(paramOf(c)->setAttrString(CString("bridge"), CString("ui.b-bridge"), true)), "");
  EXPECT_THAT(c->calls, ElementsAre("deactivated ui-param", "values ui-param 0 0"));
  c->calls.clear();
  update(a, 0, 0, {1.5}, false);
  EXPECT_THAT(c->calls, ElementsAre());
  inform(b, CParamFixture());
  EXPECT_THAT(c->calls, ElementsAre("activated ui-param", "values ui-param 0 0", "values ui-param 0 0"));
}

TEST_F(CUIParamTest, BindingErrorsAreClear) {
  CObject* plain = make(ui, "core:object", "plain", {});
  EXPECT_EQ(makeFails(plain, "ui:ui-param", "ui-param", {}), "Parent object does not support ui-param.");
  CObject* c = make(ui, "test:control", "c", {});
  EXPECT_THAT(makeFails(c, "ui:ui-param", "p1", {{"bridge", "ui.nothing"}}),
              testing::HasSubstr("refers to a non-existent object 'ui.nothing'"));
  EXPECT_THAT(makeFails(c, "ui:ui-param", "p2", {{"bridge", "ui.interface-client"}}),
              testing::HasSubstr("of incompatible type"));
  EXPECT_EQ(makeFails(c, "ui:ui-param", "p3", {{"shared-attribute", "ui.none"}}),
            "Invalid parameter shared attribute 'ui.none'.");
}

TEST_F(CUIParamTest, AnInactiveParameterReadsZerosAndSendsNothing) {
  bridge("delay-bridge", "plugin.delay");
  take();
  CUIParam* p = paramOf(control("line", {{"bridge", "ui.delay-bridge"}}));
  EXPECT_FALSE(p->isActive());
  EXPECT_DOUBLE_EQ(p->getNormValue()[0], 0.0);
  CString text("x");
  p->getValueText(0, text);
  EXPECT_EQ(str(text), "");
  EXPECT_EQ(p->getElementCount(), 0);
  EXPECT_EQ(p->getValueCount(), 0);
  p->beginEdit();
  p->setNormValue(0, -1, rec(0.5));
  p->resetToDefault(0, true, false, -1, -1);
  p->copyFromGroup(1);
  p->endEdit();
  EXPECT_THAT(take(), ElementsAre());
}

TEST_F(CUIParamTest, ReadsGoThroughTheConverter) {
  CParamBridge* b = bridge("delay-bridge", "plugin.delay");
  inform(b, CParamFixture());
  CUIParam* p = paramOf(control("line", {{"bridge", "ui.delay-bridge"}}));
  CString text;
  p->formatValue(0, text, 0);
  EXPECT_EQ(str(text), "1.00");
  EXPECT_DOUBLE_EQ(p->getMaxValue(), 2.0);
  EXPECT_DOUBLE_EQ(p->getMinValue(), 0.0);
  EXPECT_DOUBLE_EQ(p->getDefNormValue(), 0.5);
  EXPECT_DOUBLE_EQ(p->normToPlain(0, 0.25), 0.5);
  EXPECT_DOUBLE_EQ(p->displayToNorm(0, 5.0), 1.0);
  EXPECT_EQ(p->getGroupCount(), 2);
  EXPECT_EQ(p->getValueCount(), 1);
}

TEST_F(CUIParamTest, AGroupCopyIsOneEntryNamingTheTargetAndIgnoresMissingGroups) {
  CParamBridge* b = bridge("delay-bridge", "plugin.delay");
  CParamFixture desc;
  desc.groups = {{1.0, 0.5}, {0.2}};
  inform(b, desc);
  CUIParam* p = paramOf(control("line", {{"bridge", "ui.delay-bridge"}}));
  take();
  p->copyToGroup(1);
  p->copyFromGroup(5);
  EXPECT_THAT(take(), ElementsAre("create-undo-data 1 'Delay change (2)' 0 -1", "change-param 1 1 g1 s0 n2 1 0.5",
                                  "submit-undo-data 1 ''"));
}

} // namespace
} // namespace orv::test

// The state switch: its "if" grammar, the evaluation of its conditions over
// interface parameters, and what it applies (attributes, tags).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/CLogCapture.h"
#include "UI/CStateSwitch.h"
#include "UIParamTestSupport.h"

namespace orv::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using Attrs = std::vector<std::pair<std::string, std::string>>;

class CStateSwitchTest : public CUIParamFixture {
protected:
  void SetUp() override {
    CUIParamFixture::SetUp();
    tag("ui:state-switch", &CStateSwitch::create, &CStateSwitch::registerEvents);
    tag("ui:state-data", &CObject::create, &CObject::registerEvents);
    a = numbers("a", 0.0);
    b = numbers("b", 0.0);
    target = make(ui, "core:object", "t", {});
  }
  CParamBridge* numbers(const char* name, double value) {
    CParamBridge* br = bridge(name, "plugin.x");
    CParamFixture desc;
    desc.min = -100.0;
    desc.max = 100.0;
    desc.defaults = {value, value, value};
    desc.groups = {{value, value, value}, {value, value, value}};
    inform(br, desc);
    return br;
  }
  void set(CParamBridge* br, double value, int32_t element = 0) { update(br, 0, element, {value}, false); }
  // The switch with its states, made as a data set makes it: the states
  // exist before the switch initialises its children.
  CError* makeSwitch(CStateSwitch*& out, const Attrs& attrs, const std::vector<Attrs>& states) {
    CObject* made = nullptr;
    out = nullptr;
    if (CError* err = ui->addChild(made, CString("ui:state-switch"), CString("sw"), false))
      return err;
    out = static_cast<CStateSwitch*>(made);
    for (size_t i = 0; i < states.size(); ++i) {
      CObject* state = nullptr;
      if (CError* err = makeChild(made, "ui:state-data", "state" + std::to_string(i), states[i], state))
        return err;
    }
    return initChild(made, attrs);
  }
  CStateSwitch* makeSwitch(const Attrs& attrs, const std::vector<Attrs>& states) {
    CStateSwitch* sw = nullptr;
    EXPECT_EQ(takeMessage(makeSwitch(sw, attrs, states)), "");
    return sw;
  }
  // The error text of a switch with one state of that condition.
  std::string parseError(const char* condition, const Attrs& attrs = {}) {
    CStateSwitch* sw = nullptr;
    const std::string text =
        takeMessage(makeSwitch(sw, attrs, {{{"if", condition}, {"state-attrs", "x"}, {"state-target", "ui.t"}}}));
    if (sw != nullptr)
      sw->destroy();
    return text;
  }
  // The first state's expression written out: groups by " | ", conditions
  // by " & ", each "source[index]=values" with "!=" when negated.
  std::string parsed(const char* condition, const Attrs& attrs = {}) {
    CStateSwitch* sw = nullptr;
    const std::string error =
        takeMessage(makeSwitch(sw, attrs, {{{"if", condition}, {"state-attrs", "x"}, {"state-target", "ui.t"}}}));
    std::string out = error;
    if (error.empty() && sw->getStateCount() == 1) {
      for (const CStateSwitch::CCondGroup& group : sw->getStateData(0).expression) {
        if (&group != &sw->getStateData(0).expression[0])
          out += " | ";
        for (const CStateSwitch::CCond& cond : group.conds) {
          if (&cond != &group.conds[0])
            out += " & ";
          out += str(cond.source) + "[" + std::to_string(cond.index) + "]" + (cond.negate ? "!=" : "=");
          for (const int32_t& v : cond.values)
            out += (&v != &cond.values[0] ? " " : "") + std::to_string(v);
        }
      }
    }
    if (sw != nullptr)
      sw->destroy();
    return out;
  }
  std::string attr(const char* name) const { return str(target->getAttrString(name)); }

  CParamBridge* a = nullptr;
  CParamBridge* b = nullptr;
  CObject* target = nullptr;
};

TEST_F(CStateSwitchTest, TheGrammarReadsEachFormOfACondition) {
  struct Row {
    const char* condition;
    const char* parsed;
  };
  const Row rows[] = {
      {"ui.a=1", "ui.a[0]=1"},
      {"ui.a==1", "ui.a[0]=1"},
      {"ui.a = 1", "ui.a[0]=1"},
      {"ui.a!=1", "ui.a[0]!=1"},
      {"ui.a=!1", "ui.a[0]!=1"},
      {"ui.a!=!1", "ui.a[0]!=1"},
      {"ui.a=1 2 3", "ui.a[0]=1 2 3"},
      {"ui.a[2]=0", "ui.a[2]=0"},
      {"ui.a[x]=0", "ui.a[0]=0"},
      {"ui.a[1=0", "Unable to find object 'ui.a[1' ('ui.a[1') at ui.sw."},
      {"ui.a=1|", "ui.a[0]=1"},
      {"ui.a=1&", "ui.a[0]=1"},
      {"ui.a=1 | ui.b!=0 & ui.a[1]=2", "ui.a[0]=1 | ui.b[0]!=0 & ui.a[1]=2"},
      {"ui.a=0x10 #10 $10 -0x10 -7", "ui.a[0]=16 16 16 -16 -7"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(parsed(row.condition), row.parsed) << row.condition;
}

TEST_F(CStateSwitchTest, TheDefaultBridgeStandsForAMissingSource) {
  for (const char* condition : {"1", "=1", "1="})
    EXPECT_EQ(parsed(condition, {{"bridge", "ui.b"}}), "ui.b[0]=1") << condition;
  for (const char* condition : {"1", "=1", "1="})
    EXPECT_THAT(parseError(condition), HasSubstr("Default bridge name is not set.")) << condition;
}

TEST_F(CStateSwitchTest, BadConditionsAreClearErrors) {
  struct Row {
    const char* condition;
    const char* message;
  };
  const Row rows[] = {
      {"ui.a=1 !2", "The '!' sign is only allowed before the list of values: '1 !2'"},
      {"|", "Condition group list cannot be empty: '|'"},
      {"||", "Condition group list cannot be empty: '||'"},
      {"&", "Condition list cannot be empty: '&'"},
      {"ui.a=1.5", "Invalid integer value '1.5'"},
      {"ui.a=+1", "Invalid integer value '+1'"},
      {"ui.a=1e2", "Invalid integer value '1e2'"},
      {"ui.a=0x", "Invalid integer value '0x'"},
      {"ui.a=", "Default bridge name is not set."},
      {"ui.a=!", "Value list cannot be empty: 'ui.a=!'"},
      {"ui.a=1=2", "Invalid 'if' attribute syntax."},
      {"ui.nothing=1", "ui.nothing"},
  };
  for (const Row& row : rows)
    EXPECT_THAT(parseError(row.condition), HasSubstr(row.message)) << row.condition;
}

TEST_F(CStateSwitchTest, StateDataNeedAttributesOrATagAndNoReservedNames) {
  struct Row {
    Attrs state;
    const char* message;
  };
  const std::vector<Row> rows = {
      {{{"if", "ui.a=1"}}, "Both state-attrs and state-tag are empty in ui.sw.state0"},
      {{{"state-attrs", "x if"}}, "Reserved attribute name specified in state-attrs in ui.sw.state0"},
      {{{"state-attrs", "state-target"}}, "Reserved attribute name"},
      {{{"state-attrs", "full-name"}}, "Reserved attribute name"},
  };
  for (const Row& row : rows) {
    CStateSwitch* sw = nullptr;
    EXPECT_THAT(takeMessage(makeSwitch(sw, {}, {row.state})), HasSubstr(row.message));
    if (sw != nullptr)
      sw->destroy();
  }
}

TEST_F(CStateSwitchTest, ValuesAreRoundedHalfAwayFromZero) {
  struct Row {
    double value;
    const char* condition;
  };
  const Row rows[] = {{2.5, "ui.a=3"}, {-2.5, "ui.a=-3"}, {2.4999, "ui.a=2"}, {1.0, "ui.a!=5 2"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.condition);
    set(a, 5.0);
    CStateSwitch* sw = makeSwitch({}, {{{"if", row.condition}, {"state-attrs", "v"}, {"v", "on"},
                                        {"state-target", "ui.t"}},
                                       {{"state-attrs", "v"}, {"v", "off"}, {"state-target", "ui.t"}}});
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(attr("v"), "off");
    set(a, row.value);
    EXPECT_EQ(attr("v"), "on");
    sw->destroy();
  }
}

TEST_F(CStateSwitchTest, AnIndexReadsAnElementAfterTheParametersOwn) {
  makeSwitch({}, {{{"if", "ui.a[2]=7"}, {"state-attrs", "v"}, {"v", "on"}, {"state-target", "ui.t"}},
                  {{"state-attrs", "v"}, {"v", "off"}, {"state-target", "ui.t"}}});
  set(a, 7.0, 0);
  EXPECT_EQ(attr("v"), "off");
  set(a, 7.0, 2);
  EXPECT_EQ(attr("v"), "on");
}

TEST_F(CStateSwitchTest, EveryHoldingStateAppliesInOrderAndOtherwiseTheMergedDefaults) {
  makeSwitch({}, {{{"if", "ui.a=1"}, {"state-attrs", "color size"}, {"color", "red"}, {"size", "1"},
                   {"state-target", "ui.t"}},
                  {{"if", "ui.b=1"}, {"state-attrs", "color"}, {"color", "blue"}, {"state-target", "ui.t"}},
                  {{"state-attrs", "color size"}, {"color", "grey"}, {"size", "0"}, {"state-target", "ui.t"}},
                  {{"state-attrs", "size"}, {"size", "9"}, {"state-target", "ui.t"}}});
  EXPECT_EQ(attr("color"), "grey");
  EXPECT_EQ(attr("size"), "9");
  set(a, 1.0);
  EXPECT_EQ(attr("color"), "red");
  EXPECT_EQ(attr("size"), "1");
  set(b, 1.0);
  EXPECT_EQ(attr("color"), "blue");
  EXPECT_EQ(attr("size"), "1");
  set(a, 0.0);
  set(b, 0.0);
  EXPECT_EQ(attr("color"), "grey");
}

TEST_F(CStateSwitchTest, AStateAttributeThatTheStateLacksAppliesAsEmptyText) {
  ASSERT_EQ(takeMessage(target->setAttrString(CString("is-disabled"), CString("true"), true)), "");
  makeSwitch({}, {{{"if", "ui.a=1"}, {"state-attrs", "is-disabled"}, {"is-disabled", "true"},
                   {"state-target", "ui.t"}},
                  {{"state-attrs", "is-disabled"}, {"state-target", "ui.t"}}});
  CAttrValue* value = target->getAttributes().findValue("is-disabled");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->kind(), CAttrValue::kText);
  EXPECT_EQ(attr("is-disabled"), "");
  set(a, 1.0);
  EXPECT_EQ(attr("is-disabled"), "true");
}

TEST_F(CStateSwitchTest, AConditionWithoutAnInterfaceParameterIsSkipped) {
  CStateSwitch* sw = makeSwitch({}, {{{"if", "ui.a=1"}, {"state-attrs", "v"}, {"v", "on"}, {"state-target", "ui.t"}},
                                     {{"state-attrs", "v"}, {"v", "off"}, {"state-target", "ui.t"}}});
  EXPECT_EQ(attr("v"), "off");
  CUIParam* param = sw->findParam(CString("ui.a"));
  ASSERT_NE(param, nullptr);
  param->destroy();
  EXPECT_EQ(sw->findParam(CString("ui.a")), nullptr);
  CLogCapture log;
  // A group made only of skipped conditions holds.
  ASSERT_EQ(takeMessage(sw->updateStates(true)), "");
  EXPECT_EQ(attr("v"), "on");
  EXPECT_THAT(log.text(), HasSubstr("No UIParam for ui.a // ui.sw"));
}

TEST_F(CStateSwitchTest, AStateTagRecreatesTheTargetsOnlyWhenItChanges) {
  // The two looks differ in the tag they make.
  ui->addRuntimeTemplate(make(ui, "core:object", "look-a", {}), CString("core:object"));
  ui->addRuntimeTemplate(make(ui, "core:object", "look-b", {}), CString("ui:state-data"));
  CObject* holder = make(ui, "core:object", "holder", {});
  make(holder, "core:object", "face", {});
  CStateSwitch* sw = makeSwitch({{"target", "ui.holder.face"}},
                                {{{"if", "ui.a=1"}, {"state-tag", "look-b"}},
                                 {{"if", "ui.b=1"}, {"state-tag", "look-b"}},
                                 {{"state-tag", "look-a"}}});
  CObject* face = holder->findChild(CString("face"));
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(str(face->getTag()), "core:object");
  EXPECT_EQ(str(sw->getCurrentTag()), "look-a");
  set(a, 1.0);
  face = holder->findChild(CString("face"));
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(str(face->getTag()), "ui:state-data");
  const uint64_t serial = face->getSerial();
  // Both states hold now; the tag is the same, nothing is re-created.
  set(b, 1.0);
  ASSERT_NE(holder->findChild(CString("face")), nullptr);
  EXPECT_EQ(holder->findChild(CString("face"))->getSerial(), serial);
}

TEST_F(CStateSwitchTest, ATagSwitchRefusesTheSwitchAndWhatHoldsIt) {
  ui->addRuntimeTemplate(make(ui, "core:object", "look-b", {{"look", "b"}}), CString("core:object"));
  for (const char* path : {"^", "ui.sw", "."}) {
    SCOPED_TRACE(path);
    CStateSwitch* sw = nullptr;
    EXPECT_THAT(takeMessage(makeSwitch(sw, {{"target", path}}, {{{"state-tag", "look-b"}}})),
                HasSubstr("A state tag cannot re-create the switch or an object that holds it"));
    ASSERT_NE(ui->findChild(CString("sw")), nullptr);
    ui->findChild(CString("sw"))->destroy();
  }
}

TEST_F(CStateSwitchTest, AMissingStateTargetFailsWhenApplied) {
  CStateSwitch* sw = nullptr;
  EXPECT_THAT(takeMessage(makeSwitch(sw, {}, {{{"state-attrs", "v"}, {"v", "x"}, {"state-target", "ui.nowhere"}}})),
              HasSubstr("ui.nowhere"));
}

} // namespace
} // namespace orv::test

// A min/max range from its attributes or from interface parameters.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIParamTestSupport.h"

namespace orv::test {
namespace {

using testing::ElementsAre;

class CMinMaxTest : public CUIParamFixture {
protected:
  CMinMax* range(const char* name, const std::vector<std::pair<std::string, std::string>>& attrs) {
    auto* m = static_cast<CMinMax*>(make(ui, "ui:min-max", name, attrs));
    recorder->follow(m, "min-max-update");
    return m;
  }
  CParamBridge* informed(const char* name, double lo, double hi, double value) {
    CParamBridge* b = bridge(name, "plugin.x");
    CParamFixture desc;
    desc.min = lo;
    desc.max = hi;
    desc.defaults = {value};
    desc.groups = {{value}};
    inform(b, desc);
    return b;
  }
};

TEST_F(CMinMaxTest, AttributesAnnounceOnlyChanges) {
  CMinMax* m = range("meter-min-max-out", {{"is-log", "false"}, {"scale-power", "1.0"}, {"min", "-60"}, {"max", "6"}});
  EXPECT_DOUBLE_EQ(m->minValue, -60.0);
  EXPECT_DOUBLE_EQ(m->maxValue, 6.0);
  EXPECT_DOUBLE_EQ(m->scalePower, 1.0);
  EXPECT_FALSE(m->isLog);
  ASSERT_EQ(takeMessage(m->setAttrString(CString("min"), CString("-60"), true)), "");
  EXPECT_THAT(recorder->events, ElementsAre());
  ASSERT_EQ(takeMessage(m->setAttrString(CString("scale-power"), CString("2"), true)), "");
  ASSERT_EQ(takeMessage(m->setAttrString(CString("max"), CString("abc"), true)), "");
  EXPECT_THAT(recorder->events, ElementsAre("min-max-update", "min-max-update"));
  EXPECT_DOUBLE_EQ(m->maxValue, 0.0);
}

TEST_F(CMinMaxTest, TwoParametersGiveTheRangeAndAnInactiveOneZeroes) {
  CParamBridge* lo = informed("lo-bridge", -100.0, 0.0, -40.0);
  informed("hi-bridge", 0.0, 20.0, 12.0);
  CMinMax* m = range("m", {});
  make(m, "ui:ui-param", "ui-param-min", {{"bridge", "ui.lo-bridge"}});
  make(m, "ui:ui-param", "ui-param-max", {{"bridge", "ui.hi-bridge"}});
  EXPECT_DOUBLE_EQ(m->minValue, -40.0);
  EXPECT_DOUBLE_EQ(m->maxValue, 12.0);
  recorder->events.clear();
  forget(lo);
  EXPECT_FALSE(m->minParam->updateActive());
  EXPECT_DOUBLE_EQ(m->minValue, 0.0);
  EXPECT_DOUBLE_EQ(m->maxValue, 0.0);
  CParamFixture desc;
  desc.min = -100.0;
  desc.max = 0.0;
  desc.defaults = {-40.0};
  desc.groups = {{-30.0}};
  inform(lo, desc);
  EXPECT_DOUBLE_EQ(m->minValue, -30.0);
  EXPECT_DOUBLE_EQ(m->maxValue, 12.0);
  EXPECT_GE(recorder->events.size(), 2u);
}

TEST_F(CMinMaxTest, OneEndAloneNeverMovesTheRange) {
  CParamBridge* lo = informed("lo-bridge", -100.0, 0.0, -40.0);
  CMinMax* m = range("m", {{"min", "-60"}, {"max", "6"}});
  make(m, "ui:ui-param", "ui-param-min", {{"bridge", "ui.lo-bridge"}});
  make(m, "ui:ui-param", "other", {{"bridge", "ui.lo-bridge"}});
  update(lo, 0, 0, {-20.0}, false);
  EXPECT_DOUBLE_EQ(m->minValue, -60.0);
  EXPECT_DOUBLE_EQ(m->maxValue, 6.0);
  EXPECT_EQ(m->maxParam, nullptr);
}

TEST_F(CMinMaxTest, ARangeParameterGivesTheDisplayedEnds) {
  CParamBridge* wet = bridge("wetgain-bridge", "plugin.wetgain");
  CParamFixture desc;
  desc.visualName = "Wet gain";
  desc.singleGroup = true;
  desc.min = -30.0;
  desc.max = 12.0;
  desc.defaults = {0.0};
  desc.groups = {{0.0}};
  inform(wet, desc);
  CMinMax* m = range("m", {});
  make(m, "ui:ui-param", "ui-param-param-min-max", {{"bridge", "ui.wetgain-bridge"}});
  EXPECT_DOUBLE_EQ(m->minValue, -30.0);
  EXPECT_DOUBLE_EQ(m->maxValue, 12.0);
}

} // namespace
} // namespace orv::test

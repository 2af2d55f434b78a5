#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Audio/CAudioParamInfo.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CString.h"

using namespace orv;
using namespace orv::test;

namespace {

void setSwitches(CAudioParamInfo& info, const std::vector<double>& values, const std::vector<const char*>& names) {
  for (double v : values)
    info.switchValues.add(v);
  for (const char* n : names)
    info.switchNames.add(n);
}

} // namespace

TEST(CAudioParamInfoTest, OnlyTheFirstSwitchMatches) {
  CAudioParamInfo info;
  setSwitches(info, {0, 1}, {"Off", "Max"});
  struct NameCase {
    const char* text;
    bool found;
  };
  for (const NameCase& c : std::vector<NameCase>{{"Off", true}, {"Max", false}, {"off", false}, {"Off ", false}, {"", false}}) {
    SCOPED_TRACE(c.text);
    double value = -7;
    EXPECT_EQ(info.findSwitchValue(c.text, value), c.found);
    EXPECT_EQ(value, c.found ? 0.0 : -7.0);
  }
  CString name = "unchanged";
  EXPECT_FALSE(info.findSwitchName(1.0, name));
  EXPECT_EQ(narrow(name), "unchanged");
  EXPECT_TRUE(info.findSwitchName(0.0, name));
  EXPECT_EQ(narrow(name), "Off");
}

TEST(CAudioParamInfoTest, SwitchNameTolerance) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double switchValue, value;
    bool found;
  };
  const std::vector<Case> cases = {
      {100, 100.4, true},  {100, 99.6, true},     {100, 100.5, false},     {100, 100.6, false},   {100, 99.4, false},
      {-100, -100.004, true}, {-100, -100.4, false}, {-100, -99.996, true},
      {0, 0.004, true},    {0, -0.004, true},     {0, 0.006, false},     {100, nan, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.switchValue << " / " << c.value);
    CAudioParamInfo info;
    setSwitches(info, {c.switchValue}, {"Sw"});
    CString name;
    EXPECT_EQ(info.findSwitchName(c.value, name), c.found);
    EXPECT_EQ(narrow(name), c.found ? "Sw" : "");
  }
}

TEST(CAudioParamInfoTest, NoSwitchesOrMissingNames) {
  CAudioParamInfo none;
  double v = 0;
  CString name;
  EXPECT_FALSE(none.findSwitchValue("", v));
  EXPECT_FALSE(none.findSwitchName(0, name));

  // A switch without a name has the empty name.
  CAudioParamInfo unnamed;
  unnamed.switchValues.add(5);
  EXPECT_TRUE(unnamed.findSwitchName(5, name));
  EXPECT_TRUE(name.isEmpty());
  EXPECT_TRUE(unnamed.findSwitchValue("", v));
  EXPECT_EQ(v, 5);
}

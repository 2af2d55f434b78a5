// Controls with declared slots: activity, the view's disabled flag and the
// reports per slot.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIParamTestSupport.h"

namespace orv::test {
namespace {

using testing::ElementsAre;

class CUIParamUpdateHandlerTest : public CUIParamFixture {
protected:
  void SetUp() override {
    CUIParamFixture::SetUp();
    delay = bridge("delay-bridge", "plugin.delay");
    inform(delay, CParamFixture());
  }
  CSlotViewControl* view(const char* name, const std::vector<std::pair<std::string, std::string>>& attrs) {
    return static_cast<CSlotViewControl*>(make(ui, "test:slot-view", name, attrs));
  }
  CUIParam* param(CObject* parent, const char* name) {
    return static_cast<CUIParam*>(make(parent, "ui:ui-param", name, {{"bridge", "ui.delay-bridge"}}));
  }
  CParamBridge* delay = nullptr;
};

TEST_F(CUIParamUpdateHandlerTest, RequiredSlotsDecideActivityAndTheDisabledFlag) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> attrs;
    bool withParam;
    bool active;
    bool disabled;
  } cases[] = {
      {"missing required slot", {{"slots", ".p"}}, false, false, true},
      {"missing but absent allowed", {{"slots", ".p"}, {"absent-allowed", "true"}}, false, true, false},
      {"bound and active", {{"slots", ".p"}}, true, true, false},
      {"the data set's is-disabled", {{"slots", ".p"}, {"is-disabled", "true"}}, true, true, true},
      {"only an optional slot", {{"slots", "?.p"}}, false, true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "v" + std::to_string(n++);
    CSlotViewControl* v = view(name.c_str(), c.attrs);
    if (c.withParam)
      param(v, "p");
    EXPECT_EQ(v->isUIParamActive(), c.active) << c.what;
    EXPECT_EQ(v->isDisabled(), c.disabled) << c.what;
  }
}

TEST_F(CUIParamUpdateHandlerTest, OneParameterInTwoSlotsIsToldOnlyToTheLower) {
  CSlotViewControl* v = view("v", {{"slots", ".q .p .p"}, {"absent-allowed", "true"}});
  param(v, "p");
  EXPECT_EQ(v->getSlotParam(1), v->findChild(CString("p")));
  EXPECT_EQ(v->getSlotParam(2), nullptr);
  v->calls.clear();
  update(delay, 0, 0, {1.5}, false);
  EXPECT_THAT(v->calls, ElementsAre("slot 1"));
}

TEST_F(CUIParamUpdateHandlerTest, ADeactivatedSlotIsReportedOnceAndThenSilentUntilActiveAgain) {
  CSlotViewControl* v = view("v", {{"slots", ".p"}});
  CUIParam* p = param(v, "p");
  v->calls.clear();
  forget(delay);
  EXPECT_FALSE(p->updateActive());
  ASSERT_EQ(takeMessage(p->setAttrInt(CString("element"), 1, true)), "");
  ASSERT_EQ(takeMessage(p->setAttrInt(CString("element"), 0, true)), "");
  EXPECT_THAT(v->calls, ElementsAre("activity 0"));
  EXPECT_TRUE(v->isDisabled());
  v->calls.clear();
  inform(delay, CParamFixture());
  EXPECT_THAT(v->calls, ElementsAre("activity 1", "slot 0", "slot 0"));
  EXPECT_FALSE(v->isDisabled());
}

TEST_F(CUIParamUpdateHandlerTest, WithoutSlotsEveryReportReachesTheControl) {
  CRecordingControl* c = control("c", {{"bridge", "ui.delay-bridge"}});
  forget(delay);
  CAttrMap data;
  data.entry(CString("group")).setInt(0);
  ASSERT_EQ(takeMessage(paramOf(c)->onParamChange(data)), "");
  EXPECT_THAT(c->calls, ElementsAre("registered ui-param", "activated ui-param", "values ui-param 0 0",
                                    "deactivated ui-param", "values ui-param 0 0"));
}

} // namespace
} // namespace orv::test

// A converter copies its interface parameter's stored value into another
// object's attribute.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIParamTestSupport.h"

namespace orv::test {
namespace {

class CUIParamConverterTest : public CUIParamFixture {
protected:
  void SetUp() override {
    CUIParamFixture::SetUp();
    b = bridge("show-bridge", "plugin.show");
    CParamFixture desc;
    desc.min = -2.0;
    desc.max = 2.0;
    desc.defaults = {0.0};
    desc.groups = {{0.0, 0.0, 0.0, 0.0}};
    inform(b, desc);
    target = make(ui, "core:object", "list", {});
  }
  CObject* converter(const char* name, const std::vector<std::pair<std::string, std::string>>& attrs) {
    std::vector<std::pair<std::string, std::string>> all = {{"target", "ui.list"}, {"attr", name}};
    all.insert(all.end(), attrs.begin(), attrs.end());
    CObject* c = make(ui, "ui:ui-param-converter", name, all);
    make(c, "ui:ui-param", "ui-param", {{"bridge", "ui.show-bridge"}});
    return c;
  }
  CParamBridge* b = nullptr;
  CObject* target = nullptr;
};

TEST_F(CUIParamConverterTest, WritesTheValueAsTheModeSays) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> attrs;
    double value;
    std::string written;
  } cases[] = {
      {{{"is-integer", "true"}, {"incr", "0"}}, 1.5, "2"},
      {{{"is-integer", "true"}, {"incr", "0"}}, -0.5, "-1"},
      {{{"is-integer", "true"}, {"incr", "0"}, {"is-ignore-negative", "true"}}, -0.5, "untouched"},
      {{{"is-integer", "true"}, {"incr", "1"}, {"is-ignore-negative", "true"}}, -0.5, "0"},
      {{{"incr", "0.25"}}, 1.0, "1.2500"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string attr = "a" + std::to_string(n++);
    converter(attr.c_str(), c.attrs);
    ASSERT_EQ(takeMessage(target->setAttrString(CString(attr.c_str()), CString("untouched"), true)), "");
    update(b, 0, 0, {c.value}, false);
    EXPECT_EQ(str(target->getAttrString(attr.c_str())), c.written) << attr;
  }
}

TEST_F(CUIParamConverterTest, AReportForAnElementCopiesThatElement) {
  converter("a", {});
  update(b, 0, 3, {1.75}, false);
  EXPECT_EQ(str(target->getAttrString("a")), "1.7500");
  update(b, 0, 0, {0.5}, false);
  EXPECT_EQ(str(target->getAttrString("a")), "0.5000");
}

TEST_F(CUIParamConverterTest, AMissingTargetIsAnError) {
  CObject* c = make(ui, "ui:ui-param-converter", "c", {{"target", "ui.nothing"}, {"attr", "x"}});
  EXPECT_THAT(makeFails(c, "ui:ui-param", "ui-param", {{"bridge", "ui.show-bridge"}}),
              testing::HasSubstr("refers to a non-existent object 'ui.nothing'"));
}

} // namespace
} // namespace orv::test

// The group controller: a copy from another group and a reset of the
// current one, each as one undo entry over every bridge of its set.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UI/Controls/CParamGroupController.h"
#include "UI/UIParamTestSupport.h"

namespace orv::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class CParamGroupControllerTest : public CUIParamFixture {
protected:
  void SetUp() override {
    CUIParamFixture::SetUp();
    tag("ui:param-group-controller", &CParamGroupController::create, &CParamGroupController::registerEvents);
    selector = static_cast<CParamGroupSelector*>(make(
        ui, "ui:param-group-selector", "groupsel", {{"group-index", "0"}, {"interface-client", "ui.interface-client"}}));
    for (const char* name : {"delay-bridge", "gain-bridge"}) {
      CParamBridge* b = bridge(name, "plugin.x");
      CParamFixture desc;
      desc.groups = {{0.5}, {1.5}};
      inform(b, desc);
    }
    take();
  }
  // A controller over the named bridges (items by "bridge").
  CParamGroupController* controller(const char* name, const char* title, const std::vector<const char*>& bridges) {
    CObject* made = nullptr;
    EXPECT_EQ(takeMessage(ui->addChild(made, CString("ui:param-group-controller"), CString(name), false)), "");
    for (const char* b : bridges)
      make(made, "core:object", b, {{"bridge", std::string("ui.") + b}});
    EXPECT_EQ(takeMessage(initChild(made, std::vector<std::pair<std::string, std::string>>{
                                              {"title", title},
                                              {"group-selector", "ui.groupsel"},
                                              {"interface-client", "ui.interface-client"}})),
              "");
    return static_cast<CParamGroupController*>(made);
  }
  std::vector<std::string> copyFrom(CParamGroupController* c, const char* text) {
    CAttrMap data;
    data.setFromString(CString("text"), CString(text));
    EXPECT_EQ(takeMessage(c->runEvent(CString("copy-group-from"), data)), "");
    return undoLines();
  }
  // The undo messages sent, and how many changes they framed.
  std::vector<std::string> undoLines() {
    std::vector<std::string> out;
    int changes = 0;
    for (const std::string& line : take()) {
      if (line.rfind("change-param", 0) == 0 || line.rfind("reset-param", 0) == 0)
        ++changes;
      else if (line.rfind("create-undo-data", 0) == 0 || line.rfind("submit-undo-data", 0) == 0)
        out.push_back(line);
    }
    if (changes > 0)
      out.push_back(std::to_string(changes) + " changes");
    return out;
  }

  CParamGroupSelector* selector = nullptr;
};

TEST_F(CParamGroupControllerTest, ACopyFromAnotherGroupIsOneEntry) {
  struct Row {
    const char* text;
    bool copies;
  };
  // Groups are named by number here: 2 groups, group 0 current.
  const Row rows[] = {
      {";1", false}, {";2", true}, {"2", true}, {"x", false}, {"0", false}, {";9", false}, {";3", false}, {"", false},
  };
  CParamGroupController* c = controller("pgc", "", {"delay-bridge", "gain-bridge"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::vector<std::string> lines = copyFrom(c, row.text);
    if (!row.copies) {
      EXPECT_THAT(lines, IsEmpty());
      continue;
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], testing::StartsWith("create-undo-data"));
    EXPECT_THAT(lines[0], testing::HasSubstr("'Group 2 to 1 copy'"));
    EXPECT_THAT(lines[1], testing::StartsWith("submit-undo-data"));
    EXPECT_EQ(lines[2], "2 changes");
  }
}

TEST_F(CParamGroupControllerTest, TheTitleNamesTheSetInTheCaptions) {
  CParamGroupController* c = controller("uicolor", "UI color", {"delay-bridge"});
  std::vector<std::string> lines = copyFrom(c, ";2");
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines[0], testing::HasSubstr("'Group 2 to 1 copy (UI color)'"));
  ASSERT_EQ(takeMessage(c->runEvent(CString("reset-group"))), "");
  lines = undoLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines[0], testing::HasSubstr("'UI color (1) reset'"));
  CParamGroupController* plain = controller("plain", "", {"delay-bridge", "gain-bridge"});
  ASSERT_EQ(takeMessage(plain->runEvent(CString("reset-group"))), "");
  lines = undoLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0], testing::HasSubstr("'Group 1 reset'"));
  EXPECT_EQ(lines[2], "2 changes");
}

TEST_F(CParamGroupControllerTest, WithNoBridgeResolvingTheEntryIsStillMadeAndSubmitted) {
  CParamGroupController* c = controller("pgc", "", {"missing-bridge"});
  const std::vector<std::string> lines = copyFrom(c, ";2");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], testing::StartsWith("create-undo-data"));
  EXPECT_THAT(lines[1], testing::StartsWith("submit-undo-data"));
}

TEST_F(CParamGroupControllerTest, AnObjectItemTakesTheOtherControllersBridges) {
  controller("base", "", {"delay-bridge", "gain-bridge"});
  CObject* made = nullptr;
  ASSERT_EQ(takeMessage(ui->addChild(made, CString("ui:param-group-controller"), CString("joined"), false)), "");
  make(made, "core:object", "all", {{"object", "ui.base"}});
  make(made, "core:object", "nothing", {{"object", "ui.groupsel"}});
  make(made, "core:object", "other", {});
  ASSERT_EQ(takeMessage(initChild(made, std::vector<std::pair<std::string, std::string>>{
                                            {"group-selector", "ui.groupsel"},
                                            {"interface-client", "ui.interface-client"}})),
            "");
  auto* joined = static_cast<CParamGroupController*>(made);
  EXPECT_EQ(joined->getBridgeCount(), 2);
  const std::vector<std::string> lines = copyFrom(joined, ";2");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "2 changes");
}

} // namespace
} // namespace orv::test

// The current group of a group selector: from its index or its group
// parameter, narrowed by a list of active groups.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/CLogCapture.h"
#include "UIParamTestSupport.h"

namespace orv::test {
namespace {

using testing::ElementsAre;

class CParamGroupSelectorTest : public CUIParamFixture {
protected:
  CParamGroupSelector* selector(const char* name, const char* index, const char* list = "") {
    return static_cast<CParamGroupSelector*>(make(ui, "ui:param-group-selector", name,
                                                  {{"group-index", index},
                                                   {"interface-client", "ui.interface-client"},
                                                   {"active-groups-list", list}}));
  }
  CValueList* list(const char* name, const std::vector<const char*>& entries) {
    auto* l = static_cast<CValueList*>(make(ui, "ui:value-list-manual", name, {}));
    CStringArray texts;
    for (const char* e : entries)
      texts.add(CString(e));
    EXPECT_EQ(takeMessage(l->setValues(texts)), "");
    return l;
  }
  static std::vector<int32_t> groups(CParamGroupSelector* s) {
    CArray<int32_t> out;
    s->getActiveGroups(out);
    return std::vector<int32_t>(out.begin(), out.end());
  }
};

TEST_F(CParamGroupSelectorTest, TheIndexIsAnnouncedOncePerChange) {
  CParamGroupSelector* s = selector("groupsel", "1");
  EXPECT_EQ(s->getActiveGroup(), 1);
  EXPECT_EQ(s->getAnnouncedGroup(), 1);
  recorder->follow(s, "group-change");
  ASSERT_EQ(takeMessage(s->setAttrInt(CString("group-index"), 1, true)), "");
  ASSERT_EQ(takeMessage(s->setAttrInt(CString("group-index"), 0, true)), "");
  EXPECT_THAT(recorder->events, ElementsAre("group-change 0"));
}

TEST_F(CParamGroupSelectorTest, TheListNarrowsTheGroup) {
  struct Case {
    std::vector<const char*> entries;
    int32_t index;
    int32_t group;
    std::vector<int32_t> active;
  } cases[] = {
      {{"A;1", "B;2"}, 5, 0, {0, 1}},
      {{"A;1", "B;2"}, 1, 1, {0, 1}},
      {{"plain", "B;2"}, 1, 1, {0, 1}},
      {{"plain"}, 3, 0, {0}},
      {{"A;", "B;0", "C;x", "D;3"}, 1, 2, {2}},
      {{"A;", "B;0"}, 4, 0, {}},
      {{"A;2", "B;1", "C;2"}, 0, 0, {1, 0}},
      {{"A;2", "B;1"}, -3, -3, {1, 0}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "l" + std::to_string(n);
    const std::string sel = "s" + std::to_string(n++);
    list(name.c_str(), c.entries);
    CParamGroupSelector* s = selector(sel.c_str(), "0", ("ui." + name).c_str());
    ASSERT_EQ(takeMessage(s->setGroupIndex(c.index)), "");
    EXPECT_EQ(s->getActiveGroup(), c.group) << sel;
    EXPECT_EQ(groups(s), c.active) << sel;
  }
}

TEST_F(CParamGroupSelectorTest, EntriesSplitAtTheirLastSemicolon) {
  EXPECT_EQ(CParamGroupSelector::groupOfEntry(CString("[IMG=x;y] G-2;2")), 1);
  EXPECT_EQ(str(CParamGroupSelector::titleOfEntry(CString("[IMG=x;y] G-2;2"))), "[IMG=x;y] G-2");
  EXPECT_EQ(str(CParamGroupSelector::titleOfEntry(CString("plain"))), "plain");
}

TEST_F(CParamGroupSelectorTest, AListThatChangesIsAnnounced) {
  CValueList* l = list("groups", {"A;1", "B;2"});
  CParamGroupSelector* s = selector("groupsel", "1", "ui.groups");
  recorder->follow(s, "group-change");
  CStringArray one;
  one.add(CString("A;1"));
  ASSERT_EQ(takeMessage(l->setValues(one)), "");
  EXPECT_THAT(recorder->events, ElementsAre("group-change 0"));
}

TEST_F(CParamGroupSelectorTest, OnlyAPathThatNamesNothingLogs) {
  CLogCapture log;
  CParamGroupSelector* quiet = selector("quiet", "0");
  EXPECT_EQ(log.count(), 0u) << log.text();
  EXPECT_THAT(groups(quiet), ElementsAre());
  CParamGroupSelector* lost = selector("lost", "0", "ui.nothing");
  const size_t logged = log.count();
  EXPECT_GT(logged, 0u);
  EXPECT_EQ(lost->getActiveGroup(), 0);
  EXPECT_THAT(groups(lost), ElementsAre());
  EXPECT_EQ(log.count(), logged) << log.text();
}

TEST_F(CParamGroupSelectorTest, WithAGroupParameterTheIndexGoesThroughIt) {
  CParamBridge* b = bridge("groupsel-bridge", "plugin.groupsel");
  CParamFixture desc;
  desc.visualName = "Group";
  desc.singleGroup = true;
  desc.min = 0.0;
  desc.max = 7.0;
  desc.defaults = {0.0};
  desc.groups = {{0.0}};
  inform(b, desc);
  CParamGroupSelector* s = selector("groupsel", "0");
  make(s, "ui:ui-param", "ui-param-group", {{"bridge", "ui.groupsel-bridge"}});
  ASSERT_TRUE(s->isUIParamActive());
  recorder->follow(s, "group-change");
  take();
  ASSERT_EQ(takeMessage(s->setAttrInt(CString("group-index"), 1, true)), "");
  EXPECT_THAT(take(), ElementsAre("change-param 1 -1 g0 s0 n1 1"));
  EXPECT_EQ(s->getGroupIndex(), 0);
  EXPECT_EQ(s->getActiveGroup(), 1);
  EXPECT_THAT(recorder->events, ElementsAre("group-change 1"));
  // The audio side moves it on its own.
  update(b, 0, 0, {2.0}, false);
  EXPECT_THAT(recorder->events, ElementsAre("group-change 1", "group-change 2"));
}

} // namespace
} // namespace orv::test

// The control array: children made from a template, one per element of a
// parameter, with the list position and title each shows, its popup
// choices, right-button toggles and the disabled titles.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/CMainLoop.h"
#include "UI/CControlArray.h"
#include "UI/CDynListObject.h"
#include "UI/CRecordingViewSink.h"
#include "UIParamTestSupport.h"

namespace orv::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// A dynamic list of fixed items, each with its value.
class CValueItems : public CDynListObject {
public:
  static CObject* create() { return new CValueItems(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }
  void getListItems(int32_t listId, CStringArray& out) override {
    for (int32_t i = 0; i < int32_t(items.size()); ++i) {
      out.add(CString(items[i].first.c_str()));
      setItemRecord(listId, i, items[i].second, false);
    }
  }
  std::vector<std::pair<std::string, int32_t>> items;
};

class CControlArrayTest : public CUIParamFixture {
protected:
  void SetUp() override {
    CUIParamFixture::SetUp();
    tag("ui:view", &CView::create, &CView::registerEvents);
    tag("ui:control-array", &CControlArray::create, &CControlArray::registerEvents);
    tag("test:value-items", &CValueItems::create, &CValueItems::registerEvents);
    CObject* made = nullptr;
    ASSERT_EQ(ui->addChild(made, CString("ui:view"), CString("win"), false), nullptr);
    window = static_cast<CView*>(made);
    window->setWindowSink(&sink);
    window->getArea().setRect(CViewRect{0, 0, 400, 300});
    ASSERT_EQ(takeMessage(initChild(window, Attrs{})), "");
    ui->addRuntimeTemplate(make(ui, "core:object", "item", {}), CString("ui:view"));
    ui->addRuntimeTemplate(make(ui, "core:object", "plain", {}), CString("core:object"));
    items = static_cast<CValueItems*>(make(ui, "test:value-items", "items", {}));
    items->items = {{"Off", 0}, {"Slow", 1}, {"Fast", 2}};
  }
  void TearDown() override {
    plat::CMainLoop::instance().runPending();
    CUIParamFixture::TearDown();
  }
  // A parameter of three elements (line 1 and line 2 alike).
  CParamBridge* param(double min, double max, std::vector<double> values, std::vector<double> defaults = {}) {
    CParamBridge* b = bridge("p-bridge", "plugin.x");
    CParamFixture desc;
    desc.min = min;
    desc.max = max;
    desc.defaults = defaults.empty() ? std::vector<double>(values.size(), min) : defaults;
    desc.groups = {values, values};
    inform(b, desc);
    take();
    return b;
  }
  // The array made as a data set makes it, with "ui-param-values" on
  // p-bridge when withValues.
  CError* makeArray(CControlArray*& out, Attrs attrs, bool withValues = true) {
    CObject* made = nullptr;
    out = nullptr;
    if (CError* err = window->addChild(made, CString("ui:control-array"), CString("array"), false))
      return err;
    out = static_cast<CControlArray*>(made);
    attrs.emplace_back("interface-client", "ui.interface-client");
    for (const auto& [a, v] : attrs)
      if (CError* err = made->setAttrStringFromDataSet(CString(a.c_str()), CString(v.c_str()), false))
        return err;
    if (CError* err = made->init())
      return err;
    if (withValues) {
      CObject* p = nullptr;
      if (CError* err = makeChild(made, "ui:ui-param", "ui-param-values", Attrs{{"bridge", "ui.p-bridge"}}, p))
        return err;
    }
    if (CError* err = made->postInit())
      return err;
    if (CError* err = made->initChilds())
      return err;
    made->setState(3);
    return made->runPendingAttrHandlers();
  }
  CControlArray* array(Attrs attrs, bool withValues = true) {
    CControlArray* a = nullptr;
    EXPECT_EQ(takeMessage(makeArray(a, std::move(attrs), withValues)), "");
    return a;
  }
  static std::string shown(CControlArray* a, int32_t i) {
    CView* o = a->getObject(i);
    return std::to_string(o->getAttrInt("object-value")) + " " + str(o->getAttrString("object-value-title")) +
           (o->isStateOn(CString("error")) ? " error" : "");
  }
  void choose(CControlArray* a, int32_t child, int32_t index) {
    CAttrMap data;
    data.entry(CString("source")).setText(a->getObject(child)->getFullName());
    data.entry(CString("index")).setInt(index);
    ASSERT_EQ(takeMessage(a->runEvent(CString("popup-result"), data)), "");
  }
  std::vector<std::string> changes() {
    std::vector<std::string> out;
    for (const std::string& line : take())
      if (line.rfind("change-param", 0) == 0)
        out.push_back(line.substr(line.find(" g")));
    return out;
  }

  CView* window = nullptr;
  CRecordingViewSink sink;
  CValueItems* items = nullptr;
};

TEST_F(CControlArrayTest, TheCountComesFromObjectCount) {
  CControlArray* none = array({{"object-tag", "item"}, {"object-count", "-1"}}, false);
  EXPECT_EQ(none->getObjectCount(), 0);
  none->destroy();
  CControlArray* a = array({{"object-tag", "item"}, {"object-count", "2"}}, false);
  ASSERT_EQ(a->getObjectCount(), 2);
  EXPECT_EQ(str(a->getObject(1)->getShortName()), "object1");
  EXPECT_EQ(a->getObject(1)->getAttrInt("object-index-incr"), 2);
  CView* first = a->getObject(0);
  ASSERT_EQ(takeMessage(a->setObjectCount(4)), "");
  ASSERT_EQ(a->getObjectCount(), 4);
  EXPECT_EQ(a->getObject(0), first);
  EXPECT_EQ(str(a->getObject(3)->getShortName()), "object3");
  // Shrinking hides at once and destroys later, through the event bridge.
  CView* kept[4] = {a->getObject(0), a->getObject(1), a->getObject(2), a->getObject(3)};
  ASSERT_EQ(takeMessage(a->setObjectCount(1)), "");
  EXPECT_EQ(a->getObjectCount(), 1);
  for (int i = 1; i < 4; ++i)
    EXPECT_TRUE(kept[i]->getAttrBool("is-hidden")) << i;
  EXPECT_NE(a->findChild(CString("object3")), nullptr);
  plat::CMainLoop::instance().runPending();
  EXPECT_EQ(a->findChild(CString("object1")), nullptr);
  EXPECT_EQ(a->findChild(CString("object3")), nullptr);
  EXPECT_EQ(a->findChild(CString("object0")), kept[0]);
}

TEST_F(CControlArrayTest, BadTemplatesAreErrors) {
  CControlArray* a = nullptr;
  EXPECT_THAT(takeMessage(makeArray(a, {{"object-count", "1"}}, false)), HasSubstr("Object tag not defined."));
  a->destroy();
  EXPECT_THAT(takeMessage(makeArray(a, {{"object-tag", "nowhere"}, {"object-count", "1"}}, false)),
              HasSubstr("Run-time template 'nowhere' does not exist."));
  a->destroy();
  EXPECT_THAT(takeMessage(makeArray(a, {{"object-tag", "plain"}, {"object-count", "1"}}, false)),
              HasSubstr("Object of invalid class created"));
}

TEST_F(CControlArrayTest, WithoutAListTheValueLessTheMinimumIsThePosition) {
  param(1.0, 5.0, {3.0, 1.0, 5.0});
  CControlArray* a = array({{"object-tag", "item"}, {"object-count", "3"}, {"unknown-value-char", "?"}});
  EXPECT_EQ(shown(a, 0), "2 ? error");
  EXPECT_EQ(shown(a, 1), "0 ? error");
  EXPECT_EQ(shown(a, 2), "4 ? error");
}

TEST_F(CControlArrayTest, AListWithIdsShowsAndWritesIdsFromTheMinimum) {
  items->items = {{"A", 5}, {"B", 7}, {"C", 9}};
  CParamBridge* b = param(1.0, 20.0, {8.0, 1.0, 1.0});
  CControlArray* a = array({{"object-tag", "item"}, {"object-count", "1"}, {"object-value-list", "ui.items"},
                            {"unknown-value-char", "?"}});
  // 8 - 1 = 7: the item "B".
  EXPECT_EQ(shown(a, 0), "1 B");
  choose(a, 0, 2);
  EXPECT_THAT(changes(), ElementsAre(" g0 s0 n1 10"));
  update(b, 0, 0, {10.0}, false);
  EXPECT_EQ(shown(a, 0), "2 C");
  // A value without an item, then a valid one again.
  update(b, 0, 0, {3.0}, false);
  EXPECT_EQ(shown(a, 0), "-1 ? error");
  update(b, 0, 0, {6.0}, false);
  EXPECT_EQ(shown(a, 0), "0 A");
}

TEST_F(CControlArrayTest, AChoiceIsOneEditOfTheChildsElement) {
  param(0.0, 2.0, {0.0, 1.0, 2.0});
  CControlArray* a = array({{"object-tag", "item"}, {"object-count", "3"}, {"object-value-list", "ui.items"}});
  EXPECT_EQ(shown(a, 0), "0 Off");
  EXPECT_EQ(shown(a, 1), "1 Slow");
  EXPECT_EQ(shown(a, 2), "2 Fast");
  // The array's own undo group holds an entry open from the start.
  EXPECT_THAT(take(), ElementsAre("create-undo-data 1 '' 0 -1"));
  choose(a, 1, 2);
  const std::vector<std::string> lines = take();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "create-undo-data 2 'Delay change (1)' 0 -1");
  EXPECT_THAT(lines[1], HasSubstr("change-param"));
  EXPECT_THAT(lines[1], HasSubstr(" g0 s1 n1 2"));
  EXPECT_EQ(lines[2], "submit-undo-data 2 ''");
}

TEST_F(CControlArrayTest, UniqueValuesClearTheOtherElementThatHadTheChoice) {
  param(0.0, 2.0, {0.0, 1.0, 2.0});
  CControlArray* a = array({{"object-tag", "item"}, {"object-count", "3"}, {"object-value-list", "ui.items"},
                            {"is-unique-values-only", "true"}});
  choose(a, 0, 2);
  EXPECT_THAT(changes(), ElementsAre(" g0 s0 n1 2", " g0 s2 n1 0"));
}

TEST_F(CControlArrayTest, WhileDisabledEveryTitleIsEmptyAndErrorStatesStay) {
  CParamBridge* b = param(0.0, 9.0, {1.0, 7.0, 0.0});
  CControlArray* a = array({{"object-tag", "item"}, {"object-count", "2"}, {"object-value-list", "ui.items"},
                            {"unknown-value-char", "?"}});
  EXPECT_EQ(shown(a, 0), "1 Slow");
  EXPECT_EQ(shown(a, 1), "-1 ? error");
  ASSERT_EQ(takeMessage(a->setAttrString(CString("is-disabled"), CString("true"), true)), "");
  EXPECT_EQ(shown(a, 0), "1 ");
  EXPECT_EQ(shown(a, 1), "-1  error");
  update(b, 0, 0, {2.0, 1.0}, false);
  EXPECT_EQ(shown(a, 0), "2 ");
  EXPECT_EQ(shown(a, 1), "1  error");
  ASSERT_EQ(takeMessage(a->setAttrString(CString("is-disabled"), CString("false"), true)), "");
  EXPECT_EQ(shown(a, 0), "2 Fast");
  EXPECT_EQ(shown(a, 1), "1 Slow");
}

TEST_F(CControlArrayTest, TheRightButtonTogglesBetweenTheDefaultAndTheLastChange) {
  CParamBridge* b = param(0.0, 2.0, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0});
  CControlArray* a = array({{"object-tag", "item"}, {"object-count", "1"}, {"object-value-list", "ui.items"}});
  CAttrMap data;
  data.entry(CString("object-index")).setInt(0);
  // At the default with nothing saved: it stays.
  ASSERT_EQ(takeMessage(a->runEvent(CString("toggle-default-value"), data)), "");
  EXPECT_THAT(changes(), ElementsAre(" g0 s0 n1 0"));
  update(b, 0, 0, {2.0}, false);
  ASSERT_EQ(takeMessage(a->runEvent(CString("toggle-default-value"), data)), "");
  EXPECT_THAT(changes(), ElementsAre(" g0 s0 n1 0"));
  update(b, 0, 0, {0.0}, false);
  ASSERT_EQ(takeMessage(a->runEvent(CString("toggle-default-value"), data)), "");
  EXPECT_THAT(changes(), ElementsAre(" g0 s0 n1 2"));
}

TEST_F(CControlArrayTest, SettingByAnUnknownStringOnlyRefreshes) {
  param(0.0, 2.0, {1.0, 0.0, 0.0});
  CControlArray* a = array({{"object-tag", "item"}, {"object-count", "1"}, {"object-value-list", "ui.items"},
                            {"is-attr-mode", "true"}});
  CAttrMap data;
  data.entry(CString("string")).setText(CString("Fast"));
  ASSERT_EQ(takeMessage(a->runEvent(CString("set-object-value-by-string"), data)), "");
  EXPECT_EQ(a->getAttrInt("object-value"), 2);
  ASSERT_EQ(takeMessage(a->updateObjectValues()), "");
  EXPECT_EQ(shown(a, 0), "2 Fast");
  data.entry(CString("string")).setText(CString("Medium"));
  ASSERT_EQ(takeMessage(a->runEvent(CString("set-object-value-by-string"), data)), "");
  EXPECT_EQ(a->getAttrInt("object-value"), 2);
  EXPECT_EQ(shown(a, 0), "2 Fast");
  EXPECT_THAT(changes(), ElementsAre());
}

} // namespace
} // namespace orv::test

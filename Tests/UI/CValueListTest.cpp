// The plain value list: its build from the manual items with the empty
// value, the limit and the separator, "values-changed" only on a change,
// "value-list-ready", the rebuilds on "update-values" and "max-capacity",
// a failed build, and the title helpers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"
#include "Core/CreatorTable.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CValueList.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using Lines = std::vector<std::string>;
using Attrs = test::CViewTestTree::Attrs;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("valuelist"));

// A value list whose built items are the test's; fails its build when asked.
class CBuiltList : public CValueList {
public:
  static CObject* create() { return new CBuiltList(); }
  CError* buildValues(CStringArray& out) override {
    if (fail)
      return ORV_ERROR(nullptr, getFullName(), "build failed");
    for (const std::string& item : built)
      out.add(CString(item.c_str()));
    return nullptr;
  }
  static std::vector<std::string> built;
  static bool fail;
};
std::vector<std::string> CBuiltList::built;
bool CBuiltList::fail = false;

const CreatorTable kRows[] = {
    {"test:built-list", &CBuiltList::create, &CValueList::registerEvents},
    {"ui:textview-p", &CObject::create, &CObject::registerEvents},
    {"ui:textview-br", &CObject::create, &CObject::registerEvents},
    {"content", &CObject::create, &CObject::registerEvents},
    {nullptr, nullptr, nullptr},
};

Lines lines(const CStringArray& a) {
  Lines out;
  for (int32_t i = 0; i < a.count(); ++i)
    out.push_back(str(*a[i]));
  return out;
}

class CValueListTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    ASSERT_EQ(CObject::registerCreators(kRows), nullptr);
    CBuiltList::built.clear();
    CBuiltList::fail = false;
    tree = std::make_unique<test::CViewTestTree>();
    probe = tree->add<test::CEventProbe>(tree->ui, "test:event-probe", "probe");
    ASSERT_NE(probe, nullptr);
    probe->listenObject(CString("ui.list"), CString("values-changed"), CString("ping"));
    probe->listenObject(CString("ui.list"), CString("value-list-ready"), CString("ping"));
  }
  void TearDown() override {
    tree.reset();
    test::CViewTestFixture::TearDown();
  }

  // "ui.list" of the tag and attributes, made as the loader makes it: the
  // attributes with handlers queued, init, postInit, the children, then
  // initChilds. A child is (tag, text): "ui:textview-p" takes the text as
  // its "content", other tags as their "value"; "item" is a "ui:textview-p"
  // holding one "content" child, as the data sets write manual items.
  struct Child {
    std::string tag;
    std::string text;
  };
  CValueList* make(const char* tag, const Attrs& attrs, const std::vector<Child>& children) {
    CObject* made = nullptr;
    EXPECT_EQ(errorLines(tree->ui->addChild(made, CString(tag), CString("list"), false)), Lines{});
    auto* list = dynamic_cast<CValueList*>(made);
    if (list == nullptr)
      return nullptr;
    for (const auto& [name, text] : attrs)
      EXPECT_EQ(errorLines(list->setAttrStringFromDataSet(CString(name.c_str()), CString(text.c_str()), false)), Lines{});
    EXPECT_EQ(errorLines(list->init()), Lines{});
    EXPECT_EQ(errorLines(list->postInit()), Lines{});
    for (size_t i = 0; i < children.size(); ++i)
      addChild(list, children[i], int(i));
    probe->lines.clear();
    EXPECT_EQ(errorLines(list->initChilds()), Lines{});
    return list;
  }
  CObject* addChild(CObject* parent, const Child& c, int index) {
    const bool item = c.tag == "item";
    const std::string name = "c" + std::to_string(index);
    const Attrs attrs = c.tag == "ui:textview-p" ? Attrs{{"content", c.text}} : item ? Attrs{} : Attrs{{"value", c.text}};
    CObject* child = tree->addObject(parent, item ? "ui:textview-p" : c.tag.c_str(), name.c_str(), attrs);
    EXPECT_NE(child, nullptr) << c.tag;
    if (child != nullptr && item) {
      EXPECT_NE(tree->addObject(child, "content", "v", {{"value", c.text}}), nullptr);
    }
    return child;
  }
  static std::vector<Child> items(const Lines& texts) {
    std::vector<Child> out;
    for (const std::string& t : texts)
      out.push_back({"item", t});
    return out;
  }
  // The events the list sent since the last call.
  Lines heard() {
    Lines out;
    for (const std::string& l : probe->lines)
      out.push_back(l.substr(l.find('=') + 1, l.find(' ', l.find('=')) - l.find('=') - 1));
    probe->lines.clear();
    return out;
  }
  void run(CValueList* list, const char* event) { EXPECT_EQ(errorLines(list->runEvent(CString(event))), Lines{}); }
  void set(CValueList* list, const char* name, const char* text) {
    EXPECT_EQ(errorLines(list->setAttrString(CString(name), CString(text), true)), Lines{});
  }

  std::unique_ptr<test::CViewTestTree> tree;
  test::CEventProbe* probe = nullptr;
};

TEST_F(CValueListTest, BuildsTheEmptyValueTheLimitAndTheSeparatorOnce) {
  struct Case {
    const char* name;
    const char* tag;
    Attrs attrs;
    Lines manual;
    Lines built;
    Lines titles;
    Lines values;
    int32_t fixedCount;
    Lines events;
  } cases[] = {
      {"empty value alone", "ui:value-list-manual", {{"add-empty-value", "1"}}, {}, {},
       {"---"}, {"---"}, 1, {"values-changed", "value-list-ready"}},
      {"nothing at all", "ui:value-list-manual", {}, {}, {}, {}, {}, 0, {"value-list-ready"}},
      {"limit past the empty value", "test:built-list", {{"add-empty-value", "1"}, {"max-capacity", "3"}}, {},
       {"b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9"},
       {"---", "b0", "b1", "b2"}, {"---", "b0", "b1", "b2"}, 1, {"values-changed", "value-list-ready"}},
      {"no limit at 0 or below", "test:built-list", {{"max-capacity", "-2"}}, {}, {"b0", "b1"},
       {"b0", "b1"}, {"b0", "b1"}, 0, {"values-changed", "value-list-ready"}},
      {"cut before the last separator", "ui:value-list-manual", {{"separator-char", ";"}}, {"a;b;c", "plain", "Low;3"}, {},
       {"a;b", "plain", "Low"}, {"a;b;c", "plain", "Low;3"}, 0, {"values-changed", "value-list-ready"}},
      {"a separator of several characters", "ui:value-list-manual", {{"separator-char", "::"}}, {"x::y::z"}, {},
       {"x::y"}, {"x::y::z"}, 0, {"values-changed", "value-list-ready"}},
      {"manual items once, never cut", "test:built-list",
       {{"is-add-manual-items", "1"}, {"add-empty-value", "1"}, {"max-capacity", "1"}}, {"m0", "m1"}, {"b0", "b1"},
       {"---", "m0", "m1", "b0"}, {"---", "m0", "m1", "b0"}, 3, {"values-changed", "value-list-ready"}},
      {"manual items of a plain list once", "ui:value-list-manual", {{"is-add-manual-items", "1"}}, {"m0", "m1"}, {},
       {"m0", "m1"}, {"m0", "m1"}, 2, {"values-changed", "value-list-ready"}},
  };
  for (const Case& c : cases) {
    CBuiltList::built = c.built;
    CValueList* list = make(c.tag, c.attrs, items(c.manual));
    ASSERT_NE(list, nullptr) << c.name;
    EXPECT_EQ(lines(list->titles), c.titles) << c.name;
    EXPECT_EQ(lines(list->values), c.values) << c.name;
    EXPECT_EQ(list->getFixedCount(), c.fixedCount) << c.name;
    EXPECT_EQ(heard(), c.events) << c.name;
    list->destroy();
  }
}

TEST_F(CValueListTest, RebuildsSendValuesChangedOnlyOnAChange) {
  CValueList* list = make("ui:value-list-manual", {{"separator-char", ";"}, {"max-capacity", "2"}},
                          items({"a;b;c", "d;1", "e;2"}));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(lines(list->titles), (Lines{"a;b", "d"}));
  heard();

  run(list, "update-values");
  EXPECT_EQ(heard(), Lines{}) << "the same items again";

  CObject* first = list->getChild(0)->getChild(0);
  ASSERT_EQ(errorLines(first->setAttrString(CString("value"), CString("a;b;x"), true)), Lines{});
  run(list, "update-values");
  EXPECT_EQ(lines(list->titles), (Lines{"a;b", "d"}));
  EXPECT_EQ(lines(list->values), (Lines{"a;b;x", "d;1"}));
  EXPECT_EQ(heard(), Lines{"values-changed"}) << "only the part after the separator changed";

  // The same limit does not rebuild: the changed item stays unseen.
  ASSERT_EQ(errorLines(first->setAttrString(CString("value"), CString("new"), true)), Lines{});
  set(list, "max-capacity", "2");
  EXPECT_EQ(lines(list->values), (Lines{"a;b;x", "d;1"}));
  EXPECT_EQ(heard(), Lines{});
  set(list, "max-capacity", "3");
  EXPECT_EQ(lines(list->titles), (Lines{"new", "d", "e"}));
  EXPECT_EQ(heard(), Lines{"values-changed"});
  set(list, "max-capacity", "0");
  EXPECT_EQ(heard(), Lines{}) << "no limit: the same three items";
}

TEST_F(CValueListTest, TextAroundParagraphsJoinsTheItems) {
  CValueList* list = make("ui:value-list-manual", {},
                          {{"content", "lead "}, {"ui:textview-br", ""}, {"ui:textview-p", "first"}, {"item", "second"},
                           {"core:object", "skipped"}, {"content", "tail"}});
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(lines(list->titles), (Lines{"lead [BR]first", "second", "tail"}));
}

TEST_F(CValueListTest, AFailedBuildKeepsTheItems) {
  CBuiltList::built = {"x", "y"};
  CValueList* list = make("test:built-list", {}, {});
  ASSERT_NE(list, nullptr);
  heard();
  CBuiltList::fail = true;
  CBuiltList::built = {"z"};
  const Lines error = errorLines(list->runEvent(CString("update-values")));
  ASSERT_FALSE(error.empty());
  EXPECT_EQ(error[0], "build failed");
  bool located = false;
  for (const std::string& line : error)
    located = located || line.rfind("Sources/UI/CValueList(", 0) == 0;
  EXPECT_TRUE(located) << "a location line of the value list";
  EXPECT_EQ(lines(list->titles), (Lines{"x", "y"}));
  EXPECT_EQ(lines(list->values), (Lines{"x", "y"}));
  EXPECT_EQ(heard(), Lines{});
}

TEST_F(CValueListTest, SetValuesBypassesTheRules) {
  CValueList* list = make("ui:value-list-manual", {{"separator-char", ";"}, {"add-empty-value", "1"}, {"max-capacity", "1"}}, {});
  ASSERT_NE(list, nullptr);
  heard();
  CStringArray given;
  for (const char* t : {"a;1", "b;2"})
    given.add(t);
  ASSERT_EQ(errorLines(list->setValues(given)), Lines{});
  EXPECT_EQ(lines(list->titles), (Lines{"a;1", "b;2"}));
  EXPECT_EQ(lines(list->values), (Lines{"a;1", "b;2"}));
  EXPECT_EQ(heard(), Lines{"values-changed"});
}

TEST_F(CValueListTest, AvailabilityMarksAtMostOnce) {
  struct Case {
    const char* title;
    bool available;
    const char* once;
  } cases[] = {
      {"Low", false, "[N/A]Low"},
      {"[N/A]Low", false, "[N/A]Low"},
      {"[N/A]Low", true, "Low"},
      {"Low", true, "Low"},
      {"[IMG=is.button#HR:Action]", false, "[IMG=is.button#HR:Action]"},
      {"[N/A", false, "[N/A][N/A"},
      {"", false, "[N/A]"},
  };
  for (const Case& c : cases) {
    CString once, twice;
    CValueList::setTitleAvailability(once, CString(c.title), c.available);
    CValueList::setTitleAvailability(twice, once, c.available);
    EXPECT_EQ(str(once), c.once) << c.title;
    EXPECT_EQ(str(twice), c.once) << c.title;
    EXPECT_EQ(CValueList::isSelectableListItem(once), c.available && std::string(c.title).rfind("[IMG", 0) != 0)
        << c.title;
  }
}

} // namespace
} // namespace orv

// The value-list adapter of the dynamic lists: item texts and values from
// the entries, the cache per list id and its refill after a change, the
// plain source's tree answers, reads outside the list, and
// bindDynListByAttr with a value list, a dynamic list or nothing, and for an
// owner that names no adapter tag.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/CStringArray.h"
#include "Core/CreatorTable.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CDynListValueList.h"
#include "UI/CDynListWhatsNew.h"
#include "UI/CValueList.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using Lines = std::vector<std::string>;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("dynlistvalues"));

const CreatorTable kRows[] = {
    {"ui:dynlist-value-list", &CDynListValueList::create, &CDynListValueList::registerEvents},
    {"ui:dynlist-whats-new", &CDynListWhatsNew::create, &CDynListWhatsNew::registerEvents},
    {nullptr, nullptr, nullptr},
};

class CDynListValueListTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    ASSERT_EQ(CObject::registerCreators(kRows), nullptr);
    tree = std::make_unique<test::CViewTestTree>();
    values = tree->add<CValueList>(tree->ui, "ui:value-list-manual", "values", {{"separator-char", ";"}});
    probe = tree->add<test::CEventProbe>(tree->ui, "test:event-probe", "owner",
                                         {{"dynlist-value-list-tag", "ui:dynlist-value-list"}});
    ASSERT_TRUE(values && probe);
  }
  void TearDown() override {
    tree.reset();
    test::CViewTestFixture::TearDown();
  }
  void fill(const Lines& entries) {
    CStringArray a;
    for (const std::string& e : entries)
      a.add(CString(e.c_str()));
    ASSERT_EQ(errorLines(values->setValues(a)), Lines{});
  }
  CDynListValueList* adapter(const char* name = "adapter") {
    return tree->add<CDynListValueList>(tree->ui, "ui:dynlist-value-list", name, {{"value-list", "ui.values"}});
  }
  static Lines items(CDynList* list, int32_t listId) {
    CStringArray out;
    list->getListItems(listId, out);
    Lines l;
    for (int32_t i = 0; i < out.count(); ++i)
      l.push_back(str(*out[i]));
    return l;
  }

  std::unique_ptr<test::CViewTestTree> tree;
  CValueList* values = nullptr;
  test::CEventProbe* probe = nullptr;
};

TEST_F(CDynListValueListTest, ItemsAreTheTextBeforeTheSeparatorValuedByTheNumberAfterIt) {
  fill({"Low;3", "Low;x", "whole", "Hex;0x10", "Neg;-2", "a;b;7", "Empty;", "[IMG=is.button#HR:Action]", "[N/A]Off;4"});
  CDynListValueList* list = adapter();
  ASSERT_NE(list, nullptr);
  const Lines texts = {"Low", "Low", "whole", "Hex", "Neg", "a;b", "Empty", "[IMG=is.button#HR:Action]", "[N/A]Off"};
  const std::vector<int32_t> numbers = {3, 1, 2, 16, -2, 7, 6, 7, 4};
  // Any list id gives the same items, and the cache keeps them under it.
  for (const int32_t id : {0, -1, 5}) {
    EXPECT_EQ(items(list, id), texts) << id;
    EXPECT_TRUE(list->hasListCache(id)) << id;
    for (int32_t i = 0; i < int32_t(numbers.size()); ++i) {
      EXPECT_EQ(list->getItemValue(id, i), numbers[size_t(i)]) << id << " " << i;
      EXPECT_FALSE(list->isItemDisabled(id, i)) << "nothing is disabled here";
    }
  }
  EXPECT_FALSE(list->hasListCache(1));
  // The separator and "[N/A]" rows are told apart by the readers.
  EXPECT_FALSE(CValueList::isSelectableListItem(CString(texts[7].c_str())));
  EXPECT_FALSE(CValueList::isSelectableListItem(CString(texts[8].c_str())));

  // Outside the list: no record, no title.
  for (const int32_t i : {-1, 9, 1000}) {
    EXPECT_EQ(list->getItemValue(0, i), -1) << i;
    EXPECT_FALSE(list->isItemDisabled(0, i)) << i;
    EXPECT_EQ(str(list->getItemTitle(0, i)), "") << i;
  }
  EXPECT_EQ(str(list->getItemTitle(3, 2)), "whole");
}

TEST_F(CDynListValueListTest, AListOfOnlySeparatorsAndUnavailableRowsOffersNothingToChoose) {
  fill({"[IMG=is.button#HR:Action]", "[N/A]A;1", "[IMG=is.button#HR:Action]", "[N/A]"});
  CDynListValueList* list = adapter();
  ASSERT_NE(list, nullptr);
  const Lines texts = items(list, 0);
  EXPECT_EQ(texts, (Lines{"[IMG=is.button#HR:Action]", "[N/A]A", "[IMG=is.button#HR:Action]", "[N/A]"}));
  for (size_t i = 0; i < texts.size(); ++i)
    EXPECT_FALSE(CValueList::isSelectableListItem(CString(texts[i].c_str()))) << i;
  EXPECT_EQ(list->getItemValue(0, 1), 1);
  EXPECT_EQ(list->getItemValue(0, 4), -1);
  EXPECT_EQ(str(list->getItemTitle(0, 4)), "");
}

TEST_F(CDynListValueListTest, AChangeOfTheValueListEmptiesTheCacheOnce) {
  fill({"a;10", "b;20"});
  CDynListValueList* list = adapter();
  ASSERT_NE(list, nullptr);
  probe->listenObject(list->getFullName(), CString("dynamic-list-updated"), CString("ping"));
  EXPECT_EQ(list->getItemValue(0, 1), 20);
  EXPECT_EQ(list->getItemValue(4, 0), 10);
  // Finding the value list the first time counts as a change too.
  EXPECT_EQ(probe->lines, Lines{"ping event-name=dynamic-list-updated sender=ui.adapter"});
  EXPECT_EQ(list->getItemValue(0, 1), 20) << "the records of the first production stay";
  probe->lines.clear();

  fill({"c;30"});
  EXPECT_EQ(probe->lines, Lines{"ping event-name=dynamic-list-updated sender=ui.adapter"});
  EXPECT_FALSE(list->hasListCache(0));
  EXPECT_FALSE(list->hasListCache(4));
  EXPECT_EQ(list->getItemValue(0, 0), 30) << "refilled";
  EXPECT_EQ(list->getItemValue(0, 1), -1);
  EXPECT_TRUE(list->hasListCache(0));
}

TEST_F(CDynListValueListTest, APlainSourceOpensNoChildListsAndHasNoActiveItem) {
  CDynListValueList* list = adapter();
  ASSERT_NE(list, nullptr);
  struct Case {
    int32_t listId;
    int32_t index;
    int32_t child;
  } cases[] = {{-1, 0, 0}, {-1, 7, 0}, {0, 0, -1}, {0, -1, -1}, {3, 2, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(list->getChildListId(c.listId, c.index), c.child) << c.listId << " " << c.index;
  for (const int32_t id : {-1, 0, 3}) {
    EXPECT_EQ(list->getParentItemIndex(id), -1);
    EXPECT_EQ(list->getActiveItemIndex(id), -1);
  }
}

TEST_F(CDynListValueListTest, WithoutItsValueListTheListIsEmpty) {
  CDynListValueList* list =
      tree->add<CDynListValueList>(tree->ui, "ui:dynlist-value-list", "lost", {{"value-list", "ui.missing"}});
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(items(list, 0), Lines{});
  EXPECT_EQ(list->getItemValue(0, 0), -1);
  EXPECT_EQ(str(list->getItemTitle(0, 0)), "");
}

TEST_F(CDynListValueListTest, BindingAValueListMakesOneAdapter) {
  fill({"x;1", "y;2"});
  ASSERT_EQ(errorLines(probe->setAttrString(CString("items"), CString("^values"), true)), Lines{});
  CTarget<CDynListObject*> reference;
  for (int round = 0; round < 2; ++round)
    ASSERT_EQ(errorLines(bindDynListByAttr(probe, reference, CString("items"), CString("ping"), true)), Lines{});
  ASSERT_EQ(probe->getChildCount(), 1) << "one adapter, also when bound again";
  CObject* child = probe->getChild(0);
  EXPECT_EQ(str(child->getFullName()), "ui.owner.dynlist-value-list");
  EXPECT_EQ(str(child->getAttrString("value-list")), "ui.values");
  CDynListObject* list = reference.get();
  ASSERT_EQ(list, dynamic_cast<CDynListObject*>(child));
  EXPECT_EQ(items(list, 0), (Lines{"x", "y"}));

  probe->lines.clear();
  fill({"z;3"});
  EXPECT_EQ(probe->lines, Lines{"ping event-name=dynamic-list-updated sender=ui.owner.dynlist-value-list"});
  reference.reset();
}

TEST_F(CDynListValueListTest, BindingAnotherValueListMovesTheAdapterToIt) {
  fill({"x;1", "y;2"});
  auto* other = tree->add<CValueList>(tree->ui, "ui:value-list-manual", "other", {{"separator-char", ";"}});
  ASSERT_NE(other, nullptr);
  CStringArray entries;
  entries.add(CString("p;7"));
  ASSERT_EQ(errorLines(other->setValues(entries)), Lines{});
  CTarget<CDynListObject*> reference;
  ASSERT_EQ(errorLines(probe->setAttrString(CString("items"), CString("ui.values"), true)), Lines{});
  ASSERT_EQ(errorLines(bindDynListByAttr(probe, reference, CString("items"), CString("ping"), true)), Lines{});
  ASSERT_NE(reference.get(), nullptr);
  EXPECT_EQ(items(reference.get(), 0), (Lines{"x", "y"}));

  ASSERT_EQ(errorLines(probe->setAttrString(CString("items"), CString("ui.other"), true)), Lines{});
  ASSERT_EQ(errorLines(bindDynListByAttr(probe, reference, CString("items"), CString("ping"), true)), Lines{});
  EXPECT_EQ(probe->getChildCount(), 1) << "still one adapter";
  CDynListObject* list = reference.get();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(items(list, 0), Lines{"p"});
  EXPECT_EQ(list->getItemValue(0, 0), 7);
  // Changes of the list now bound reach the owner; the old one's do not.
  probe->lines.clear();
  fill({"z;3"});
  EXPECT_EQ(probe->lines, Lines{});
  entries.add(CString("q;8"));
  ASSERT_EQ(errorLines(other->setValues(entries)), Lines{});
  EXPECT_EQ(probe->lines, Lines{"ping event-name=dynamic-list-updated sender=ui.owner.dynlist-value-list"});
  reference.reset();
}

TEST_F(CDynListValueListTest, AnOwnerWithoutAnAdapterTagGetsAnError) {
  auto* owner = tree->add<test::CEventProbe>(tree->ui, "test:event-probe", "bare", {{"items", "ui.values"}});
  ASSERT_NE(owner, nullptr);
  CTarget<CDynListObject*> reference;
  const Lines error = errorLines(bindDynListByAttr(owner, reference, CString("items"), CString("ping"), true));
  ASSERT_FALSE(error.empty());
  EXPECT_EQ(error[0], "Name attribute 'items' refers to invalid dynamic/value list 'ui.values' (in 'ui.bare').")
      << "the plain object made for no tag is no dynamic list";
  EXPECT_EQ(reference.get(), nullptr);
  reference.reset();
}

TEST_F(CDynListValueListTest, BindingADynamicListOrNothing) {
  CDynListObject* news = tree->add<CDynListObject>(tree->ui, "ui:dynlist-whats-new", "news");
  ASSERT_NE(news, nullptr);
  CTarget<CDynListObject*> reference;
  ASSERT_EQ(errorLines(probe->setAttrString(CString("items"), CString("ui.news"), true)), Lines{});
  ASSERT_EQ(errorLines(bindDynListByAttr(probe, reference, CString("items"), CString(), true)), Lines{});
  EXPECT_EQ(reference.get(), news);
  EXPECT_EQ(probe->getChildCount(), 0);

  struct Case {
    const char* path;
    bool required;
    const char* error;
  } cases[] = {
      {"ui.nothing", true, "Name attribute 'items' refers to invalid dynamic/value list 'ui.nothing' (in 'ui.owner')."},
      {"ui.probe-less", false, nullptr},
      {"", true, "Name attribute 'items' refers to invalid dynamic/value list '' (in 'ui.owner')."},
      {"ui.owner", true, "Name attribute 'items' refers to invalid dynamic/value list 'ui.owner' (in 'ui.owner')."},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(errorLines(probe->setAttrString(CString("items"), CString(c.path), true)), Lines{});
    const Lines error = errorLines(bindDynListByAttr(probe, reference, CString("items"), CString("ping"), c.required));
    EXPECT_EQ(reference.get(), nullptr) << c.path;
    if (c.error == nullptr) {
      EXPECT_EQ(error, Lines{}) << c.path;
      continue;
    }
    ASSERT_EQ(error.size(), 2u) << c.path;
    EXPECT_EQ(error[0], c.error);
    EXPECT_EQ(error[1].rfind("Sources/UI/CDynListValueList(", 0), 0u) << error[1];
  }
  EXPECT_EQ(probe->getChildCount(), 0);
  reference.reset();
}

} // namespace
} // namespace orv

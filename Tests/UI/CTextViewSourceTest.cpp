// The text view as an object: its tab group, flags, text sources (title,
// children, value list, dynamic list), the attributes that restyle its
// wrapper, the font, the title and the selection kept inside the list; and
// the list bases it reads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"
#include "Core/CreatorTable.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CDynListObject.h"
#include "UI/CTextView.h"
#include "UI/CValueList.h"
#include "UI/TextTestSupport.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using Lines = std::vector<std::string>;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("textsource"));

// A text view that shows its flags and records the events it hears.
class CProbeText : public CTextView {
public:
  static CObject* create() { return new CProbeText(); }
  static void registerEvents(CClassInfo* info) {
    CTextView::registerEvents(info);
    info->events.addPlain("heard-selected", [](CObject* o) -> CError* {
      static_cast<CProbeText*>(o)->heard.push_back("selected-paragraph-changed");
      return nullptr;
    });
    info->events.addPlain("heard-updated", [](CObject* o) -> CError* {
      static_cast<CProbeText*>(o)->heard.push_back("text-source-updated");
      return nullptr;
    });
    info->events.addPlain("heard-title", [](CObject* o) -> CError* {
      static_cast<CProbeText*>(o)->heard.push_back("title-changed");
      return nullptr;
    });
  }
  void hearSelf() {
    listenObject(getFullName(), CString("selected-paragraph-changed"), CString("heard-selected"));
    listenObject(getFullName(), CString("text-source-updated"), CString("heard-updated"));
    listenObject(getFullName(), CString("title-changed"), CString("heard-title"));
  }
  Lines paragraphs() {
    Lines out;
    for (int32_t i = 0; i < wrapper->getParagraphCount(); ++i)
      out.push_back(str(wrapper->getParagraph(i).sourceText));
    return out;
  }
  bool onDblClick() const { return isEditBoxOnDblClick; }
  bool onSingleClick() const { return isEditBoxOnSingleClick; }
  bool onClick() const { return isEditBoxOnClick; }
  void setFocused(bool f) { focused = f; }
  Lines heard;
};

// A dynamic list of the test's items; items whose index is in disabled are
// reported disabled; without records, no item is recorded. Counts its
// productions.
class CTestList : public CDynListObject {
public:
  static CObject* create() { return new CTestList(); }
  void getListItems(int32_t listId, CStringArray& out) override {
    ++productions;
    for (size_t i = 0; i < items.size(); ++i) {
      out.add(CString(items[i].c_str()));
      if (!records)
        continue;
      bool off = false;
      for (int d : disabled)
        off = off || d == int(i);
      setItemRecord(listId, int32_t(i), int32_t(i) + 100, off);
    }
  }
  int32_t getChildListId(int32_t listId, int32_t index) override {
    if (listId == -1)
      return 0;
    return index == withSubList ? 7 : -1;
  }
  int32_t getParentItemIndex(int32_t) override { return parentItem; }
  int32_t getActiveItemIndex(int32_t) override { return activeItem; }
  std::vector<std::string> items;
  std::vector<int> disabled;
  int withSubList = -1;
  int parentItem = -1;
  int activeItem = -1;
  int productions = 0;
  bool records = true;
};

const CreatorTable kRows[] = {
    {"test:text", &CProbeText::create, &CProbeText::registerEvents},
    {"test:dynlist", &CTestList::create, &CObject::registerEvents},
    {"ui:textview-p", &CObject::create, &CObject::registerEvents},
    {"ui:textview-br", &CObject::create, &CObject::registerEvents},
    {"content", &CObject::create, &CObject::registerEvents},
    {nullptr, nullptr, nullptr},
};

class CTextViewSourceTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    ASSERT_EQ(CObject::registerCreators(kRows), nullptr);
  }
  static CStringArray array(const Lines& lines) {
    CStringArray a;
    for (const std::string& l : lines)
      a.add(CString(l.c_str()));
    return a;
  }
  static Lines lines(const CStringArray& a) {
    Lines out;
    for (int32_t i = 0; i < a.count(); ++i)
      out.push_back(str(*a[i]));
    return out;
  }
};

TEST_F(CTextViewSourceTest, TabGroupListIsAChildOfTheWindowOwnerAndDetachLeavesIt) {
  test::CViewTestTree tree;
  const test::CViewTestTree::Attrs group{{"tab-group", "a.b#c"}, {"value-list-manual-tag", "ui:value-list-manual"}};
  auto* a = tree.add<CProbeText>(tree.window, "test:text", "a", group);
  auto* b = tree.add<CProbeText>(tree.window, "test:text", "b", group);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(str(a->getTabGroupListPath()), ".tab-group-value-list-a--b--c");
  auto* list = dynamic_cast<CValueList*>(tree.window->findChild(CString("tab-group-value-list-a--b--c")));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(lines(list->values), (Lines{str(a->getFullName()), str(b->getFullName())}));
  b->destroy();
  EXPECT_EQ(lines(list->values), (Lines{str(a->getFullName())}));
  EXPECT_EQ(lines(list->titles), (Lines{str(a->getFullName())}));

  // A template that makes no value list is refused; the list made so far stays.
  EXPECT_EQ(tree.addObject(tree.window, "test:text", "c", {{"tab-group", "other"}, {"value-list-manual-tag", "core:object"}}),
            nullptr);
  ASSERT_FALSE(tree.errors.empty());
  EXPECT_EQ(tree.errors.front(), "Unable to create tab group value list");
}

TEST_F(CTextViewSourceTest, DoubleClickEditingIgnoresTheOtherClickFlags) {
  test::CViewTestTree tree;
  auto* dbl = tree.add<CProbeText>(tree.window, "test:text", "d",
                                   {{"is-editbox-on-dblclick", "1"}, {"is-editbox-on-singleclick", "1"},
                                    {"is-editbox-on-click", "1"}});
  auto* single = tree.add<CProbeText>(tree.window, "test:text", "s",
                                      {{"is-editbox-on-singleclick", "1"}, {"is-editbox-on-click", "1"}});
  ASSERT_NE(dbl, nullptr);
  ASSERT_NE(single, nullptr);
  EXPECT_TRUE(dbl->onDblClick());
  EXPECT_FALSE(dbl->onSingleClick());
  EXPECT_FALSE(dbl->onClick());
  EXPECT_TRUE(single->onSingleClick());
  EXPECT_TRUE(single->onClick());
}

TEST_F(CTextViewSourceTest, TitleChildrenOrSourceGiveTheParagraphs) {
  test::CViewTestTree tree;
  auto* values = tree.add<CValueList>(tree.window, "ui:value-list-manual", "values");
  ASSERT_NE(values, nullptr);
  ASSERT_EQ(values->setValues(array({"X", "Y"})), nullptr);

  // A title never reads the source.
  auto* titled = tree.add<CProbeText>(tree.window, "test:text", "titled",
                                      {{"title", "Hello"}, {"text-source", ".^values"}});
  ASSERT_NE(titled, nullptr);
  EXPECT_EQ(titled->paragraphs(), Lines{"Hello"});

  // No title and no source: the children, text before a paragraph joined to it.
  CObject* made = nullptr;
  ASSERT_EQ(tree.window->addChild(made, CString("test:text"), CString("kids"), false), nullptr);
  auto* kids = dynamic_cast<CProbeText*>(made);
  for (const char* text : {"one", "two"}) {
    CObject* p = nullptr;
    ASSERT_EQ(kids->addChild(p, CString("ui:textview-p"), CString("p"), false), nullptr);
    ASSERT_EQ(p->setAttrString(CString("content"), CString(text), false), nullptr);
  }
  ASSERT_EQ(errorLines(test::CViewTestTree::initChild(kids, {{"text-source", ".^missing"}})), Lines{});
  EXPECT_EQ(kids->paragraphs(), (Lines{"one", "two"}));
}

TEST_F(CTextViewSourceTest, ValueListSingleValueChoosesTheItems) {
  struct Case {
    const char* single;  // nullptr: absent
    Lines paragraphs;
  } cases[] = {{"-1", {"A", "B", "C"}}, {nullptr, {"A"}}, {"5", {""}}};
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    auto* values = tree.add<CValueList>(tree.window, "ui:value-list-manual", "values");
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->setValues(array({"A;1", "B;2", "C;3"})), nullptr);
    test::CViewTestTree::Attrs attrs{{"text-source", ".^values"}, {"separator-char", ";"}};
    if (c.single != nullptr)
      attrs.push_back({"text-source-single-value", c.single});
    auto* text = tree.add<CProbeText>(tree.window, "test:text", "t", attrs);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->paragraphs(), c.paragraphs) << (c.single ? c.single : "absent");
    EXPECT_EQ(text->getAttrInt("is-disabled"), 0);
  }
}

TEST_F(CTextViewSourceTest, RefreshFollowsTheListAndKeepsUnchangedRows) {
  test::CViewTestTree tree;
  auto* values = tree.add<CValueList>(tree.window, "ui:value-list-manual", "values");
  ASSERT_NE(values, nullptr);
  auto* text = tree.add<CProbeText>(tree.window, "test:text", "t",
                                    {{"text-source", ".^values"}, {"text-source-single-value", "-1"},
                                     {"no-items-title", "(none)"}});
  ASSERT_NE(text, nullptr);
  text->hearSelf();
  // Empty: disabled, with the no-items paragraph.
  EXPECT_EQ(text->getAttrInt("is-disabled"), 1);
  EXPECT_TRUE(text->hasNoItems());
  EXPECT_EQ(text->paragraphs(), Lines{"(none)"});

  ASSERT_EQ(errorLines(values->setValues(array({"a", "b", "c", "d", "e"}))), Lines{});
  EXPECT_EQ(text->getAttrInt("is-disabled"), 0);
  EXPECT_FALSE(text->hasNoItems());
  EXPECT_EQ(text->paragraphs(), (Lines{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(text->heard, Lines{"text-source-updated"});

  // Unchanged rows keep their paragraph records (no re-wrap); the list
  // shrinks from the end.
  CTextWrapper* w = text->getWrapper();
  const CParagraph* first = &w->getParagraph(0);
  const CLine* firstLine = first->lines.isEmpty() ? nullptr : first->lines[0];
  ASSERT_EQ(errorLines(values->setValues(array({"a", "b", "x"}))), Lines{});
  EXPECT_EQ(text->paragraphs(), (Lines{"a", "b", "x"}));
  EXPECT_EQ(&w->getParagraph(0), first);
  if (firstLine != nullptr)
    EXPECT_EQ(w->getParagraph(0).lines[0], firstLine);

  ASSERT_EQ(errorLines(values->setValues(CStringArray())), Lines{});
  EXPECT_EQ(text->getAttrInt("is-disabled"), 1);
  EXPECT_EQ(text->paragraphs(), Lines{"(none)"});
}

TEST_F(CTextViewSourceTest, AbsentNoItemsTitleIsAnEmptyParagraph) {
  test::CViewTestTree tree;
  auto* values = tree.add<CValueList>(tree.window, "ui:value-list-manual", "values");
  auto* text = tree.add<CProbeText>(tree.window, "test:text", "t",
                                    {{"text-source", ".^values"}, {"text-source-single-value", "-1"}});
  ASSERT_NE(text, nullptr);
  (void)values;
  EXPECT_EQ(text->paragraphs(), Lines{""});
  EXPECT_EQ(text->getAttrInt("is-disabled"), 1);
}

TEST_F(CTextViewSourceTest, DynamicListItemsAreCutAndMarkedUnavailable) {
  test::CViewTestTree tree;
  auto* list = tree.add<CTestList>(tree.window, "test:dynlist", "list");
  ASSERT_NE(list, nullptr);
  list->items = {"one|two|three", "plain", "off"};
  list->disabled = {2};
  auto* text = tree.add<CProbeText>(tree.window, "test:text", "t",
                                    {{"text-source", ".^list"}, {"separator-char", "|"},
                                     {"dynamic-list-parent-id", "-1"}});
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getListId(), 0);
  EXPECT_EQ(text->paragraphs(), (Lines{"one|two", "plain", "[N/A]off"}));
  EXPECT_TRUE(text->getWrapper()->getParagraph(2).unavailable);
  EXPECT_FALSE(text->getWrapper()->getParagraph(1).unavailable);

  // "dynamic-list-updated" refreshes the view.
  list->items = {"new"};
  list->disabled = {};
  ASSERT_EQ(errorLines(list->notifyUpdated()), Lines{});
  EXPECT_EQ(text->paragraphs(), Lines{"new"});
}

TEST_F(CTextViewSourceTest, TheListsActiveItemIsTheActiveRowNotTheParentItem) {
  test::CViewTestTree tree;
  auto* list = tree.add<CTestList>(tree.window, "test:dynlist", "list");
  ASSERT_NE(list, nullptr);
  list->items = {"a", "b", "c"};
  // The item the list opens under is another list's row: it marks nothing here.
  list->parentItem = 2;
  list->activeItem = 1;
  auto* text = tree.add<CProbeText>(tree.window, "test:text", "t",
                                    {{"text-source", ".^list"}, {"dynamic-list-parent-id", "-1"}});
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getWrapper()->getActiveParagraph(), 1);
  list->activeItem = 0;
  ASSERT_EQ(errorLines(list->notifyUpdated()), Lines{});
  EXPECT_EQ(text->getWrapper()->getActiveParagraph(), 0) << "each refresh marks the current choice";
}

TEST_F(CTextViewSourceTest, DynListBaseAnswersAndRefreshesOnce) {
  test::CViewTestTree tree;
  auto* list = tree.add<CTestList>(tree.window, "test:dynlist", "list");
  ASSERT_NE(list, nullptr);
  list->items = {"a", "b"};
  list->disabled = {1};
  EXPECT_EQ(list->CDynList::getChildListId(-1, 3), 0);
  EXPECT_EQ(list->CDynList::getChildListId(0, 3), -1);
  EXPECT_EQ(list->getParentItemIndex(0), -1);
  CAttrMap info;
  info[CString("x")].setInt(1);
  EXPECT_EQ(list->getItemInfo(0, 0, info), nullptr);
  EXPECT_TRUE(info.isEmpty());
  EXPECT_TRUE(list->isItemDisabled(4, 1));
  EXPECT_FALSE(list->isItemDisabled(4, 0));
  EXPECT_FALSE(list->isItemDisabled(4, 9)) << "an unknown index is not disabled";
  EXPECT_EQ(list->getItemValue(4, 1), 101);
  EXPECT_EQ(list->getItemValue(4, 9), -1);
  EXPECT_EQ(list->productions, 1) << "one refresh for an uncached list id";
  EXPECT_EQ(str(list->getItemTitle(4, 1)), "b");
  EXPECT_EQ(str(list->getItemTitle(4, 2)), "");
  ASSERT_EQ(list->notifyUpdated(), nullptr);
  EXPECT_FALSE(list->hasListCache(4));
}

TEST_F(CTextViewSourceTest, ASourceThatRecordsNoItemsIsProducedOncePerRefresh) {
  test::CViewTestTree tree;
  auto* list = tree.add<CTestList>(tree.window, "test:dynlist", "list");
  ASSERT_NE(list, nullptr);
  list->records = false;
  list->items = {"a", "b", "c", "d", "e"};
  auto* text = tree.add<CProbeText>(tree.window, "test:text", "t",
                                    {{"text-source", ".^list"}, {"dynamic-list-parent-id", "-1"}});
  ASSERT_NE(text, nullptr);
  list->productions = 0;
  ASSERT_EQ(errorLines(list->notifyUpdated()), Lines{});
  EXPECT_EQ(text->paragraphs(), (Lines{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(list->productions, 1) << "the view's refresh, not one more per item";

  list->clearCache();
  list->productions = 0;
  EXPECT_FALSE(list->isItemDisabled(4, 0));
  EXPECT_FALSE(list->isItemDisabled(4, 1));
  EXPECT_EQ(list->getItemValue(4, 2), -1);
  EXPECT_EQ(list->productions, 1) << "the base's refresh holds an empty entry";
}

TEST_F(CTextViewSourceTest, TitleAvailabilityAndCollectedParagraphs) {
  struct Case {
    const char* title;
    bool available;
    const char* out;
  } cases[] = {
      {"Item", false, "[N/A]Item"},     {"[N/A]Item", false, "[N/A]Item"},
      {"[N/A]Item", true, "Item"},      {"Item", true, "Item"},
      {"[IMG=is.button#HR:Action]", false, "[IMG=is.button#HR:Action]"},
  };
  for (const Case& c : cases) {
    CString out;
    CValueList::setTitleAvailability(out, CString(c.title), c.available);
    EXPECT_EQ(str(out), c.out) << c.title << " " << c.available;
  }

  test::CViewTestTree tree;
  CObject* holder = tree.addObject(tree.window, "core:object", "holder");
  ASSERT_NE(holder, nullptr);
  auto add = [&](CObject* parent, const char* tag, const char* attr, const char* text) {
    CObject* child = nullptr;
    EXPECT_EQ(parent->addChild(child, CString(tag), CString("c"), false), nullptr);
    if (attr != nullptr)
      EXPECT_EQ(child->setAttrString(CString(attr), CString(text), false), nullptr);
    return child;
  };
  add(holder, "content", "value", "lead ");
  add(holder, "ui:textview-br", nullptr, nullptr);
  CObject* p = add(holder, "ui:textview-p", "content", "first");
  add(p, "ui:textview-p", "content", "inner");
  add(holder, "core:object", "value", "skipped");
  add(holder, "content", "value", "tail");
  CStringArray out;
  CValueList::collectParagraphs(holder, out);
  EXPECT_EQ(lines(out), (Lines{"lead [BR]first", "inner", "tail"}));
}

TEST_F(CTextViewSourceTest, AlignmentWords) {
  struct Case {
    const char* attr;
    const char* word;
    int32_t alignment;
  } cases[] = {
      {"text-alignment", "justify", CTextWrapper::kAlignJustify}, {"text-alignment", "left", CTextWrapper::kAlignLeft},
      {"text-alignment", "right", CTextWrapper::kAlignRight},     {"text-alignment", "center", CTextWrapper::kAlignCenter},
      {"text-alignment", "middle", CTextWrapper::kAlignCenter},   {"text-alignment-v", "top", CTextWrapper::kVAlignTop},
      {"text-alignment-v", "bottom", CTextWrapper::kVAlignCenter},
  };
  test::CViewTestTree tree;
  auto* text = tree.add<CProbeText>(tree.window, "test:text", "t");
  ASSERT_NE(text, nullptr);
  for (const Case& c : cases) {
    ASSERT_EQ(errorLines(text->setAttrString(CString(c.attr), CString(c.word), true)), Lines{});
    const int32_t got = std::string(c.attr) == "text-alignment" ? text->getWrapper()->getTextAlignment()
                                                                : text->getWrapper()->getVerticalAlignment();
    EXPECT_EQ(got, c.alignment) << c.attr << " " << c.word;
  }
}

TEST_F(CTextViewSourceTest, FontNameErrors) {
  test::CViewTestTree tree;
  ASSERT_NE(test::addTextFonts(tree), nullptr);
  tree.addObject(tree.ui, "core:object", "notafont");
  auto* text = tree.add<CProbeText>(tree.window, "test:text", "t", {{"title", "Hi"}});
  ASSERT_NE(text, nullptr);
  const Lines bad = errorLines(text->setAttrString(CString("font-name"), CString("ui.notafont"), true));
  ASSERT_FALSE(bad.empty());
  EXPECT_NE(bad.front().find("Font 'ui.notafont' not found."), std::string::npos) << bad.front();
  EXPECT_EQ(errorLines(text->setAttrString(CString("font-name"), CString("ui.notafont"), true)), Lines{})
      << "the same name again does nothing";
  const Lines empty = errorLines(text->setAttrValue(CString("font-name"), CAttrValue(), true));
  ASSERT_FALSE(empty.empty());
  EXPECT_NE(empty.front().find("Attribute 'font-name' is empty"), std::string::npos) << empty.front();

  ASSERT_EQ(errorLines(text->setAttrString(CString("font-name"), CString("ui.font"), true)), Lines{});
  double w = 0, h = 0;
  text->getTextSize(w, h);
  EXPECT_GT(w, 0.0);
  EXPECT_DOUBLE_EQ(h, 10.0);
}

TEST_F(CTextViewSourceTest, MaxItemCountSetsTheHeightLimit) {
  test::CViewTestTree tree;
  tree.window->getArea().setScale(2.0, 1.0);
  ASSERT_NE(test::addTextFonts(tree), nullptr);
  // Ascent + descent 20 pixels and spacing 2 pixels at scale 2.
  auto* text = tree.add<CProbeText>(tree.window, "test:text", "t",
                                    {{"font-name", "ui.font"}, {"paragraph-spacing", "1"}, {"max-item-count", "4"}});
  ASSERT_NE(text, nullptr);
  const double line = text->getWrapper()->getAscent() + text->getWrapper()->getDescent();
  EXPECT_NEAR(line, 20.0, 0.01);
  EXPECT_DOUBLE_EQ(text->getMaxTextHeight(), (5 * line + 4 * 2) / 2.0);
}

TEST_F(CTextViewSourceTest, TitleChangesOnlyWhenItDiffers) {
  test::CViewTestTree tree;
  auto* text = tree.add<CProbeText>(tree.window, "test:text", "t", {{"title", "Same"}});
  ASSERT_NE(text, nullptr);
  text->hearSelf();
  ASSERT_EQ(errorLines(text->setAttrString(CString("title"), CString("Same"), true)), Lines{});
  EXPECT_EQ(text->heard, Lines{});
  text->setFocused(true);
  ASSERT_EQ(errorLines(text->setAttrString(CString("title"), CString("Other"), true)), Lines{});
  EXPECT_EQ(text->paragraphs(), Lines{"Same"}) << "a focused view keeps its text";
  text->setFocused(false);
  ASSERT_EQ(errorLines(text->setAttrString(CString("title"), CString("Other"), true)), Lines{});
  EXPECT_EQ(text->paragraphs(), Lines{"Other"});
  EXPECT_EQ(text->heard, Lines{"title-changed"});
}

TEST_F(CTextViewSourceTest, ClampSelectedParagraph) {
  test::CViewTestTree tree;
  auto* values = tree.add<CValueList>(tree.window, "ui:value-list-manual", "values");
  ASSERT_NE(values, nullptr);
  ASSERT_EQ(values->setValues(array({"a", "b", "c"})), nullptr);
  auto* text = tree.add<CProbeText>(tree.window, "test:text", "t",
                                    {{"text-source", ".^values"}, {"text-source-single-value", "-1"},
                                     {"is-paragraph-selectable", "1"}, {"selected-paragraph", "1"}});
  ASSERT_NE(text, nullptr);
  text->hearSelf();
  CTextWrapper* w = text->getWrapper();
  EXPECT_EQ(w->getSelectedRow(), 1);
  ASSERT_EQ(text->clampSelectedParagraph(true), nullptr);
  EXPECT_EQ(text->heard, Lines{}) << "inside the list: nothing";
  // The list shrinks under a selection of row 7 (as a panel leaves it).
  ASSERT_EQ(values->setValues(array({"a", "b", "c", "d", "e", "f", "g", "h"})), nullptr);
  w->setSelectedParagraph(7);
  ASSERT_EQ(values->setValues(array({"a", "b", "c"})), nullptr);
  text->heard.clear();
  ASSERT_EQ(text->clampSelectedParagraph(true), nullptr);
  EXPECT_EQ(w->getSelectedRow(), 2);
  EXPECT_EQ(text->heard, Lines{"selected-paragraph-changed"});

  auto* empty = tree.add<CProbeText>(tree.window, "test:text", "e",
                                     {{"allow-no-paragraphs", "1"}, {"selected-paragraph", "-1"}});
  ASSERT_NE(empty, nullptr);
  empty->getWrapper()->clearParagraphs();
  ASSERT_EQ(empty->clampSelectedParagraph(false), nullptr);
  EXPECT_EQ(empty->getWrapper()->getSelectedRow(), -1);
}

} // namespace
} // namespace orv

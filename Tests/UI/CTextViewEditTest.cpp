// Editing a text view in a headless window: focus and blur, Return and
// Escape, Tab through a tab group, the temporary edit box (asked for,
// placed, returning its text, replaced), copy and paste, and the virtual
// keyboard's keys and windows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"
#include "Core/CSystem.h"
#include "Core/CreatorTable.h"
#include "Platform/CMainLoop.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "UI/AttrReaders.h"
#include "UI/CTextView.h"
#include "UI/CValueList.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Resources/CFontObject.h"
#include "UI/TextTestSupport.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using Strings = std::vector<std::string>;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("textedit"));

constexpr int32_t kEscape = 0xE001;
constexpr int32_t kTab = 0xE005;
constexpr int32_t kReturn = 0xE006;

// What the tests heard, in order, from every ear.
Strings& heard() {
  static Strings lines;
  return lines;
}

std::string dataText(CAttrMap& data) {
  std::string out;
  for (auto& entry : data) {
    const std::string key = str(entry.key);
    if (key == "event-name" || key == "sender")
      continue;
    CString text;
    entry.value.getText(text);
    out += ' ' + key + "=" + str(text);
  }
  return out;
}

// A text view that records the events a text view sends about itself, its
// key presses and its popup toggles, and shows its editing state.
class CEditText : public CTextView {
public:
  static constexpr const char* kSent[] = {"text-changed",   "editbox-text-changed", "paragraph-text-changed",
                                          "editbox-shown",  "editbox-hidden",       "title-changed"};
  static CObject* create() { return new CEditText(); }
  static void registerEvents(CClassInfo* info) {
    CTextView::registerEvents(info);
    add(info, std::make_index_sequence<std::size(kSent)>{});
  }
  // Its own events reach it under "heard-<event>".
  void hearSelf() {
    for (const char* event : kSent)
      listenObject(getFullName(), CString(event), CString((std::string("heard-") + event).c_str()));
  }
  CError* onKeyPress(CAttrMap& data) override {
    if (recordKeys)
      heard().push_back(str(getShortName()) + " key-press" + dataText(data));
    return CTextView::onKeyPress(data);
  }
  // The popups answer as the window opener would, with the keyboard
  // "ui.kb-<short name>".
  CError* openPopup(CAttrMap& data) override {
    heard().push_back(str(getShortName()) + " popup-toggle" + dataText(data));
    if (!getCurrentPopup().isEmpty()) {
      CAttrMap closed;
      closed.entry(CString("window")).setText(getCurrentPopup());
      if (CError* err = onPopupClosed(closed))
        return err;
      if (!readEventBool(data, "is-popup-toggle-always-create"))
        return nullptr;
    }
    CString tag;
    data.getText("popup-tag", tag);
    if (tag.isEmpty())
      return nullptr;
    CAttrMap created;
    created.entry(CString("window")).setText(CString("ui.kb-", getShortName()));
    return onPopupCreated(created);
  }
  using CTextView::openPopup;
  Strings paragraphs() {
    Strings out;
    for (int32_t i = 0; i < wrapper->getParagraphCount(); ++i)
      out.push_back(str(wrapper->getParagraph(i).displayText));
    return out;
  }
  bool pendingBox() const { return isPendingEditBox; }
  bool clickEditSuppressed() const { return isClickEditSuppressed; }
  bool recordKeys = false;

private:
  template <size_t I>
  static CError* record(CObject* object, CAttrMap& data) {
    heard().push_back(str(object->getShortName()) + " " + kSent[I] + dataText(data));
    return nullptr;
  }
  template <size_t... I>
  static void add(CClassInfo* info, std::index_sequence<I...>) {
    (info->events.addData((std::string("heard-") + kSent[I]).c_str(), &record<I>), ...);
  }
};

// The object an "editbox-can-rename-event" asks; a virtual keyboard.
class CAsker : public CObject {
public:
  static CObject* create() { return new CAsker(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    info->events.addPlain("can-rename", [](CObject* o) -> CError* {
      heard().push_back(str(o->getShortName()) + " can-rename");
      return nullptr;
    });
    info->events.addPlain("close-window", [](CObject* o) -> CError* {
      heard().push_back(str(o->getShortName()) + " close-window");
      return nullptr;
    });
  }
};

const CreatorTable kRows[] = {
    {"test:edit-text", &CEditText::create, &CEditText::registerEvents},
    {"test:asker", &CAsker::create, &CAsker::registerEvents},
    {nullptr, nullptr, nullptr},
};

using Attrs = test::CWindowTestTree::Attrs;

class CTextViewEditTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    test::registerWindowRenderer();
    ASSERT_EQ(CObject::registerCreators(kRows), nullptr);
    fresh();
  }
  // A new tree (the old one goes first), with the interface root's attributes.
  void fresh(const Attrs& rootAttrs = {}) {
    tree.reset();
    tree.emplace(rootAttrs);
    heard().clear();
  }

  // A text view of the test's font and the attributes given (which replace
  // the defaults of their name).
  std::string text(const std::string& name, const Attrs& given = {}) {
    Attrs attrs{{"font-name", "shared::font"},
                {"is-focusable", "true"},
                {"placement", "top"},
                {"text-alignment", "left"},
                {"editbox-popup-tag", "test:editbox"},
                {"editbox-placement", "overlay"},
                {"value-list-manual-tag", "ui:value-list-manual"}};
    for (const auto& [key, value] : given) {
      bool replaced = false;
      for (auto& [k, v] : attrs)
        if (k == key) {
          v = value;
          replaced = true;
        }
      if (!replaced)
        attrs.emplace_back(key, value);
    }
    return tree->b.child("test:edit-text", name, tree->b.element(attrs));
  }
  // Loads the main window "ui.main" (300 x 200) with the views, the edit
  // box's template (its text view takes its attributes from the box) and
  // the objects given beside the window.
  void open(const std::vector<std::string>& views, const std::vector<std::string>& beside = {}) {
    CObject* made = nullptr;
    ASSERT_EQ(errorLines(tree->shared->addChild(made, CString("font"), CString("font"), false)), Strings{});
    auto* font = dynamic_cast<CFontObject*>(made);
    ASSERT_NE(font, nullptr);
    for (int s = 0; s < CFontObject::kStyleCount; ++s)
      font->style[s] = test::makeTextFont(test::kTextAdvance[s]);
    auto& b = tree->b;
    const std::string readout = b.child(
        "test:edit-text", "readout",
        b.element({{"font-name", "shared::font"},
                   {"is-focusable", "true"},
                   {"is-accept-enter", "true"},
                   {"placement", "full"},
                   {"title", "{/^ title}"},
                   {"paragraph-index", "{/^ paragraph-index}"},
                   {"temp-editbox-owner", "{/^ temp-editbox-owner}"},
                   {"tab-group", "{/^ tab-group}"},
                   {"value-list-manual-tag", "ui:value-list-manual"},
                   {"text-alignment", "{/^ text-alignment}"}}));
    const std::string box = b.templ("test:editbox", "ui:view", b.element({}, {readout}));
    std::vector<std::string> nodes{box};
    nodes.insert(nodes.end(), beside.begin(), beside.end());
    nodes.push_back(tree->window("main", {{"width", "300"}, {"height", "200"}}, {{"is-main-window", "true"}},
                                 nullptr, views));
    ASSERT_EQ(tree->load(nodes), Strings{});
    window = tree->renderer("ui.main");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(layout(), Strings{});
  }
  CEditText* view(const std::string& name) const {
    return dynamic_cast<CEditText*>(tree->find(("ui.main." + name).c_str()));
  }
  Strings layout() { return errorLines(tree->view("ui.main")->updateLayout()); }
  Strings focus(const std::string& name, bool isTab = false) {
    CView* v = name.empty() ? nullptr : tree->view(("ui.main." + name).c_str());
    return errorLines(tree->sharedData()->setKeyFocus(v, isTab));
  }
  std::string focused() const {
    CView* v = tree->sharedData()->getKeyFocusView();
    return v != nullptr ? str(v->getFullName()) : std::string();
  }
  // A key through the window's key routing.
  Strings press(int32_t code, bool shift = false) {
    CAttrMap data;
    data.entry(CString("keycode")).setInt(code);
    data.entry(CString("is-ctrl")).setInt(0);
    data.entry(CString("is-shift")).setInt(shift ? 1 : 0);
    data.entry(CString("is-alt")).setInt(0);
    return errorLines(window->runEvent(CString("key-press"), data));
  }
  Strings type(const std::string& chars) {
    Strings errors;
    for (char ch : chars)
      for (const std::string& e : press(ch))
        errors.push_back(e);
    return errors;
  }
  // The edit box's text view of the view; null while none is shown.
  CEditText* readoutOf(CEditText* owner) const {
    const CString& name = owner->getEditBoxName();
    return name.isEmpty() ? nullptr : dynamic_cast<CEditText*>(tree->find(str(name + ".readout").c_str()));
  }
  // Bridged releases (edit boxes going) done.
  void settle() { plat::CMainLoop::instance().runPending(); }

  std::optional<test::CWindowTestTree> tree;
  CWindowRenderer* window = nullptr;
};

TEST_F(CTextViewEditTest, ReturnEndsEditingOnlyWithAcceptEnter) {
  struct Row {
    const char* acceptEnter;
    std::string focusAfter;
    Strings paragraphs;
    Strings heard;
  } rows[] = {
      {"true", "", {"ab"}, {"f text-changed", "f editbox-text-changed is-cancelled=0 paragraph-index=0 text=ab"}},
      {"false", "ui.main.f", {"ab", ""}, {}},
  };
  for (const Row& row : rows) {
    fresh();
    open({text("f", {{"title", "ab"}, {"is-accept-enter", row.acceptEnter}})});
    CEditText* f = view("f");
    ASSERT_NE(f, nullptr);
    f->hearSelf();
    ASSERT_EQ(focus("f"), Strings{});
    ASSERT_TRUE(f->isFocused());
    ASSERT_EQ(press(0xE008), Strings{}) << "End";
    heard().clear();
    ASSERT_EQ(press(kReturn), Strings{});
    EXPECT_EQ(focused(), row.focusAfter) << row.acceptEnter;
    EXPECT_EQ(f->paragraphs(), row.paragraphs) << row.acceptEnter;
    EXPECT_EQ(heard(), row.heard) << row.acceptEnter;
    EXPECT_EQ(f->isFocused(), !row.focusAfter.empty());
  }
}

TEST_F(CTextViewEditTest, EscapeDropsTheEditAndRestoresTheTextAtFocus) {
  open({text("f", {{"title", "abc"}})});
  CEditText* f = view("f");
  ASSERT_NE(f, nullptr);
  f->hearSelf();
  ASSERT_EQ(focus("f", true), Strings{});
  ASSERT_EQ(type("xy"), Strings{});
  ASSERT_EQ(f->paragraphs(), Strings{"xy"}) << "the focus by Tab selected the whole text";
  // A guard that "focus-lost" would otherwise respect.
  window->focusLossGuardTime = 1e9;
  heard().clear();
  ASSERT_EQ(press(kEscape), Strings{});
  EXPECT_EQ(window->focusLossGuardTime, 0.0);
  EXPECT_EQ(focused(), "");
  EXPECT_EQ(f->paragraphs(), Strings{"abc"});
  EXPECT_EQ(heard(), (Strings{"f title-changed", "f editbox-text-changed is-cancelled=1 paragraph-index=0 text=abc"}))
      << "no text-changed";
}

TEST_F(CTextViewEditTest, FocusShowsTheCaretAndFollowsTheWindowsCaretTimer) {
  open({text("f", {{"title", "abc"}})});
  CEditText* f = view("f");
  ASSERT_NE(f, nullptr);
  const CString timer("ui.main.window-renderer.cursor-timer");
  ASSERT_EQ(focus("f"), Strings{});
  EXPECT_TRUE(f->getWrapper()->isCaretVisible());
  EXPECT_TRUE(f->isListening(timer, CString("tick")));
  ASSERT_EQ(errorLines(f->runEvent(CString("cursor-timer"))), Strings{});
  EXPECT_TRUE(f->getWrapper()->isCaretVisible()) << "the first blink after the focus is skipped";
  ASSERT_EQ(errorLines(f->runEvent(CString("cursor-timer"))), Strings{});
  EXPECT_FALSE(f->getWrapper()->isCaretVisible());
  ASSERT_EQ(focus(""), Strings{});
  EXPECT_FALSE(f->isListening(timer, CString("tick")));
  EXPECT_FALSE(f->isFocused());
}

TEST_F(CTextViewEditTest, TabWalksTheGroupAroundItsEndsSkippingUnusableViews) {
  struct Row {
    const char* what;
    Attrs middle;
    const char* panelDisabled;
    const char* from;
    bool backward;
    const char* to;
  } rows[] = {
      {"Tab in the last goes to the first", {}, "0", "c", false, "ui.main.a"},
      {"Shift+Tab in the first goes to the last", {}, "0", "a", true, "ui.main.c"},
      {"Tab to the next", {}, "0", "a", false, "ui.main.p.b"},
      {"Shift+Tab to the previous", {}, "0", "c", true, "ui.main.p.b"},
      {"a hidden view is skipped", {{"is-hidden", "true"}}, "0", "a", false, "ui.main.c"},
      {"a disabled view is skipped", {{"is-disabled", "1"}}, "0", "a", false, "ui.main.c"},
      {"a view under a disabled parent is skipped", {}, "1", "a", false, "ui.main.c"},
  };
  for (const Row& row : rows) {
    fresh();
    Attrs middle = row.middle;
    middle.emplace_back("tab-group", "g");
    middle.emplace_back("title", "B");
    auto& b = tree->b;
    const std::string panel = b.child(
        "ui:view", "p", b.element({{"placement", "top"}, {"height", "30"}, {"is-disabled", row.panelDisabled}},
                                  {text("b", middle)}));
    open({text("a", {{"tab-group", "g"}, {"title", "A"}}), panel, text("c", {{"tab-group", "g"}, {"title", "C"}})});
    const std::string from = row.from;
    ASSERT_EQ(focus(from), Strings{}) << row.what;
    ASSERT_EQ(focused(), "ui.main." + from) << row.what;
    ASSERT_EQ(press(kTab, row.backward), Strings{}) << row.what;
    EXPECT_EQ(focused(), row.to) << row.what;
  }
}

TEST_F(CTextViewEditTest, CtrlTabAndAGroupWithoutAnotherUsableViewLeaveTheFocus) {
  open({text("a", {{"tab-group", "g"}, {"title", "A"}}), text("c", {{"tab-group", "g"}}),
        text("k1", {{"tab-group", "k"}}), text("k2", {{"tab-group", "k"}, {"is-hidden", "true"}}),
        text("alone", {{"tab-group", "h"}}), text("none")});
  CEditText* a = view("a");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(focus("a"), Strings{});
  // The window never delivers Ctrl+Tab; the view hands it to its wrapper.
  CAttrMap ctrlTab;
  ctrlTab.entry(CString("keycode")).setInt(kTab);
  ctrlTab.entry(CString("is-ctrl")).setInt(1);
  ctrlTab.entry(CString("is-shift")).setInt(0);
  ASSERT_EQ(errorLines(a->runEvent(CString("key-press"), ctrlTab)), Strings{});
  EXPECT_EQ(focused(), "ui.main.a");
  for (const char* name : {"k1", "alone", "none"}) {
    ASSERT_EQ(focus(name), Strings{});
    ASSERT_EQ(press(kTab), Strings{}) << name;
    EXPECT_EQ(focused(), std::string("ui.main.") + name) << name;
  }
}

TEST_F(CTextViewEditTest, TabGroupEntriesAreFoundByNameSoADestroyedViewIsSkipped) {
  open({text("a", {{"tab-group", "g"}}), text("b", {{"tab-group", "g"}}), text("c", {{"tab-group", "g"}})});
  auto* list = dynamic_cast<CValueList*>(tree->find("ui.main.tab-group-value-list-g"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->values.count(), 3);
  // A name left in the list after its view went.
  CStringArray names;
  for (const char* name : {"ui.main.a", "ui.main.gone", "ui.main.b", "ui.main.c"})
    names.add(name);
  ASSERT_EQ(errorLines(list->setValues(names)), Strings{});
  tree->find("ui.main.b")->destroy();
  ASSERT_EQ(focus("a"), Strings{});
  ASSERT_EQ(press(kTab), Strings{});
  EXPECT_EQ(focused(), "ui.main.c");
}

// ---------------------------------------------------------------- the edit box

// A list "l" of the value list "ui.values" (A to D unless given), with the
// attributes given.
class CTextViewEditBoxTest : public CTextViewEditTest {
protected:
  void openList(const Attrs& attrs = {}, const Strings& items = {"A", "B", "C", "D"},
                const std::vector<std::string>& beside = {}) {
    Attrs all{{"text-source", "ui.values"}, {"text-source-single-value", "-1"}, {"editbox-empty-value", "none"}};
    all.insert(all.end(), attrs.begin(), attrs.end());
    std::vector<std::string> objects{tree->b.child("ui:value-list-manual", "values", tree->b.element({}))};
    objects.insert(objects.end(), beside.begin(), beside.end());
    open({text("l", all)}, objects);
    list = view("l");
    ASSERT_NE(list, nullptr);
    setItems(items);
    ASSERT_EQ(list->paragraphs(), items);
  }
  void setItems(const Strings& items) {
    auto* values = dynamic_cast<CValueList*>(tree->find("ui.values"));
    ASSERT_NE(values, nullptr);
    CStringArray a;
    for (const std::string& item : items)
      a.add(item.c_str());
    ASSERT_EQ(errorLines(values->setValues(a)), Strings{});
  }
  // The edit box over the paragraph, shown at the layout update.
  void edit(CEditText* owner, int32_t paragraph) {
    ASSERT_EQ(errorLines(owner->startParagraphEdit(paragraph, false)), Strings{});
    ASSERT_TRUE(owner->pendingBox());
    ASSERT_EQ(layout(), Strings{});
    EXPECT_FALSE(owner->pendingBox());
    ASSERT_NE(readoutOf(owner), nullptr);
  }
  CObject* box(CEditText* owner) const { return tree->find(str(owner->getEditBoxName()).c_str()); }
  // The owner's children made as edit boxes.
  static int boxCount(CEditText* owner) {
    int n = 0;
    for (int32_t i = 0; i < owner->getChildCount(); ++i)
      n += str(owner->getChild(i)->getShortName()).rfind("temp-editbox", 0) == 0 ? 1 : 0;
    return n;
  }

  CEditText* list = nullptr;
};

TEST_F(CTextViewEditBoxTest, TheBoxSitsOverItsParagraphOrCoversTheView) {
  struct Row {
    const char* full;
    Strings attrs;  // outer-border, width, height, z-index, paragraph-index, placement-match, temp-editbox-owner
  } rows[] = {
      {"false", {"L6.0000 T45.0000", "compact", "compact", "10007", "3", "ui.main.l", "ui.main.l"}},
      {"true", {"", "100%", "100%", "10007", "3", "ui.main.l", "ui.main.l"}},
  };
  for (const Row& row : rows) {
    fresh({{"VisualScale", "2"}});
    openList({{"inner-border", "L6"}, {"line-height-modifier", "5"}, {"z-index", "7"}, {"is-editbox-full", row.full}},
             {"A", "B", "C", "D", "E"});
    list->hearSelf();
    // Lines of 10 + 5 units: paragraph 3 starts at 45.
    ASSERT_EQ(list->getWrapper()->getParagraph(3).startY, 90.0);
    edit(list, 3);
    CObject* b = box(list);
    ASSERT_NE(b, nullptr);
    Strings got;
    for (const char* name : {"outer-border", "width", "height", "z-index", "paragraph-index", "placement-match",
                             "temp-editbox-owner"})
      got.push_back(str(b->getAttrString(name)));
    EXPECT_EQ(got, row.attrs) << "is-editbox-full " << row.full;
    EXPECT_EQ(list->getEditParagraph(), 3);
    CEditText* readout = readoutOf(list);
    EXPECT_EQ(readout->paragraphs(), Strings{"D"});
    EXPECT_EQ(focused(), str(readout->getFullName())) << "the box's text view has the focus";
    const CTextWrapper* w = readout->getWrapper();
    EXPECT_EQ(w->getSelectionEnd().textIndex - w->getSelectionAnchor().textIndex, 1) << "all selected, by Tab";
    EXPECT_EQ(heard(), (Strings{"l editbox-hidden", "l editbox-shown"})) << "any older box goes first";
  }
}

TEST_F(CTextViewEditBoxTest, TheReturnedTextReplacesTheParagraph) {
  struct Row {
    const char* what;
    std::vector<int32_t> keys;
    Strings paragraphs;
    Strings heard;
  } rows[] = {
      {"empty: editbox-empty-value",
       {0xE004, kReturn},
       {"A", "B", "none", "D"},
       {"l editbox-hidden", "l text-changed", "l paragraph-text-changed paragraph-index=2"}},
      {"unchanged: nothing", {kReturn}, {"A", "B", "C", "D"}, {"l editbox-hidden"}},
      {"new", {'x', 'y', kReturn}, {"A", "B", "xy", "D"},
       {"l editbox-hidden", "l text-changed", "l paragraph-text-changed paragraph-index=2"}},
      {"Escape: nothing", {'x', kEscape}, {"A", "B", "C", "D"}, {"l editbox-hidden"}},
  };
  for (const Row& row : rows) {
    fresh();
    openList();
    list->hearSelf();
    edit(list, 2);
    const std::string name = str(list->getEditBoxName());
    heard().clear();
    for (int32_t key : row.keys)
      ASSERT_EQ(press(key), Strings{}) << row.what;
    EXPECT_EQ(focused(), "") << row.what;
    EXPECT_EQ(list->paragraphs(), row.paragraphs) << row.what;
    EXPECT_EQ(heard(), row.heard) << row.what;
    EXPECT_EQ(list->getEditBoxName(), CString()) << row.what;
    EXPECT_EQ(list->getEditParagraph(), -1) << row.what;
    EXPECT_TRUE(list->clickEditSuppressed()) << row.what;
    ASSERT_NE(tree->find(name.c_str()), nullptr) << "the box goes after the event";
    settle();
    EXPECT_EQ(tree->find(name.c_str()), nullptr) << row.what;
  }
}

TEST_F(CTextViewEditBoxTest, ASingleValueFieldAlwaysTakesTheTextAsItsOnlyParagraph) {
  for (const char* flag : {"is-editbox-on-singleclick", "is-editbox-on-dblclick"}) {
    fresh();
    open({text("f", {{"title", "old"}, {flag, "true"}})});
    CEditText* f = view("f");
    ASSERT_NE(f, nullptr);
    CAttrMap back;
    back.entry(CString("text")).setText(CString("new"));
    back.entry(CString("paragraph-index")).setInt(3);
    back.entry(CString("is-cancelled")).setInt(0);
    ASSERT_EQ(errorLines(f->runEvent(CString("editbox-text-changed"), back)), Strings{});
    EXPECT_EQ(f->paragraphs(), Strings{"new"}) << flag;
  }
}

TEST_F(CTextViewEditBoxTest, ABoxReturningAfterTheListShrankStoresNothing) {
  openList();
  list->hearSelf();
  edit(list, 3);
  ASSERT_EQ(type("xy"), Strings{});
  setItems({"A", "B"});
  ASSERT_EQ(list->paragraphs(), (Strings{"A", "B"}));
  heard().clear();
  ASSERT_EQ(press(kReturn), Strings{});
  EXPECT_EQ(list->paragraphs(), (Strings{"A", "B"}));
  EXPECT_EQ(list->getEditBoxName(), CString());
  EXPECT_EQ(heard(), Strings{"l editbox-hidden"}) << "no change is announced for a row that is gone";
}

TEST_F(CTextViewEditBoxTest, ANewRequestReplacesTheBoxWithoutItsText) {
  openList();
  list->hearSelf();
  edit(list, 1);
  ASSERT_EQ(type("zz"), Strings{});
  heard().clear();
  edit(list, 2);
  EXPECT_EQ(list->getEditParagraph(), 2);
  EXPECT_EQ(readoutOf(list)->paragraphs(), Strings{"C"});
  EXPECT_EQ(focused(), str(list->getEditBoxName()) + ".readout");
  EXPECT_EQ(list->paragraphs(), (Strings{"A", "B", "C", "D"})) << "the old box's text is dropped";
  EXPECT_EQ(heard(), (Strings{"l editbox-hidden", "l editbox-shown"}));
  EXPECT_EQ(boxCount(list), 2) << "the old box goes after the event";
  settle();
  EXPECT_EQ(boxCount(list), 1);
  ASSERT_EQ(type("q"), Strings{});
  ASSERT_EQ(press(kReturn), Strings{});
  EXPECT_EQ(list->paragraphs(), (Strings{"A", "B", "q", "D"}));
}

TEST_F(CTextViewEditBoxTest, ABoxDestroyedMeanwhileIsSkipped) {
  openList();
  list->hearSelf();
  edit(list, 1);
  box(list)->destroy();
  ASSERT_NE(list->getEditBoxName(), CString()) << "the owner still holds the name";
  heard().clear();
  list->hideEditBox();
  EXPECT_EQ(list->getEditBoxName(), CString());
  EXPECT_EQ(heard(), Strings{"l editbox-hidden"});
  edit(list, 2);
  EXPECT_EQ(readoutOf(list)->paragraphs(), Strings{"C"});
  EXPECT_EQ(list->getEditParagraph(), 2);
}

TEST_F(CTextViewEditBoxTest, ABrokenTemplateFailsTheBoxAndDropsTheRequest) {
  openList({{"editbox-popup-tag", "test:no-such-template"}});
  ASSERT_EQ(errorLines(list->startParagraphEdit(1, false)), Strings{});
  const Strings errors = layout();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find("test:no-such-template"), std::string::npos) << errors.front();
  EXPECT_FALSE(list->pendingBox());
  EXPECT_EQ(list->getEditBoxName(), CString());
  EXPECT_EQ(layout(), Strings{}) << "nothing is asked again";
}

TEST_F(CTextViewEditBoxTest, TheRenameQuestionGoesToItsTargetWhichThenOpensTheBox) {
  openList({{"editbox-can-rename-event", "can-rename"}, {"editbox-can-rename-target", "ui.asker"},
            {"is-paragraph-selectable", "true"}},
           {"A", "B", "C", "D"}, {tree->b.child("test:asker", "asker", tree->b.element({}))});
  ASSERT_TRUE(list->getWrapper()->setSelectedParagraph(1));
  ASSERT_EQ(errorLines(list->startParagraphEdit(0, true)), Strings{});
  ASSERT_EQ(layout(), Strings{});
  EXPECT_EQ(heard(), Strings{"asker can-rename"});
  EXPECT_EQ(list->getEditBoxName(), CString()) << "the target decides";
  // Without its target nothing happens at all.
  ASSERT_EQ(errorLines(list->setAttrString(CString("editbox-can-rename-target"), CString("ui.nobody"), true)),
            Strings{});
  ASSERT_EQ(errorLines(list->startParagraphEdit(0, true)), Strings{});
  EXPECT_FALSE(list->pendingBox());
  // The target's answer: the box over the selected paragraph.
  edit(list, -1);
  EXPECT_EQ(list->getEditParagraph(), 1);
  EXPECT_EQ(readoutOf(list)->paragraphs(), Strings{"B"});
}

TEST_F(CTextViewEditTest, TabFromAnEditBoxMovesOnFromItsOwnersPlace) {
  open({text("f1", {{"title", "one"}, {"tab-group", "g"}, {"is-editbox-on-dblclick", "true"}}),
        text("f2", {{"title", "two"}, {"tab-group", "g"}, {"is-editbox-on-singleclick", "true"}}),
        text("p3", {{"title", "three"}, {"tab-group", "g"}})});
  CEditText* f1 = view("f1");
  CEditText* f2 = view("f2");
  ASSERT_NE(f2, nullptr);
  ASSERT_EQ(errorLines(f1->startParagraphEdit(0, false)), Strings{});
  ASSERT_EQ(layout(), Strings{});
  ASSERT_NE(readoutOf(f1), nullptr);
  ASSERT_EQ(type("1"), Strings{});
  // The next view edits by click: it opens its own box on paragraph 0.
  ASSERT_EQ(press(kTab), Strings{});
  EXPECT_TRUE(f2->pendingBox());
  ASSERT_EQ(layout(), Strings{});
  ASSERT_NE(readoutOf(f2), nullptr);
  EXPECT_EQ(focused(), str(f2->getEditBoxName()) + ".readout");
  EXPECT_EQ(f2->getEditParagraph(), 0);
  EXPECT_EQ(f1->getEditBoxName(), CString()) << "the first box returned its text at its blur";
  EXPECT_EQ(f1->paragraphs(), Strings{"1"});
  settle();
  // From the second box on to the plain view, which takes the focus.
  ASSERT_EQ(press(kTab), Strings{});
  EXPECT_EQ(focused(), "ui.main.p3");
  EXPECT_EQ(f2->getEditBoxName(), CString());
}

TEST_F(CTextViewEditTest, PasteReplacesTheWholeTextAndCopyCopiesIt) {
  open({text("f", {{"title", "abc"}})});
  CEditText* f = view("f");
  ASSERT_NE(f, nullptr);
  f->hearSelf();
  CSystem::setClipboardText(CString("pasted"));
  ASSERT_EQ(errorLines(f->runEvent(CString("paste"))), Strings{});
  EXPECT_EQ(f->paragraphs(), Strings{"pasted"});
  EXPECT_EQ(heard(), Strings{"f text-changed"});
  CSystem::setClipboardText(CString("other"));
  ASSERT_EQ(errorLines(f->runEvent(CString("copy"))), Strings{});
  CString copied;
  CSystem::getClipboardText(copied);
  EXPECT_EQ(str(copied), "pasted") << "the whole text, nothing being selected";
  const CTextWrapper* w = f->getWrapper();
  EXPECT_EQ(w->getSelectionAnchor().textIndex, w->getSelectionEnd().textIndex) << "nothing stays selected";
}

TEST_F(CTextViewEditTest, VirtualKeyboardKeysBecomeKeyPresses) {
  struct Row {
    const char* key;
    const char* capsButton;
    const char* capsBefore;
    std::string press;  // empty: none
    const char* capsAfter;
  } rows[] = {
      {"A", "ui.caps", "0", "keycode=97", "0"},
      {"A", "ui.caps", "1", "keycode=65", "1"},
      {"a", "ui.caps", "0", "keycode=97", "0"},
      {"a", "ui.caps", "1", "keycode=97", "1"},
      {"Z", "", "0", "keycode=122", "0"},
      {"Bkspace", "ui.caps", "0", "keycode=57348", "0"},
      {"OK", "ui.caps", "0", "keycode=57350", "0"},
      {"Cancel", "ui.caps", "0", "keycode=57345", "0"},
      {"Tab", "ui.caps", "0", "keycode=57349", "0"},
      {"CAPS", "ui.caps", "0", "", "1"},
      {"CAPS", "ui.caps", "1", "", "0"},
      {"CAPS", "", "0", "keycode=-1", "0"},
      {"", "ui.caps", "0", "", "0"},
  };
  for (const Row& row : rows) {
    fresh();
    open({text("f", {{"title", "xy"}})},
         {tree->b.child("core:object", "caps", tree->b.element({{"is-active", row.capsBefore}}))});
    CEditText* f = view("f");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(focus("f"), Strings{});
    f->recordKeys = true;
    CAttrMap data;
    data.entry(CString("key")).setText(CString(row.key));
    data.entry(CString("caps-button")).setText(CString(row.capsButton));
    ASSERT_EQ(errorLines(f->runEvent(CString("virtual-keyboard-press"), data)), Strings{}) << row.key;
    const Strings expected =
        row.press.empty() ? Strings{} : Strings{"f key-press is-ctrl=0 is-shift=0 " + row.press};
    EXPECT_EQ(heard(), expected) << row.key << " caps " << row.capsBefore;
    EXPECT_EQ(str(tree->find("ui.caps")->getAttrString("is-active")), row.capsAfter) << row.key;
    if (std::string(row.key) == "CAPS") {
      EXPECT_EQ(f->paragraphs(), Strings{"xy"}) << "the wrapper ignores -1";
    }
  }
}

TEST_F(CTextViewEditTest, EachViewsKeyboardClosesTheWindowsLastOne) {
  const Attrs keyboard{{"is-virtual-keyboard-allowed", "true"}, {"virtual-keyboard-tag", "test:keyboard"}};
  auto& b = tree->b;
  open({text("a", keyboard), text("b", keyboard), text("plain", {{"virtual-keyboard-tag", "test:keyboard"}})},
       {b.child("ui:global-settings", "global-settings", b.element({{"show-virtual-keyboard", "true"}})),
        b.child("test:asker", "kb-a", b.element({})), b.child("test:asker", "kb-b", b.element({}))});
  CEditText* a = view("a");
  CEditText* bView = view("b");
  ASSERT_NE(bView, nullptr);
  ASSERT_EQ(focus("a"), Strings{});
  EXPECT_DOUBLE_EQ(window->focusLossGuardTime, tree->sharedData()->getTime() + 0.2)
      << "the keyboard's window does not take the focus away";
  EXPECT_EQ(heard(), Strings{}) << "opened at the layout update";
  ASSERT_EQ(layout(), Strings{});
  EXPECT_EQ(heard(), Strings{"a popup-toggle is-popup-toggle-always-create=1 popup-tag=test:keyboard "
                             "window-alignment=bottom-local-center"});
  EXPECT_EQ(str(window->getAttrString("last-virtual-keyboard")), "ui.kb-a");
  // Another view's keyboard closes the window's last one first.
  heard().clear();
  ASSERT_EQ(errorLines(bView->openVirtualKeyboard()), Strings{});
  EXPECT_EQ(heard(), (Strings{"kb-a close-window", "b popup-toggle is-popup-toggle-always-create=1 "
                                                   "popup-tag=test:keyboard window-alignment=bottom-local-center"}));
  EXPECT_EQ(str(window->getAttrString("last-virtual-keyboard")), "ui.kb-b");
  // The blur closes the view's own; a view not allowed one opens none.
  heard().clear();
  ASSERT_EQ(focus("plain"), Strings{});
  ASSERT_EQ(layout(), Strings{});
  EXPECT_EQ(heard(), Strings{"a popup-toggle"});
  EXPECT_EQ(a->getCurrentPopup(), CString());
}

} // namespace
} // namespace orv

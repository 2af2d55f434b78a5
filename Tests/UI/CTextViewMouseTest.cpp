// The text view's mouse: the hovered row and the auto click it resets, the
// drag that extends a selection, presses that count as single clicks, the
// remove button, releases that report a choice (to a result target, as a
// popup result, by a sub-list, or by closing the popup), the delayed click
// edit, the right button, the wheel; the auto click of a resting pointer,
// the scroller step and the selection kept in view after initChilds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"
#include "Core/CreatorTable.h"
#include "Other/CLinearBitmap.h"
#include "Platform/CMainLoop.h"
#include "Support/CJournalView.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "UI/AttrReaders.h"
#include "UI/CDynListObject.h"
#include "UI/CIntervalTimer.h"
#include "UI/CTextView.h"
#include "UI/CValueList.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/TextTestSupport.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using Lines = std::vector<std::string>;
using Attrs = test::CViewTestTree::Attrs;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("textmouse"));

// A text view that records the view commands run ("mouse-press dbl=0"),
// the events it sends to its listeners and the delayed edit's tick.
class CMouseText : public CTextView {
public:
  static CObject* create() { return new CMouseText(); }
  static void registerEvents(CClassInfo* info) {
    CTextView::registerEvents(info);
    info->events.addPlain("heard-selected-paragraph-changed", [](CObject* o) -> CError* {
      static_cast<CMouseText*>(o)->heard.push_back("selected-paragraph-changed");
      return nullptr;
    });
    info->events.addPlain("heard-paragraph-dbl-clicked", [](CObject* o) -> CError* {
      static_cast<CMouseText*>(o)->heard.push_back("paragraph-dbl-clicked");
      return nullptr;
    });
    info->events.addPlain("heard-text-changed", [](CObject* o) -> CError* {
      static_cast<CMouseText*>(o)->heard.push_back("text-changed");
      return nullptr;
    });
  }
  void hearSelf() {
    for (const char* event : {"selected-paragraph-changed", "paragraph-dbl-clicked", "text-changed"})
      listenObject(getFullName(), CString(event), CString((std::string("heard-") + event).c_str()));
  }
  CError* runCommand(const CString& event, CAttrMap* data) override {
    std::string line = str(event);
    if (data != nullptr && data->findValue("is-double-click") != nullptr)
      line += " dbl=" + std::to_string(readEventInt(*data, "is-double-click", -1));
    commands.push_back(line);
    return CTextView::runCommand(event, data);
  }
  CError* onEditBoxTimer() override {
    heard.push_back("editbox-timer");
    return CTextView::onEditBoxTimer();
  }
  bool mouseDownInside() const { return isMouseDownInside; }
  bool removeHovered() const { return isRemoveButtonHovered; }
  bool removePressed() const { return isRemoveButtonPressed; }
  int32_t removeX() const { return removeButtonX; }
  int32_t removeY() const { return removeButtonY; }
  bool editPending() const { return isPendingEditBox; }
  int32_t editParagraphPending() const { return pendingEditParagraph; }
  CObject* delayTimer() const { return editBoxDelayTimer; }
  Lines heard;
  Lines commands;
};

// Items with their information; the item at withSubList opens list 7.
class CPopupItems : public CDynListObject {
public:
  static CObject* create() { return new CPopupItems(); }
  void getListItems(int32_t listId, CStringArray& out) override {
    for (size_t i = 0; i < items.size(); ++i) {
      out.add(CString(items[i].c_str()));
      setItemRecord(listId, int32_t(i), int32_t(i), false);
    }
  }
  int32_t getChildListId(int32_t listId, int32_t index) override {
    if (listId == -1)
      return 0;
    return index == withSubList ? 7 : -1;
  }
  CError* getItemInfo(int32_t listId, int32_t index, CAttrMap& info) override {
    info.clear();
    info.setFromString(CString("preset-id"), CString(("p" + std::to_string(listId * 100 + index)).c_str()));
    return nullptr;
  }
  std::vector<std::string> items{"alpha|1", "beta", "more"};
  int withSubList = 2;
};

// The receiver of popup results: each result as its entries in name order.
class CResultReceiver : public CView {
public:
  static CObject* create() { return new CResultReceiver(); }
  CError* onPopupResult(CAttrMap& data) override {
    std::string line;
    for (auto& entry : data) {
      CString text;
      entry.value.getText(text);
      line += (line.empty() ? "" : " ") + str(entry.key) + "=" + str(text);
    }
    results.push_back(line);
    return nullptr;
  }
  Lines results;
};

const CreatorTable kRows[] = {
    {"test:mouse-text", &CMouseText::create, &CMouseText::registerEvents},
    {"test:popup-items", &CPopupItems::create, &CObject::registerEvents},
    {"test:result-receiver", &CResultReceiver::create, &CView::registerEvents},
    {nullptr, nullptr, nullptr},
};

CAttrMap pointer(double x, double y, const Attrs& more = {}) {
  CAttrMap data;
  data.entry(CString("x")).setReal(x);
  data.entry(CString("y")).setReal(y);
  for (const auto& [k, v] : more)
    data.setFromString(CString(k.c_str()), CString(v.c_str()));
  return data;
}

// Rows are 10 pixels high at scale 1: row i spans y 10 i to 10 i + 10.
const Attrs kListAttrs{{"font-name", "ui.font"},
                       {"text-alignment", "left"},
                       {"text-alignment-v", "top"},
                       {"is-read-only", "1"},
                       {"is-paragraph-selectable", "1"},
                       {"is-paragraph-hoverable", "1"},
                       {"selected-paragraph", "-1"},
                       {"placement", "top"}};

class CTextViewMouseTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    ASSERT_EQ(CObject::registerCreators(kRows), nullptr);
  }
  static CStringArray rows(int count) {
    CStringArray a;
    for (int i = 0; i < count; ++i)
      a.add(CString(("row " + std::to_string(i)).c_str()));
    return a;
  }
  // A list of count rows "row N" from the value list "ui.win.values", 100 x
  // height pixels.
  CMouseText* makeList(test::CViewTestTree& tree, int count, const Attrs& more = {}, const char* height = "50") {
    EXPECT_NE(test::addTextFonts(tree), nullptr);
    values = tree.add<CValueList>(tree.window, "ui:value-list-manual", "values");
    EXPECT_EQ(values->setValues(rows(count)), nullptr);
    Attrs attrs(kListAttrs);
    attrs.push_back({"text-source", ".^values"});
    attrs.push_back({"text-source-single-value", "-1"});
    attrs.push_back({"height", height});
    attrs.insert(attrs.end(), more.begin(), more.end());
    return place(tree, tree.add<CMouseText>(tree.window, "test:mouse-text", "list", attrs));
  }
  static CMouseText* place(test::CViewTestTree& tree, CMouseText* text) {
    if (text == nullptr)
      return nullptr;
    tree.window->getAreaGraph()->queueChanged(&text->getArea());
    EXPECT_EQ(errorLines(tree.window->updateLayout()), Lines{});
    text->hearSelf();
    return text;
  }
  static Lines run(CObject* view, const char* event, CAttrMap data) { return errorLines(view->runEvent(CString(event), data)); }
  // A move to the point, a press and a release.
  static Lines click(CObject* view, double x, double y, bool doubleClick = false) {
    Lines out = run(view, "mouse-move", pointer(x, y));
    Lines press = run(view, "mouse-press", pointer(x, y, {{"is-double-click", doubleClick ? "1" : "0"}}));
    out.insert(out.end(), press.begin(), press.end());
    Lines more = run(view, "mouse-release", pointer(x, y));
    out.insert(out.end(), more.begin(), more.end());
    return out;
  }
  static long count(const Lines& lines, const std::string& line) { return std::count(lines.begin(), lines.end(), line); }

  CValueList* values = nullptr;
};

TEST_F(CTextViewMouseTest, RowChangesResetTheAutoClickOnceEach) {
  test::CViewTestTree tree;
  CMouseText* list = makeList(tree, 4);
  ASSERT_NE(list, nullptr);
  struct Move {
    double y;
    int32_t hover;
    int resets;  // so far
  } moves[] = {{5, 0, 1}, {7, 0, 1}, {9.5, 0, 1}, {15, 1, 2}, {16, 1, 2}, {35, 3, 3}, {31, 3, 3}, {5, 0, 4}};
  for (const Move& m : moves) {
    ASSERT_EQ(run(list, "mouse-move", pointer(20, m.y)), Lines{});
    EXPECT_EQ(list->getWrapper()->getHoverRow(), m.hover) << m.y;
    EXPECT_EQ(count(tree.sink.windowEvents, "reset-auto-click"), m.resets) << m.y;
  }
  EXPECT_EQ(count(list->commands, "mouse-move"), 8) << "every move runs its commands";

  // Enter and exit switch the hover state; exit and top exit clear the row.
  ASSERT_EQ(errorLines(list->runEvent(CString("mouse-enter"))), Lines{});
  EXPECT_TRUE(list->isStateOn(CString("hover")));
  ASSERT_EQ(errorLines(list->runEvent(CString("mouse-top-exit"))), Lines{});
  EXPECT_EQ(list->getWrapper()->getHoverRow(), -1);
  ASSERT_EQ(run(list, "mouse-move", pointer(20, 15)), Lines{});
  ASSERT_EQ(errorLines(list->runEvent(CString("mouse-exit"))), Lines{});
  EXPECT_FALSE(list->isStateOn(CString("hover")));
  EXPECT_EQ(list->getWrapper()->getHoverRow(), -1);
  EXPECT_EQ(count(list->commands, "mouse-enter") + count(list->commands, "mouse-exit"), 2)
      << "the top exit runs no commands";
}

TEST_F(CTextViewMouseTest, OnlyADragThatBeganInsideExtendsTheSelection) {
  test::CViewTestTree tree;
  ASSERT_NE(test::addTextFonts(tree), nullptr);
  auto* text = place(tree, tree.add<CMouseText>(tree.window, "test:mouse-text", "edit",
                                                {{"font-name", "ui.font"}, {"title", "hello world"},
                                                 {"text-alignment", "left"}, {"placement", "top"}}));
  ASSERT_NE(text, nullptr);
  CTextWrapper* w = text->getWrapper();
  const auto selected = [&] { return w->getSelectionAnchor().textIndex != w->getSelectionEnd().textIndex; };
  // The button came down elsewhere.
  ASSERT_EQ(run(text, "mouse-move", pointer(2, 5, {{"is-button-l", "1"}})), Lines{});
  ASSERT_EQ(run(text, "mouse-move", pointer(40, 5, {{"is-button-l", "1"}})), Lines{});
  EXPECT_FALSE(selected());
  EXPECT_FALSE(text->mouseDownInside());

  ASSERT_EQ(run(text, "mouse-press", pointer(2, 5)), Lines{});
  EXPECT_TRUE(text->mouseDownInside());
  ASSERT_EQ(run(text, "mouse-move", pointer(40, 5, {{"is-button-l", "1"}})), Lines{});
  EXPECT_TRUE(selected());
  ASSERT_EQ(run(text, "mouse-release", pointer(40, 5)), Lines{});
  EXPECT_FALSE(text->mouseDownInside());
}

TEST_F(CTextViewMouseTest, DoubleClicksWithoutAUsableRowAreSingleClicks) {
  struct Case {
    const char* name;
    double y;
    Lines commands;
    Lines heard;
  } cases[] = {
      {"on a row", 15, {"mouse-move", "mouse-press dbl=1", "mouse-release"}, {"paragraph-dbl-clicked"}},
      {"below the rows", 45, {"mouse-move", "mouse-press dbl=0"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CViewTestTree tree;
    CMouseText* list = makeList(tree, 3, {{"selected-paragraph", "1"}});
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getWrapper()->getSelectedRow(), 1);
    list->commands.clear();
    ASSERT_EQ(click(list, 20, c.y, true), Lines{});
    EXPECT_EQ(list->commands, c.commands) << "a release where no row lies does nothing";
    EXPECT_EQ(list->heard, c.heard);
  }

  // On the remove button: the data says single, and nothing else runs.
  test::CViewTestTree tree;
  ASSERT_NE(test::addButtonImages(tree), nullptr);
  CMouseText* list = makeList(tree, 3,
                              {{"selected-paragraph", "1"}, {"is-paragraph-removable", "1"},
                               {"remove-paragraph-image-set", "shared::is.button"}, {"remove-paragraph-glyph", "first"}});
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(run(list, "mouse-move", pointer(20, 15)), Lines{});
  list->commands.clear();
  CAttrMap press = pointer(list->removeX() + 1, 15, {{"is-double-click", "1"}});
  ASSERT_EQ(errorLines(list->runEvent(CString("mouse-press"), press)), Lines{});
  EXPECT_EQ(readEventInt(press, "is-double-click", -1), 0);
  EXPECT_TRUE(list->removePressed());
  EXPECT_EQ(list->commands, Lines{});
  EXPECT_EQ(list->heard, Lines{});
}

TEST_F(CTextViewMouseTest, TheRemoveButtonRemovesTheHoveredRowAndKeepsTheScrollPosition) {
  struct Case {
    int32_t selected;
    int32_t selectedAfter;
  } cases[] = {{6, 5}, {4, -1}, {2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    test::CViewTestTree tree({}, {{"height", "300"}});
    ASSERT_NE(test::addButtonImages(tree), nullptr);
    // 10 rows, 100 pixels, in 50: scrolled by 20 pixels.
    CMouseText* list = makeList(tree, 10,
                                {{"is-scrollable", "1"}, {"is-paragraph-removable", "1"},
                                 {"remove-paragraph-image-set", "shared::is.button"},
                                 {"remove-paragraph-glyph", "first"}, {"offset-y", "0.2"}});
    ASSERT_NE(list, nullptr);
    CTextWrapper* w = list->getWrapper();
    w->setSelectedParagraph(c.selected);
    ASSERT_DOUBLE_EQ(list->getArea().offsetY, 0.2);

    // Row 4 (40 to 50 in the text) shows 20 pixels higher and is hovered:
    // its button, 4 x 4, 4 pixels from the right edge, moved up with it.
    const double rowY = 45 - 20;
    ASSERT_EQ(run(list, "mouse-move", pointer(20, rowY)), Lines{});
    ASSERT_EQ(w->getHoverRow(), 4);
    EXPECT_FALSE(list->removeHovered());
    EXPECT_EQ(list->removeX(), 100 - 4 - 4);
    EXPECT_EQ(list->removeY(), 43 - 20);
    // Within 4 pixels of it counts.
    ASSERT_EQ(run(list, "mouse-move", pointer(list->removeX() - 4, rowY)), Lines{});
    EXPECT_TRUE(list->removeHovered());
    list->commands.clear();
    ASSERT_EQ(click(list, list->removeX() - 4, rowY), Lines{});

    EXPECT_EQ(values->values.count(), 9);
    EXPECT_EQ(str(*values->values[4]), "row 5");
    ASSERT_EQ(w->getParagraphCount(), 9);
    EXPECT_EQ(str(w->getParagraph(4).sourceText), "row 5");
    EXPECT_EQ(w->getSelectedRow(), c.selectedAfter);
    EXPECT_FALSE(list->removePressed());
    double tw = 0, th = 0;
    w->getTextSize(tw, th);
    EXPECT_NEAR(list->getArea().offsetY * th, 20.0, 0.01) << "the same pixels stay at the top";
    EXPECT_EQ(list->commands, Lines{"mouse-move"}) << "no press or release commands";
    // The next preparation hovers the row now under the pointer.
    EXPECT_EQ(w->getHoverRow(), -1);
    ASSERT_TRUE(list->prepareDraw());
    EXPECT_EQ(w->getHoverRow(), 4);
  }
}

TEST_F(CTextViewMouseTest, APressOnTheRemoveButtonWaitsForAReleaseOverARow) {
  test::CViewTestTree tree;
  ASSERT_NE(test::addButtonImages(tree), nullptr);
  CMouseText* list = makeList(tree, 3,
                              {{"is-paragraph-removable", "1"}, {"remove-paragraph-image-set", "shared::is.button"},
                               {"remove-paragraph-glyph", "first"}});
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(run(list, "mouse-move", pointer(20, 15)), Lines{});
  ASSERT_EQ(run(list, "mouse-press", pointer(list->removeX() + 1, 15)), Lines{});
  ASSERT_TRUE(list->removePressed());
  ASSERT_EQ(run(list, "mouse-release", pointer(list->removeX() + 1, 45)), Lines{});
  EXPECT_TRUE(list->removePressed()) << "below the rows: still pending";
  EXPECT_EQ(values->values.count(), 3);
  ASSERT_EQ(run(list, "mouse-release", pointer(list->removeX() + 1, 15)), Lines{});
  EXPECT_FALSE(list->removePressed());
  EXPECT_EQ(values->values.count(), 2);
}

TEST_F(CTextViewMouseTest, TextDoesNotRunUnderTheRemoveButton) {
  test::CViewTestTree tree({"Text"}, {{"height", "300"}});
  ASSERT_NE(test::addButtonImages(tree), nullptr);
  // A button 6 x 20, whose band holds the rows' baselines.
  CMouseText* list = makeList(tree, 3,
                              {{"is-paragraph-removable", "1"}, {"remove-paragraph-image-set", "shared::is.button"},
                               {"remove-paragraph-glyph", "big"}, {"text-color", "/Text"}});
  ASSERT_NE(list, nullptr);
  // Rows wider than the view: glyphs up to its right edge.
  ASSERT_EQ(values->setValues([] {
              CStringArray a;
              for (int i = 0; i < 3; ++i)
                a.add(CString(std::string(24, 'w').c_str()));
              return a;
            }()),
            nullptr);
  // The glyph pixels of row 1 right of x, counted over the row's band.
  const auto glyphsRightOf = [&](int32_t x) {
    EXPECT_TRUE(list->prepareDraw());
    CLinearBitmap bitmap;
    EXPECT_EQ(bitmap.resize(100, 50, true), nullptr);
    list->paint(CPaintContext{&bitmap, 0, 0, CIntRect{0, 0, 100, 50}, 0});
    int n = 0;
    for (int32_t y = 10; y < 20; ++y)
      for (int32_t px = x + 1; px < list->removeX(); ++px)
        n += bitmap.pixel(px, y)[0] != 0 ? 1 : 0;
    return n;
  };
  ASSERT_EQ(run(list, "mouse-move", pointer(20, 5)), Lines{});
  ASSERT_GT(list->removeX(), 16);
  const int32_t hideFrom = list->removeX() - 16;
  EXPECT_GT(glyphsRightOf(hideFrom), 0) << "row 1 without the button";
  ASSERT_EQ(run(list, "mouse-move", pointer(20, 15)), Lines{});
  ASSERT_EQ(list->removeX(), 100 - 6 - 4);
  EXPECT_EQ(glyphsRightOf(hideFrom), 0) << "row 1 under the button";
}

// A popup list: its window "ui.win.popup" names the opener, the receiver
// "ui.win.opener", and the list reports to the window.
class CTextViewPopupListTest : public CTextViewMouseTest {
protected:
  CMouseText* makePopupList(test::CViewTestTree& tree, const Attrs& more = {}) {
    EXPECT_NE(test::addTextFonts(tree), nullptr);
    receiver = tree.add<CResultReceiver>(tree.window, "test:result-receiver", "opener");
    items = tree.add<CPopupItems>(tree.window, "test:popup-items", "items");
    popup = tree.add<CView>(tree.window, "ui:view", "popup",
                            {{"opener", "ui.win.opener"}, {"chosen", "-1"}, {"placement", "top"}, {"height", "50"}});
    Attrs attrs(kListAttrs);
    attrs.insert(attrs.end(), {{"text-source", "ui.win.items"}, {"dynamic-list-parent-id", "-1"},
                               {"separator-char", "|"}, {"result-target", "ui.win.popup"},
                               {"result-target-redirect-attr", "opener"}, {"height", "50"}});
    attrs.insert(attrs.end(), more.begin(), more.end());
    return place(tree, tree.add<CMouseText>(popup, "test:mouse-text", "list", attrs));
  }
  CResultReceiver* receiver = nullptr;
  CPopupItems* items = nullptr;
  CView* popup = nullptr;
};

TEST_F(CTextViewPopupListTest, AClickOnAnotherRowSendsThePopupResultAndASubListRowOpensItsList) {
  test::CViewTestTree tree;
  CMouseText* list = makePopupList(tree, {{"result-target-index-attr", "chosen"}});
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(click(list, 20, 15), Lines{});
  EXPECT_EQ(list->getWrapper()->getSelectedRow(), 1);
  EXPECT_EQ(list->heard, Lines{"selected-paragraph-changed"});
  EXPECT_EQ(popup->getAttrInt("chosen"), 1);
  EXPECT_EQ(receiver->results,
            Lines{"index=1 list-id=0 preset-id=p1 source-popup=ui.win text=beta"});
  EXPECT_EQ(list->commands, (Lines{"mouse-move", "mouse-press dbl=0", "mouse-release"}));

  // The item title, uncut, is the text.
  ASSERT_EQ(click(list, 20, 5), Lines{});
  EXPECT_EQ(receiver->results.back(), "index=0 list-id=0 preset-id=p0 source-popup=ui.win text=alpha|1");

  // A row with a sub-list opens it beside the row and sends no result.
  receiver->results.clear();
  ASSERT_EQ(click(list, 20, 25), Lines{});
  EXPECT_EQ(receiver->results, Lines{});
  EXPECT_EQ(tree.sink.popups, Lines{"ui.win.popup.list ui:window-app-popup-list"});
  EXPECT_EQ(popup->getAttrInt("chosen"), 0) << "the index attribute is not set either";
}

TEST_F(CTextViewPopupListTest, AClickOnTheSelectedRow) {
  struct Case {
    const char* name;
    double y;  // row 1 plain, row 2 with a sub-list
    Attrs attrs;
    int results;
    bool closes;
  } cases[] = {
      {"sends nothing", 15, {}, 0, false},
      {"sends the same result", 15, {{"do-send-same-result", "1"}}, 1, false},
      {"cancels", 15, {{"is-selected-paragraph-click-cancels", "1"}}, 0, true},
      {"on a sub-list row does not cancel", 25, {{"is-selected-paragraph-click-cancels", "1"}}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CViewTestTree tree;
    Attrs attrs(c.attrs);
    attrs.push_back({"selected-paragraph", c.y < 20 ? "1" : "2"});
    CMouseText* list = makePopupList(tree, attrs);
    ASSERT_NE(list, nullptr);
    const size_t popupsBefore = tree.sink.popups.size();
    ASSERT_EQ(click(list, 20, c.y), Lines{});
    EXPECT_EQ(int(receiver->results.size()), c.results);
    EXPECT_EQ(list->heard, c.results > 0 ? Lines{"selected-paragraph-changed"} : Lines{});
    EXPECT_EQ(count(tree.sink.windowEvents, "close-window"), c.closes ? 1 : 0);
    EXPECT_EQ(tree.sink.popups.size(), popupsBefore) << "no sub-list opens again";
  }
}

TEST_F(CTextViewPopupListTest, AClickThatSelectsNothingReportsNothing) {
  // Rows that cannot be selected: the release leaves the selection at -1.
  for (const char* same : {"0", "1"}) {
    SCOPED_TRACE(same);
    test::CViewTestTree tree;
    CMouseText* list = makePopupList(tree, {{"is-paragraph-selectable", "0"},
                                            {"do-send-same-result", same},
                                            {"result-target-index-attr", "chosen"}});
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(click(list, 20, 15), Lines{});
    EXPECT_EQ(list->getWrapper()->getSelectedRow(), -1);
    EXPECT_EQ(receiver->results, Lines{});
    EXPECT_EQ(list->heard, Lines{});
    EXPECT_EQ(popup->getAttrInt("chosen"), -1);
    EXPECT_EQ(list->commands, (Lines{"mouse-move", "mouse-press dbl=0", "mouse-release"}));
  }
}

TEST_F(CTextViewPopupListTest, OnlyARightClickSelectsWhereAsked) {
  for (const char* selects : {"1", "0"}) {
    SCOPED_TRACE(selects);
    test::CViewTestTree tree;
    CMouseText* list = makePopupList(tree, {{"is-right-click-selects", selects}});
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(run(list, "mouse-release-r", pointer(20, 15)), Lines{});
    const bool on = std::string(selects) == "1";
    EXPECT_EQ(list->getWrapper()->getSelectedRow(), on ? 1 : -1);
    EXPECT_EQ(receiver->results.size(), on ? 1u : 0u);
    EXPECT_EQ(list->commands, on ? (Lines{"mouse-release", "mouse-release-r"}) : Lines{"mouse-release-r"});
  }
}

TEST_F(CTextViewPopupListTest, AnAutoClickOpensOnlyASubList) {
  test::CViewTestTree tree;
  CMouseText* list = makePopupList(tree, {{"selected-paragraph", "2"}});
  ASSERT_NE(list, nullptr);
  // The sub-list of row 2 is open.
  CAttrMap open;
  open.setFromString(CString("popup-tag"), CString("test:sub"));
  ASSERT_EQ(errorLines(list->runEvent(CString("popup-toggle"), open)), Lines{});
  ASSERT_TRUE(list->isPopupOpen());
  // On the selected row: nothing.
  ASSERT_EQ(run(list, "auto-click", pointer(20, 25)), Lines{});
  EXPECT_TRUE(tree.sink.closed.empty());
  // On a row without a sub-list: the popup closes and none opens.
  ASSERT_EQ(run(list, "auto-click", pointer(20, 5)), Lines{});
  EXPECT_EQ(list->getWrapper()->getSelectedRow(), 0);
  EXPECT_EQ(tree.sink.closed, Lines{"popup-test:sub"});
  EXPECT_EQ(tree.sink.popups.size(), 1u);
  EXPECT_FALSE(list->isPopupOpen());
  // Back on the sub-list row: it opens.
  ASSERT_EQ(run(list, "auto-click", pointer(20, 25)), Lines{});
  ASSERT_EQ(tree.sink.popups.size(), 2u);
  EXPECT_EQ(tree.sink.popups.back(), "ui.win.popup.list ui:window-app-popup-list");
}

TEST_F(CTextViewMouseTest, DoubleClickedFieldsEditTheirValue) {
  struct Case {
    const char* flag;
    bool doubleClick;
    bool edits;
  } cases[] = {
      {"is-editbox-on-dblclick", true, true},
      {"is-editbox-on-dblclick", false, false},
      {"is-editbox-on-singleclick", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + (c.doubleClick ? " double" : " single"));
    test::CViewTestTree tree;
    ASSERT_NE(test::addTextFonts(tree), nullptr);
    auto* field = place(tree, tree.add<CMouseText>(tree.window, "test:mouse-text", "field",
                                                   {{"font-name", "ui.font"}, {"title", "120"},
                                                    {"is-read-only", "1"}, {c.flag, "1"}, {"placement", "top"}}));
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(click(field, 2, 5, c.doubleClick), Lines{});
    EXPECT_EQ(field->editPending(), c.edits);
    if (c.edits)
      EXPECT_EQ(field->editParagraphPending(), 0);
    EXPECT_EQ(field->heard, Lines{}) << "no paragraph-dbl-clicked for an editing field";
  }
}

TEST_F(CTextViewMouseTest, TheScrollerStepIsOneLineOfTheVisibleHeight) {
  test::CViewTestTree tree({}, {{"height", "300"}});
  ASSERT_NE(test::addTextFonts(tree), nullptr);
  auto* values = tree.add<CValueList>(tree.window, "ui:value-list-manual", "values");
  ASSERT_EQ(values->setValues(rows(20)), nullptr);
  Attrs attrs(kListAttrs);
  attrs.insert(attrs.end(), {{"text-source", ".^values"}, {"text-source-single-value", "-1"},
                             {"is-scrollable", "1"}, {"height", "40"}, {"line-height-modifier", "0"}});
  CObject* made = nullptr;
  ASSERT_EQ(tree.window->addChild(made, CString("test:mouse-text"), CString("list"), false), nullptr);
  CObject* scroller = nullptr;
  ASSERT_EQ(made->addChild(scroller, CString("ui:view"), CString("scroller-v"), false), nullptr);
  ASSERT_EQ(errorLines(test::CViewTestTree::initChild(scroller, {{"placement", "scroller-v"}})), Lines{});
  CObject* bar = nullptr;
  ASSERT_EQ(scroller->addChild(bar, CString("ui:view"), CString("bar"), false), nullptr);
  ASSERT_EQ(errorLines(test::CViewTestTree::initChild(bar, {})), Lines{});
  ASSERT_EQ(errorLines(test::CViewTestTree::initChild(made, attrs)), Lines{});
  auto* list = place(tree, dynamic_cast<CMouseText*>(made));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getVerticalScroller(), bar);
  // Ascent + descent 10 over 40 visible pixels.
  EXPECT_DOUBLE_EQ(bar->getAttrDouble("scroll-step-size"), 10.0 / 40.0);
}

TEST_F(CTextViewMouseTest, ForASecondTheSelectedRowIsCentredAtEachContentUpdate) {
  struct Case {
    const char* name;
    const char* selected;
    double clock;   // of the update, s after initChilds
    double offset;  // pixels scrolled
  } cases[] = {
      {"row 10", "10", 0.5, 105 - 25},
      {"the first row does not move the view", "0", 0.5, 0},
      {"after the second", "10", 1.5, 0},
      {"a target past the end", "40", 0.5, 200 - 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CViewTestTree tree({}, {{"height", "300"}});
    CMouseText* list = makeList(tree, 20, {{"is-scrollable", "1"}, {"selected-paragraph", c.selected}});
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(errorLines(list->setAttrDouble(CString("offset-y"), 0.0, true)), Lines{});
    tree.sink.clock = c.clock;
    ASSERT_EQ(errorLines(list->updateContentSize()), Lines{});
    double w = 0, h = 0;
    list->getWrapper()->getTextSize(w, h);
    EXPECT_NEAR(list->getArea().offsetY * h, c.offset, 1e-9);
  }
}

// The wheel and the delayed edit need the window: a headless one with its
// renderer and timers.
class CTextViewWindowTest : public CTextViewMouseTest {
protected:
  void SetUp() override {
    CTextViewMouseTest::SetUp();
    test::registerWindowRenderer();
    gNow = 1000000000;
    CIntervalTimer::setClock(&virtualClock);
  }
  void TearDown() override {
    tree.reset();
    CIntervalTimer::setClock(nullptr);
    CTextViewMouseTest::TearDown();
  }
  // The window "ui.win", 200 x 100, with the fonts; then the views.
  void open() {
    tree.emplace();
    ASSERT_EQ(tree->load({tree->window("win", {{"width", "200"}, {"height", "100"}})}), Lines{});
    CObject* made = nullptr;
    ASSERT_EQ(tree->find("ui")->addChild(made, CString("font"), CString("font"), false), nullptr);
    auto* font = dynamic_cast<CFontObject*>(made);
    ASSERT_NE(font, nullptr);
    for (int s = 0; s < CFontObject::kStyleCount; ++s)
      font->style[s] = test::makeTextFont(test::kTextAdvance[s]);
    win = tree->view("ui.win");
    ASSERT_NE(win, nullptr);
  }
  template <class T>
  T* add(const char* tag, const char* name, const Attrs& attrs) {
    CObject* made = nullptr;
    EXPECT_EQ(win->addChild(made, CString(tag), CString(name), false), nullptr);
    EXPECT_EQ(errorLines(test::CViewTestTree::initChild(made, attrs)), Lines{});
    auto* view = dynamic_cast<T*>(made);
    if (auto* v = dynamic_cast<CView*>(made)) {
      win->getAreaGraph()->queueChanged(&v->getArea());
      EXPECT_EQ(errorLines(win->updateLayout()), Lines{});
    }
    return view;
  }
  // The renderer's "render" every 25 ms for ms milliseconds.
  void render(uint64_t ms) {
    for (uint64_t t = 0; t < ms; t += 25) {
      gNow += 25000000;
      ASSERT_EQ(errorLines(tree->renderer("ui.win")->sendEvent(CString("render"), false)), Lines{});
    }
  }
  static uint64_t virtualClock() { return gNow; }
  static uint64_t gNow;
  std::optional<test::CWindowTestTree> tree;
  CView* win = nullptr;
};
uint64_t CTextViewWindowTest::gNow = 0;

TEST_F(CTextViewWindowTest, ASecondClickOnTheSelectedRowEditsAfterTheDelayUnlessADoubleClickFollows) {
  open();
  ASSERT_FALSE(HasFatalFailure());
  auto* values = add<CValueList>("ui:value-list-manual", "values", {});
  ASSERT_EQ(values->setValues(rows(3)), nullptr);
  Attrs attrs(kListAttrs);
  attrs.insert(attrs.end(), {{"text-source", ".^values"}, {"text-source-single-value", "-1"},
                             {"is-editbox-on-click", "1"}, {"paragraph-click-edit-delay", "0.5"},
                             {"interval-timer-tag", "ui:interval-timer"}, {"height", "50"}});
  auto* list = add<CMouseText>("test:mouse-text", "list", attrs);
  ASSERT_NE(list, nullptr);
  list->hearSelf();
  // The first click selects; only a second one on the same row arms.
  ASSERT_EQ(click(list, 20, 15), Lines{});
  EXPECT_EQ(list->delayTimer(), nullptr);
  ASSERT_EQ(click(list, 20, 15), Lines{});
  ASSERT_NE(list->delayTimer(), nullptr);
  auto* timer = dynamic_cast<CIntervalTimer*>(list->delayTimer());
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(str(timer->getFullName()), "ui.win.list.editbox-timer");
  EXPECT_DOUBLE_EQ(timer->getInterval(), 0.5);
  render(475);
  EXPECT_EQ(count(list->heard, "editbox-timer"), 0);
  render(25);
  EXPECT_EQ(count(list->heard, "editbox-timer"), 1) << "0.5 s after the click";

  // A double click in the delay drops the timer and arms none.
  list->heard.clear();
  ASSERT_EQ(click(list, 20, 15), Lines{});
  ASSERT_NE(list->delayTimer(), nullptr);
  ASSERT_EQ(click(list, 20, 15, true), Lines{});
  EXPECT_EQ(list->delayTimer(), nullptr);
  // Timers released through the bridge go at its next turn.
  plat::CMainLoop::instance().runPending();
  EXPECT_EQ(list->findChild(CString("editbox-timer")), nullptr);
  render(1000);
  EXPECT_EQ(count(list->heard, "editbox-timer"), 0);
  EXPECT_EQ(count(list->heard, "paragraph-dbl-clicked"), 1);
}

TEST_F(CTextViewWindowTest, AWheelEndsTheEditAndScrollsOnlyAScrollableList) {
  ASSERT_TRUE(test::registerJournalViews());
  open();
  ASSERT_FALSE(HasFatalFailure());
  CWindowSharedData* shared = tree->sharedData();
  CWindowRenderer* renderer = tree->renderer("ui.win");
  const CWindowRenderer::CPoint origin = *renderer->getActualPos();
  auto* values = add<CValueList>("ui:value-list-manual", "values", {});
  ASSERT_EQ(values->setValues(rows(20)), nullptr);
  // An editing field at the top, then a list that scrolls and one that
  // does not, each 100 x 40 side by side.
  auto* field = add<CMouseText>("test:mouse-text", "field",
                                {{"font-name", "ui.font"}, {"title", "edit me"}, {"is-focusable", "1"},
                                 {"placement", "top"}, {"height", "20"}});
  Attrs attrs(kListAttrs);
  attrs.insert(attrs.end(), {{"text-source", ".^values"}, {"text-source-single-value", "-1"}, {"height", "40"},
                             {"width", "100"}, {"placement", "left"}});
  Attrs scrolling(attrs);
  scrolling.push_back({"is-scrollable", "1"});
  CObject* made = nullptr;
  ASSERT_EQ(win->addChild(made, CString("test:mouse-text"), CString("scrolls"), false), nullptr);
  CObject* scroller = nullptr;
  ASSERT_EQ(made->addChild(scroller, CString("ui:view"), CString("scroller-v"), false), nullptr);
  ASSERT_EQ(errorLines(test::CViewTestTree::initChild(scroller, {{"placement", "scroller-v"}, {"width", "4"}})), Lines{});
  CObject* bar = nullptr;
  ASSERT_EQ(scroller->addChild(bar, CString("test:journal-view"), CString("bar"), false), nullptr);
  ASSERT_EQ(errorLines(test::CViewTestTree::initChild(bar, {})), Lines{});
  ASSERT_EQ(errorLines(test::CViewTestTree::initChild(made, scrolling)), Lines{});
  auto* scrolls = dynamic_cast<CMouseText*>(made);
  ASSERT_NE(scrolls, nullptr);
  auto* still = add<CMouseText>("test:mouse-text", "still", attrs);
  ASSERT_NE(field, nullptr);
  ASSERT_NE(still, nullptr);
  win->getAreaGraph()->queueChanged(&win->getArea());
  ASSERT_EQ(errorLines(win->updateLayout()), Lines{});
  ASSERT_EQ(scrolls->getArea().getRect().y, 20.0);
  ASSERT_EQ(still->getArea().getRect().x, 100.0);

  struct Case {
    const char* name;
    CMouseText* list;
    double x;  // window pixels, at y 35: the lists' row 1
    bool scrolls;
  } cases[] = {{"still", still, 120, false}, {"scrolls", scrolls, 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::viewJournal().clear();
    ASSERT_EQ(errorLines(shared->setKeyFocus(field, false)), Lines{});
    ASSERT_EQ(shared->getKeyFocusView(), field);
    renderer->focusLossGuardTime = 1e9;
    c.list->getWrapper()->setHoverRow(3);
    CAttrMap wheel = pointer(origin.x + c.x, origin.y + 35, {{"delta", "-1"}});
    ASSERT_EQ(errorLines(renderer->runEvent(CString("mouse-wheel"), wheel)), Lines{});
    EXPECT_EQ(renderer->focusLossGuardTime, 0.0) << "the guard does not hold the loss back";
    EXPECT_EQ(shared->getKeyFocusView(), nullptr) << "the edit ends";
    EXPECT_EQ(test::recorded({"delta"}, {"mouse-wheel"}), c.scrolls ? Lines{"bar mouse-wheel delta=-1"} : Lines{});
    EXPECT_EQ(c.list->getWrapper()->getHoverRow(), c.scrolls ? 1 : 3) << "the hover follows the pointer";
  }
}

} // namespace
} // namespace orv

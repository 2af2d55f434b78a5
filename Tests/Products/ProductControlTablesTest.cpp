// The controls the product's tables create by tag: each tag's class, its
// bases, and its class table as its base's table plus the names it adds.
// The issues that fill the bodies keep these rows passing.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "Core/CreatorTable.h"
#include "Support/CCreatorFixture.h"
#include "Support/TestText.h"
#include "TandemEcho/CreatorTables.h"
#include "UI/CTextView.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CView.h"
#include "UI/Controls/CButton.h"
#include "UI/Controls/CButtonAB.h"
#include "UI/Controls/CFrame.h"
#include "UI/Controls/CKnobLabels.h"
#include "UI/Controls/CLastCheckDate.h"
#include "UI/Controls/CMouseMoveNotifier.h"
#include "UI/Controls/CPluginInfoList.h"
#include "UI/Controls/CReadOut.h"
#include "UI/Controls/CRuler.h"
#include "UI/Controls/CRulerArea.h"
#include "UI/Controls/CScrollerBar.h"
#include "UI/Controls/CSelector.h"
#include "UI/Controls/CSelectorFPS.h"
#include "UI/Controls/CSelectorScale.h"
#include "UI/Controls/CSimpleSlider.h"
#include "UI/Controls/CSpotlightBase.h"
#include "UI/Controls/CStatusLineController.h"
#include "UI/Controls/CWinDrag.h"
#include "UI/Controls/CWinErrorMessage.h"

namespace orv {
namespace {

using test::str;

// An added name: 'a' attribute, 'e' event without data, 'd' event with data.
struct CName {
  const char* name;
  char kind;
};

template <class T>
bool isA(CObject* object) {
  return dynamic_cast<T*>(object) != nullptr;
}

struct CRow {
  const char* tag;
  const std::type_info& type;
  // The table the class builds on.
  void (*baseTable)(CClassInfo*);
  // The bases beside the table's class.
  std::vector<bool (*)(CObject*)> bases;
  // In the order of the class's handlers.
  std::vector<CName> added;
};

std::set<std::string> attrNames(const CAttrHandlerMap& map) {
  std::set<std::string> out;
  for (const auto& node : map)
    out.insert(str(node.key));
  return out;
}

std::set<std::string> eventNames(const CEventMap& map) {
  std::set<std::string> out;
  for (const auto& node : map.entries())
    out.insert(str(node.key));
  return out;
}

class ProductControlTablesTest : public test::CCreatorFixture {
protected:
  void SetUp() override {
    test::CCreatorFixture::SetUp();
    const CreatorTable* const* tables = getCreatorTables();
    for (int32_t i = 0; i < kCreatorTableCount; ++i)
      ASSERT_EQ(CObject::registerCreators(tables[i]), nullptr) << "table " << i;
  }
};

// ui:multichange-display joins these rows once its class is whole.
TEST_F(ProductControlTablesTest, EachControlTagMakesItsClassWithItsBaseTableAndAddedNames) {
  const auto view = &CView::registerEvents;
  const auto textView = &CTextView::registerEvents;
  const auto frame = &CFrame::registerEvents;
  const auto handler = &isA<CUIParamUpdateHandler>;
  const CRow rows[] = {
      {"ui:readout", typeid(CReadOut), textView, {&isA<CTextView>, handler}, {{"element", 'a'}}},
      {"ui:last-check-date", typeid(CLastCheckDate), textView, {&isA<CTextView>}, {{"check", 'e'}}},
      {"ui:scroller-bar",
       typeid(CScrollerBar),
       view,
       {&isA<CView>, handler},
       {{"scroll-step-size", 'a'},
        {"change-ratio-by", 'd'},
        {"scroll-start", 'd'},
        {"scroll-stop", 'e'},
        {"scroll-timer", 'e'},
        {"scrolled-view-changed", 'e'},
        {"switch-snapshot", 'e'},
        {"update-scroller", 'e'}}},
      {"ui:simple-slider", typeid(CSimpleSlider), view, {&isA<CView>, handler}, {{"ui-style-shadow-hidden", 'a'}}},
      {"ui:selector-fps",
       typeid(CSelectorFPS),
       view,
       {&isA<CSelector>},
       {{"active-button", 'a'},
        {"button-enter", 'd'},
        {"button-exit", 'd'},
        {"button-cancelled-r", 'd'},
        {"button-pressed-r", 'd'},
        {"button-released", 'd'},
        {"button-released-r", 'd'},
        {"button-xbutton", 'd'},
        {"rebuild-buttons", 'e'},
        {"value", 'a'}}},
      {"ui:selector-scale",
       typeid(CSelectorScale),
       view,
       {&isA<CView>},
       {{"scale", 'a'}, {"scale2", 'a'}, {"scale-usesr", 'a'}, {"select-scale", 'd'}}},
      {"ui:plugin-infolist", typeid(CPluginInfoList), view, {&isA<CView>}, {{"sel-next", 'e'}, {"sel-prev", 'e'}}},
      {"ui:window-drag", typeid(CWinDrag), frame, {&isA<CFrame>}, {}},
      {"ui:win-error-message", typeid(CWinErrorMessage), frame, {&isA<CWinDrag>}, {{"copy-to-clipboard", 'e'}}},
      {"ui:status-line-controller", typeid(CStatusLineController), frame, {&isA<CFrame>}, {}},
      {"ui:mouse-move-notifier", typeid(CMouseMoveNotifier), view, {&isA<CView>}, {}},
      {"ui:spotlight-base", typeid(CSpotlightBase), view, {&isA<CView>}, {}},
      {"ui:ruler",
       typeid(CRuler),
       view,
       {&isA<CView>, handler},
       {{"font-name", 'a'},
        {"label-format", 'a'},
        {"label-shift", 'a'},
        {"label-size", 'a'},
        {"min-max", 'a'},
        {"ruler-stepping", 'a'},
        {"hover-update-timer", 'e'},
        {"readout-editbox-shown", 'e'},
        {"readout-editbox-hidden", 'e'},
        {"titles-update", 'e'},
        {"update-hint", 'e'},
        {"update-ruler", 'e'}}},
      {"ui:ruler-area", typeid(CRulerArea), view, {&isA<CView>}, {}},
      {"ui:knob-labels", typeid(CKnobLabels), view, {&isA<CPicture>}, {{"scale-values-change", 'e'}}},
      {"ui:button-base",
       typeid(CButton),
       frame,
       {&isA<CFrame>, handler},
       {{"image-set-index", 'a'},
        {"is-active", 'a'},
        {"is-item-list-empty", 'a'},
        {"is-temp-pushed", 'a'},
        {"selected-item", 'a'},
        {"title", 'a'},
        {"ui-style-shadow-hidden", 'a'},
        {"item-list-updated", 'e'},
        {"popup-toggle-check-press", 'd'},
        {"popup-toggle-check-release", 'e'},
        {"shared-attr-toggle", 'e'}}},
      {"ui:button-ab", typeid(CButtonAB), &CButton::registerEvents, {&isA<CButton>}, {{"copy-button-ready", 'e'}}},
  };
  for (const CRow& row : rows) {
    SCOPED_TRACE(row.tag);
    CObject* object = make(row.tag);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(typeid(*object), row.type);
    for (auto isBase : row.bases)
      EXPECT_TRUE(isBase(object));

    CClassInfo* base = CObject::newClassInfo();
    row.baseTable(base);
    std::set<std::string> attrs = attrNames(base->attrHandlers);
    std::set<std::string> events = eventNames(base->events);
    for (const CName& name : row.added) {
      if (name.kind == 'a') {
        EXPECT_TRUE(attrs.insert(name.name).second) << name.name << " is in the base table";
      } else {
        EXPECT_TRUE(events.insert(name.name).second) << name.name << " is in the base table";
        const CEventMap::CEntry* entry = object->getEventTable()->find(name.name);
        ASSERT_NE(entry, nullptr) << name.name;
        EXPECT_EQ(entry->takesData, name.kind == 'd' ? 1 : 0) << name.name;
      }
    }
    EXPECT_EQ(attrNames(*object->getAttrHandlers()), attrs);
    EXPECT_EQ(eventNames(*object->getEventTable()), events);
    // The base's own entries are kept as they are.
    for (const auto& node : base->attrHandlers)
      EXPECT_EQ(object->getAttrHandlers()->lookup(node.key), node.value) << str(node.key);
    object->destroy();
  }
  // The frame's table is the view's plus "caption-changed".
  CClassInfo* viewTable = CObject::newClassInfo();
  CView::registerEvents(viewTable);
  CClassInfo* frameTable = CObject::newClassInfo();
  CFrame::registerEvents(frameTable);
  std::set<std::string> frameEvents = eventNames(viewTable->events);
  frameEvents.insert("caption-changed");
  EXPECT_EQ(eventNames(frameTable->events), frameEvents);
}

} // namespace
} // namespace orv

// Buttons, the A/B switch and the plug-in control on the recording sink and
// a recording client connector: the item list's derived attributes and
// stepping, the checked state and its interface parameter, the press
// states, the shared-attribute toggle, the shadow rule, picture mode, and
// the switch's look, parameter and "on-ab".

#include "UI/Controls/CButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Core/CAppDataLocal.h"
#include "Core/CSharedAttribute.h"
#include "Other/CImage.h"
#include "Support/CEventProbe.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "UI/CDynListObject.h"
#include "UI/CDynListValueList.h"
#include "UI/CGlobalSettings.h"
#include "UI/CPluginControl.h"
#include "UI/CRecordingViewSink.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CValueList.h"
#include "UI/CViewCommand.h"
#include "UI/Controls/CButtonAB.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/UIParamTestSupport.h"

namespace orv::test {
namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// The error's first line; the error is released. (takeMessage of the
// stream support would release it a second time here, where the text
// support's errorLines is the overload it finds.)
std::string firstLine(CError* error) {
  const std::vector<std::string> lines = errorLines(error);
  return lines.empty() ? std::string() : lines[0];
}

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("button"));

// A dynamic list of fixed items; a title starting with "!" is disabled
// (the mark is not shown).
class CTestItemList : public CDynListObject {
public:
  static CObject* create() { return new CTestItemList(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }
  void getListItems(int32_t listId, CStringArray& out) override {
    ++productions;
    for (int32_t i = 0; i < int32_t(items.size()); ++i) {
      const bool off = !items[i].empty() && items[i][0] == '!';
      out.add(CString((off ? items[i].substr(1) : items[i]).c_str()));
      setItemRecord(listId, i, i, off);
    }
  }
  std::vector<std::string> items;
  int productions = 0;
};

// Hears "state-changed" of the objects it follows.
class CStateProbe : public CObject {
public:
  static CObject* create() { return new CStateProbe(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT(info, "state-changed", CStateProbe, onStateChanged);
  }
  CError* onStateChanged() {
    ++changes;
    return nullptr;
  }
  int changes = 0;
};

class CButtonTest : public CUIParamFixture {
protected:
  void SetUp() override {
    CUIParamFixture::SetUp();
    tag("ui:view", &CView::create, &CView::registerEvents);
    tag("ui:view-command", &CViewCommand::create, &CViewCommand::registerEvents);
    tag("ui:global-settings", &CGlobalSettings::create, &CGlobalSettings::registerEvents);
    tag("ui:button-base", &CButton::create, &CButton::registerEvents);
    tag("ui:button-ab", &CButtonAB::create, &CButtonAB::registerEvents);
    tag("ui:plugin-control", &CPluginControl::create, &CPluginControl::registerEvents);
    tag("core:shared-attribute", &CSharedAttribute::create, &CSharedAttribute::registerEvents);
    tag("imageset", &CImageSetObject::create, &CImageSetObject::registerEvents);
    tag("test:items", &CTestItemList::create, &CTestItemList::registerEvents);
    tag("ui:dynlist-value-list", &CDynListValueList::create, &CDynListValueList::registerEvents);
    tag("test:event-probe", &CEventProbe::create, &CEventProbe::registerEvents);
    tag("test:state-probe", &CStateProbe::create, &CStateProbe::registerEvents);
    settings = static_cast<CGlobalSettings*>(make(ui, "ui:global-settings", "global-settings", {}));
    probe = static_cast<CEventProbe*>(make(ui, "test:event-probe", "probe", {}));
    items = static_cast<CTestItemList*>(make(ui, "test:items", "items", {}));
    CObject* made = nullptr;
    ASSERT_EQ(ui->addChild(made, CString("ui:view"), CString("win"), false), nullptr);
    window = static_cast<CView*>(made);
    window->setWindowSink(&sink);
    window->getArea().setRect(CViewRect{0, 0, 400, 300});
    ASSERT_EQ(takeMessage(initChild(window, Attrs{})), "");
  }

  // A button made the way a data set makes it: attributes, init, the
  // children (an interface parameter "ui-param-activity" when paramAttrs is
  // not empty, then the view commands), initChilds and the queued handlers.
  template <class T = CButton>
  T* button(const char* name, const Attrs& attrs, const Attrs& paramAttrs = {},
            const std::vector<Attrs>& commands = {}, const char* tagName = "ui:button-base",
            const char* paramName = "ui-param-activity") {
    CObject* made = nullptr;
    EXPECT_EQ(window->addChild(made, CString(tagName), CString(name), false), nullptr);
    auto* b = static_cast<T*>(made);
    for (const auto& [a, v] : attrs)
      EXPECT_EQ(b->setAttrStringFromDataSet(CString(a.c_str()), CString(v.c_str()), false), nullptr);
    EXPECT_EQ(takeMessage(b->init()), "");
    if (!paramAttrs.empty())
      make(b, "ui:ui-param", paramName, paramAttrs);
    int n = 0;
    for (const Attrs& c : commands)
      make(b, "ui:view-command", ("command" + std::to_string(n++)).c_str(), c);
    children(b);
    EXPECT_EQ(takeMessage(b->postInit()), "");
    EXPECT_EQ(takeMessage(b->initChilds()), "");
    EXPECT_EQ(takeMessage(b->runPendingAttrHandlers()), "");
    b->getArea().setRect(CViewRect{10, 10, 40, 20});
    window->getAreaGraph()->queueChanged(&b->getArea());
    EXPECT_EQ(takeMessage(window->updateLayout()), "");
    return b;
  }
  // Further children of the next button before its initChilds.
  std::function<void(CObject*)> children = [](CObject*) {};

  // A switch parameter: single group, 0 to 1.
  CParamBridge* switchBridge(const char* name, double value, double min = 0.0, double max = 1.0) {
    CParamBridge* b = bridge(name, "plugin.switch");
    CParamFixture desc;
    desc.visualName = "Bypass";
    desc.singleGroup = true;
    desc.min = min;
    desc.max = max;
    desc.defaults = {0.0};
    desc.groups = {{value}};
    inform(b, desc);
    return b;
  }
  void setItems(const std::vector<std::string>& list) {
    items->items = list;
    items->clearCache();
  }
  static std::string run(CObject* o, const char* name, const Attrs& fields = {}) {
    CAttrMap data;
    for (const auto& [k, v] : fields)
      data.setFromString(CString(k.c_str()), CString(v.c_str()));
    return takeMessage(o->runEvent(CString(name), data));
  }
  static std::string states(CButton* b) {
    std::string out;
    for (const char* s : {"hover", "pushed", "active", "temp-pushed", "b-state"})
      if (b->isStateOn(CString(s)))
        out += out.empty() ? s : std::string(" ") + s;
    return out;
  }
  std::vector<std::string> takeProbe() {
    std::vector<std::string> out;
    out.swap(probe->lines);
    return out;
  }

  CGlobalSettings* settings = nullptr;
  CEventProbe* probe = nullptr;
  CTestItemList* items = nullptr;
  CView* window = nullptr;
  CRecordingViewSink sink;
};

// ---------------------------------------------------------------- item list

TEST_F(CButtonTest, TheItemListAndTitleGiveTheDerivedAttributes) {
  struct Case {
    std::vector<std::string> list;
    const char* title;
    bool empty, undefined, disabled;
  } cases[] = {
      {{"---"}, "x", true, true, true},
      {{}, "x", true, true, true},
      {{"---", "Low"}, "---", false, true, false},
      {{"Low", "High"}, "?", false, true, false},
      {{"Low", "High"}, "Low", false, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    setItems(c.list);
    CButton* b = button(("b" + std::to_string(n++)).c_str(), {{"item-list", "ui.items"}, {"title", c.title}});
    EXPECT_EQ(b->getAttrBool("is-item-list-empty"), c.empty) << c.title << " " << c.list.size();
    EXPECT_EQ(b->getAttrBool("is-value-undefined"), c.undefined) << c.title << " " << c.list.size();
    EXPECT_EQ(b->isDisabled(), c.disabled) << c.title << " " << c.list.size();
  }
  // A list that does not resolve is not empty, and a changed list is read again.
  CButton* loose = button("loose", {{"item-list", "ui.nowhere"}});
  EXPECT_FALSE(loose->getAttrBool("is-item-list-empty"));
  EXPECT_FALSE(loose->isDisabled());
  setItems({"---"});
  CButton* follows = button("follows", {{"item-list", "ui.items"}});
  setItems({"a", "b"});
  ASSERT_EQ(takeMessage(items->notifyUpdated()), "");
  EXPECT_FALSE(follows->getAttrBool("is-item-list-empty"));
  EXPECT_FALSE(follows->isDisabled());
  // "is-disabled" still disables a button whose list is not empty.
  ASSERT_EQ(takeMessage(follows->setAttrString(CString("is-disabled"), CString("true"), true)), "");
  EXPECT_TRUE(follows->isDisabled());
}

TEST_F(CButtonTest, AValueListAsItemListIsReadThroughOneAdapter) {
  auto* values = static_cast<CValueList*>(make(ui, "ui:value-list-manual", "types", {{"separator-char", ";"}}));
  ASSERT_NE(values, nullptr);
  auto fill = [&](const std::vector<std::string>& entries) {
    CStringArray a;
    for (const std::string& e : entries)
      a.add(CString(e.c_str()));
    ASSERT_EQ(takeMessage(values->setValues(a)), "");
  };
  fill({"---"});
  CButton* b = button("b", {{"item-list", "ui.types"},
                            {"dynlist-value-list-tag", "ui:dynlist-value-list"},
                            {"popup-result-target", "ui.probe"},
                            {"is-x-button-allowed", "true"},
                            {"selected-item", "0"}});
  int adapters = 0;
  for (int32_t i = 0; i < b->getChildCount(); ++i)
    adapters += dynamic_cast<CDynListValueList*>(b->getChild(i)) != nullptr ? 1 : 0;
  EXPECT_EQ(adapters, 1);
  CObject* adapter = b->findChild(CString("dynlist-value-list"));
  ASSERT_NE(dynamic_cast<CDynListValueList*>(adapter), nullptr);
  EXPECT_EQ(str(adapter->getAttrString("value-list")), "ui.types");
  EXPECT_TRUE(b->getAttrBool("is-item-list-empty")) << "the one \"---\" entry";
  EXPECT_TRUE(b->isDisabled());

  // A change of the value list reaches the button through the adapter.
  fill({"Off;0", "Low;1", "[N/A]Mid;2", "High;3"});
  EXPECT_FALSE(b->getAttrBool("is-item-list-empty"));
  EXPECT_FALSE(b->isDisabled());
  // Stepping reads the titles before the separator and skips the unavailable one.
  settings->isMouseWheelOnLists = true;
  ASSERT_EQ(takeMessage(b->setAttrInt(CString("selected-item"), 1, true)), "");
  EXPECT_EQ(run(b, "mouse-wheel", {{"delta", "-1"}}), "");
  EXPECT_EQ(takeProbe(), std::vector<std::string>{"popup-result combine-changes=1 index=3 source=ui.win.b text=High"});

  // Without the adapter's tag a value list gives no list: not empty, no stepping.
  CButton* bare = button("bare", {{"item-list", "ui.types"},
                                  {"popup-result-target", "ui.probe"},
                                  {"is-x-button-allowed", "true"}});
  EXPECT_FALSE(bare->getAttrBool("is-item-list-empty"));
  EXPECT_EQ(run(bare, "mouse-wheel", {{"delta", "-1"}}), "");
  EXPECT_TRUE(takeProbe().empty());
}

TEST_F(CButtonTest, SteppingWrapsAndSkipsItemsThatDoNotQualify) {
  setItems({"a", "!b", "[IMG=is.button#HR:Action]", "[N/A]d", "e"});
  struct Case {
    int selected, step;
    const char* result; // "" for nothing
  } cases[] = {
      {0, 1, "index=4 source=ui.win.b text=e"},
      {4, 1, "index=0 source=ui.win.b text=a"},
      {0, -1, "index=4 source=ui.win.b text=e"},
      {4, -1, "index=0 source=ui.win.b text=a"},
      // From beyond the end both directions land on item 0; from below the
      // start the walk wraps to the last item first.
      {9, 1, "index=0 source=ui.win.b text=a"},
      {9, -1, "index=0 source=ui.win.b text=a"},
      {-7, 1, "index=4 source=ui.win.b text=e"},
  };
  CButton* b = button("b", {{"item-list", "ui.items"}, {"popup-result-target", "ui.probe"}});
  for (const Case& c : cases) {
    ASSERT_EQ(takeMessage(b->setAttrInt(CString("selected-item"), c.selected, true)), "");
    ASSERT_EQ(takeMessage(b->selectNextItem(c.step, true)), "");
    const std::vector<std::string> lines = takeProbe();
    ASSERT_EQ(lines.size(), 1u) << c.selected << " " << c.step;
    EXPECT_EQ(lines[0], std::string("popup-result combine-changes=1 ") + c.result) << c.selected << " " << c.step;
  }
  // No other item qualifies: nothing is sent, either way.
  setItems({"!a", "b", "[N/A]c"});
  ASSERT_EQ(takeMessage(b->setAttrInt(CString("selected-item"), 1, true)), "");
  ASSERT_EQ(takeMessage(b->selectNextItem(1, false)), "");
  ASSERT_EQ(takeMessage(b->selectNextItem(-1, false)), "");
  EXPECT_TRUE(takeProbe().empty());
  // Without a list nothing happens.
  CButton* loose = button("loose", {{"popup-result-target", "ui.probe"}});
  ASSERT_EQ(takeMessage(loose->selectNextItem(1, false)), "");
  EXPECT_TRUE(takeProbe().empty());
}

TEST_F(CButtonTest, TheWheelAndTheExtraButtonsStepWhenAllowed) {
  setItems({"a", "b", "c"});
  const Attrs attrs = {{"item-list", "ui.items"},
                       {"popup-result-target", "ui.probe"},
                       {"is-x-button-allowed", "true"},
                       {"selected-item", "1"}};
  CButton* b = button("b", attrs);
  // The wheel steps only with "is-mouse-wheel-on-lists".
  EXPECT_EQ(run(b, "mouse-wheel", {{"delta", "-1"}}), "");
  EXPECT_TRUE(takeProbe().empty());
  settings->isMouseWheelOnLists = true;
  struct Case {
    const char* event;
    Attrs data;
    const char* index;
  } cases[] = {
      {"mouse-wheel", {{"delta", "-1"}}, "2"},
      {"mouse-wheel", {{"delta", "1"}}, "0"},
      {"mouse-wheel", {{"delta", "0"}}, "0"},
      {"mouse-wheel", {}, "0"},
      {"mouse-xbutton-release", {{"xbutton", "1"}}, "2"},
      {"mouse-xbutton-release", {{"xbutton", "2"}}, "0"},
      {"mouse-xbutton-release", {{"xbutton", "3"}}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(b, c.event, c.data), "");
    const std::vector<std::string> lines = takeProbe();
    if (*c.index == 0) {
      EXPECT_TRUE(lines.empty()) << c.event;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << c.event;
    EXPECT_NE(lines[0].find(std::string(" index=") + c.index + " "), std::string::npos) << lines[0];
  }
  // "is-mouse-wheel-disabled" turns both off; without "is-x-button-allowed" the buttons do not step.
  Attrs off = attrs;
  off.push_back({"is-mouse-wheel-disabled", "true"});
  CButton* quiet = button("quiet", off);
  EXPECT_EQ(run(quiet, "mouse-wheel", {{"delta", "-1"}}), "");
  EXPECT_EQ(run(quiet, "mouse-xbutton-release", {{"xbutton", "1"}}), "");
  CButton* plain = button("plain", {{"item-list", "ui.items"}, {"popup-result-target", "ui.probe"}});
  EXPECT_EQ(run(plain, "mouse-wheel", {{"delta", "-1"}}), "");
  EXPECT_TRUE(takeProbe().empty());
}

TEST_F(CButtonTest, ShortListsToggleOnReleaseAndLongerOnesOpenThePopupOnPress) {
  const Attrs press = {{"on-event", "mouse-press"},
                       {"run-event", "popup-toggle-check-press"},
                       {"run-event-forward-params", "popup-tag"}};
  const Attrs release = {{"on-event", "mouse-release"}, {"run-event", "popup-toggle-check-release"}};
  setItems({"a", "b"});
  CButton* two = button("two", {{"item-list", "ui.items"}, {"popup-result-target", "ui.probe"}, {"selected-item", "1"}},
                        {}, {press, release});
  EXPECT_EQ(run(two, "mouse-press", {{"popup-tag", "ui:list"}}), "");
  EXPECT_EQ(run(two, "mouse-release"), "");
  EXPECT_EQ(takeProbe(), std::vector<std::string>{"popup-result index=0 source=ui.win.two"});
  EXPECT_TRUE(sink.popups.empty());
  // A selection beyond a short list reads no item outside it: item 0.
  ASSERT_EQ(takeMessage(two->setAttrInt(CString("selected-item"), 7, true)), "");
  EXPECT_EQ(run(two, "mouse-release"), "");
  EXPECT_EQ(takeProbe(), std::vector<std::string>{"popup-result index=0 source=ui.win.two"});

  setItems({"a", "b", "c"});
  CButton* three = button("three", {{"item-list", "ui.items"}, {"popup-result-target", "ui.probe"}}, {},
                          {press, release});
  EXPECT_EQ(run(three, "mouse-press", {{"popup-tag", "ui:list"}}), "");
  EXPECT_EQ(sink.popups, std::vector<std::string>{"ui.win.three ui:list"});
  // The open popup checks the button and ends the press.
  EXPECT_TRUE(three->isChecked());
  EXPECT_FALSE(three->isPushedNow());
  EXPECT_EQ(states(three), "active");
  EXPECT_EQ(run(three, "mouse-release"), "");
  EXPECT_TRUE(takeProbe().empty());
  // Already open: the press does not toggle it shut.
  EXPECT_EQ(run(three, "mouse-press", {{"popup-tag", "ui:list"}}), "");
  EXPECT_EQ(sink.popups.size(), 1u);
  EXPECT_TRUE(sink.closed.empty());
  EXPECT_EQ(run(three, "popup-closed", {{"window", "popup-ui:list"}}), "");
  EXPECT_FALSE(three->isChecked());
  EXPECT_EQ(run(three, "mouse-press", {{"popup-tag", "ui:list"}}), "");
  EXPECT_EQ(sink.popups.size(), 2u);
}

// ---------------------------------------------------------------- checked state

TEST_F(CButtonTest, TheActivityParameterChecksTheButtonWithoutBeingWrittenBack) {
  struct Case {
    double value;
    bool checked;
  } cases[] = {{0.5, true}, {-0.5, true}, {0.49, false}, {-0.49, false}, {1.0, true}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "bridge" + std::to_string(n);
    switchBridge(name.c_str(), c.value, -1.0, 1.0);
    take();
    CButton* b = button(("b" + std::to_string(n++)).c_str(), {}, {{"bridge", "ui." + name}});
    EXPECT_EQ(b->isChecked(), c.checked) << c.value;
    EXPECT_EQ(b->getAttrBool("is-active"), c.checked) << c.value;
    EXPECT_EQ(b->isStateOn(CString("active")), c.checked) << c.value;
    for (const std::string& line : take())
      EXPECT_EQ(line.rfind("listen-param", 0), 0u) << c.value << ": " << line;
  }
}

TEST_F(CButtonTest, ATogglingClickIsOneUndoEntryAndInverseSwapsTheLook) {
  switchBridge("bypass-bridge", 0.0);
  auto* listener = static_cast<CStateProbe*>(make(ui, "test:state-probe", "listener", {}));
  const Attrs toggle = {{"on-event", "mouse-release"}, {"toggle-attr", "is-active"}};
  CButton* b = button("bypass", {}, {{"bridge", "ui.bypass-bridge"}}, {toggle});
  listener->listenObject(b->getFullName(), CString("state-changed"), CString("state-changed"));
  take();
  EXPECT_EQ(run(b, "mouse-press"), "");
  EXPECT_EQ(run(b, "mouse-release"), "");
  const std::vector<std::string> lines = take();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, lines[0].find(" 0 -1")), "create-undo-data 1 'Bypass change'");
  EXPECT_NE(lines[1].find("change-param"), std::string::npos);
  EXPECT_NE(lines[1].find(" g0 s0 n1 1"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].rfind("submit-undo-data", 0), 0u);
  EXPECT_TRUE(b->isChecked());
  EXPECT_EQ(listener->changes, 1);
  // The same value again: no write, no "state-changed".
  ASSERT_EQ(takeMessage(b->setAttrString(CString("is-active"), CString("1"), true)), "");
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(listener->changes, 1);

  CButton* inverse = button("inverse", {{"is-inverse", "true"}});
  EXPECT_EQ(states(inverse), "active");
  ASSERT_EQ(takeMessage(inverse->setAttrString(CString("is-active"), CString("true"), true)), "");
  EXPECT_EQ(states(inverse), "");
  ASSERT_EQ(takeMessage(inverse->setAttrString(CString("is-active"), CString("false"), true)), "");
  EXPECT_EQ(states(inverse), "active");
  // No activity parameter: nothing is written anywhere.
  EXPECT_TRUE(take().empty());
}

TEST_F(CButtonTest, AnInactiveActivityParameterDisablesTheButton) {
  // The bridge has no information yet: its parameter is inactive.
  bridge("bypass-bridge", "plugin.switch");
  CButton* b = button("bypass", {}, {{"bridge", "ui.bypass-bridge"}});
  EXPECT_TRUE(b->isDisabled());
  CParamFixture desc;
  desc.visualName = "Bypass";
  desc.singleGroup = true;
  desc.max = 1.0;
  desc.defaults = {0.0};
  desc.groups = {{1.0}};
  inform(static_cast<CParamBridge*>(ui->findChild(CString("bypass-bridge"))), desc);
  EXPECT_FALSE(b->isDisabled());
  EXPECT_TRUE(b->isChecked());
}

// ---------------------------------------------------------------- press states

TEST_F(CButtonTest, PressStatesFollowThePointerWhileHeld) {
  const Attrs onRelease = {{"on-event", "mouse-release"}, {"run-event", "ping"}, {"run-event-target", "ui.probe"}};
  Attrs onCancel = {{"on-event", "mouse-cancel"}, {"run-event", "button-cancelled-r"}, {"run-event-target", "ui.probe"}};
  CButton* b = button("b", {}, {}, {onRelease, onCancel});
  struct Step {
    const char* event;
    const char* states;
    bool shadowHidden;
  } steps[] = {
      {"mouse-enter-top", "hover", false},
      {"mouse-press", "hover pushed", true},
      {"mouse-exit-top", "", false},
      {"mouse-enter-top", "hover pushed", true},
      {"mouse-release", "hover", false},
      {"mouse-press", "hover pushed", true},
      {"mouse-exit-top", "", false},
      {"mouse-cancel", "", false},
      {"mouse-enter-top", "hover", false},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(run(b, s.event), "") << s.event;
    EXPECT_EQ(states(b), s.states) << s.event;
    EXPECT_EQ(b->getAttrBool("is-shadow-hidden"), s.shadowHidden) << s.event;
  }
  // The release ran its commands once, the cancel its own instead.
  EXPECT_EQ(takeProbe(), (std::vector<std::string>{"ping", "button-cancelled-r"}));
  // A right press without "is-right-click-allowed" changes nothing.
  const Attrs rightPress = {{"on-event", "mouse-press-r"}, {"run-event", "ping"}, {"run-event-target", "ui.probe"}};
  CButton* left = button("left", {}, {}, {rightPress});
  EXPECT_EQ(run(left, "mouse-press-r"), "");
  EXPECT_EQ(states(left), "");
  EXPECT_FALSE(left->isPushedNow());
  EXPECT_TRUE(takeProbe().empty());
  CButton* right = button("right", {{"is-right-click-allowed", "true"}}, {}, {rightPress});
  EXPECT_EQ(run(right, "mouse-press-r"), "");
  EXPECT_EQ(states(right), "pushed");
  EXPECT_EQ(takeProbe(), std::vector<std::string>{"ping"});
  // A disabled button ignores the pointer.
  CButton* off = button("off", {{"is-disabled", "true"}});
  EXPECT_EQ(run(off, "mouse-enter-top"), "");
  EXPECT_EQ(states(off), "");
}

TEST_F(CButtonTest, TheShadowRuleAndTheTempPushedState) {
  struct Case {
    Attrs attrs;
    bool checked;
    bool hidden;
  } cases[] = {
      {{}, false, false},
      {{}, true, true},
      {{{"is-checkbox", "true"}}, true, false},
      {{{"is-checkbox", "true"}, {"ui-style-shadow-hidden", "true"}}, true, true},
      {{{"ui-style-shadow-hidden", "true"}}, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    CButton* b = button(("b" + std::to_string(n++)).c_str(), c.attrs);
    ASSERT_EQ(takeMessage(b->setAttrInt(CString("is-active"), c.checked ? 1 : 0, true)), "");
    EXPECT_EQ(b->getAttrBool("is-shadow-hidden"), c.hidden) << n;
  }
  CButton* b = button("temp", {});
  ASSERT_EQ(takeMessage(b->setAttrString(CString("is-temp-pushed"), CString("true"), true)), "");
  EXPECT_EQ(states(b), "temp-pushed");
  ASSERT_EQ(takeMessage(b->setAttrString(CString("is-temp-pushed"), CString("0"), true)), "");
  EXPECT_EQ(states(b), "");
}

TEST_F(CButtonTest, TheSharedAttributeToggleWritesTrueUnlessItIsTrue) {
  struct Case {
    const char* stored; // null: nothing stored
    const char* after;
  } cases[] = {{nullptr, "true"}, {"maybe", "true"}, {"false", "true"}, {"true", "false"}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string data = "button-test-shared-" + std::to_string(n);
    const std::string name = "shared" + std::to_string(n++);
    if (c.stored != nullptr) {
      ASSERT_EQ(CAppDataLocal::instance().saveString(CString(data.c_str()), CString(c.stored), nullptr), nullptr);
    }
    make(ui, "core:shared-attribute", name.c_str(),
         {{"attribute", "value"}, {"storage-type", "local"}, {"data-name", data}});
    CButton* b = button(("b" + name).c_str(), {{"shared-attribute", "ui." + name}});
    EXPECT_EQ(run(b, "shared-attr-toggle"), "");
    EXPECT_EQ(str(CAppDataLocal::instance().loadString(CString(data.c_str()), CString("?"))), c.after)
        << (c.stored != nullptr ? c.stored : "absent");
  }
  // A path that names nothing does nothing.
  CLogCapture capture;
  CButton* loose = button("loose", {{"shared-attribute", "ui.nowhere"}});
  EXPECT_EQ(run(loose, "shared-attr-toggle"), "");
}

TEST_F(CButtonTest, APictureButtonTakesItsCompactSizeFromItsImageUnscaled) {
  // "is.test": images of 7 x 5 and 9 x 3 white pixels, shown at scale 2.
  CObject* group = make(root, "core:object", "is", {});
  auto* set = static_cast<CImageSetObject*>(make(group, "imageset", "test", {}));
  for (const auto& [w, h] : {std::pair{7, 5}, std::pair{9, 3}}) {
    std::vector<uint32_t> block(size_t(w * h), 0xFFFFFFFFu);
    CImageLayer* layer = set->set.addImage()->addLayer();
    ASSERT_EQ(layer->data.setPixels(w, h, 0, 0, 1.0, 0, 4, 255, block.data(), 32), nullptr);
  }
  window->getArea().setScale(2.0, 1.0);
  CButton* pic = button("pic", {{"image-set", "is.test"}, {"is-picture", "true"}, {"image-set-index", "1"},
                                {"pic-alignment-h", "right"}, {"pic-alignment-v", "center"}});
  ASSERT_EQ(takeMessage(pic->updateContentSize()), "");
  EXPECT_EQ(pic->getAttrDouble("compact-width"), 9.0);
  EXPECT_EQ(pic->getAttrDouble("compact-height"), 3.0);
  // Placed in the view's paint layer 1 by the alignments, at the window scale.
  const CViewPaintLayer* layer = pic->getPaintLayer(1);
  ASSERT_NE(layer, nullptr);
  int32_t x = 0, y = 0;
  pic->getPicturePos(x, y);
  EXPECT_EQ(x, layer->rect.right() - 18);
  EXPECT_EQ(y, layer->rect.y + (layer->rect.height - 6) / 2);
  // A new index redraws but keeps the position until the next area update.
  ASSERT_EQ(takeMessage(pic->setAttrString(CString("image-set-index"), CString("0"), true)), "");
  int32_t x2 = 0, y2 = 0;
  pic->getPicturePos(x2, y2);
  EXPECT_EQ(x2, x);
  ASSERT_EQ(takeMessage(pic->setAttrString(CString("image-set-index"), CString("x"), true)), "");
  EXPECT_EQ(pic->getImageIndex(), 0);
  // Outside picture mode the content size is the frame's: nothing is set.
  CButton* framed = button("framed", {{"image-set", "is.test"}});
  ASSERT_EQ(takeMessage(framed->updateContentSize()), "");
  EXPECT_FALSE(framed->isPictureMode());
  EXPECT_EQ(framed->getAttributes().findValue("compact-width"), nullptr);
}

// ---------------------------------------------------------------- the A/B switch

class CButtonABTest : public CButtonTest {
protected:
  void SetUp() override {
    CButtonTest::SetUp();
    control = static_cast<CPluginControl*>(make(
        ui, "ui:plugin-control", "plugin-control",
        {{"interface-client", "ui.interface-client"}, {"param-registry", "plugin.param-registry"}}));
  }
  // The switch "ab" with its labels, on the A/B parameter at value when bridged.
  CButtonAB* ab(const char* copyPath, bool bridged, double value = 0.0) {
    if (bridged)
      switchBridge("ab-state-bridge", value);
    children = [this](CObject* b) {
      CObject* labels = make(b, "ui:view", "labels", {});
      make(labels, "ui:view", "a", {{"title", "A"}});
      make(labels, "ui:view", "b", {{"title", "B"}});
    };
    Attrs attrs;
    if (copyPath != nullptr)
      attrs.push_back({"copy-button-path", copyPath});
    CButtonAB* s = button<CButtonAB>("ab", attrs, bridged ? Attrs{{"bridge", "ui.ab-state-bridge"}} : Attrs{}, {},
                                     "ui:button-ab", "ui-param-ab-state");
    children = [](CObject*) {};
    return s;
  }
  static std::string colors(CButtonAB* s) {
    return str(s->findObject(CString(".labels.a"))->getAttrString("color")) + "/" +
           str(s->findObject(CString(".labels.b"))->getAttrString("color"));
  }
  static std::string borders(CButtonAB* s) {
    return str(s->findObject(CString(".labels.a"))->getAttrString("outer-border")) + "/" +
           str(s->findObject(CString(".labels.b"))->getAttrString("outer-border"));
  }
  CPluginControl* control = nullptr;
};

TEST_F(CButtonABTest, TheParameterChoosesTheSideWithoutWritingOrExchanging) {
  struct Case {
    double value;
    bool isA;
  } cases[] = {{0.4, true}, {0.5, false}, {1.0, false}, {-0.6, false}, {7.0, false}, {0.0, true}};
  CButtonAB* s = ab(nullptr, true, 0.0);
  CParamBridge* b = static_cast<CParamBridge*>(ui->findChild(CString("ab-state-bridge")));
  take();
  for (const Case& c : cases) {
    update(b, 0, 0, {c.value}, true);
    EXPECT_EQ(s->isA(), c.isA) << c.value;
    EXPECT_EQ(s->isStateOn(CString("b-state")), !c.isA) << c.value;
    EXPECT_EQ(colors(s), c.isA ? "Selection/ButtonAB" : "ButtonAB/Selection") << c.value;
  }
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(s->isDisabled());
}

TEST_F(CButtonABTest, AClickSwitchesTheSideWritesTheParameterAndRunsOnABOnce) {
  CView* copy = nullptr;
  {
    CObject* made = nullptr;
    ASSERT_EQ(takeMessage(makeChild(window, "ui:button-base", "ab-copy", Attrs{}, made)), "");
    copy = static_cast<CView*>(made);
  }
  CButtonAB* s = ab("^ab-copy", true, 1.0);
  EXPECT_FALSE(s->isA());
  EXPECT_TRUE(copy->isStateOn(CString("b-state")));
  take();
  EXPECT_EQ(run(s, "mouse-press"), "");
  EXPECT_EQ(borders(s), "LT1 BR-1/LT1 BR-1");
  EXPECT_EQ(run(s, "mouse-release"), "");
  EXPECT_EQ(borders(s), "/");
  EXPECT_TRUE(s->isA());
  EXPECT_FALSE(s->isStateOn(CString("b-state")));
  EXPECT_FALSE(copy->isStateOn(CString("b-state")));
  EXPECT_EQ(colors(s), "Selection/ButtonAB");
  EXPECT_DOUBLE_EQ(s->getABParam()->getPlainValue(0, -1)[0], 0.0);
  const std::vector<std::string> lines = take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("change-param"), std::string::npos);
  EXPECT_NE(lines[0].find(" -1 g0 s0 n1 0"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "exchange-shadow-preset " + std::to_string(control->getListenerId()));
}

TEST_F(CButtonABTest, AMissingCopyButtonIsSkippedAndOneMadeLaterGetsTheLook) {
  // No parameter either: clicks still switch the look and run "on-ab".
  CButtonAB* s = ab("^ab-copy", false);
  EXPECT_FALSE(s->isDisabled());
  take();
  EXPECT_EQ(run(s, "mouse-release"), "");
  EXPECT_FALSE(s->isA());
  EXPECT_EQ(take(), std::vector<std::string>{"exchange-shadow-preset " + std::to_string(control->getListenerId())});
  CObject* made = nullptr;
  ASSERT_EQ(takeMessage(makeChild(window, "ui:button-base", "ab-copy", Attrs{}, made)), "");
  auto* copy = static_cast<CView*>(made);
  ASSERT_EQ(takeMessage(copy->sendEvent(CString("view-ready"), false)), "");
  EXPECT_TRUE(copy->isStateOn(CString("b-state")));
}

TEST_F(CButtonABTest, ThePluginControlSendsForItsListenerOnly) {
  // Made in SetUp: it listens at once, and each command is one message for its id.
  const std::string id = std::to_string(control->getListenerId());
  EXPECT_NE(control->getListenerId(), -1);
  EXPECT_EQ(run(control, "on-ab"), "");
  EXPECT_EQ(run(control, "on-copy"), "");
  EXPECT_EQ(run(control, "on-reset"), "");
  EXPECT_EQ(take(), (std::vector<std::string>{"listen-registry 'plugin.param-registry' " + id,
                                              "exchange-shadow-preset " + id, "update-shadow-preset " + id,
                                              "activate-default-preset " + id}));
  auto* idle = static_cast<CPluginControl*>(
      make(ui, "ui:plugin-control", "idle", {{"interface-client", "ui.interface-client"}}));
  EXPECT_EQ(idle->getListenerId(), -1);
  EXPECT_EQ(run(idle, "on-ab"), "");
  EXPECT_EQ(run(idle, "on-copy"), "");
  idle->deinit();
  control->deinit();
  EXPECT_EQ(take(), std::vector<std::string>{"unlisten-registry " + id});
}

TEST_F(CButtonTest, TheSwitchNeedsThePluginControlAndItsLabels) {
  CObject* made = nullptr;
  ASSERT_EQ(window->addChild(made, CString("ui:button-ab"), CString("lonely"), false), nullptr);
  const std::string text = firstLine(made->init());
  EXPECT_NE(text.find("Unable to find object"), std::string::npos) << text;
  EXPECT_NE(text.find("ui.plugin-control"), std::string::npos) << text;
  make(ui, "ui:plugin-control", "plugin-control", {});
  ASSERT_EQ(window->addChild(made, CString("ui:button-ab"), CString("bare"), false), nullptr);
  EXPECT_EQ(takeMessage(made->init()), "");
  const std::string childs = firstLine(made->initChilds());
  EXPECT_NE(childs.find("Unable to find object"), std::string::npos) << childs;
  EXPECT_NE(childs.find(".labels"), std::string::npos) << childs;
}

} // namespace
} // namespace orv::test

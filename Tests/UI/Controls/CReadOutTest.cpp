// The read-out over a recording client connector: its children, the text
// of a value, commits as one edit each, the element and disabled state, a
// plain field, and the mouse handed to its parameter controller.

#include "UI/Controls/CReadOut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CKnobTestSupport.h"
#include "Support/CScratchStores.h"

namespace orv::test {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("readout"));

class CReadOutTest : public CKnobFixture {
protected:
  void SetUp() override {
    CKnobFixture::SetUp();
    tag("ui:readout", &CReadOut::create, &CReadOut::registerEvents);
    make(root->findChild(CString("cvt")), "audio:cvt-real", "real1", {{"decimals", "1"}});
    ui->addRuntimeTemplate(make(ui, "core:object", "t-param", {}), CString("ui:ui-param"));
    ui->addRuntimeTemplate(make(ui, "core:object", "t-controller",
                                {{"interface-client", "ui.interface-client"},
                                 {"sensitivity", "1.0"},
                                 {"timer-tag", "ui:update-timer"}}),
                           CString("ui:ui-param-controller"));
    connector->echo = true;
  }

  // Displayed 0 to 100 with one decimal, group 0 at 50, group 1 at 20.
  CParamBridge* gain(const char* name = "gain-bridge", double g0 = 50, double g1 = 20) {
    CParamBridge* b = bridge(name, "plugin.gain");
    CParamFixture desc;
    desc.max = 100;
    desc.converter = "cvt.real1";
    desc.defaults = {40};
    desc.groups = {{g0}, {g1}};
    inform(b, desc);
    return b;
  }
  // A read-out as the knob read-outs are set up, with extra attributes.
  CReadOut* readout(const Attrs& extra = {}, const char* name = "ro") {
    const Attrs attrs = merged({{"bridge", "ui.gain-bridge"},
                                {"group-selector", "ui.groupsel"},
                                {"ui-param-tag", "t-param"},
                                {"ui-param-controller-tag", "t-controller"},
                                {"needs-ui-param-controller", "true"},
                                {"is-vertical-controller", "true"},
                                {"element", "0"}},
                               extra);
    auto* r = static_cast<CReadOut*>(make(window, "ui:readout", name, attrs));
    if (r != nullptr) {
      r->getArea().setRect(CViewRect{0, 0, 52, 18});
      window->getAreaGraph()->queueChanged(&r->getArea());
      EXPECT_EQ(takeMessage(window->updateLayout()), "");
    }
    return r;
  }
  // The edit box's answer when its edit ends with Return.
  static std::string type(CReadOut* r, const char* text) {
    CAttrMap back;
    back.entry(CString("text")).setText(CString(text));
    back.entry(CString("is-cancelled")).setBool(false);
    return takeMessage(r->runEvent(CString("editbox-text-changed"), back));
  }
  static std::string title(CObject* o) { return str(o->getAttrString("title")); }
  // The lines of the three messages an edit makes.
  static std::vector<std::string> edits(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      for (const char* p : {"create-undo-data", "change-param", "submit-undo-data"})
        if (l.rfind(p, 0) == 0)
          out.push_back(p);
    return out;
  }
  // The echo of the last change comes back.
  void echo() { EXPECT_EQ(takeMessage(connector->poll()), ""); }
};

TEST_F(CReadOutTest, MakesItsChildrenInOrderFromTheirTemplates) {
  gain();
  gain("def-bridge", 7, 8);
  CReadOut* r = readout({{"bridge-def", "ui.def-bridge"}, {"update-fps", "15"}});
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->getChildCount(), 3);
  EXPECT_EQ(str(r->getChild(0)->getShortName()), "ui-param");
  EXPECT_EQ(str(r->getChild(1)->getShortName()), "ui-param-controller");
  EXPECT_EQ(str(r->getChild(2)->getShortName()), "ui-param-def");
  EXPECT_EQ(r->getValueParam(), r->getChild(0));
  EXPECT_EQ(static_cast<CObject*>(r->getController()), r->getChild(1));
  EXPECT_EQ(r->getDefaultParam(), r->getChild(2));
  EXPECT_EQ(str(r->getChild(0)->getAttrString("bridge")), "ui.gain-bridge");
  EXPECT_EQ(str(r->getChild(2)->getAttrString("bridge")), "ui.def-bridge");
  EXPECT_EQ(str(r->getChild(1)->getAttrString("ui-param")), str(r->getChild(0)->getFullName()));
  EXPECT_EQ(r->getChild(1)->getAttrInt("is-vertical"), 1);
  EXPECT_DOUBLE_EQ(r->getChild(1)->getAttrDouble("update-fps"), 15.0);
  EXPECT_EQ(title(r), "50.0");

  // A missing template fails init with the object model's message.
  const std::string message =
      makeFails(window, "ui:readout", "bad", {{"bridge", "ui.gain-bridge"}, {"ui-param-tag", "no-such-template"}});
  EXPECT_NE(message.find("Run-time template 'no-such-template' does not exist."), std::string::npos) << message;
}

TEST_F(CReadOutTest, ACommitIsOneEditAndTheValueShowsItself) {
  struct Case {
    const char* name;
    const char* typed;
    const char* defaultValue;
    // What the host hears: the edit's three messages, or none.
    bool edited;
    const char* sent;
    const char* after;
  } cases[] = {
      {"the shown text", "50.0", "", false, "", "50.0"},
      {"a new value", "75", "", true, "75", "75.0"},
      {"empty: the default value", "", "100", true, "100", "100.0"},
      {"text the converter refuses", "abc", "", false, "", "50.0"},
  };
  gain();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CReadOut* r = readout({{"default-value", c.defaultValue}});
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(title(r), "50.0");
    take();
    ASSERT_EQ(type(r, c.typed), "");
    const std::vector<std::string> lines = take();
    if (c.edited) {
      EXPECT_EQ(edits(lines), (std::vector<std::string>{"create-undo-data", "change-param", "submit-undo-data"}));
      bool found = false;
      for (const std::string& l : lines)
        found = found || (l.rfind("change-param", 0) == 0 && l.substr(l.rfind(' ') + 1) == c.sent);
      EXPECT_TRUE(found) << "the value " << c.sent << " is sent";
    } else {
      for (const std::string& l : lines)
        EXPECT_NE(l.rfind("change-param", 0), 0u) << "no value is sent: " << l;
    }
    if (std::string(c.typed) == "50.0")
      EXPECT_TRUE(lines.empty()) << "the shown text sends no edit and makes no entry";
    echo();
    EXPECT_EQ(title(r), c.after);
    EXPECT_EQ(str(r->getDisplayText()), c.after);
    // Back to 50 for the next read-out.
    update(static_cast<CParamBridge*>(ui->findChild(CString("gain-bridge"))), 0, 0, {50}, false);
    r->destroy();
  }
}

TEST_F(CReadOutTest, TheElementAndTheParametersActivityDecideWhatShows) {
  CParamBridge* b = bridge("gain-bridge", "plugin.gain");
  CReadOut* r = readout({{"default-value", "none"}});
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->isDisabled()) << "the parameter is not known yet";
  EXPECT_EQ(title(r), "none");
  CParamFixture desc;
  desc.max = 100;
  desc.converter = "cvt.real1";
  desc.groups = {{50}, {20}};
  inform(b, desc);
  EXPECT_FALSE(r->isDisabled());
  EXPECT_EQ(title(r), "50.0");

  ASSERT_EQ(r->setAttrInt(CString("element"), -1, true), nullptr);
  EXPECT_TRUE(r->isDisabled());
  EXPECT_EQ(title(r), "none") << "element -1 shows only the default value";
  ASSERT_EQ(r->setAttrInt(CString("element"), 0, true), nullptr);
  EXPECT_EQ(title(r), "50.0");

  // The element shown already: nothing happens, not even a new text.
  ASSERT_EQ(r->setAttrString(CString("title"), CString("kept"), true), nullptr);
  ASSERT_EQ(r->setAttrInt(CString("element"), 0, true), nullptr);
  EXPECT_EQ(title(r), "kept");
}

TEST_F(CReadOutTest, TheDefaultParameterStandsInAndAnyReportRendersFromTheValueFirst) {
  CParamBridge* value = bridge("gain-bridge", "plugin.gain");
  CParamBridge* def = gain("def-bridge", 7, 8);
  CReadOut* r = readout({{"bridge-def", "ui.def-bridge"}});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(title(r), "7.0") << "no value text: the default parameter's";
  update(def, 0, 0, {9}, false);
  EXPECT_EQ(title(r), "9.0");
  CParamFixture desc;
  desc.max = 100;
  desc.converter = "cvt.real1";
  desc.groups = {{50}, {20}};
  inform(value, desc);
  EXPECT_EQ(title(r), "50.0");
  update(def, 0, 0, {11}, false);
  EXPECT_EQ(title(r), "50.0") << "a report of ui-param-def shows the value's text";

  // A commit with no value text puts the default parameter's text back.
  forget(value);
  take();
  ASSERT_EQ(type(r, "3"), "");
  EXPECT_EQ(title(r), "11.0");
}

TEST_F(CReadOutTest, WithoutBridgeOrSharedAttributeItIsAPlainField) {
  auto* r = static_cast<CReadOut*>(make(window, "ui:readout", "field", {{"title", "start"}}));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->getChildCount(), 0);
  EXPECT_EQ(r->getValueParam(), nullptr);
  EXPECT_EQ(r->getController(), nullptr);
  ASSERT_EQ(r->setAttrInt(CString("element"), 3, true), nullptr);
  EXPECT_EQ(title(r), "start") << "no value parameter: the element changes nothing";
  take();
  ASSERT_EQ(type(r, "typed {x}"), "");
  EXPECT_EQ(title(r), "typed {x}") << "kept as typed, not expanded";
  EXPECT_TRUE(take().empty());
  // The wheel and a drag have no controller to go to.
  EXPECT_EQ(run(r, "mouse-wheel", {{"delta", "1"}}), "");
  EXPECT_EQ(run(r, "mouse-press", {{"x", "3"}, {"y", "3"}}), "");
  EXPECT_EQ(run(r, "mouse-release", {{"x", "3"}, {"y", "3"}}), "");
}

TEST_F(CReadOutTest, TheMouseGoesToTheControllerUnlessDragIsDisabled) {
  struct Case {
    const char* disabled;
    double afterDrag;
  } cases[] = {{"false", 49}, {"true", 50}};
  CParamBridge* b = gain();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disabled);
    update(b, 0, 0, {50}, false);
    CReadOut* r = readout({{"is-ui-param-controller-drag-disabled", c.disabled}}, c.disabled);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->isDragDisabled(), std::string(c.disabled) == "true");
    EXPECT_EQ(run(r, "mouse-press", {{"x", "5"}, {"y", "5"}, {"button", "76"}, {"is-button-l", "true"}}), "");
    EXPECT_EQ(r->getController()->isDragging(), !r->isDragDisabled());
    for (int i = 0; i < 10; ++i) {
      sink.movePointer(sink.pointerX, sink.pointerY + 1, false);
      EXPECT_EQ(run(r, "mouse-move", {{"x", "5"}, {"y", "5"}, {"button", "76"}, {"is-button-l", "true"}}), "");
    }
    EXPECT_EQ(run(r, "mouse-release", {{"x", "5"}, {"y", "5"}}), "");
    echo();
    EXPECT_NEAR(r->getValueParam()->getPlainValue(0, 0)[0], c.afterDrag, 1e-9);
    EXPECT_FALSE(r->getController()->isDragging());
    const double before = r->getValueParam()->getPlainValue(0, 0)[0];
    EXPECT_EQ(run(r, "mouse-wheel", {{"delta", "1"}}), "");
    echo();
    EXPECT_GT(r->getValueParam()->getPlainValue(0, 0)[0], before) << "the wheel always reaches the controller";
    CString text;
    r->getValueParam()->formatValue(0, text);
    EXPECT_EQ(title(r), str(text));
    r->destroy();
  }
}

} // namespace
} // namespace orv::test

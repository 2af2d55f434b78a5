// The knob on the recording sink and a recording client connector: press
// zones and radial values, drags, the wheel and resets as one gesture each,
// the enabled state, the hover glow, the label ring and captions, values
// that arrive during a drag, and channel and linked editing.

#include "UI/Controls/CKnob.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CKnobTestSupport.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"

namespace orv::test {
namespace {

using testing::ElementsAre;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("knob"));

class CKnobTest : public CKnobFixture {
protected:
  // The lines that begin with prefix.
  static std::vector<std::string> only(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0)
        out.push_back(l);
    return out;
  }
  // The undo entries of lines: create and submit lines only.
  static std::vector<std::string> entries(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind("create-undo-data", 0) == 0 || l.rfind("submit-undo-data", 0) == 0 ||
          l.rfind("remove-undo-data", 0) == 0)
        out.push_back(l.substr(0, l.find(' ')));
    return out;
  }
  CParamBridge* delay(const CParamFixture& desc = percent()) {
    CParamBridge* b = bridge("delay-bridge", "plugin.delay");
    inform(b, desc);
    return b;
  }
  // Displayed 0 to 100, groups at 50, 20 and 95.
  static CParamFixture percent() {
    CParamFixture desc;
    desc.max = 100;
    desc.defaults = {40};
    desc.groups = {{50}, {20}, {95}};
    return desc;
  }
};

TEST_F(CKnobTest, TheRingMapsAnglesOutsideTheDeadZone) {
  struct Case {
    double a, value;
  } cases[] = {{0.89, 0.0}, {0.60, 1.0}, {0.75, 0.0}, {0.70, 1.0}, {0.25, 0.5070422535211266}, {0.0, 0.11 / 0.71}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(CKnob::angleToValue(c.a, 0.89, 0.60), c.value) << c.a;
}

TEST_F(CKnobTest, PressZonesOnTheProductsGeometry) {
  delay();
  CKnob* k = knob("a", line(1));
  EXPECT_DOUBLE_EQ(k->getCenterPxX(), 37.0);
  EXPECT_DOUBLE_EQ(k->getCenterPxY(), 33.5);
  EXPECT_DOUBLE_EQ(k->getInnerRadiusPx(), 19.98);
  EXPECT_DOUBLE_EQ(k->getOuterRadiusPx(), 32.56);
  const double cx = k->getCenterPxX(), cy = k->getCenterPxY();
  const double ri = k->getInnerRadiusPx(), ro = k->getOuterRadiusPx();
  struct Case {
    const char* name;
    bool radial;
    double x, y;
    int mode;      // after the press
    double value;  // normalised after the press
  } cases[] = {
      {"inner", false, cx + 3, cy, 1, 0.5},
      {"just inside the inner circle", false, cx + ri - 1e-6, cy, 1, 0.5},
      {"just outside it: the ring", false, cx + ri + 1e-6, cy, 1, 0.5},
      {"just inside the outer circle", false, cx + ro - 1e-6, cy, 1, 0.5},
      {"just outside it: nothing", false, cx + ro + 1e-6, cy, 0, 0.5},
      {"ring, radial mode", true, 37, 8.5, 2, 0.5070422535211266},
      {"inner, radial mode", true, cx + 3, cy, 1, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(settings->setAttrString(CString("radial-knob-mode"), CString(c.radial ? "true" : "false"), true),
              nullptr);
    k->getUIParam()->setNormValue(0, -1, rec(0.5));
    EXPECT_EQ(run(k, "mouse-press", {{"x", num(c.x)}, {"y", num(c.y)}, {"button", "76"}}), "");
    EXPECT_EQ(k->getDragMode(), c.mode);
    EXPECT_DOUBLE_EQ(k->getUIParam()->getNormValue(0, -1)[0], c.value);
    EXPECT_EQ(run(k, "mouse-release"), "");
  }
}

TEST_F(CKnobTest, EveryGestureIsOneHostGestureAndOneEntry) {
  delay();
  CKnob* k = knob("a", line(1));
  struct Case {
    const char* name;
    void (*act)(CKnobTest*, CKnob*);
  } cases[] = {
      {"drag", [](CKnobTest* t, CKnob* k) { t->leftDrag(k, 40, -1); }},
      {"click without travel", [](CKnobTest* t, CKnob* k) { t->leftDrag(k, 0, 0); }},
      {"wheel notch", [](CKnobTest*, CKnob* k) { EXPECT_EQ(run(k, "mouse-wheel", {{"delta", "1"}}), ""); }},
      {"double-click",
       [](CKnobTest*, CKnob* k) {
         EXPECT_EQ(run(k, "mouse-press", {{"x", "37"}, {"y", "33.5"}, {"is-double-click", "true"}}), "");
         EXPECT_EQ(run(k, "mouse-release"), "");
       }},
  };
  // Submitted entries per gesture: a drag submits the controller's entry
  // (and opens its next one), a notch and a reset are entries of their own.
  const size_t submits[] = {1, 0, 1, 1};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    take();
    cases[i].act(this, k);
    const std::vector<std::string> lines = take();
    EXPECT_EQ(only(lines, "submit-undo-data").size(), submits[i]);
    EXPECT_EQ(only(lines, "reset-param").size(), i == 3 ? 1u : 0u);
  }
}

TEST_F(CKnobTest, ADragUpRaisesTheValueAndReturnsTheCursor) {
  delay();
  CKnob* k = knob("a", line(1));
  leftDrag(k, 40, -1);
  EXPECT_NEAR(k->getUIParam()->getNormValue(0, -1)[0], 0.54, 1e-12);
  EXPECT_NEAR(k->getNormValue(), 0.54, 1e-12);
  EXPECT_EQ(sink.pointerY, 150.0);
  EXPECT_EQ(sink.hides, 0);
  EXPECT_EQ(sink.mismatches, 0);
}

TEST_F(CKnobTest, AValueArrivingDuringADragWaitsForTheRelease) {
  CParamBridge* b = delay();
  CKnob* k = knob("a", line(1));
  const std::string x = num(k->getCenterPxX()), y = num(k->getCenterPxY());
  ASSERT_EQ(run(k, "mouse-press", {{"x", x}, {"y", y}, {"button", "76"}}), "");
  sink.movePointer(sink.pointerX, sink.pointerY - 10, false);
  ASSERT_EQ(run(k, "mouse-move", {{"x", x}, {"y", y}, {"button", "76"}, {"is-button-l", "true"}}), "");
  EXPECT_NEAR(k->getNormValue(), 0.51, 1e-12);
  update(b, 0, 0, {80}, false); // the host, during the drag
  EXPECT_NEAR(k->getNormValue(), 0.51, 1e-12) << "the dragged knob stays";
  ASSERT_EQ(run(k, "mouse-release"), "");
  EXPECT_NEAR(k->getNormValue(), 0.80, 1e-12) << "the newest value at the release";
}

TEST_F(CKnobTest, ADisabledKnobIgnoresInputAndShowsNoGlow) {
  struct Case {
    const char* name;
    const char* element;
    bool informed;
  } cases[] = {{"element -1", "-1", true}, {"inactive parameter", "0", false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bridgeName = "b" + std::to_string(n);
    CParamBridge* b = bridge(bridgeName.c_str(), "plugin.delay");
    if (c.informed)
      inform(b, percent());
    const std::string name = "k" + std::to_string(n++);
    CKnob* k = knob(name.c_str(), {{"bridge", "ui." + bridgeName}, {"group-selector", "ui.groupsel"}},
                    {{"element", c.element}});
    EXPECT_TRUE(k->isEffectivelyDisabled());
    take();
    EXPECT_EQ(run(k, "mouse-move", {{"x", "37"}, {"y", "33.5"}}), "");
    EXPECT_EQ(run(k, "mouse-press", {{"x", "37"}, {"y", "33.5"}, {"button", "76"}}), "");
    EXPECT_EQ(run(k, "mouse-wheel", {{"delta", "1"}}), "");
    EXPECT_EQ(run(k, "mouse-release"), "");
    EXPECT_EQ(k->getDragMode(), 0);
    EXPECT_FALSE(k->isHoveredNow());
    EXPECT_EQ(k->getGlowLevel(), 0.0);
    EXPECT_FALSE(k->areKnobLabelsShown());
    EXPECT_THAT(only(take(), "change-param"), ElementsAre());
  }
}

TEST_F(CKnobTest, TheGlowFadesOnTheViewClockAndListensToRenderOnlyMeanwhile) {
  delay();
  CObject* renderer = make(ui, "ui:view", "renderer", {});
  ASSERT_EQ(window->setAttrString(CString("window"), CString("ui.renderer"), true), nullptr);
  CKnob* k = knob("a", line(1));
  sink.clock = 10.0;
  EXPECT_EQ(run(k, "mouse-move", {{"x", "37"}, {"y", "33.5"}}), "");
  EXPECT_TRUE(k->isHoveredNow());
  EXPECT_TRUE(k->isListeningToRender());
  EXPECT_TRUE(k->isListening(renderer->getFullName(), CString("render")));
  struct Step {
    double clock, glow;
    bool listening;
  } steps[] = {{10.075, 0.5, true}, {10.15, 1.0, false}, {10.3, 1.0, false}};
  for (const Step& s : steps) {
    sink.clock = s.clock;
    EXPECT_EQ(run(k, "window-render"), "");
    EXPECT_NEAR(k->getGlowLevel(), s.glow, 1e-9) << s.clock;
    EXPECT_EQ(k->isListeningToRender(), s.listening) << s.clock;
  }
  // Leaving the disc halfway through fading out reverses from the level reached.
  EXPECT_EQ(run(k, "mouse-move", {{"x", "0"}, {"y", "0"}}), "");
  sink.clock = 10.3 + 0.075;
  EXPECT_EQ(run(k, "window-render"), "");
  EXPECT_NEAR(k->getGlowLevel(), 0.5, 1e-9);
}

TEST_F(CKnobTest, TheLabelRingWaitsForItsSetting) {
  delay();
  CObject* tpl = make(ui, "core:object", "test-knob-labels", {{"width", "90"}, {"height", "90"}});
  ui->addRuntimeTemplate(tpl, CString("ui:knob-labels"));
  CKnob* k = knob("a", line(1), {{"is-knob-labels", "true"}, {"knob-labels-tag", "test-knob-labels"}});
  EXPECT_EQ(run(k, "mouse-move", {{"x", "37"}, {"y", "33.5"}}), "");
  EXPECT_FALSE(k->areKnobLabelsShown()) << "\"show-knob-labels\" is off";
  EXPECT_EQ(k->findChild(CString("knob-labels")), nullptr);
  EXPECT_EQ(run(k, "mouse-move", {{"x", "0"}, {"y", "0"}}), "");
  ASSERT_EQ(settings->setAttrString(CString("show-knob-labels"), CString("true"), true), nullptr);
  EXPECT_EQ(run(k, "mouse-move", {{"x", "37"}, {"y", "33.5"}}), "");
  ASSERT_TRUE(k->areKnobLabelsShown());
  ASSERT_NE(k->getKnobLabels(), nullptr);
  EXPECT_TRUE(k->getKnobLabels()->isStateOn(CString("show")));
  EXPECT_EQ(run(k, "mouse-move", {{"x", "0"}, {"y", "0"}}), "");
  EXPECT_FALSE(k->areKnobLabelsShown());
  EXPECT_EQ(k->getKnobLabels(), nullptr);
}

TEST_F(CKnobTest, TwoTitlesSetTheMinimumAndMaximumCaptions) {
  delay();
  struct Case {
    std::vector<const char*> titles;
    const char* min;
    const char* max;
  } cases[] = {{{"0%", "100%"}, "0%", "100%"}, {{"one"}, "old", "old"}, {{"a", "b", "c"}, "old", "old"}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string suffix = std::to_string(n++);
    CObject* min = make(window, "ui:view", ("min" + suffix).c_str(), {{"title", "old"}});
    CObject* max = make(window, "ui:view", ("max" + suffix).c_str(), {{"title", "old"}});
    auto* list = static_cast<CValueList*>(make(ui, "ui:value-list-manual", ("titles" + suffix).c_str(), {}));
    knob(("k" + suffix).c_str(), line(1),
         {{"knob-path-label-min", "ui.win.min" + suffix},
          {"knob-path-label-max", "ui.win.max" + suffix},
          {"knob-path-label-values", "ui.titles" + suffix}});
    CStringArray titles;
    for (const char* t : c.titles)
      titles.add(CString(t));
    ASSERT_EQ(list->setValues(titles), nullptr);
    EXPECT_EQ(str(min->getAttrString("title")), c.min) << c.titles.size();
    EXPECT_EQ(str(max->getAttrString("title")), c.max) << c.titles.size();
  }
}

TEST_F(CKnobTest, AReportForOtherElementsLeavesTheKnob) {
  CParamFixture desc = percent();
  desc.groups = {{50, 10}};
  CParamBridge* b = delay(desc);
  CKnob* k = knob("a", line(1));
  EXPECT_NEAR(k->getNormValue(), 0.5, 1e-12);
  update(b, 0, 1, {70}, false); // element 1 only
  EXPECT_NEAR(k->getNormValue(), 0.5, 1e-12);
  update(b, 0, 0, {30, 70}, false);
  EXPECT_NEAR(k->getNormValue(), 0.3, 1e-12);
  b->getStorage(); // a replacing report (count 0) always refreshes
  update(b, 0, 0, {60}, true);
  EXPECT_NEAR(k->getNormValue(), 0.6, 1e-12);
}

TEST_F(CKnobTest, AltCollectsEveryActiveGroupOnlyWithTheSwitchOn) {
  delay();
  bridge("show-all-bridge", "plugin.show-all");
  CParamFixture flag;
  flag.visualName = "Show all";
  flag.max = 1;
  flag.defaults = {0};
  flag.singleGroup = true;
  flag.groups = {{0}};
  inform(static_cast<CParamBridge*>(ui->findChild(CString("show-all-bridge"))), flag);
  setActiveGroups({";1", ";2", ";3"});
  CKnob* k = knob("a", line(1), {{"show-all-channels-bridge", "ui.show-all-bridge"}});
  // Switch off: Alt moves the current group only.
  leftDrag(k, 100, -1, {}, {{"is-alt", "true"}});
  EXPECT_NEAR(plain(k, 0), 60, 1e-9);
  EXPECT_NEAR(plain(k, 1), 20, 1e-9);
  EXPECT_NEAR(plain(k, 2), 95, 1e-9);
  update(static_cast<CParamBridge*>(ui->findChild(CString("show-all-bridge"))), 0, 0, {1}, false);
  take();
  leftDrag(k, 100, -1, {}, {{"is-alt", "true"}});
  EXPECT_NEAR(plain(k, 0), 70, 1e-9);
  EXPECT_NEAR(plain(k, 1), 30, 1e-9) << "+10 displayed on every group";
  EXPECT_NEAR(plain(k, 2), 100, 1e-9) << "a group at its end stays there";
  EXPECT_EQ(only(take(), "submit-undo-data").size(), 1u);
}

TEST_F(CKnobTest, ADoubleClickResetsTheGroupsOfItsOwnPress) {
  delay();
  setActiveGroups({";1", ";2", ";3"});
  CKnob* k = knob("a", line(1), {}, {{"active-audio-groups", "ui.active-groups"}});
  const Attrs doubleClick{{"x", "37"}, {"y", "33.5"}, {"is-double-click", "true"}};
  // listener, group, element, ...
  const auto resets = [&](const Attrs& press) {
    take();
    EXPECT_EQ(run(k, "mouse-press", merged(doubleClick, press)), "");
    EXPECT_EQ(run(k, "mouse-release"), "");
    std::vector<std::string> groups;
    for (const std::string& l : only(take(), "reset-param"))
      groups.push_back(l.substr(0, l.find(' ', l.find(' ', 12) + 1)));
    return groups;
  };
  EXPECT_THAT(resets({{"is-alt", "true"}}),
              ElementsAre("reset-param 1 0", "reset-param 1 1", "reset-param 1 2"))
      << "Alt resets every listed group";
  leftDrag(k, 10, -1, {}, {{"is-alt", "true"}});
  EXPECT_THAT(resets({}), ElementsAre("reset-param 1 0")) << "the Alt drag before leaves no groups behind";
}

TEST_F(CKnobTest, ASingleGroupParameterIgnoresAlt) {
  CParamFixture desc = percent();
  desc.singleGroup = true;
  desc.groups = {{50}};
  delay(desc);
  CKnob* k = knob("a", {{"bridge", "ui.delay-bridge"}, {"group-selector", "ui.groupsel"}});
  leftDrag(k, 100, -1, {}, {{"is-alt", "true"}});
  EXPECT_NEAR(plain(k), 60, 1e-9);
}

TEST_F(CKnobTest, ACtrlDragTakesTheLinkedKnobAlongInOneEntry) {
  delay();
  CKnob* one = knob("one", line(1), {{"linked-knob", "^two"}});
  CKnob* two = knob("two", line(2), {{"linked-knob", "^one"}});
  take();
  leftDrag(one, 100, -1, {{"is-ctrl", "true"}}, {{"is-ctrl", "true"}});
  EXPECT_EQ(one->getLinkedKnobCount(), 1);
  EXPECT_NEAR(plain(one), 60, 1e-9);
  EXPECT_NEAR(plain(two), 30, 1e-9);
  const std::vector<std::string> lines = take();
  EXPECT_THAT(only(lines, "submit-undo-data"), ElementsAre("submit-undo-data 1 'Delay change (1) (2)'"));
  EXPECT_NEAR(two->getNormValue(), 0.3, 1e-12) << "the linked knob shows its value";
}

TEST_F(CKnobTest, ARightDragMovesTheLinkedKnobTheOtherWayWhenInversed) {
  struct Case {
    const char* name;
    bool ctrlAtPress;
    const char* inversed;
    double two;
  } cases[] = {
      {"right drag", false, "false", 30},
      {"right drag, Ctrl at the press", true, "false", 10},
      {"right drag, is-link-inversed", false, "true", 10},
      {"right drag, both", true, "true", 30},
  };
  delay();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string a = "one" + std::to_string(n), b = "two" + std::to_string(n++);
    CKnob* one = knob(a.c_str(), line(1), {{"linked-knob", "^" + b}, {"is-link-inversed", c.inversed}});
    CKnob* two = knob(b.c_str(), line(2));
    one->getUIParam()->setNormValue(0, -1, rec(0.5));
    two->getUIParam()->setNormValue(0, -1, rec(0.2));
    const std::string x = num(one->getCenterPxX()), y = num(one->getCenterPxY());
    ASSERT_EQ(run(one, "mouse-press-r",
                  {{"x", x}, {"y", y}, {"button", "82"}, {"is-ctrl", c.ctrlAtPress ? "true" : "false"}}),
              "");
    for (int i = 0; i < 100; ++i) {
      sink.movePointer(sink.pointerX, sink.pointerY - 1, false);
      ASSERT_EQ(run(one, "mouse-move", {{"x", x}, {"y", y}, {"button", "82"}, {"is-button-r", "true"}}), "");
    }
    ASSERT_EQ(run(one, "mouse-release-r", {{"x", x}, {"y", y}}), "");
    EXPECT_NEAR(plain(one), 60, 1e-9);
    EXPECT_NEAR(plain(two), c.two, 1e-9);
  }
}

TEST_F(CKnobTest, ReleasingCtrlStopsTheLinkedKnobAndPressingItRestartsFromNow) {
  delay();
  CKnob* one = knob("one", line(1), {{"linked-knob", "^two"}});
  CKnob* two = knob("two", line(2));
  const std::string x = num(one->getCenterPxX()), y = num(one->getCenterPxY());
  auto step = [&](int points, bool ctrl) {
    for (int i = 0; i < points; ++i) {
      sink.movePointer(sink.pointerX, sink.pointerY - 1, false);
      ASSERT_EQ(run(one, "mouse-move",
                    {{"x", x}, {"y", y}, {"button", "76"}, {"is-button-l", "true"}, {"is-ctrl", ctrl ? "true" : "false"}}),
                "");
    }
  };
  ASSERT_EQ(run(one, "mouse-press", {{"x", x}, {"y", y}, {"button", "76"}, {"is-ctrl", "true"}}), "");
  step(50, true);
  EXPECT_NEAR(plain(two), 25, 1e-9);
  step(50, false);
  EXPECT_NEAR(plain(one), 60, 1e-9);
  EXPECT_NEAR(plain(two), 25, 1e-9) << "stopped at once";
  EXPECT_EQ(two->getDragMode(), 0);
  step(50, true);
  EXPECT_NEAR(plain(one), 65, 1e-9);
  EXPECT_NEAR(plain(two), 30, 1e-9) << "restarted from its current value";
  ASSERT_EQ(run(one, "mouse-release", {{"x", x}, {"y", y}}), "");
}

TEST_F(CKnobTest, CtrlStepsAndResetsTheLinkedKnobToo) {
  delay();
  CKnob* one = knob("one", line(1), {{"linked-knob", "^two"}});
  CKnob* two = knob("two", line(2));
  ASSERT_EQ(run(one, "mouse-wheel", {{"delta", "2"}, {"is-ctrl", "true"}}), "");
  EXPECT_NEAR(plain(one), 51, 1e-9);
  EXPECT_NEAR(plain(two), 21, 1e-9);
  ASSERT_EQ(run(one, "mouse-wheel", {{"delta", "2"}}), "");
  EXPECT_NEAR(plain(two), 21, 1e-9) << "without Ctrl only the knob itself";
  take();
  ASSERT_EQ(run(one, "mouse-press", {{"x", "37"}, {"y", "33.5"}, {"is-double-click", "true"}, {"is-ctrl", "true"}}),
            "");
  ASSERT_EQ(run(one, "mouse-release"), "");
  // listener, group, element: both lines reset
  EXPECT_THAT(only(take(), "reset-param"), ElementsAre(testing::StartsWith("reset-param 1 0 0 "),
                                                       testing::StartsWith("reset-param 1 1 0 ")));
}

TEST_F(CKnobTest, CtrlStepsEachLinkedKnobAtItsOwnElement) {
  CParamFixture desc = percent();
  desc.defaults = {40, 40};
  desc.groups = {{50, 10}, {20, 70}, {95, 95}};
  delay(desc);
  auto at = [](CKnob* k, int32_t e) { return k->getUIParam()->getPlainValue(e, -1)[0]; };
  CKnob* one = knob("one", line(1), {{"linked-knob", "^two"}, {"element", "1"}});
  CKnob* two = knob("two", line(2), {{"element", "0"}});
  ASSERT_EQ(run(one, "mouse-wheel", {{"delta", "2"}, {"is-ctrl", "true"}}), "");
  EXPECT_NEAR(at(one, 1), 11, 1e-9);
  EXPECT_NEAR(at(two, 0), 21, 1e-9) << "the linked knob steps its own element";
  EXPECT_NEAR(at(two, 1), 70, 1e-9);
  CKnob* three = knob("three", line(1), {{"linked-knob", "^four"}, {"element", "1"}});
  CKnob* four = knob("four", line(2), {{"element", "-1"}});
  ASSERT_EQ(run(three, "mouse-wheel", {{"delta", "2"}, {"is-ctrl", "true"}}), "");
  EXPECT_NEAR(at(three, 1), 12, 1e-9);
  EXPECT_NEAR(at(four, 1), 70, 1e-9) << "a linked knob without an element stays";
}

TEST_F(CKnobTest, AKnobNamingItselfLinksNothing) {
  delay();
  CKnob* one = knob("one", line(1), {{"linked-knob", "^one"}});
  leftDrag(one, 100, -1, {{"is-ctrl", "true"}}, {{"is-ctrl", "true"}});
  EXPECT_EQ(one->getLinkedKnobCount(), 0);
  EXPECT_NEAR(plain(one), 60, 1e-9);
}

TEST_F(CKnobTest, AdjustValueLowersByDisplayedUnitsInOneEntry) {
  delay();
  CKnob* k = knob("a", line(1));
  struct Case {
    const char* delta;
    double value;
    size_t entryLines;
  } cases[] = {{"2.5", 47.5, 2}, {"0", 47.5, 0}, {"x", 47.5, 0}, {"-1,5", 49, 2}};
  for (const Case& c : cases) {
    take();
    EXPECT_EQ(run(k, "adjust-value", {{"delta", c.delta}}), "");
    EXPECT_NEAR(plain(k), c.value, 1e-9) << c.delta;
    EXPECT_EQ(entries(take()).size(), c.entryLines) << c.delta;
  }
}

TEST_F(CKnobTest, AnInterfaceParameterDestroyedOnItsOwnLeavesTheKnob) {
  delay();
  CKnob* k = knob("a", line(1));
  ASSERT_NE(k->getUIParam(), nullptr);
  k->findChild(CString("ui-param"))->destroy();
  EXPECT_EQ(k->getUIParam(), nullptr);
  EXPECT_EQ(k->setAttrString(CString("element"), CString("1"), true), nullptr) << "nothing reads the old one";
}

TEST_F(CKnobTest, AMissingControllerFailsInitChildsWithItsName) {
  CObject* box = make(window, "ui:view", "box", {});
  CObject* made = nullptr;
  ASSERT_EQ(box->addChild(made, CString("ui:knob"), CString("knob-base"), false), nullptr);
  ASSERT_EQ(takeMessage(made->init()), "");
  const std::string error = takeMessage(made->initChilds());
  EXPECT_NE(error.find("ui-param-controller"), std::string::npos) << error;
}

} // namespace
} // namespace orv::test

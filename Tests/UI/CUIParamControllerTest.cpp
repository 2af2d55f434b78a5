// The parameter controller on a recording client connector and the
// recording sink: drags, wheel notches, resets and scales become edits of
// one undo entry each, with the tracker's limits, snapping, multi-change,
// followers, radial values, the update timer and a control surface.

#include "UI/CUIParamController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Support/CLogCapture.h"
#include "UI/CControlSurfaceExtern.h"
#include "UI/CGlobalSettings.h"
#include "UI/CRecordingViewSink.h"
#include "UI/CUpdateTimer.h"
#include "UIParamTestSupport.h"

namespace orv::test {
namespace {

using testing::ElementsAre;

// Scales element 0 only.
class CFirstOnlySurface : public CControlSurfaceExtern {
public:
  static CObject* create() { return new CFirstOnlySurface(); }
  static void registerEvents(CClassInfo* info) { CView::registerEvents(info); }
  bool isElementScaled(CUIParam*, int32_t element) override { return element == 0; }
};

using Attrs = std::vector<std::pair<std::string, std::string>>;

class CUIParamControllerTest : public CUIParamFixture {
protected:
  void SetUp() override {
    CUIParamFixture::SetUp();
    tag("ui:view", &CView::create, &CView::registerEvents);
    tag("ui:global-settings", &CGlobalSettings::create, &CGlobalSettings::registerEvents);
    tag("ui:ui-param-controller", &CUIParamController::create, &CUIParamController::registerEvents);
    tag("ui:update-timer", &CUpdateTimer::create, &CUpdateTimer::registerEvents);
    tag("test:surface", &CFirstOnlySurface::create, &CFirstOnlySurface::registerEvents);
    make(root->findObject(CString("cvt")), "audio:cvt-real", "int", {{"decimals", "0"}, {"is-discrete", "true"}});
    settings = static_cast<CGlobalSettings*>(make(ui, "ui:global-settings", "global-settings",
                                                  {{"drag-precision", "1"},
                                                   {"mouse-wheel-precision", "1"},
                                                   {"shift-key-precision", "1"}}));
    CObject* made = nullptr;
    ASSERT_EQ(ui->addChild(made, CString("ui:view"), CString("win"), false), nullptr);
    window = static_cast<CView*>(made);
    window->setWindowSink(&sink);
    window->getArea().setRect(CViewRect{0, 0, 400, 300});
    ASSERT_EQ(takeMessage(initChild(window, Attrs{})), "");
    sink.movePointer(200, 150, false);
  }

  // A control view with "ui-param" on the bridge and a controller.
  CUIParamController* controller(const char* name, const Attrs& paramAttrs, const Attrs& extra = {}) {
    CObject* control = make(window, "test:slot-view", name, {});
    make(control, "ui:ui-param", "ui-param", paramAttrs);
    Attrs attrs{{"ui-param", "^ui-param"},
                {"interface-client", "ui.interface-client"},
                {"is-vertical", "true"},
                {"sensitivity", "1.0"},
                {"timer-tag", "ui:update-timer"}};
    for (const auto& [k, v] : extra) {
      auto at = std::find_if(attrs.begin(), attrs.end(), [&](const auto& a) { return a.first == k; });
      if (at != attrs.end())
        at->second = v;
      else
        attrs.push_back({k, v});
    }
    return static_cast<CUIParamController*>(make(control, "ui:ui-param-controller", "ui-param-controller", attrs));
  }
  CParamBridge* informed(const char* name, const CParamFixture& desc = CParamFixture()) {
    CParamBridge* b = bridge(name, "plugin.delay");
    inform(b, desc);
    return b;
  }
  // The user moves the pointer in steps of dx, dy pixels; the controller follows each.
  void drag(CUIParamController* c, int steps, double dx, double dy, bool fine = false, bool check = true) {
    for (int i = 0; i < steps; ++i) {
      sink.movePointer(sink.pointerX + dx, sink.pointerY + dy, false);
      c->dragTo(fine, false, check);
    }
  }
  static double norm(CUIParamController* c, int32_t element = 0, int32_t group = -1) {
    return c->getUIParam()->getNormValue(element, group)[0];
  }
  // The lines of the connector that begin with prefix.
  static std::vector<std::string> only(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0)
        out.push_back(l);
    return out;
  }

  CGlobalSettings* settings = nullptr;
  CView* window = nullptr;
  CRecordingViewSink sink;
};

TEST_F(CUIParamControllerTest, ADragIsOneUndoEntryAndTheCursorComesBack) {
  informed("delay-bridge");
  CUIParamController* c = controller("knob", {{"bridge", "ui.delay-bridge"}});
  ASSERT_NE(c, nullptr);
  take();
  c->beginDrag(CUIParamController::kShift, 0, 1, nullptr, false, false);
  EXPECT_THAT(take(), ElementsAre()) << "nothing before the first change";
  drag(c, 40, 0, -1);
  EXPECT_EQ(sink.hides, 1);
  c->endDrag();
  EXPECT_NEAR(norm(c), 0.54, 1e-12);
  const std::vector<std::string> lines = take();
  EXPECT_THAT(only(lines, "create-undo-data"), ElementsAre("create-undo-data 2 '' 0 -1"));
  EXPECT_THAT(only(lines, "submit-undo-data"), ElementsAre("submit-undo-data 1 'Delay change (1)'"));
  EXPECT_EQ(only(lines, "change-param").size(), 40u);
  EXPECT_EQ(sink.pointerX, 200.0);
  EXPECT_EQ(sink.pointerY, 150.0);
  EXPECT_EQ(sink.hides, 0);
  EXPECT_EQ(sink.mismatches, 0);
  EXPECT_TRUE(sink.pointerInput.updateHandlers.isEmpty());
}

TEST_F(CUIParamControllerTest, TravelMovesByPrecisionTimesSensitivityPerPoint) {
  struct Case {
    const char* name;
    const char* precision;
    double ratio;
    bool vertical, invert;
    double dx, dy;  // pixels per step, 40 steps
    double change;
  } cases[] = {
      {"up", "1", 1, true, false, 0, -1, 0.040},
      {"up at pixel scale 2", "1", 2, true, false, 0, -2, 0.040},
      {"the defaults", "0.8", 1, true, false, 0, -1, 0.087469},
      {"right on a horizontal one", "1", 1, false, false, 1, 0, 0.040},
      {"up, inverted", "1", 1, true, true, 0, -1, -0.040},
      {"right, inverted", "1", 1, false, true, 1, 0, -0.040},
  };
  informed("delay-bridge");
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(settings->setAttrString(CString("drag-precision"), CString(k.precision), true), nullptr);
    window->getArea().setScale(k.ratio, k.ratio);
    sink.pixelRatio = k.ratio;
    const std::string name = "k" + std::to_string(n++);
    CUIParamController* c =
        controller(name.c_str(), {{"bridge", "ui.delay-bridge"}}, {{"is-vertical", k.vertical ? "true" : "false"}});
    c->getUIParam()->setNormValue(0, -1, rec(0.5));
    c->beginDrag(CUIParamController::kShift, 0, 1, nullptr, false, false);
    for (int i = 0; i < 40; ++i) {
      sink.movePointer(sink.pointerX + k.dx, sink.pointerY + k.dy, false);
      c->dragTo(false, k.invert, true);
    }
    c->endDrag();
    EXPECT_NEAR(norm(c) - 0.5, k.change, k.change == 0.087469 ? 5e-7 : 1e-12);
  }
}

TEST_F(CUIParamControllerTest, ReturningGivesTheStartBackAndAnOvershootIsNotStored) {
  struct Case {
    const char* name;
    double start;
    int out, back;  // points up past, then down
    bool check;
    double value;
  } cases[] = {
      {"there and back", 0.5, 40, 40, true, 0.5},
      {"past the top, limit check on", 0.99, 30, 2, true, 0.999},
      {"past the top, limit check off", 0.99, 30, 2, false, 1.0},
  };
  informed("delay-bridge");
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string name = "k" + std::to_string(n++);
    CUIParamController* c = controller(name.c_str(), {{"bridge", "ui.delay-bridge"}});
    c->getUIParam()->setNormValue(0, -1, rec(k.start));
    c->beginDrag(CUIParamController::kShift, 0, 1, nullptr, false, false);
    drag(c, k.out, 0, -1, false, k.check);
    drag(c, k.back, 0, 1, false, k.check);
    EXPECT_NEAR(norm(c), k.value, 1e-12);
    c->endDrag();
  }
}

TEST_F(CUIParamControllerTest, ADiscreteParameterSnapsAndAWheelNotchIsOneUnit) {
  CParamFixture desc;
  desc.visualName = "MulNum";
  desc.converter = "cvt.int";
  desc.min = 1;
  desc.max = 4;
  desc.defaults = {1};
  desc.groups = {{2}};
  informed("mult-bridge", desc);
  CUIParamController* c = controller("mult", {{"bridge", "ui.mult-bridge"}});
  take();
  c->beginDrag(CUIParamController::kShift, 0, 1, nullptr, false, false);
  drag(c, 100, 0, -1); // 1/3 + 0.1: stored 2.3
  EXPECT_DOUBLE_EQ(c->getElementStoredValue(0), 2.0);
  drag(c, 100, 0, -1); // stored 2.6
  EXPECT_DOUBLE_EQ(c->getElementStoredValue(0), 3.0);
  c->endDrag();
  struct Notch {
    double delta;
    double stored;
  } notches[] = {{1, 4}, {1, 4}, {0, 3}, {-1, 2}, {0.01, 1}};
  for (const Notch& k : notches) {
    take();
    c->wheelStep(0, 1, false, k.delta);
    EXPECT_DOUBLE_EQ(c->getElementStoredValue(0), k.stored) << k.delta;
  }
}

TEST_F(CUIParamControllerTest, ATwoSlotElementSnapsByTheSlotItEdits) {
  struct Case {
    const char* name;
    const char* bridge;
    const char* first;
    double firstMin, firstMax;
    const char* second;
    double secondMin, secondMax;
    std::vector<double> element;
    double delta, afterNotch, afterDrag;
  } cases[] = {
      // one unit, then 3 + 0.3 snapped
      {"a discrete second slot", "pair-a", "cvt.real", 0, 2, "cvt.int", 1, 4, {1, 2}, 1, 3, 3},
      // 0.005 of the range by the wheel, then 0.1 more by the drag
      {"a continuous second slot", "pair-b", "cvt.int", 1, 4, "cvt.real", 0, 2, {2, 1}, 1, 1.01, 1.21},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CParamFixture desc;
    desc.visualName = "Pair";
    desc.converter = k.first;
    desc.min = k.firstMin;
    desc.max = k.firstMax;
    desc.secondConverter = k.second;
    desc.secondMin = k.secondMin;
    desc.secondMax = k.secondMax;
    desc.defaults = k.element;
    desc.groups = {k.element};
    informed(k.bridge, desc);
    CUIParamController* c = controller(k.bridge, {{"bridge", std::string("ui.") + k.bridge}});
    ASSERT_EQ(c->getUIParam()->getValueCount(), 2);
    c->wheelStep(0, 1, false, k.delta);
    EXPECT_NEAR(c->getElementStoredValue(0), k.afterNotch, 1e-9);
    c->beginDrag(CUIParamController::kShift, 0, 1, nullptr, false, false);
    drag(c, 100, 0, -1);
    c->endDrag();
    EXPECT_NEAR(c->getElementStoredValue(0), k.afterDrag, 1e-9);
    EXPECT_NEAR(c->getUIParam()->getPlainValue(0, -1)[0], k.element[0], 1e-9) << "the other slot stays";
  }
}

TEST_F(CUIParamControllerTest, AContinuousWheelNotchMovesByTheWheelPrecision) {
  struct Case {
    const char* name;
    const char* wheel;
    const char* shift;
    bool fine;
    double start, delta, value;
  } cases[] = {
      {"one notch", "1", "1", false, 0.5, 1, 0.505},
      {"with Shift", "1", "1", true, 0.5, 1, 0.5005},
      {"down", "1", "1", false, 0.5, -2, 0.49},
      {"clamped at the top", "1", "1", false, 0.999, 1, 1.0},
      {"clamped at the bottom", "1", "1", false, 0.001, -1, 0.0},
      {"the defaults", "0.5", "0.5", false, 0.5, 1, 0.5 + 0.2 / std::sqrt(40.0)},
  };
  informed("delay-bridge");
  CUIParamController* c = controller("knob", {{"bridge", "ui.delay-bridge"}});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(settings->setAttrString(CString("mouse-wheel-precision"), CString(k.wheel), true), nullptr);
    ASSERT_EQ(settings->setAttrString(CString("shift-key-precision"), CString(k.shift), true), nullptr);
    c->getUIParam()->setNormValue(0, -1, rec(k.start));
    take();
    c->wheelStep(0, 1, k.fine, k.delta);
    EXPECT_NEAR(norm(c), k.value, 1e-12);
    const std::vector<std::string> lines = take();
    EXPECT_EQ(only(lines, "create-undo-data").size(), 1u) << "a notch is an entry of its own";
    EXPECT_EQ(only(lines, "submit-undo-data").size(), 1u);
  }
}

TEST_F(CUIParamControllerTest, ANotchAfterADragHasChangedAValueDoesNothing) {
  informed("delay-bridge");
  CUIParamController* c = controller("knob", {{"bridge", "ui.delay-bridge"}});
  c->beginDrag(CUIParamController::kShift, 0, 1, nullptr, false, false);
  c->wheelStep(0, 1, false, 2); // before the first change: the start moves
  drag(c, 10, 0, -1);
  EXPECT_NEAR(norm(c), 0.52, 1e-12);
  c->wheelStep(0, 1, false, 2);
  EXPECT_NEAR(norm(c), 0.52, 1e-12);
  c->endDrag();
}

TEST_F(CUIParamControllerTest, ScaleEventsShowTheFactorInTheReadout) {
  CParamFixture desc;
  desc.groups = {{0.5, 1.5}}; // normalised 0.25 and 0.75 around the axis 0.5
  informed("delay-bridge", desc);
  CObject* panel = make(window, "ui:view", "panel", {});
  CObject* readout = make(panel, "ui:view", "readout", {});
  CUIParamController* c = controller("knob", {{"bridge", "ui.delay-bridge"}}, {{"scale-readout", "ui.win.panel.readout"}});
  ASSERT_EQ(panel->setAttrInt(CString("is-hidden"), 1, true), nullptr);
  CAttrMap start;
  ASSERT_EQ(takeMessage(c->runEvent(CString("start-scale"), start)), "");
  EXPECT_EQ(str(readout->getAttrString("title")), "100%");
  EXPECT_EQ(panel->getAttrInt("is-hidden"), 0);
  sink.movePointer(sink.pointerX, sink.pointerY + 150, false);
  CAttrMap move;
  ASSERT_EQ(takeMessage(c->runEvent(CString("advance-scale"), move)), "");
  EXPECT_EQ(str(readout->getAttrString("title")), "85%");
  EXPECT_NEAR(norm(c, 0), 0.5 - 0.25 * 0.85, 1e-12);
  EXPECT_NEAR(norm(c, 1), 0.5 + 0.25 * 0.85, 1e-12);
  ASSERT_EQ(takeMessage(c->runEvent(CString("finish-scale"))), "");
  EXPECT_EQ(panel->getAttrInt("is-hidden"), 1);
  EXPECT_FALSE(c->isDragging());
}

TEST_F(CUIParamControllerTest, AControlSurfaceThatAnswersFalseKeepsThatElement) {
  CParamFixture desc;
  desc.groups = {{0.5, 1.5}};
  informed("delay-bridge", desc);
  make(window, "test:surface", "surface", {});
  CUIParamController* c =
      controller("knob", {{"bridge", "ui.delay-bridge"}}, {{"control-surface", "ui.win.surface"}});
  c->beginDrag(CUIParamController::kScale, -1, -1, nullptr, false, false);
  drag(c, 1, 0, 500); // factor 0.5
  c->endDrag();
  EXPECT_NEAR(norm(c, 0), 0.375, 1e-12);
  EXPECT_NEAR(norm(c, 1), 0.75, 1e-12);
}

TEST_F(CUIParamControllerTest, MultiChangeMovesTheListedGroupsByTheSameDifference) {
  CParamFixture desc;
  desc.groups = {{1.0}, {0.5}, {1.5}};
  informed("delay-bridge", desc);
  CObject* list = make(ui, "ui:value-list-manual", "groups", {});
  CStringArray entries;
  entries.add(CString(";1"));
  entries.add(CString(";2"));
  entries.add(CString("bad"));
  ASSERT_EQ(static_cast<CValueList*>(list)->setValues(entries), nullptr);
  CUIParamController* c = controller("knob", {{"bridge", "ui.delay-bridge"}, {"group-selector", "0"}},
                                     {{"active-audio-groups", "ui.groups"}});
  c->setMultiChange(true);
  c->beginDrag(CUIParamController::kShift, 0, 1, nullptr, false, false);
  drag(c, 40, 0, -1);
  c->endDrag();
  EXPECT_THAT(c->getActiveGroups(), ElementsAre(0, 1));
  EXPECT_NEAR(norm(c, 0, 0), 0.54, 1e-12);
  EXPECT_NEAR(norm(c, 0, 1), 0.29, 1e-12);
  EXPECT_NEAR(norm(c, 0, 2), 0.75, 1e-12);
  c->getUIParam()->setNormValue(0, 2, rec(0.9));
  take();
  c->resetToDefault(0, 1);
  // listener, group, element, entry, first-element flag: groups 0 and 1, not 2
  EXPECT_THAT(only(take(), "reset-param"), ElementsAre(testing::StartsWith("reset-param 1 0 0 "),
                                                       testing::StartsWith("reset-param 1 1 0 ")));
}

TEST_F(CUIParamControllerTest, AFollowerOfTheSameBridgeStartsNoEditUnlessGroupsAreActive) {
  informed("delay-bridge");
  CUIParamController* lead = controller("lead", {{"bridge", "ui.delay-bridge"}});
  CUIParamController* follower = controller("follower", {{"bridge", "ui.delay-bridge"}});
  lead->beginDrag(CUIParamController::kShift, 0, 1, nullptr, false, false);
  follower->beginDrag(CUIParamController::kShift, 0, 1, lead, false, false);
  sink.movePointer(sink.pointerX, sink.pointerY - 5, false);
  lead->dragTo(false, false, true);
  follower->dragTo(false, false, true);
  EXPECT_TRUE(lead->isEditStarted());
  EXPECT_FALSE(follower->isEditStarted());
  follower->endDrag();
  lead->endDrag();

  CObject* list = make(ui, "ui:value-list-manual", "groups", {});
  CStringArray entries;
  entries.add(CString(";1"));
  ASSERT_EQ(static_cast<CValueList*>(list)->setValues(entries), nullptr);
  CUIParamController* grouped =
      controller("grouped", {{"bridge", "ui.delay-bridge"}}, {{"active-audio-groups", "ui.groups"}});
  grouped->setMultiChange(true);
  lead->beginDrag(CUIParamController::kShift, 0, 1, nullptr, false, false);
  grouped->beginDrag(CUIParamController::kShift, 0, 1, lead, false, false);
  sink.movePointer(sink.pointerX, sink.pointerY - 5, false);
  lead->dragTo(false, false, true);
  grouped->dragTo(false, false, true);
  EXPECT_TRUE(grouped->isEditStarted());
  grouped->endDrag();
  lead->endDrag();
}

TEST_F(CUIParamControllerTest, RadialValuesAreNeitherSnappedNorClamped) {
  CParamFixture desc;
  desc.converter = "cvt.int";
  desc.min = 1;
  desc.max = 4;
  desc.groups = {{2}};
  informed("mult-bridge", desc);
  CUIParamController* c =
      controller("mult", {{"bridge", "ui.mult-bridge"}}, {{"is-param-min-max-enabled", "true"}});
  c->beginDrag(CUIParamController::kRadial, 0, 1, nullptr, false, false);
  drag(c, 30, 0, -1); // dragTo does nothing in radial mode
  EXPECT_DOUBLE_EQ(c->getElementStoredValue(0), 2.0);
  c->setNormalizedValue(0.4);
  EXPECT_NEAR(c->getElementStoredValue(0), 2.2, 1e-12);
  EXPECT_EQ(sink.hides, 0) << "radial drags leave the cursor alone";
  c->endDrag();
  EXPECT_EQ(sink.warps, std::vector<std::string>{});
}

TEST_F(CUIParamControllerTest, WithAnUpdateTimerValuesWaitForTheTickAndAreNotSnapped) {
  CParamFixture desc;
  desc.converter = "cvt.int";
  desc.min = 1;
  desc.max = 4;
  desc.groups = {{2}};
  informed("mult-bridge", desc);
  CUIParamController* c = controller("mult", {{"bridge", "ui.mult-bridge"}});
  ASSERT_EQ(takeMessage(c->setAttrInt(CString("update-fps"), 15, true)), "");
  auto* timer = dynamic_cast<CUpdateTimer*>(c->getUpdateTimer());
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(CUpdateTimer::fpsToMs(15), 67);
  take();
  c->beginDrag(CUIParamController::kShift, 0, 1, nullptr, false, false);
  drag(c, 100, 0, -1);
  EXPECT_THAT(only(take(), "change-param"), ElementsAre()) << "parked until the tick";
  ASSERT_EQ(takeMessage(timer->fireTick()), "");
  EXPECT_NEAR(c->getElementStoredValue(0), 2.3, 1e-12);
  drag(c, 10, 0, -1);
  c->endDrag();
  EXPECT_NEAR(c->getElementStoredValue(0), 2.33, 1e-12) << "flushed at the end";
  ASSERT_EQ(takeMessage(c->setAttrInt(CString("update-fps"), 0, true)), "");
  EXPECT_EQ(c->getUpdateTimer(), nullptr);
}

TEST_F(CUIParamControllerTest, AnInterfaceParameterThatDoesNotResolveIsLoggedAndNothingMoves) {
  CLogCapture log;
  informed("delay-bridge");
  CUIParamController* c = controller("knob", {{"bridge", "ui.delay-bridge"}}, {{"ui-param", "^nothing"}});
  c->beginDrag(CUIParamController::kShift, 0, 1, nullptr, false, false);
  drag(c, 10, 0, -1);
  c->wheelStep(0, 1, false, 1);
  c->resetToDefault(0, 1);
  c->endDrag();
  EXPECT_FALSE(c->isDragging());
  EXPECT_THAT(only(take(), "change-param"), ElementsAre());
  const std::vector<std::string> lines = log.take();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("non-existent object") != std::string::npos; }));
}

} // namespace
} // namespace orv::test

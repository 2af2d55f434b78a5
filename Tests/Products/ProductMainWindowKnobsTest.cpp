// The knob groups of the product's main window as the interface data set
// spells them out: every knob built alike (its parameter, controller,
// read-out with its notifier, multi-change display, hover state, shadow and
// title), the two lines' knobs on their group selectors and linked to the
// same knob of the other line, the global knobs single-group, the geometry
// of the two knob sizes, the host tempo display and the status line.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Core/CObject.h"
#include "Platform/CMainLoop.h"
#include "Products/InterfaceTestSupport.h"
#include "Products/PluginTestSupport.h"
#include "Support/TestText.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamController.h"
#include "UI/CView.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CCaption.h"
#include "UI/Controls/CKnob.h"
#include "UI/Controls/CMouseMoveNotifier.h"
#include "UI/Controls/CMultiChangeDisplay.h"
#include "UI/Controls/CPicture.h"
#include "UI/Controls/CReadOut.h"
#include "UI/Controls/CStatusLineController.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using Strings = std::vector<std::string>;

// One knob group: its container under the main window, bridge, group
// selector, size and the characters its read-out takes.
struct KnobRow {
  std::string path;
  std::string bridge;
  std::string selector;
  int32_t size;
  std::string chars;
  std::string title;
  std::string linked;  // the other line's container, from this one
};

std::vector<KnobRow> expectedKnobs() {
  const std::pair<const char*, const char*> lineKnobs[] = {
      {"delay", "Delay"},     {"period", "Period"},     {"feedback", "Feedback"},  {"panning", "Panning"},
      {"gain", "Gain"},       {"flt-freq", "Freq"},     {"flt-q", "Q"},            {"flt-drive", "Drive"},
      {"trem-period", "Period"}, {"trem-depth", "Depth"}};
  std::vector<KnobRow> rows;
  for (int line = 1; line <= 2; ++line)
    for (const auto& [name, title] : lineKnobs) {
      const std::string n(name);
      rows.push_back({"line" + std::to_string(line) + "." + n, "ui." + n + "-bridge",
                      line == 1 ? "ui.groupsel" : "ui.groupsel2", 74,
                      n == "flt-freq" ? "0123456789.,Kk" : "0123456789.,-", title,
                      "^^line" + std::to_string(3 - line) + "." + n});
    }
  rows.push_back({"bpm", "ui.bpm-bridge", "", 88, "0123456789.,-", "BPM", ""});
  rows.push_back({"drygain", "ui.drygain-bridge", "", 88, "0123456789.,-", "Dry gain", ""});
  rows.push_back({"wetgain", "ui.wetgain-bridge", "", 88, "0123456789.,-", "Wet gain", ""});
  return rows;
}

// Every knob under o, depth first.
void collectKnobs(CObject* o, std::vector<CKnob*>& out) {
  if (auto* k = dynamic_cast<CKnob*>(o))
    out.push_back(k);
  for (int32_t i = 0; i < o->getChildCount(); ++i)
    collectKnobs(o->getChild(i), out);
}

class ProductMainWindowKnobsTest : public test::CPluginFixture {
protected:
  void SetUp() override {
    plat::CMainLoop::instance().reset();
    test::CPluginFixture::SetUp();
  }
  void TearDown() override {
    ui.close();
    test::CPluginFixture::TearDown();
    plat::CMainLoop::instance().reset();
  }
  void open(double visualScale = 0.0) {
    test::CPluginInstance& plugin = instance();
    capture.take();
    ASSERT_EQ(ui.build(plugin.root, visualScale), Strings{});
    loadLines = capture.take();
    window = ui.find<CView>("ui.main-window");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(errorLines(window->updateLayout()), Strings{});
  }

  test::CInterfaceRoot ui;
  CView* window = nullptr;
  Strings loadLines;
};

TEST_F(ProductMainWindowKnobsTest, TwentyThreeKnobGroupsAreBuiltAlike) {
  ASSERT_NO_FATAL_FAILURE(open());
  std::vector<CKnob*> all;
  collectKnobs(window, all);
  std::map<std::string, int> perSelector;
  for (CKnob* k : all)
    ++perSelector[str(k->getAttrString("group-selector"))];
  EXPECT_EQ(all.size(), 23u);
  EXPECT_EQ(perSelector, (std::map<std::string, int>{{"", 3}, {"ui.groupsel", 10}, {"ui.groupsel2", 10}}));

  for (const KnobRow& row : expectedKnobs()) {
    SCOPED_TRACE(row.path);
    auto* box = ui.find<CView>("ui.main-window." + row.path);
    ASSERT_NE(box, nullptr);
    auto* knob = dynamic_cast<CKnob*>(box->findChild(CString("knob-base")));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(str(knob->getAttrString("bridge")), row.bridge);
    EXPECT_EQ(str(knob->getAttrString("group-selector")), row.selector);
    EXPECT_EQ(str(knob->getAttrString("knob-labels-tag")), row.size == 74 ? "ui:knob-labels" : "ui:knob-labels-88");
    EXPECT_EQ(knob->getAttrInt("knob-label-count"), 7);
    EXPECT_TRUE(knob->getAttrBool("is-intercepting"));
    EXPECT_EQ(str(knob->getAttrString("image-set")), row.size == 74 ? "shared::is.knob4" : "shared::is.knob3");
    EXPECT_EQ(knob->getStyle(), row.size == 74 ? 2 : 4);
    EXPECT_EQ(knob->getAttrBool("is-use-knob-pointer-color"), row.size == 88);

    // Its parameter on the knob's bridge, the controller on that parameter.
    CUIParam* param = knob->getUIParam();
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(str(param->getAttrString("bridge")), row.bridge);
    EXPECT_EQ(str(param->getAttrString("group-selector")), row.selector);
    CUIParamController* controller = knob->getController();
    ASSERT_NE(controller, nullptr);
    const std::pair<const char*, const char*> controllerAttrs[] = {
        {"ui-param", "^ui-param"},
        {"sensitivity", "1.0"},
        {"active-audio-groups", "^multichange-display.active-audio-groups"},
        {"interface-client", "ui.interface-client"},
        {"is-vertical", "true"},
        {"is-click-through", "true"}};
    for (const auto& [name, value] : controllerAttrs)
      EXPECT_EQ(str(controller->getAttrString(name)), value) << name;

    // The read-out in the ring's gap, its notifier telling the knob.
    auto* readout = dynamic_cast<CReadOut*>(knob->findChild(CString("readout")));
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(str(readout->getAttrString("bridge")), row.bridge);
    EXPECT_EQ(str(readout->getAttrString("group-selector")), row.selector);
    EXPECT_EQ(str(readout->getAttrString("accept-chars")), row.chars);
    EXPECT_EQ(readout->getAttrInt("max-paragraph-length"), 7);
    EXPECT_TRUE(readout->getAttrBool("is-read-only"));
    EXPECT_TRUE(readout->isDragDisabled());
    EXPECT_EQ(readout->getElement(), 0) << "follows the knob's element";
    EXPECT_NE(readout->getController(), nullptr);
    EXPECT_EQ(str(readout->getAttrString("tab-group")), "knobs");
    EXPECT_EQ(str(readout->getAttrString("virtual-keyboard-tag")),
              row.chars == "0123456789.,Kk" ? "ui:virtual-keyboard-freq" : "ui:virtual-keyboard-digital");
    auto* notifier = dynamic_cast<CMouseMoveNotifier*>(readout->findChild(CString("notifier")));
    ASSERT_NE(notifier, nullptr);
    EXPECT_EQ(notifier->getForwardView(), readout);
    EXPECT_EQ(notifier->findObject(notifier->getAttrString("target-view")), knob);
    EXPECT_TRUE(notifier->getAttrBool("is-send-to-parent"));
    EXPECT_EQ(str(notifier->getAttrString("mouse-enter-event")), "readout-enter");
    EXPECT_EQ(str(notifier->getAttrString("mouse-exit-event")), "readout-exit");
    const CIntRect kr = knob->getArea().getPixelRect();
    const CIntRect rr = readout->getArea().getPixelRect();
    EXPECT_EQ((Strings{std::to_string(rr.width), std::to_string(rr.height)}), (Strings{"52", "18"}));
    EXPECT_EQ(rr.x - kr.x, (row.size - 52) / 2) << "centred below the knob's centre";
    EXPECT_EQ(rr.bottom(), kr.bottom());
    EXPECT_EQ(notifier->getArea().getPixelRect().x, rr.x);
    EXPECT_EQ(notifier->getArea().getPixelRect().width, rr.width);

    // The multi-change display with its rows, groups and "show" state.
    auto* display = dynamic_cast<CMultiChangeDisplay*>(knob->findChild(CString("multichange-display")));
    ASSERT_NE(display, nullptr);
    EXPECT_NE(display->findChild(CString("items")), nullptr);
    const CObject* groups = display->findChild(CString("active-audio-groups"));
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(str(groups->getAttrString("mode")), "audio-routing-labels");
    EXPECT_EQ(str(groups->getAttrString("routing-label-mode")), "active-groups-with-channels");
    EXPECT_NE(display->findChild(CString("show")), nullptr);
    EXPECT_DOUBLE_EQ(display->getAttrDouble("opacity"), 0.0);
    EXPECT_DOUBLE_EQ(display->getOpacity(), 0.0) << "unseen until shown";
    EXPECT_FALSE(display->isStateOn(CString("show")));
    EXPECT_EQ(str(display->getAttrString("multichange-item-tag")), "ui:multichange-display-item");
    EXPECT_NE(knob->findChild(CString("hover")), nullptr);

    // The shadow under the knob, the title above it.
    auto* shadow = dynamic_cast<CPicture*>(box->findChild(CString("shadow")));
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(str(shadow->getAttrString("image-set-range")), row.size == 74 ? "Knob74" : "Knob88");
    EXPECT_EQ(shadow->getArea().getPixelRect().x, kr.x);
    EXPECT_EQ(shadow->getArea().getPixelRect().y, kr.y);
    auto* title = dynamic_cast<CCaption*>(box->findChild(CString("title")));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(str(title->getAttrString("title")), row.title);
    EXPECT_LE(title->getArea().getPixelRect().bottom(), kr.y);

    // The other line's knob, found as the knob finds it.
    EXPECT_EQ(str(knob->getAttrString("linked-knob")), row.linked);
    if (!row.linked.empty()) {
      const std::string other = row.path.substr(0, 5) == "line1" ? "line2" : "line1";
      const CObject* partner = ui.find("ui.main-window." + other + row.path.substr(5) + ".knob-base");
      ASSERT_NE(partner, nullptr);
      EXPECT_EQ(str(box->resolveFullName(CString((row.linked + ".knob-base").c_str()))), str(partner->getFullName()));
    }
  }
}

// The two sizes' geometry, in pixels at both scales: the art's centre and
// radii, the dead zone of radial dragging.
TEST_F(ProductMainWindowKnobsTest, TheTwoKnobSizesHaveTheirArtsGeometry) {
  const struct {
    const char* path;
    double size, centerY, inner, outer;
  } sizes[] = {{"line1.delay", 74, 0.4527027027027027, 0.27, 0.44}, {"wetgain", 88, 0.4, 0.20, 0.38}};
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    ui.close();
    ASSERT_NO_FATAL_FAILURE(open(scale));
    for (const auto& s : sizes) {
      SCOPED_TRACE(s.path);
      auto* knob = ui.find<CKnob>(std::string("ui.main-window.") + s.path + ".knob-base");
      ASSERT_NE(knob, nullptr);
      const CIntRect r = knob->getArea().getPixelRect();
      EXPECT_EQ(r.width, int32_t(s.size * scale));
      EXPECT_EQ(r.height, int32_t(s.size * scale));
      // The centre in the knob's own pixels.
      EXPECT_NEAR(knob->getCenterPxX(), 0.5 * s.size * scale, 1e-9);
      EXPECT_NEAR(knob->getCenterPxY(), s.centerY * s.size * scale, 1e-9);
      EXPECT_NEAR(knob->getInnerRadiusPx(), s.inner * s.size * scale, 1e-9);
      EXPECT_NEAR(knob->getOuterRadiusPx(), s.outer * s.size * scale, 1e-9);
      EXPECT_DOUBLE_EQ(knob->getAttrDouble("zone-start"), 0.89);
      EXPECT_DOUBLE_EQ(knob->getAttrDouble("zone-end"), 0.60);
    }
  }
}

// The host's tempo beside its switch: a read-out of "ui.hostbpm-bridge"
// without controller or editing.
TEST_F(ProductMainWindowKnobsTest, TheHostTempoDisplayIsAReadOnlyReadOut) {
  ASSERT_NO_FATAL_FAILURE(open());
  auto* display = ui.find<CReadOut>("ui.main-window.readout-param-readonly");
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(str(display->getAttrString("bridge")), "ui.hostbpm-bridge");
  EXPECT_EQ(display->getController(), nullptr);
  EXPECT_NE(display->getValueParam(), nullptr);
  EXPECT_TRUE(display->getAttrBool("is-read-only"));
  EXPECT_FALSE(display->getAttrBool("is-editbox-on-singleclick"));
  EXPECT_FALSE(display->getAttrBool("is-editbox-on-dblclick"));
  EXPECT_EQ(str(display->getAttrString("accept-chars")), "0123456789.,-");
  EXPECT_EQ(display->getAttrInt("max-paragraph-length"), 7);
}

// The hint of the view under the pointer goes to the window's status object
// "c.window-status", whose title the status line shows; the window's own
// title stays.
TEST_F(ProductMainWindowKnobsTest, AKnobsHintReachesTheStatusLine) {
  ASSERT_NO_FATAL_FAILURE(open());
  EXPECT_EQ(str(window->getAttrString("window-status-path")), "c.window-status");
  CObject* status = ui.find("ui.main-window.c.window-status");
  ASSERT_NE(status, nullptr);
  auto* line = ui.find<CStatusLineController>("ui.main-window.c.window-status.status-line");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(str(line->getAttrString("placement")), "bottom");
  EXPECT_EQ(str(line->getAttrString("color")), "HintPanel");
  auto* shared = ui.find<CWindowSharedData>("ui.window-shared-data");
  ASSERT_NE(shared, nullptr);
  auto* knob = ui.find<CView>("ui.main-window.line2.feedback.knob-base");
  ASSERT_NE(knob, nullptr);
  ASSERT_EQ(errorLines(shared->setHintSource(knob, nullptr)), Strings{});
  EXPECT_EQ(str(status->getAttrString("title")), "Feedback");
  EXPECT_EQ(str(line->findChild(CString("text"))->getAttrString("title")), "Feedback");
  EXPECT_EQ(str(window->getAttrString("title")), "Tandem Echo");

  // The pointer entering the line sends it to the other edge and back.
  for (const char* placement : {"top", "bottom"}) {
    ASSERT_EQ(errorLines(line->runEvent(CString("mouse-enter"))), Strings{});
    EXPECT_EQ(str(line->getAttrString("placement")), placement);
  }
}

} // namespace
} // namespace orv

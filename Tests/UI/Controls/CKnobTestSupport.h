#pragma once

// Knobs over a recording client connector, in a root view with the
// recording sink: "ui" holds the interface client, the bridges a test adds,
// the global settings (drag, wheel and Shift precision 1), two group
// selectors (group 0 with an active-groups list, group 1), a palette with
// "KnobHoverGlow", "RulerLabelText", "Indicator" and "Pointer", and the root
// view "ui.win". knob() makes a knob the way a data set does: attributes,
// init, its children "ui-param", "multichange-display" (with its "items" and
// its value list "active-audio-groups") and "ui-param-controller", then
// initChilds.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Core/CAppData.h"
#include "Core/CAppDataLocal.h"
#include "Core/CByteArray.h"
#include "UI/CColorSwatch.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CGlobalSettings.h"
#include "UI/CRecordingViewSink.h"
#include "UI/CUIParamController.h"
#include "UI/CUpdateTimer.h"
#include "UI/CViewAreaGraph.h"
#include "UI/Controls/CKnob.h"
#include "UI/Controls/CKnobLabels.h"
#include "UI/Controls/CMultiChangeDisplay.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/UIParamTestSupport.h"

namespace orv::test {

using Attrs = std::vector<std::pair<std::string, std::string>>;

inline Attrs merged(Attrs base, const Attrs& extra) {
  for (const auto& [k, v] : extra) {
    bool found = false;
    for (auto& a : base)
      if (a.first == k) {
        a.second = v;
        found = true;
      }
    if (!found)
      base.push_back({k, v});
  }
  return base;
}

class CKnobFixture : public CUIParamFixture {
protected:
  void SetUp() override {
    CUIParamFixture::SetUp();
    tag("ui:view", &CView::create, &CView::registerEvents);
    tag("ui:global-settings", &CGlobalSettings::create, &CGlobalSettings::registerEvents);
    tag("ui:ui-param-controller", &CUIParamController::create, &CUIParamController::registerEvents);
    tag("ui:update-timer", &CUpdateTimer::create, &CUpdateTimer::registerEvents);
    tag("ui:knob", &CKnob::create, &CKnob::registerEvents);
    tag("ui:knob-labels", &CKnobLabels::create, &CKnobLabels::registerEvents);
    tag("ui:multichange-display", &CMultiChangeDisplay::create, &CMultiChangeDisplay::registerEvents);
    tag("ui:dynamic-palette", &CDynamicPalette::create, &CDynamicPalette::registerEvents);
    tag("ui:dynamic-color", &CDynamicColor::create, &CDynamicColor::registerEvents);
    tag("ui:color-swatch", &CColorSwatch::create, &CColorSwatch::registerEvents);
    tag("imageset", &CImageSetObject::create, &CImageSetObject::registerEvents);
    ASSERT_EQ(CAppDataLocal::instance().save(CString(CDynamicPalette::kCacheName), CByteArray(), nullptr,
                                             CAppData::kDataBlockId),
              nullptr);
    palette = static_cast<CDynamicPalette*>(make(ui, "ui:dynamic-palette", "palette", {}));
    for (const char* name : {"KnobHoverGlow", "RulerLabelText", "Indicator", "Pointer"})
      make(palette, "ui:dynamic-color", name, {{"tone", "808080"}});
    settings = static_cast<CGlobalSettings*>(make(ui, "ui:global-settings", "global-settings",
                                                  {{"drag-precision", "1"},
                                                   {"mouse-wheel-precision", "1"},
                                                   {"shift-key-precision", "1"}}));
    groups = static_cast<CValueList*>(make(ui, "ui:value-list-manual", "active-groups", {}));
    make(ui, "ui:param-group-selector", "groupsel",
         {{"group-index", "0"}, {"interface-client", "ui.interface-client"}, {"active-groups-list", "ui.active-groups"}});
    make(ui, "ui:param-group-selector", "groupsel2", {{"group-index", "1"}, {"interface-client", "ui.interface-client"}});
    CObject* made = nullptr;
    ASSERT_EQ(ui->addChild(made, CString("ui:view"), CString("win"), false), nullptr);
    window = static_cast<CView*>(made);
    window->setWindowSink(&sink);
    window->getArea().setRect(CViewRect{0, 0, 400, 300});
    ASSERT_EQ(takeMessage(initChild(window, Attrs{})), "");
    sink.movePointer(200, 150, false);
  }
  void setActiveGroups(const std::vector<const char*>& entries) {
    CStringArray list;
    for (const char* e : entries)
      list.add(CString(e));
    ASSERT_EQ(groups->setValues(list), nullptr);
  }

  // A 74 x 74 knob of the product's geometry in a container named name.
  CKnob* knob(const char* name, const Attrs& paramAttrs, const Attrs& knobAttrs = {}, const Attrs& controllerAttrs = {},
              CViewRect rect = {0, 0, 74, 74}) {
    auto* box = static_cast<CView*>(make(window, "ui:view", name, {}));
    box->getArea().setRect(rect);
    window->getAreaGraph()->queueChanged(&box->getArea());
    CObject* made = nullptr;
    EXPECT_EQ(box->addChild(made, CString("ui:knob"), CString("knob-base"), false), nullptr);
    auto* k = static_cast<CKnob*>(made);
    const Attrs attrs = merged({{"center-x", "0.5"},
                                {"center-y", "0.4527027027027027"},
                                {"inner-radius", "0.27"},
                                {"outer-radius", "0.44"},
                                {"zone-start", "0.89"},
                                {"zone-end", "0.60"},
                                {"multichange-display", ".multichange-display"}},
                               knobAttrs);
    for (const auto& [a, v] : attrs)
      EXPECT_EQ(k->setAttrStringFromDataSet(CString(a.c_str()), CString(v.c_str()), false), nullptr);
    EXPECT_EQ(takeMessage(k->init()), "");
    make(k, "ui:ui-param", "ui-param", paramAttrs);
    CObject* display = make(k, "ui:multichange-display", "multichange-display",
                            {{"owner-path", "^"},
                             {"ui-param-controller-path", "^ui-param-controller"},
                             {"active-audio-groups", ".active-audio-groups"},
                             {"multichange-item-tag", "ui:multichange-display-item"}});
    make(display, "ui:view", "items", {});
    make(display, "ui:value-list-manual", "active-audio-groups", {});
    make(k, "ui:ui-param-controller", "ui-param-controller",
         merged({{"ui-param", "^ui-param"},
                 {"interface-client", "ui.interface-client"},
                 {"is-vertical", "true"},
                 {"sensitivity", "1.0"},
                 {"timer-tag", "ui:update-timer"},
                 {"active-audio-groups", "^multichange-display.active-audio-groups"}},
                controllerAttrs));
    EXPECT_EQ(takeMessage(k->postInit()), "");
    EXPECT_EQ(takeMessage(k->initChilds()), "");
    EXPECT_EQ(takeMessage(k->runPendingAttrHandlers()), "");
    k->getArea().setRect(rect);
    window->getAreaGraph()->queueChanged(&k->getArea());
    EXPECT_EQ(takeMessage(window->updateLayout()), "");
    return k;
  }
  // Line 1 on "ui.groupsel", line 2 on "ui.groupsel2", both on bridge.
  static Attrs line(int n, const char* bridgeName = "ui.delay-bridge") {
    return {{"bridge", bridgeName}, {"group-selector", n == 1 ? "ui.groupsel" : "ui.groupsel2"}};
  }

  static CAttrMap event(const Attrs& fields) {
    CAttrMap data;
    for (const auto& [k, v] : fields)
      data.setFromString(CString(k.c_str()), CString(v.c_str()));
    return data;
  }
  static std::string run(CObject* o, const char* name, const Attrs& fields = {}) {
    CAttrMap data = event(fields);
    return takeMessage(o->runEvent(CString(name), data));
  }
public:
  // A left drag from the knob's centre: press, steps of dy points, release.
  void leftDrag(CKnob* k, int steps, double dy, const Attrs& mods = {}, const Attrs& pressMods = {}) {
    const std::string x = num(k->getCenterPxX()), y = num(k->getCenterPxY());
    EXPECT_EQ(run(k, "mouse-press", merged({{"x", x}, {"y", y}, {"button", "76"}, {"is-button-l", "true"}}, pressMods)),
              "");
    for (int i = 0; i < steps; ++i) {
      sink.movePointer(sink.pointerX, sink.pointerY + dy, false);
      EXPECT_EQ(run(k, "mouse-move", merged({{"x", x}, {"y", y}, {"button", "76"}, {"is-button-l", "true"}}, mods)),
                "");
    }
    EXPECT_EQ(run(k, "mouse-release", {{"x", x}, {"y", y}}), "");
  }
  static double plain(CKnob* k, int32_t group = -1) { return k->getUIParam()->getPlainValue(0, group)[0]; }

  CDynamicPalette* palette = nullptr;
  CGlobalSettings* settings = nullptr;
  CValueList* groups = nullptr;
  CView* window = nullptr;
  CRecordingViewSink sink;
};

} // namespace orv::test

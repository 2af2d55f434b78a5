// The shipped data of the knob labels and the spotlight: the two ring
// templates as a knob makes them (its bridge, group selector and label
// count handed on to the value list), their caption template, and the
// main window's spotlight with its style switch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Products/InterfaceTestSupport.h"
#include "Products/PluginTestSupport.h"
#include "UI/CStyle.h"
#include "UI/Controls/CCaption.h"
#include "UI/Controls/CKnobLabels.h"
#include "UI/Controls/CSpotlightBase.h"

namespace orv {
namespace {

using test::str;

class ProductKnobLabelsTest : public test::CPluginFixture {
protected:
  void TearDown() override {
    ui.close();
    test::CPluginFixture::TearDown();
  }
  void open() {
    plugin = &instance();
    ASSERT_EQ(ui.build(plugin->root), std::vector<std::string>{});
  }

  test::CPluginInstance* plugin = nullptr;
  test::CInterfaceRoot ui;
};

TEST_F(ProductKnobLabelsTest, TheRingTemplatesMakeLabelsAsTheKnobHandsThemOver) {
  ASSERT_NO_FATAL_FAILURE(open());
  CView* panel = ui.find<CView>("ui.main-window.line1");
  ASSERT_NE(panel, nullptr);
  struct Case {
    const char* tag;
    const char* range;
    double radius;
    double size;  // the background's, in units
  } cases[] = {{"ui:knob-labels", "LabelBG", 38.5, 74}, {"ui:knob-labels-88", "LabelBG88", 45.5, 88}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    CAttrMap initial;
    initial.entry(CString("bridge")).setText(CString("ui.delay-bridge"));
    initial.entry(CString("group-selector")).setText(CString("ui.groupsel"));
    initial.entry(CString("knob-label-count")).setInt(7);
    CObject* made = nullptr;
    ASSERT_EQ(test::errorLines(panel->createChild(made, CString(c.tag), CString(c.tag), true, &initial, nullptr)),
              std::vector<std::string>{});
    auto* labels = dynamic_cast<CKnobLabels*>(made);
    ASSERT_NE(labels, nullptr);
    EXPECT_DOUBLE_EQ(labels->getAttrDouble("label-radius"), c.radius);
    EXPECT_EQ(str(labels->getAttrString("image-set-range")), c.range);
    EXPECT_FALSE(labels->isCropOn()) << "aligned in the knob's own rectangle";
    EXPECT_DOUBLE_EQ(labels->getAttrDouble("opacity"), 0.0);
    ASSERT_EQ(test::errorLines(labels->updateContentSize()), std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(labels->getAttrDouble("compact-width"), c.size);
    EXPECT_DOUBLE_EQ(labels->getAttrDouble("compact-height"), c.size);

    const CObject* scale = labels->findChild(CString("scale"));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(str(scale->getTag()), "ui:value-list");
    const std::pair<const char*, const char*> attrs[] = {{"mode", "audio-min-max"}, {"value-count", "7"},
                                                         {"format", "%1.0f"},       {"format-id", "knob-circle"},
                                                         {"bridge", "ui.delay-bridge"}, {"group-selector", "ui.groupsel"}};
    for (const auto& [name, value] : attrs)
      EXPECT_EQ(str(scale->getAttrString(name)), value) << name;
    const CObject* show = labels->findChild(CString("show"));
    ASSERT_NE(show, nullptr);
    EXPECT_DOUBLE_EQ(show->getAttrDouble("opacity"), 1.0);
    EXPECT_DOUBLE_EQ(show->getAttrDouble("duration"), 0.2);

    // Its captions come in the ring's font and colour.
    CObject* label = nullptr;
    ASSERT_EQ(test::errorLines(labels->createChild(label, labels->getAttrString("label-tag"), CString("label"), true,
                                                   nullptr, nullptr)),
              std::vector<std::string>{});
    auto* caption = dynamic_cast<CCaption*>(label);
    ASSERT_NE(caption, nullptr);
    EXPECT_NE(caption->getRun().font, nullptr);
    EXPECT_EQ(str(caption->getAttrString("text-color")), "/KnobLabels");
    EXPECT_DOUBLE_EQ(caption->getAttrDouble("right-side-gap"), 2.0);
    labels->destroy();
  }
}

TEST_F(ProductKnobLabelsTest, TheSpotlightLiesOverTheMainWindowUnlessTheStyleHidesIt) {
  ASSERT_NO_FATAL_FAILURE(open());
  auto* light = ui.find<CSpotlightBase>("ui.main-window.overlay-global-light");
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(str(light->getAttrString("color")), "SpotlightColor");
  EXPECT_TRUE(light->getAttrBool("use-window-size-center"));
  EXPECT_FALSE(light->getAttrBool("is-hidden"));
  auto* style = ui.find<CStyle>("ui.style");
  ASSERT_NE(style, nullptr);
  ASSERT_EQ(style->setAttrString(CString("ui-spotlight"), CString("false"), true), nullptr);
  EXPECT_TRUE(light->getAttrBool("is-hidden"));
}

} // namespace
} // namespace orv

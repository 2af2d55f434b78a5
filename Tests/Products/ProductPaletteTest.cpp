// The product's interface objects under the interface root: the palette
// with the colours the controls use, starting in the "Gray" colours; the
// global settings and the style at the stored defaults.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CAppData.h"
#include "Core/CAppDataLocal.h"
#include "Core/CApplication.h"
#include "Core/CByteArray.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CObject.h"
#include "Core/CResourceRegistry.h"
#include "Core/EmbeddedResourceRow.h"
#include "Products/InterfaceTestSupport.h"
#include "Products/PluginTestSupport.h"
#include "Products/ProductApplication.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/TestText.h"
#include "TandemEcho/CreatorTables.h"
#include "UI/CDynamicPalette.h"
#include "UI/CGlobalSettings.h"
#include "UI/CPaletteRecord.h"
#include "UI/CStyle.h"
#include "UI/CValueList.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;

const char* const kControlColors[] = {
    "Action", "Text", "HIDIcon", "Selection", "ButtonAB", "RulerLabelText", "KnobHoverGlow", "ListItemMarker",
    "CSSliderBar", "CSSliderBarPit", "Shadow", "ScrollerBar", "ScrollerBarEdge", "ScrollerBar_Hilite",
    "ScrollerBarEdge_Hilite", "KnobLabels", "HintPanel", "SpotlightColor", "RulerLabel", "LevelMeter",
    "LevelMeterPeak", "LevelMeterPeakRed", "LevelMeterThreshold", "Disabled", "DisabledText", "Frame", "Knob",
    "Caption", "Background", "LevelMeterZone1", "LevelMeterZone2", "LevelMeterZone3", "KnobIndicator",
    "KnobPointer", "LineLeft", "LineRight"};

class ProductPaletteTest : public test::CPluginFixture {
protected:
  void SetUp() override {
    test::CPluginFixture::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(startLines.size(), 2u) << testing::PrintToString(startLines);
    test::CPluginInstance& plugin = instance();
    ASSERT_EQ(ui.build(plugin.root), std::vector<std::string>{});
    capture.take();
    palette = ui.find<CDynamicPalette>("ui.palette");
    ASSERT_NE(palette, nullptr);
  }
  // The editor closes before its instance goes.
  void TearDown() override {
    ui.close();
    test::CPluginFixture::TearDown();
  }

  test::CInterfaceRoot ui;
  CDynamicPalette* palette = nullptr;
};

TEST_F(ProductPaletteTest, HoldsEveryColourTheControlsUse) {
  for (const char* name : kControlColors) {
    CDynamicColor* c = palette->lookup(CString(name));
    ASSERT_NE(c, nullptr) << name;
    EXPECT_TRUE(c->ramp.hasTable()) << name;
  }
  EXPECT_EQ(capture.count(), 0u);
  CValueList* list = dynamic_cast<CValueList*>(palette->findChild(CString("color-list")));
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->values.count(), 3);
  EXPECT_EQ(str(*list->values[0]), "Main");
  EXPECT_EQ(str(*list->values[1]), "[IMG=is.button#Color:Background] Background;Background");
  // The meter's colours as the colour editor lists them.
  const std::pair<const char*, const char*> titles[] = {
      {"LevelMeterZone1", "Level meter (green zone)"}, {"LevelMeterZone2", "Level meter (yellow zone)"},
      {"LevelMeterZone3", "Level meter (red zone)"},   {"LevelMeterPeak", "Level meter peak"},
      {"LevelMeterPeakRed", "Level meter peak (overs)"}, {"LevelMeterThreshold", "Threshold line"}};
  for (const auto& [name, title] : titles) {
    const std::string row = std::string("[IMG=is.button#Color:") + name + "] " + title + ";" + name;
    bool listed = false;
    for (int32_t i = 0; i < list->values.count(); ++i)
      listed = listed || str(*list->values[i]) == row;
    EXPECT_TRUE(listed) << row;
  }
}

TEST_F(ProductPaletteTest, StartsInTheGrayColoursWithoutACache) {
  // The embedded cache default is the "Gray" record, and the data set holds
  // the same values.
  CByteArray gray;
  ASSERT_EQ(errorLines(CAppDataLocal::instance().load(CString(CDynamicPalette::kCacheName), gray,
                                                      CAppData::kDataBlockId, true)),
            std::vector<std::string>{});
  CPaletteRecord record;
  ASSERT_EQ(errorLines(record.decode(gray)), std::vector<std::string>{});
  CByteArray now;
  palette->encode(now);
  EXPECT_EQ(std::string(now.data(), now.data() + now.length()),
            std::string(gray.data(), gray.data() + gray.length()));
  EXPECT_EQ(palette->lookup(CString("Background"))->tone, record.find(CString("Background"))->tone);
}

TEST_F(ProductPaletteTest, SettingsAndStyleFollowTheGlobalData) {
  auto* settings =
      ui.find<CGlobalSettings>("ui.global-settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_NEAR(settings->dragPrecision, 0.002187, 1e-6);
  EXPECT_NEAR(settings->wheelPrecision, 0.031623, 1e-6);
  EXPECT_NEAR(settings->shiftPrecision, 0.258199, 1e-6);
  EXPECT_TRUE(settings->showKnobLabels);
  EXPECT_FALSE(settings->radialKnobMode);
  EXPECT_FALSE(settings->tabletMode);
  EXPECT_FALSE(settings->isMouseWheelOnLists);
  EXPECT_FALSE(settings->showVirtualKeyboard);
  auto* style = ui.find<CStyle>("ui.style");
  ASSERT_NE(style, nullptr);
  EXPECT_FALSE(style->isShadowHidden) << "ui-shadows true";
  EXPECT_FALSE(style->isGlobalLightHidden) << "ui-spotlight true";
  EXPECT_FALSE(style->isFlatMeters);
  EXPECT_EQ(style->overlayGradientOpacity, 0.5);
}

} // namespace
} // namespace orv

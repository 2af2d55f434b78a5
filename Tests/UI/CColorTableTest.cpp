// A view's colour table: slot names against the palette, state variants,
// absolute and raw slots, the disabled colours, bad indices and refresh on
// the palette's stamp.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CAppData.h"
#include "Core/CAppDataLocal.h"
#include "Core/CByteArray.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Other/CColor.h"
#include "Support/CDataSetBuilder.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/TestCreators.h"
#include "Support/TestText.h"
#include "UI/CColorTable.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("colortable"));

class CColorTableTest : public testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    ASSERT_TRUE(test::registerTestCreators());
    shared = CObject::create();
    shared->initRoot(nullptr);
    CObject::setSharedRoot(shared);
    ASSERT_EQ(CAppDataLocal::instance().save(CString(CDynamicPalette::kCacheName), CByteArray(), nullptr,
                                             CAppData::kDataBlockId),
              nullptr);
    test::CDataSetBuilder b;
    std::vector<std::string> colors;
    for (const char* name : {"ScrollerBar", "ScrollerBarEdge", "ScrollerBarEdge_Hilite", "LevelMeter",
                             "LevelMeterPeak", "RulerLabelText", "Disabled", "DisabledText", "Knob_Disabled"})
      colors.push_back(b.child("ui:dynamic-color", name, b.element({{"tone", "102030"}})));
    const std::string ui =
        b.child("core:object", "ui", b.element({}, {b.child("ui:dynamic-palette", "palette", b.element({}, colors))}));
    data = b.finish(b.element({}, {ui}));
    root = CObject::create();
    root->initRoot(new CObjectEventHost());
    CMemoryReaderStatic reader(data.data(), int32_t(data.size()));
    ASSERT_EQ(errorLines(root->loadDataSet(reader, false)), std::vector<std::string>{});
    palette = dynamic_cast<CDynamicPalette*>(root->findObject(CString("ui.palette")));
    ASSERT_NE(palette, nullptr);
  }
  void TearDown() override {
    root->destroy();
    CObject::setSharedRoot(nullptr);
    shared->destroy();
    CCreatorRegistry::instance().clear();
  }
  CColor* ramp(const char* name) { return &palette->lookup(CString(name))->ramp; }

  CObject* shared = nullptr;
  CObject* root = nullptr;
  std::string data;
  CDynamicPalette* palette = nullptr;
};

TEST_F(CColorTableTest, SlotNamesStatesAndAbsoluteNames) {
  CColorTable table;
  table.setMainName(CString("ScrollerBar"));
  table.setSlotName(0, CString());
  table.setSlotName(1, CString("Edge"));
  table.setSlotName(2, CString("/RulerLabelText"));
  test::CLogCapture capture;
  struct Case {
    const char* state;
    const char* slot1;
  } const cases[] = {{"", "ScrollerBarEdge"}, {"Hilite", "ScrollerBarEdge_Hilite"}, {"Hover", "ScrollerBarEdge"}};
  for (const Case& c : cases) {
    table.setState(CString(c.state));
    table.resolve(palette);
    EXPECT_EQ(str(table.resolvedName(1)), c.slot1) << c.state;
    EXPECT_EQ(table.get(1), ramp(c.slot1)) << c.state;
    EXPECT_EQ(table.get(0), ramp("ScrollerBar")) << c.state;
    EXPECT_EQ(table.get(2), ramp("RulerLabelText")) << "absolute";
  }
  EXPECT_EQ(capture.count(), 0u) << "a missing state variant falls back silently";

  CColorTable meter;
  meter.setMainName(CString("LevelMeter"));
  meter.setSlotName(1, CString("Peak"));
  meter.resolve(palette);
  EXPECT_EQ(meter.get(1), ramp("LevelMeterPeak"));
}

TEST_F(CColorTableTest, RawSlotsBadIndicesAndDisabledColours) {
  CColor own;
  own.setLinear(1, 2, 3);
  CColorTable table;
  table.setMainName(CString("Knob"));
  table.setSlotName(2, CString());
  table.setRawColorSlot(1, &own);
  table.resolve(palette);
  EXPECT_EQ(table.get(1), &own);
  EXPECT_EQ(str(table.slotName(1)), "RAW");
  EXPECT_EQ(table.disabledImageColor(), ramp("Knob_Disabled"));
  EXPECT_EQ(table.disabledTextColor(), ramp("Knob_Disabled"));
  test::CLogCapture capture;
  EXPECT_EQ(table.get(7), palette->getPlaceholder());
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"WRONG COLOR INDEX 7"});

  CColorTable plain;
  plain.setMainName(CString("LevelMeter"));
  plain.setSlotName(0, CString());
  plain.resolve(palette);
  EXPECT_EQ(plain.disabledImageColor(), ramp("Disabled"));
  EXPECT_EQ(plain.disabledTextColor(), ramp("DisabledText"));
}

TEST_F(CColorTableTest, ResolvesAgainOnlyWhenSomethingChanged) {
  CColorTable table;
  table.setMainName(CString("ScrollerBar"));
  table.setSlotName(0, CString());
  table.resolve(palette);
  EXPECT_FALSE(table.isChanged());
  const double tableStamp = table.getStamp();
  table.resolve(palette);
  EXPECT_EQ(table.getStamp(), tableStamp) << "nothing redone";
  table.setSlotName(0, CString());
  EXPECT_FALSE(table.isChanged()) << "the same name";
  table.setSlotName(0, CString("Edge"));
  EXPECT_TRUE(table.isChanged());
  table.resolve(palette);
  EXPECT_EQ(table.get(0), ramp("ScrollerBarEdge"));
  EXPECT_GT(table.getStamp(), tableStamp);
  // A colour change moves the palette's stamp: the next resolve redoes the
  // entries (a missing name found later is picked up then).
  const int64_t stamp = palette->getChangeStamp();
  ASSERT_EQ(palette->lookup(CString("ScrollerBarEdge"))->setAttrString(CString("tone"), CString("ffffff"), true),
            nullptr);
  EXPECT_GT(palette->getChangeStamp(), stamp);
  table.resolve(palette);
  EXPECT_EQ(table.get(0)->entry(255)[0], 255);
}

TEST_F(CColorTableTest, EveryStateSeenIsAVariantResolvedTogether) {
  CColorTable table;
  table.setMainName(CString("ScrollerBar"));
  table.setSlotName(0, CString());
  table.setSlotName(1, CString("Edge"));
  table.resolve(palette);
  table.setState(CString("Hilite"));
  EXPECT_EQ(table.getVariant(), 1);
  EXPECT_EQ(table.get(1), ramp("ScrollerBarEdge_Hilite")) << "resolved on the way";
  const double resolved = table.getStamp();
  table.setState(CString());
  EXPECT_EQ(table.getVariant(), 0);
  EXPECT_EQ(table.get(1), ramp("ScrollerBarEdge"));
  table.setState(CString("Hilite"));
  EXPECT_EQ(table.get(1), ramp("ScrollerBarEdge_Hilite"));
  EXPECT_FALSE(table.isChanged()) << "a variant seen before resolves nothing";
  EXPECT_GT(table.getStamp(), resolved) << "but its colours are others";
  EXPECT_EQ(table.variantCount(), 2);
  // In variant 1, index -1 and the name count stay outside the table.
  test::CLogCapture capture;
  EXPECT_EQ(table.get(-1), palette->getPlaceholder());
  EXPECT_EQ(table.get(2), palette->getPlaceholder());
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"WRONG COLOR INDEX -1", "WRONG COLOR INDEX 2"}));
  // A name changed after resolving is picked up by get itself.
  table.setSlotName(0, CString("Edge"));
  EXPECT_EQ(table.get(0), ramp("ScrollerBarEdge_Hilite"));
}

} // namespace
} // namespace orv

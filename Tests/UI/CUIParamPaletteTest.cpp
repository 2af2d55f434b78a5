// The palette's interface parameter: the palette record as the raw value of
// a bridge, written as one edit.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CAppData.h"
#include "Core/CAppDataLocal.h"
#include "Support/CScratchStores.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CUIParamPalette.h"
#include "UIParamTestSupport.h"

namespace orv::test {
namespace {

using testing::ElementsAre;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("uiparam-palette"));

class CUIParamPaletteTest : public CUIParamFixture {
protected:
  void SetUp() override {
    CUIParamFixture::SetUp();
    tag("ui:dynamic-palette", &CDynamicPalette::create, &CDynamicPalette::registerEvents);
    tag("ui:dynamic-color", &CDynamicColor::create, &CDynamicColor::registerEvents);
    ASSERT_EQ(CAppDataLocal::instance().save(CString(CDynamicPalette::kCacheName), CByteArray(), nullptr,
                                             CAppData::kDataBlockId),
              nullptr);
    b = bridge("uicolor-palette-bridge", "plugin.modMain.uicolor-params.palette");
    CParamFixture desc;
    desc.visualName = "Palette";
    desc.singleGroup = true;
    desc.raw = true;
    desc.min = 0.0;
    desc.max = CAudioParamInfo::kMaxItemId;
    desc.defaults = {0.0};
    inform(b, desc);
    palette = static_cast<CDynamicPalette*>(make(ui, "ui:dynamic-palette", "palette", {}));
    make(palette, "ui:dynamic-color", "knob", {{"title", "Knob"}, {"tone", "ff0000"}, {"editable-features", "t"}});
    make(palette, "ui:ui-param", "ui-param-palette", {{"bridge", "ui.uicolor-palette-bridge"}});
    recorder->listenObject(palette->getFullName(), CString("palette-updated-from-param"), CString("value-changed"));
    recorder->events.clear();
    connector->echo = true;
    take();
  }
  CParamBridge* b = nullptr;
  CDynamicPalette* palette = nullptr;
};

TEST_F(CUIParamPaletteTest, APaletteWriteIsOneEditWithTheUndoFlagAndItsEchoIsNotApplied) {
  CDynamicColor* knob = static_cast<CDynamicColor*>(palette->findChild(CString("knob")));
  ASSERT_EQ(takeMessage(knob->setAttrString(CString("tone"), CString("00ff00"), true)), "");
  const int polls = connector->polls;
  ASSERT_EQ(takeMessage(palette->writeToParam()), "");
  EXPECT_THAT(take(), ElementsAre("create-undo-data 1 'Palette change' 1 -1", "change-param 1 1 g0 s0 n1 1",
                                  "submit-undo-data 1 ''"));
  EXPECT_EQ(connector->polls, polls + 1);
  EXPECT_THAT(recorder->events, ElementsAre());
  CByteArray expected;
  palette->encode(expected);
  CByteArray held;
  b->getRawValue(0, 0, 0, held);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(held.data()), held.length()),
            std::string(reinterpret_cast<const char*>(expected.data()), expected.length()));
}

TEST_F(CUIParamPaletteTest, ARecordFromTheAudioSideIsApplied) {
  CByteArray record;
  palette->encode(record);
  CDynamicColor* knob = static_cast<CDynamicColor*>(palette->findChild(CString("knob")));
  const std::string before = str(knob->getAttrString("tone"));
  ASSERT_EQ(takeMessage(knob->setAttrString(CString("tone"), CString("0000ff"), true)), "");
  // The audio side's value: the record as it was.
  CAudioParamData items;
  const double id = items.addRawCopy(record);
  CAudioParamChange c;
  c.group = 0;
  c.count = 1;
  c.setFormat(b->getInfo()->getFormat());
  c.values = &id;
  c.items = &items;
  CParamInterfaceMessage m(CParamInterfaceMessage::kUpdateParam);
  m.addInt(b->getListenerId()).addRecord(c);
  deliver(m);
  EXPECT_THAT(recorder->events, ElementsAre("value-changed"));
  EXPECT_EQ(str(knob->getAttrString("tone")), before);
}

} // namespace
} // namespace orv::test

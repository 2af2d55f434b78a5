// An interface parameter that goes before its owner: the owner keeps no
// pointer to it (the palette's parameter binding, a control's slots), and
// an interface root with a bound palette and an open edit tears down in
// reverse order. Under ASan a kept pointer is a use after free.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CAppData.h"
#include "Core/CAppDataLocal.h"
#include "Core/CMemoryReaderStatic.h"
#include "Support/CDataSetBuilder.h"
#include "Support/CScratchStores.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UIParamTestSupport.h"

namespace orv::test {
namespace {

using testing::ElementsAre;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("uiparam-teardown"));

class CUIParamTeardownTest : public CUIParamFixture {
protected:
  void SetUp() override {
    CUIParamFixture::SetUp();
    tag("ui:dynamic-palette", &CDynamicPalette::create, &CDynamicPalette::registerEvents);
    tag("ui:dynamic-color", &CDynamicColor::create, &CDynamicColor::registerEvents);
    ASSERT_EQ(CAppDataLocal::instance().save(CString(CDynamicPalette::kCacheName), CByteArray(), nullptr,
                                             CAppData::kDataBlockId),
              nullptr);
    record = bridge("uicolor-palette-bridge", "plugin.modMain.uicolor-params.palette");
    CParamFixture desc;
    desc.visualName = "Palette";
    desc.singleGroup = true;
    desc.raw = true;
    desc.min = 0.0;
    desc.max = CAudioParamInfo::kMaxItemId;
    desc.defaults = {0.0};
    inform(record, desc);
    delay = bridge("delay-bridge", "plugin.delay");
    inform(delay, CParamFixture());
    palette = static_cast<CDynamicPalette*>(make(ui, "ui:dynamic-palette", "palette", {}));
    knob = static_cast<CDynamicColor*>(
        make(palette, "ui:dynamic-color", "knob", {{"title", "Knob"}, {"tone", "ff0000"}, {"editable-features", "t"}}));
    connector->lines.clear();
  }
  // The audio side's palette record: these bytes as the bridge's raw value.
  void deliverRecord(const CByteArray& bytes) {
    CAudioParamData items;
    const double id = items.addRawCopy(bytes);
    CAudioParamChange c;
    c.group = 0;
    c.count = 1;
    c.setFormat(record->getInfo()->getFormat());
    c.values = &id;
    c.items = &items;
    CParamInterfaceMessage m(CParamInterfaceMessage::kUpdateParam);
    m.addInt(record->getListenerId()).addRecord(c);
    deliver(m);
  }
  // Loads the interface parameter "ui-param-palette" into the palette as a
  // data set does; the error lines, none on success.
  std::vector<std::string> loadPaletteParam() {
    CDataSetBuilder b;
    const std::string set = b.finish(b.element(
        {}, {b.child("ui:ui-param", "ui-param-palette", b.element({{"bridge", "ui.uicolor-palette-bridge"}}))}));
    CMemoryReaderStatic reader(set.data(), int32_t(set.size()));
    return errorLines(palette->loadDataSet(reader, false));
  }

  CParamBridge* record = nullptr;
  CParamBridge* delay = nullptr;
  CDynamicPalette* palette = nullptr;
  CDynamicColor* knob = nullptr;
};

TEST_F(CUIParamTeardownTest, APaletteWhoseParameterWentFirstWritesOnlyItsCache) {
  // How the parameter goes: destroyed on its own, or thrown away by the
  // load whose first value it could not apply (a record that does not
  // decode), after it had bound to the palette.
  enum class Way { Destroyed, FailedLoad };
  for (Way way : {Way::Destroyed, Way::FailedLoad}) {
    SCOPED_TRACE(way == Way::Destroyed ? "destroyed" : "failed load");
    if (CObject* old = palette->findChild(CString(CDynamicPalette::kParamName)))
      old->destroy();
    if (way == Way::Destroyed) {
      CByteArray good;
      palette->encode(good);
      deliverRecord(good);
      ASSERT_THAT(loadPaletteParam(), ElementsAre());
      ASSERT_NE(palette->findChild(CString(CDynamicPalette::kParamName)), nullptr);
      palette->findChild(CString(CDynamicPalette::kParamName))->destroy();
    } else {
      CByteArray bad;
      bad.setLength(3);
      bad.data()[0] = 'x';
      deliverRecord(bad);
      EXPECT_FALSE(loadPaletteParam().empty());
      EXPECT_EQ(palette->findChild(CString(CDynamicPalette::kParamName)), nullptr);
    }
    connector->lines.clear();
    ASSERT_EQ(takeMessage(knob->setAttrString(CString("tone"), CString("00ff00"), true)), "");
    ASSERT_EQ(takeMessage(palette->writeToParam()), "");
    EXPECT_THAT(connector->lines, ElementsAre());
    CByteArray cached;
    ASSERT_EQ(CAppDataLocal::instance().load(CString(CDynamicPalette::kCacheName), cached, CAppData::kDataBlockId,
                                             false),
              nullptr);
    CByteArray expected;
    palette->encode(expected);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cached.data()), size_t(cached.length())),
              std::string(reinterpret_cast<const char*>(expected.data()), size_t(expected.length())));
  }
}

TEST_F(CUIParamTeardownTest, AControlsSlotEmptiesWhenItsParameterGoes) {
  struct Case {
    const char* what;
    const char* slots;
    bool absentAllowed;
    bool active;
    bool disabled;
  } cases[] = {
      {"required slot", ".p", false, false, true},
      {"required, absence allowed", ".p", true, true, false},
      {"optional slot", "?.p", false, true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "v" + std::to_string(n++);
    auto* view = static_cast<CSlotViewControl*>(
        make(ui, "test:slot-view", name.c_str(),
             {{"slots", c.slots}, {"absent-allowed", c.absentAllowed ? "true" : ""}}));
    CObject* p = make(view, "ui:ui-param", "p", {{"bridge", "ui.delay-bridge"}});
    ASSERT_EQ(view->getSlotParam(0), p);
    ASSERT_TRUE(view->isUIParamActive());
    p->destroy();
    EXPECT_EQ(view->getSlotParam(0), nullptr);
    ASSERT_EQ(takeMessage(view->checkUIParamActivity()), "");
    EXPECT_EQ(view->isUIParamActive(), c.active);
    EXPECT_EQ(view->isDisabled(), c.disabled);
  }
}

TEST_F(CUIParamTeardownTest, TheRootGoesInReverseOrderWithThePaletteBoundAndAnEditOpen) {
  ASSERT_THAT(loadPaletteParam(), ElementsAre());
  // A control after the palette whose edit is still open when the root goes.
  auto* view = static_cast<CSlotViewControl*>(make(ui, "test:slot-view", "knob", {{"slots", ".p"}}));
  auto* p = static_cast<CUIParam*>(make(view, "ui:ui-param", "p", {{"bridge", "ui.delay-bridge"}}));
  ASSERT_EQ(takeMessage(palette->writeToParam()), "");
  p->beginEdit();
  p->setNormValue(0, -1, rec(0.25));
  ASSERT_TRUE(p->isEditOpen());
  CObject::setSharedRoot(nullptr);
  root->destroy();
  root = nullptr;
}

} // namespace
} // namespace orv::test

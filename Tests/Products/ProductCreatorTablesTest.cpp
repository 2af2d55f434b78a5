// The product's creator tables: their tags, order and classes.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "Audio/CAudioEnv.h"
#include "Audio/Processes/CModNodeDef.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CStandInClasses.h"
#include "Core/CString.h"
#include "Core/CTimerQueued.h"
#include "Core/CreatorTable.h"
#include "Support/CCreatorFixture.h"
#include "Support/CLogCapture.h"
#include "Support/TestText.h"
#include "TandemEcho/CreatorTables.h"
#include "UI/CColorSwatch.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CGlobalSettings.h"
#include "UI/CControlArray.h"
#include "UI/CStateSwitch.h"
#include "UI/CStdEventBridge.h"
#include "UI/CStyle.h"
#include "UI/CTextView.h"
#include "UI/CUIParamController.h"
#include "UI/CValueList.h"
#include "UI/CValueListAudio.h"
#include "UI/CView.h"
#include "UI/CPluginControl.h"
#include "UI/Controls/CButton.h"
#include "UI/Controls/CParamGroupController.h"
#include "UI/Controls/CButtonAB.h"
#include "UI/Controls/CCaption.h"
#include "UI/Controls/CKnob.h"
#include "UI/Controls/CKnobLabels.h"
#include "UI/Controls/CMultiChangeDisplay.h"
#include "UI/Controls/CPicture.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Controls/CFrame.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;

class ProductCreatorTablesTest : public test::CCreatorFixture {
protected:
  void registerProductTables() {
    const CreatorTable* const* tables = getCreatorTables();
    for (int32_t i = 0; i < kCreatorTableCount; ++i)
      EXPECT_EQ(CObject::registerCreators(tables[i]), nullptr) << "table " << i;
  }
};

TEST_F(ProductCreatorTablesTest, ProductTablesHoldTheTagsInByteOrder) {
  const CreatorTable* const* tables = getCreatorTables();
  const int32_t expectedRows[kCreatorTableCount] = {16, 16, 16, 15, 14, 14, 15, 15};
  std::set<std::string> tags;
  for (int32_t i = 0; i < kCreatorTableCount; ++i) {
    ASSERT_NE(tables[i], nullptr);
    int32_t rows = 0;
    for (const CreatorTable* row = tables[i]; row->create != nullptr; ++row, ++rows) {
      ASSERT_NE(row->tag, nullptr);
      ASSERT_NE(row->registerEvents, nullptr);
      if (rows > 0) {
        EXPECT_LT(std::strcmp(row[-1].tag, row->tag), 0) << row->tag;
      }
      EXPECT_TRUE(tags.insert(row->tag).second) << "repeated " << row->tag;
    }
    EXPECT_EQ(rows, expectedRows[i]) << "table " << i;
  }
  EXPECT_EQ(tables[kCreatorTableCount], nullptr);
  EXPECT_EQ(int32_t(tags.size()), kCreatorTagCount);
}

TEST_F(ProductCreatorTablesTest, EveryTagResolvesWithItsOwnRecord) {
  registerProductTables();
  CCreatorRegistry& registry = CCreatorRegistry::instance();
  EXPECT_EQ(registry.count(), kCreatorTagCount);
  EXPECT_EQ(registry.classInfoCount(), kCreatorTagCount);

  std::vector<const CreatorTable*> all;
  const CreatorTable* const* tables = getCreatorTables();
  for (int32_t i = 0; i < kCreatorTableCount; ++i)
    for (const CreatorTable* row = tables[i]; row->create != nullptr; ++row)
      all.push_back(row);
  expectEachResolves(all);
}

TEST_F(ProductCreatorTablesTest, TagsCreateTheirClasses) {
  registerProductTables();
  expectClasses({
      {"core:object", typeid(CObject)},
      {"ui:param-data", typeid(CObject)},
      {"ui:state-data", typeid(CObject)},
      {"ui:textview-p", typeid(CObject)},
      {"audio:modNode", typeid(CModNodeDef)},
      {"audio:modNodeStatic", typeid(CModNodeDef)},
      {"ui:frame-base", typeid(CFrame)},
      {"ui:shadow", typeid(CFrame)},
      {"ui:view", typeid(CView)},
      {"ui:multichange-display-item", typeid(CView)},
      {"ui:value-list", typeid(CValueListAudio)},
      {"ui:state-switch", typeid(CStateSwitch)},
      {"ui:control-array", typeid(CControlArray)},
      {"ui:param-group-controller", typeid(CParamGroupController)},
      {"ui:value-list-manual", typeid(CValueList)},
      {"audio:audio-env", typeid(CAudioEnv)},
      {"ui:knob", typeid(CKnob)},
      {"ui:button-base", typeid(CButton)},
      {"ui:button-ab", typeid(CButtonAB)},
      {"ui:plugin-control", typeid(CPluginControl)},
      {"ui:knob-labels", typeid(CKnobLabels)},
      {"ui:multichange-display", typeid(CMultiChangeDisplay)},
      {"ui:ui-param-controller", typeid(CUIParamController)},
      {"ui:ui-event-bridge", typeid(CStdEventBridge)},
      {"core:timer", typeid(CTimerQueued)},
      {"font", typeid(CFontObject)},
      {"imageset", typeid(CImageSetObject)},
      {"ui:dynamic-palette", typeid(CDynamicPalette)},
      {"ui:dynamic-color", typeid(CDynamicColor)},
      {"ui:color-swatch", typeid(CColorSwatch)},
      {"ui:global-settings", typeid(CGlobalSettings)},
      {"ui:style", typeid(CStyle)},
      {"ui:caption", typeid(CCaption)},
      {"ui:picture", typeid(CPicture)},
      {"ui:textview", typeid(CTextView)},
  });
  // Two tags of one create function still have separate records.
  CObject* a = make("core:object", "a");
  CObject* b = make("ui:state-data", "b");
  EXPECT_NE(a->getEventTable(), b->getEventTable());
}

TEST_F(ProductCreatorTablesTest, RegisteringTheTablesTwiceFailsAtTheFirstRow) {
  registerProductTables();
  CCreatorRegistry& registry = CCreatorRegistry::instance();
  const CreatorTable* const* tables = getCreatorTables();
  const std::vector<std::string> again = errorLines(CObject::registerCreators(tables[0]));
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again[0], "Creator for 'audio:audio-env' has already been registered.");
  EXPECT_EQ(registry.count(), kCreatorTagCount);
}

TEST_F(ProductCreatorTablesTest, ClearForgetsTheProductTags) {
  registerProductTables();
  CCreatorRegistry& registry = CCreatorRegistry::instance();
  registry.clear();
  EXPECT_EQ(registry.count(), 0);
  EXPECT_EQ(registry.classInfoCount(), 0);
  EXPECT_EQ(registry.lookup(CString("ui:knob")), nullptr);
}

} // namespace
} // namespace orv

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
#include "Support/CLogCapture.h"
#include "Support/TestText.h"
#include "TandemEcho/CreatorTables.h"
#include "UI/CColorSwatch.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CGlobalSettings.h"
#include "UI/CStdEventBridge.h"
#include "UI/CStyle.h"
#include "UI/CTextView.h"
#include "UI/CValueList.h"
#include "UI/CView.h"
#include "UI/Controls/CCaption.h"
#include "UI/Controls/CPicture.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Controls/CFrame.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;

class ProductCreatorTablesTest : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    root = CObject::create();
    root->initRoot(nullptr);
  }
  void TearDown() override {
    root->destroy();
    CCreatorRegistry::instance().clear();
  }

  void registerProductTables() {
    const CreatorTable* const* tables = getCreatorTables();
    for (int32_t i = 0; i < kCreatorTableCount; ++i)
      EXPECT_EQ(CObject::registerCreators(tables[i]), nullptr) << "table " << i;
  }
  CObject* make(const char* tag, const char* name = "x") {
    CObject* child = nullptr;
    EXPECT_EQ(root->addChild(child, CString(tag), CString(name), false), nullptr);
    return child;
  }

  CObject* root = nullptr;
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

  test::CLogCapture capture;
  std::set<const CClassInfo*> records;
  const CreatorTable* const* tables = getCreatorTables();
  for (int32_t i = 0; i < kCreatorTableCount; ++i) {
    for (const CreatorTable* row = tables[i]; row->create != nullptr; ++row) {
      const CCreatorRegistry::CCreator* creator = registry.lookup(CString(row->tag));
      ASSERT_NE(creator, nullptr) << row->tag;
      EXPECT_EQ(creator->create, row->create);
      EXPECT_TRUE(records.insert(creator->info).second) << row->tag << " shares a record";
      EXPECT_NE(creator->info, registry.defaultClassInfo());

      CObject* object = make(row->tag);
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(str(object->getTag()), row->tag);
      EXPECT_EQ(object->getEventTable(), &creator->info->events) << row->tag;
      EXPECT_EQ(object->getAttrHandlers(), &creator->info->attrHandlers) << row->tag;
      EXPECT_NE(object->getEventTable()->find("release-child-bridged"), nullptr) << row->tag;
      object->destroy();
    }
  }
  EXPECT_EQ(capture.count(), 0u);
  EXPECT_EQ(registry.lookup(CString("ui:no-such-tag")), nullptr);
  EXPECT_EQ(registry.lookup(CString("template")), nullptr);
}

TEST_F(ProductCreatorTablesTest, TagsCreateTheirClasses) {
  registerProductTables();
  struct Case {
    const char* tag;
    const std::type_info& type;
  };
  const Case cases[] = {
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
      {"ui:value-list-manual", typeid(CValueList)},
      {"audio:audio-env", typeid(CAudioEnv)},
      {"ui:knob", typeid(CKnob)},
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
  };
  for (const Case& c : cases) {
    CObject* object = make(c.tag);
    ASSERT_NE(object, nullptr) << c.tag;
    EXPECT_EQ(typeid(*object), c.type) << c.tag;
    object->destroy();
  }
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

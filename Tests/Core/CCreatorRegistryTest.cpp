#include "Core/CCreatorRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "Audio/CAudioEnv.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Audio/Processes/CModNodeDef.h"
#include "Core/CStandInClasses.h"
#include "Core/CString.h"
#include "Core/CTimerQueued.h"
#include "Core/CreatorTable.h"
#include "Support/CLogCapture.h"
#include "TandemEcho/CreatorTables.h"
#include "UI/CColorSwatch.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CGlobalSettings.h"
#include "UI/CStdEventBridge.h"
#include "UI/CStyle.h"
#include "UI/CValueList.h"
#include "UI/CView.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::str;
using test::errorLines;

class CCreatorRegistryTest : public ::testing::Test {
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

TEST_F(CCreatorRegistryTest, ProductTablesHoldTheTagsInByteOrder) {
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

TEST_F(CCreatorRegistryTest, EveryTagResolvesWithItsOwnRecord) {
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

TEST_F(CCreatorRegistryTest, TagsCreateTheirClasses) {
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

TEST_F(CCreatorRegistryTest, DuplicateTagStopsTheTable) {
  const CreatorTable first[] = {
      {"test:a", &CObject::create, &CObject::registerEvents},
      {nullptr, nullptr, nullptr},
  };
  ASSERT_EQ(CObject::registerCreators(first), nullptr);
  struct Case {
    const char* title;
    std::vector<CreatorTable> rows;
    const char* repeated;
    std::vector<const char*> registered;
    std::vector<const char*> absent;
  };
  const Case cases[] = {
      {"repeats an earlier table",
       {{"test:b", &CObject::create, &CObject::registerEvents},
        {"test:a", &CObject::create, &CObject::registerEvents},
        {"test:c", &CObject::create, &CObject::registerEvents},
        {nullptr, nullptr, nullptr}},
       "test:a",
       {"test:a", "test:b"},
       {"test:c"}},
      {"repeats its own row",
       {{"test:d", &CObject::create, &CObject::registerEvents},
        {"test:d", &CKnob::create, &CKnob::registerEvents},
        {"test:e", &CObject::create, &CObject::registerEvents},
        {nullptr, nullptr, nullptr}},
       "test:d",
       {"test:d"},
       {"test:e"}},
  };
  CCreatorRegistry& registry = CCreatorRegistry::instance();
  for (const Case& c : cases) {
    const std::vector<std::string> lines = errorLines(CObject::registerCreators(c.rows.data()));
    ASSERT_EQ(lines.size(), 3u) << c.title;
    EXPECT_EQ(lines[0], std::string("Creator for '") + c.repeated + "' has already been registered.");
    // Two location lines without a context: "Sources/Core/CObject( n )".
    for (size_t i = 1; i < 3; ++i) {
      EXPECT_EQ(lines[i].rfind("Sources/Core/CObject( ", 0), 0u) << lines[i];
      EXPECT_EQ(lines[i].substr(lines[i].size() - 2), " )") << lines[i];
    }
    for (const char* tag : c.registered)
      EXPECT_NE(registry.lookup(CString(tag)), nullptr) << c.title << ": " << tag;
    for (const char* tag : c.absent)
      EXPECT_EQ(registry.lookup(CString(tag)), nullptr) << c.title << ": " << tag;
  }
  // The first registration of the repeated row stays.
  CObject* d = make("test:d");
  EXPECT_EQ(typeid(*d), typeid(CObject));

  // Registering the product tables twice fails at the first row of each.
  registry.clear();
  registerProductTables();
  const CreatorTable* const* tables = getCreatorTables();
  const std::vector<std::string> again = errorLines(CObject::registerCreators(tables[0]));
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again[0], "Creator for 'audio:audio-env' has already been registered.");
  EXPECT_EQ(registry.count(), kCreatorTagCount);
}

TEST_F(CCreatorRegistryTest, PlainObjectOfUnknownTagHandlesReleaseChildBridged) {
  test::CLogCapture capture;
  CObject* plain = make("test:unknown", "plain");
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"Creating CObject 'plain' (tag 'test:unknown')"});
  CObject* kid = nullptr;
  ASSERT_EQ(plain->addChild(kid, CString("content"), CString("kid"), false), nullptr);
  EXPECT_EQ(capture.count(), 1u);

  const CEventMap* events = plain->getEventTable();
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events->count(), 1);
  const CEventMap::CEntry* entry = events->find("release-child-bridged");
  ASSERT_NE(entry, nullptr);
  CAttrMap data;
  data.setFromString(CString("sender"), CString("plain.kid"));
  EXPECT_EQ(entry->dataHandler(plain, data), nullptr);
  EXPECT_EQ(plain->getChildCount(), 0);
  EXPECT_TRUE(CCreatorRegistry::instance().defaultClassInfo()->attrHandlers.isEmpty());
}

std::vector<std::string>* gCalls = nullptr;

class CBaseProbe : public CObject {
public:
  static CObject* create() { return new CBaseProbe(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_ATTR(info, "value", CBaseProbe, onValueBase);
    ORV_BIND_ATTR(info, "other", CBaseProbe, onOtherBase);
  }
  CError* onValueBase(CAttrValue&) {
    gCalls->push_back("base value");
    return nullptr;
  }
  CError* onOtherBase(CAttrValue&) {
    gCalls->push_back("base other");
    return nullptr;
  }
};

class CDerivedProbe : public CBaseProbe {
public:
  static CObject* create() { return new CDerivedProbe(); }
  static void registerEvents(CClassInfo* info) {
    CBaseProbe::registerEvents(info);
    ORV_BIND_ATTR(info, "value", CDerivedProbe, onValueDerived);
  }
  CError* onValueDerived(CAttrValue&) {
    gCalls->push_back("derived value");
    return nullptr;
  }
};

TEST_F(CCreatorRegistryTest, DerivedRegistrationOverridesForItsTagOnly) {
  const CreatorTable table[] = {
      {"test:base", &CBaseProbe::create, &CBaseProbe::registerEvents},
      {"test:derived", &CDerivedProbe::create, &CDerivedProbe::registerEvents},
      {"test:base2", &CBaseProbe::create, &CBaseProbe::registerEvents},
      {nullptr, nullptr, nullptr},
  };
  ASSERT_EQ(CObject::registerCreators(table), nullptr);
  std::vector<std::string> calls;
  gCalls = &calls;
  for (const char* tag : {"test:base", "test:derived", "test:base2"}) {
    CObject* object = make(tag, tag + 5);
    EXPECT_EQ(object->setAttrString(CString("value"), CString("1"), true), nullptr);
    EXPECT_EQ(object->setAttrString(CString("other"), CString("1"), true), nullptr);
  }
  gCalls = nullptr;
  EXPECT_EQ(calls, (std::vector<std::string>{"base value", "base other", "derived value", "base other",
                                             "base value", "base other"}));
  const CCreatorRegistry::CCreator* derived = CCreatorRegistry::instance().lookup(CString("test:derived"));
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->info->attrHandlers.count(), 2);
  EXPECT_NE(derived->info->events.find("release-child-bridged"), nullptr);
}

TEST_F(CCreatorRegistryTest, ClearForgetsTagsAndKeepsTheDefaultRecord) {
  registerProductTables();
  CCreatorRegistry& registry = CCreatorRegistry::instance();
  registry.clear();
  EXPECT_EQ(registry.count(), 0);
  EXPECT_EQ(registry.classInfoCount(), 0);
  EXPECT_EQ(registry.lookup(CString("ui:knob")), nullptr);
  EXPECT_NE(registry.defaultClassInfo()->events.find("release-child-bridged"), nullptr);
  // A fresh registry is just as empty.
  CCreatorRegistry fresh;
  EXPECT_EQ(fresh.count(), 0);
  EXPECT_EQ(fresh.defaultClassInfo()->events.count(), 1);
}

} // namespace
} // namespace orv

#include "Core/CCreatorRegistry.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CStandInClasses.h"
#include "Core/CString.h"
#include "Core/CTimerQueued.h"
#include "Core/CreatorTable.h"
#include "Support/CCreatorFixture.h"
#include "Support/CLogCapture.h"
#include "Support/TestCreators.h"
#include "Support/TestText.h"
#include "UI/CStdEventBridge.h"

namespace orv {
namespace {

using test::str;
using test::errorLines;

class CCreatorRegistryTest : public test::CCreatorFixture {
protected:
  void registerTestTables() { EXPECT_TRUE(test::registerTestCreators()); }
};

// The product's own tables are checked in Tests/Products; here the test
// table stands for them.
TEST_F(CCreatorRegistryTest, EveryTagResolvesWithItsOwnRecord) {
  registerTestTables();
  CCreatorRegistry& registry = CCreatorRegistry::instance();
  const int32_t rows = int32_t(std::size(test::kTestCreatorRows));
  EXPECT_EQ(registry.count(), rows);
  EXPECT_EQ(registry.classInfoCount(), rows);

  std::vector<const CreatorTable*> all;
  for (const CreatorTable& row : test::kTestCreatorRows)
    all.push_back(&row);
  expectEachResolves(all);
}

TEST_F(CCreatorRegistryTest, TagsCreateTheirClasses) {
  registerTestTables();
  expectClasses({
      {"core:object", typeid(CObject)},
      {"ui:ui-event-bridge", typeid(CStdEventBridge)},
      {"core:timer", typeid(CTimerQueued)},
  });
  // Two tags of one create function still have separate records.
  const CreatorTable twice[] = {
      {"test:plain-a", &CObject::create, &CObject::registerEvents},
      {"test:plain-b", &CObject::create, &CObject::registerEvents},
      {nullptr, nullptr, nullptr},
  };
  ASSERT_EQ(CObject::registerCreators(twice), nullptr);
  CObject* a = make("test:plain-a", "a");
  CObject* b = make("test:plain-b", "b");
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
        {"test:d", &CTimerQueued::create, &CTimerQueued::registerEvents},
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

  // Registering a table twice fails at its first row (the product's tables:
  // Tests/Products/ProductCreatorTablesTest.cpp).
  registry.clear();
  registerTestTables();
  const std::vector<std::string> again = errorLines(CObject::registerCreators(test::testCreatorTable()));
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again[0], std::string("Creator for '") + test::kTestCreatorRows[0].tag + "' has already been registered.");
  EXPECT_EQ(registry.count(), int32_t(std::size(test::kTestCreatorRows)));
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
  registerTestTables();
  CCreatorRegistry& registry = CCreatorRegistry::instance();
  registry.clear();
  EXPECT_EQ(registry.count(), 0);
  EXPECT_EQ(registry.classInfoCount(), 0);
  EXPECT_EQ(registry.lookup(CString("core:timer")), nullptr);
  EXPECT_NE(registry.defaultClassInfo()->events.find("release-child-bridged"), nullptr);
  // A fresh registry is just as empty.
  CCreatorRegistry fresh;
  EXPECT_EQ(fresh.count(), 0);
  EXPECT_EQ(fresh.defaultClassInfo()->events.count(), 1);
}

} // namespace
} // namespace orv

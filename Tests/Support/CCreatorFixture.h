#pragma once

// Tests of creator tables: the registry cleared around each test, a root to
// create objects under, and the checks every table's rows must pass.

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>
#include <vector>

#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CreatorTable.h"
#include "Support/CLogCapture.h"
#include "Support/TestText.h"

namespace orv::test {

class CCreatorFixture : public ::testing::Test {
protected:
  struct CTagClass {
    const char* tag;
    const std::type_info& type;
  };

  void SetUp() override {
    CCreatorRegistry::instance().clear();
    root = CObject::create();
    root->initRoot(nullptr);
  }
  void TearDown() override {
    root->destroy();
    CCreatorRegistry::instance().clear();
  }

  CObject* make(const char* tag, const char* name = "x") {
    CObject* child = nullptr;
    EXPECT_EQ(root->addChild(child, CString(tag), CString(name), false), nullptr);
    return child;
  }

  // Each registered row's tag resolves to its create function and a class
  // record of its own, whose events ("release-child-bridged" among them) and
  // attribute handlers the object it creates uses; nothing is logged, and
  // unknown tags and "template" resolve to nothing.
  void expectEachResolves(const std::vector<const CreatorTable*>& rows) {
    CCreatorRegistry& registry = CCreatorRegistry::instance();
    CLogCapture capture;
    std::set<const CClassInfo*> records;
    for (const CreatorTable* row : rows) {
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
    EXPECT_EQ(capture.count(), 0u);
    EXPECT_EQ(registry.lookup(CString("ui:no-such-tag")), nullptr);
    EXPECT_EQ(registry.lookup(CString("template")), nullptr);
  }

  // Each tag creates an object of exactly its class.
  void expectClasses(const std::vector<CTagClass>& cases) {
    for (const CTagClass& c : cases) {
      CObject* object = make(c.tag);
      ASSERT_NE(object, nullptr) << c.tag;
      EXPECT_EQ(typeid(*object), c.type) << c.tag;
      object->destroy();
    }
  }

  CObject* root = nullptr;
};

} // namespace orv::test

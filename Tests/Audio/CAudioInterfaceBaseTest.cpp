#include "Audio/CAudioInterfaceBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamUndoData.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CObject.h"
#include "Support/CDataSetBuilder.h"
#include "Support/TestCreators.h"
#include "Support/VizDefinitions.h"

using namespace orv;
using namespace orv::test;
using testing::StartsWith;

namespace {

class CAudioInterfaceBaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    ASSERT_TRUE(registerTestCreators());
  }
  void TearDown() override {
    if (root != nullptr) {
      CObject::setSharedRoot(nullptr);
      root->destroy();
    }
    CCreatorRegistry::instance().clear();
  }

  // "plugin" with an environment, a collector, a plain object, a base
  // connector and the interface base with these attributes (and the
  // connector); the loader's error text.
  std::string load(CDataSetBuilder::Attrs attrs) {
    attrs.insert(attrs.begin(), {"base-connector", "^interface-base-connector"});
    attrs.push_back({"viz-collector", "^viz-collector"});
    CDataSetBuilder b;
    bytes = b.finish(b.element(
        {}, {b.child("core:object", "audio", b.element({}, vizDefinitionNodes(b))),
             b.child("core:object", "plugin",
                     b.element({}, {b.child("audio:audio-env", "audio-env", b.element({})),
                                    b.child("audio:param-collector", "param-collector",
                                            b.element({{"env", "^audio-env"}})),
                                    b.child("audio:viz-collector", "viz-collector",
                                            b.element({{"env", "^audio-env"}, {"param-collector", "^param-collector"}})),
                                    b.child("core:object", "other", b.element({})),
                                    b.child("other:param-interface-base-connector-uni", "interface-base-connector",
                                            b.element({})),
                                    b.child("audio:interface-base", "interface-base", b.element(attrs))}))}));
    root = CObject::create();
    root->initRoot(nullptr);
    CObject::setSharedRoot(root);
    CMemoryReaderStatic reader(bytes.data(), int32_t(bytes.size()));
    const std::string message = takeMessage(root->loadDataSet(reader, true));
    collector = dynamic_cast<CAudioParamCollector*>(root->findObject(CString("plugin.param-collector")));
    base = dynamic_cast<CAudioInterfaceBase*>(root->findObject(CString("plugin.interface-base")));
    return message;
  }

  std::string bytes;
  CObject* root = nullptr;
  CAudioParamCollector* collector = nullptr;
  CAudioInterfaceBase* base = nullptr;
};

TEST_F(CAudioInterfaceBaseTest, TakesTheCollectorAndTheHistoryLimit) {
  ASSERT_EQ(load({{"undo-count-max", "32"}, {"param-collector", "^param-collector"}}), "");
  ASSERT_NE(base, nullptr);
  ASSERT_NE(collector, nullptr);
  EXPECT_EQ(base->getParamCollector(), collector);
  EXPECT_EQ(base->getMaxRecords(), 32);
  // The class is an undo history to whoever looks it up as one.
  EXPECT_NE(dynamic_cast<CAudioParamUndo*>(root->findObject(CString("plugin.interface-base"))), nullptr);
}

TEST_F(CAudioInterfaceBaseTest, ACollectorThatIsNotThereFailsItsCreation) {
  struct Case {
    const char* what;
    CDataSetBuilder::Attrs attrs;
    const char* message;
  };
  const Case cases[] = {
      {"no attribute", {{"undo-count-max", "32"}}, "Object name attribute 'param-collector' cannot be empty"},
      {"no such object", {{"param-collector", "^collector"}}, "Name attribute 'param-collector' refers to a non-existent"},
      {"not a collector", {{"param-collector", "^other"}}, "Name attribute 'param-collector' refers to object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(load(c.attrs), StartsWith(c.message));
    EXPECT_EQ(base, nullptr);
    CObject::setSharedRoot(nullptr);
    root->destroy();
    root = nullptr;
  }
}

// Undo needs the collector: stepping back writes the recorded state through it.
TEST_F(CAudioInterfaceBaseTest, ItsHistoryUndoesThroughTheCollector) {
  ASSERT_EQ(load({{"param-collector", "^param-collector"}}), "");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->getMaxRecords(), CAudioParamUndo::kMinRecords);
  CAudioParamInfo info;
  info.fullName = CString("audio.gain");
  info.isStorable = true;
  info.isGlobal = true;
  info.defaultStorage.setFormat(info.getFormat());
  setGroups(info.defaultStorage, {{1.0}});
  CAudioParam* p = collector->getParam(CString("plugin.gain"));
  p->setInfo(&info, nullptr, CAudioParamChangeContext());

  auto* record = new CAudioParamUndoData(CString("Gain"), false, -1);
  const double v = 0.25;
  CAudioParamChange c;
  c.count = 1;
  c.truncate = true;
  c.source = p;
  c.setFormat(p->getValues().getFormat());
  c.values = &v;
  c.items = &p->getValues().items;
  CAudioParamChangeContext context;
  context.undo = record;
  p->setValues(c, nullptr, context);
  base->addRecord(record);
  EXPECT_EQ(groupsOf(p->getValues()), (std::vector<std::vector<double>>{{0.25}}));

  base->step(0, true);
  EXPECT_EQ(groupsOf(p->getValues()), (std::vector<std::vector<double>>{{1.0}}));
  base->step(1, true);
  EXPECT_EQ(groupsOf(p->getValues()), (std::vector<std::vector<double>>{{0.25}}));
  // The parameter goes with the collector, before the info above.
  CObject::setSharedRoot(nullptr);
  root->destroy();
  root = nullptr;
}

} // namespace

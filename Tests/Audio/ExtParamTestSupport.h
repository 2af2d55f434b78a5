#pragma once

// An instance tree for the host-visible parameter and controller-table
// tests: a shared root with converters, and "plugin" holding "audio-env",
// "param-collector" and "ext-param-list", made the way a data set makes them.
// Parameters get an information built here (one float component, a range,
// a first converter and default values).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamHostBridge.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDefValues.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Support/MakeChild.h"
#include "Support/TestCreators.h"
#include "Support/TestText.h"

namespace orv::test {

using ExtAttrs = std::vector<std::pair<const char*, const char*>>;

// Records what the collector delivers to the host.
class CFakeHostBridge : public CAudioExtParamHostBridge {
public:
  struct Report {
    int32_t index;
    double value;
  };
  void setHostParamValue(int32_t hostIndex, double normalized) override { reports.push_back({hostIndex, normalized}); }
  std::vector<Report> reports;
};

class ExtParamTreeTest : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    ASSERT_TRUE(registerTestCreators());
    shared = CObject::create();
    shared->initRoot(nullptr);
    CObject::setSharedRoot(shared);
    ASSERT_EQ(shared->addChild(converterNode, CString("core:object"), CString("paramcvt"), false), nullptr);

    root = CObject::create();
    root->initRoot(nullptr);
    ASSERT_EQ(root->addChild(plugin, CString("core:object"), CString("plugin"), false), nullptr);
    CObject* object = nullptr;
    ASSERT_EQ(errorLines(make(plugin, "audio:audio-env", "audio-env", {}, object)), std::vector<std::string>{});
    ASSERT_EQ(errorLines(make(plugin, "audio:param-collector", "param-collector", {{"env", "plugin.audio-env"}}, object)),
              std::vector<std::string>{});
    collector = dynamic_cast<CAudioParamCollector*>(object);
    ASSERT_NE(collector, nullptr);
    ASSERT_EQ(errorLines(make(plugin, "audio:ext-param-list", "ext-param-list", {}, object)),
              std::vector<std::string>{});
    list = dynamic_cast<CAudioExtParamList*>(object);
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override {
    if (root != nullptr)
      root->destroy();
    CObject::setSharedRoot(nullptr);
    if (shared != nullptr)
      shared->destroy();
    CCreatorRegistry::instance().clear();
  }

  // Adds a child by tag, sets the attributes as a data set does and runs
  // init, postInit and initChilds; the error of the first step that fails.
  static CError* make(CObject* parent, const char* tag, const std::string& name, const ExtAttrs& attrs,
                      CObject*& out) {
    return makeChild(parent, tag, name, attrs, out);
  }

  // An entry of the list; fails the test when it does not initialise.
  CAudioExtParam* entry(const char* name, const char* paramName, int group = 0, int element = 0,
                        const char* extName = nullptr) {
    const std::string g = std::to_string(group);
    const std::string e = std::to_string(element);
    CObject* object = nullptr;
    EXPECT_EQ(errorLines(make(list, "audio:ext-param", name,
                              {{"param-collector", "plugin.param-collector"},
                               {"ext-name", extName ? extName : name},
                               {"param-name", paramName},
                               {"group", g.c_str()},
                               {"element-index", e.c_str()}},
                              object)),
              std::vector<std::string>{});
    auto* made = dynamic_cast<CAudioExtParam*>(object);
    EXPECT_NE(made, nullptr);
    return made;
  }

  // A converter under the shared "paramcvt" node.
  CAudioParamConverter* converter(const char* tag, const ExtAttrs& attrs) {
    CObject* object = nullptr;
    const std::string name = 'c' + std::to_string(++counter);
    EXPECT_EQ(errorLines(make(converterNode, tag, name, attrs, object)), std::vector<std::string>{});
    auto* made = dynamic_cast<CAudioParamConverter*>(object);
    EXPECT_NE(made, nullptr);
    return made;
  }

  // Binds an information to the collector's parameter of that name: one
  // float component from lo to hi through the converter, with the default
  // values of defaults (read by the converter, "," between elements and
  // ";" between groups).
  CAudioParam* define(const char* name, CAudioParamConverter* cvt, double lo, double hi, const char* defaults) {
    auto info = std::make_unique<CAudioParamInfo>();
    info->fullName = CString("audio.") + name;
    info->converters.add(cvt);
    info->minValues.add(lo);
    info->maxValues.add(hi);
    EXPECT_EQ(errorLines(CAudioParamDefValues::parseDefValues(info->defaultStorage, CString(defaults), *info)),
              std::vector<std::string>{});
    CAudioParam* param = collector->getParam(CString(name));
    param->setInfo(info.get(), nullptr, CAudioParamChangeContext());
    infos.push_back(std::move(info));
    return param;
  }

  // Writes values into one group from start on, on behalf of source.
  static void write(CAudioParam* param, int32_t group, int32_t start, const std::vector<double>& values,
                    const void* source, bool truncate = false, CAudioParam::CLock* lock = nullptr) {
    CAudioParamChange c;
    c.group = group;
    c.start = start;
    c.count = int32_t(values.size());
    c.truncate = truncate;
    c.source = const_cast<void*>(source);
    c.setFormat(param->getValues().getFormat());
    c.values = values.data();
    c.items = &param->getValues().items;
    param->setValues(c, lock, CAudioParamChangeContext());
  }

  // The values of one group of the parameter.
  static std::vector<double> group(CAudioParam* param, int32_t g) {
    const CAudioParamStorage& s = param->getValues();
    const double* v = s.getGroup(g);
    return v ? std::vector<double>(v, v + s.getElementCount(g)) : std::vector<double>{};
  }

  CObject* shared = nullptr;
  CObject* converterNode = nullptr;
  CObject* root = nullptr;
  CObject* plugin = nullptr;
  CAudioParamCollector* collector = nullptr;
  CAudioExtParamList* list = nullptr;
  std::vector<std::unique_ptr<CAudioParamInfo>> infos;
  int counter = 0;
};

} // namespace orv::test

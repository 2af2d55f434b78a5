#pragma once

// A collector with numeric parameters bound to informations made in the
// test, filter definitions made by tag or loaded from a data set, and
// filters created from them the way a process creates them.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamFilter.h"
#include "Audio/CAudioParamFilterDef.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamRemapDef.h"
#include "Audio/CAudioParamUndoData.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CObject.h"
#include "Core/CStringArray.h"
#include "Core/CUpdateListener.h"
#include "Support/CDataSetBuilder.h"
#include "Support/MakeChild.h"
#include "Support/TestCreators.h"
#include "Support/TestText.h"

namespace orv::test {

// What the listeners of the watched parameters hear, in order.
class CFilterWatch {
public:
  struct CHeard {
    std::string name;
    int32_t group;
    int32_t start;
    int32_t count;
    std::vector<double> values;
    const void* origin;
    bool withUndo;
  };

  class CListener : public CUpdateListener {
  public:
    CListener(CFilterWatch* owner, std::string name) : watch(owner), param(std::move(name)) {}
    ~CListener() override { setNotifier(nullptr); }
    void update(const CUpdateRecord* record) override {
      const auto* r = static_cast<const CAudioParam::CChangeRecord*>(record);
      const CAudioParamChange& c = *r->change;
      CHeard heard{param, c.group, c.start, c.count, {}, r->origin, r->context->undo != nullptr};
      if (c.values != nullptr && c.count > 0)
        heard.values.assign(c.values, c.values + int64_t(c.count) * c.elementSize);
      watch->heard.push_back(heard);
    }
    CFilterWatch* watch;
    std::string param;
  };

  void watch(CAudioParamCollector& collector, CAudioParam* p, const std::string& name) {
    listeners.push_back(std::make_unique<CListener>(this, name));
    listeners.back()->setNotifier(&collector, p);
  }
  // "name/group" of every change heard.
  std::vector<std::string> order() const {
    std::vector<std::string> out;
    for (const CHeard& h : heard)
      out.push_back(h.name + "/" + std::to_string(h.group));
    return out;
  }

  std::vector<CHeard> heard;
  std::vector<std::unique_ptr<CListener>> listeners;
};

class CFilterFixture : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    ASSERT_TRUE(registerTestCreators());
    root = CObject::create();
    root->initRoot(nullptr);
    CObject::setSharedRoot(root);
    collector = std::make_unique<CAudioParamCollector>();
  }
  void TearDown() override {
    destroyFilters();
    watch.listeners.clear();
    collector.reset();
    infos.clear();
    CObject::setSharedRoot(nullptr);
    root->destroy();
    CCreatorRegistry::instance().clear();
  }

  void destroyFilters() {
    while (!filters.empty()) {
      delete filters.back();
      filters.pop_back();
    }
  }

  // A numeric parameter of one component per element whose information has
  // these default groups (group 0 is also the defaults row).
  CAudioParam* define(const std::string& name, const std::vector<std::vector<double>>& defaults,
                      bool singleGroup = false, bool storable = false) {
    auto info = std::make_unique<CAudioParamInfo>();
    info->fullName = CString(name.c_str());
    info->isSingleGroup = singleGroup;
    info->isStorable = storable;
    info->isGlobal = true;
    info->defaultStorage.setFormat(info->getFormat());
    setGroups(info->defaultStorage, defaults);
    if (!defaults.empty() && !defaults[0].empty())
      info->defaultStorage.setDefaultsRow(defaults[0].data(), int32_t(defaults[0].size()), nullptr);
    CAudioParam* p = collector->getParam(CString(name.c_str()));
    p->setInfo(info.get(), nullptr, CAudioParamChangeContext());
    infos.push_back(std::move(info));
    return p;
  }
  CAudioParam* param(const std::string& name) { return collector->getParam(CString(name.c_str())); }

  // Writes count values into group g from start on (truncating).
  void write(CAudioParam* p, int32_t group, const std::vector<double>& values, int32_t start = 0,
             void* source = nullptr, CAudioParamUndoData* undo = nullptr, bool truncate = true) {
    CAudioParamChange c;
    c.group = group;
    c.start = start;
    c.count = int32_t(values.size());
    c.truncate = truncate;
    c.source = source != nullptr ? source : p;
    c.setFormat(p->getValues().getFormat());
    c.values = values.empty() ? nullptr : values.data();
    c.items = &p->getValues().items;
    CAudioParamChangeContext context;
    context.undo = undo;
    p->setValues(c, nullptr, context);
  }
  void set(CAudioParam* p, double value, int32_t group = 0) { write(p, group, {value}); }
  std::vector<std::vector<double>> groups(CAudioParam* p) {
    CAudioParam::CLock lock(p, nullptr);
    return groupsOf(p->getValues());
  }
  double value(CAudioParam* p, int32_t group = 0, int32_t element = 0) {
    CAudioParam::CLock lock(p, nullptr);
    const CAudioParamStorage& s = p->getValues();
    return element < s.getElementCount(group) ? s.getGroup(group)[element] : -12345.0;
  }

  // A definition object made by tag under parent, initialised as a data set
  // initialises it; the error of the first step that fails.
  CError* makeObject(CObject*& out, CObject* parent, const std::string& tag, const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& attrs) {
    return makeChild(parent, tag, name, attrs, out);
  }
  CAudioParamFilterDef* makeDef(const std::string& tag, const std::vector<std::pair<std::string, std::string>>& attrs) {
    CObject* object = nullptr;
    const std::string name = 'f' + std::to_string(++counter);
    EXPECT_EQ(errorLines(makeObject(object, root, tag, name, attrs)), std::vector<std::string>{});
    auto* def = dynamic_cast<CAudioParamFilterDef*>(object);
    EXPECT_NE(def, nullptr) << tag;
    return def;
  }

  // Loads a data set into the root, running every object's lifecycle.
  CError* load(const std::string& bytes) {
    dataSets.push_back(bytes);
    CMemoryReaderStatic reader(dataSets.back().data(), int32_t(dataSets.back().size()));
    return root->loadDataSet(reader, true);
  }

  // One filter of a definition, its names resolved against base, made and
  // attached the way a process does it; kept by the fixture.
  CError* createFilter(CAudioParamFilterDef* def, const std::string& base) {
    CAudioParamFilter* filter = def->newFilter();
    if (filter == nullptr)
      return ORV_ERROR(nullptr, emptyString, "no filter");
    const CString path(base.c_str());
    CStringArray src;
    CStringArray dst;
    for (int32_t i = 0; i < def->getSrcNames().count(); ++i)
      src.add(CAudioParamRemapDef::resolveName(*def->getSrcNames()[i], path));
    for (int32_t i = 0; i < def->getDstNames().count(); ++i)
      dst.add(CAudioParamRemapDef::resolveName(*def->getDstNames()[i], path));
    if (CError* error = filter->init(def, collector.get(), src, dst)) {
      delete filter;
      return ORV_ERROR(error, path);
    }
    filter->recompute();
    filters.push_back(filter);
    return nullptr;
  }
  // The filters of a process definition in data-set order: its own filter
  // definitions, and those of its plain grouping children under their name.
  CError* createFilters(const CObject* processDef, const std::string& processPath) {
    for (int32_t i = 0; i < processDef->getChildCount(); ++i) {
      CObject* child = processDef->getChild(i);
      if (auto* def = dynamic_cast<CAudioParamFilterDef*>(child)) {
        if (CError* error = createFilter(def, processPath))
          return error;
      } else if (child->getTag() == "core:object") {
        for (int32_t k = 0; k < child->getChildCount(); ++k)
          if (auto* def = dynamic_cast<CAudioParamFilterDef*>(child->getChild(k)))
            if (CError* error = createFilter(def, processPath + "." + str(child->getShortName())))
              return error;
      }
    }
    return nullptr;
  }

  CObject* root = nullptr;
  std::unique_ptr<CAudioParamCollector> collector;
  std::vector<std::unique_ptr<CAudioParamInfo>> infos;
  std::vector<CAudioParamFilter*> filters;
  std::deque<std::string> dataSets;
  CFilterWatch watch;
  int counter = 0;
};

} // namespace orv::test

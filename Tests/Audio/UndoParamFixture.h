#pragma once

// A collector with bound parameters and an undo object in an object tree,
// for tests that write parameters under undo records and step through the
// history.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamUndo.h"
#include "Audio/CAudioParamUndoData.h"
#include "Audio/UndoTestSupport.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CObject.h"
#include "Core/CStringArray.h"
#include "Core/CUpdateListener.h"
#include "Support/TestCreators.h"

namespace orv::test {

// Counts the history's change notifications.
class CUndoProbe : public CAudioParamUndo {
public:
  static CObject* create() { return new CUndoProbe(); }
  void onUndoHistoryChanged() override { ++changed; }
  int32_t changed = 0;
};

// The values of every change the parameter's listeners hear, in order.
class CChangeLog : public CUpdateListener {
public:
  struct CSeen {
    int32_t group;
    int32_t count;
    std::vector<double> values;
    const void* origin;
  };
  void update(const CUpdateRecord* record) override {
    const auto* r = static_cast<const CAudioParam::CChangeRecord*>(record);
    const CAudioParamChange& c = *r->change;
    CSeen seen{c.group, c.count, {}, r->origin};
    if (c.values != nullptr && c.count > 0)
      seen.values.assign(c.values, c.values + int64_t(c.count) * c.elementSize);
    changes.push_back(seen);
  }
  // The first value of each change.
  std::vector<double> firstValues() const {
    std::vector<double> out;
    for (const CSeen& s : changes)
      out.push_back(s.values.empty() ? -1 : s.values[0]);
    return out;
  }
  std::vector<CSeen> changes;
};

class CUndoParamFixture : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    ASSERT_TRUE(registerTestCreators());
    CClassInfo* info = CObject::newClassInfo();
    CAudioParamUndo::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("test:undo"), &CUndoProbe::create, info), nullptr);
    root = CObject::create();
    root->initRoot(nullptr);
    CObject::setSharedRoot(root);
    collector = std::make_unique<CAudioParamCollector>();
    num = bind("p.num", floatFormat(), {0}, true);
    other = bind("p.other", floatFormat(), {0}, true);
    text = bind("p.text", stringFormat(), {}, true);
    plain = bind("p.plain", floatFormat(), {0}, false);
  }
  void TearDown() override {
    for (CChangeLog* log : logs)
      log->setNotifier(nullptr);
    logs.clear();
    ownedLogs.clear();
    collector.reset();
    infos.clear();
    CObject::setSharedRoot(nullptr);
    root->destroy();
    CCreatorRegistry::instance().clear();
  }

  // A parameter bound to an information of its own; string defaults are
  // one empty text.
  CAudioParam* bind(const char* name, const CAudioParamFormat& format, const std::vector<double>& defaults,
                    bool storable) {
    auto info = std::make_unique<CAudioParamInfo>();
    info->fullName = CString(name);
    info->setFormat(format);
    info->isStorable = storable;
    info->defaultStorage.setFormat(format);
    if (format.hasItems())
      setGroups(info->defaultStorage, {{double(info->defaultStorage.items.addString(CString("")))}});
    else
      setGroups(info->defaultStorage, {defaults});
    CAudioParam* param = collector->getParam(CString(name));
    param->setInfo(info.get(), nullptr, CAudioParamChangeContext{});
    infos.push_back(std::move(info));
    return param;
  }

  // The undo object of the tree, created and initialised with the attribute
  // (none when null).
  CUndoProbe* makeUndo(const char* countMax, const char* name = "undo") {
    CObject* child = nullptr;
    EXPECT_EQ(root->addChild(child, CString("test:undo"), CString(name), false), nullptr);
    auto* undo = dynamic_cast<CUndoProbe*>(child);
    EXPECT_NE(undo, nullptr);
    if (countMax != nullptr) {
      EXPECT_EQ(undo->setAttrStringFromDataSet(CString("undo-count-max"), CString(countMax), false), nullptr);
    }
    EXPECT_EQ(undo->init(), nullptr);
    undo->setParamCollector(collector.get());
    return undo;
  }

  // Writes whole groups (count = values / element size) under the record.
  static void write(CAudioParam* p, int32_t group, const std::vector<double>& values, CAudioParamUndoData* record) {
    const CAudioParamStorage& s = p->getValues();
    CAudioParamChange c;
    c.group = group;
    c.count = int32_t(values.size()) / s.elementSize;
    c.truncate = true;
    c.setFormat(s.getFormat());
    c.values = values.empty() ? nullptr : values.data();
    c.items = &s.items;
    CAudioParamChangeContext context;
    context.undo = record;
    p->setValues(c, nullptr, context);
  }
  static void writeText(CAudioParam* p, int32_t group, const char* t, CAudioParamUndoData* record) {
    CAudioParamChangeContext context;
    context.undo = record;
    p->setString(group, 0, CString(t), nullptr, nullptr, context);
  }

  // A record that sets p's group 0 to the one value.
  static CAudioParamUndoData* edit(CAudioParam* p, double value, const char* label, bool mergeable = false,
                                   int32_t key = -1) {
    auto* record = new CAudioParamUndoData(CString(label), mergeable, key);
    write(p, 0, {value}, record);
    return record;
  }

  CChangeLog* listen(CAudioParam* p) {
    ownedLogs.push_back(std::make_unique<CChangeLog>());
    CChangeLog* log = ownedLogs.back().get();
    log->setNotifier(collector.get(), p);
    logs.push_back(log);
    return log;
  }

  static std::vector<std::string> labelsOf(CAudioParamUndo& undo, int32_t* position = nullptr) {
    CStringArray labels;
    int32_t pos = -7;
    undo.startHistory(labels, pos);
    if (position)
      *position = pos;
    std::vector<std::string> out;
    for (int32_t i = 0; i < labels.count(); ++i)
      out.push_back(narrow(*labels[i]));
    return out;
  }

  CObject* root = nullptr;
  std::unique_ptr<CAudioParamCollector> collector;
  std::vector<std::unique_ptr<CAudioParamInfo>> infos;
  std::vector<std::unique_ptr<CChangeLog>> ownedLogs;
  std::vector<CChangeLog*> logs;
  CAudioParam* num = nullptr;
  CAudioParam* other = nullptr;
  CAudioParam* text = nullptr;
  CAudioParam* plain = nullptr;
};

} // namespace orv::test

#pragma once

// An instance-like tree for parameter tests: a shared root holding "plugin"
// with an audio environment, a parameter collector and registries made as a
// data set makes them, plus hand-built informations and recording fakes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioExtParamHostBridge.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamFilter.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CUpdateListener.h"
#include "Support/MakeChild.h"
#include "Support/TestCreators.h"
#include "Support/TestText.h"

namespace orv::test {

using AttrList = std::vector<std::pair<std::string, std::string>>;
using Groups = std::vector<std::vector<double>>;

// An information of the format with the default groups (values, or item
// texts for string data).
inline std::unique_ptr<CAudioParamInfo> makeInfo(const std::string& fullName, const CAudioParamFormat& format,
                                                 const Groups& defaults,
                                                 const std::vector<std::vector<std::string>>& texts = {}) {
  auto info = std::make_unique<CAudioParamInfo>();
  info->fullName = CString(fullName.c_str());
  info->setFormat(format);
  info->isStorable = true;
  for (int32_t c = 0; c < format.elementSize; ++c) {
    info->minValues.add(-1e9);
    info->maxValues.add(1e9);
  }
  CAudioParamStorage& s = info->defaultStorage;
  s.setFormat(format);
  if (format.hasItems()) {
    Groups ids;
    for (const auto& group : texts) {
      ids.emplace_back();
      for (const std::string& t : group)
        ids.back().push_back(format.dataType == CAudioParamFormat::kString ? s.items.addString(CString(t.c_str()))
                                                                           : s.items.addEmptyRaw());
    }
    setGroups(s, ids);
  } else {
    setGroups(s, defaults);
  }
  if (s.getGroupCount() > 0)
    s.setDefaultsRow(s.getGroup(0), s.getElementCount(0) * s.elementSize, &s.items);
  return info;
}

inline CAudioParamFormat floatFormat(int32_t elementSize = 1) {
  CAudioParamFormat f;
  f.elementSize = elementSize;
  return f;
}

inline CAudioParamFormat stringFormat() {
  CAudioParamFormat f;
  f.dataType = CAudioParamFormat::kString;
  return f;
}

// A change of count doubles from start; the caller keeps data alive.
inline CAudioParamChange change(int32_t group, int32_t start, const std::vector<double>& data, bool truncate,
                                const CAudioParamFormat& format, const CAudioParamData* items = nullptr) {
  CAudioParamChange c;
  c.group = group;
  c.start = start;
  c.count = int32_t(data.size()) / format.elementSize;
  c.truncate = truncate;
  c.setFormat(format);
  c.values = data.empty() ? nullptr : data.data();
  c.items = items;
  return c;
}

// What a listener of a parameter saw: one entry per change.
struct SeenChange {
  int32_t group, start, count;
  bool truncate;
  const void* origin;
  std::vector<double> values;
};

class CChangeRecorder : public CUpdateListener {
public:
  CChangeRecorder(CAudioParamCollector* collector, CAudioParam* param, std::vector<std::string>* events = nullptr)
    : events(events) {
    setNotifier(collector, param);
  }
  ~CChangeRecorder() override { setNotifier(nullptr); }
  void update(const CUpdateRecord* record) override {
    const auto* r = static_cast<const CAudioParam::CChangeRecord*>(record);
    const CAudioParamChange& c = *r->change;
    SeenChange s{c.group, c.start, c.count, c.truncate, r->origin, {}};
    if (c.values)
      s.values.assign(c.values, c.values + int64_t(c.count) * c.elementSize);
    seen.push_back(s);
    lockHeld.push_back(r->lock != nullptr && r->lock->param != nullptr);
    if (events)
      events->push_back("listener");
  }
  std::vector<SeenChange> seen;
  std::vector<bool> lockHeld;
  std::vector<std::string>* events;
};

class CRecordingFilter : public CAudioParamFilter {
public:
  explicit CRecordingFilter(std::vector<std::string>* events = nullptr) : events(events) {}
  void onSourceChange(CAudioParam::CLock& lock, const CAudioParamChange& change,
                      const CAudioParamChangeContext& context) override {
    (void)lock;
    changes.push_back({change.group, change.start, change.count, change.truncate, change.source, {}});
    if (change.values)
      changes.back().values.assign(change.values, change.values + int64_t(change.count) * change.elementSize);
    immediate.push_back(context.immediate);
    if (events)
      events->push_back("filter");
  }
  std::vector<SeenChange> changes;
  std::vector<bool> immediate;
  std::vector<std::string>* events;
};

class CRecordingBridge : public CAudioExtParamHostBridge {
public:
  void setHostParamValue(int32_t hostIndex, double normalized) override {
    reports.emplace_back(hostIndex, normalized);
    if (onReport)
      onReport(hostIndex);
  }
  std::vector<std::pair<int32_t, double>> reports;
  std::function<void(int32_t)> onReport;
};

// "plugin" with "audio-env" and "param-collector" under a shared root.
class CollectorTest : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    ASSERT_TRUE(registerTestCreators());
    root = CObject::create();
    root->initRoot(nullptr);
    CObject::setSharedRoot(root);
    plugin = makeObject(root, "core:object", "plugin", {});
    env = dynamic_cast<CAudioEnv*>(makeObject(plugin, "audio:audio-env", "audio-env", {}));
    collector = dynamic_cast<CAudioParamCollector*>(
        makeObject(plugin, "audio:param-collector", "param-collector", {{"env", "^audio-env"}}));
    ASSERT_NE(env, nullptr);
    ASSERT_NE(collector, nullptr);
  }
  void TearDown() override {
    CObject::setSharedRoot(nullptr);
    root->destroy();
    CCreatorRegistry::instance().clear();
  }

  // Adds and initialises a child; the error of the first failing step, or null.
  CError* tryMake(CObject* parent, const std::string& tag, const std::string& name, const AttrList& attrs,
                  CObject** out) {
    return makeChild(parent, tag, name, attrs, *out);
  }
  CObject* makeObject(CObject* parent, const std::string& tag, const std::string& name, const AttrList& attrs) {
    CObject* out = nullptr;
    EXPECT_EQ(errorLines(tryMake(parent, tag, name, attrs, &out)), std::vector<std::string>{}) << name;
    return out;
  }
  CAudioParamRegistry* makeRegistry(const std::string& name, const std::string& hierarchy, bool enumerated = false,
                                    AttrList more = {}) {
    more.push_back({"param-collector", "^param-collector"});
    if (!hierarchy.empty())
      more.push_back({"hierarchy", hierarchy});
    if (enumerated)
      more.push_back({"is-enumerated", "true"});
    return dynamic_cast<CAudioParamRegistry*>(makeObject(plugin, "audio:param-registry", name, more));
  }

  // A parameter bound to a new information kept by the fixture.
  CAudioParam* makeParam(const std::string& name, const CAudioParamFormat& format, const Groups& defaults,
                         const std::vector<std::vector<std::string>>& texts = {}) {
    infos.push_back(makeInfo("audio." + name, format, defaults, texts));
    CAudioParam* p = collector->getParam(CString(name.c_str()));
    CAudioParamChangeContext immediate;
    immediate.immediate = true;
    p->setInfo(infos.back().get(), nullptr, immediate);
    return p;
  }

  CObject* root = nullptr;
  CObject* plugin = nullptr;
  CAudioEnv* env = nullptr;
  CAudioParamCollector* collector = nullptr;
  std::vector<std::unique_ptr<CAudioParamInfo>> infos;
};

} // namespace orv::test

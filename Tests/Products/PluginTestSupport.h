#pragma once

// Instances of the product built from its compiled "SharedData.xml" the way
// the shell builds them: a root from the application, "plugin" made from
// the run-time template that "shared::audio" names, the main graph made by
// createProcess (which registers the remaps, parameters, shared storages and
// filters of "audio.modMain" and the processes under it), then the
// collector's bindAll. The per-user stores live in a folder of the test's
// own (XDG_CONFIG_HOME).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/CAudioCCTable.h"
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamFilter.h"
#include "Audio/CAudioParamFilterDef.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioParamRemapDef.h"
#include "Audio/CAudioParamSharedStorage.h"
#include "Audio/CAudioParamUndoData.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioProcessBase.h"
#include "Audio/CAudioProcessContext.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/CPagedTable.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataGroup.h"
#include "Core/CAppDataLocal.h"
#include "Core/CApplication.h"
#include "Core/CByteArray.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CObject.h"
#include "Core/CResourceRegistry.h"
#include "Core/CStringArray.h"
#include "Core/CWriteSeqBuffer.h"
#include "Core/EmbeddedResourceRow.h"
#include "Products/ProductApplication.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/TestText.h"
#include "TandemEcho/CreatorTables.h"

namespace orv::test {

// The saved values of each named parameter, the current program and the
// program names, and the undo history of an instance: two snapshots differ
// when anything the instance keeps has changed.
inline std::vector<std::string> instanceSnapshot(CAudioParamCollector* collector, CAudioParamRegistry* master,
                                                 CAudioInterfaceBase* interfaceBase,
                                                 const std::vector<std::string>& fullNames) {
  std::vector<std::string> out;
  for (const std::string& name : fullNames) {
    CAudioParam* p = collector->findParam(CString(name.c_str()));
    if (p == nullptr) {
      out.push_back(name + " absent");
      continue;
    }
    CByteArray blob;
    p->saveValues(blob, nullptr, -1);
    out.push_back(name + " " + std::string(reinterpret_cast<const char*>(blob.data()), size_t(blob.length())));
  }
  CStringArray names;
  int32_t current = -1;
  master->getPresetNames(false, names, current);
  out.push_back("current " + std::to_string(current));
  for (int32_t i = 0; i < names.count(); ++i)
    out.push_back("program " + str(*names[i]));
  CStringArray labels;
  int32_t position = -1;
  interfaceBase->startHistory(labels, position);
  out.push_back("position " + std::to_string(position));
  for (int32_t i = 0; i < labels.count(); ++i)
    out.push_back("undo " + str(*labels[i]));
  return out;
}

// One instance tree and the filters its processes would own.
class CPluginInstance {
public:
  static constexpr const char* kMain = "plugin.modMain.";

  CPluginInstance() = default;
  CPluginInstance(const CPluginInstance&) = delete;
  CPluginInstance& operator=(const CPluginInstance&) = delete;
  // The graph goes first (with its filters), then the tree.
  ~CPluginInstance() {
    if (mainProcess != nullptr) {
      mainProcess->disconnectAll();
      delete mainProcess;
    }
    if (root != nullptr)
      root->destroy();
  }

  // Every step of the set-up; the first failure's lines, none on success.
  std::vector<std::string> build() {
    std::vector<std::string> lines = errorLines(buildTree());
    if (lines.empty())
      collector->bindAll();
    return lines;
  }

  // The root and "plugin" with the parts the shell looks up.
  CError* buildTree() {
    CApplication* app = CApplication::get();
    if (app == nullptr)
      return ORV_ERROR(nullptr, emptyString, "@orvstr_CTest_build_NoApp No application.");
    if (CError* err = app->initRootObject(root, CString()))
      return ORV_ERROR(err);
    CObject* audio = nullptr;
    if (CError* err = root->findObjectChecked(audio, CString("shared::audio")))
      return ORV_ERROR(err);
    if (CError* err = root->createChild(plugin, audio->getAttrString("plugin-tag"), CString("plugin"), true, nullptr,
                                        nullptr))
      return ORV_ERROR(err);
    if (CError* err = find(env, "plugin.audio-env"))
      return err;
    if (CError* err = find(collector, "plugin.param-collector"))
      return err;
    if (CError* err = find(interfaceBase, "plugin.interface-base"))
      return err;
    if (CError* err = find(extParams, "plugin.ext-param-list"))
      return err;
    if (CError* err = find(ccTable, "plugin.cctable"))
      return err;
    if (CError* err = find(master, "plugin.param-registry"))
      return err;
    if (CError* err = find(routing, "plugin.param-registry-io"))
      return err;
    if (CError* err = find(colors, "plugin.param-registry-uicolor"))
      return err;
    CAudioProcessDefBase* mainDef = nullptr;
    if (CError* err = root->findObjectChecked(mainDef, CString("shared::audio.modMain")))
      return ORV_ERROR(err);
    context.env = env;
    context.poolTable = &poolTable;
    context.collector = collector;
    return CAudioProcessDefBase::createProcess(mainDef, mainProcess, mainName, &context, 0, 0, poolTable.getRow(0),
                                               false, false, CAudioProcessDefBase::kRegisterTree);
  }

  // --- parameters by name relative to "plugin.modMain."

  CAudioParam* param(const std::string& key) {
    CAudioParam* p = collector->findParam(CString((kMain + key).c_str()));
    EXPECT_NE(p, nullptr) << key;
    return p;
  }
  double value(const std::string& key, int32_t group = 0) {
    CAudioParam* p = param(key);
    if (p == nullptr)
      return -12345.0;
    CAudioParam::CLock lock(p, nullptr);
    const CAudioParamStorage& s = p->getValues();
    if (group < s.getGroupCount() && s.getElementCount(group) > 0)
      return s.getGroup(group)[0];
    // A group that does not hold it reads the defaults row, as filters and
    // modules read it.
    const double* d = s.getDefaultElement(0);
    return d != nullptr ? *d : -12345.0;
  }
  std::string text(const std::string& key, int32_t group = 0) {
    CAudioParam* p = param(key);
    if (p == nullptr)
      return "?";
    CAudioParam::CLock lock(p, nullptr);
    return str(p->getString(group, 0));
  }
  // A write of element 0 of one group, under an undo record
  // that goes into the history when a label is given.
  void set(const std::string& key, double v, int32_t group = 0, const char* label = nullptr) {
    CAudioParam* p = param(key);
    if (p == nullptr)
      return;
    CAudioParamUndoData* record = label != nullptr ? new CAudioParamUndoData(CString(label), false, -1) : nullptr;
    CAudioParamChange c;
    c.group = group;
    c.count = 1;
    c.source = this;
    c.setFormat(p->getValues().getFormat());
    c.values = &v;
    c.items = &p->getValues().items;
    CAudioParamChangeContext context;
    context.undo = record;
    p->setValues(c, nullptr, context);
    if (record != nullptr)
      interfaceBase->addRecord(record);
  }
  void setText(const std::string& key, const std::string& t, int32_t group = 0) {
    if (CAudioParam* p = param(key))
      p->setString(group, 0, CString(t.c_str()), this, nullptr, CAudioParamChangeContext());
  }
  CAudioExtParam* ext(const std::string& name) {
    for (int32_t i = 0; i < extParams->getCount(); ++i)
      if (str(extParams->getEntry(i)->getExtName()) == name)
        return extParams->getEntry(i);
    ADD_FAILURE() << "no host parameter " << name;
    return nullptr;
  }

  // Every parameter's saved state and the names and history around them,
  // to tell whether anything changed.
  std::vector<std::string> snapshot(const std::vector<std::string>& fullNames) {
    return instanceSnapshot(collector, master, interfaceBase, fullNames);
  }

  // --- the host's state: the master's current preset as one "aprs" block

  Bytes presetRecord() {
    CWriteSeqBuffer out;
    EXPECT_EQ(takeMessage(master->acquirePreset(false, -1, -1, out)), "");
    CByteArray data;
    out.getData(data);
    return Bytes(data.data(), data.data() + data.length());
  }
  static Bytes block(const Bytes& record) {
    CByteArray content;
    content.assign(record.data(), int32_t(record.size()));
    CWriteSeqBuffer out;
    EXPECT_EQ(takeMessage(out.writeCompressedData(content, CAudioPreset::kBlockId)), "");
    CByteArray data;
    out.getData(data);
    return Bytes(data.data(), data.data() + data.length());
  }
  Bytes getState() { return block(presetRecord()); }
  // The first line of the error; "" on success.
  std::string setState(const Bytes& state) {
    CMemoryReader in(state.data(), int32_t(state.size()));
    CByteArray content;
    if (CError* err = in.readCompressedData(content, CAudioPreset::kBlockId))
      return takeMessage(err);
    CMemoryReader record(content.data(), content.length());
    return takeMessage(master->activatePreset(record, true, -1));
  }

  CObject* root = nullptr;
  CObject* plugin = nullptr;
  CAudioEnv* env = nullptr;
  CAudioParamCollector* collector = nullptr;
  CAudioInterfaceBase* interfaceBase = nullptr;
  CAudioExtParamList* extParams = nullptr;
  CAudioCCTable* ccTable = nullptr;
  CAudioParamRegistry* master = nullptr;
  CAudioParamRegistry* routing = nullptr;
  CAudioParamRegistry* colors = nullptr;
  CPagedTable poolTable;
  CAudioProcessContext context;
  const CString mainName{"plugin.modMain"};
  CAudioProcessBase* mainProcess = nullptr;

private:
  template <class T>
  CError* find(T*& out, const char* path) {
    if (CError* err = root->findObjectChecked(out, CString(path)))
      return ORV_ERROR(err);
    return nullptr;
  }
};

// The product's application with the per-user stores in a folder of the
// test's own.
class CPluginFixture : public ::testing::Test {
protected:
  void SetUp() override {
    stores.emplace("plugin");
    ASSERT_EQ(startProductApplication(), nullptr);
    startLines = capture.take();
  }
  void TearDown() override {
    instances.clear();
    stopProductApplication();
    stores.reset();
  }

  // A new instance, built whole; the test fails when any step fails or
  // anything is logged on the way.
  CPluginInstance& instance() {
    instances.push_back(std::make_unique<CPluginInstance>());
    CPluginInstance& made = *instances.back();
    capture.take();
    EXPECT_EQ(made.build(), std::vector<std::string>{});
    EXPECT_EQ(capture.take(), std::vector<std::string>{});
    return made;
  }

  // The full names of every parameter definition under "audio.modMain",
  // as instance names.
  static std::vector<std::string> definedParams() {
    std::vector<std::string> out;
    collectDefs(CObject::getSharedRoot()->findObject(CString("shared::audio.modMain")), out);
    return out;
  }

  test::CLogCapture capture;
  std::vector<std::string> startLines;
  std::optional<test::CScratchStores> stores;
  std::vector<std::unique_ptr<CPluginInstance>> instances;

private:
  static void collectDefs(const CObject* object, std::vector<std::string>& out) {
    if (object == nullptr)
      return;
    for (int32_t i = 0; i < object->getChildCount(); ++i) {
      const CObject* child = object->getChild(i);
      if (dynamic_cast<const CAudioParamDef*>(child) != nullptr) {
        const std::string full = str(child->getFullName());
        out.push_back("plugin" + full.substr(full.find('.')));
      }
      collectDefs(child, out);
    }
  }
};

} // namespace orv::test

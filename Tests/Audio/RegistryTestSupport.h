#pragma once

// An instance's parameter side built from a small data set: definitions
// under "audio.modMain", and a "plugin" object holding the environment, the
// collector, an undo history and the three registries of the product
// ("KTIO", the master "5k2w", "KTUS"). Parameters are made for every
// definition and bound as the shell binds them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioParamUndo.h"
#include "Audio/CAudioParamUndoData.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CAppData.h"
#include "Core/CAppDataLocal.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CObject.h"
#include "Core/CResourceRegistry.h"
#include "Core/CStringArray.h"
#include "Core/CUpdateListener.h"
#include "Core/CWriteSeqBuffer.h"
#include "Core/EmbeddedResourceRow.h"
#include "Support/CDataSetBuilder.h"
#include "Support/CScratchFolder.h"
#include "Support/TestCreators.h"
#include "Support/VizDefinitions.h"

namespace orv::test {

// Tag "test:def": a parameter definition described by attributes. "data"
// is "float" (default) or "string"; "flags" holds any of "storable",
// "persistent", "global"; "def" holds the default groups, ";" between
// groups and "," between elements.
class CRegistryTestDef : public CObject {
public:
  static CObject* create() { return new CRegistryTestDef(); }

  CError* init() override {
    if (CError* err = CObject::init())
      return ORV_ERROR(err, getFullName());
    const std::string data = narrow(getAttrString("data"));
    const std::string flags = narrow(getAttrString("flags"));
    CAudioParamFormat format;
    format.dataType = data == "string" ? CAudioParamFormat::kString : CAudioParamFormat::kFloat;
    info.fullName = getFullName();
    info.setFormat(format);
    info.isStorable = flags.find("storable") != std::string::npos;
    info.isPersistent = flags.find("persistent") != std::string::npos;
    info.isGlobal = info.isStorable || info.isPersistent || flags.find("global") != std::string::npos;
    info.defaultStorage.setFormat(format);
    std::vector<std::vector<double>> groups;
    const std::string def = narrow(getAttrString("def"));
    size_t at = 0;
    do {
      const size_t end = def.find(';', at);
      const std::string group = def.substr(at, end == std::string::npos ? std::string::npos : end - at);
      groups.emplace_back();
      size_t e = 0;
      do {
        const size_t stop = group.find(',', e);
        const std::string text = group.substr(e, stop == std::string::npos ? std::string::npos : stop - e);
        if (format.hasItems())
          groups.back().push_back(double(info.defaultStorage.items.addString(CString(text.c_str()))));
        else
          groups.back().push_back(std::atof(text.c_str()));
        e = stop == std::string::npos ? stop : stop + 1;
      } while (e != std::string::npos);
      at = end == std::string::npos ? end : end + 1;
    } while (at != std::string::npos);
    setGroups(info.defaultStorage, groups);
    return nullptr;
  }

  static CAudioParamInfo* lookup(CObject* definition) {
    auto* def = dynamic_cast<CRegistryTestDef*>(definition);
    return def != nullptr ? &def->info : nullptr;
  }

  CAudioParamInfo info;
};

// Tag "test:undo": the undo history with its collector from
// "param-collector", counting its change notifications.
class CRegistryTestUndo : public CAudioParamUndo {
public:
  static CObject* create() { return new CRegistryTestUndo(); }
  CError* init() override {
    if (CError* err = CAudioParamUndo::init())
      return ORV_ERROR(err, getFullName());
    CAudioParamCollector* found = nullptr;
    if (CError* err = findObjectByAttr(found, "param-collector", true))
      return ORV_ERROR(err, getFullName());
    setParamCollector(found);
    return nullptr;
  }
  void onUndoHistoryChanged() override { ++changed; }
  int32_t changed = 0;
};

// Hears a registry's bank and program changes.
class CRegistryWatch : public CUpdateListener {
public:
  void update(const CUpdateRecord* record) override { origins.push_back(record->origin); }
  std::vector<const void*> origins;
};

// A folder of its own under /tmp, removed with everything in it.
class CRegistryScratch : public CScratchFolder {
public:
  CRegistryScratch() : CScratchFolder("registry") {}
  void write(const std::string& name, const std::string& content) const {
    std::ofstream out(file(name), std::ios::binary);
    out << content;
  }
};

struct CTestDefRow {
  const char* key; // relative to "audio.modMain."
  const char* data;
  const char* flags;
  const char* def;
};

// The stored parameters of the factory bank, an interface parameter that no
// preset stores, and the colour parameters.
inline const std::vector<CTestDefRow>& productDefs() {
  static const std::vector<CTestDefRow> rows = {
      {"bypass-enable", "float", "persistent", "0"},
      {"groupsel", "float", "storable", "0"},
      {"instance-name", "string", "storable", ""},
      {"preset-name", "string", "storable", "Default"},
      {"ui-zoom", "float", "", "1"},
      {"io-params.channel-group-solo", "float", "storable", "0"},
      {"io-params.group-names", "string", "storable", "1,2"},
      {"io-params.grouping", "float", "storable", "0,0"},
      {"io-params.in-channel-names", "string", "storable", "L,R"},
      {"io-params.in-routing", "float", "storable", "1,2"},
      {"io-params.out-routing", "float", "storable", "1,2"},
      {"io-params.show-all-channels", "float", "storable", "0"},
      {"modTandemEcho.bpm", "float", "storable", "120"},
      {"modTandemEcho.delay", "float", "storable", "0.5"},
      {"modTandemEcho.drygain", "float", "storable", "1"},
      {"modTandemEcho.drymute", "float", "storable", "0"},
      {"modTandemEcho.feedback", "float", "storable", "0.5"},
      {"modTandemEcho.flt-drive", "float", "storable", "0"},
      {"modTandemEcho.flt-enable", "float", "storable", "0"},
      {"modTandemEcho.flt-freq", "float", "storable", "500"},
      {"modTandemEcho.flt-q", "float", "storable", "1"},
      {"modTandemEcho.flt-type", "float", "storable", "0"},
      {"modTandemEcho.gain", "float", "storable", "1"},
      {"modTandemEcho.mult-den", "float", "storable", "1"},
      {"modTandemEcho.mult-num", "float", "storable", "1"},
      {"modTandemEcho.panning", "float", "storable", "0"},
      {"modTandemEcho.period", "float", "storable", "0.5"},
      {"modTandemEcho.trem-depth", "float", "storable", "0"},
      {"modTandemEcho.trem-enable", "float", "storable", "0"},
      {"modTandemEcho.trem-period", "float", "storable", "0.5"},
      {"modTandemEcho.trem-pos", "float", "storable", "0"},
      {"modTandemEcho.use-host-bpm", "float", "storable", "1"},
      {"modTandemEcho.wetgain", "float", "storable", "1"},
      {"uicolor-params.mode-name", "string", "global", "Gray"},
      {"uicolor-params.palette", "float", "global", "0"},
  };
  return rows;
}

struct CRegistrySetUp {
  std::string file = "FactoryROM.cbf";
  // "interface-base" is the real interface base ("audio:interface-base")
  // with its base connector "interface-base-connector".
  bool interfaceBase = false;
};

class CRegistryFixture : public ::testing::Test {
protected:
  static constexpr const char* kPrefix = "plugin.modMain.";

  void SetUp() override {
    CCreatorRegistry::instance().clear();
    ASSERT_TRUE(registerTestCreators());
    for (auto [tag, create] : {std::pair{"test:def", &CRegistryTestDef::create},
                               std::pair{"test:undo", &CRegistryTestUndo::create}}) {
      CClassInfo* info = CObject::newClassInfo();
      CObject::registerEvents(info);
      ASSERT_EQ(CObject::registerCreator(CString(tag), create, info), nullptr);
    }
    CResourceRegistry::registerTable(EmbeddedResourceTable);
    CAudioParam::setDefinitionInfoLookup(&CRegistryTestDef::lookup);
    previousConfig = getenv("XDG_CONFIG_HOME") ? std::optional<std::string>(getenv("XDG_CONFIG_HOME")) : std::nullopt;
    setenv("XDG_CONFIG_HOME", scratch.path.c_str(), 1);
    CAppDataLocal::instance().setModuleFolder(CString((scratch.path + "/module/").c_str()));
  }

  void TearDown() override {
    if (root != nullptr) {
      CObject::setSharedRoot(nullptr);
      root->destroy();
      root = nullptr;
    }
    storeDefaultPreset({});
    CAppDataLocal::instance().setModuleFolder(CString());
    if (previousConfig)
      setenv("XDG_CONFIG_HOME", previousConfig->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    CAudioParam::setDefinitionInfoLookup(nullptr);
    CResourceRegistry::clear();
    CCreatorRegistry::instance().clear();
  }

  // The registry's element; extra attributes come last.
  static std::string registryNode(CDataSetBuilder& b, const std::string& name, CDataSetBuilder::Attrs attrs) {
    CDataSetBuilder::Attrs all = {{"def-name-remap", "plugin=audio"},
                                  {"param-collector", "^param-collector"},
                                  {"param-undo", "^interface-base"},
                                  {"group-names-param", "plugin.modMain.io-params.group-names"}};
    for (auto& a : attrs) {
      bool replaced = false;
      for (auto& existing : all)
        if (existing.first == a.first) {
          existing.second = a.second;
          replaced = true;
        }
      if (!replaced)
        all.push_back(a);
    }
    return b.child("audio:param-registry", name, b.element(all));
  }

  // The data set of definitions and one instance.
  std::string dataSet(const CRegistrySetUp& setUp) {
    CDataSetBuilder b;
    std::vector<std::string> mainDefs, ioDefs, echoDefs, colorDefs;
    for (const CTestDefRow& row : productDefs()) {
      const std::string key = row.key;
      const size_t dot = key.find('.');
      const std::string leaf = dot == std::string::npos ? key : key.substr(dot + 1);
      const std::string node =
          b.child("test:def", leaf, b.element({{"data", row.data}, {"flags", row.flags}, {"def", row.def}}));
      const std::string group = dot == std::string::npos ? "" : key.substr(0, dot);
      (group.empty() ? mainDefs : group == "io-params" ? ioDefs : group == "modTandemEcho" ? echoDefs : colorDefs)
          .push_back(node);
    }
    mainDefs.push_back(b.child("core:object", "io-params", b.element({}, ioDefs)));
    mainDefs.push_back(b.child("core:object", "modTandemEcho", b.element({}, echoDefs)));
    mainDefs.push_back(b.child("core:object", "uicolor-params", b.element({}, colorDefs)));
    std::vector<std::string> audioChildren = vizDefinitionNodes(b);
    audioChildren.push_back(b.child("core:object", "modMain", b.element({}, mainDefs)));
    const std::string audio = b.child("core:object", "audio", b.element({}, audioChildren));

    CDataSetBuilder::Attrs io = {{"id", "KTIO"}, {"hierarchy", "plugin.modMain.io-params"},
                                 {"preset-naming", "Routing preset"}};
    const CDataSetBuilder::Attrs history = {{"undo-count-max", "32"}, {"param-collector", "^param-collector"}};
    CDataSetBuilder::Attrs baseAttrs = history;
    baseAttrs.push_back({"base-connector", "^interface-base-connector"});
    baseAttrs.push_back({"viz-collector", "^viz-collector"});
    std::vector<std::string> children = {
        b.child("audio:audio-env", "audio-env", b.element({})),
        b.child("audio:param-collector", "param-collector", b.element({{"env", "^audio-env"}})),
        b.child("audio:viz-collector", "viz-collector",
                b.element({{"env", "^audio-env"}, {"param-collector", "^param-collector"}}))};
    if (setUp.interfaceBase) {
      children.push_back(
          b.child("other:param-interface-base-connector-uni", "interface-base-connector", b.element({})));
      children.push_back(b.child("audio:interface-base", "interface-base", b.element(baseAttrs)));
    } else {
      children.push_back(b.child("test:undo", "interface-base", b.element(history)));
    }
    children.push_back(registryNode(b, "param-registry-io", io));
    children.push_back(registryNode(b, "param-registry",
                                    {{"id", "5k2w"},
                                     {"hierarchy", "plugin.modMain"},
                                     {"is-master", "true"},
                                     {"file", setUp.file},
                                     {"preset-name-param", "plugin.modMain.preset-name"},
                                     {"preset-naming", "Master preset"}}));
    children.push_back(registryNode(b, "param-registry-uicolor",
                                    {{"id", "KTUS"},
                                     {"hierarchy", "plugin.modMain.uicolor-params"},
                                     {"is-global-param-storable", "true"},
                                     {"preset-name-param", "plugin.modMain.uicolor-params.mode-name"},
                                     {"preset-naming", "UI color preset"}}));
    const std::string plugin = b.child("core:object", "plugin", b.element({}, children));
    return b.finish(b.element({}, {audio, plugin}));
  }

  // Loads the data set into a new root; null on success.
  CError* load(const CRegistrySetUp& setUp = {}) {
    bytes = dataSet(setUp);
    root = CObject::create();
    root->initRoot(nullptr);
    CObject::setSharedRoot(root);
    CMemoryReaderStatic reader(bytes.data(), int32_t(bytes.size()));
    CError* err = root->loadDataSet(reader, true);
    collector = dynamic_cast<CAudioParamCollector*>(root->findObject(CString("plugin.param-collector")));
    undo = dynamic_cast<CRegistryTestUndo*>(root->findObject(CString("plugin.interface-base")));
    history = dynamic_cast<CAudioParamUndo*>(root->findObject(CString("plugin.interface-base")));
    master = dynamic_cast<CAudioParamRegistry*>(root->findObject(CString("plugin.param-registry")));
    io = dynamic_cast<CAudioParamRegistry*>(root->findObject(CString("plugin.param-registry-io")));
    color = dynamic_cast<CAudioParamRegistry*>(root->findObject(CString("plugin.param-registry-uicolor")));
    return err;
  }

  // Loads, makes a parameter per definition and binds them all.
  void start(const CRegistrySetUp& setUp = {}) {
    ASSERT_EQ(takeMessage(load(setUp)), "");
    ASSERT_NE(collector, nullptr);
    ASSERT_NE(master, nullptr);
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(setUp.interfaceBase || undo != nullptr);
    for (const CTestDefRow& row : productDefs())
      collector->getParam(CString((std::string(kPrefix) + row.key).c_str()));
    collector->bindAll();
    if (undo != nullptr)
      undo->changed = 0;
  }

  CAudioParam* param(const std::string& key) {
    CAudioParam* p = collector->findParam(CString((kPrefix + key).c_str()));
    EXPECT_NE(p, nullptr) << key;
    return p;
  }
  // The groups of a numeric parameter.
  std::vector<std::vector<double>> groups(const std::string& key) { return groupsOf(param(key)->getValues()); }
  std::string text(const std::string& key, int32_t group = 0) {
    CAudioParam* p = param(key);
    CAudioParam::CLock lock(p, nullptr);
    return narrow(p->getString(group, 0));
  }

  // Writes group 0 of a numeric parameter under a new undo record, which
  // goes into the history.
  void edit(const std::string& key, double value, const char* label = "Edit") {
    auto* record = new CAudioParamUndoData(CString(label), false, -1);
    CAudioParam* p = param(key);
    CAudioParamChange c;
    c.group = 0;
    c.count = 1;
    c.truncate = true;
    c.setFormat(p->getValues().getFormat());
    c.values = &value;
    c.items = &p->getValues().items;
    CAudioParamChangeContext context;
    context.undo = record;
    p->setValues(c, nullptr, context);
    history->addRecord(record);
  }

  std::vector<std::string> labels(int32_t* position = nullptr) {
    CStringArray texts;
    int32_t pos = -1;
    history->startHistory(texts, pos);
    if (position != nullptr)
      *position = pos;
    std::vector<std::string> out;
    for (int32_t i = 0; i < texts.count(); ++i)
      out.push_back(narrow(*texts[i]));
    return out;
  }

  static std::vector<std::string> names(const CAudioPresetBank* bank) {
    std::vector<std::string> out;
    if (bank != nullptr)
      for (const CAudioPreset* p : bank->presets)
        out.push_back(narrow(p->name));
    return out;
  }

  // Every parameter's saved state, by key of the master registry.
  std::vector<std::pair<std::string, Bytes>> liveState() {
    std::vector<std::pair<std::string, Bytes>> out;
    for (const CTestDefRow& row : productDefs()) {
      CByteArray blob;
      param(row.key)->saveValues(blob, nullptr, -1);
      out.emplace_back(row.key, Bytes(blob.data(), blob.data() + blob.length()));
    }
    return out;
  }

  // The keys whose saved state differs from before.
  std::vector<std::string> changedSince(const std::vector<std::pair<std::string, Bytes>>& before) {
    const auto now = liveState();
    std::vector<std::string> out;
    for (size_t i = 0; i < now.size(); ++i)
      if (i >= before.size() || now[i] != before[i])
        out.push_back(now[i].first);
    return out;
  }

  // A preset record's bytes.
  static Bytes presetBytes(const CAudioPreset& preset) { return saveBytes(preset); }

  // "default-preset" in the local store; empty bytes remove it.
  static void storeDefaultPreset(const Bytes& record) {
    CByteArray data;
    if (!record.empty())
      data.assign(record.data(), int32_t(record.size()));
    EXPECT_EQ(takeMessage(CAppDataLocal::instance().save(CString("default-preset"), data, nullptr,
                                                         CAppData::kPresetBlockId)),
              "");
  }

  CRegistryScratch scratch;
  std::optional<std::string> previousConfig;
  std::string bytes;
  CObject* root = nullptr;
  CAudioParamCollector* collector = nullptr;
  CRegistryTestUndo* undo = nullptr;
  // The undo history: undo, or the interface base.
  CAudioParamUndo* history = nullptr;
  CAudioParamRegistry* master = nullptr;
  CAudioParamRegistry* io = nullptr;
  CAudioParamRegistry* color = nullptr;
};

} // namespace orv::test

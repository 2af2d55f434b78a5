#pragma once

// A plug-in instance's parameter-interface side and editors on it, built
// the way data sets build them: "plugin" (environment, collectors, base
// connector, interface base) and, under an event bridge, one object per
// editor holding its client connector and client. Messages are decoded into
// plain values; the host's gestures land in a recording data provider.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioInterfaceDataProvider.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeBuffer.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamTestSupport.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/Converters/CAudioParamConverterEnum.h"
#include "Audio/CParamInterfaceBaseConnectorUni.h"
#include "Audio/CParamInterfaceClient.h"
#include "Audio/CParamInterfaceClientConnectorUni.h"
#include "Audio/CParamInterfaceMessage.h"
#include "Audio/CParamInterfaceParamListener.h"
#include "Core/CAttrMap.h"
#include "Core/CByteArray.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Core/CTimerQueued.h"
#include "Platform/CMainLoop.h"
#include "Support/MakeChild.h"
#include "Support/TestText.h"
#include "Support/VizDefinitions.h"
#include "UI/CStdEventBridge.h"

namespace orv::test {

// Reads past an information record of float data without resolving its
// converters (the test informations name none).
inline CError* skipInfoRecord(CInputStream& in) {
  int32_t v = 0;
  CString text;
  double d = 0;
  auto i32 = [&](int32_t& out) { return in.read(&out, 4); };
  CError* e = i32(v);
  for (int32_t i = 0; e == nullptr && i < 3; ++i)
    e = i32(v);
  for (int32_t i = 0; e == nullptr && i < 3; ++i)
    e = in.readString(text);
  int32_t esize = 0;
  if (e == nullptr)
    e = i32(esize);
  for (int32_t i = 0; e == nullptr && i < 3; ++i)
    e = i32(v);
  for (int32_t c = 0; e == nullptr && c < esize; ++c) {
    e = in.readString(text);
    if (e == nullptr)
      e = in.read(&d, 8);
    if (e == nullptr)
      e = in.read(&d, 8);
  }
  int32_t n = 0;
  if (e == nullptr)
    e = i32(n);
  for (int32_t i = 0; e == nullptr && i < 2 * n; ++i)
    e = in.readString(text);
  if (e == nullptr)
    e = i32(n);
  for (int32_t i = 0; e == nullptr && i < n; ++i) {
    e = in.read(&d, 8);
    if (e == nullptr)
      e = in.readString(text);
  }
  int32_t header[4] = {0, 0, 0, 0};
  if (e == nullptr)
    e = in.read(header, 16);
  for (int32_t g = 0; e == nullptr && g < header[3]; ++g) {
    e = i32(n);
    for (int64_t k = 0; e == nullptr && k < int64_t(n) * header[1]; ++k)
      e = in.read(&d, 8);
  }
  return e;
}

// One message taken from a queue, read field by field.
class CMessageView {
public:
  explicit CMessageView(const CByteArray& block)
    : bytes(block.data(), block.data() + block.length()), reader(bytes.data(), int32_t(bytes.size())) {
    name = readString();
  }
  int32_t readInt() {
    int32_t v = 0;
    EXPECT_EQ(takeMessage(reader.read(&v, 4)), "") << name;
    return v;
  }
  std::string readString() {
    CString s;
    EXPECT_EQ(takeMessage(reader.readString(s)), "") << name;
    return str(s);
  }
  // A change record: group, start, count and the doubles.
  struct CChangeSeen {
    int32_t group = -1, start = -1, count = -1;
    std::vector<double> values;
  };
  CChangeSeen readChange() {
    CAudioParamChangeBuffer buffer;
    CAudioParamChange c;
    EXPECT_EQ(takeMessage(c.load(reader, buffer, nullptr)), "") << name;
    CChangeSeen seen{c.group, c.start, c.count, {}};
    if (c.values != nullptr)
      seen.values.assign(c.values, c.values + int64_t(c.count) * c.elementSize);
    return seen;
  }
  void skipInfo() { EXPECT_EQ(takeMessage(skipInfoRecord(reader)), "") << name; }
  int64_t left() {
    int64_t pos = 0, size = 0;
    EXPECT_EQ(takeMessage(reader.getPosition(&pos)), "");
    EXPECT_EQ(takeMessage(reader.getSize(&size)), "");
    return size - pos;
  }

  std::vector<uint8_t> bytes;
  CMemoryReader reader;
  std::string name;
};

// A message as an editor would send it.
class CMessageBytes {
public:
  explicit CMessageBytes(const char* name) : message(name) {}
  CMessageBytes& i32(int32_t v) {
    message.addInt(v);
    return *this;
  }
  CMessageBytes& text(const char* s) {
    message.addString(CString(s));
    return *this;
  }
  CMessageBytes& change(const CAudioParamChange& c) {
    message.addRecord(c);
    return *this;
  }
  CByteArray take() {
    CByteArray block;
    message.take(block);
    return block;
  }
  CParamInterfaceMessage message;
};

// The host side of gestures: "begin p g e" and "end p g e" in call order.
class CRecordingProvider : public CAudioInterfaceDataProvider {
public:
  int32_t getIntChannelCount() override { return 2; }
  int32_t getGroupCount() override { return 8; }
  int32_t getInChannelCount() override { return 2; }
  int32_t getOutChannelCount() override { return 2; }
  int32_t getSidechainChannelCount() override { return 0; }
  double getSampleRate() override { return 48000.0; }
  void beginParamEdit(CAudioParam* param, int32_t group, int32_t element) override {
    calls.push_back("begin " + name(param) + " " + std::to_string(group) + " " + std::to_string(element));
  }
  void endParamEdit(CAudioParam* param, int32_t group, int32_t element) override {
    calls.push_back("end " + name(param) + " " + std::to_string(group) + " " + std::to_string(element));
  }
  void importChannelLabels() override {}
  static std::string name(CAudioParam* p) { return p != nullptr ? str(p->getName()) : "?"; }
  std::vector<std::string> calls;
};

// An editor object: what it heard, as "info", "info-none" and change records.
class CRecordingParamListener : public CParamInterfaceParamListener {
public:
  CError* onParamInfo(CInputStream& in) override {
    int32_t has = 0;
    if (CError* error = in.read(&has, 4))
      return ORV_ERROR(error);
    if (has != 0)
      if (CError* error = skipInfoRecord(in))
        return ORV_ERROR(error);
    events.push_back(has != 0 ? "info" : "info-none");
    return nullptr;
  }
  void onParamValue(const CAudioParamChange& change) override {
    CMessageView::CChangeSeen seen{change.group, change.start, change.count, {}};
    if (change.values != nullptr)
      seen.values.assign(change.values, change.values + int64_t(change.count) * change.elementSize);
    values.push_back(seen);
    events.push_back("value " + std::to_string(change.group));
  }
  std::vector<std::string> events;
  std::vector<CMessageView::CChangeSeen> values;
};

// A client that also runs "probe" messages (one int32) and counts
// "undo-history-changed".
class CProbeClient : public CParamInterfaceClient {
public:
  static CObject* create() { return new CProbeClient(); }
  static void registerEvents(CClassInfo* info) {
    CParamInterfaceClient::registerEvents(info);
    ORV_BIND_EVENT(info, "probe", CProbeClient, onProbe);
    ORV_BIND_EVENT(info, "on-history", CProbeClient, onHistory);
  }
  CError* init() override {
    if (CError* error = CParamInterfaceClient::init())
      return ORV_ERROR(error);
    listenObject(getFullName(), CString("undo-history-changed"), CString("on-history"));
    return nullptr;
  }
  CError* onProbe() {
    int32_t v = 0;
    if (CError* error = getMessageReader().read(&v, 4))
      return ORV_ERROR(error);
    probes.push_back(v);
    return nullptr;
  }
  CError* onHistory() {
    ++historyChanges;
    return nullptr;
  }
  std::vector<int32_t> probes;
  int32_t historyChanges = 0;
};

inline CByteArray probeBlock(int32_t value) {
  CParamInterfaceMessage m("probe");
  m.addInt(value);
  CByteArray block;
  m.take(block);
  return block;
}

// Runs one editor message on the connector's base; every line of its error.
inline std::string runOnBase(CParamInterfaceBaseConnector& connector, const CByteArray& block) {
  CString text;
  CError::takeText(connector.processClientData(block.data(), block.length()), text, true);
  return str(text);
}

// What the channel has queued, after the base turned its marks into
// messages (what a poll sees).
inline std::vector<CMessageView> drainChannel(CParamInterfaceBaseConnector& connector, int32_t channel) {
  connector.flushClientUpdates(channel);
  std::vector<CMessageView> out;
  CByteArray block;
  while (connector.popClientData(channel, block))
    out.emplace_back(block);
  return out;
}

class CParamInterfaceFixture : public ::testing::Test {
protected:
  struct CEditor {
    CObject* holder = nullptr;
    CParamInterfaceClientConnectorUni* connector = nullptr;
    CProbeClient* client = nullptr;
  };

  void SetUp() override {
    CCreatorRegistry::instance().clear();
    loop.reset();
    registerTag("audio:audio-env", &CAudioEnv::create, &CAudioEnv::registerEvents);
    registerTag("audio:param-collector", &CAudioParamCollector::create, &CAudioParamCollector::registerEvents);
    registerTag("other:param-interface-base-connector-uni", &CParamInterfaceBaseConnectorUni::create,
                &CParamInterfaceBaseConnectorUni::registerEvents);
    registerTag("audio:interface-base", &CAudioInterfaceBase::create, &CAudioInterfaceBase::registerEvents);
    registerTag("audio:viz-collector", &CAudioVizCollector::create, &CAudioVizCollector::registerEvents);
    registerTag("audio:cvt-enum", &CAudioParamConverterEnum::create, &CAudioParamConverterEnum::registerEvents);
    registerTag("audio:param", &CAudioParamDef::create, &CAudioParamDef::registerEvents);
    registerTag("other:param-interface-client-connector-uni", &CParamInterfaceClientConnectorUni::create,
                &CParamInterfaceClientConnectorUni::registerEvents);
    registerTag("test:client", &CProbeClient::create, &CProbeClient::registerEvents);
    registerTag("core:timer", &CTimerQueued::create, &CTimerQueued::registerEvents);
    registerTag("ui:ui-event-bridge", &CStdEventBridge::create, &CStdEventBridge::registerEvents);
    root = CObject::create();
    root->initRoot(new CObjectEventHost());
    // Without a shared root, initialised objects become read-only.
    CObject::setSharedRoot(root);
    EXPECT_EQ(takeMessage(addVizDefinitions(root)), "");
    plugin = make(root, "core:object", "plugin", {});
    make(plugin, "audio:audio-env", "audio-env", {});
    collector = static_cast<CAudioParamCollector*>(
        make(plugin, "audio:param-collector", "param-collector", {{"env", "^audio-env"}}));
    vizCollector = static_cast<CAudioVizCollector*>(make(plugin, "audio:viz-collector", "viz-collector",
                                                         {{"env", "^audio-env"}, {"param-collector", "^param-collector"}}));
    connector = static_cast<CParamInterfaceBaseConnectorUni*>(
        make(plugin, "other:param-interface-base-connector-uni", "interface-base-connector", {}));
    base = static_cast<CAudioInterfaceBase*>(make(plugin, "audio:interface-base", "interface-base",
                                                  {{"base-connector", "^interface-base-connector"},
                                                   {"param-collector", "^param-collector"},
                                                   {"undo-count-max", "32"},
                                                   {"viz-collector", "^viz-collector"}}));
    base->setDataProvider(&provider);
    ui = make(root, "ui:ui-event-bridge", "ui", {});
  }
  void TearDown() override {
    CObject::setSharedRoot(nullptr);
    if (root != nullptr)
      root->destroy();
    infos.clear();
    loop.reset();
    CCreatorRegistry::instance().clear();
  }

  static void registerTag(const char* tag, CObject::CreateFunction create, void (*events)(CClassInfo*)) {
    CClassInfo* info = CObject::newClassInfo();
    events(info);
    ASSERT_EQ(CObject::registerCreator(CString(tag), create, info), nullptr);
  }
  // A child made as a data set makes it: attributes, then its lifecycle.
  CObject* make(CObject* parent, const char* tag, const char* name, const AttrList& attrs) {
    CObject* child = nullptr;
    EXPECT_EQ(takeMessage(createChild(parent, tag, name, attrs, child)), "");
    return child;
  }
  // An editor: a holder under the bridge with its connector and client.
  CEditor openEditor(const char* name, const char* fps = "40") {
    CEditor e;
    e.holder = make(ui, "core:object", name, {});
    e.connector = static_cast<CParamInterfaceClientConnectorUni*>(
        make(e.holder, "other:param-interface-client-connector-uni", "interface-client-connector",
             {{"timer-tag", "core:timer"}, {"base-connector", "plugin.interface-base-connector"}, {"fps", fps}}));
    e.client = static_cast<CProbeClient*>(
        make(e.holder, "test:client", "interface-client", {{"client-connector", "^interface-client-connector"}}));
    return e;
  }
  void closeEditor(CEditor& e) {
    e.holder->destroy();
    e = CEditor();
  }

  // A parameter of the collector with an information of that format and
  // default groups.
  CAudioParam* param(const char* fullName, const CAudioParamFormat& format, const Groups& defaults) {
    infos.push_back(makeInfo(fullName, format, defaults));
    CAudioParam* p = collector->getParam(CString(fullName));
    p->setInfo(infos.back().get(), nullptr, CAudioParamChangeContext());
    return p;
  }
  std::string run(CByteArray block) { return runOnBase(*connector, block); }
  std::vector<CMessageView> drain(int32_t channel) { return drainChannel(*connector, channel); }
  static std::vector<std::string> names(const std::vector<CMessageView>& messages) {
    std::vector<std::string> out;
    for (const CMessageView& m : messages)
      out.push_back(m.name);
    return out;
  }

  plat::CMainLoop& loop = plat::CMainLoop::instance();
  CObject* root = nullptr;
  CObject* plugin = nullptr;
  CObject* ui = nullptr;
  CAudioParamCollector* collector = nullptr;
  CAudioVizCollector* vizCollector = nullptr;
  CParamInterfaceBaseConnectorUni* connector = nullptr;
  CAudioInterfaceBase* base = nullptr;
  CRecordingProvider provider;
  std::vector<std::unique_ptr<CAudioParamInfo>> infos;
};

} // namespace orv::test

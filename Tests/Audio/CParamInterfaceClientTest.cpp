#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioParamUndoHistory.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CParamInterfaceRegistryListener.h"
#include "Audio/ParamInterfaceTestSupport.h"
#include "Support/CLogCapture.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

class CConnectedProbe : public CParamInterfaceRegistryListener {
public:
  void onRegistryConnected() override { ++connected; }
  int32_t connected = 0;
};

// What an editor's preset list hears, one line per call.
class CRegistryRecorder : public CParamInterfaceRegistryListener {
public:
  void onRegistryConnected() override { heard.push_back("connected"); }
  void onRegistryUpdate(bool factoryBank, const CString& registryId, const CStringArray& names,
                        int32_t current) override {
    heard.push_back(std::string(factoryBank ? "factory " : "session ") + str(registryId) + " " +
                    std::to_string(names.count()) + " " + std::to_string(current));
  }
  CError* onPresetData(int32_t requestId, const CAudioPreset& preset) override {
    heard.push_back("preset " + std::to_string(requestId) + " " + str(preset.name));
    return nullptr;
  }
  CError* onBankData(int32_t requestId, const CAudioPresetBank& bank) override {
    heard.push_back("bank " + std::to_string(requestId) + " " + str(bank.name));
    return nullptr;
  }
  CError* onRequestFailed(int32_t requestId, bool isPreset, const CString& reason) override {
    heard.push_back(std::string(isPreset ? "no preset " : "no bank ") + std::to_string(requestId) + " " +
                    str(reason));
    return nullptr;
  }
  std::vector<std::string> heard;
};

class CParamInterfaceClientTest : public CParamInterfaceFixture {
protected:
  // A registry other than the master, as the data set makes "param-registry-io".
  void addRoutingRegistry() {
    registerTag("audio:param-registry", &CAudioParamRegistry::create, &CAudioParamRegistry::registerEvents);
    make(plugin, "audio:param-registry", "param-registry-io",
         {{"id", "KTIO"},
          {"hierarchy", "plugin.io"},
          {"param-collector", "^param-collector"},
          {"param-undo", "^interface-base"},
          {"preset-naming", "Routing preset"}});
    param("plugin.io.routing", floatFormat(), {{1.0}});
    collector->bindAll();
  }
  void tick() {
    loop.advance(25);
    loop.runPending();
  }
  static std::vector<std::string> texts(const CStringArray& a) {
    std::vector<std::string> out;
    for (const CString* s : a)
      out.push_back(str(*s));
    return out;
  }
};

TEST_F(CParamInterfaceClientTest, IdsCarryTheChannelAndAnswersComeBackToIt) {
  param("plugin.gain", floatFormat(), {{0.5}});
  CEditor first = openEditor("ed0");
  CEditor second = openEditor("ed1");
  CRecordingParamListener a, b;
  CConnectedProbe registry;
  struct Case {
    CEditor* editor;
    CRecordingParamListener* listener;
    int32_t id;
  };
  const Case cases[] = {{&first, &a, 1}, {&second, &b, 65537}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.editor->client->addParamListener(CString("plugin.gain"), c.listener), c.id);
    EXPECT_EQ(c.editor->client->createUndoData(CString("Edit"), false, 0), c.id);
    int32_t registryId = 0;
    c.editor->client->addRegistryListener(CString("plugin.param-registry"), &registry, registryId);
    EXPECT_EQ(registryId, c.id);
  }
  EXPECT_EQ(second.client->createUndoData(CString("Edit"), false, 0), 65538);
  EXPECT_EQ(registry.connected, 2);
  tick();
  EXPECT_THAT(a.events, ElementsAre("info", "value 9999", "value 0"));
  EXPECT_THAT(b.events, ElementsAre("info", "value 9999", "value 0"));
}

TEST_F(CParamInterfaceClientTest, TwoBridgesOnOneParameterGetTwoStreams) {
  CAudioParam* p = param("plugin.gain", floatFormat(), {{0.5}, {0.5}});
  CEditor editor = openEditor("ed0");
  CRecordingParamListener a, b;
  const int32_t ida = editor.client->addParamListener(CString("plugin.gain"), &a);
  const int32_t idb = editor.client->addParamListener(CString("plugin.gain"), &b);
  EXPECT_NE(ida, idb);
  tick();
  a.values.clear();
  b.values.clear();
  const std::vector<double> v{0.75};
  editor.client->changeParam(ida, change(1, 0, v, true, floatFormat()), -1);
  tick();
  for (CRecordingParamListener* l : {&a, &b}) {
    ASSERT_EQ(l->values.size(), 1u);
    EXPECT_EQ(l->values[0].group, 1);
    EXPECT_EQ(l->values[0].values, v);
  }
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{0.5}, {0.75}}));

  // Removing one stream leaves the other; an id never entered sends nothing.
  editor.client->removeParamListener(ida);
  editor.client->removeParamListener(12345);
  EXPECT_EQ(base->getParamListeners().count(), 1);
  p->setValue(0, nullptr, nullptr, 0.25);
  tick();
  EXPECT_EQ(a.values.size(), 1u);
  EXPECT_EQ(b.values.size(), 2u);
}

TEST_F(CParamInterfaceClientTest, TheUndoHistoryArrivesWholeAndIsAnnouncedOnce) {
  CEditor editor = openEditor("ed0");
  tick();
  EXPECT_THAT(texts(editor.client->getUndoHistory()), ElementsAre("Undo history start"));
  const int32_t before = editor.client->historyChanges;
  CParamInterfaceMessage m("update-undo-history");
  m.addInt(2).addInt(3).addString(CString("Undo history start")).addString(CString("A")).addString(CString("B"));
  CByteArray block;
  m.take(block);
  connector->sendToClient(0, block);
  tick();
  EXPECT_EQ(editor.client->historyChanges, before + 1);
  EXPECT_THAT(texts(editor.client->getUndoHistory()), ElementsAre("Undo history start", "A", "B"));
  EXPECT_EQ(editor.client->getUndoHistoryPos(), 2);

  // A history cut short keeps what was read and fails the batch.
  CParamInterfaceMessage shortOne("update-undo-history");
  shortOne.addInt(1).addInt(3).addString(CString("Undo history start"));
  shortOne.take(block);
  connector->sendToClient(0, block);
  CLogCapture log;
  tick();
  EXPECT_THAT(log.text(), HasSubstr("Premature end"));
  EXPECT_EQ(editor.client->getUndoHistoryPos(), 1);
  EXPECT_THAT(texts(editor.client->getUndoHistory()), ElementsAre("Undo history start"));
}

TEST_F(CParamInterfaceClientTest, AnEditEndToEndMovesTheHostAndTheHistory) {
  CAudioParam* p = param("plugin.gain", floatFormat(), {{0.5}});
  CEditor editor = openEditor("ed0");
  CRecordingParamListener l;
  const int32_t id = editor.client->addParamListener(CString("plugin.gain"), &l);
  const int32_t undo = editor.client->createUndoData(CString("Gain"), false, 0);
  const std::vector<double> v{0.9};
  editor.client->changeParam(id, change(0, 0, v, true, floatFormat()), undo);
  editor.client->submitUndoData(undo, CString());
  EXPECT_THAT(provider.calls, ElementsAre("begin plugin.gain 0 0", "end plugin.gain 0 0"));
  tick();
  EXPECT_THAT(texts(editor.client->getUndoHistory()), ElementsAre("Undo history start", "Gain"));
  EXPECT_EQ(editor.client->getUndoHistoryPos(), 1);
  editor.client->setUndoHistoryPos(editor.client->getUndoHistoryPos() - 1);
  EXPECT_EQ(p->getValues().getGroup(0)[0], 0.5);
  tick();
  EXPECT_EQ(editor.client->getUndoHistoryPos(), 0);
  EXPECT_EQ(l.values.back().values, std::vector<double>{0.5});
}

TEST_F(CParamInterfaceClientTest, AfterDeinitQueuedMessagesFailAndAreDropped) {
  param("plugin.gain", floatFormat(), {{0.5}});
  CEditor editor = openEditor("ed0");
  CRecordingParamListener l;
  editor.client->addParamListener(CString("plugin.gain"), &l);
  tick();
  EXPECT_EQ(base->getParamListeners().count(), 1);
  editor.client->destroy();
  // The audio side heard the unlisten.
  EXPECT_EQ(base->getParamListeners().count(), 0);
  CByteArray a = probeBlock(1);
  CByteArray b = probeBlock(2);
  connector->sendToClient(0, a);
  connector->sendToClient(0, b);
  CLogCapture log;
  tick();
  EXPECT_THAT(log.text(), HasSubstr("No client object defined."));
  EXPECT_EQ(connector->getQueuedCount(0), 0);
  EXPECT_EQ(editor.connector->getPendingCount(), 0);
}

TEST_F(CParamInterfaceClientTest, AnswersForIdsNoLongerEnteredAreIgnored) {
  openEditor("ed0");
  tick();
  CLogCapture log;
  for (const char* name : {"update-param-info", "update-param", "update-registry", "registry-data"}) {
    SCOPED_TRACE(name);
    CParamInterfaceMessage m(name);
    m.addInt(999).addInt(0).addInt(0);
    CByteArray block;
    m.take(block);
    connector->sendToClient(0, block);
  }
  tick();
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(CParamInterfaceClientTest, RegistryAnswersReachTheListenerThatAsked) {
  addRoutingRegistry();
  CEditor editor = openEditor("ed0");
  CRegistryRecorder recorder;
  int32_t id = 0;
  editor.client->addRegistryListener(CString("plugin.param-registry-io"), &recorder, id);
  tick();
  EXPECT_THAT(recorder.heard, ElementsAre("connected", "session KTIO 0 -1"));
  recorder.heard.clear();

  CAudioPreset mine;
  mine.name = "KTIO:Mine";
  CAudioPreset foreign;
  foreign.name = "5k2w:Mine";
  EXPECT_TRUE(editor.client->activatePreset(id, -1, mine));
  EXPECT_FALSE(editor.client->activatePreset(id, -1, foreign));
  // A failed request reaches the listener as a failure, and the batch goes on.
  CLogCapture log;
  editor.client->requestBank(id, 3, false);
  editor.client->requestPreset(id, 4, false, -1, -1);
  tick();
  EXPECT_THAT(recorder.heard, ElementsAre("no bank 3 Acquiring bank in a non-master registry is an error.",
                                          "preset 4 KTIO:"));
  EXPECT_THAT(log.text(), HasSubstr("non-master"));

  // A record cut short is still the reader's error.
  recorder.heard.clear();
  CParamInterfaceMessage cut("registry-data");
  cut.addInt(id).addInt(5).addInt(1).addInt(0).addInt(40);
  CByteArray block;
  cut.take(block);
  connector->sendToClient(0, block);
  log.clear();
  tick();
  EXPECT_THAT(log.text(), HasSubstr("Premature end"));
  EXPECT_THAT(recorder.heard, IsEmpty());

  // Answers still queued for a removed listener are dropped quietly.
  editor.client->requestPreset(id, 6, false, -1, -1);
  editor.client->removeRegistryListener(id);
  EXPECT_EQ(base->getRegistryListeners().count(), 0);
  log.clear();
  tick();
  EXPECT_THAT(recorder.heard, IsEmpty());
  EXPECT_THAT(log.lines(), IsEmpty());
}

} // namespace

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioInterfaceVizProcessor.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/ParamInterfaceTestSupport.h"
#include "Audio/VizCollectorTestSupport.h"
#include "Platform/CSpinLockGuard.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// The editor's visualisation exchange, reduced to a log.
class CRecordingVizProcessor : public CAudioInterfaceVizProcessor {
public:
  void onStartViz() override { events.push_back("start"); }
  void onStopViz() override { events.push_back("stop"); }
  void onClearClient() override { events.push_back("clear"); }
  CError* onVizData(CInputStream& in) override {
    payloads.push_back(readVizPayload(in));
    events.push_back("data");
    return nullptr;
  }
  CError* onExportSlotNames(CInputStream& in) override {
    CAudioVizSlotManager::CNameMap names;
    if (CError* error = CAudioVizSlotManager::readSlotNames(in, names))
      return ORV_ERROR(error);
    events.push_back("names " + std::to_string(names.count()));
    return nullptr;
  }
  std::vector<std::string> events;
  std::vector<CVizPayload> payloads;
};

// A client that counts the events it raises for its listeners.
class CCountingAudioClient : public CAudioInterfaceClient {
public:
  static CObject* create() { return new CCountingAudioClient(); }
  static void registerEvents(CClassInfo* info) {
    CAudioInterfaceClient::registerEvents(info);
    ORV_BIND_EVENT(info, "on-rate", CCountingAudioClient, onRate);
  }
  CError* init() override {
    if (CError* error = CAudioInterfaceClient::init())
      return ORV_ERROR(error);
    listenObject(getFullName(), CString("update-sample-rate"), CString("on-rate"));
    return nullptr;
  }
  CError* onRate() {
    ++rateEvents;
    return nullptr;
  }
  int32_t rateEvents = 0;
};

class CAudioInterfaceExtensionTest : public CParamInterfaceFixture {
protected:
  struct CAudioEditor {
    CObject* holder = nullptr;
    CParamInterfaceClientConnectorUni* connector = nullptr;
    CCountingAudioClient* client = nullptr;
  };

  void SetUp() override {
    CParamInterfaceFixture::SetUp();
    registerTag("test:audio-client", &CCountingAudioClient::create, &CCountingAudioClient::registerEvents);
    env = dynamic_cast<CAudioEnv*>(plugin->findChild(CString("audio-env")));
  }
  CAudioEditor openAudioEditor(const char* name) {
    CAudioEditor e;
    e.holder = make(ui, "core:object", name, {});
    e.connector = static_cast<CParamInterfaceClientConnectorUni*>(
        make(e.holder, "other:param-interface-client-connector-uni", "interface-client-connector",
             {{"timer-tag", "core:timer"}, {"base-connector", "plugin.interface-base-connector"}, {"fps", "40"}}));
    e.client = static_cast<CCountingAudioClient*>(
        make(e.holder, "test:audio-client", "interface-client", {{"client-connector", "^interface-client-connector"}}));
    return e;
  }
  void tick() {
    loop.advance(25);
    loop.runPending();
  }
  void block() {
    CAudioVizCollector::CClientList* clients = nullptr;
    bool changed = false;
    {
      plat::CSpinLockGuard guard(env->getSpinLock());
      env->blockEndTime = env->time + 0.01;
      clients = vizCollector->takePendingClients();
      changed = vizCollector->takeSlotSettingsChanged();
    }
    plat::CAudioThreadScope audio;
    vizCollector->collect(clients, changed);
    env->time += 0.01;
  }
  CAudioVizCollector::CSourceEntry* source(const char* name) { return vizCollector->findSource(CString(name)); }

  CAudioEnv* env = nullptr;
};

TEST_F(CAudioInterfaceExtensionTest, VizIdsCountPerClientWithTheChannelAbove) {
  CAudioEditor first = openAudioEditor("ed0");
  CAudioEditor second = openAudioEditor("ed1");
  EXPECT_EQ(first.client->addVizListener(-1, CString("a")), 1);
  EXPECT_EQ(first.client->addVizListener(-1, CString("b")), 2);
  EXPECT_EQ(first.client->addVizListener(3, CString("c")), 3);
  EXPECT_EQ(second.client->addVizListener(-1, CString("a")), 65537);
  EXPECT_EQ(second.client->addVizListener(-1, CString("a")), 65538);
  // Viz ids have their own counter.
  EXPECT_EQ(first.client->createUndoData(CString("Edit"), false, 0), 1);
  EXPECT_EQ(base->getVizListeners().count(), 5);
  EXPECT_EQ(base->getVizListeners().find(3)->value.slot, 3);
  EXPECT_EQ(str(base->getVizListeners().find(3)->value.sourceName), "c");
}

TEST_F(CAudioInterfaceExtensionTest, ADuplicateListenRegistersOnceAndUnlistenRemovesIt) {
  const CByteArray listen = CMessageBytes("listen-viz").i32(-1).text("plugin.modMain.modMeterOut").i32(1).take();
  EXPECT_EQ(run(listen), "");
  EXPECT_EQ(run(listen), "");
  EXPECT_EQ(base->getVizListeners().count(), 1);
  block();
  CAudioVizCollector::CSourceEntry* meter = source("plugin.modMain.modMeterOut");
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(meter->listenerCount, 1);
  EXPECT_EQ(run(CMessageBytes("unlisten-viz").i32(1).take()), "");
  EXPECT_EQ(run(CMessageBytes("unlisten-viz").i32(1).take()), "") << "an id not registered does nothing";
  EXPECT_EQ(base->getVizListeners().count(), 0);
  block();
  EXPECT_EQ(meter->listenerCount, 0);
}

TEST_F(CAudioInterfaceExtensionTest, SlotNumbersOutsideTheSlotsAreRefused) {
  for (int32_t slot : {-2, 48, 65536, -65536}) {
    SCOPED_TRACE(slot);
    EXPECT_THAT(run(CMessageBytes("listen-viz").i32(slot).text("m").i32(7).take()), HasSubstr("is invalid"));
  }
  EXPECT_EQ(base->getVizListeners().count(), 0);
  EXPECT_EQ(run(CMessageBytes("listen-viz").i32(47).text("m").i32(7).take()), "");
  EXPECT_EQ(run(CMessageBytes("listen-viz").i32(0).text("m").i32(8).take()), "");
  EXPECT_EQ(base->getVizListeners().count(), 2);
}

TEST_F(CAudioInterfaceExtensionTest, TruncatedMessagesFailAndRegisterNothing) {
  const CByteArray cases[] = {
      CMessageBytes("listen-viz").take(),
      CMessageBytes("listen-viz").i32(-1).take(),
      CMessageBytes("listen-viz").i32(-1).text("m").take(),
      CMessageBytes("unlisten-viz").take(),
      CMessageBytes("request-viz-data").i32(0).take(),
      CMessageBytes("request-sample-rate").take(),
  };
  for (const CByteArray& c : cases)
    EXPECT_THAT(run(c), HasSubstr("plugin.interface-base"));
  EXPECT_EQ(base->getVizListeners().count(), 0);
  EXPECT_THAT(drain(0), IsEmpty());
}

TEST_F(CAudioInterfaceExtensionTest, ChannelCountsGoToTheAskingChannelOnly) {
  CAudioEditor first = openAudioEditor("ed0");
  CAudioEditor second = openAudioEditor("ed1");
  (void)drain(0);
  (void)drain(1);
  EXPECT_EQ(run(CMessageBytes("request-io-channel-counts").i32(1).take()), "");
  EXPECT_THAT(drain(0), IsEmpty());
  std::vector<CMessageView> seen = drain(1);
  ASSERT_THAT(names(seen), ElementsAre("update-io-channel-counts"));
  EXPECT_EQ(seen[0].readInt(), 2);
  EXPECT_EQ(seen[0].readInt(), 2);
  EXPECT_EQ(seen[0].readInt(), 0);
  EXPECT_EQ(seen[0].left(), 0);
  (void)first;
  (void)second;
}

TEST_F(CAudioInterfaceExtensionTest, TheClientStartsFromTheDefaultsAndTakesTheAnswers) {
  CAudioEditor editor = openAudioEditor("ed0");
  CAudioInterfaceClient& c = *editor.client;
  EXPECT_EQ(c.getInternalChannelCount(), 2);
  EXPECT_EQ(c.getGroupCount(), 2);
  EXPECT_EQ(c.getInChannelCount(), 2);
  EXPECT_EQ(c.getOutChannelCount(), 2);
  EXPECT_EQ(c.getSidechainChannelCount(), 0);
  EXPECT_EQ(c.getSampleRate(), 44100.0);
  tick();
  // The recording provider: 2 internal channels, 8 groups, stereo, 48 kHz.
  EXPECT_EQ(c.getInternalChannelCount(), 2);
  EXPECT_EQ(c.getGroupCount(), 8);
  EXPECT_EQ(c.getInChannelCount(), 2);
  EXPECT_EQ(c.getOutChannelCount(), 2);
  EXPECT_EQ(c.getSampleRate(), 48000.0);
  EXPECT_EQ(c.getSampleRateSerial(), 1);
  EXPECT_EQ(editor.client->rateEvents, 1);
}

TEST_F(CAudioInterfaceExtensionTest, SampleRateSerialsRiseAndALateOneIsIgnored) {
  CAudioEditor editor = openAudioEditor("ed0");
  tick();
  const int32_t n = editor.client->getSampleRateSerial();
  base->sendSampleRate(-1);
  base->sendSampleRate(-1);
  std::vector<CMessageView> seen = drain(0);
  ASSERT_THAT(names(seen), ElementsAre("update-sample-rate", "update-sample-rate"));
  EXPECT_EQ(seen[0].readInt(), n + 1);
  EXPECT_EQ(seen[1].readInt(), n + 2);
  // The newer first, then the late older one.
  CParamInterfaceMessage newer("update-sample-rate");
  newer.addInt(n + 2);
  const double rate = 96000.0;
  newer.check(newer.stream().write(&rate, 8));
  CParamInterfaceMessage late("update-sample-rate");
  late.addInt(n + 1);
  const double old = 22050.0;
  late.check(late.stream().write(&old, 8));
  for (CParamInterfaceMessage* m : {&newer, &late}) {
    CByteArray block;
    m->take(block);
    connector->sendToClient(0, block);
  }
  tick();
  EXPECT_EQ(editor.client->getSampleRate(), 96000.0);
  EXPECT_EQ(editor.client->getSampleRateSerial(), n + 2);
  EXPECT_EQ(editor.client->rateEvents, 2);
}

TEST_F(CAudioInterfaceExtensionTest, WithoutAProviderTheBaseAnswersItsDefaults) {
  const CAudioEditor editor = openAudioEditor("ed0");
  ASSERT_NE(editor.client, nullptr);
  (void)drain(0);
  base->setDataProvider(nullptr);
  for (const char* request : {"request-internal-channel-count", "request-group-count", "request-io-channel-counts",
                              "request-sample-rate"})
    EXPECT_EQ(run(CMessageBytes(request).i32(0).take()), "");
  std::vector<CMessageView> seen = drain(0);
  ASSERT_THAT(names(seen), ElementsAre("update-internal-channel-count", "update-group-count",
                                       "update-io-channel-counts", "update-sample-rate"));
  EXPECT_EQ(seen[0].readInt(), 1);
  EXPECT_EQ(seen[1].readInt(), 1);
  EXPECT_EQ(seen[2].readInt(), 1);
  EXPECT_EQ(seen[2].readInt(), 1);
  EXPECT_EQ(seen[2].readInt(), 0);
  EXPECT_EQ(seen[3].readInt(), 2) << "the editor's own request had serial 1";
  double rate = 0.0;
  EXPECT_EQ(takeMessage(seen[3].reader.read(&rate, 8)), "");
  EXPECT_EQ(rate, 44100.0);
  EXPECT_EQ(run(CMessageBytes("import-channel-labels").take()), "");
}

TEST_F(CAudioInterfaceExtensionTest, VizDataReachesTheProcessorOfTheAskingEditor) {
  CAudioEditor editor = openAudioEditor("ed0");
  CRecordingVizProcessor processor;
  editor.client->setVizProcessor(&processor);
  const int32_t id = editor.client->addVizListener(-1, CString("plugin.modMain.modMeterOut"));
  block();
  CAudioVizCollector::CSourceEntry* meter = source("plugin.modMain.modMeterOut");
  ASSERT_NE(meter, nullptr);
  for (int32_t e : {1, 2}) {
    auto* r = new CAudioVizDataMeter();
    r->element = e;
    plat::CAudioThreadScope audio;
    vizCollector->submitData(meter, r);
  }
  editor.client->requestVizData(25.0);
  editor.client->requestExportSlotNames();
  tick();
  ASSERT_EQ(processor.payloads.size(), 1u);
  EXPECT_THAT(processor.payloads[0].elements(), ElementsAre(1, 2));
  EXPECT_THAT(processor.events, ElementsAre("data", "names 0"));
  EXPECT_EQ(env->requestedVizRate, 25.0);

  // The shell's notices reach the processor; without one they are dropped.
  base->sendStartViz(-1);
  base->sendClearClient();
  base->sendStopViz(-1);
  tick();
  EXPECT_THAT(processor.events, ElementsAre("data", "names 0", "start", "clear", "stop"));
  editor.client->setVizProcessor(nullptr);
  base->sendStartViz(-1);
  tick();
  EXPECT_EQ(processor.events.size(), 5u);

  // Closing the editor unlistens.
  editor.client->removeVizListener(id);
  editor.client->removeVizListener(id);
  EXPECT_EQ(base->getVizListeners().count(), 0);
}

TEST_F(CAudioInterfaceExtensionTest, AnEditorThatGoesTakesItsListenersAlong) {
  CAudioEditor editor = openAudioEditor("ed0");
  editor.client->addVizListener(-1, CString("m"));
  editor.client->addVizListener(4, CString("x"));
  block();
  EXPECT_EQ(source("m")->listenerCount, 1);
  editor.holder->destroy();
  EXPECT_EQ(base->getVizListeners().count(), 0);
  block();
  EXPECT_EQ(source("m")->listenerCount, 0);
}

TEST_F(CAudioInterfaceExtensionTest, TheBaseNeedsItsCollector) {
  CObject* child = nullptr;
  CAttrMap map;
  map.setFromString(CString("base-connector"), CString("^interface-base-connector"));
  map.setFromString(CString("param-collector"), CString("^param-collector"));
  plugin->findChild(CString("interface-base"))->destroy();
  base = nullptr;
  EXPECT_THAT(takeMessage(plugin->createChild(child, CString("audio:interface-base"), CString("b"), false, nullptr,
                                              &map)),
              HasSubstr("'viz-collector' cannot be empty"));
  EXPECT_EQ(connector->getBase(), nullptr);
  if (child != nullptr)
    child->destroy();
}

} // namespace

// Interface parameters on the product's instance in the process: the
// editor's tree (its own small data here: the client over the uni connector,
// the two group selectors and the bridges it uses) edits through the real
// interface client, the host's component handler records the gestures, and
// the sound after the edit is checked sample by sample.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "AdapterTestSupport.h"
#include "Audio/CAudioBlockData.h"
#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CParamInterfaceClientConnector.h"
#include "Audio/VST/CAudioWrapperVST3.h"
#include "CHostApplication.h"
#include "CHostUnknown.h"
#include "Platform/CThreadRole.h"
#include "PluginTestSupport.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CUIParamUndoGroup.h"
#include "UI/UIParamTestSupport.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace orv::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

using Attrs = std::vector<std::pair<std::string, std::string>>;

// The host's component handler: "begin ID", "perform ID VALUE", "end ID".
class CHandlerRecorder final : public orvload::CHostUnknown<IComponentHandler> {
public:
  tresult PLUGIN_API beginEdit(ParamID id) override {
    calls.push_back("begin " + std::to_string(id));
    return kResultOk;
  }
  tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override {
    calls.push_back("perform " + std::to_string(id) + " " + num(value));
    return kResultOk;
  }
  tresult PLUGIN_API endEdit(ParamID id) override {
    calls.push_back("end " + std::to_string(id));
    return kResultOk;
  }
  tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
  std::vector<std::string> calls;
};

constexpr int32_t kBlock = 512;
constexpr int32_t kFrames = 44100;

class TandemEchoEditorParamTest : public CAdapterFixture<CHandlerRecorder> {
protected:
  void SetUp() override {
    CAdapterFixture<CHandlerRecorder>::SetUp();
    if (HasFatalFailure())
      return;
    CClassInfo* info = CObject::newClassInfo();
    CRecordingControl::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("test:control"), &CRecordingControl::create, info), nullptr);
    info = CObject::newClassInfo();
    CEventRecorder::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("test:recorder"), &CEventRecorder::create, info), nullptr);
    capture.take();
    CObject* root = wrapper->getRootObject();
    ui = make(root, "ui:ui-event-bridge", "ui", {});
    recorder = static_cast<CEventRecorder*>(make(ui, "test:recorder", "recorder", {}));
    connector = static_cast<CParamInterfaceClientConnector*>(
        make(ui, "other:param-interface-client-connector-uni", "interface-client-connector",
             {{"timer-tag", "core:timer"}, {"base-connector", "plugin.interface-base-connector"}, {"fps", "40"}}));
    client = static_cast<CAudioInterfaceClient*>(
        make(ui, "audio:interface-client", "interface-client",
             {{"client-connector", "^interface-client-connector"},
              {"group-names-param", "plugin.modMain.io-params.group-names"}}));
    bridge("groupsel-bridge", "groupsel");
    bridge("delay-bridge", "modTandemEcho.delay");
    CObject* sel = make(ui, "ui:param-group-selector", "groupsel",
                        {{"group-index", "0"}, {"interface-client", "ui.interface-client"}});
    make(sel, "ui:ui-param", "ui-param-group", {{"bridge", "ui.groupsel-bridge"}});
    make(ui, "ui:param-group-selector", "groupsel2", {{"group-index", "1"}, {"interface-client", "ui.interface-client"}});
    poll();
    // The product's selectors have no active-groups list: nothing is logged.
    EXPECT_EQ(capture.take(), std::vector<std::string>{});
    wrapper->runMainThreadTurn();
    handler.calls.clear();
  }
  void TearDown() override {
    if (ui != nullptr)
      ui->destroy();
    ui = nullptr;
    CAdapterFixture<CHandlerRecorder>::TearDown();
  }

  CObject* make(CObject* parent, const char* tag, const char* name, const Attrs& attrs) {
    CObject* child = nullptr;
    EXPECT_EQ(takeMessage(makeChild(parent, tag, name, attrs, child)), "") << name;
    return child;
  }
  void bridge(const char* name, const std::string& param) {
    make(ui, "ui:param-bridge", name,
         {{"param", "plugin.modMain." + param}, {"interface-client", "ui.interface-client"}});
  }
  // What the client's timer does.
  void poll() {
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(takeMessage(connector->poll()), "");
  }
  CUIParam* delayParam(const char* name, const char* selector) {
    auto* c = make(ui, "test:control", name, {});
    return static_cast<CUIParam*>(
        make(c, "ui:ui-param", "ui-param", {{"bridge", "ui.delay-bridge"}, {"group-selector", selector}}));
  }
  // One drag to 0.52, then 0.54; the host hears of values at its next call.
  void drag(CUIParam* p) {
    p->beginEdit();
    p->setNormValue(0, -1, rec(0.52));
    wrapper->runMainThreadTurn();
    p->setNormValue(0, -1, rec(0.54));
    wrapper->runMainThreadTurn();
    p->endEdit();
    wrapper->runMainThreadTurn();
    poll();
  }
  // An impulse on one input channel at 44.1 kHz; the output's non-zero
  // samples after the first, as "index channel value".
  std::vector<std::string> impulse(int32_t channel) {
    wrapper->suspend();
    EXPECT_TRUE(wrapper->setSampleRate(44100.0));
    wrapper->setChannelCounts(2, 0, 2);
    wrapper->resume();
    std::vector<std::vector<double>> in(2, std::vector<double>(kFrames, 0.0));
    std::vector<std::vector<double>> out(2, std::vector<double>(kFrames, 0.0));
    in[size_t(channel)][0] = 1.0;
    for (int32_t at = 0; at < kFrames; at += kBlock) {
      const int32_t n = std::min(kBlock, kFrames - at);
      void* ins[2] = {in[0].data() + at, in[1].data() + at};
      void* outs[2] = {out[0].data() + at, out[1].data() + at};
      CAudioBlockData block;
      block.input.channels = ins;
      block.input.channelCount = 2;
      block.input.is64Bit = true;
      block.output.channels = outs;
      block.output.channelCount = 2;
      block.output.is64Bit = true;
      block.frames = n;
      plat::CAudioThreadScope audio;
      wrapper->processBlock(block);
    }
    std::vector<std::string> heard;
    for (int32_t i = 1; i < kFrames; ++i)
      for (int c = 0; c < 2; ++c)
        if (std::fabs(out[size_t(c)][size_t(i)]) > 1e-4)
          heard.push_back(std::to_string(i) + " " + std::to_string(c) + " " + num(std::round(out[size_t(c)][size_t(i)] * 1e6) / 1e6));
    return heard;
  }

  CObject* ui = nullptr;
  CEventRecorder* recorder = nullptr;
  CParamInterfaceClientConnector* connector = nullptr;
  CAudioInterfaceClient* client = nullptr;
};

TEST_F(TandemEchoEditorParamTest, TheDefaultEchoesWhereThePresetPutsThem) {
  EXPECT_THAT(impulse(0), testing::ElementsAre("18900 0 0.501187", "37800 0 0.125893"));
}

TEST_F(TandemEchoEditorParamTest, ADragOnLineOneIsOneHostGestureAndMovesItsEcho) {
  CUIParam* p = delayParam("delay1", "ui.groupsel");
  ASSERT_TRUE(p->isActive());
  EXPECT_EQ(p->getGroup(), 0);
  drag(p);
  EXPECT_THAT(handler.calls, testing::ElementsAre("begin 9", "perform 9 0.52", "perform 9 0.54", "end 9"));
  EXPECT_DOUBLE_EQ(controller->getParamNormalized(9), 0.54);
  ASSERT_GT(client->getUndoHistory().count(), 1);
  EXPECT_EQ(str(*client->getUndoHistory()[client->getUndoHistory().count() - 1]), "Delay change (STEREO)");
  EXPECT_THAT(impulse(0), testing::ElementsAre("20412 0 0.501187", "39312 0 0.125893"));
}

TEST_F(TandemEchoEditorParamTest, ADragOnLineTwoMovesTheSecondLine) {
  CUIParam* p = delayParam("delay2", "ui.groupsel2");
  EXPECT_EQ(p->getGroup(), 1);
  drag(p);
  EXPECT_THAT(handler.calls, testing::ElementsAre("begin 23", "perform 23 0.52", "perform 23 0.54", "end 23"));
  EXPECT_EQ(str(*client->getUndoHistory()[client->getUndoHistory().count() - 1]), "Delay change (G-2)");
  const std::vector<std::string> heard = impulse(1);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard[0].substr(0, 8), "20412 1 ");
}

// A linked drag with the active groups: line 1's controller holds an undo
// group with the delay of group 0, line 2's joins the delay of group 1 while
// the first entry is open. One entry is submitted once, and the host hears
// one gesture per element.
TEST_F(TandemEchoEditorParamTest, ALinkedDragOfBothLinesIsOneEntryAndOneGesturePerElement) {
  CUIParam* p1 = delayParam("delay1", "ui.groupsel");
  CUIParam* p2 = delayParam("delay2", "ui.groupsel2");
  const int32_t history = client->getUndoHistory().count();
  CUIParamUndoGroup first;
  CUIParamUndoGroup second;
  first.attachClient(client);
  second.attachClient(client);
  auto step = [&](CUIParam* p, double v) {
    p->beginEdit(0, -1, nullptr, true);
    p->setNormValue(0, -1, rec(v));
    p->endEdit(true);
    wrapper->runMainThreadTurn();
  };
  first.addParam(p1);
  step(p1, 0.52);
  second.addParam(p2);
  step(p2, 0.52);
  step(p1, 0.54);
  step(p2, 0.54);
  second.submit(emptyString);
  first.submit(emptyString);
  wrapper->runMainThreadTurn();
  poll();
  EXPECT_THAT(handler.calls, testing::ElementsAre("begin 9", "perform 9 0.52", "begin 23", "perform 23 0.52",
                                                  "perform 9 0.54", "perform 23 0.54", "end 9", "end 23"));
  ASSERT_EQ(client->getUndoHistory().count(), history + 1);
  EXPECT_EQ(str(*client->getUndoHistory()[history]), "Delay change (STEREO)");
}

// Every bridge the editor shows finds its parameter (the A/B side's
// parameter is not in the instance yet).
TEST_F(TandemEchoEditorParamTest, EveryBridgeOfTheEditorIsInformed) {
  const std::vector<std::pair<const char*, const char*>> bridges = {
      {"bypass-bridge", "bypass-enable"},
      {"use-hostbpm-bridge", "modTandemEcho.use-host-bpm"},
      {"bpm-bridge", "modTandemEcho.bpm"},
      {"mult-num-bridge", "modTandemEcho.mult-num"},
      {"mult-den-bridge", "modTandemEcho.mult-den"},
      {"drygain-bridge", "modTandemEcho.drygain"},
      {"drymute-bridge", "modTandemEcho.drymute"},
      {"wetgain-bridge", "modTandemEcho.wetgain"},
      {"period-bridge", "modTandemEcho.period"},
      {"feedback-bridge", "modTandemEcho.feedback"},
      {"panning-bridge", "modTandemEcho.panning"},
      {"gain-bridge", "modTandemEcho.gain"},
      {"trem-enable-bridge", "modTandemEcho.trem-enable"},
      {"trem-pos-bridge", "modTandemEcho.trem-pos"},
      {"trem-period-bridge", "modTandemEcho.trem-period"},
      {"trem-depth-bridge", "modTandemEcho.trem-depth"},
      {"flt-enable-bridge", "modTandemEcho.flt-enable"},
      {"flt-type-bridge", "modTandemEcho.flt-type"},
      {"flt-freq-bridge", "modTandemEcho.flt-freq"},
      {"flt-q-bridge", "modTandemEcho.flt-q"},
      {"flt-drive-bridge", "modTandemEcho.flt-drive"},
      {"hostbpm-bridge", "host-bpm"},
      {"host-offline-bridge", "host-offline"},
      {"show-all-channels-bridge", "io-params.show-all-channels"},
      {"grouping-bridge", "io-params.grouping"},
      {"group-names-bridge", "io-params.group-names"},
      {"in-channel-names-bridge", "io-params.in-channel-names"},
      {"in-routing-bridge", "io-params.in-routing"},
      {"uicolor-palette-bridge", "uicolor-params.palette"},
      {"uicolor-modename-bridge", "uicolor-params.mode-name"},
  };
  for (const auto& [name, param] : bridges)
    bridge(name, param);
  poll();
  EXPECT_EQ(capture.take(), std::vector<std::string>{});
  std::vector<std::string> uninformed;
  for (const auto& [name, param] : bridges) {
    auto* b = static_cast<CParamBridge*>(ui->findChild(CString(name)));
    if (b == nullptr || !b->hasInfo() || b->getInfo()->visualName.isEmpty())
      uninformed.push_back(name);
  }
  EXPECT_THAT(uninformed, testing::ElementsAre());
  auto* delay = static_cast<CParamBridge*>(ui->findChild(CString("delay-bridge")));
  EXPECT_EQ(str(delay->getGroupName(0)), "STEREO");
  EXPECT_EQ(str(delay->getGroupName(1)), "G-2");
}

TEST_F(TandemEchoEditorParamTest, TheWetGainsRangeAndTheGroupParameter) {
  bridge("wetgain-bridge", "modTandemEcho.wetgain");
  poll();
  auto* range = static_cast<CMinMax*>(make(ui, "ui:min-max", "wet-range", {}));
  make(range, "ui:ui-param", "ui-param-param-min-max", {{"bridge", "ui.wetgain-bridge"}});
  EXPECT_NEAR(range->minValue, -30.0, 1e-9);
  EXPECT_NEAR(range->maxValue, 12.0, 1e-9);

  auto* sel = static_cast<CParamGroupSelector*>(ui->findChild(CString("groupsel")));
  ASSERT_TRUE(sel->isUIParamActive());
  recorder->follow(sel, "group-change");
  ASSERT_EQ(takeMessage(sel->setAttrInt(CString("group-index"), 1, true)), "");
  poll();
  wrapper->runMainThreadTurn();
  EXPECT_EQ(sel->getGroupIndex(), 0);
  EXPECT_EQ(sel->getActiveGroup(), 1);
  EXPECT_THAT(recorder->events, testing::ElementsAre("group-change 1"));
  CAudioParam* groupsel = wrapper->getCollector()->findParam(CString("plugin.modMain.groupsel"));
  ASSERT_NE(groupsel, nullptr);
  ASSERT_GT(groupsel->getValues().getElementCount(0), 0);
  EXPECT_EQ(groupsel->getValues().getGroup(0)[0], 1.0);
  // The group goes outside any undo entry and is no host parameter.
  EXPECT_THAT(handler.calls, testing::ElementsAre());
}

TEST_F(TandemEchoEditorParamTest, APaletteWriteReachesTheRecordWithoutHostCallOrEcho) {
  bridge("uicolor-palette-bridge", "uicolor-params.palette");
  poll();
  auto* palette = static_cast<CDynamicPalette*>(make(ui, "ui:dynamic-palette", "palette", {}));
  auto* knob = static_cast<CDynamicColor*>(
      make(palette, "ui:dynamic-color", "Knob", {{"title", "Knob"}, {"tone", "ff0000"}, {"editable-features", "t"}}));
  make(palette, "ui:ui-param", "ui-param-palette", {{"bridge", "ui.uicolor-palette-bridge"}});
  poll();
  recorder->listenObject(palette->getFullName(), CString("palette-updated-from-param"), CString("value-changed"));
  recorder->events.clear();
  const int32_t history = client->getUndoHistory().count();
  ASSERT_EQ(takeMessage(knob->setAttrString(CString("tone"), CString("00ff00"), true)), "");
  ASSERT_EQ(takeMessage(palette->writeToParam()), "");
  poll();
  wrapper->runMainThreadTurn();
  EXPECT_THAT(recorder->events, testing::ElementsAre());
  EXPECT_THAT(handler.calls, testing::ElementsAre());
  // A global parameter's entry stays out of the instance's history.
  EXPECT_EQ(client->getUndoHistory().count(), history);
  CByteArray expected;
  palette->encode(expected);
  CAudioParam* record = wrapper->getCollector()->findParam(CString("plugin.modMain.uicolor-params.palette"));
  ASSERT_NE(record, nullptr);
  const CAudioParamStorage& values = record->getValues();
  ASSERT_EQ(values.getElementCount(0), 1);
  const CByteArray& held = values.items.getRaw(CAudioParamStorage::toItemId(values.getGroup(0)[0]));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(held.data()), size_t(held.length())),
            std::string(reinterpret_cast<const char*>(expected.data()), size_t(expected.length())));
}

} // namespace
} // namespace orv::test

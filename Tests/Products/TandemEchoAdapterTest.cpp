// The VST3 instance made in-process by the library linked into this test
// (not through the bundle), where the instance's inside can be seen: the
// host's channel name, latency changes made on the audio thread, and the
// reports of values changed inside the plug-in.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "AdapterTestSupport.h"
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/VST/CAudioWrapperVST3.h"
#include "Audio/VST/CAudioWrapperVST3ProgramParameter.h"
#include "BundleTestSupport.h"
#include "CHostAttributeList.h"
#include "CHostStream.h"
#include "Platform/CMainLoop.h"
#include "PluginTestSupport.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"

namespace orv::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

class TandemEchoAdapterTest : public CAdapterFixture<orvload::CComponentHandler> {
protected:
  // A change made inside the plug-in (as the editor makes it): element 0
  // of group 0 of "plugin.modMain." + key.
  void writeInside(const std::string& key, double value) {
    CAudioParam* p = wrapper->getCollector()->findParam(orv::CString(("plugin.modMain." + key).c_str()));
    ASSERT_NE(p, nullptr);
    CAudioParamChange c;
    c.group = 0;
    c.count = 1;
    c.source = this;
    c.setFormat(p->getValues().getFormat());
    c.values = &value;
    c.items = &p->getValues().items;
    p->setValues(c, nullptr, CAudioParamChangeContext());
  }

  std::string trackName() {
    CAudioParam* p = wrapper->getCollector()->findParam(orv::CString("plugin.modMain.host-track-name"));
    if (p == nullptr)
      return "<none>";
    CAudioParam::CLock lock(p, nullptr);
    return str(p->getString(0, 0));
  }

};

TEST_F(TandemEchoAdapterTest, TheChannelNameKeepsAtMost128Units) {
  ChannelContext::IInfoListener* listener = nullptr;
  ASSERT_EQ(component->queryInterface(ChannelContext::IInfoListener::iid, reinterpret_cast<void**>(&listener)),
            kResultOk);
  std::u16string name;
  for (int i = 0; i < 200; ++i)
    name.push_back(char16_t('A' + i % 26));
  orvload::CHostAttributeList* list = orvload::CHostAttributeList::make();
  EXPECT_EQ(listener->setChannelContextInfos(list), kResultOk); // no name: nothing changes
  EXPECT_EQ(trackName(), "");
  list->setString(ChannelContext::kChannelNameKey, reinterpret_cast<const TChar*>(name.c_str()));
  EXPECT_EQ(listener->setChannelContextInfos(list), kResultOk);
  const std::string kept = trackName();
  EXPECT_EQ(kept.size(), 128u);
  EXPECT_EQ(kept, std::string(name.begin(), name.begin() + 128));
  std::u16string short16 = u"Bus \u00e9";
  list->setString(ChannelContext::kChannelNameKey, reinterpret_cast<const TChar*>(short16.c_str()));
  EXPECT_EQ(listener->setChannelContextInfos(list), kResultOk);
  // One character per unit.
  EXPECT_EQ(trackName(), "Bus \xe9");
  EXPECT_EQ(listener->setChannelContextInfos(nullptr), kResultOk);
  EXPECT_EQ(list->release(), 0u);
  listener->release();
}

TEST_F(TandemEchoAdapterTest, ALatencyChangeOnTheAudioThreadRestartsTheComponentAtTheNextHostCall) {
  std::thread audio([&] {
    plat::CAudioThreadScope audioThread;
    wrapper->onLatencyChanged();
  });
  audio.join();
  // Nothing reaches the host from the audio thread.
  EXPECT_TRUE(handler.restarts.empty());
  EXPECT_TRUE(plat::CMainLoop::instance().isPendingRaised());
  controller->getParameterCount();
  EXPECT_EQ(handler.restarts, std::vector<int32>{kLatencyChanged});
  controller->getParameterCount();
  EXPECT_EQ(handler.restarts.size(), 1u);
}

TEST_F(TandemEchoAdapterTest, ValuesChangedInsideThePluginReachTheHostInGestures) {
  CAudioExtParamList* list = wrapper->getExtParamList();
  int32_t wet = -1;
  for (int32_t i = 0; i < list->getCount(); ++i)
    if (str(list->getEntry(i)->getExtName()) == "WetGain")
      wet = i;
  ASSERT_GE(wet, 0);
  // An edit outside a gesture of the plug-in's own gets one.
  writeInside("modTandemEcho.wetgain", 0.25);
  ASSERT_EQ(handler.edits.size(), 1u);
  EXPECT_EQ(handler.edits[0].id, ParamID(wet));
  EXPECT_DOUBLE_EQ(handler.edits[0].value, controller->getParamNormalized(ParamID(wet)));
  EXPECT_EQ(handler.openGestures(), 0);
  // Inside the plug-in's gesture, the gesture is the host's.
  wrapper->beginHostEdit(wet);
  writeInside("modTandemEcho.wetgain", 0.75);
  EXPECT_EQ(handler.openGestures(), 1);
  wrapper->endHostEdit(wet);
  EXPECT_EQ(handler.openGestures(), 0);
  EXPECT_EQ(handler.edits.size(), 2u);
  // The host's own change is not reported back.
  handler.clearRecords();
  EXPECT_EQ(controller->setParamNormalized(ParamID(wet), 0.5), kResultOk);
  EXPECT_TRUE(handler.edits.empty());
  EXPECT_TRUE(handler.faults.empty()) << testing::PrintToString(handler.faults);
}

TEST_F(TandemEchoAdapterTest, AProgramChangedInsideThePluginReachesTheHost) {
  CAudioParamRegistry* registry = wrapper->getParamRegistry();
  ASSERT_NE(registry, nullptr);
  registry->selectPreset(2, nullptr);
  EXPECT_DOUBLE_EQ(controller->getParamNormalized(999), 0.2);
  ASSERT_FALSE(handler.edits.empty());
  EXPECT_EQ(handler.edits.back().id, 999u);
  EXPECT_DOUBLE_EQ(handler.edits.back().value, 0.2);
  EXPECT_EQ(handler.openGestures(), 0);
  ASSERT_EQ(handler.programListChanges.size(), 1u);
  EXPECT_EQ(handler.programListChanges[0], std::make_pair(Vst::ProgramListID(999), int32(-1)));
  EXPECT_TRUE(handler.faults.empty()) << testing::PrintToString(handler.faults);

  // The host's choice is not reported back.
  handler.clearRecords();
  EXPECT_EQ(controller->setParamNormalized(999, 0.5), kResultOk);
  EXPECT_EQ(registry->getCurrentPresetIndex(), 5);
  for (const auto& edit : handler.edits)
    EXPECT_NE(edit.id, 999u);
  EXPECT_TRUE(handler.programListChanges.empty());
  // Values between programs round half away from zero.
  EXPECT_EQ(controller->setParamNormalized(999, 0.05), kResultOk);
  EXPECT_EQ(registry->getCurrentPresetIndex(), 1);
  EXPECT_EQ(controller->setParamNormalized(999, 0.04), kResultOk);
  EXPECT_EQ(registry->getCurrentPresetIndex(), 0);
}

// Each factory preset's state, loaded by the host, and each program the
// host picks: the host hears nothing until its next call, then one
// restartComponent(kParamValuesChanged) and no edit; its view of every value
// is the instance's.
TEST_F(TandemEchoAdapterTest, TheHostsStatesAndProgramsReachItAsOneRestartAndNoEdit) {
  CAudioParamRegistry* registry = wrapper->getParamRegistry();
  ASSERT_NE(registry, nullptr);
  const int32_t presets = registry->getFactoryPresetCount();
  ASSERT_GT(presets, 2);
  std::vector<std::vector<uint8_t>> states;
  for (int32_t i = 0; i < presets; ++i) {
    registry->selectPreset(i, nullptr);
    orvload::CHostStream stream;
    ASSERT_EQ(component->getState(&stream), kResultOk);
    states.push_back(stream.bytes);
  }
  CAudioExtParamList* list = wrapper->getExtParamList();
  const auto expectOneRestartAndNoEdit = [&] {
    EXPECT_EQ(handler.beginCalls, 0);
    EXPECT_TRUE(handler.edits.empty());
    EXPECT_EQ(handler.endCalls, 0);
    EXPECT_TRUE(handler.restarts.empty());
    controller->getParameterCount();
    EXPECT_EQ(handler.restarts, std::vector<int32>{kParamValuesChanged});
    controller->getParameterCount();
    EXPECT_EQ(handler.restarts.size(), 1u);
    for (int32_t k = 0; k < list->getCount(); ++k)
      EXPECT_DOUBLE_EQ(controller->getParamNormalized(ParamID(k)), list->getEntry(k)->getNormalized())
          << str(list->getEntry(k)->getExtName());
    EXPECT_TRUE(handler.faults.empty()) << testing::PrintToString(handler.faults);
  };
  // From the last preset's values on, each state changes some.
  for (int32_t i = 0; i < presets; ++i) {
    SCOPED_TRACE("state of preset " + std::to_string(i));
    handler.clearRecords();
    orvload::CHostStream stream(states[size_t(i)]);
    ASSERT_EQ(component->setState(&stream), kResultOk);
    expectOneRestartAndNoEdit();
  }
  for (int32_t i = 0; i < presets; ++i) {
    SCOPED_TRACE("program " + std::to_string(i));
    handler.clearRecords();
    ASSERT_EQ(controller->setParamNormalized(999, double(i) / double(presets - 1)), kResultOk);
    EXPECT_EQ(registry->getCurrentPresetIndex(), i);
    expectOneRestartAndNoEdit();
  }
  // A state the instance refuses changes nothing and announces nothing.
  handler.clearRecords();
  orvload::CHostStream damaged(std::vector<uint8_t>(states[0].begin(), states[0].begin() + 10));
  EXPECT_EQ(component->setState(&damaged), kResultFalse);
  controller->getParameterCount();
  EXPECT_TRUE(handler.restarts.empty());
  EXPECT_TRUE(handler.edits.empty());
}

TEST(TandemEchoProgramParameterTest, ASinglePresetHasNoStepsAndEveryValueMeansIt) {
  vst::CAudioWrapperVST3ProgramParameter single(nullptr, nullptr, 999);
  EXPECT_EQ(single.getPresetCount(), 1);
  EXPECT_EQ(single.getInfo().stepCount, 0);
  EXPECT_EQ(single.getInfo().flags, 0x8008);
  for (double v : {0.0, 0.3, 1.0}) {
    EXPECT_EQ(single.toPlain(v), 0.0);
    EXPECT_EQ(single.indexOf(v), 0);
  }
  EXPECT_EQ(single.toNormalized(3.0), 0.0);
  EXPECT_FALSE(single.setNormalized(0.0));
  EXPECT_TRUE(single.setNormalized(0.7)); // no registry: nothing is selected
}

} // namespace
} // namespace orv::test

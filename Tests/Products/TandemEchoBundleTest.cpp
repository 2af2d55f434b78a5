// The built bundle as a host sees it: its exports, the factory built from
// "project", the instance's interfaces, buses and arrangements, sample
// sizes, the parameters and the program list, latency and tail.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Audio/VST/BundleChecks.h"
#include "Audio/VST/CAudioWrapperVST3.h"
#include "BundleTestSupport.h"
#include "PluginTestSupport.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CSystem.h"
#include "Support/TestCommands.h"
#include "base/source/fobject.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace orv::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(TandemEchoExportsTest, TheModuleExportsTheThreeEntryPointsOnly) {
  EXPECT_THAT(std::string(ORV_TANDEMECHO_MODULE),
              testing::EndsWith("TandemEcho.vst3/Contents/x86_64-linux/TandemEcho.so"));
  EXPECT_THAT(definedSymbols(ORV_TANDEMECHO_MODULE),
              testing::UnorderedElementsAre("GetPluginFactory", "ModuleEntry", "ModuleExit"));
}

// A module with static TLS (the STATIC_TLS flag) cannot be loaded by a host
// whose static TLS block is used up; one with thread-locals in the dynamic
// model allocates them on each thread's first access, an audio thread's
// too. The module has no thread-local storage at all.
TEST(TandemEchoExportsTest, TheModuleHasNoThreadLocalStorage) {
  const std::string module = ORV_TANDEMECHO_MODULE;
  int status = 0;
  const std::string dynamic = runCommand("readelf -dW " + module, &status);
  ASSERT_EQ(status, 0) << dynamic;
  EXPECT_THAT(dynamic, testing::HasSubstr("(NEEDED)"));
  EXPECT_THAT(dynamic, testing::Not(testing::HasSubstr("STATIC_TLS")));
  const std::string segments = runCommand("readelf -lW " + module, &status);
  ASSERT_EQ(status, 0) << segments;
  EXPECT_THAT(segments, testing::HasSubstr("  LOAD "));
  EXPECT_THAT(segments, testing::Not(testing::HasSubstr("  TLS ")));
}

// The factory built by the library linked into this test, over this
// process's own shared root, whose "project" the test changes.
class TandemEchoFactoryTest : public CPluginFixture {
protected:
  void SetUp() override {
    CPluginFixture::SetUp();
    project = CObject::getSharedRoot()->findObject(orv::CString("project"));
    ASSERT_NE(project, nullptr);
    saved = project->getAttrString("plugin-uuid");
  }
  void TearDown() override {
    setUuid(saved);
    CPluginFixture::TearDown();
  }
  void setUuid(const orv::CString& text) {
    ASSERT_EQ(project->setAttrStringFromDataSet(orv::CString("plugin-uuid"), text, false), nullptr);
  }

  CObject* project = nullptr;
  orv::CString saved;
};

TEST_F(TandemEchoFactoryTest, AnUnreadableClassIdGivesNoFactoryAndNothingIsCached) {
  setUuid(saved.mid(0, 35));
  EXPECT_EQ(vst::CAudioWrapperVST3::getPluginFactory(), nullptr);
  EXPECT_EQ(vst::CAudioWrapperVST3::getPluginFactory(), nullptr);
  setUuid(orv::CString("6A1C2E84-3B7D-4F19-9E05-D2C8B41F7A6G"));
  EXPECT_EQ(vst::CAudioWrapperVST3::getPluginFactory(), nullptr);

  // Other characters at the dash positions are ignored.
  setUuid(orv::CString("6A1C2E84x3B7Dx4F19x9E05xD2C8B41F7A63"));
  IPluginFactory* factory = vst::CAudioWrapperVST3::getPluginFactory();
  ASSERT_NE(factory, nullptr);
  PClassInfo info;
  ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
  uint8_t expected[16];
  ASSERT_TRUE(CSystem::parseUUID(saved, expected));
  EXPECT_EQ(std::memcmp(info.cid, expected, 16), 0);
  EXPECT_EQ(factory->release(), 0u);

  // A new factory after the last release describes the same class.
  setUuid(saved);
  factory = vst::CAudioWrapperVST3::getPluginFactory();
  ASSERT_NE(factory, nullptr);
  PClassInfo again;
  ASSERT_EQ(factory->getClassInfo(0, &again), kResultOk);
  EXPECT_EQ(std::memcmp(again.cid, expected, 16), 0);
  EXPECT_STREQ(again.name, "Tandem Echo");
  EXPECT_EQ(factory->release(), 0u);
}

class TandemEchoBundleTest : public CBundleFixture {};

TEST_F(TandemEchoBundleTest, TheFactoryIsOneObjectDescribingTheEffect) {
  expectOneFactory(module);
  IPluginFactory* factory = module.factory();
  PFactoryInfo info;
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Orvalis");
  EXPECT_STREQ(info.url, "https://www.orvalis.example");
  EXPECT_STREQ(info.email, "support@orvalis.example");
  ASSERT_EQ(factory->countClasses(), 1);
  IPluginFactory3* f3 = nullptr;
  ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&f3)), kResultOk);
  PClassInfoW w;
  ASSERT_EQ(f3->getClassInfoUnicode(0, &w), kResultOk);
  f3->release();
  uint8_t cid[16];
  ASSERT_TRUE(CSystem::parseUUID(orv::CString("6A1C2E84-3B7D-4F19-9E05-D2C8B41F7A63"), cid));
  EXPECT_EQ(std::memcmp(w.cid, cid, 16), 0);
  EXPECT_EQ(ascii16(w.name), "Tandem Echo");
  EXPECT_STREQ(w.category, "Audio Module Class");
  EXPECT_EQ(w.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(w.subCategories, "Fx|Delay");
  EXPECT_EQ(w.classFlags, 0u);
  EXPECT_EQ(ascii16(w.vendor), "");
  EXPECT_EQ(ascii16(w.version), "1.0.0");
  EXPECT_EQ(ascii16(w.sdkVersion), "VST 3.7.2");
}

TEST_F(TandemEchoBundleTest, OneObjectIsComponentProcessorControllerAndUnitInfo) {
  expectOneObject(*plugin,
                  {"CAudioWrapperVST3", "SingleComponentEffect", "EditController", "ComponentBase", "FObject"});

  IUnitInfo* units = nullptr;
  ASSERT_EQ(plugin->component->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&units)), kResultOk);
  EXPECT_EQ(units->getUnitCount(), 1);
  UnitInfo root{};
  ASSERT_EQ(units->getUnitInfo(0, root), kResultOk);
  EXPECT_EQ(root.id, 0);
  EXPECT_EQ(root.parentUnitId, -1);
  EXPECT_EQ(ascii16(root.name), "Root");
  EXPECT_EQ(root.programListId, 999);
  EXPECT_EQ(units->getUnitInfo(1, root), kResultFalse);
  EXPECT_EQ(units->getSelectedUnit(), 0);
  EXPECT_EQ(units->selectUnit(0), kResultOk);
  EXPECT_EQ(units->selectUnit(1), kResultFalse);
  ASSERT_EQ(units->getProgramListCount(), 1);
  ProgramListInfo list{};
  ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
  EXPECT_EQ(list.id, 999);
  EXPECT_EQ(ascii16(list.name), "Programs");
  EXPECT_EQ(list.programCount, 11);
  EXPECT_EQ(units->getProgramListInfo(1, list), kResultFalse);
  String128 name{};
  ASSERT_EQ(units->getProgramName(999, 1, name), kResultOk);
  EXPECT_EQ(ascii16(name), "Stereo Ping-Pong");
  EXPECT_EQ(units->getProgramName(998, 1, name), kResultFalse);
  EXPECT_EQ(units->hasProgramPitchNames(999, 0), kResultFalse);
  units->release();

  // The editor view, for X11 windows only; the name is compared exactly.
  IPlugView* view = plugin->controller->createView(ViewType::kEditor);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported("NSView"), kResultFalse);
  EXPECT_EQ(view->release(), 0u);
  EXPECT_EQ(plugin->controller->createView("Editor"), nullptr);
  // A second initialize is refused.
  EXPECT_EQ(plugin->component->initialize(static_cast<IHostApplication*>(&host)), kResultFalse);
  IProcessContextRequirements* requirements = nullptr;
  ASSERT_EQ(plugin->component->queryInterface(IProcessContextRequirements::iid,
                                              reinterpret_cast<void**>(&requirements)),
            kResultOk);
  EXPECT_EQ(requirements->getProcessContextRequirements(), uint32(IProcessContextRequirements::kNeedTempo));
  requirements->release();
}

TEST_F(TandemEchoBundleTest, TheBusesAreStereoInAndOutWithAnEventInput) {
  IComponent* c = plugin->component;
  ASSERT_EQ(c->getBusCount(kAudio, kInput), 1);
  ASSERT_EQ(c->getBusCount(kAudio, kOutput), 1);
  ASSERT_EQ(c->getBusCount(kEvent, kInput), 1);
  BusInfo info{};
  ASSERT_EQ(c->getBusInfo(kAudio, kInput, 0, info), kResultOk);
  EXPECT_EQ(ascii16(info.name), "Audio In");
  EXPECT_EQ(info.channelCount, 2);
  EXPECT_EQ(info.busType, kMain);
  EXPECT_EQ(info.flags, uint32(BusInfo::kDefaultActive));
  ASSERT_EQ(c->getBusInfo(kAudio, kOutput, 0, info), kResultOk);
  EXPECT_EQ(ascii16(info.name), "Audio Out");
  ASSERT_EQ(c->getBusInfo(kEvent, kInput, 0, info), kResultOk);
  EXPECT_EQ(ascii16(info.name), "MIDI In");
  EXPECT_EQ(info.channelCount, 1);

  for (int32 size : {0, 1})
    EXPECT_EQ(plugin->processor->canProcessSampleSize(size), kResultOk) << size;
  for (int32 size : {-1, 2, 3})
    EXPECT_EQ(plugin->processor->canProcessSampleSize(size), kResultFalse) << size;
}

TEST_F(TandemEchoBundleTest, ArrangementsAreTakenOrReplaced) {
  const SpeakerArrangement mono = 0x80000, stereo = 0x3, surround51 = 0x3F;
  const struct {
    const char* what;
    std::vector<SpeakerArrangement> ins, outs;
    tresult answer;
    SpeakerArrangement in, out;
  } cases[] = {
      {"stereo to stereo", {stereo}, {stereo}, kResultOk, stereo, stereo},
      {"mono to stereo", {mono}, {stereo}, kResultOk, mono, stereo},
      {"stereo to mono", {stereo}, {mono}, kResultFalse, mono, stereo},
      {"5.1 to 5.1", {surround51}, {surround51}, kResultFalse, stereo, stereo},
      {"an input without channels", {0}, {stereo}, kResultFalse, stereo, stereo},
      {"mono to no channels", {mono}, {0}, kResultOk, mono, 0},
      {"a side-chain the plug-in does not use", {stereo, stereo}, {stereo}, kResultOk, stereo, stereo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SpeakerArrangement> ins = c.ins, outs = c.outs;
    EXPECT_EQ(plugin->processor->setBusArrangements(ins.data(), int32(ins.size()), outs.data(), int32(outs.size())),
              c.answer);
    SpeakerArrangement in = 1, out = 1;
    EXPECT_EQ(plugin->processor->getBusArrangement(kInput, 0, in), kResultOk);
    EXPECT_EQ(plugin->processor->getBusArrangement(kOutput, 0, out), kResultOk);
    EXPECT_EQ(in, c.in);
    EXPECT_EQ(out, c.out);
    // Never a "Sidechain" bus, and the event input stays.
    EXPECT_EQ(plugin->component->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(plugin->component->getBusCount(kEvent, kInput), 1);
  }
  SpeakerArrangement one = stereo;
  EXPECT_EQ(plugin->processor->setBusArrangements(&one, 0, &one, 1), kResultFalse);
  EXPECT_EQ(plugin->processor->setBusArrangements(&one, 1, &one, 0), kResultFalse);
}

TEST_F(TandemEchoBundleTest, EveryHostVisibleParameterAndTheProgramParameter) {
  IEditController* c = plugin->controller;
  const int32 count = c->getParameterCount();
  ASSERT_EQ(count, 38);
  std::vector<ParamID> ids;
  int bypasses = 0;
  for (int32 i = 0; i < count; ++i) {
    ParameterInfo info{};
    ASSERT_EQ(c->getParameterInfo(i, info), kResultOk);
    ids.push_back(info.id);
    const std::string title = ascii16(info.title);
    SCOPED_TRACE(title);
    EXPECT_FALSE(title.empty());
    EXPECT_GE(info.defaultNormalizedValue, 0.0);
    EXPECT_LE(info.defaultNormalizedValue, 1.0);
    EXPECT_EQ(info.unitId, 0);
    if (i == count - 1) {
      EXPECT_EQ(title, "Program");
      EXPECT_EQ(info.id, 999u);
      EXPECT_EQ(info.flags, 0x8008);
      EXPECT_EQ(info.stepCount, 10);
    } else if (title == "Bypass") {
      ++bypasses;
      EXPECT_EQ(info.id, ParamID(i));
      EXPECT_EQ(info.flags, 0x10001);
      EXPECT_EQ(info.stepCount, 1);
    } else {
      EXPECT_EQ(info.id, ParamID(i));
      EXPECT_EQ(info.flags, 1);
      EXPECT_EQ(info.stepCount, 0);
    }
  }
  EXPECT_EQ(bypasses, 1);

  // The program list's texts; programs are not chosen by text.
  std::vector<std::string> programs;
  for (int32 p = 0; p <= 10; ++p) {
    String128 text{};
    ASSERT_EQ(c->getParamStringByValue(999, p / 10.0, text), kResultOk);
    programs.push_back(ascii16(text));
  }
  EXPECT_EQ(programs[0], "Default");
  EXPECT_EQ(programs[1], "Stereo Ping-Pong");
  EXPECT_THAT(programs, testing::Each(testing::Not(testing::HasSubstr(":"))));
  std::u16string text = utf16("Default");
  ParamValue v = 0.5;
  EXPECT_EQ(c->getParamValueByString(999, reinterpret_cast<TChar*>(text.data()), v), kResultFalse);
}

TEST_F(TandemEchoBundleTest, ValuesAreClampedAndTextsAreTheParametersOwn) {
  IEditController* c = plugin->controller;
  const ParamID feedback = ParamID(idOf(*plugin, "1Feedbk"));
  EXPECT_EQ(textOf(*plugin, "1Feedbk"), "-12.0");
  EXPECT_EQ(c->setParamNormalized(feedback, 1.5), kResultOk);
  EXPECT_EQ(c->getParamNormalized(feedback), 1.0);
  EXPECT_EQ(textOf(*plugin, "1Feedbk"), "-1.0");
  // Unreadable text gives the default.
  ParameterInfo info{};
  ASSERT_EQ(c->getParameterInfo(int32(feedback), info), kResultOk);
  std::u16string junk = utf16("no number");
  ParamValue v = -1.0;
  EXPECT_EQ(c->getParamValueByString(feedback, reinterpret_cast<TChar*>(junk.data()), v), kResultOk);
  EXPECT_DOUBLE_EQ(v, info.defaultNormalizedValue);
  // Host edits are not reported back.
  EXPECT_TRUE(handler.edits.empty());
}

TEST_F(TandemEchoBundleTest, LatencyIsZeroAndTheTailCoversTheEchoes) {
  ASSERT_EQ(plugin->setup(44100.0, 512, kSample32), kResultOk);
  EXPECT_EQ(plugin->processor->getLatencySamples(), 0u);
  // "plugin-tail" (8 s) covers the default preset.
  EXPECT_EQ(plugin->processor->getTailSamples(), 352800u);
  // About 330 s worth at -1 dB feedback and a 3 s period (40 BPM on 4/4,
  // 200 %): 3 s of delay and the loops of 3 s, 1 dB each, that take a loop
  // built up to 1 / (1 - 0.891) times its -6 dB echo (+13.3 dB) 96 dB below
  // full scale.
  setText(*plugin, "BPM", "40");
  setText(*plugin, "1Delay", "200");
  setText(*plugin, "1RepPer", "200");
  setText(*plugin, "1Feedbk", "-1");
  const double buildUp = 20.0 * std::log10(0.501187 / (1.0 - std::pow(10.0, -1.0 / 20.0)));
  EXPECT_NEAR(double(plugin->processor->getTailSamples()) / 44100.0, 3.0 + (96.0 + buildUp) * 3.0, 0.01);
  ASSERT_EQ(plugin->setup(48000.0, 512, kSample32), kResultOk);
  EXPECT_NEAR(double(plugin->processor->getTailSamples()) / 48000.0, 3.0 + (96.0 + buildUp) * 3.0, 0.01);
}

TEST_F(TandemEchoBundleTest, TheChannelContextIsTaken) {
  ChannelContext::IInfoListener* listener = nullptr;
  ASSERT_EQ(plugin->component->queryInterface(ChannelContext::IInfoListener::iid,
                                              reinterpret_cast<void**>(&listener)),
            kResultOk);
  EXPECT_EQ(listener->setChannelContextInfos(nullptr), kResultOk);
  listener->release();
}

// --- the tail

class TandemEchoTailTest : public CBundleFixture {
protected:
  static constexpr double kRate = 44100.0;
  static constexpr int32 kBlock = 512;

  void startAt(orvload::CPluginInstance& p) {
    ASSERT_EQ(p.setup(kRate, kBlock, kSample64), kResultOk);
    ASSERT_EQ(p.start(), kResultOk);
  }
  // A factory preset chosen by the host, while no block has played (its
  // values are then in force at once).
  static void choose(orvload::CPluginInstance& p, const std::string& preset) {
    ParameterInfo info{};
    int32 steps = 0;
    for (int32 i = 0; i < p.controller->getParameterCount(); ++i)
      if (p.controller->getParameterInfo(i, info) == kResultOk && info.id == 999)
        steps = info.stepCount;
    for (int32 s = 0; s <= steps; ++s) {
      const double v = steps > 0 ? double(s) / steps : 0.0;
      String128 name{};
      if (p.controller->getParamStringByValue(999, v, name) == kResultOk && ascii16(name) == preset) {
        EXPECT_EQ(p.controller->setParamNormalized(999, v), kResultOk);
        return;
      }
    }
    ADD_FAILURE() << "no preset " << preset;
  }
  static std::vector<std::string> presetNames(orvload::CPluginInstance& p) {
    std::vector<std::string> names;
    IUnitInfo* units = nullptr;
    if (p.component->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&units)) != kResultOk || units == nullptr)
      return names;
    ProgramListInfo list{};
    if (units->getProgramListInfo(0, list) == kResultOk)
      for (int32 i = 0; i < list.programCount; ++i) {
        String128 name{};
        if (units->getProgramName(list.id, i, name) == kResultOk)
          names.push_back(ascii16(name));
      }
    units->release();
    return names;
  }
  // The input on both sides, then silence; the output's largest magnitude
  // per sample (either side).
  static std::vector<float> play(orvload::CPluginInstance& p, const std::vector<double>& input, double silence) {
    const int64_t frames = int64_t(input.size()) + int64_t(silence * kRate);
    std::vector<float> level;
    level.reserve(size_t(frames + kBlock));
    for (int64_t pos = 0; pos < frames; pos += kBlock) {
      for (int c = 0; c < 2; ++c)
        for (int32 i = 0; i < kBlock; ++i)
          p.in64(0, c)[i] = pos + i < int64_t(input.size()) ? input[size_t(pos + i)] : 0.0;
      EXPECT_EQ(p.process(kBlock), kResultOk);
      for (int32 i = 0; i < kBlock; ++i)
        level.push_back(float(std::max(std::fabs(p.out64(0, 0)[i]), std::fabs(p.out64(0, 1)[i]))));
    }
    return level;
  }
  // Seconds from the input's end until the level stays below -96 dBFS.
  static double fallOf(const std::vector<float>& level, size_t inputFrames) {
    const double floor = std::pow(10.0, -96.0 / 20.0);
    size_t last = 0;
    for (size_t i = 0; i < level.size(); ++i)
      if (level[i] > floor)
        last = i + 1;
    EXPECT_LT(last + kBlock, level.size()) << "still sounding at the end of the render";
    return (double(last) - double(inputFrames)) / kRate;
  }
  static double tailOf(orvload::CPluginInstance& p) { return double(p.processor->getTailSamples()) / kRate; }
  static std::vector<double> burst() {
    std::vector<double> x(size_t(kRate / 10));
    uint32_t seed = 1;
    for (double& v : x) {
      seed = seed * 1664525u + 1013904223u;
      v = double(seed >> 8) / double(1u << 24) - 0.5;
    }
    return x;
  }
};

TEST_F(TandemEchoTailTest, ALoopThatCanSustainItselfReportsAnInfiniteTail) {
  ASSERT_EQ(plugin->setup(kRate, kBlock, kSample64), kResultOk);
  choose(*plugin, "Overdriven Delay");
  EXPECT_EQ(plugin->processor->getTailSamples(), kInfiniteTail);
  // It does sustain: 20 s after a 0.1 s burst it still sounds.
  ASSERT_EQ(plugin->start(), kResultOk);
  const std::vector<float> level = play(*plugin, burst(), 20.0);
  EXPECT_GT(*std::max_element(level.end() - int64_t(kRate), level.end()), std::pow(10.0, -60.0 / 20.0));
  plugin->stop();
  choose(*plugin, "Default");
  EXPECT_EQ(plugin->processor->getTailSamples(), 352800u);
  // An undamped filter in the loop sustains at any feedback.
  setText(*plugin, "1Feedbk", "-48");
  setText(*plugin, "1FltEn", "On");
  setText(*plugin, "1FltQ", "1");
  EXPECT_EQ(plugin->processor->getTailSamples(), kInfiniteTail);
}

// The tail covers what is measured: an impulse, and a full-scale 1001 Hz
// sine, whose cycles fit the 18,900-sample loop at 44.1 kHz 429 times, so
// that every trip adds in phase and the loop's level builds up before the
// input stops.
TEST_F(TandemEchoTailTest, TheTailIsNeverShorterThanTheMeasuredFall) {
  ASSERT_EQ(plugin->setup(kRate, kBlock, kSample64), kResultOk);
  setText(*plugin, "1Feedbk", "-1");
  setText(*plugin, "2Feedbk", "-1");
  const double tail = tailOf(*plugin);
  ASSERT_EQ(plugin->start(), kResultOk);
  const double impulseFall = fallOf(play(*plugin, {1.0}, 60.0), 1);
  std::vector<double> sine(size_t(10 * kRate));
  for (size_t i = 0; i < sine.size(); ++i)
    sine[i] = std::sin(2.0 * std::numbers::pi * 1001.0 * double(i) / kRate);
  plugin->stop();
  ASSERT_EQ(plugin->start(), kResultOk);
  const double sineFall = fallOf(play(*plugin, sine, 60.0), sine.size());
  EXPECT_GT(impulseFall, 30.0);
  EXPECT_GE(tail, impulseFall);
  EXPECT_GE(tail, sineFall);
  plugin->stop();

  // Every factory preset with a finite tail, after a burst ("Low-Pass
  // Delay" falls for 11 s: its filter's peak lifts the loop).
  for (const std::string& name : presetNames(*plugin)) {
    SCOPED_TRACE(name);
    std::string error;
    orvload::CPluginInstance* p = make(error);
    ASSERT_NE(p, nullptr) << error;
    ASSERT_EQ(p->setup(kRate, kBlock, kSample64), kResultOk);
    choose(*p, name);
    if (p->processor->getTailSamples() == kInfiniteTail)
      continue;
    const double presetTail = tailOf(*p);
    ASSERT_EQ(p->start(), kResultOk);
    const std::vector<double> input = burst();
    EXPECT_GE(presetTail, fallOf(play(*p, input, presetTail + 5.0), input.size()));
    p->stop();
  }
}

} // namespace
} // namespace orv::test

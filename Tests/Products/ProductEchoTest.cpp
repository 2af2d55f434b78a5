// The product's echo run end to end through the offline harness: the
// default preset's impulse response at four rates and four block lengths,
// the factory preset "Stereo Ping-Pong", the switches that remove
// processes, and 10 s of noise through both lines with filters and
// tremolos on against the plain reference model.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioProcess.h"
#include "Audio/CAudioProcessStack.h"
#include "Core/CStringArray.h"
#include "Products/PluginTestSupport.h"
#include "Support/CAllocationWatch.h"
#include "Support/COfflineEcho.h"
#include "Support/EchoReference.h"

namespace orv {
namespace {

using test::CEchoReference;
using test::CEchoSettings;

struct CStereo {
  std::vector<double> l, r;
};

class ProductEchoTest : public test::CPluginFixture {
protected:
  test::COfflineEcho& echo(double rate = 44100.0) {
    graphs.push_back(std::make_unique<test::COfflineEcho>());
    capture.take();
    EXPECT_EQ(test::errorLines(graphs.back()->build(rate)), std::vector<std::string>{});
    return *graphs.back();
  }
  // in through the graph in host blocks of blockLength.
  static CStereo run(test::COfflineEcho& e, const CStereo& in, int32_t blockLength) {
    const size_t n = in.l.size();
    CStereo out{std::vector<double>(n, 9.0), std::vector<double>(n, 9.0)};
    for (size_t pos = 0; pos < n; pos += size_t(blockLength)) {
      const int32_t len = int32_t(std::min(n - pos, size_t(blockLength)));
      const double* inputs[2] = {&in.l[pos], &in.r[pos]};
      double* outputs[2] = {&out.l[pos], &out.r[pos]};
      e.process(inputs, outputs, 2, len);
    }
    return out;
  }
  static CStereo impulse(size_t n, bool onRight = false) {
    CStereo in{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
    (onRight ? in.r : in.l)[0] = 1.0;
    return in;
  }
  static CStereo noise(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    CStereo s{std::vector<double>(n), std::vector<double>(n)};
    for (size_t i = 0; i < n; ++i) {
      s.l[i] = d(gen);
      s.r[i] = d(gen);
    }
    return s;
  }
  // Activates the factory preset of that name through the master registry.
  static void activate(test::COfflineEcho& e, const std::string& name) {
    auto* master = dynamic_cast<CAudioParamRegistry*>(e.root->findObject(CString("plugin.param-registry")));
    ASSERT_NE(master, nullptr);
    CStringArray names;
    int32_t current = 0;
    master->getPresetNames(true, names, current);
    for (int32_t i = 0; i < names.count(); ++i)
      if (test::str(*names[i]) == name || test::str(*names[i]).ends_with(":" + name)) {
        master->activateRomPreset(i);
        return;
      }
    FAIL() << "no factory preset " << name;
  }
  // Both lines' filters (low-pass, 1000 Hz, q 0.1, drive 50 %) and
  // tremolos on, line 0's before the filter, line 1's on the output.
  static void everythingOn(test::COfflineEcho& e) {
    for (int32_t g = 0; g < 2; ++g) {
      EXPECT_TRUE(e.set("modTandemEcho.flt-enable", 1.0, g));
      EXPECT_TRUE(e.set("modTandemEcho.flt-type", 2.0, g));
      EXPECT_TRUE(e.set("modTandemEcho.flt-freq", 1000.0, g));
      EXPECT_TRUE(e.set("modTandemEcho.flt-q", 0.1, g));
      EXPECT_TRUE(e.set("modTandemEcho.flt-drive", 0.5, g));
      EXPECT_TRUE(e.set("modTandemEcho.trem-enable", 1.0, g));
      EXPECT_TRUE(e.set("modTandemEcho.trem-pos", double(g), g));
    }
  }
  bool hasInstance(test::COfflineEcho& e, const std::string& path) { return e.findInstance(path) != nullptr; }

  std::vector<std::unique_ptr<test::COfflineEcho>> graphs;
};

// 140 BPM 4/4: the base time 60/140 s is each line's delay and period; the
// loop is the feedback delay plus the ring.
TEST_F(ProductEchoTest, TheDefaultPresetsImpulseResponse) {
  struct CCase {
    double rate;
    int64_t first, second;
  } cases[] = {{44100, 18900, 37800}, {48000, 20571, 41142}, {96000, 41143, 82286}, {22050, 9450, 18900}};
  for (const CCase& c : cases)
    for (int32_t blockLength : {1, 64, 512, 4096}) {
      SCOPED_TRACE(testing::Message() << c.rate << " Hz, blocks of " << blockLength);
      test::COfflineEcho& e = echo(c.rate);
      const size_t n = size_t(c.rate == 44100 ? 60000 : c.second + 100);
      const CStereo out = run(e, impulse(n), blockLength);
      EXPECT_THAT(capture.take(), testing::IsEmpty());
      EXPECT_NEAR(out.l[0], 1.0, 1e-6);
      EXPECT_NEAR(out.l[size_t(c.first)], 0.501187, 1e-6);
      EXPECT_NEAR(out.l[size_t(c.second)], 0.125893, 1e-6);
      if (c.rate == 44100) {
        EXPECT_NEAR(out.l[56700], 0.031623, 1e-6);
      }
      int64_t others = 0;
      for (size_t i = 0; i < n; ++i) {
        const bool echoAt = i == 0 || int64_t(i) == c.first || int64_t(i) == c.second || (c.rate == 44100 && i == 56700);
        others += !echoAt && std::fabs(out.l[i]) >= 1e-12;
        ASSERT_LT(std::fabs(out.r[i]), 1e-12) << i;
      }
      EXPECT_EQ(others, 0);
      graphs.clear();
    }
}

TEST_F(ProductEchoTest, StereoPingPongCrossesToTheRightAndBack) {
  test::COfflineEcho& e = echo();
  activate(e, "Stereo Ping-Pong");
  const CStereo out = run(e, impulse(40000), 512);
  EXPECT_NEAR(out.l[0], 1.0, 1e-6);
  EXPECT_NEAR(out.r[18900], 0.501187, 1e-6);
  EXPECT_LT(std::fabs(out.l[18900]), 1e-12);
  EXPECT_NEAR(out.l[37800], 0.125893, 1e-6);
  EXPECT_LT(std::fabs(out.r[37800]), 1e-12);
}

TEST_F(ProductEchoTest, DryMuteRemovesTheDryGainAndKeepsTheEchoes) {
  test::COfflineEcho& e = echo();
  ASSERT_TRUE(e.set("modTandemEcho.drymute", 1.0));
  const CStereo out = run(e, impulse(40000), 512);
  EXPECT_FALSE(hasInstance(e, "modTandemEcho.modDryGain"));
  EXPECT_LT(std::fabs(out.l[0]), 1e-12);
  EXPECT_NEAR(out.l[18900], 0.501187, 1e-6);
  EXPECT_NEAR(out.l[37800], 0.125893, 1e-6);
}

// The host's Bypass hands on the graph's input as it entered: modBypass
// passes the dry buffers themselves.
TEST_F(ProductEchoTest, BypassOutputsTheInputUnchanged) {
  test::COfflineEcho& e = echo();
  ASSERT_TRUE(e.set("bypass-enable", 1.0));
  const CStereo in = noise(30000, 11);
  const CStereo out = run(e, in, 512);
  EXPECT_EQ(out.l, in.l);
  EXPECT_EQ(out.r, in.r);
}

// The echo line's copy of group g inside the stacked "modGrouping".
CAudioProcess* lineCopy(test::COfflineEcho& e, int32_t g) {
  CAudioProcess* echoProcess = dynamic_cast<CAudioProcess*>(e.findInstance("modTandemEcho"));
  CAudioProcess::CEntry* entry = echoProcess != nullptr ? echoProcess->findEntry(CString("modGrouping")) : nullptr;
  auto* stack = entry != nullptr ? dynamic_cast<CAudioProcessStack*>(entry->instance) : nullptr;
  for (int32_t i = 0; stack != nullptr && i < stack->getInstanceCount(); ++i) {
    const CAudioProcessStack::CInstance* instance = stack->getInstance(i);
    if (instance->groupId == g && instance->levels.count() > 0 && instance->levels[0]->copies.count() > 0)
      return dynamic_cast<CAudioProcess*>(instance->levels[0]->copies[0]->process);
  }
  return nullptr;
}

bool hasMember(CAudioProcess* line, const char* name) {
  CAudioProcess::CEntry* entry = line != nullptr ? line->findEntry(CString(name)) : nullptr;
  return entry != nullptr && entry->instance != nullptr;
}

TEST_F(ProductEchoTest, TheLineSwitchesRemoveTheFilterAndTheTremoloButNeverTheOscillator) {
  struct CCase {
    double filter, tremolo;
  } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const CCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "flt-enable " << c.filter << ", trem-enable " << c.tremolo);
    test::COfflineEcho& e = echo();
    for (int32_t g = 0; g < 2; ++g) {
      ASSERT_TRUE(e.set("modTandemEcho.flt-enable", c.filter, g));
      ASSERT_TRUE(e.set("modTandemEcho.trem-enable", c.tremolo, g));
    }
    run(e, impulse(1024), 512);
    for (int32_t g = 0; g < 2; ++g) {
      CAudioProcess* line = lineCopy(e, g);
      ASSERT_NE(line, nullptr) << g;
      EXPECT_EQ(hasMember(line, "modMMF"), c.filter != 0) << g;
      EXPECT_EQ(hasMember(line, "modTremolo"), c.tremolo != 0) << g;
      EXPECT_TRUE(hasMember(line, "modOsc")) << g;
    }
    graphs.clear();
  }
}

// The stored values of the echo's parameters as the reference's settings.
double stored(test::COfflineEcho& e, const std::string& key, int32_t group = 0) {
  CAudioParam* p = e.collector->findParam(CString(("plugin.modMain.modTandemEcho." + key).c_str()));
  EXPECT_NE(p, nullptr) << key;
  if (p == nullptr)
    return 0;
  CAudioParam::CLock lock(p, nullptr);
  const CAudioParamStorage& s = p->getValues();
  const int32_t g = s.isSingleGroup ? 0 : group;
  if (s.getElementCount(g) > 0)
    return s.getGroup(g)[0];
  const double* d = s.getDefaultElement(0);
  return d != nullptr ? *d : 0.0;
}

CEchoSettings settingsOf(test::COfflineEcho& e) {
  CEchoSettings s;
  s.bpm = stored(e, "bpm");
  s.multNum = int(stored(e, "mult-num"));
  s.multDen = int(stored(e, "mult-den"));
  s.dryGain = stored(e, "drygain");
  s.dryMute = stored(e, "drymute") >= 0.5;
  s.wetGain = stored(e, "wetgain");
  for (int32_t g = 0; g < 2; ++g) {
    test::CEchoLineSettings& l = s.lines[g];
    l.delay = stored(e, "delay", g);
    l.period = stored(e, "period", g);
    l.feedback = stored(e, "feedback", g);
    l.panning = stored(e, "panning", g);
    l.gain = stored(e, "gain", g);
    l.filterOn = stored(e, "flt-enable", g) >= 0.5;
    l.filterType = stored(e, "flt-type", g);
    l.filterFreq = stored(e, "flt-freq", g);
    l.filterQ = stored(e, "flt-q", g);
    l.filterDrive = stored(e, "flt-drive", g);
    l.tremoloOn = stored(e, "trem-enable", g) >= 0.5;
    l.tremoloPos = stored(e, "trem-pos", g) >= 0.5 ? 1 : 0;
    l.tremoloPeriod = stored(e, "trem-period", g);
    l.tremoloDepth = stored(e, "trem-depth", g);
  }
  return s;
}

double maxDifference(const CStereo& a, const CStereo& b) {
  double d = 0;
  for (size_t i = 0; i < a.l.size(); ++i)
    d = std::max({d, std::fabs(a.l[i] - b.l[i]), std::fabs(a.r[i] - b.r[i])});
  return d;
}

CStereo reference(const CEchoSettings& s, double rate, const CStereo& in) {
  CEchoReference<double> ref(rate, s);
  CStereo out{std::vector<double>(in.l.size()), std::vector<double>(in.l.size())};
  ref.process(in.l.data(), in.r.data(), out.l.data(), out.r.data(), int(in.l.size()));
  return out;
}

// Every setting of the three line switches (the same on both lines) builds
// its path without a sequencing error and sounds as the reference does.
TEST_F(ProductEchoTest, EachOfTheEightSwitchSettingsBuildsAndMatchesTheReference) {
  const CStereo in = noise(22050, 7);
  for (int setting = 0; setting < 8; ++setting) {
    const double trem = setting & 1, output = (setting >> 1) & 1, filter = (setting >> 2) & 1;
    SCOPED_TRACE(testing::Message() << "trem-enable " << trem << ", trem-pos " << output << ", flt-enable " << filter);
    test::COfflineEcho& e = echo();
    for (int32_t g = 0; g < 2; ++g) {
      ASSERT_TRUE(e.set("modTandemEcho.trem-enable", trem, g));
      ASSERT_TRUE(e.set("modTandemEcho.trem-pos", output, g));
      ASSERT_TRUE(e.set("modTandemEcho.flt-enable", filter, g));
    }
    const CStereo out = run(e, in, 512);
    EXPECT_THAT(capture.take(), testing::Not(testing::Contains(testing::HasSubstr("process seq err"))));
    EXPECT_LT(maxDifference(out, reference(settingsOf(e), 44100, in)), 1e-9);
    graphs.clear();
  }
}

// Both lines with filter (low-pass, 1000 Hz, q 0.1, drive 50 %) and
// tremolo, line 0's before the filter and line 1's on the output.
TEST_F(ProductEchoTest, TenSecondsOfNoiseWithFiltersAndTremolosMatchTheReference) {
  test::COfflineEcho& e = echo();
  everythingOn(e);
  const CStereo in = noise(441000, 3);
  const CStereo out = run(e, in, 4096);
  EXPECT_THAT(capture.take(), testing::IsEmpty());
  const CEchoSettings s = settingsOf(e);
  for (int k = 0; k < 2; ++k) {
    const CEchoSettings want = CEchoSettings::filtersAndTremolosOn();
    EXPECT_TRUE(s.lines[k].filterOn && s.lines[k].tremoloOn) << k;
    EXPECT_EQ(s.lines[k].tremoloPos, want.lines[k].tremoloPos) << k;
    EXPECT_EQ(s.lines[k].filterFreq, want.lines[k].filterFreq) << k;
  }
  EXPECT_LT(maxDifference(out, reference(s, 44100, in)), 1e-9);
}

// The loops limit only what they feed back: presets whose dry and wet sum
// above full scale keep doing so, as the reference does.
TEST_F(ProductEchoTest, PresetsThatSumAboveFullScaleKeepDoingSo) {
  for (const char* preset : {"Room Delay", "Cathedral"}) {
    SCOPED_TRACE(preset);
    test::COfflineEcho& e = echo();
    activate(e, preset);
    CStereo in = noise(88200, 17);
    for (size_t i = 0; i < in.l.size(); ++i) {
      in.l[i] *= 0.891251;  // -1 dBFS
      in.r[i] *= 0.891251;
    }
    const CStereo out = run(e, in, 512);
    double peak = 0;
    for (size_t i = 0; i < out.l.size(); ++i)
      peak = std::max({peak, std::fabs(out.l[i]), std::fabs(out.r[i])});
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(maxDifference(out, reference(settingsOf(e), 44100, in)), 1e-9);
    graphs.clear();
  }
}

TEST_F(ProductEchoTest, SteadyBlocksWithEverythingOnAllocateNothing) {
  test::COfflineEcho& e = echo();
  everythingOn(e);
  CStereo in = noise(512, 5), out = noise(512, 6);
  const double* inputs[2] = {in.l.data(), in.r.data()};
  double* outputs[2] = {out.l.data(), out.r.data()};
  // A change of each kind while warming up leaves the spare modules that
  // the watched changes' cross-fades take.
  auto changeAll = [&](double wet, double freq, double type) {
    EXPECT_TRUE(e.set("modTandemEcho.wetgain", wet));
    for (int32_t g = 0; g < 2; ++g) {
      EXPECT_TRUE(e.set("modTandemEcho.flt-freq", freq, g));
      EXPECT_TRUE(e.set("modTandemEcho.flt-type", type, g));
      EXPECT_TRUE(e.set("modTandemEcho.feedback", wet / 2, g));
    }
  };
  for (int i = 0; i < 40; ++i) {
    if (i == 1)
      changeAll(0.4, 1200, 1);
    e.process(inputs, outputs, 2, 512);
  }
  changeAll(0.3, 900, 2);
  test::CAllocationWatch watch;
  for (int i = 0; i < 100; ++i)
    e.process(inputs, outputs, 2, 512);
  if (test::CAllocationWatch::available()) {
    EXPECT_EQ(watch.count(), 0);
  }
}

} // namespace
} // namespace orv

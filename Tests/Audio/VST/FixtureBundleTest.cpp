// The fixture plug-in (Tests/Audio/VST/Fixture) on our SDK equivalents, seen
// as a host sees it: its exports, its factory, the single component, the
// main-thread turns, state, and renders through orvload with exact samples.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CComponentHandler.h"
#include "CHostApplication.h"
#include "CHostModule.h"
#include "CHostStream.h"
#include "CPluginInstance.h"
#include "Audio/VST/BundleChecks.h"
#include "Support/CScratchFolder.h"
#include "Support/TestCommands.h"
#include "base/source/fobject.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using orvload::CHostModule;
using orvload::CPluginInstance;

using orv::test::runCommand;

std::string ascii(const char16* text) {
  std::string out;
  for (int i = 0; text[i] != 0; ++i)
    out.push_back(char(text[i]));
  return out;
}

TEST(FixtureBundleTest, TheModuleExportsTheThreeEntryPointsOnly) {
  EXPECT_THAT(orv::test::definedSymbols(ORV_FIXTURE_MODULE),
              testing::UnorderedElementsAre("GetPluginFactory", "ModuleEntry", "ModuleExit"));
}

TEST(FixtureBundleTest, TheFactoryIsOneObjectDescribedInUnicode) {
  CHostModule module;
  std::string error;
  ASSERT_TRUE(module.load(ORV_FIXTURE_BUNDLE, error)) << error;
  orv::test::expectOneFactory(module);
  IPluginFactory* factory = module.factory();
  PFactoryInfo info;
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Orvalis Test");
  IPluginFactory3* f3 = nullptr;
  ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&f3)), kResultOk);
  ASSERT_EQ(factory->countClasses(), 1);
  PClassInfoW w;
  ASSERT_EQ(f3->getClassInfoUnicode(0, &w), kResultOk);
  EXPECT_EQ(ascii(w.name), "Gain Fixture");
  EXPECT_STREQ(w.category, "Audio Module Class");
  EXPECT_EQ(w.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(w.subCategories, "Fx");
  EXPECT_EQ(ascii(w.sdkVersion), kVstVersionString);
  EXPECT_EQ(f3->getClassInfoUnicode(1, &w), kInvalidArgument);
  f3->release();

  void* obj = reinterpret_cast<void*>(1);
  TUID unknown = {};
  EXPECT_EQ(factory->createInstance(reinterpret_cast<FIDString>(unknown), IComponent::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);

  const CHostModule::CUnload unload = module.unload();
  EXPECT_EQ(unload.factoryRefsLeft, 0u);
  EXPECT_TRUE(unload.exitAnswer);
  EXPECT_TRUE(unload.closed);
}

class FixtureInstanceTest : public testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(module.load(ORV_FIXTURE_BUNDLE, error)) << error;
    plugin = std::make_unique<CPluginInstance>(module.factory(), host, handler);
    ASSERT_TRUE(plugin->create(error)) << error;
  }
  void TearDown() override {
    if (plugin) {
      EXPECT_EQ(plugin->destroy(), 0u);
    }
    EXPECT_TRUE(host.checkBalanced());
    EXPECT_TRUE(handler.checkBalanced());
    EXPECT_EQ(module.unload().factoryRefsLeft, 0u);
  }

  std::vector<uint8_t> state() {
    orvload::CHostStream stream;
    EXPECT_EQ(plugin->component->getState(&stream), kResultOk);
    return stream.bytes;
  }

  CHostModule module;
  orvload::CHostApplication host;
  orvload::CComponentHandler handler;
  std::unique_ptr<CPluginInstance> plugin;
};

TEST_F(FixtureInstanceTest, OneObjectIsComponentProcessorAndController) {
  // Every interface is the one object.
  orv::test::expectOneObject(*plugin,
                             {"CGainFixture", "SingleComponentEffect", "EditController", "ComponentBase", "FObject"});
  IProcessContextRequirements* requirements = nullptr;
  ASSERT_EQ(plugin->component->queryInterface(IProcessContextRequirements::iid,
                                              reinterpret_cast<void**>(&requirements)),
            kResultOk);
  EXPECT_EQ(requirements->getProcessContextRequirements(), uint32(IProcessContextRequirements::kNeedTempo));
  requirements->release();

  // A second initialize is refused.
  EXPECT_EQ(plugin->component->initialize(static_cast<IHostApplication*>(&host)), kResultFalse);
}

TEST_F(FixtureInstanceTest, OnlyTheComponentCarriesState) {
  const std::vector<uint8_t> before = state();
  ASSERT_EQ(before.size(), 28u);
  // The controller's own state calls carry nothing and answer kResultOk.
  orvload::CHostStream empty;
  EXPECT_EQ(plugin->controller->getState(&empty), kResultOk);
  EXPECT_TRUE(empty.bytes.empty());
  orvload::CHostStream other(std::vector<uint8_t>(28, 0xFF));
  EXPECT_EQ(plugin->controller->setState(&other), kResultOk);
  EXPECT_EQ(plugin->controller->setComponentState(&other), kResultOk);
  EXPECT_EQ(other.position, 0);
  EXPECT_EQ(state(), before);
  EXPECT_EQ(plugin->component->setState(nullptr), kInvalidArgument);
}

TEST_F(FixtureInstanceTest, ALatencyChangeOnTheAudioThreadReachesTheHostAtTheNextMainThreadCall) {
  ASSERT_EQ(plugin->setup(44100.0, 256, kSample32), kResultOk);
  ASSERT_EQ(plugin->start(), kResultOk);
  plugin->changes.add(2, 10, 1.0 / 3.0);
  ASSERT_EQ(plugin->process(256), kResultOk);
  // Nothing reaches the host from inside process.
  EXPECT_TRUE(handler.restarts.empty());
  // The host's next call on the main thread runs the turn first.
  EXPECT_EQ(plugin->processor->getLatencySamples(), 16u);
  EXPECT_EQ(handler.restarts, std::vector<int32>{kLatencyChanged});
  // Once only.
  plugin->controller->getParameterCount();
  EXPECT_EQ(handler.restarts.size(), 1u);
  plugin->stop();
}

TEST_F(FixtureInstanceTest, TheProgramIsChosenThroughTheControllerOnly) {
  ParameterInfo info{};
  ASSERT_EQ(plugin->controller->getParameterInfo(3, info), kResultTrue);
  EXPECT_EQ(info.id, 999u);
  EXPECT_EQ(info.flags, ParameterInfo::kIsList | ParameterInfo::kIsProgramChange);
  EXPECT_EQ(info.stepCount, 2);
  EXPECT_EQ(plugin->controller->setParamNormalized(999, 0.5), kResultOk);
  EXPECT_DOUBLE_EQ(plugin->controller->getParamNormalized(0), 0.25);
  // Programs in a process call's queue are not taken.
  ASSERT_EQ(plugin->setup(44100.0, 64, kSample32), kResultOk);
  ASSERT_EQ(plugin->start(), kResultOk);
  plugin->changes.add(999, 0, 1.0);
  ASSERT_EQ(plugin->process(64), kResultOk);
  plugin->stop();
  std::vector<uint8_t> bytes = state();
  double gain = 0;
  std::memcpy(&gain, bytes.data() + 4, 8);
  EXPECT_DOUBLE_EQ(gain, 0.25);
}

TEST_F(FixtureInstanceTest, StateRoundTripsAndBadStatesChangeNothing) {
  ASSERT_EQ(plugin->setup(44100.0, 256, kSample64), kResultOk);
  ASSERT_EQ(plugin->start(), kResultOk);
  plugin->changes.add(0, 0, 0.8);
  plugin->changes.add(1, 5, 1.0);
  ASSERT_EQ(plugin->process(64), kResultOk);
  plugin->stop();
  const std::vector<uint8_t> a = state();
  orvload::CHostStream in(a);
  in.chunk = 1;
  ASSERT_EQ(plugin->component->setState(&in), kResultOk);
  EXPECT_EQ(state(), a);
  // The controller shows the restored values.
  EXPECT_DOUBLE_EQ(plugin->controller->getParamNormalized(0), 0.8);

  std::vector<uint8_t> nan = a;
  const double bad = std::nan("");
  std::memcpy(nan.data() + 4, &bad, 8);
  std::vector<uint8_t> magic = a;
  magic[0] ^= 1;
  for (const std::vector<uint8_t>& bytes : {nan, magic, std::vector<uint8_t>(a.begin(), a.end() - 1)}) {
    orvload::CHostStream badStream(bytes);
    EXPECT_EQ(plugin->component->setState(&badStream), kResultFalse);
    EXPECT_EQ(state(), a);
  }
  orvload::CHostStream failing;
  failing.failAfter = 10;
  EXPECT_EQ(plugin->component->getState(&failing), kResultFalse);
}

// A stereo WAV of float samples.
void writeWav(const std::string& path, const std::vector<float>& interleaved, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_writef_float(file, interleaved.data(), sf_count_t(interleaved.size() / 2));
  sf_close(file);
}

std::vector<double> readWav(const std::string& path, int* channels) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr)
    return {};
  std::vector<double> samples(size_t(info.frames * info.channels));
  sf_readf_double(file, samples.data(), info.frames);
  sf_close(file);
  *channels = info.channels;
  return samples;
}

class FixtureRenderTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(scratch.path.empty());
    folder = scratch.path;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-0.5f, 0.5f);
    input.resize(2 * 3000);
    for (float& x : input)
      x = unit(rng);
    writeWav(folder + "/in.wav", input, 44100);
  }

  std::vector<double> render(const std::string& options, int* status, std::string* out) {
    *out = runCommand(std::string(ORVLOAD_PATH) + " render --module " ORV_FIXTURE_BUNDLE " " + options + " " +
                          folder + "/in.wav " + folder + "/out.wav",
                      status);
    channels = 0;
    return readWav(folder + "/out.wav", &channels);
  }

  orv::test::CScratchFolder scratch{"orvload-render"};
  std::string folder;
  std::vector<float> input;
  int channels = 0;
};

TEST_F(FixtureRenderTest, RendersGiveExactSamplesAtAnyBlockSize) {
  struct CCase {
    const char* params;
    double factor;
  };
  const CCase cases[] = {
      {"", 1.0},
      {"--param Gain=1.5", 1.5},
      {"--param Gain=0.25 --param Latency=32", 0.25},
      {"--param Gain=0.25 --param Bypass=On --param Latency=48", 1.0},
      {"--preset Half", 0.5},
      {"--preset Mute --param Latency=16", 0.0},
      {"--preset Half --param Gain=1.75", 1.75},
  };
  for (const CCase& c : cases)
    for (const char* bits : {"", "--64"})
      for (int block : {1, 64, 512, 4096}) {
        int status = 0;
        std::string out;
        const std::string options = std::string(c.params) + " " + bits + " --block " + std::to_string(block);
        const std::vector<double> samples = render(options, &status, &out);
        ASSERT_EQ(status, 0) << options << "\n" << out;
        ASSERT_EQ(channels, 2) << options;
        ASSERT_EQ(samples.size(), input.size()) << options;
        size_t wrong = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
          const double exact = double(input[i]) * c.factor;
          // 32-bit output is rounded to float once.
          const double expected = bits[0] == 0 ? double(float(exact)) : exact;
          wrong += samples[i] != expected ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0u) << options;
      }
}

TEST_F(FixtureRenderTest, BadOptionsAreRefusedWithAReason) {
  // What the plug-in refuses exits with 1, a bad command line with 2.
  struct CCase {
    const char* options;
    const char* reason;
    int status;
  };
  const CCase cases[] = {
      {"--param Volume=1", "no parameter named \"Volume\"; the parameters are Gain, Bypass, Latency", 1},
      {"--param Gain=loud", "\"loud\" is no value of \"Gain\" (0.00 to 2.00)", 1},
      {"--param Bypass=maybe", "\"maybe\" is no value of \"Bypass\" (Off to On)", 1},
      {"--preset Default", "no preset named \"Default\"; the presets are \"Unity\", \"Half\", \"Mute\"", 1},
      {"--block 0", "--block wants a whole number from 1 to 65536, not \"0\"", 2},
  };
  for (const CCase& c : cases) {
    int status = 0;
    std::string out;
    render(c.options, &status, &out);
    EXPECT_EQ(status, c.status) << c.options;
    EXPECT_THAT(out, testing::HasSubstr(c.reason)) << c.options;
  }
}

TEST(FixtureBundleTest, TheHostsChecksFindAFaultyPlugin) {
  int status = 0;
  const std::string out = runCommand(std::string(ORVLOAD_PATH) + " check " ORV_FAULTY_BUNDLE, &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_THAT(out, testing::HasSubstr("FAIL  a failing write is reported"));
  EXPECT_THAT(out, testing::HasSubstr("FAIL  a truncated state is refused and changes nothing"));
  EXPECT_THAT(out, testing::HasSubstr("FAIL  host objects given back"));
  EXPECT_THAT(out, testing::HasSubstr("FAIL  units and program lists: Programs: 4 programs, step count 2"));
  EXPECT_THAT(out, testing::HasSubstr("Gain: its text \"1.00\" reads back as \"2.00\""));
  EXPECT_THAT(out, testing::HasSubstr("the quiet instance's output changed with the other one's"));
  EXPECT_THAT(out, testing::HasSubstr("checks failed"));
}

} // namespace

// The plug-in instance's processBlock at 48 kHz in 512-frame blocks with
// both lines, both filters (low-pass 1000 Hz) and both tremolos on (line 0
// before the filter, line 1 on the output), with 32-bit and 64-bit host
// buffers, against the float and double reference models in the same run.
// Goals: at most 30 ns (32-bit) and 40 ns (64-bit) per stereo frame, and at
// most 1.5 times the reference of the same precision.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Audio/CAudioBlockData.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioWrapper.h"
#include "BenchSupport.h"
#include "ReferenceEchoBench.h"
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/EmbeddedResourceRow.h"
#include "Platform/CThreadRole.h"
#include "Support/EchoReference.h"
#include "TandemEcho/CreatorTables.h"
#include "TandemEcho/ProductIdentity.h"

namespace {


constexpr double kRate = 48000;
constexpr int kBlock = 512;

class CBenchWrapper : public orv::CAudioWrapper {
public:
  void setHostParamValue(int32_t, double) override {}
  void onProgramChanged(const orv::CUpdateRecord*) override {}
  void beginHostEdit(int32_t) override {}
  void endHostEdit(int32_t) override {}
};

// One second of stereo noise, played in a loop.
template <typename T>
std::vector<T> noise(uint32_t seed) {
  return orv::bench::uniformNoise<T>(seed, size_t(kRate) / kBlock * kBlock);
}

// A main-thread write of element 0 of one group of "plugin.modMain." + key.
void setParam(CBenchWrapper& w, const char* key, double value, int32_t group) {
  orv::CAudioParam* p = w.getCollector()->findParam(orv::CString((std::string("plugin.modMain.") + key).c_str()));
  if (p == nullptr)
    return;
  orv::CAudioParamChange c;
  c.group = group;
  c.count = 1;
  c.source = &w;
  c.setFormat(p->getValues().getFormat());
  c.values = &value;
  c.items = &p->getValues().items;
  p->setValues(c, nullptr, orv::CAudioParamChangeContext());
}

// One instance of the product, set up as the reference is, and resumed.
std::unique_ptr<CBenchWrapper> makeInstance() {
  auto w = std::make_unique<CBenchWrapper>();
  if (orv::CError* err = w->init()) {
    orv::logAndRelease(err);
    return nullptr;
  }
  w->onHostInitialized();
  for (int32_t g = 0; g < 2; ++g) {
    setParam(*w, "modTandemEcho.flt-enable", 1.0, g);
    setParam(*w, "modTandemEcho.flt-type", 2.0, g);
    setParam(*w, "modTandemEcho.flt-freq", 1000.0, g);
    setParam(*w, "modTandemEcho.flt-q", 0.1, g);
    setParam(*w, "modTandemEcho.flt-drive", 0.5, g);
    setParam(*w, "modTandemEcho.trem-enable", 1.0, g);
    setParam(*w, "modTandemEcho.trem-pos", double(g), g);
  }
  w->suspend();
  if (!w->setSampleRate(kRate))
    return nullptr;
  w->setChannelCounts(2, 0, 2);
  w->resume();
  return w;
}

template <typename T>
void wrapperEcho(benchmark::State& state) {
  std::unique_ptr<CBenchWrapper> w = makeInstance();
  if (w == nullptr) {
    state.SkipWithError("the instance did not start");
    return;
  }
  const std::vector<T> inL = noise<T>(1), inR = noise<T>(2);
  std::vector<T> outL(kBlock), outR(kBlock);
  void* ins[2] = {};
  void* outs[2] = {outL.data(), outR.data()};
  orv::CAudioBlockData block;
  block.input.channelCount = 2;
  block.input.is64Bit = sizeof(T) == 8;
  block.output.channels = outs;
  block.output.channelCount = 2;
  block.output.is64Bit = sizeof(T) == 8;
  block.frames = kBlock;
  size_t pos = 0;
  orv::plat::CAudioThreadScope audioThread;
  for (auto _ : state) {
    ins[0] = const_cast<T*>(&inL[pos]);
    ins[1] = const_cast<T*>(&inR[pos]);
    block.input.channels = ins;
    w->processBlock(block);
    benchmark::DoNotOptimize(outL.data());
    benchmark::ClobberMemory();
    pos = pos + 2 * kBlock > inL.size() ? 0 : pos + kBlock;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}

template <typename T>
void referenceEcho(benchmark::State& state) {
  orv::bench::runReferenceEcho<T>(state, kRate, kBlock);
}

BENCHMARK_TEMPLATE(wrapperEcho, float)->Name("wrapper/32-bit")->UseRealTime();
BENCHMARK_TEMPLATE(wrapperEcho, double)->Name("wrapper/64-bit")->UseRealTime();
BENCHMARK_TEMPLATE(referenceEcho, float)->Name("reference/float")->UseRealTime();
BENCHMARK_TEMPLATE(referenceEcho, double)->Name("reference/double")->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  // Per-user data goes to a folder of the run's own.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "orv-wrapper-bench";
  std::filesystem::create_directories(home);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  orv::CApplication::startLibrary(orv::getProductIdentity());
  orv::CApplication::setModuleTables(orv::getCreatorTables(), orv::EmbeddedResourceTable);
  if (orv::CError* err = orv::createApplication()) {
    orv::logAndRelease(err);
    return 1;
  }
  orv::bench::CBestTimes results;
  const bool ran = orv::bench::runBenchmarks(argc, argv, "0.2", results);
  orv::finalizeApplication();
  if (!ran)
    return 1;
  std::printf("\n%-20s %16s %10s %8s\n", "48 kHz, 512 blocks", "ns/stereo frame", "vs ref", "goal");
  const struct {
    const char* name;
    const char* reference;
    double goal;
  } rows[] = {{"wrapper/32-bit", "reference/float", 30.0}, {"wrapper/64-bit", "reference/double", 40.0}};
  for (const auto& r : rows) {
    const double seconds = results.best(r.name);
    const double ref = results.best(r.reference);
    if (seconds < 0 || ref <= 0)
      continue;
    const double ns = seconds * 1e9 / kBlock;
    std::printf("%-20s %16.2f %9.2fx %7.0f %s\n", r.name, ns, seconds / ref, r.goal,
                ns <= r.goal && seconds / ref <= 1.5 ? "met" : "MISSED");
  }
  for (const char* name : {"reference/float", "reference/double"}) {
    const double seconds = results.best(name);
    if (seconds >= 0)
      std::printf("%-20s %16.2f\n", name, seconds * 1e9 / kBlock);
  }
  return 0;
}

// The echo's cost per stereo frame at 48 kHz with both lines, both filters
// (low-pass 1000 Hz, q 0.1, drive 50 %) and both tremolos on (line 0 before
// the filter, line 1 on the output), in 512-sample blocks: the product's
// graph through the offline harness, against the plain reference model in
// double (and float) in the same run. Targets for the graph: at most 1.5x
// the double reference and 40 ns per stereo frame.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "BenchSupport.h"
#include "ReferenceEchoBench.h"
#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataGroup.h"
#include "Core/CAppDataLocal.h"
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/EmbeddedResourceRow.h"
#include "Support/COfflineEcho.h"
#include "Support/EchoReference.h"
#include "Support/TestText.h"
#include "TandemEcho/CreatorTables.h"
#include "TandemEcho/ProductIdentity.h"

namespace {

using orv::test::CEchoSettings;

constexpr double kRate = 48000;
constexpr int kBlock = 512;

// One second of stereo noise, played in a loop.
template <typename T>
std::vector<T> noise(uint32_t seed) {
  return orv::bench::uniformNoise<T>(seed, size_t(kRate) / kBlock * kBlock);
}

template <typename T>
void referenceEcho(benchmark::State& state) {
  orv::bench::runReferenceEcho<T>(state, kRate, kBlock);
}

// The product's application (creator tables, resources, shared tree) with
// its per-user stores in a scratch folder, for the graph benchmark.
class CProductApp {
public:
  CProductApp() {
    std::string pattern = "/tmp/orv-echobench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
      return;
    folder = pattern;
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("HOME", (folder + "/home").c_str(), 1);
    const orv::CString modules((folder + "/modules/").c_str());
    orv::CAppDataGlobal::instance().setModuleFolder(modules);
    orv::CAppDataGroup::instance().setModuleFolder(modules);
    orv::CAppDataLocal::instance().setModuleFolder(modules);
    orv::CApplication::startLibrary(orv::getProductIdentity());
    orv::CApplication::setModuleTables(orv::getCreatorTables(), orv::EmbeddedResourceTable);
    ok = report(orv::createApplication());
  }
  ~CProductApp() {
    orv::finalizeApplication();
    orv::CAppDataGlobal::instance().setModuleFolder(orv::CString());
    orv::CAppDataGroup::instance().setModuleFolder(orv::CString());
    orv::CAppDataLocal::instance().setModuleFolder(orv::CString());
    std::error_code ignored;
    if (!folder.empty())
      std::filesystem::remove_all(folder, ignored);
  }
  CProductApp(const CProductApp&) = delete;
  CProductApp& operator=(const CProductApp&) = delete;

  static bool report(orv::CError* err) {
    const std::vector<std::string> lines = orv::test::errorLines(err);
    for (const std::string& line : lines)
      std::fprintf(stderr, "%s\n", line.c_str());
    return lines.empty();
  }

  std::string folder;
  bool ok = false;
};

bool gProductReady = false;

// The graph with the benchmark's settings, warmed up: the delay lines hold
// their pages and the pools their buffers before the clock runs.
void graphEcho(benchmark::State& state) {
  if (!gProductReady) {
    state.SkipWithError("no product application");
    return;
  }
  auto echo = std::make_unique<orv::test::COfflineEcho>();
  if (!CProductApp::report(echo->build(kRate))) {
    state.SkipWithError("the graph did not build");
    return;
  }
  for (int32_t g = 0; g < 2; ++g) {
    const orv::test::CEchoLineSettings& l = CEchoSettings::filtersAndTremolosOn().lines[g];
    echo->set("modTandemEcho.flt-enable", l.filterOn ? 1.0 : 0.0, g);
    echo->set("modTandemEcho.flt-type", l.filterType, g);
    echo->set("modTandemEcho.flt-freq", l.filterFreq, g);
    echo->set("modTandemEcho.flt-q", l.filterQ, g);
    echo->set("modTandemEcho.flt-drive", l.filterDrive, g);
    echo->set("modTandemEcho.trem-enable", l.tremoloOn ? 1.0 : 0.0, g);
    echo->set("modTandemEcho.trem-pos", double(l.tremoloPos), g);
  }
  const std::vector<double> inL = noise<double>(1), inR = noise<double>(2);
  std::vector<double> outL(kBlock), outR(kBlock);
  double* outputs[2] = {outL.data(), outR.data()};
  size_t pos = 0;
  auto block = [&] {
    const double* inputs[2] = {&inL[pos], &inR[pos]};
    echo->process(inputs, outputs, 2, kBlock);
    pos = pos + 2 * kBlock > inL.size() ? 0 : pos + kBlock;
  };
  for (int i = 0; i < int(kRate) / kBlock; ++i)
    block();
  for (const char* member : {"modMMF", "modTremolo"})
    if (echo->findInstance(std::string("modTandemEcho.modGrouping.") + member) == nullptr) {
      state.SkipWithError("the line runs without its filter or tremolo");
      return;
    }
  for (auto _ : state) {
    block();
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}

BENCHMARK_TEMPLATE(referenceEcho, double)->Name("reference/double")->UseRealTime();
BENCHMARK_TEMPLATE(referenceEcho, float)->Name("reference/float")->UseRealTime();
BENCHMARK(graphEcho)->Name("graph")->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  CProductApp app;
  gProductReady = app.ok;
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.2", results))
    return 1;
  std::printf("\n%-28s %14s\n", "echo at 48 kHz, 512 blocks", "ns per frame");
  for (const char* name : {"reference/double", "reference/float", "graph"}) {
    const double seconds = results.best(name);
    if (seconds >= 0)
      std::printf("%-28s %14.2f\n", name, seconds * 1e9 / kBlock);
  }
  const double graph = results.best("graph"), reference = results.best("reference/double");
  if (graph > 0 && reference > 0)
    std::printf("%-28s %14.2fx   (targets: at most 1.5x and 40 ns per frame)\n", "graph / reference/double",
                graph / reference);
  return 0;
}

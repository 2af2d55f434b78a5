// The built bundle's process call of 0 frames (a host's parameter flush or
// an idle call: the events still apply, the data exchange still runs), in
// the module loaded through the test host, with stereo buses and with none.
// Goal: at most 1 us per call.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "CComponentHandler.h"
#include "CHostApplication.h"
#include "CHostModule.h"
#include "CPluginInstance.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace {

constexpr double kGoalSeconds = 1e-6;

orvload::CPluginInstance* gPlugin = nullptr;

void zeroFrames(benchmark::State& state) {
  const bool withBuses = state.range(0) != 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(gPlugin->process(0, withBuses));
}
BENCHMARK(zeroFrames)->Arg(1)->Name("process/0 frames, stereo")->UseRealTime();
BENCHMARK(zeroFrames)->Arg(0)->Name("process/0 frames, no buses")->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "orv-vst3-bench";
  std::filesystem::create_directories(home);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  if (std::getenv("ORV_LOG_FILE") == nullptr)
    setenv("ORV_LOG_FILE", (home / "module.log").c_str(), 1);
  orvload::CHostModule module;
  std::string error;
  if (!module.load(ORV_TANDEMECHO_BUNDLE, error)) {
    std::fprintf(stderr, "VST3Bench: %s\n", error.c_str());
    return 1;
  }
  orvload::CHostApplication host;
  orvload::CComponentHandler handler;
  int status = 0;
  {
    orvload::CPluginInstance plugin(module.factory(), host, handler);
    if (!plugin.create(error) || plugin.setup(48000.0, 512, Steinberg::Vst::kSample32) != Steinberg::kResultOk ||
        plugin.start() != Steinberg::kResultOk) {
      std::fprintf(stderr, "VST3Bench: %s\n", error.empty() ? "set-up failed" : error.c_str());
      return 1;
    }
    gPlugin = &plugin;
    orv::bench::CBestTimes results;
    const bool ran = orv::bench::runBenchmarks(argc, argv, "0.2", results);
    gPlugin = nullptr;
    plugin.stop();
    plugin.destroy();
    if (!ran)
      status = 1;
    std::printf("\n%-30s %10s %8s\n", "48 kHz", "ns/call", "goal");
    for (const char* name : {"process/0 frames, stereo", "process/0 frames, no buses"}) {
      const double seconds = results.best(name);
      if (seconds >= 0)
        std::printf("%-30s %10.1f %8.0f %s\n", name, seconds * 1e9, kGoalSeconds * 1e9,
                    seconds <= kGoalSeconds ? "met" : "MISSED");
    }
  }
  module.unload();
  return status;
}

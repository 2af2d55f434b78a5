// The echo's cost per stereo frame at 48 kHz with both lines, both filters
// (low-pass 1000 Hz, q 0.1, drive 50 %) and both tremolos on (line 0 before
// the filter, line 1 on the output), in 512-sample blocks: the plain
// reference model in double and float. The graph through the offline
// harness is measured against the double reference once the harness exists.

#include <cstdio>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "Support/EchoReference.h"

namespace {

using orv::test::CEchoReference;
using orv::test::CEchoSettings;

constexpr double kRate = 48000;
constexpr int kBlock = 512;

CEchoSettings benchSettings() {
  CEchoSettings s;
  for (int k = 0; k < 2; ++k) {
    orv::test::CEchoLineSettings& l = s.lines[k];
    l.filterOn = true;
    l.filterType = 2;
    l.filterFreq = 1000;
    l.filterQ = 0.1;
    l.filterDrive = 0.5;
    l.tremoloOn = true;
    l.tremoloPos = k;
  }
  return s;
}

// One second of stereo noise, played in a loop.
template <typename T>
std::vector<T> noise(uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  std::vector<T> v(size_t(kRate) / kBlock * kBlock);
  for (T& x : v)
    x = T(d(gen));
  return v;
}

template <typename T>
void referenceEcho(benchmark::State& state) {
  CEchoReference<T> ref(kRate, benchSettings());
  const std::vector<T> inL = noise<T>(1), inR = noise<T>(2);
  std::vector<T> outL(kBlock), outR(kBlock);
  size_t pos = 0;
  for (auto _ : state) {
    ref.process(&inL[pos], &inR[pos], outL.data(), outR.data(), kBlock);
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
    benchmark::ClobberMemory();
    pos = pos + 2 * kBlock > inL.size() ? 0 : pos + kBlock;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}

BENCHMARK_TEMPLATE(referenceEcho, double)->Name("reference/double")->UseRealTime();
BENCHMARK_TEMPLATE(referenceEcho, float)->Name("reference/float")->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.2", results))
    return 1;
  std::printf("\n%-28s %14s\n", "echo at 48 kHz, 512 blocks", "ns per frame");
  for (const char* name : {"reference/double", "reference/float"}) {
    const double seconds = results.best(name);
    if (seconds >= 0)
      std::printf("%-28s %14.2f\n", name, seconds * 1e9 / kBlock);
  }
  return 0;
}

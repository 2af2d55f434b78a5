#pragma once

// The plain echo model (Tests/Support/EchoReference.h) with filters and
// tremolos on, over one second of stereo noise played in a loop: the base
// line that the graph's and the wrapper's benchmarks are compared with.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "Support/EchoReference.h"

namespace orv::bench {

// The model at rate in blocks of block frames.
template <typename T>
void runReferenceEcho(benchmark::State& state, double rate, int block) {
  test::CEchoReference<T> ref(rate, test::CEchoSettings::filtersAndTremolosOn());
  const size_t frames = size_t(rate) / size_t(block) * size_t(block);
  const std::vector<T> inL = uniformNoise<T>(1, frames), inR = uniformNoise<T>(2, frames);
  std::vector<T> outL(static_cast<size_t>(block)), outR(static_cast<size_t>(block));
  size_t pos = 0;
  for (auto _ : state) {
    ref.process(&inL[pos], &inR[pos], outL.data(), outR.data(), block);
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
    benchmark::ClobberMemory();
    pos = pos + 2 * size_t(block) > inL.size() ? 0 : pos + size_t(block);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * block);
}

} // namespace orv::bench

// The graph's sample work per 512-sample block: a port channel fed by 2 to
// 8 links combined by sum, "avg" and "max" (stereo), and a terminal's
// cross-fade between an old and a new module. The kernels
// (CSampleKernels) carry these loops; the table shows ns per block.

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioChannelDesc.h"
#include "Audio/CAudioProcessBase.h"
#include "Audio/CPagedTable.h"
#include "BenchSupport.h"
#include "Core/CString.h"

namespace {

using orv::CAudioBufferPool;
using orv::CAudioChannelDesc;
using orv::CAudioProcessBase;

constexpr int32_t kBlock = 512;
constexpr int32_t kChannels = 2;

// Hands the same filled buffers on every block (one more reference each).
class CBenchSource : public CAudioProcessBase {
public:
  CBenchSource(CAudioBufferPool* pool, uint32_t seed) {
    bufferPool = pool;
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    CAudioChannelDesc descs[kChannels];
    for (int32_t c = 0; c < kChannels; ++c) {
      descs[c] = CAudioChannelDesc{c, 0, 0};
      buffers[c] = pool->getSamples(kBlock);
      for (int32_t i = 0; i < kBlock; ++i)
        buffers[c][i] = d(gen);
    }
    setOutputLayout(descs, kChannels, 48000.0);
  }
  ~CBenchSource() override {
    for (double* b : buffers)
      CAudioBufferPool::release(b);
  }
  void process() override {
    blockFrames = kBlock;
    for (int32_t c = 0; c < kChannels; ++c) {
      CAudioBufferPool::addRef(buffers[c]);
      publish(c, buffers[c]);
    }
  }

private:
  double* buffers[kChannels] = {};
};

// Gathers (and so combines) its port 0, then lets the block go.
class CBenchSink : public CAudioProcessBase {
public:
  CBenchSink(CAudioBufferPool* pool, int32_t combo) {
    setUp(orv::CString("sink"), nullptr, nullptr, combo, false, nullptr, pool, 0, 0);
  }
  void process() override {
    gatherInputs();
    benchmark::DoNotOptimize(port0->channelRefs[0]->buffer[kBlock - 1]);
    endBlock();
  }
};

void combine(benchmark::State& state, int32_t links, int32_t mode) {
  orv::CPagedTable table;
  CAudioBufferPool* pool = table.getRow(0);
  CBenchSink sink(pool, mode);
  std::vector<std::unique_ptr<CBenchSource>> sources;
  for (int32_t k = 0; k < links; ++k) {
    sources.push_back(std::make_unique<CBenchSource>(pool, uint32_t(k + 1)));
    sources.back()->connectInput(&sink, 0, 0);
  }
  for (auto _ : state) {
    for (auto& s : sources)
      s->process();
    sink.process();
  }
  for (auto& s : sources)
    s->disconnectAll();
}

const int32_t kLinks[] = {2, 3, 4, 5, 8};
const char* const kModes[] = {"sum", "avg", "max"};

std::string combineName(int32_t links, int32_t mode) {
  return "combine " + std::to_string(links) + " links, " + kModes[mode];
}

} // namespace

int main(int argc, char** argv) {
  for (int32_t links : kLinks)
    for (int32_t mode = 0; mode < 3; ++mode)
      benchmark::RegisterBenchmark(combineName(links, mode).c_str(), combine, links, mode)->UseRealTime();
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.2", results))
    return 1;
  std::printf("\n%-34s %14s\n", "stereo, 512-sample blocks", "ns per block");
  for (int32_t links : kLinks)
    for (int32_t mode = 0; mode < 3; ++mode) {
      const double seconds = results.best(combineName(links, mode));
      if (seconds >= 0)
        std::printf("%-34s %14.1f\n", combineName(links, mode).c_str(), seconds * 1e9);
    }
  return 0;
}

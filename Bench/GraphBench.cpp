// The graph per 512-sample block: the product's main graph through the
// offline harness (default preset, 48 kHz, stereo noise), and a port
// channel fed by 2 to 8 links combined by sum, "avg" and "max" (stereo).
// The kernels (CSampleKernels) carry the combining loops; the table shows
// ns per block.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioChannelDesc.h"
#include "Audio/CAudioProcessBase.h"
#include "Audio/CPagedTable.h"
#include "BenchSupport.h"
#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataGroup.h"
#include "Core/CAppDataLocal.h"
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/EmbeddedResourceRow.h"
#include "Support/COfflineEcho.h"
#include "TandemEcho/CreatorTables.h"
#include "TandemEcho/ProductIdentity.h"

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

// The product's application, its per-user stores in a scratch folder (no
// user file is read or written); removed again at the end.
class CProductApplication {
public:
  CProductApplication() {
    char pattern[] = "/tmp/orv-graphbench-XXXXXX";
    if (const char* made = mkdtemp(pattern))
      folder = made;
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("HOME", (folder + "/home").c_str(), 1);
    setModuleFolders(orv::CString((folder + "/modules/").c_str()));
    orv::CApplication::startLibrary(orv::getProductIdentity());
    orv::CApplication::setModuleTables(orv::getCreatorTables(), orv::EmbeddedResourceTable);
    if (orv::CError* error = orv::createApplication())
      print(error);
  }
  ~CProductApplication() {
    orv::finalizeApplication();
    setModuleFolders(orv::CString());
    std::error_code ignored;
    if (!folder.empty())
      std::filesystem::remove_all(folder, ignored);
  }

  static void print(orv::CError* error) {
    for (int32_t i = 0; i < error->lineCount(); ++i)
      std::fprintf(stderr, "%s\n", orv::CString::copyNarrow(error->line(i)).narrowData());
    // Printed: a benchmark has no log to read.
    orv::CError::release(error);
  }

private:
  static void setModuleFolders(const orv::CString& path) {
    orv::CAppDataGlobal::instance().setModuleFolder(path);
    orv::CAppDataGroup::instance().setModuleFolder(path);
    orv::CAppDataLocal::instance().setModuleFolder(path);
  }

  std::string folder;
};

void productGraph(benchmark::State& state) {
  orv::test::COfflineEcho echo;
  if (orv::CError* error = echo.build(48000.0)) {
    CProductApplication::print(error);
    state.SkipWithError("the product graph was not made");
    return;
  }
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  std::vector<double> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
  for (int32_t i = 0; i < kBlock; ++i) {
    left[size_t(i)] = d(gen);
    right[size_t(i)] = d(gen);
  }
  const double* in[] = {left.data(), right.data()};
  double* out[] = {outLeft.data(), outRight.data()};
  // The first blocks build the graph and fill the pools.
  for (int32_t i = 0; i < 16; ++i)
    echo.process(in, out, 2, kBlock);
  for (auto _ : state) {
    echo.process(in, out, 2, kBlock);
    benchmark::DoNotOptimize(outLeft[kBlock - 1]);
  }
}

const int32_t kLinks[] = {2, 3, 4, 5, 8};
const char* const kModes[] = {"sum", "avg", "max"};

std::string combineName(int32_t links, int32_t mode) {
  return "combine " + std::to_string(links) + " links, " + kModes[mode];
}

} // namespace

int main(int argc, char** argv) {
  CProductApplication application;
  benchmark::RegisterBenchmark("product graph", productGraph)->UseRealTime();
  for (int32_t links : kLinks)
    for (int32_t mode = 0; mode < 3; ++mode)
      benchmark::RegisterBenchmark(combineName(links, mode).c_str(), combine, links, mode)->UseRealTime();
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.2", results))
    return 1;
  std::printf("\n%-34s %14s\n", "stereo, 512-sample blocks", "ns per block");
  if (const double seconds = results.best("product graph"); seconds >= 0)
    std::printf("%-34s %14.1f\n", "product graph (modMain), 48 kHz", seconds * 1e9);
  for (int32_t links : kLinks)
    for (int32_t mode = 0; mode < 3; ++mode) {
      const double seconds = results.best(combineName(links, mode));
      if (seconds >= 0)
        std::printf("%-34s %14.1f\n", combineName(links, mode).c_str(), seconds * 1e9);
    }
  return 0;
}

// The core library against its standard counterparts: the pool allocator
// against glibc malloc/free, CString against std::string. Ends with a table of
// the best repetition of every case and the ratio of the two.
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using orv::COrvMemAllocator;

struct CPoolHeap {
  static void* allocate(size_t n) noexcept { return COrvMemAllocator::allocate(n); }
  static void release(void* p) noexcept { COrvMemAllocator::free(p); }
};

struct CSystemHeap {
  static void* allocate(size_t n) noexcept { return std::malloc(n); }
  static void release(void* p) noexcept { std::free(p); }
};

// --- allocator cases

// One block taken and given straight back: the fast path of both.
template <class Heap>
void pairOf(benchmark::State& state, size_t n) {
  for (auto _ : state) {
    void* p = Heap::allocate(n);
    benchmark::DoNotOptimize(p);
    Heap::release(p);
  }
}

// A batch of live blocks of the given sizes, freed in a scrambled order.
struct CBatch {
  std::vector<size_t> sizes;
  std::vector<int> freeOrder;
};

template <class Heap>
void batchOf(benchmark::State& state, const CBatch* batch) {
  const size_t count = batch->sizes.size();
  std::vector<void*> live(count);
  for (auto _ : state) {
    for (size_t i = 0; i < count; ++i)
      live[i] = Heap::allocate(batch->sizes[i]);
    benchmark::DoNotOptimize(live.data());
    benchmark::ClobberMemory();
    for (int i : batch->freeOrder)
      Heap::release(live[size_t(i)]);
  }
}

uint64_t nextRandom(uint64_t& s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}

void scramble(std::vector<int>& order, uint64_t seed) {
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = int(i);
  for (size_t i = order.size(); i > 1; --i)
    std::swap(order[i - 1], order[nextRandom(seed) % i]);
}

// Mostly small blocks, as in the library: 60% up to 128 bytes, 30% up to 1 KiB,
// the rest up to 4080.
CBatch mixedBatch(size_t count) {
  CBatch b;
  uint64_t s = 0x2545F4914F6CDD1Dull;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t r = nextRandom(s);
    const uint64_t bucket = r % 10;
    const uint64_t top = bucket < 6 ? 128 : bucket < 9 ? 1024 : 4080;
    b.sizes.push_back(1 + (r >> 8) % top);
  }
  b.freeOrder.resize(count);
  scramble(b.freeOrder, 7);
  return b;
}

// Sixteen live blocks per thread. "Own": thread t uses the classes t, t + 8,
// t + 16, ...; "shared": every thread uses the classes of thread 0.
constexpr int kThreads = 8;
constexpr size_t kThreadBatch = 16;
CBatch gThreadBatches[kThreads];

void setUpThreadBatches() {
  for (int t = 0; t < kThreads; ++t) {
    CBatch& b = gThreadBatches[t];
    for (size_t j = 0; j < kThreadBatch; ++j)
      b.sizes.push_back(16 * (size_t(t) + 8 * j + 1));
    b.freeOrder.resize(kThreadBatch);
    scramble(b.freeOrder, uint64_t(t) + 11);
  }
}

template <class Heap, bool kShared>
void threadsOf(benchmark::State& state) {
  batchOf<Heap>(state, &gThreadBatches[kShared ? 0 : state.thread_index()]);
}

// --- string cases

constexpr int kAppends = 40;
const char kPiece[] = "0123456789ab";  // 12 characters

// Storage moves of one build of the text, counted outside the timing.
template <class S>
double movesOf() {
  S s;
  const void* at = s.data();
  int moves = 0;
  for (int i = 0; i < kAppends; ++i) {
    s += kPiece;
    moves += s.data() != at;
    at = s.data();
  }
  return moves;
}

template <class S>
void stringAppend(benchmark::State& state) {
  for (auto _ : state) {
    S s;
    for (int i = 0; i < kAppends; ++i)
      s += kPiece;
    benchmark::DoNotOptimize(s.data());
  }
  state.counters["moves"] = movesOf<S>();
}

// Three short appends that stay inside both objects. With literals both sides
// fold to constant stores.
template <class S>
void stringAppendShort(benchmark::State& state) {
  for (auto _ : state) {
    S s;
    s += "key";
    s += ":";
    s += "value";
    benchmark::DoNotOptimize(s.data());
  }
}

// The same with texts the compiler cannot see: real length scans and copies.
template <class S>
void stringAppendShortOpaque(benchmark::State& state) {
  const char* key = "key";
  const char* colon = ":";
  const char* value = "value";
  for (auto _ : state) {
    benchmark::DoNotOptimize(key);
    benchmark::DoNotOptimize(colon);
    benchmark::DoNotOptimize(value);
    S s;
    s += key;
    s += colon;
    s += value;
    benchmark::DoNotOptimize(s.data());
  }
}

std::string compareText(char last) {
  std::string s = "audio:param/delay-time/left/feedback/level-and-tone-settings-";
  s += last;
  return s;
}

void stringCompareOrv(benchmark::State& state) {
  const orv::CString a(compareText('a').c_str()), b(compareText('b').c_str());
  for (auto _ : state) {
    int32_t r = orv::CString::compare(a, b);
    benchmark::DoNotOptimize(r);
  }
}

void stringCompareStd(benchmark::State& state) {
  const std::string a = compareText('a'), b = compareText('b');
  for (auto _ : state) {
    int r = a.compare(b);
    benchmark::DoNotOptimize(r);
  }
}

// A 256-character text in which the pattern's first letter recurs often and
// the pattern itself occurs once, near the end.
std::string findText() {
  std::string s;
  while (s.size() < 240)
    s += "ui:pre set-";
  s.resize(240);
  s += "ui:preset-manager";
  return s;
}
const char kFindPattern[] = "preset-manager";

void stringFindOrv(benchmark::State& state) {
  const orv::CString text(findText().c_str()), pattern(kFindPattern);
  for (auto _ : state) {
    int32_t at = text.find(pattern);
    benchmark::DoNotOptimize(at);
  }
}

void stringFindStd(benchmark::State& state) {
  const std::string text = findText(), pattern = kFindPattern;
  for (auto _ : state) {
    size_t at = text.find(pattern);
    benchmark::DoNotOptimize(at);
  }
}

// --- the run and the table

// One row of the table: our side, the standard side, the work per iteration.
struct CCase {
  std::string label;
  std::string ours, theirs;  // benchmark names
  double perIteration;       // pairs or calls in one iteration (the table shows ns per unit)
  int threads;
};

std::vector<CCase> gCases;

template <class Fn>
void addCase(const std::string& label, const std::string& oursName, const std::string& theirsName,
             Fn ours, Fn theirs, double perIteration, int threads = 1) {
  for (auto [name, fn] : {std::pair{oursName, ours}, std::pair{theirsName, theirs}}) {
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), fn);
    b->UseRealTime();
    if (threads > 1)
      b->Threads(threads);
  }
  gCases.push_back({label, oursName, theirsName, perIteration, threads});
}

CBatch gMixed;
CBatch gBatch64;

void registerAll() {
  using Fn = void (*)(benchmark::State&);
  for (size_t n : {16, 64, 256, 1024, 4080}) {
    const std::string sz = std::to_string(n);
    benchmark::internal::Benchmark* b;
    b = benchmark::RegisterBenchmark(("pool/pair/" + sz).c_str(), pairOf<CPoolHeap>, n);
    b->UseRealTime();
    b = benchmark::RegisterBenchmark(("glibc/pair/" + sz).c_str(), pairOf<CSystemHeap>, n);
    b->UseRealTime();
    gCases.push_back({"pair " + sz + " B", "pool/pair/" + sz, "glibc/pair/" + sz, 1, 1});
  }

  gBatch64.sizes.assign(32, 64);
  gBatch64.freeOrder.resize(32);
  scramble(gBatch64.freeOrder, 3);
  gMixed = mixedBatch(64);
  for (auto [label, name, batch] : {std::tuple{"32 live x 64 B", "batch64", &gBatch64},
                                    std::tuple{"64 live mixed 1-4080 B", "mixed", &gMixed}}) {
    const std::string n = name;
    benchmark::RegisterBenchmark(("pool/" + n).c_str(), batchOf<CPoolHeap>, batch)->UseRealTime();
    benchmark::RegisterBenchmark(("glibc/" + n).c_str(), batchOf<CSystemHeap>, batch)
        ->UseRealTime();
    gCases.push_back({label, "pool/" + n, "glibc/" + n, double(batch->sizes.size()), 1});
  }

  setUpThreadBatches();
  addCase<Fn>("8 threads, own classes", "pool/threads/own", "glibc/threads/own",
              threadsOf<CPoolHeap, false>, threadsOf<CSystemHeap, false>, kThreadBatch, kThreads);
  addCase<Fn>("8 threads, shared classes", "pool/threads/shared", "glibc/threads/shared",
              threadsOf<CPoolHeap, true>, threadsOf<CSystemHeap, true>, kThreadBatch, kThreads);

  addCase<Fn>("append 40 x 12 chars", "CString/append", "std::string/append",
              stringAppend<orv::CString>, stringAppend<std::string>, 1);
  addCase<Fn>("append 3 short", "CString/append-short", "std::string/append-short",
              stringAppendShort<orv::CString>, stringAppendShort<std::string>, 1);
  addCase<Fn>("append 3 short, opaque", "CString/append-opaque", "std::string/append-opaque",
              stringAppendShortOpaque<orv::CString>, stringAppendShortOpaque<std::string>, 1);
  addCase<Fn>("compare 62 chars", "CString/compare", "std::string/compare", stringCompareOrv,
              stringCompareStd, 1);
  addCase<Fn>("find in 257 chars", "CString/find", "std::string/find", stringFindOrv,
              stringFindStd, 1);
}

constexpr double kSingleThreadGoal = 1.5;

void printTable(const orv::bench::CBestTimes& results) {
  std::printf("\n%-28s %12s %12s %8s\n", "case (ns per pair or call)", "ours", "reference",
              "ratio");
  std::printf("%-28s %12s %12s %8s\n", "", "pool/CString", "glibc/std", "");
  bool strings = false;
  for (const CCase& c : gCases) {
    const double ours = results.best(c.ours), theirs = results.best(c.theirs);
    if (ours < 0 || theirs < 0)
      continue;  // filtered out
    if (!strings && c.ours.rfind("CString", 0) == 0) {
      strings = true;
      std::printf("%-28s\n", "-- strings");
    }
    const double o = ours * 1e9 / c.perIteration, t = theirs * 1e9 / c.perIteration;
    const bool overGoal = !strings && c.threads == 1 && o / t > kSingleThreadGoal;
    std::printf("%-28s %12.2f %12.2f %7.2fx%s\n", c.label.c_str(), o, t, o / t,
                overGoal ? "  over the goal" : "");
  }
  std::printf("ratio = ours / reference, best of the repetitions (lower is better). Goal for the\n"
              "single-threaded pool rows: at most %.1fx. Multi-threaded rows give the time one\n"
              "thread sees per pair.\n",
              kSingleThreadGoal);
}

} // namespace

int main(int argc, char** argv) {
  // Short runs by default so that the whole program stays well under a minute;
  // the command line can ask for more.
  registerAll();
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.05", results))
    return 1;
  printTable(results);
  return 0;
}

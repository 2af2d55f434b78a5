#pragma once

// Shared by the benchmark programs: a reporter that keeps the best
// repetition of every benchmark, a run with short default times, and the
// end of a program on an error.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Core/CError.h"
#include "Core/CString.h"

namespace orv::bench {

// Ends the program with the error's text after the program's name.
[[noreturn]] inline void fail(CError* err) {
  CString text;
  CError::takeText(err, text, false);
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, CString::copyNarrow(text).narrowData());
  std::exit(1);
}

// Ends the program on an error; nothing without one.
inline void check(CError* err) {
  if (err != nullptr)
    fail(err);
}

// Uniform noise in [-1, 1) from a fixed seed, the same on every run.
template <typename T>
std::vector<T> uniformNoise(uint32_t seed, size_t frames) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  std::vector<T> v(frames);
  for (T& x : v)
    x = T(d(gen));
  return v;
}

// Keeps the best time (seconds per iteration, per thread) of every benchmark.
class CBestTimes : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration)
        continue;  // the tables take the best repetition; no mean or deviation lines
      shown.push_back(r);
      if (r.error_occurred)
        continue;
      // Multi-threaded runs count the iterations of all threads together.
      const double seconds = r.GetAdjustedRealTime() /
                             benchmark::GetTimeUnitMultiplier(r.time_unit) * double(r.threads);
      auto [it, fresh] = best_.emplace(r.run_name.function_name, seconds);
      if (!fresh)
        it->second = std::min(it->second, seconds);
    }
    if (!shown.empty())
      ConsoleReporter::ReportRuns(shown);
  }

  // Seconds, or -1 when the benchmark did not run.
  double best(const std::string& name) const {
    auto it = best_.find(name);
    return it == best_.end() ? -1 : it->second;
  }

private:
  std::map<std::string, double> best_;
};

// Runs the registered benchmarks into results, for minTime (a
// --benchmark_min_time value) and 3 repetitions unless the command line asks
// otherwise. False on an unknown argument.
inline bool runBenchmarks(int argc, char** argv, const char* minTime, CBestTimes& results) {
  std::vector<char*> args(argv, argv + argc);
  std::string minTimeArg = std::string("--benchmark_min_time=") + minTime;
  std::string repsArg = "--benchmark_repetitions=3";
  bool hasMinTime = false, hasReps = false;
  for (int i = 1; i < argc; ++i) {
    hasMinTime |= std::strncmp(argv[i], "--benchmark_min_time", 20) == 0;
    hasReps |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  }
  if (!hasMinTime)
    args.push_back(minTimeArg.data());
  if (!hasReps)
    args.push_back(repsArg.data());
  int count = int(args.size());
  args.push_back(nullptr);

  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data()))
    return false;
  benchmark::RunSpecifiedBenchmarks(&results);
  benchmark::Shutdown();
  return true;
}

} // namespace orv::bench

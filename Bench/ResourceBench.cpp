// Decoding the product's embedded image sets and fonts as start-up does
// (QRAZ block, records, ranges): the time of each and their sum, against a
// goal of 20 ms in total. Then the art's build: orvart drawing every set and
// orvtool is packing each, one after the other, against a goal of 10 s.
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/EmbeddedResourceRow.h"
#include "Other/CFont.h"
#include "Other/CImageSet.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kGoalMs = 20.0;
constexpr int kRounds = 20;

bool endsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The best of kRounds decodes of one item, in milliseconds; -1 on an error.
double decodeMs(const orv::EmbeddedResourceRow& row, bool font) {
  uint32_t size = 0;
  std::memcpy(&size, row.blob, 4);
  orv::CByteArray bytes;
  bytes.assign(row.blob + 4, int32_t(size));
  double best = 1e9;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    orv::CError* err = nullptr;
    if (font) {
      orv::CFont f;
      err = f.loadMemory(bytes);
    } else {
      orv::CImageSet s;
      err = s.loadMemory(bytes);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (err) {
      orv::logAndRelease(err);
      return -1;
    }
    best = ms < best ? ms : best;
  }
  return best;
}

// Runs a program with its arguments, its output to /dev/null unless it is
// read into out (its standard output); true when it exits with 0.
bool run(const std::vector<std::string>& args, std::string* out = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  if (out != nullptr && pipe(pipeFds) != 0)
    return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (out != nullptr) {
    close(pipeFds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
      out->append(buffer, size_t(n));
    close(pipeFds[0]);
  }
  int status = 0;
  return spawned && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One art build into a fresh folder under dir: seconds, or -1 on a failure.
double artBuildSeconds(const std::string& dir, const std::vector<std::string>& sets) {
  const auto start = std::chrono::steady_clock::now();
  if (!run({ORVART_PATH, "--all", dir}))
    return -1;
  for (const std::string& name : sets)
    if (!run({ORVTOOL_PATH, "is", dir + "/" + name + "/", dir + "/" + name + ".is"}))
      return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The art's build, best of three: false when a step fails.
bool benchArtBuild() {
  constexpr double kGoalSeconds = 10.0;
  std::string list;
  if (!run({ORVART_PATH, "--list"}, &list)) {
    std::printf("%-40s failed (orvart --list)\n", "art build");
    return false;
  }
  std::vector<std::string> sets;
  for (size_t start = 0, end; (end = list.find('\n', start)) != std::string::npos; start = end + 1)
    sets.push_back(list.substr(start, end - start));
  char folder[] = "/tmp/resourcebench-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::printf("%-40s failed (no scratch folder)\n", "art build");
    return false;
  }
  double best = 1e9;
  for (int round = 0; round < 3 && best >= 0; ++round) {
    const double s = artBuildSeconds(std::string(folder) + "/" + std::to_string(round), sets);
    best = s < 0 ? -1 : (s < best ? s : best);
  }
  run({"/bin/rm", "-rf", folder});
  if (best < 0) {
    std::printf("%-40s failed\n", "art build");
    return false;
  }
  std::printf("%-40s %10.3f  (orvart --all, then orvtool is for each of %zu sets, in s; best of 3; goal: under "
              "%.0f s%s)\n",
              "art build", best, sets.size(), kGoalSeconds, best < kGoalSeconds ? "" : ", over the goal");
  return true;
}

} // namespace

int main() {
  double total = 0;
  int count = 0;
  std::printf("%-40s %10s\n", "resource", "ms");
  for (const orv::EmbeddedResourceRow* row = orv::EmbeddedResourceTable; row->blob != nullptr; ++row) {
    const std::string name = row->name;
    const bool font = endsWith(name, ".fnt");
    if (!font && !endsWith(name, ".is"))
      continue;
    const double ms = decodeMs(*row, font);
    if (ms < 0) {
      std::printf("%-40s failed\n", name.c_str());
      return 1;
    }
    std::printf("%-40s %10.3f\n", name.c_str(), ms);
    total += ms;
    ++count;
  }
  std::printf("%-40s %10.3f  (%d resources, best of %d runs each; goal: under %.0f ms%s)\n", "total", total,
              count, kRounds, kGoalMs, total < kGoalMs ? "" : ", over the goal");
  std::printf("\n");
  return benchArtBuild() ? 0 : 1;
}

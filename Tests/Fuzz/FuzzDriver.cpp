// Runs a libFuzzer-style target without libFuzzer: every file of the seed
// corpus, then seeded random mutations of the seeds (bit flips, byte sets,
// insertions, deletions, truncations, splices). Deterministic for a seed.
//
//   Fuzz_<Name> [-runs=N] [-seed=S] [-max_len=L] [PATH...]
//
// PATH is a corpus folder (every regular file in it) or a single input file;
// without one the target's own corpus folder is used. N (default 4000) and S
// (default 1) may also come from ORV_FUZZ_RUNS and ORV_FUZZ_SEED. When an
// input makes a sanitizer stop the program, the input is saved to
// fuzz-crash-<Name> in the working folder (or ORV_FUZZ_ARTIFACTS) first.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

#ifndef ORV_FUZZ_NAME
#define ORV_FUZZ_NAME "target"
#endif
#ifndef ORV_FUZZ_CORPUS
#define ORV_FUZZ_CORPUS ""
#endif

// UBSan ends the program without calling the death callback unless it aborts.
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1"; }

namespace {

using Bytes = std::vector<uint8_t>;

// The input being run, for the crash report.
const uint8_t* gCurrent = nullptr;
size_t gCurrentSize = 0;
char gCrashPath[4096];

void saveCurrentInput() {
  static bool saved = false;
  if (!gCurrent || saved)
    return;
  saved = true;
  const int fd = ::open(gCrashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0)
    return;
  size_t done = 0;
  while (done < gCurrentSize) {
    const ssize_t n = ::write(fd, gCurrent + done, gCurrentSize - done);
    if (n <= 0)
      break;
    done += size_t(n);
  }
  ::close(fd);
  const char msg[] = "\nfuzz: the failing input is saved to ";
  (void)!::write(2, msg, sizeof msg - 1);
  (void)!::write(2, gCrashPath, std::strlen(gCrashPath));
  (void)!::write(2, "\n", 1);
}

void onSignal(int sig) {
  saveCurrentInput();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void installCrashReport() {
  const char* dir = std::getenv("ORV_FUZZ_ARTIFACTS");
  std::snprintf(gCrashPath, sizeof gCrashPath, "%s%sfuzz-crash-%s", dir ? dir : "",
                dir && *dir ? "/" : "", ORV_FUZZ_NAME);
  // A target's own checks abort; the sanitizers leave that signal alone.
  ::signal(SIGABRT, onSignal);
  if (__sanitizer_set_death_callback) {
    __sanitizer_set_death_callback(saveCurrentInput);
    return;
  }
  // Without a sanitizer runtime: the other fatal signals.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    ::signal(sig, onSignal);
}

// splitmix64: small, fast, the same everywhere.
struct CRandom {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t below(size_t n) { return n == 0 ? 0 : size_t(next() % n); }
  bool oneIn(size_t n) { return below(n) == 0; }
};

bool readFile(const std::string& path, Bytes& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    return false;
  out.clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    out.insert(out.end(), buf, buf + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Adds PATH (a file, or the regular files of a folder in name order).
bool addInputs(const std::string& path, std::vector<Bytes>& seeds) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    std::fprintf(stderr, "fuzz: cannot read %s\n", path.c_str());
    return false;
  }
  std::vector<std::string> files;
  if (S_ISDIR(st.st_mode)) {
    DIR* d = ::opendir(path.c_str());
    if (!d)
      return false;
    while (dirent* e = ::readdir(d)) {
      const std::string file = path + "/" + e->d_name;
      struct stat fs;
      if (e->d_name[0] != '.' && ::stat(file.c_str(), &fs) == 0 && S_ISREG(fs.st_mode))
        files.push_back(file);
    }
    ::closedir(d);
    std::sort(files.begin(), files.end());
  } else {
    files.push_back(path);
  }
  for (const std::string& file : files) {
    Bytes b;
    if (!readFile(file, b)) {
      std::fprintf(stderr, "fuzz: cannot read %s\n", file.c_str());
      return false;
    }
    seeds.push_back(std::move(b));
  }
  return true;
}

// Runs one input from a heap block of exactly its size, so that the
// sanitizers see any read past its end.
void runOne(const Bytes& input) {
  uint8_t* copy = static_cast<uint8_t*>(std::malloc(input.empty() ? 1 : input.size()));
  if (!input.empty())
    std::memcpy(copy, input.data(), input.size());
  gCurrent = copy;
  gCurrentSize = input.size();
  LLVMFuzzerTestOneInput(copy, input.size());
  gCurrent = nullptr;
  gCurrentSize = 0;
  std::free(copy);
}

const uint8_t kInteresting[] = {0x00, 0x01, 0x02, 0x07, 0x08, 0x09, 0x0F, 0x10, 0x1F, 0x20,
                                0x25, 0x35, 0x3F, 0x40, 0x7F, 0x80, 0xC0, 0xFE, 0xFF};

void mutate(Bytes& b, const std::vector<Bytes>& seeds, CRandom& rng, size_t maxLen) {
  const int steps = 1 + int(rng.below(4));
  for (int i = 0; i < steps; ++i) {
    switch (rng.below(6)) {
    case 0: // bit flip
      if (!b.empty())
        b[rng.below(b.size())] ^= uint8_t(1u << rng.below(8));
      break;
    case 1: // byte set
      if (!b.empty())
        b[rng.below(b.size())] = rng.oneIn(2) ? kInteresting[rng.below(sizeof kInteresting)]
                                              : uint8_t(rng.next());
      break;
    case 2: { // insertion of random or repeated bytes
      const size_t at = rng.below(b.size() + 1), n = 1 + rng.below(16);
      Bytes ins(n);
      const uint8_t v = uint8_t(rng.next());
      for (auto& x : ins)
        x = rng.oneIn(2) ? v : uint8_t(rng.next());
      b.insert(b.begin() + long(at), ins.begin(), ins.end());
      break;
    }
    case 3: // deletion
      if (!b.empty()) {
        const size_t at = rng.below(b.size());
        const size_t n = std::min(b.size() - at, 1 + rng.below(16));
        b.erase(b.begin() + long(at), b.begin() + long(at + n));
      }
      break;
    case 4: // truncation
      b.resize(rng.below(b.size() + 1));
      break;
    case 5: { // splice: a prefix of this one, a piece of another seed
      if (seeds.empty())
        break;
      const Bytes& other = seeds[rng.below(seeds.size())];
      const size_t keep = rng.below(b.size() + 1);
      const size_t from = rng.below(other.size() + 1);
      const size_t n = rng.below(other.size() - from + 1);
      b.resize(keep);
      b.insert(b.end(), other.begin() + long(from), other.begin() + long(from + n));
      break;
    }
    }
  }
  if (b.size() > maxLen)
    b.resize(maxLen);
}

uint64_t number(const char* text, uint64_t fallback) {
  if (!text || !*text)
    return fallback;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  return end && *end == 0 ? uint64_t(v) : fallback;
}

} // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize)
    LLVMFuzzerInitialize(&argc, &argv);

  uint64_t runs = number(std::getenv("ORV_FUZZ_RUNS"), 4000);
  uint64_t seed = number(std::getenv("ORV_FUZZ_SEED"), 1);
  size_t maxLen = 0;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("-runs=", 0) == 0) {
      runs = number(a.c_str() + 6, runs);
    } else if (a.rfind("-seed=", 0) == 0) {
      seed = number(a.c_str() + 6, seed);
    } else if (a.rfind("-max_len=", 0) == 0) {
      maxLen = size_t(number(a.c_str() + 9, 0));
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "usage: %s [-runs=N] [-seed=S] [-max_len=L] [PATH...]\n", argv[0]);
      return 2;
    } else {
      paths.push_back(a);
    }
  }
  if (paths.empty() && *ORV_FUZZ_CORPUS)
    paths.push_back(ORV_FUZZ_CORPUS);

  std::vector<Bytes> seeds;
  for (const std::string& p : paths)
    if (!addInputs(p, seeds))
      return 2;

  if (maxLen == 0) {
    maxLen = 4096;
    for (const Bytes& s : seeds)
      maxLen = std::max(maxLen, s.size() + 256);
  }

  installCrashReport();
  for (const Bytes& s : seeds)
    runOne(s);

  CRandom rng{seed};
  Bytes input;
  for (uint64_t i = 0; i < runs; ++i) {
    // Mostly a fresh seed; sometimes keep mutating the last input.
    if (seeds.empty())
      input.clear();
    else if (i == 0 || !rng.oneIn(4))
      input = seeds[rng.below(seeds.size())];
    mutate(input, seeds, rng, maxLen);
    runOne(input);
  }

  std::printf("%s: %zu corpus inputs, %llu mutations (seed %llu): no failure\n", ORV_FUZZ_NAME,
              seeds.size(), static_cast<unsigned long long>(runs),
              static_cast<unsigned long long>(seed));
  return 0;
}

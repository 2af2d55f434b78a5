// The whole audio path of the product's plug-in instance as one table, each
// row with its reference or goal:
//   - the real-time factor (seconds of stereo audio per second of the
//     processing thread's CPU time) of the factory presets "Default" and
//     "Flutter" at 44.1, 96 and 192 kHz, host blocks of 32 to 4096 frames,
//     32- and 64-bit buffers; reference: the plain double model of the
//     default echo at that rate; goal: at least 50x (2 % of a core);
//   - system-heap allocations on the processing thread after warm-up, with
//     every host-visible parameter automated for 10 s, and per point; goal 0;
//   - storms of 32 points per block on feedback, pan and delay, tremolo and
//     filter switched at every block, and a glide of both delays from 1 ms
//     to 12 s at 192 kHz; reference: the steady block; goals: 50x and no
//     allocation;
//   - 60 s of silent tail at feedback -1 dB: the last second costs at most
//     1.2x the first;
//   - heap taken per instance (reference: the 12 s reserved in each of the
//     four delay lines), and N instances on N threads (goal: each keeps 80 %
//     of a lone instance's factor);
//   - the module's load time through its bundle (goal 100 ms),
//     "CAudioWrapper init time" (goal 50 ms), and resume with its warm-up
//     (goal 200 ms).
//
// Release build: cmake -DORV_BUILD_BENCH=ON; run build/<dir>/Bench/AudioPathBench.

#include <dlfcn.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Audio/CAudioBlockData.h"
#include "Audio/CAudioEvent.h"
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioWrapper.h"
#include "BenchSupport.h"
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"
#include "Platform/CThreadRole.h"
#include "Products/ProductApplication.h"
#include "Support/EchoReference.h"
#include "Support/TestText.h"
#include "TandemEcho/ProductIdentity.h"
#include "pluginterfaces/base/ipluginbase.h"

// --- heap allocations of marked threads: the program's own malloc family in
// front of the C library's

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {
thread_local bool tCounting = false;
std::atomic<int64_t> gCounted{0};
inline void note() noexcept {
  if (tCounting)
    gCounted.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C" {
void* malloc(size_t size) {
  note();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  note();
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  note();
  return __libc_realloc(p, size);
}
void free(void* p) {
  __libc_free(p);
}
void* memalign(size_t alignment, size_t size) {
  note();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  note();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  note();
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr)
    return 12;  // ENOMEM
  *out = p;
  return 0;
}
}

namespace {

using orv::test::CEchoReference;
using orv::test::CEchoSettings;

constexpr double kGoalFactor = 50.0;

// Allocations of the calling thread while alive.
class CCountScope {
public:
  CCountScope() noexcept { tCounting = true; }
  ~CCountScope() { tCounting = false; }
  CCountScope(const CCountScope&) = delete;
  CCountScope& operator=(const CCountScope&) = delete;
};

double threadSeconds() noexcept {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}
double wallSeconds() noexcept {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
size_t heapBytes() noexcept {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// --- the table

void row(const std::string& name, const std::string& measured, const std::string& reference, const std::string& goal,
         int verdict) {
  std::printf("%-44s %14s %24s %14s %s\n", name.c_str(), measured.c_str(), reference.c_str(), goal.c_str(),
              verdict < 0 ? "" : verdict ? "met" : "MISSED");
  std::fflush(stdout);
}
std::string format(const char* pattern, double v) {
  char text[64];
  std::snprintf(text, sizeof(text), pattern, v);
  return text;
}
std::string factorText(double factor) { return format("%.0fx", factor); }

// --- instances

class CBenchWrapper : public orv::CAudioWrapper {
public:
  void setHostParamValue(int32_t, double) override {}
  void onProgramChanged(const orv::CUpdateRecord*) override {}
  void beginHostEdit(int32_t) override {}
  void endHostEdit(int32_t) override {}

  int32_t host(const char* extName) {
    orv::CAudioExtParamList* list = getExtParamList();
    for (int32_t i = 0; i < list->getCount(); ++i)
      if (orv::test::str(list->getEntry(i)->getExtName()) == extName)
        return i;
    std::fprintf(stderr, "no host parameter %s\n", extName);
    return 0;
  }
  double normalized(const char* extName, const char* text) {
    return getExtParamList()->getEntry(host(extName))->parseNormalized(orv::CString(text));
  }
  void setText(const char* extName, const char* text) {
    getExtParamList()->getEntry(host(extName))->setNormalized(normalized(extName, text));
  }
  bool activate(const std::string& preset) {
    orv::CStringArray names;
    int32_t current = 0;
    getParamRegistry()->getPresetNames(true, names, current);
    for (int32_t i = 0; i < names.count(); ++i) {
      const std::string name = orv::test::str(*names[i]);
      if (name == preset || name.ends_with(":" + preset)) {
        getParamRegistry()->activateRomPreset(i);
        return true;
      }
    }
    std::fprintf(stderr, "no factory preset %s\n", preset.c_str());
    return false;
  }
};

double gInitSeconds = -1.0;
double gResumeSeconds = -1.0;

// One instance with a factory preset and some settings, resumed at a rate.
std::unique_ptr<CBenchWrapper> makeInstance(double rate, const char* preset = "Default",
                                            const std::vector<std::pair<const char*, const char*>>& texts = {}) {
  auto w = std::make_unique<CBenchWrapper>();
  const double start = wallSeconds();
  if (orv::CError* err = w->init()) {
    orv::logAndRelease(err);
    return nullptr;
  }
  gInitSeconds = wallSeconds() - start;
  w->onHostInitialized();
  if (!w->activate(preset))
    return nullptr;
  for (const auto& [name, text] : texts)
    w->setText(name, text);
  w->suspend();
  if (!w->setSampleRate(rate))
    return nullptr;
  w->setChannelCounts(2, 0, 2);
  const double resumed = wallSeconds();
  w->resume();
  gResumeSeconds = wallSeconds() - resumed;
  w->runMainThreadTurn();
  return w;
}

// Host buffers of one precision over a loop of stereo noise (or silence).
template <class T>
class CHostIO {
public:
  explicit CHostIO(int32_t blockFrames) : frames(blockFrames) {
    for (int c = 0; c < 2; ++c) {
      in[c] = orv::bench::uniformNoise<T>(uint32_t(7 + c), size_t(kLoop));
      for (T& x : in[c])
        x *= T(0.5);
    }
    for (auto& c : out)
      c.assign(size_t(frames), T(0));
    outs[0] = out[0].data();
    outs[1] = out[1].data();
    block.input.channels = ins;
    block.input.channelCount = 2;
    block.input.is64Bit = sizeof(T) == 8;
    block.output.channels = outs;
    block.output.channelCount = 2;
    block.output.is64Bit = sizeof(T) == 8;
    block.frames = frames;
  }
  void silence() {
    for (auto& c : in)
      std::fill(c.begin(), c.end(), T(0));
  }
  const orv::CAudioBlockData& next() {
    if (pos + size_t(frames) > size_t(kLoop))
      pos = 0;
    ins[0] = &in[0][pos];
    ins[1] = &in[1][pos];
    pos += size_t(frames);
    return block;
  }

  static constexpr int32_t kLoop = 1 << 16;
  int32_t frames;
  std::vector<T> in[2];
  std::vector<T> out[2];
  void* ins[2] = {};
  void* outs[2] = {};
  size_t pos = 0;
  orv::CAudioBlockData block;
};

using CHook = std::function<void(CBenchWrapper&, int64_t block)>;

struct CRun {
  double cpuSeconds = 0.0;
  int64_t allocations = 0;
};

// Blocks of the instance on the calling thread as the audio thread; hook
// adds the block's events. The CPU time and the allocations of the run.
template <class T>
CRun process(CBenchWrapper& w, CHostIO<T>& io, int64_t blocks, const CHook& hook = {}, int64_t first = 0) {
  orv::plat::CAudioThreadScope audioThread;
  const int64_t before = gCounted.load();
  const double start = threadSeconds();
  {
    CCountScope counting;
    for (int64_t b = first; b < first + blocks; ++b) {
      if (hook)
        hook(w, b);
      w.processBlock(io.next());
    }
  }
  return CRun{threadSeconds() - start, gCounted.load() - before};
}

int64_t blocksFor(double seconds, double rate, int32_t frames) {
  return std::max<int64_t>(1, int64_t(seconds * rate / frames));
}

// The best real-time factor of three runs of two seconds each, after half
// a second of warm-up; the allocations of the measured runs.
template <class T>
std::pair<double, int64_t> factor(CBenchWrapper& w, double rate, int32_t frames, const CHook& hook = {}) {
  CHostIO<T> io(frames);
  const int64_t blocks = blocksFor(2.0, rate, frames);
  int64_t at = 0;
  process(w, io, blocksFor(0.5, rate, frames), hook, at);
  at += blocksFor(0.5, rate, frames);
  double best = 0.0;
  int64_t allocations = 0;
  for (int r = 0; r < 3; ++r) {
    const CRun run = process(w, io, blocks, hook, at);
    at += blocks;
    allocations += run.allocations;
    best = std::max(best, double(blocks * frames) / rate / std::max(run.cpuSeconds, 1e-9));
  }
  return {best, allocations};
}

double modelFactor(double rate) {
  CEchoReference<double> ref(rate, CEchoSettings::defaultPreset());
  CHostIO<double> io(512);
  std::vector<double> l(512), r(512);
  const int64_t blocks = blocksFor(1.0, rate, 512);
  double best = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double start = threadSeconds();
    for (int64_t b = 0; b < blocks; ++b) {
      io.next();
      ref.process(static_cast<const double*>(io.ins[0]), static_cast<const double*>(io.ins[1]), l.data(), r.data(),
                  512);
    }
    best = std::max(best, double(blocks * 512) / rate / std::max(threadSeconds() - start, 1e-9));
  }
  return best;
}

// --- the rows

void realTimeFactors() {
  for (const char* preset : {"Default", "Flutter"})
    for (double rate : {44100.0, 96000.0, 192000.0}) {
      std::unique_ptr<CBenchWrapper> w = makeInstance(rate, preset);
      if (w == nullptr)
        continue;
      const std::string model = "model " + factorText(modelFactor(rate));
      for (int32_t frames = 32; frames <= 4096; frames *= 2)
        for (int bits : {32, 64}) {
          const double f = bits == 32 ? factor<float>(*w, rate, frames).first : factor<double>(*w, rate, frames).first;
          char name[96];
          std::snprintf(name, sizeof(name), "%s %.1f kHz, %d frames, %d bit", preset, rate / 1000, frames, bits);
          row(name, factorText(f), model, ">= 50x", f >= kGoalFactor);
        }
    }
}

void allocationsAfterWarmUp() {
  std::unique_ptr<CBenchWrapper> w = makeInstance(48000.0);
  if (w == nullptr)
    return;
  const int32_t count = w->getExtParamList()->getCount();
  int64_t points = 0;
  const CHook automate = [&](CBenchWrapper& x, int64_t b) {
    for (int32_t i = 0; i < count; ++i) {
      orv::CAudioEvent e;
      e.kind = orv::CAudioEvent::kParam;
      e.offset = (i * 13) % 512;
      e.index = i;
      e.value = 0.5 + 0.5 * std::sin(0.01 * double(b) * (1 + i % 7) + i);
      points += x.addEvent(e);
    }
    x.setHostBPM(90.0 + 60.0 * std::sin(0.003 * double(b)));
  };
  CHostIO<float> io(512);
  process(*w, io, blocksFor(2.0, 48000, 512), automate);
  w->runMainThreadTurn();
  points = 0;
  int64_t allocations = 0;
  // Ten seconds with the main thread's turns in between, as a host's.
  for (int s = 0; s < 10; ++s) {
    allocations += process(*w, io, blocksFor(1.0, 48000, 512), automate, 1000 + s * 100).allocations;
    w->runMainThreadTurn();
  }
  row("allocations, 10 s of automation after warm-up", format("%.0f", double(allocations)), "37 parameters", "0",
      allocations == 0);
  row("allocations per automation point", format("%.6f", points > 0 ? double(allocations) / double(points) : 0.0),
      format("%.0f points", double(points)), "0", allocations == 0);
}

// A block's events: 32 points on each named parameter.
CHook storm(CBenchWrapper& w, std::vector<const char*> names) {
  std::vector<int32_t> hosts;
  for (const char* n : names)
    hosts.push_back(w.host(n));
  return [hosts](CBenchWrapper& x, int64_t b) {
    for (int32_t h : hosts)
      for (int32_t k = 0; k < 32; ++k) {
        orv::CAudioEvent e;
        e.kind = orv::CAudioEvent::kParam;
        e.offset = k * 16;
        e.index = h;
        e.value = 0.5 + 0.45 * std::sin(0.05 * double(b * 32 + k) + h);
        x.addEvent(e);
      }
  };
}
// A block's events: the switches flip.
CHook flip(CBenchWrapper& w, std::vector<const char*> names) {
  std::vector<int32_t> hosts;
  for (const char* n : names)
    hosts.push_back(w.host(n));
  return [hosts](CBenchWrapper& x, int64_t b) {
    for (int32_t h : hosts) {
      orv::CAudioEvent e;
      e.kind = orv::CAudioEvent::kParam;
      e.offset = 0;
      e.index = h;
      e.value = double(b % 2);
      x.addEvent(e);
    }
  };
}

void automationRows() {
  std::unique_ptr<CBenchWrapper> w = makeInstance(48000.0, "Default", {{"1TrEnab", "On"}, {"2TrEnab", "On"}});
  if (w == nullptr)
    return;
  const double steady = factor<float>(*w, 48000.0, 512).first;
  const std::string reference = "steady " + factorText(steady);
  row("steady, 48 kHz, 512 frames, tremolos on", factorText(steady), "", ">= 50x", steady >= kGoalFactor);
  const struct {
    const char* name;
    CHook hook;
  } cases[] = {
      {"storm, 32 points/block on feedback", storm(*w, {"1Feedbk", "2Feedbk"})},
      {"storm, 32 points/block on pan", storm(*w, {"1Pan", "2Pan"})},
      {"storm, 32 points/block on delay", storm(*w, {"1Delay", "2Delay"})},
      {"tremolo switched every block", flip(*w, {"1TrEnab", "2TrEnab"})},
      {"filter switched every block", flip(*w, {"1FltEn", "2FltEn"})},
  };
  for (const auto& c : cases) {
    const auto [f, allocations] = factor<float>(*w, 48000.0, 512, c.hook);
    row(c.name, factorText(f), reference, ">= 50x", f >= kGoalFactor);
    row(std::string("  allocations, ") + c.name, format("%.0f", double(allocations)), "", "0", allocations == 0);
  }
}

void glideRow() {
  const double rate = 192000.0;
  std::unique_ptr<CBenchWrapper> w = makeInstance(
      rate, "Default",
      {{"HostBPM", "Off"}, {"BPM", "400"}, {"MulNum", "4"}, {"MulDen", "1"}, {"1Delay", "2.6667"}, {"2Delay", "2.6667"}});
  if (w == nullptr)
    return;
  CHostIO<float> io(512);
  const double steady = factor<float>(*w, rate, 512).first;
  const std::vector<std::pair<int32_t, double>> jump = {{w->host("BPM"), w->normalized("BPM", "40")},
                                                        {w->host("MulNum"), w->normalized("MulNum", "1")},
                                                        {w->host("MulDen"), w->normalized("MulDen", "4")},
                                                        {w->host("1Delay"), w->normalized("1Delay", "200")},
                                                        {w->host("2Delay"), w->normalized("2Delay", "200")}};
  const CHook hook = [&](CBenchWrapper& x, int64_t b) {
    if (b == 0)
      for (const auto& [h, v] : jump) {
        orv::CAudioEvent e;
        e.kind = orv::CAudioEvent::kParam;
        e.index = h;
        e.value = v;
        x.addEvent(e);
      }
  };
  const int64_t blocks = blocksFor(13.0, rate, 512);
  const CRun run = process(*w, io, blocks, hook);
  const double f = double(blocks * 512) / rate / std::max(run.cpuSeconds, 1e-9);
  row("glide 1 ms -> 12 s, 192 kHz, 13 s", factorText(f), "steady " + factorText(steady), ">= 50x", f >= kGoalFactor);
  row("  allocations, glide 1 ms -> 12 s", format("%.0f", double(run.allocations)), "", "0", run.allocations == 0);
}

void silentTailRow() {
  const double rate = 48000.0;
  std::unique_ptr<CBenchWrapper> w = makeInstance(rate, "Default", {{"1Feedbk", "-1"}, {"2Feedbk", "-1"}});
  if (w == nullptr)
    return;
  CHostIO<float> io(512);
  process(*w, io, blocksFor(1.0, rate, 512));
  io.silence();
  const int64_t perSecond = blocksFor(1.0, rate, 512);
  double first = 0.0, last = 0.0;
  for (int s = 0; s < 60; ++s) {
    const double cpu = process(*w, io, perSecond).cpuSeconds;
    if (s == 0)
      first = cpu;
    if (s == 59)
      last = cpu;
  }
  row("silent tail at -1 dB: last/first second", format("%.2fx", last / std::max(first, 1e-9)),
      format("first %.2f ms", first * 1e3), "<= 1.2x", last <= 1.2 * first);
}

void memoryRows() {
  for (double rate : {48000.0, 192000.0}) {
    const size_t before = heapBytes();
    std::unique_ptr<CBenchWrapper> w = makeInstance(rate);
    if (w == nullptr)
      continue;
    const double mb = double(heapBytes() - before) / 1e6;
    const double reserved = 4.0 * 12.0 * rate * 8.0 / 1e6;
    row(format("heap per instance, %.0f kHz", rate / 1000), format("%.1f MB", mb),
        format("delay lines %.1f MB", reserved), format("<= %.0f MB", reserved + 16.0), mb <= reserved + 16.0);
  }
}

void threadRows() {
  double alone = 0.0;
  for (int32_t n : {1, 2, 4, 8}) {
    std::vector<std::unique_ptr<CBenchWrapper>> instances;
    for (int32_t i = 0; i < n; ++i)
      instances.push_back(makeInstance(48000.0));
    if (std::any_of(instances.begin(), instances.end(), [](const auto& w) { return w == nullptr; }))
      return;
    std::vector<double> factors(size_t(n), 0.0);
    std::vector<std::thread> threads;
    const double start = wallSeconds();
    for (int32_t i = 0; i < n; ++i)
      threads.emplace_back([&, i] {
        CHostIO<float> io(512);
        const int64_t blocks = blocksFor(20.0, 48000, 512);
        factors[size_t(i)] = double(blocks * 512) / 48000.0 / process(*instances[size_t(i)], io, blocks).cpuSeconds;
      });
    for (std::thread& t : threads)
      t.join();
    const double wall = wallSeconds() - start;
    const double worst = *std::min_element(factors.begin(), factors.end());
    if (n == 1)
      alone = worst;
    row(format("%.0f instances on as many threads, worst", double(n)), factorText(worst),
        format("alone %.0fx", alone) + format(", %.2f s wall", wall), ">= 0.8 alone", worst >= 0.8 * alone);
  }
}

// dlopen, ModuleEntry and the factory, as a host loads a bundle; then the
// factory's release, ModuleExit and dlclose.
void loadRows(const char* module) {
  using EntryFunction = bool (*)(void*);
  using ExitFunction = bool (*)();
  using FactoryFunction = Steinberg::IPluginFactory* (*)();
  const double start = wallSeconds();
  void* handle = dlopen(module, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    row("module load", "failed", dlerror(), "", 0);
    return;
  }
  auto entry = reinterpret_cast<EntryFunction>(dlsym(handle, "ModuleEntry"));
  auto exit = reinterpret_cast<ExitFunction>(dlsym(handle, "ModuleExit"));
  auto getFactory = reinterpret_cast<FactoryFunction>(dlsym(handle, "GetPluginFactory"));
  const bool entered = entry != nullptr && entry(handle);
  Steinberg::IPluginFactory* factory = entered && getFactory != nullptr ? getFactory() : nullptr;
  const double loaded = wallSeconds() - start;
  const double closing = wallSeconds();
  if (factory != nullptr)
    factory->release();
  if (entered && exit != nullptr)
    exit();
  dlclose(handle);
  const double unloaded = wallSeconds() - closing;
  row(factory != nullptr ? "module load (dlopen, entry, factory)" : "module load (dlopen only)",
      format("%.1f ms", loaded * 1e3), "", "<= 100 ms", loaded <= 0.1);
  row("module unload", format("%.1f ms", unloaded * 1e3), "", "", -1);
}

void initRow() {
  for (double rate : {48000.0, 192000.0}) {
    std::unique_ptr<CBenchWrapper> w = makeInstance(rate);
    if (w == nullptr)
      return;
    if (rate == 48000.0)
      row("CAudioWrapper init time", format("%.1f ms", gInitSeconds * 1e3), "", "<= 50 ms", gInitSeconds <= 0.05);
    // The warm-up and the delay lines' 12 s made resident.
    row(format("resume (warm-up), %.0f kHz", rate / 1000), format("%.1f ms", gResumeSeconds * 1e3), "",
        "<= 200 ms", gResumeSeconds <= 0.2);
  }
}

} // namespace

int main(int argc, char** argv) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "orv-audiopath-bench";
  std::filesystem::create_directories(home);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  const std::string only = argc > 1 ? argv[1] : "";
  row("row", "measured", "reference", "goal", -1);
#ifdef ORV_TANDEMECHO_MODULE
  // Before this program's own start-up: the module starts its own copy.
  if (only.empty() || only == "load")
    loadRows(ORV_TANDEMECHO_MODULE);
#endif
  orv::CApplication::startLibrary(orv::getProductIdentity());
  if (orv::CError* err = orv::test::startProductApplication()) {
    orv::logAndRelease(err);
    return 1;
  }
  const struct {
    const char* name;
    void (*run)();
  } sections[] = {{"init", initRow},         {"alloc", allocationsAfterWarmUp}, {"auto", automationRows},
                  {"glide", glideRow},       {"tail", silentTailRow},           {"memory", memoryRows},
                  {"threads", threadRows},   {"rtf", realTimeFactors}};
  for (const auto& s : sections)
    if (only.empty() || only == s.name)
      s.run();
  orv::test::stopProductApplication();
  return 0;
}

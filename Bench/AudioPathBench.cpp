// The whole audio path of the product's plug-in instance as one table, each
// row with its reference or goal:
//   - the real-time factor (seconds of stereo audio per second of the
//     processing thread's CPU time) of the factory presets "Default" and
//     "Flutter" at 44.1, 96 and 192 kHz, host blocks of 32 to 4096 frames,
//     32- and 64-bit buffers; reference: the plain double model of the
//     preset's own settings at that rate; goal: at least 50x (2 % of a core);
//   - system-heap allocations on the processing thread after warm-up, with
//     every host-visible parameter automated for 10 s, and per point, and
//     60 s of 32 points per block on every parameter (also: output
//     finite); goal 0;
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
//     (goal 200 ms);
//   - the fixed costs through the VST3 interface (the bundle in the test
//     host), each beside its goal: small host blocks against the plain
//     model (the filtered chain for "Default", "Flutter"'s own settings for
//     "Flutter"), dense automation and a delay-time point against the same
//     render without them, the empty process call, and initialize +
//     setupProcessing + setActive;
//   - the instructions of one sub-block of the product graph (callgrind, run
//     by this program on itself; goal 4,000).
//
// Release build: cmake -DORV_BUILD_BENCH=ON; run build/<dir>/Bench/AudioPathBench
// [init|alloc|dense|auto|glide|tail|memory|threads|rtf|fixed|instructions|empty]
// ("empty": the empty process call alone, part of "fixed").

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

#ifdef ORV_TANDEMECHO_BUNDLE
#include "CComponentHandler.h"
#include "CHostApplication.h"
#include "CHostModule.h"
#include "CPluginInstance.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#endif
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ORV_HAVE_CALLGRIND 1
#endif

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

// "Flutter"'s own settings for the plain model.
CEchoSettings flutterSettings() {
  CEchoSettings s;
  const double delay[2] = {0.0407879, 0.104963}, period[2] = {0.137556, 0.1}, feedback[2] = {0.251189, 0.239577},
               panning[2] = {1.0, -1.0}, freq[2] = {2038.8, 2139.68}, tremPeriod[2] = {0.226337, 0.157074},
               depth[2] = {0.016529, 0.0153266};
  for (int k = 0; k < 2; ++k) {
    orv::test::CEchoLineSettings& l = s.lines[k];
    l.delay = delay[k];
    l.period = period[k];
    l.feedback = feedback[k];
    l.panning = panning[k];
    l.filterOn = true;
    l.filterType = 1;
    l.filterFreq = freq[k];
    l.filterQ = 0.1;
    l.filterDrive = 0.5;
    l.tremoloOn = true;
    l.tremoloPos = 0;
    l.tremoloPeriod = tremPeriod[k];
    l.tremoloDepth = depth[k];
  }
  return s;
}

double modelFactor(double rate, const CEchoSettings& settings) {
  CEchoReference<double> ref(rate, settings);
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
      // Each preset against the plain model of its own settings.
      const CEchoSettings settings =
          std::string(preset) == "Flutter" ? flutterSettings() : CEchoSettings::defaultPreset();
      const std::string model = "model " + factorText(modelFactor(rate, settings));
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

// 60 s at 48 kHz with 32 points per block on every host-visible parameter
// (switches jump between their ends, the rest sweep): the main thread's
// turn every second, no allocation, every output sample finite.
void denseAutomationRow() {
  std::unique_ptr<CBenchWrapper> w = makeInstance(48000.0);
  if (w == nullptr)
    return;
  const int32_t count = w->getExtParamList()->getCount();
  std::vector<bool> stepped;
  for (int32_t i = 0; i < count; ++i) {
    orv::CAudioExtParam* e = w->getExtParamList()->getEntry(i);
    stepped.push_back(e->formatNormalized(0.0) == e->formatNormalized(0.1) ||
                      e->formatNormalized(0.9) == e->formatNormalized(1.0));
  }
  const CHook storm = [&](CBenchWrapper& x, int64_t b) {
    for (int32_t i = 0; i < count; ++i)
      for (int32_t k = 0; k < orv::CAudioWrapper::kEventsPerParam; ++k) {
        const int64_t n = b * orv::CAudioWrapper::kEventsPerParam + k;
        orv::CAudioEvent e;
        e.kind = orv::CAudioEvent::kParam;
        e.offset = k * (512 / orv::CAudioWrapper::kEventsPerParam);
        e.index = i;
        e.value = stepped[size_t(i)] ? double((n / 3 + i) % 2)
                                     : 0.5 + 0.5 * std::sin(0.013 * double(n) * (1 + i % 5) + i);
        x.addEvent(e);
      }
  };
  CHostIO<float> io(512);
  int64_t allocations = 0, notFinite = 0;
  const int64_t perSecond = blocksFor(1.0, 48000, 512);
  for (int s = 0; s < 60; ++s) {
    for (int64_t b = 0; b < perSecond; ++b) {
      allocations += process(*w, io, 1, storm, s * perSecond + b).allocations;
      for (const auto& channel : io.out)
        for (float v : channel)
          notFinite += std::isfinite(v) ? 0 : 1;
    }
    w->runMainThreadTurn();
  }
  row("60 s of 32 points/block on every parameter", format("%.0f", double(allocations)),
      format("%.0f samples not finite", double(notFinite)), "0", allocations == 0 && notFinite == 0);
}

// A block's events: points on each named parameter, spread evenly over a
// block of frames.
CHook storm(CBenchWrapper& w, std::vector<const char*> names, int32_t points, int32_t frames) {
  std::vector<int32_t> hosts;
  for (const char* n : names)
    hosts.push_back(w.host(n));
  return [hosts, points, frames](CBenchWrapper& x, int64_t b) {
    for (int32_t h : hosts)
      for (int32_t k = 0; k < points; ++k) {
        orv::CAudioEvent e;
        e.kind = orv::CAudioEvent::kParam;
        e.offset = k * (frames / points);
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
      {"storm, 32 points/block on feedback", storm(*w, {"1Feedbk", "2Feedbk"}, 32, 512)},
      {"storm, 32 points/block on pan", storm(*w, {"1Pan", "2Pan"}, 32, 512)},
      {"storm, 32 points/block on delay", storm(*w, {"1Delay", "2Delay"}, 32, 512)},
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

// --- the fixed costs of the audio path, each beside its goal

// Instructions of one sub-block of the product graph, counted by callgrind:
// this program runs itself under valgrind (the "instructions-child" mode),
// which plays host blocks of 16 and of 512 frames (one sub-block each at
// 48 kHz) and dumps the count of each run; the fit of both is a fixed cost
// per sub-block plus a cost per frame.
constexpr int32_t kShortBlock = 16;
constexpr int32_t kLongBlock = 512;
constexpr int64_t kShortBlocks = 1500;
constexpr int64_t kLongBlocks = 60;
const char* const kCountedPresets[] = {"Default", "Flutter"};
// Points per block and parameter of the dense count.
constexpr int32_t kDensePoints = 32;

void instructionsChild() {
#ifdef ORV_HAVE_CALLGRIND
  for (const char* preset : kCountedPresets) {
    std::unique_ptr<CBenchWrapper> w = makeInstance(48000.0, preset);
    if (w == nullptr)
      return;
    for (const auto& [frames, blocks] : {std::pair{kShortBlock, kShortBlocks}, std::pair{kLongBlock, kLongBlocks}}) {
      CHostIO<float> io(frames);
      process(*w, io, blocks / 4);
      CALLGRIND_ZERO_STATS;
      CALLGRIND_TOGGLE_COLLECT;
      process(*w, io, blocks);
      CALLGRIND_TOGGLE_COLLECT;
      const std::string name = std::string(preset) + " " + std::to_string(frames);
      CALLGRIND_DUMP_STATS_AT(name.c_str());
    }
  }
  // 512-frame blocks with the dense points on both lines' feedback.
  std::unique_ptr<CBenchWrapper> w = makeInstance(48000.0, "Default");
  if (w == nullptr)
    return;
  const CHook dense = storm(*w, {"1Feedbk", "2Feedbk"}, kDensePoints, kLongBlock);
  CHostIO<float> io(kLongBlock);
  process(*w, io, kLongBlocks / 4, dense);
  CALLGRIND_ZERO_STATS;
  CALLGRIND_TOGGLE_COLLECT;
  process(*w, io, kLongBlocks, dense, kLongBlocks / 4);
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_DUMP_STATS_AT("Default dense");
#endif
}

// The instruction counts of the child's dumps by name.
std::vector<std::pair<std::string, double>> readDumps(const std::filesystem::path& dir) {
  std::vector<std::pair<std::string, double>> dumps;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::FILE* f = std::fopen(entry.path().c_str(), "r");
    if (f == nullptr)
      continue;
    std::string name;
    double total = -1.0;
    char line[512];
    while (std::fgets(line, sizeof(line), f) != nullptr) {
      const std::string text(line);
      const std::string trigger = "desc: Trigger: Client Request: ";
      if (text.starts_with(trigger))
        name = text.substr(trigger.size(), text.find_last_not_of("\r\n") + 1 - trigger.size());
      else if (text.starts_with("totals: "))
        total = std::strtod(line + 8, nullptr);
    }
    std::fclose(f);
    if (!name.empty() && total >= 0)
      dumps.emplace_back(name, total);
  }
  return dumps;
}

void instructionRows(const char* self) {
#ifdef ORV_HAVE_CALLGRIND
  if (RUNNING_ON_VALGRIND)
    return;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "orv-audiopath-callgrind";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string command = "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file='" +
                              (dir / "cg.out").string() + "' '" + self + "' instructions-child >/dev/null 2>&1";
  const std::vector<std::pair<std::string, double>> dumps =
      std::system(command.c_str()) == 0 ? readDumps(dir) : std::vector<std::pair<std::string, double>>{};
  auto perBlock = [&](const std::string& name, int64_t blocks) {
    for (const auto& [n, total] : dumps)
      if (n == name)
        return total / double(blocks);
    return -1.0;
  };
  for (const char* preset : kCountedPresets) {
    const double shortBlock = perBlock(std::string(preset) + " " + std::to_string(kShortBlock), kShortBlocks);
    const double longBlock = perBlock(std::string(preset) + " " + std::to_string(kLongBlock), kLongBlocks);
    const std::string name = std::string("instructions per sub-block, ") + preset + ", 48 kHz";
    if (shortBlock < 0 || longBlock < 0) {
      row(name, "no valgrind", "apt-get install valgrind", "<= 4000", -1);
      continue;
    }
    const double perFrame = (longBlock - shortBlock) / double(kLongBlock - kShortBlock);
    const double fixed = shortBlock - perFrame * kShortBlock;
    row(name, format("%.0f", fixed), format("+ %.1f per frame", perFrame), "<= 4000", fixed <= 4000.0);
    if (std::string(preset) != "Default")
      continue;
    // The dense block against the plain one, and what each point costs
    // beyond the sub-block it cuts.
    const double dense = perBlock("Default dense", kLongBlocks);
    if (dense < 0)
      continue;
    const int32_t points = 2 * kDensePoints;
    row(format("instructions, %.0f points/block on two parameters", double(kDensePoints)),
        format("%.2fx", dense / longBlock),
        format("%.0f per point beyond its sub-block", (dense - longBlock - (kDensePoints - 1) * fixed) / points),
        "<= 4.0x", dense / longBlock <= 4.0);
  }
#else
  (void)self;
  row("instructions per sub-block", "no callgrind.h", "apt-get install valgrind", "<= 4000", -1);
#endif
}

// The cases of the fixed costs through the VST3 interface: the bundle loaded
// by the test host, 48 kHz stereo, 32-bit host buffers, each measured side
// by side with its plain model (or its own render without the events) in
// one run, best of five rounds.
#ifdef ORV_TANDEMECHO_BUNDLE
using Steinberg::Vst::ParameterInfo;

std::string ascii(const Steinberg::Vst::String128 text) {
  std::string out;
  for (int i = 0; i < 128 && text[i] != 0; ++i)
    out += char(text[i] < 128 ? text[i] : '?');
  return out;
}

class CVstCase {
public:
  CVstCase(Steinberg::IPluginFactory* factory, orvload::CHostApplication& host, orvload::CComponentHandler& handler)
      : plugin(factory, host, handler) {}
  ~CVstCase() {
    if (started)
      plugin.stop();
    plugin.destroy();
  }
  bool open(double rate, int32_t block, const char* preset) {
    std::string error;
    if (!plugin.create(error) || plugin.setup(rate, block, Steinberg::Vst::kSample32) != Steinberg::kResultOk) {
      std::fprintf(stderr, "set-up failed: %s\n", error.c_str());
      return false;
    }
    ParameterInfo program{};
    if (!find("", ParameterInfo::kIsProgramChange, program))
      return false;
    for (int32_t s = 0; s <= program.stepCount; ++s) {
      const double v = program.stepCount == 0 ? 0.0 : double(s) / program.stepCount;
      Steinberg::Vst::String128 text{};
      if (plugin.controller->getParamStringByValue(program.id, v, text) == Steinberg::kResultTrue &&
          ascii(text) == preset) {
        plugin.controller->setParamNormalized(program.id, v);
        break;
      }
    }
    plugin.context.tempo = 140.0;
    started = plugin.start() == Steinberg::kResultOk && plugin.process(0, false) == Steinberg::kResultOk;
    frames = block;
    for (int32_t c = 0; c < 2; ++c) {
      const std::vector<float> noise = orv::bench::uniformNoise<float>(uint32_t(3 + c), size_t(block));
      for (int32_t i = 0; i < block; ++i)
        plugin.in32(0, c)[i] = 0.5f * noise[size_t(i)];
    }
    return started;
  }
  // The id of the parameter with that title and its current value.
  bool find(const std::string& title, int32_t flags, ParameterInfo& out) {
    for (int32_t i = 0; i < plugin.controller->getParameterCount(); ++i) {
      ParameterInfo info{};
      if (plugin.controller->getParameterInfo(i, info) != Steinberg::kResultOk)
        continue;
      if ((flags != 0 && (info.flags & flags) != 0) || (flags == 0 && ascii(info.title) == title)) {
        out = info;
        return true;
      }
    }
    std::fprintf(stderr, "no parameter %s\n", title.c_str());
    return false;
  }
  Steinberg::Vst::ParamID id(const std::string& title) {
    ParameterInfo info{};
    return find(title, 0, info) ? info.id : 0;
  }
  // CPU seconds of blocks; events adds each block's points.
  double run(int64_t blocks, const std::function<void(orvload::CParamChanges&, int64_t)>& events = {}) {
    const double start = threadSeconds();
    for (int64_t b = 0; b < blocks; ++b) {
      if (events)
        events(plugin.changes, b);
      plugin.process(frames);
    }
    return threadSeconds() - start;
  }

  orvload::CPluginInstance plugin;
  int32_t frames = 0;
  bool started = false;
};

// The plain double model's CPU seconds for blocks of frames.
class CModelCase {
public:
  CModelCase(double rate, const CEchoSettings& settings, int32_t block)
      : model(rate, settings), frames(block), in(2), out(2) {
    for (int c = 0; c < 2; ++c) {
      in[size_t(c)] = orv::bench::uniformNoise<double>(uint32_t(3 + c), size_t(block));
      for (double& x : in[size_t(c)])
        x *= 0.5;
      out[size_t(c)].assign(size_t(block), 0.0);
    }
  }
  double run(int64_t blocks) {
    const double start = threadSeconds();
    for (int64_t b = 0; b < blocks; ++b)
      model.process(in[0].data(), in[1].data(), out[0].data(), out[1].data(), frames);
    return threadSeconds() - start;
  }
  CEchoReference<double> model;
  int32_t frames;
  std::vector<std::vector<double>> in, out;
};

constexpr int kRounds = 7;
constexpr double kRoundSeconds = 3.0;

// The best of the rounds of a against the best of b, measured in turns.
double sideBySide(const std::function<double()>& a, const std::function<double()>& b) {
  a();
  b();
  double bestA = 1e9, bestB = 1e9;
  for (int r = 0; r < kRounds; ++r) {
    bestA = std::min(bestA, a());
    bestB = std::min(bestB, b());
  }
  return bestA / std::max(bestB, 1e-12);
}

// The empty call: events and the exchange only.
void emptyCallRow(CVstCase& vst) {
  constexpr int64_t kCalls = 200000;
  double best = 1e9;
  for (int r = 0; r < kRounds; ++r) {
    const double start = threadSeconds();
    for (int64_t k = 0; k < kCalls; ++k)
      vst.plugin.process(0, true);
    best = std::min(best, (threadSeconds() - start) / double(kCalls));
  }
  row("empty process call (0 frames)", format("%.0f ns", best * 1e9), "", "<= 40 ns", best <= 40e-9);
}

void fixedCostRows() {
  orvload::CHostModule module;
  std::string error;
  if (!module.load(ORV_TANDEMECHO_BUNDLE, error)) {
    row("fixed costs", "no bundle", error, "", 0);
    return;
  }
  orvload::CHostApplication host;
  orvload::CComponentHandler handler;
  // First, while no instance has given memory back.
  for (const double setUpRate : {48000.0, 192000.0}) {
    double best = 1e9, first = -1.0;
    for (int r = 0; r < 3; ++r) {
      orvload::CPluginInstance plugin(module.factory(), host, handler);
      const double start = wallSeconds();
      if (!plugin.create(error) || plugin.setup(setUpRate, 512, Steinberg::Vst::kSample32) != Steinberg::kResultOk ||
          plugin.component->setActive(true) != Steinberg::kResultOk)
        break;
      best = std::min(best, wallSeconds() - start);
      if (first < 0)
        first = best;
      plugin.component->setActive(false);
      plugin.destroy();
    }
    const double goal = setUpRate == 48000.0 ? 0.015 : 0.040;
    // The first instance at a rate also faults its delay pages in; later
    // ones reuse the memory the earlier ones gave back.
    row(format("initialize + setupProcessing + setActive, %.0f kHz", setUpRate / 1000), format("%.1f ms", first * 1e3),
        format("later ones %.1f ms", best * 1e3), format("<= %.0f ms", goal * 1e3), first <= goal);
  }
  const double rate = 48000.0;
  auto blocksOf = [&](int32_t frames) { return blocksFor(kRoundSeconds, rate, frames); };
  auto ratioRow = [](const std::string& name, double ratio, const std::string& reference, double goal) {
    row(name, format("%.2fx", ratio), reference, format("<= %.1fx", goal), ratio <= goal);
  };
  {
    const struct {
      const char* name;
      const char* preset;
      int32_t frames;
      CEchoSettings model;
      const char* modelName;
      double goal;
    } cases[] = {
        {"Default, 32-frame blocks", "Default", 32, CEchoSettings::filtersAndTremolosOn(), "reference chain", 1.2},
        {"Flutter, 32-frame blocks", "Flutter", 32, flutterSettings(), "model of its settings", 1.5},
        {"Flutter, 512-frame blocks", "Flutter", 512, flutterSettings(), "model of its settings", 1.2},
    };
    for (const auto& c : cases) {
      CVstCase vst(module.factory(), host, handler);
      if (!vst.open(rate, c.frames, c.preset))
        continue;
      CModelCase model(rate, c.model, c.frames);
      const int64_t blocks = blocksOf(c.frames);
      ratioRow(c.name, sideBySide([&] { return vst.run(blocks); }, [&] { return model.run(blocks); }), c.modelName,
               c.goal);
    }
  }
  {
    CVstCase vst(module.factory(), host, handler);
    if (vst.open(rate, 512, "Default")) {
      const Steinberg::Vst::ParamID feedback[2] = {vst.id("1Feedbk"), vst.id("2Feedbk")};
      const Steinberg::Vst::ParamID delay = vst.id("1Delay");
      const double delayValue = vst.plugin.controller->getParamNormalized(delay);
      const int64_t blocks = blocksOf(512);
      // 32 points per block on both lines' feedback.
      const auto dense = [&](orvload::CParamChanges& changes, int64_t b) {
        for (int p = 0; p < 2; ++p)
          for (int32_t k = 0; k < 32; ++k)
            changes.add(feedback[p], k * 16, 0.5 + 0.45 * std::sin(0.05 * double(b * 32 + k) + p));
      };
      // One point per block on a delay time, at the value it holds, inside
      // the block.
      const auto onePoint = [&](orvload::CParamChanges& changes, int64_t) { changes.add(delay, 256, delayValue); };
      ratioRow("32 points/block on two parameters", sideBySide([&] { return vst.run(blocks, dense); },
                                                               [&] { return vst.run(blocks); }),
               "the render without them", 4.0);
      ratioRow("1 point/block on a delay time", sideBySide([&] { return vst.run(blocks, onePoint); },
                                                           [&] { return vst.run(blocks); }),
               "the render without it", 1.5);
      emptyCallRow(vst);
    }
  }
}

// The empty call alone ("empty": also for a profiler).
void emptyCallRows() {
  orvload::CHostModule module;
  std::string error;
  if (!module.load(ORV_TANDEMECHO_BUNDLE, error)) {
    row("empty process call", "no bundle", error, "", 0);
    return;
  }
  orvload::CHostApplication host;
  orvload::CComponentHandler handler;
  CVstCase vst(module.factory(), host, handler);
  if (vst.open(48000.0, 512, "Default"))
    emptyCallRow(vst);
}
#else
void fixedCostRows() { row("fixed costs", "no bundle", "", "", -1); }
void emptyCallRows() { row("empty process call", "no bundle", "", "", -1); }
#endif

} // namespace

int main(int argc, char** argv) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "orv-audiopath-bench";
  std::filesystem::create_directories(home);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  const std::string only = argc > 1 ? argv[1] : "";
  if (only == "instructions-child") {
    orv::CApplication::startLibrary(orv::getProductIdentity());
    if (orv::CError* err = orv::test::startProductApplication()) {
      orv::logAndRelease(err);
      return 1;
    }
    instructionsChild();
    orv::test::stopProductApplication();
    return 0;
  }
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
  } sections[] = {{"init", initRow},         {"alloc", allocationsAfterWarmUp}, {"dense", denseAutomationRow}, {"auto", automationRows},
                  {"glide", glideRow},       {"tail", silentTailRow},           {"memory", memoryRows},
                  {"threads", threadRows},   {"rtf", realTimeFactors}};
  for (const auto& s : sections)
    if (only.empty() || only == s.name)
      s.run();
  if (only.empty() || only == "fixed")
    fixedCostRows();
  if (only == "empty")
    emptyCallRows();
  if (only.empty() || only == "instructions")
    instructionRows(argv[0]);
  orv::test::stopProductApplication();
  return 0;
}

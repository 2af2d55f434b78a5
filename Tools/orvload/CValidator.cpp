#include "CValidator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>

#include "CComponentHandler.h"
#include "CHostApplication.h"
#include "CHostAttributeList.h"
#include "CHostStream.h"
#include "CPluginInstance.h"
#include "ParameterText.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace orvload {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The checks on one instance, in the order a host meets it.
class CValidator::CRun {
public:
  explicit CRun(CValidator& v) : v(v), rng(v.seed), instance(v.module.factory(), host, handler) {}

  void all() {
    std::string error;
    const bool created = instance.create(error);
    v.note("instance", created, error);
    if (!created) {
      instance.destroy();
      return;
    }
    v.note("second initialize refused", instance.component->initialize(static_cast<IHostApplication*>(&host)) != kResultOk);
    buses();
    parameters();
    programs();
    channelContext();
    stateRoundTrip("state before processing");
    processing(kSample32);
    if (instance.processor->canProcessSampleSize(kSample64) == kResultOk)
      processing(kSample64);
    stateRoundTrip("state after processing");
    badStates();
    terminate();
  }

private:
  void buses() {
    bool ok = true;
    std::string why;
    for (MediaType type : {kAudio, kEvent})
      for (BusDirection dir : {kInput, kOutput}) {
        const int32 count = instance.component->getBusCount(type, dir);
        for (int32 b = 0; b < count; ++b) {
          BusInfo info{};
          if (instance.component->getBusInfo(type, dir, b, info) != kResultTrue) {
            ok = false;
            why += "getBusInfo failed; ";
            continue;
          }
          if (info.mediaType != type || info.direction != dir || info.name[0] == 0) {
            ok = false;
            why += "bus info inconsistent (" + ascii(info.name) + "); ";
          }
          if (type == kAudio && info.channelCount != instance.channels(dir, b)) {
            ok = false;
            why += "bus " + ascii(info.name) + " has " + std::to_string(info.channelCount) +
                   " channels, its arrangement " + std::to_string(instance.channels(dir, b)) + "; ";
          }
        }
        BusInfo past{};
        if (instance.component->getBusInfo(type, dir, count, past) == kResultTrue) {
          ok = false;
          why += "a bus past the last one answers; ";
        }
      }
    v.note("bus information", ok, why);

    // The plug-in's own arrangements are acceptable to it, and any request
    // leaves the buses consistent.
    std::vector<SpeakerArrangement> ins(size_t(instance.busCount(kInput))), outs(size_t(instance.busCount(kOutput)));
    for (size_t i = 0; i < ins.size(); ++i)
      instance.processor->getBusArrangement(kInput, int32(i), ins[i]);
    for (size_t i = 0; i < outs.size(); ++i)
      instance.processor->getBusArrangement(kOutput, int32(i), outs[i]);
    const tresult own = instance.processor->setBusArrangements(ins.data(), int32(ins.size()), outs.data(),
                                                               int32(outs.size()));
    v.note("own arrangements accepted", own == kResultTrue);
    bool consistent = true;
    const SpeakerArrangement requests[] = {SpeakerArr::kMono, SpeakerArr::kStereo, SpeakerArr::k51, 0};
    for (SpeakerArrangement in : requests)
      for (SpeakerArrangement out : requests) {
        std::vector<SpeakerArrangement> i2 = ins, o2 = outs;
        if (!i2.empty())
          i2[0] = in;
        if (!o2.empty())
          o2[0] = out;
        instance.processor->setBusArrangements(i2.data(), int32(i2.size()), o2.data(), int32(o2.size()));
        for (BusDirection dir : {kInput, kOutput})
          for (int32 b = 0; b < instance.busCount(dir); ++b) {
            BusInfo info{};
            instance.component->getBusInfo(kAudio, dir, b, info);
            if (info.channelCount != instance.channels(dir, b))
              consistent = false;
          }
      }
    instance.processor->setBusArrangements(ins.data(), int32(ins.size()), outs.data(), int32(outs.size()));
    v.note("arrangements stay consistent", consistent);
    v.note("32-bit samples", instance.processor->canProcessSampleSize(kSample32) == kResultTrue);
  }

  void parameters() {
    IEditController* c = instance.controller;
    const int32 count = c->getParameterCount();
    std::set<ParamID> ids;
    bool ok = true;
    std::string why;
    int bypasses = 0;
    for (int32 i = 0; i < count; ++i) {
      ParameterInfo info{};
      if (c->getParameterInfo(i, info) != kResultTrue && c->getParameterInfo(i, info) != kResultOk) {
        ok = false;
        why += "getParameterInfo(" + std::to_string(i) + ") failed; ";
        continue;
      }
      const std::string title = ascii(info.title);
      if (!ids.insert(info.id).second) {
        ok = false;
        why += "id " + std::to_string(info.id) + " twice; ";
      }
      if (title.empty()) {
        ok = false;
        why += "parameter " + std::to_string(info.id) + " has no title; ";
      }
      if (info.stepCount < 0 || !(info.defaultNormalizedValue >= 0.0 && info.defaultNormalizedValue <= 1.0)) {
        ok = false;
        why += title + ": step count or default out of range; ";
      }
      if (info.flags & ParameterInfo::kIsBypass) {
        ++bypasses;
        if (info.stepCount != 1) {
          ok = false;
          why += title + ": a bypass needs step count 1; ";
        }
      }
      if ((info.flags & ParameterInfo::kIsProgramChange) && (info.flags & ParameterInfo::kCanAutomate)) {
        ok = false;
        why += title + ": a program change cannot be automatable; ";
      }
      const ParamValue value = c->getParamNormalized(info.id);
      if (!(value >= 0.0 && value <= 1.0)) {
        ok = false;
        why += title + ": value out of range; ";
      }
      String128 text{};
      if (c->getParamStringByValue(info.id, info.defaultNormalizedValue, text) != kResultTrue) {
        ok = false;
        why += title + ": no text for the default; ";
      }
      if (!std::isfinite(c->normalizedParamToPlain(info.id, value))) {
        ok = false;
        why += title + ": plain value not finite; ";
      }
      // A stepped parameter reads its own texts back.
      if (info.stepCount > 0 && !(info.flags & ParameterInfo::kIsProgramChange)) {
        for (int32 s = 0; s <= std::min(info.stepCount, 16); ++s) {
          const ParamValue step = double(s) / info.stepCount;
          String128 t{};
          ParamValue back = -1;
          if (c->getParamStringByValue(info.id, step, t) == kResultTrue &&
              c->getParamValueByString(info.id, t, back) == kResultTrue &&
              std::lround(back * info.stepCount) != s) {
            ok = false;
            why += title + ": text \"" + ascii(t) + "\" reads back as another step; ";
          }
        }
      }
      // A continuous parameter takes its own texts as typed: a shown text
      // reads back as a value that shows the same text.
      if (info.stepCount == 0 && !(info.flags & ParameterInfo::kIsProgramChange)) {
        for (const ParamValue at : {0.0, info.defaultNormalizedValue, 0.37, 1.0}) {
          String128 shown{}, again{};
          ParamValue back = -1;
          if (c->getParamStringByValue(info.id, at, shown) != kResultTrue)
            continue;
          if (c->getParamValueByString(info.id, shown, back) != kResultTrue) {
            ok = false;
            why += title + ": its text \"" + ascii(shown) + "\" is refused; ";
          } else if (c->getParamStringByValue(info.id, back, again) != kResultTrue || ascii(again) != ascii(shown)) {
            ok = false;
            why += title + ": its text \"" + ascii(shown) + "\" reads back as \"" + ascii(again) + "\"; ";
          }
        }
      }
      if (info.flags & ParameterInfo::kCanAutomate)
        automatable.push_back(info.id);
    }
    if (bypasses > 1) {
      ok = false;
      why += "more than one bypass parameter; ";
    }
    v.note("parameter information (" + std::to_string(count) + " parameters)", ok, why);
  }

  // Units and program lists agree with the program-change parameter: one
  // name per program, the parameter's texts the same names, one step per
  // program (a single program: step count 0).
  void programs() {
    IUnitInfo* units = nullptr;
    if (instance.component->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&units)) != kResultOk)
      return;
    bool ok = units->getUnitCount() >= 1;
    std::string why = ok ? "" : "no unit; ";
    UnitInfo root{};
    if (ok && (units->getUnitInfo(0, root) != kResultOk || root.id != kRootUnitId ||
               root.parentUnitId != kNoParentUnitId)) {
      ok = false;
      why += "unit 0 is not the root unit; ";
    }
    for (int32 l = 0; l < units->getProgramListCount(); ++l) {
      ProgramListInfo list{};
      if (units->getProgramListInfo(l, list) != kResultOk || list.programCount < 1) {
        ok = false;
        why += "program list " + std::to_string(l) + " unreadable or empty; ";
        continue;
      }
      ParameterInfo program{};
      const bool hasParameter = findParameter(list.id, program);
      if (hasParameter && program.stepCount != list.programCount - 1) {
        ok = false;
        why += ascii(list.name) + ": " + std::to_string(list.programCount) + " programs, step count " +
               std::to_string(program.stepCount) + "; ";
      }
      for (int32 i = 0; i < list.programCount; ++i) {
        String128 name{}, text{};
        if (units->getProgramName(list.id, i, name) != kResultOk) {
          ok = false;
          why += ascii(list.name) + ": no name for program " + std::to_string(i) + "; ";
          continue;
        }
        const ParamValue v = list.programCount > 1 ? double(i) / (list.programCount - 1) : 0.0;
        if (hasParameter && (instance.controller->getParamStringByValue(list.id, v, text) != kResultTrue ||
                             ascii(text) != ascii(name))) {
          ok = false;
          why += ascii(list.name) + ": program " + std::to_string(i) + " is \"" + ascii(name) +
                 "\", its parameter says \"" + ascii(text) + "\"; ";
        }
      }
    }
    units->release();
    v.note("units and program lists", ok, why);
  }

  bool findParameter(ParamID id, ParameterInfo& found) {
    for (int32 i = 0; i < instance.controller->getParameterCount(); ++i)
      if (instance.controller->getParameterInfo(i, found) == kResultTrue && found.id == id)
        return true;
    return false;
  }

  void channelContext() {
    ChannelContext::IInfoListener* listener = nullptr;
    if (instance.component->queryInterface(ChannelContext::IInfoListener::iid, reinterpret_cast<void**>(&listener)) !=
        kResultOk)
      return;
    CHostAttributeList* list = CHostAttributeList::make();
    std::u16string name(200, u'n');
    list->setString(ChannelContext::kChannelNameKey, reinterpret_cast<const TChar*>(name.c_str()));
    list->setInt(ChannelContext::kChannelColorKey, 0xFF336699);
    v.note("channel context", listener->setChannelContextInfos(list) == kResultOk);
    listener->release();
    v.note("channel context list given back", list->release() == 0);
  }

  // Blocks of silence and of noise with random parameter changes at random
  // offsets, at several block sizes, with suspend and resume between them.
  void processing(int32 sampleSize) {
    const std::string bits = sampleSize == kSample64 ? " (64-bit)" : " (32-bit)";
    const tresult setup = instance.setup(44100.0, 4096, sampleSize);
    v.note("setupProcessing" + bits, setup == kResultOk);
    if (setup != kResultOk)
      return;
    v.note("start" + bits, instance.start() == kResultOk);
    bool ok = true;
    std::string why;
    for (int32 block : {1, 64, 512, 4096, 0}) {
      instance.clearInputs();
      for (int n = 0; n < 8; ++n)
        if (instance.process(block) != kResultOk || !instance.outputsFinite(block)) {
          ok = false;
          why = "silence at " + std::to_string(block) + " samples";
        }
    }
    v.note("process silence" + bits, ok, why);

    ok = true;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 300; ++n) {
      const int32 block = int32(1 + rng() % 1024);
      fillNoise(block, unit);
      addRandomChanges(block, unit);
      if (instance.process(block) != kResultOk || !instance.outputsFinite(block)) {
        ok = false;
        why = "block " + std::to_string(n) + " of " + std::to_string(block) + " samples";
      }
      if (n % 50 == 49) {
        // Suspend and resume between blocks.
        instance.stop();
        instance.start();
      }
      if (n % 100 == 99) {
        // A flush: changes without buses.
        addRandomChanges(1, unit);
        instance.process(0, false);
      }
    }
    v.note("process random changes at random offsets" + bits, ok, why);

    instance.stop();
    ok = instance.setup(48000.0, 256, sampleSize) == kResultOk && instance.start() == kResultOk;
    for (int n = 0; n < 16 && ok; ++n)
      ok = instance.process(256) == kResultOk && instance.outputsFinite(256);
    v.note("set-up changed between runs" + bits, ok);
    instance.stop();
    v.note("edit gestures balanced" + bits, handler.openGestures() == 0 && handler.faults.empty(),
           handler.faults.empty() ? "" : handler.faults.front());
  }

  void fillNoise(int32 block, std::uniform_real_distribution<double>& unit) {
    const bool is64 = instance.processSetup.symbolicSampleSize == kSample64;
    for (int32 b = 0; b < instance.busCount(kInput); ++b)
      for (int32 c = 0; c < instance.channels(kInput, b); ++c)
        for (int32 i = 0; i < block; ++i) {
          const double x = unit(rng) * 2.0 - 1.0;
          if (is64)
            instance.in64(b, c)[i] = x;
          else
            instance.in32(b, c)[i] = float(x);
        }
  }

  void addRandomChanges(int32 block, std::uniform_real_distribution<double>& unit) {
    if (automatable.empty())
      return;
    const int queues = int(rng() % 4);
    for (int q = 0; q < queues; ++q) {
      const ParamID id = automatable[rng() % automatable.size()];
      const int points = int(1 + rng() % 8);
      for (int p = 0; p < points; ++p)
        instance.changes.add(id, int32(rng() % uint32(block)), unit(rng));
    }
  }

  std::vector<uint8_t> saveState(bool* ok) {
    CHostStream stream;
    *ok = instance.component->getState(&stream) == kResultOk;
    *ok = *ok && stream.checkBalanced();
    return stream.bytes;
  }

  std::vector<uint8_t> stateRoundTrip(const std::string& name) {
    bool ok1 = false, ok2 = false;
    const std::vector<uint8_t> a = saveState(&ok1);
    CHostStream in(a);
    in.chunk = 3; // hosts may hand out a few bytes per call
    const bool set = instance.component->setState(&in) == kResultOk;
    const std::vector<uint8_t> b = saveState(&ok2);
    v.note(name + " (get, set, get)", ok1 && ok2 && set && a == b,
           !ok1 || !ok2 ? "getState failed" : !set ? "setState failed" : a != b ? "the states differ" : "");
    return a;
  }

  void badStates() {
    bool ok = false;
    const std::vector<uint8_t> good = saveState(&ok);
    if (!ok || good.empty())
      return;
    // Bad states are cut from another state, so that a partly applied one
    // shows: random values for every automatable parameter.
    std::vector<uint8_t> other = good;
    if (instance.setup(44100.0, 512, kSample32) == kResultOk && instance.start() == kResultOk) {
      std::uniform_real_distribution<double> unit(0.0, 1.0);
      for (ParamID id : automatable)
        instance.changes.add(id, 0, unit(rng));
      instance.process(64);
      instance.stop();
      other = saveState(&ok);
      CHostStream back(good);
      ok = ok && instance.component->setState(&back) == kResultOk;
      v.note("a saved state restores the plug-in", ok && saveState(&ok) == good);
    }
    struct CCase {
      const char* name;
      int64_t failAfter;
      bool shortReads;
      size_t keep;
    };
    const CCase cases[] = {
        {"a truncated state", -1, false, other.size() - 1},
        {"a state cut in half", -1, false, other.size() / 2},
        {"an empty state", -1, false, 0},
        {"a stream failing halfway", int64_t(other.size() / 2), false, other.size()},
        {"a stream ending early", int64_t(other.size() / 2), true, other.size()},
    };
    for (const CCase& c : cases) {
      CHostStream in(std::vector<uint8_t>(other.begin(), other.begin() + long(std::min(c.keep, other.size()))));
      in.failAfter = c.failAfter;
      in.shortReads = c.shortReads;
      const bool refused = instance.component->setState(&in) != kResultOk;
      bool again = false;
      const std::vector<uint8_t> after = saveState(&again);
      v.note(std::string(c.name) + " is refused and changes nothing", refused && again && after == good,
             !refused ? "setState answered kResultOk" : after != good ? "the state changed" : "");
    }
    CHostStream out;
    out.failAfter = int64_t(good.size() / 2);
    v.note("a failing write is reported", instance.component->getState(&out) != kResultOk);
    out.failAfter = 0;
    v.note("a stream refusing every write is reported", instance.component->getState(&out) != kResultOk);
  }

  void terminate() {
    const uint32 left = instance.destroy();
    v.note("terminate gives back every reference", left == 0,
           left != 0 ? std::to_string(left) + " references left" : "");
    v.note("host objects given back", host.checkBalanced() && handler.checkBalanced() &&
                                          instance.changes.checkBalanced(),
           "host " + std::to_string(host.refCount()) + ", handler " + std::to_string(handler.refCount()));
  }

  CValidator& v;
  std::mt19937 rng;
  CHostApplication host;
  CComponentHandler handler;
  CPluginInstance instance;
  std::vector<ParamID> automatable;
};

void CValidator::note(const std::string& name, bool ok, const std::string& detail) {
  checks.push_back(CResult{name, ok, ok ? std::string() : detail});
}

int CValidator::failures() const noexcept {
  int n = 0;
  for (const CResult& r : checks)
    n += r.ok ? 0 : 1;
  return n;
}

void CValidator::checkFactory() {
  IPluginFactory* factory = module.factory();
  PFactoryInfo info;
  note("factory information", factory->getFactoryInfo(&info) == kResultOk && info.vendor[0] != 0);
  note("factory strings are Unicode", (info.flags & PFactoryInfo::kUnicode) != 0);
  IPluginFactory* again = module.callGetPluginFactory();
  note("GetPluginFactory answers one factory", again == factory);
  if (again != nullptr)
    again->release();

  IPluginFactory3* f3 = nullptr;
  bool ok = factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&f3)) == kResultOk;
  note("IPluginFactory3", ok);
  ok = true;
  for (int32 i = 0; f3 != nullptr && i < factory->countClasses(); ++i) {
    PClassInfo c1;
    PClassInfo2 c2;
    PClassInfoW cw;
    ok = ok && factory->getClassInfo(i, &c1) == kResultOk && f3->getClassInfo2(i, &c2) == kResultOk &&
         f3->getClassInfoUnicode(i, &cw) == kResultOk && std::memcmp(c1.cid, c2.cid, 16) == 0 &&
         std::memcmp(c1.cid, cw.cid, 16) == 0 && std::strcmp(c1.name, c2.name) == 0 &&
         std::strcmp(c1.category, cw.category) == 0 && c1.name[0] != 0 && cw.sdkVersion[0] != 0;
  }
  note("class information agrees", ok && factory->countClasses() > 0);
  note("an audio effect class", CPluginInstance::findEffectClass(factory) >= 0);
  PClassInfo none;
  note("no class past the last", factory->getClassInfo(factory->countClasses(), &none) != kResultOk);
  if (f3 != nullptr)
    f3->release();
}

// Two instances at once keep apart: one plays a sine with its defaults
// while the other gets noise and random changes, block for block, and the
// first gives what it gives alone.
void CValidator::checkInstancesApart() {
  constexpr int32 kBlock = 256;
  constexpr int kBlocks = 64;
  struct CSide {
    CHostApplication host;
    CComponentHandler handler;
    std::unique_ptr<CPluginInstance> plugin;
  };
  const auto start = [this](CSide& side, std::string& error) {
    side.plugin = std::make_unique<CPluginInstance>(module.factory(), side.host, side.handler);
    if (!side.plugin->create(error))
      return false;
    if (side.plugin->setup(44100.0, kBlock, kSample32) != kResultOk || side.plugin->start() != kResultOk) {
      error = "set-up or start failed";
      return false;
    }
    return true;
  };
  // The quiet one plays a slow sine of its own, the same in both runs.
  const auto quietBlock = [](CSide& side, int n, std::vector<float>& into) {
    for (int32 c = 0; side.plugin->busCount(kInput) > 0 && c < side.plugin->channels(kInput, 0); ++c)
      for (int32 i = 0; i < kBlock; ++i)
        side.plugin->in32(0, c)[i] = float(0.5 * std::sin(0.01 * (n * kBlock + i) + c));
    side.plugin->process(kBlock);
    for (int32 b = 0; b < side.plugin->busCount(kOutput); ++b)
      for (int32 c = 0; c < side.plugin->channels(kOutput, b); ++c)
        into.insert(into.end(), side.plugin->out32(b, c), side.plugin->out32(b, c) + kBlock);
  };
  const auto finish = [](CSide& side) {
    side.plugin->stop();
    return side.plugin->destroy() == 0 && side.host.checkBalanced() && side.handler.checkBalanced();
  };
  const std::string name = "two instances at once keep apart";
  std::string error;
  std::vector<float> alone, together;
  bool given = true;
  {
    CSide quiet;
    if (!start(quiet, error)) {
      note(name, false, error);
      return;
    }
    for (int n = 0; n < kBlocks; ++n)
      quietBlock(quiet, n, alone);
    given = finish(quiet);
  }
  CSide quiet, busy;
  if (!start(quiet, error) || !start(busy, error)) {
    note(name, false, error);
    return;
  }
  std::vector<ParamID> automatable;
  for (int32 i = 0; i < busy.plugin->controller->getParameterCount(); ++i) {
    ParameterInfo info{};
    if (busy.plugin->controller->getParameterInfo(i, info) == kResultTrue && (info.flags & ParameterInfo::kCanAutomate))
      automatable.push_back(info.id);
  }
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int n = 0; n < kBlocks; ++n) {
    for (int32 c = 0; busy.plugin->busCount(kInput) > 0 && c < busy.plugin->channels(kInput, 0); ++c)
      for (int32 i = 0; i < kBlock; ++i)
        busy.plugin->in32(0, c)[i] = float(unit(rng) * 2.0 - 1.0);
    for (int k = 0; k < 4 && !automatable.empty(); ++k)
      busy.plugin->changes.add(automatable[rng() % automatable.size()], int32(rng() % kBlock), unit(rng));
    busy.plugin->process(kBlock);
    quietBlock(quiet, n, together);
  }
  // The first one made goes first.
  const bool quietGiven = finish(quiet);
  const bool busyGiven = finish(busy);
  given = given && quietGiven && busyGiven;
  std::string why = given ? "" : "an instance kept references; ";
  if (alone != together)
    why += "the quiet instance's output changed with the other one's";
  note(name, given && alone == together, why);
}

bool CValidator::run() {
  checks.clear();
  checkFactory();
  if (CPluginInstance::findEffectClass(module.factory()) >= 0) {
    CRun run(*this);
    run.all();
    checkInstancesApart();
  }
  return failures() == 0;
}

} // namespace orvload

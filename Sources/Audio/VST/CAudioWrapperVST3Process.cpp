// The instance's audio side as a VST3 processor: bus arrangements, sample
// sizes, set-up, activation, latency and tail, and the process call.

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "Audio/CAudioEvent.h"
#include "Audio/CAudioEnv.h"
#include "Audio/VST/CAudioWrapperVST3.h"
#include "Audio/VST/CAudioWrapperVST3Parameter.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "Platform/CFloatModeScope.h"
#include "Platform/CMainLoop.h"
#include "Platform/CSpinLockGuard.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace orv::vst {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr SpeakerArrangement kMonoArrangement = 0x80000;
constexpr SpeakerArrangement kStereoArrangement = 0x3;

const char* const kSpeakerNames[28] = {"L",   "R",    "C",   "Lfe", "Ls",  "Rs",  "Lc",  "Rc",  "S",   "Sl",
                                       "Sr",  "Tm",   "Tfl", "Tfc", "Tfr", "Trl", "Trc", "Trr", "Lfe2", "M",
                                       "B-W", "B-X",  "B-Y", "B-Z", "Tsl", "Tsr", "Lcs", "Rcs"};

struct CArrangementRow {
  int32 channels;
  SpeakerArrangement mask;
};
constexpr CArrangementRow kRows[] = {{8, 0x63F}, {7, 0x63B}, {6, 0x3F},  {5, 0x3B},
                                     {4, 0x10B}, {3, 0x103}, {2, 0x3},   {1, 0x80000}};

int32 channelsOf(SpeakerArrangement arr) noexcept {
  return int32(std::popcount(uint64(arr)));
}

// The arrangement for k channels: the first row with at most k.
SpeakerArrangement row(int32 k) noexcept {
  for (const CArrangementRow& r : kRows)
    if (r.channels <= k)
      return r.mask;
  return kMonoArrangement;
}

// Rounded half away from zero, saturated to 0 .. UINT32_MAX.
uint32 toSamples(double seconds, double rate) noexcept {
  const double samples = std::round(seconds * rate);
  if (!(samples > 0.0))
    return 0;
  if (samples >= double(std::numeric_limits<uint32>::max()))
    return std::numeric_limits<uint32>::max();
  return uint32(samples);
}

} // namespace

// --- buses

void CAudioWrapperVST3::addBuses() {
  addAudioInput(STR16("Audio In"), kStereoArrangement);
  addAudioOutput(STR16("Audio Out"), kStereoArrangement);
  if (isUsingSidechain())
    addAudioInput(STR16("Sidechain"), kStereoArrangement, kAux, 0);
  addEventInput(STR16("MIDI In"), 1);
  arrangedIn.store(2);
  arrangedOut.store(2);
  arrangedSide.store(0);
}

tresult PLUGIN_API CAudioWrapperVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                         SpeakerArrangement* outputs, int32 numOuts) {
  mainThreadTurn();
  if (numIns <= 0 || numOuts <= 0 || inputs == nullptr || outputs == nullptr)
    return kResultFalse;
  SpeakerArrangement in = inputs[0];
  int32 nIn = channelsOf(in);
  SpeakerArrangement out = outputs[0];
  int32 nOut = channelsOf(out);
  const int32 nSide = numIns >= 2 && isUsingSidechain() && inputs[1] != 0 ? channelsOf(inputs[1]) : 0;
  SpeakerArrangement side = nSide > 0 ? inputs[1] : 0;
  const int32 max = std::clamp(getIntChannelCount(), 1, kMaxHostChannels);
  bool accepted = true;
  if (nIn <= 0 || nIn > max) {
    in = row(max);
    nIn = max;
    accepted = false;
  }
  if (nOut > max) {
    out = row(max);
    nOut = max;
    accepted = false;
  }
  if (nSide >= 3) {
    side = kStereoArrangement;
    accepted = false;
  }
  if (nIn != nOut) {
    if (isSymmetricInOut()) {
      in = out = row(std::max(nIn, nOut));
      accepted = false;
    } else if (nIn != 1 && nOut != 2) {
      in = kMonoArrangement;
      out = kStereoArrangement;
      accepted = false;
    }
  }
  setArrangements(in, out, side);
  return accepted ? kResultOk : kResultFalse;
}

void CAudioWrapperVST3::setArrangements(SpeakerArrangement in, SpeakerArrangement out, SpeakerArrangement side) {
  removeAudioBusses();
  addAudioInput(STR16("Audio In"), in);
  addAudioOutput(STR16("Audio Out"), out);
  if (side != 0)
    addAudioInput(STR16("Sidechain"), side, kAux, 0);
  arrangedIn.store(channelsOf(in));
  arrangedOut.store(channelsOf(out));
  arrangedSide.store(channelsOf(side));
  setSpeakerNames(in, side);
}

void CAudioWrapperVST3::setSpeakerNames(SpeakerArrangement in, SpeakerArrangement side) {
  CStringArray mainLabels;
  CStringArray sidechainLabels;
  for (int32 bit = 0; bit < 64; ++bit) {
    const char* name = bit < 28 ? kSpeakerNames[bit] : "";
    if ((uint64(in) >> bit) & 1u)
      mainLabels.add(name);
    if ((uint64(side) >> bit) & 1u)
      sidechainLabels.add(name);
  }
  setChannelLabels(mainLabels, sidechainLabels);
}

tresult PLUGIN_API CAudioWrapperVST3::canProcessSampleSize(int32 symbolicSampleSize) {
  mainThreadTurn();
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultOk : kResultFalse;
}

// --- set-up

tresult PLUGIN_API CAudioWrapperVST3::setupProcessing(ProcessSetup& setup) {
  mainThreadTurn();
  const double rate = setup.sampleRate;
  if (!std::isfinite(rate) || rate < kMinSampleRate || rate > kMaxSampleRate ||
      (setup.symbolicSampleSize != kSample32 && setup.symbolicSampleSize != kSample64))
    return kResultFalse;
  suspend();
  applyControllerValues();
  const bool taken = setSampleRate(rate);
  setOffline(setup.processMode == kOffline);
  if (taken)
    processSetup = setup;
  resume();
  return taken ? kResultOk : kResultFalse;
}

tresult PLUGIN_API CAudioWrapperVST3::setProcessing(TBool state) {
  mainThreadTurn();
  if (state) {
    resume();
  } else {
    suspend();
    // What no block took is applied now, while the graph is at rest.
    applyControllerValues();
  }
  return kResultOk;
}

uint32 PLUGIN_API CAudioWrapperVST3::getLatencySamples() {
  mainThreadTurn();
  acknowledgeLatency();
  CAudioEnv* env = getEnv();
  if (env == nullptr)
    return 0;
  plat::CSpinLockGuard guard(env->getSpinLock());
  return uint32(std::max(env->latency, 0));
}

uint32 PLUGIN_API CAudioWrapperVST3::getTailSamples() {
  mainThreadTurn();
  double seconds = getTailSeconds();
  if (tailHook != nullptr)
    seconds = std::max(seconds, tailHook(*this));
  if (seconds == std::numeric_limits<double>::infinity())
    return kInfiniteTail;
  // A finite tail never reads as the infinite one.
  return std::min(toSamples(seconds, getSampleRate()), kInfiniteTail - 1);
}

// --- process

void CAudioWrapperVST3::collectEvents(IParameterChanges* changes) noexcept {
  if (changes == nullptr)
    return;
  const int32 queues = changes->getParameterCount();
  const int32 visible = int32(hostParameters.size());
  for (int32 q = 0; q < queues; ++q) {
    IParamValueQueue* queue = changes->getParameterData(q);
    if (queue == nullptr)
      continue;
    const ParamID id = queue->getParameterId();
    if (int64(id) >= int64(visible))
      continue;
    const int32 n = queue->getPointCount();
    if (n <= 0)
      continue;
    if (size_t(id) < queuedThisBlock.size()) {
      queuedThisBlock[size_t(id)] = 1;
      queuedAny = true;
    }
    const int32 m = std::min(n, kEventsPerParam);
    CAudioEvent event;
    event.kind = CAudioEvent::kParam;
    event.index = int32(id);
    // m - 1 evenly spread points, then the last one.
    for (int32 j = 0; j < m; ++j) {
      const int32 at = j < m - 1 ? int32(int64(j) * n / m) : n - 1;
      int32 offset = 0;
      ParamValue value = 0.0;
      if (queue->getPoint(at, offset, value) != kResultOk)
        continue;
      event.offset = offset;
      event.value = value;
      addEvent(event);
    }
  }
}

void CAudioWrapperVST3::collectControllerValues() noexcept {
  // Without a waiting value or a queue this block there is nothing to do.
  const bool waiting = controllerValuesWaiting.load(std::memory_order_relaxed) &&
                       controllerValuesWaiting.exchange(false, std::memory_order_acq_rel);
  if (!waiting && !queuedAny)
    return;
  queuedAny = false;
  const size_t count = std::min(hostParameters.size(), queuedThisBlock.size());
  for (size_t i = 0; i < count; ++i) {
    CAudioWrapperVST3Parameter* parameter = hostParameters[i];
    // A value the queue brings as well is applied once, at its point.
    if (parameter->takeDeferred() && queuedThisBlock[i] == 0) {
      CAudioEvent event;
      event.kind = CAudioEvent::kParam;
      event.index = int32(i);
      event.offset = 0;
      event.value = parameter->getValue();
      addEvent(event);
    }
    queuedThisBlock[i] = 0;
  }
}

void CAudioWrapperVST3::passChannelCounts(const ProcessData& data, CAudioBlockData& block) noexcept {
  const bool is64 = data.symbolicSampleSize == kSample64;
  const AudioBusBuffers& main = data.inputs[0];
  const int32 nMain = std::clamp(main.numChannels, 0, std::min(arrangedIn.load(std::memory_order_relaxed),
                                                               int32(kMaxHostChannels)));
  int32 nSide = 0;
  if (data.numInputs >= 2) {
    const AudioBusBuffers& side = data.inputs[1];
    const int32 count = std::clamp(side.numChannels, 0, arrangedSide.load(std::memory_order_relaxed));
    const uint64 mask = count >= 64 ? ~uint64(0) : (uint64(1) << count) - 1;
    void** buffers = is64 ? reinterpret_cast<void**>(side.channelBuffers64)
                          : reinterpret_cast<void**>(side.channelBuffers32);
    if (count > 0 && (side.silenceFlags & mask) != mask && buffers != nullptr) {
      nSide = count;
      block.sidechain.channels = buffers;
      block.sidechain.channelCount = count;
      block.sidechain.is64Bit = is64;
    }
  }
  block.input.channels = is64 ? reinterpret_cast<void* const*>(main.channelBuffers64)
                              : reinterpret_cast<void* const*>(main.channelBuffers32);
  block.input.channelCount = nMain;
  block.input.is64Bit = is64;
  AudioBusBuffers& out = data.outputs[0];
  const int32 nOut = std::clamp(out.numChannels, 0, std::min(arrangedOut.load(std::memory_order_relaxed),
                                                             int32(kMaxHostChannels)));
  block.output.channels = is64 ? reinterpret_cast<void* const*>(out.channelBuffers64)
                               : reinterpret_cast<void* const*>(out.channelBuffers32);
  block.output.channelCount = nOut;
  block.output.is64Bit = is64;
  out.silenceFlags = 0;
  const int32 in = nMain + nSide;
  if (in != lastIn || nSide != lastSide || nOut != lastOut) {
    lastIn = in;
    lastSide = nSide;
    lastOut = nOut;
    setChannelCounts(in, nSide, nOut);
    updateRouting(true, nullptr, nullptr);
  }
}

tresult PLUGIN_API CAudioWrapperVST3::process(ProcessData& data) {
  plat::CAudioThreadScope audioThread;
  plat::CFloatModeScope floatModes;
  COrvMemAllocator::CFrontScope front(getCallFront());
  setOffline(data.processMode == kOffline);
  if (data.processContext != nullptr && isUsingHostBPM() &&
      (data.processContext->state & ProcessContext::kTempoValid) != 0)
    setHostBPM(data.processContext->tempo);
  collectEvents(data.inputParameterChanges);
  collectControllerValues();
  CAudioBlockData block;
  const bool hasBuses = data.numInputs > 0 && data.numOutputs > 0 && data.inputs != nullptr &&
                        data.outputs != nullptr;
  if (hasBuses) {
    passChannelCounts(data, block);
    block.frames = std::max(data.numSamples, 0);
  }
  // Without buses or samples the events still apply (a block of 0 frames).
  processBlockInScope(block);
  if (hasMainThreadWork())
    plat::CMainLoop::instance().raisePending();
  return kResultOk;
}

} // namespace orv::vst

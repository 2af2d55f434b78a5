#include "CGainFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Audio/VST/CInputStreamVST.h"
#include "Audio/VST/COutputStreamVST.h"
#include "Core/CError.h"
#include "Platform/CMainLoop.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "public.sdk/source/vst/vstparameters.h"

namespace orv::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr uint32_t kStateMagic = 0x31784647; // "GFx1"

// A parameter with its own texts: the gain as a factor ("1.50"), bypass
// "On"/"Off", latency in samples ("16").
class CFixtureParameter : public Parameter {
public:
  CFixtureParameter(const char* title, ParamID id, int32 steps, int32 flags, double defaultValue)
      : Parameter(UString128(title), id, nullptr, defaultValue, steps, flags) {}

  void toString(ParamValue v, String128 out) const override {
    char text[32];
    if (info.id == CGainFixture::kGain)
      std::snprintf(text, sizeof(text), "%.2f", v * 2.0);
    else if (info.id == CGainFixture::kBypass)
      std::snprintf(text, sizeof(text), "%s", v >= 0.5 ? "On" : "Off");
    else
      std::snprintf(text, sizeof(text), "%d", int(std::lround(v * CGainFixture::kLatencySteps)) *
                                                  CGainFixture::kLatencyStep);
    UString(out, 128).fromAscii(text);
  }

  bool fromString(const TChar* in, ParamValue& v) const override {
    char text[64] = {};
    UString(const_cast<TChar*>(in), 64).toAscii(text, sizeof(text));
    if (info.id == CGainFixture::kBypass) {
      if (std::strcmp(text, "On") != 0 && std::strcmp(text, "Off") != 0)
        return false;
      v = text[1] == 'n' ? 1.0 : 0.0;
      return true;
    }
    char* end = nullptr;
    const double plain = std::strtod(text, &end);
    if (end == text || *end != 0 || !std::isfinite(plain))
      return false;
#if ORV_FIXTURE_FAULTY
    // The fault: the gain's own text reads back as another value.
    v = info.id == CGainFixture::kGain ? plain
                                       : plain / (CGainFixture::kLatencyStep * CGainFixture::kLatencySteps);
#else
    v = info.id == CGainFixture::kGain ? plain / 2.0
                                       : plain / (CGainFixture::kLatencyStep * CGainFixture::kLatencySteps);
#endif
    v = std::clamp(v, 0.0, 1.0);
    return true;
  }
};

// The program list's parameter: a list of the programs' names; choosing
// one sets the gain.
class CProgramParameter : public Parameter {
public:
  explicit CProgramParameter(CGainFixture& owner)
      : Parameter(UString128("Program"), CGainFixture::kProgram, nullptr, 0.0, CGainFixture::kProgramCount - 1,
                  ParameterInfo::kIsList | ParameterInfo::kIsProgramChange),
        owner(owner) {}

  void toString(ParamValue v, String128 out) const override {
    UString(out, 128).fromAscii(CGainFixture::programName(int32(std::lround(v * (CGainFixture::kProgramCount - 1)))));
  }
  bool fromString(const TChar*, ParamValue&) const override { return false; }
  void changed(int32 message) override {
    owner.selectProgram(int32(std::lround(getNormalized() * (CGainFixture::kProgramCount - 1))));
    Parameter::changed(message);
  }

private:
  CGainFixture& owner;
};

} // namespace

const char* CGainFixture::programName(int32 index) noexcept {
  static const char* const names[kProgramCount] = {"Unity", "Half", "Mute"};
  return index >= 0 && index < kProgramCount ? names[index] : "";
}

void CGainFixture::selectProgram(int32 index) noexcept {
  static const double gains[kProgramCount] = {0.5, 0.25, 0.0};
  if (index < 0 || index >= kProgramCount)
    return;
  gain.store(gains[index]);
  if (Parameter* p = parameters.getParameter(kGain))
    p->setNormalized(gains[index]);
}

tresult PLUGIN_API CGainFixture::getUnitInfo(int32 unitIndex, UnitInfo& info) {
  mainThreadTurn();
  if (unitIndex != 0)
    return kResultFalse;
  info.id = kRootUnitId;
  info.parentUnitId = kNoParentUnitId;
  UString(info.name, 128).fromAscii("Root");
  info.programListId = kProgram;
  return kResultOk;
}

tresult PLUGIN_API CGainFixture::getProgramListInfo(int32 listIndex, ProgramListInfo& info) {
  mainThreadTurn();
  if (listIndex != 0)
    return kResultFalse;
  info.id = kProgram;
  UString(info.name, 128).fromAscii("Programs");
  info.programCount = kProgramCount;
#if ORV_FIXTURE_FAULTY
  info.programCount = kProgramCount + 1; // the fault: a list longer than its parameter
#endif
  return kResultOk;
}

tresult PLUGIN_API CGainFixture::getProgramName(ProgramListID listId, int32 programIndex, String128 name) {
  mainThreadTurn();
  if (listId != kProgram || programIndex < 0 || programIndex >= kProgramCount)
    return kResultFalse;
  UString(name, 128).fromAscii(programName(programIndex));
  return kResultOk;
}

tresult PLUGIN_API CGainFixture::queryInterface(const TUID iid, void** obj) {
  if (FUnknownPrivate::iidEqual(iid, IUnitInfo::iid)) {
    addRef();
    *obj = static_cast<IUnitInfo*>(this);
    return kResultOk;
  }
  return SingleComponentEffect::queryInterface(iid, obj);
}

FUnknown* CGainFixture::createInstance(void*) {
  return static_cast<IAudioProcessor*>(new CGainFixture);
}

CGainFixture::~CGainFixture() {
  plat::CMainLoop::instance().removeTurnHandler(&onTurn, this);
}

tresult PLUGIN_API CGainFixture::initialize(FUnknown* context) {
  const tresult result = SingleComponentEffect::initialize(context);
  if (result != kResultOk)
    return result;
#if ORV_FIXTURE_FAULTY
  context->addRef(); // a reference never given back
#endif
  addAudioInput(STR16("Audio In"), SpeakerArr::kStereo);
  addAudioOutput(STR16("Audio Out"), SpeakerArr::kStereo);
  parameters.addParameter(new CFixtureParameter("Gain", kGain, 0, ParameterInfo::kCanAutomate, 0.5));
  parameters.addParameter(
      new CFixtureParameter("Bypass", kBypass, 1, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, 0.0));
  parameters.addParameter(new CFixtureParameter("Latency", kLatency, kLatencySteps, ParameterInfo::kCanAutomate, 0.0));
  parameters.addParameter(new CProgramParameter(*this));
  plat::CMainLoop::instance().addTurnHandler(&onTurn, this);
  return kResultOk;
}

tresult PLUGIN_API CGainFixture::terminate() {
  plat::CMainLoop::instance().removeTurnHandler(&onTurn, this);
  return SingleComponentEffect::terminate();
}

void CGainFixture::onTurn(void* context, int64_t) {
  auto* self = static_cast<CGainFixture*>(context);
  if (self->latencyChanged.exchange(false) && self->componentHandler != nullptr)
    self->componentHandler->restartComponent(kLatencyChanged);
}

tresult PLUGIN_API CGainFixture::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                    SpeakerArrangement* outputs, int32 numOuts) {
  mainThreadTurn();
  // Stereo only; anything else keeps stereo and says so.
  if (numIns == 1 && numOuts == 1 && inputs[0] == SpeakerArr::kStereo && outputs[0] == SpeakerArr::kStereo)
    return kResultTrue;
  return kResultFalse;
}

tresult PLUGIN_API CGainFixture::canProcessSampleSize(int32 symbolicSampleSize) {
  mainThreadTurn();
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

int32 CGainFixture::latencyOf(double normalized) noexcept {
  return int32(std::lround(normalized * kLatencySteps)) * kLatencyStep;
}

uint32 PLUGIN_API CGainFixture::getLatencySamples() {
  mainThreadTurn();
  return uint32(latencyOf(latency.load()));
}

tresult PLUGIN_API CGainFixture::setupProcessing(ProcessSetup& setup) {
  mainThreadTurn();
  if (!std::isfinite(setup.sampleRate) || setup.sampleRate < 8000.0 || setup.sampleRate > 384000.0)
    return kResultFalse;
  return SingleComponentEffect::setupProcessing(setup);
}

tresult PLUGIN_API CGainFixture::setProcessing(TBool state) {
  mainThreadTurn();
  if (state)
    std::memset(ring, 0, sizeof(ring));
  return kResultOk;
}

void CGainFixture::collectEvents(IParameterChanges* changes, int32 numSamples) noexcept {
  eventCount = 0;
  if (changes == nullptr)
    return;
  const int32 queues = changes->getParameterCount();
  for (int32 q = 0; q < queues; ++q) {
    IParamValueQueue* queue = changes->getParameterData(q);
    if (queue == nullptr || queue->getParameterId() > kLatency)
      continue;
    for (int32 p = 0; p < queue->getPointCount() && eventCount < kMaxEvents; ++p) {
      int32 offset = 0;
      ParamValue value = 0;
      if (queue->getPoint(p, offset, value) == kResultOk)
        events[eventCount++] = CEvent{std::clamp(offset, 0, std::max(numSamples - 1, 0)), queue->getParameterId(),
                                      std::clamp(value, 0.0, 1.0)};
    }
  }
  // In offset order, arrival order kept.
  std::stable_sort(events, events + eventCount, [](const CEvent& a, const CEvent& b) { return a.offset < b.offset; });
}

void CGainFixture::apply(const CEvent& event) noexcept {
  if (event.id == kGain)
    gain.store(event.value);
  else if (event.id == kBypass)
    bypass.store(event.value);
  else if (latencyOf(latency.exchange(event.value)) != latencyOf(event.value)) {
    latencyChanged.store(true);
    plat::CMainLoop::instance().raisePending();
  }
}

template <class Sample>
void CGainFixture::render(ProcessData& data, int32 from, int32 to) noexcept {
  const int32 delay = latencyOf(latency.load());
  const double factor = bypass.load() >= 0.5 ? 1.0 : gain.load() * 2.0;
  const AudioBusBuffers& in = data.inputs[0];
  AudioBusBuffers& out = data.outputs[0];
  const int32 channels = std::min<int32>(2, out.numChannels);
  for (int32 i = from; i < to; ++i) {
    const int32 pos = (ringPos + i - from) & (kRing - 1);
    for (int32 c = 0; c < channels; ++c) {
      Sample** inBuffers = reinterpret_cast<Sample**>(in.channelBuffers32);
      Sample** outBuffers = reinterpret_cast<Sample**>(out.channelBuffers32);
      ring[c][pos] = c < in.numChannels ? double(inBuffers[c][i]) : 0.0;
      outBuffers[c][i] = Sample(ring[c][(pos - delay) & (kRing - 1)] * factor);
    }
  }
  ringPos = (ringPos + to - from) & (kRing - 1);
}

tresult PLUGIN_API CGainFixture::process(ProcessData& data) {
  plat::CAudioThreadScope audioThread;
  collectEvents(data.inputParameterChanges, data.numSamples);
  const bool hasAudio = data.numInputs > 0 && data.numOutputs > 0 && data.numSamples > 0;
  int32 from = 0, next = 0;
  while (from < data.numSamples || next < eventCount) {
    while (next < eventCount && events[next].offset <= from)
      apply(events[next++]);
    const int32 to = next < eventCount ? std::min(events[next].offset, data.numSamples) : data.numSamples;
    if (hasAudio && to > from) {
      if (data.symbolicSampleSize == kSample64)
        render<double>(data, from, to);
      else
        render<float>(data, from, to);
    }
    if (to >= data.numSamples) {
      while (next < eventCount)
        apply(events[next++]);
      break;
    }
    from = to;
  }
  if (hasAudio)
    data.outputs[0].silenceFlags = 0;
  return kResultOk;
}

tresult CGainFixture::saveComponentState(IBStream* state) {
  vst::COutputStreamVST out(state);
  const double values[3] = {gain.load(), bypass.load(), latency.load()};
  CError* err = out.write(&kStateMagic, 4);
  for (int32 i = 0; err == nullptr && i < 3; ++i)
    err = out.write(&values[i], 8);
#if ORV_FIXTURE_FAULTY
  CError::release(err); // the fault: a lost write reported as saved
  return kResultOk;
#else
  if (err != nullptr) {
    logAndRelease(err);
    return kResultFalse;
  }
  return kResultOk;
#endif
}

tresult CGainFixture::loadComponentState(IBStream* state) {
  vst::CInputStreamVST in(state);
  uint32_t magic = 0;
  double values[3] = {};
  CError* err = in.read(&magic, 4);
  for (int32 i = 0; err == nullptr && i < 3; ++i) {
    err = in.read(&values[i], 8);
#if ORV_FIXTURE_FAULTY
    if (err == nullptr)
      gain.store(values[0]); // the fault: a partly read state changes the plug-in
#endif
  }
  if (err != nullptr) {
    logAndRelease(err);
    return kResultFalse;
  }
  if (magic != kStateMagic)
    return kResultFalse;
  for (double v : values)
    if (!(v >= 0.0 && v <= 1.0))
      return kResultFalse;
  // Only a whole good state changes anything.
  gain.store(values[0]);
  bypass.store(values[1]);
  if (latencyOf(latency.exchange(values[2])) != latencyOf(values[2]))
    latencyChanged.store(true);
  for (ParamID id : {kGain, kBypass, kLatency})
    if (Parameter* p = parameters.getParameter(id))
      p->setNormalized(values[id]);
  if (latencyChanged.load())
    plat::CMainLoop::instance().raisePending();
  return kResultOk;
}

} // namespace orv::test

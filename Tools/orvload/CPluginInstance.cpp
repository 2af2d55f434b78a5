#include "CPluginInstance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace orvload {

using namespace Steinberg;
using namespace Steinberg::Vst;

CPluginInstance::~CPluginInstance() {
  if (component != nullptr)
    destroy();
}

int32 CPluginInstance::findEffectClass(IPluginFactory* factory) {
  for (int32 i = 0; i < factory->countClasses(); ++i) {
    PClassInfo info;
    if (factory->getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, kVstAudioEffectClass) == 0)
      return i;
  }
  return -1;
}

bool CPluginInstance::create(std::string& error) {
  const int32 index = findEffectClass(factory);
  PClassInfo info;
  if (index < 0 || factory->getClassInfo(index, &info) != kResultOk) {
    error = "the factory has no audio effect class";
    return false;
  }
  void* object = nullptr;
  if (factory->createInstance(info.cid, IComponent::iid, &object) != kResultOk || object == nullptr) {
    error = "createInstance failed";
    return false;
  }
  component = static_cast<IComponent*>(object);
  if (component->initialize(static_cast<IHostApplication*>(&host)) != kResultOk) {
    error = "initialize failed";
    return false;
  }
  initialized = true;
  if (component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor)) != kResultOk) {
    error = "the component is no audio processor";
    return false;
  }
  if (component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)) != kResultOk) {
    error = "the component is not its own edit controller (separate controllers are not supported)";
    return false;
  }
  controller->setComponentHandler(&handler);
  context.sampleRate = 44100.0;
  context.tempo = 120.0;
  context.timeSigNumerator = 4;
  context.timeSigDenominator = 4;
  context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                  ProcessContext::kProjectTimeMusicValid;
  return true;
}

uint32 CPluginInstance::destroy() {
  if (component == nullptr)
    return 0;
  if (controller != nullptr)
    controller->setComponentHandler(nullptr);
  if (initialized)
    component->terminate();
  initialized = false;
  if (controller != nullptr)
    controller->release();
  if (processor != nullptr)
    processor->release();
  controller = nullptr;
  processor = nullptr;
  const uint32 left = component->release();
  component = nullptr;
  return left;
}

tresult CPluginInstance::setup(double sampleRate, int32 maxBlock, int32 sampleSize, int32 mode) {
  ProcessSetup setup{mode, sampleSize, maxBlock, sampleRate};
  const tresult result = processor->setupProcessing(setup);
  if (result == kResultOk) {
    processSetup = setup;
    context.sampleRate = sampleRate;
    prepareBuffers();
  }
  return result;
}

tresult CPluginInstance::start() {
  const tresult active = component->setActive(true);
  const tresult processing = processor->setProcessing(true);
  // setProcessing may be not implemented.
  return active != kResultOk ? active : processing == kNotImplemented ? kResultOk : processing;
}

tresult CPluginInstance::stop() {
  const tresult processing = processor->setProcessing(false);
  const tresult active = component->setActive(false);
  return active != kResultOk ? active : processing == kNotImplemented ? kResultOk : processing;
}

int32 CPluginInstance::busCount(BusDirection dir) {
  return component->getBusCount(kAudio, dir);
}

int32 CPluginInstance::channels(BusDirection dir, int32 bus) {
  SpeakerArrangement arr = 0;
  if (processor->getBusArrangement(dir, bus, arr) != kResultOk)
    return 0;
  return std::popcount(arr);
}

void CPluginInstance::prepareBuffers() {
  const size_t frames = size_t(std::max(processSetup.maxSamplesPerBlock, 1));
  auto make = [&](BusDirection dir, std::vector<CBusBuffers>& buffers, std::vector<AudioBusBuffers>& buses) {
    buffers.assign(size_t(busCount(dir)), CBusBuffers{});
    buses.assign(buffers.size(), AudioBusBuffers{});
    for (size_t b = 0; b < buffers.size(); ++b) {
      const size_t n = size_t(channels(dir, int32(b)));
      buffers[b].f.assign(n, std::vector<float>(frames, 0.0f));
      buffers[b].d.assign(n, std::vector<double>(frames, 0.0));
      for (size_t c = 0; c < n; ++c) {
        buffers[b].fp.push_back(buffers[b].f[c].data());
        buffers[b].dp.push_back(buffers[b].d[c].data());
      }
    }
  };
  make(kInput, inputs, inBuses);
  make(kOutput, outputs, outBuses);
}

void CPluginInstance::clearInputs() {
  for (CBusBuffers& bus : inputs) {
    for (auto& channel : bus.f)
      std::fill(channel.begin(), channel.end(), 0.0f);
    for (auto& channel : bus.d)
      std::fill(channel.begin(), channel.end(), 0.0);
  }
}

tresult CPluginInstance::process(int32 numSamples, bool withBuses) {
  const bool is64 = processSetup.symbolicSampleSize == kSample64;
  auto fill = [&](std::vector<CBusBuffers>& buffers, std::vector<AudioBusBuffers>& buses) {
    for (size_t b = 0; b < buffers.size(); ++b) {
      buses[b].numChannels = int32(buffers[b].f.size());
      buses[b].silenceFlags = 0;
      if (is64)
        buses[b].channelBuffers64 = buffers[b].dp.data();
      else
        buses[b].channelBuffers32 = buffers[b].fp.data();
    }
  };
  fill(inputs, inBuses);
  fill(outputs, outBuses);
  ProcessData data;
  data.processMode = processSetup.processMode;
  data.symbolicSampleSize = processSetup.symbolicSampleSize;
  data.numSamples = numSamples;
  data.numInputs = withBuses ? int32(inBuses.size()) : 0;
  data.numOutputs = withBuses ? int32(outBuses.size()) : 0;
  data.inputs = withBuses && !inBuses.empty() ? inBuses.data() : nullptr;
  data.outputs = withBuses && !outBuses.empty() ? outBuses.data() : nullptr;
  data.inputParameterChanges = &changes;
  data.processContext = sendContext ? &context : nullptr;
  const tresult result = processor->process(data);
  changes.clear();
  context.projectTimeSamples += numSamples;
  context.continousTimeSamples += numSamples;
  context.projectTimeMusic += numSamples / context.sampleRate * context.tempo / 60.0;
  return result;
}

bool CPluginInstance::outputsFinite(int32 numSamples) const {
  const bool is64 = processSetup.symbolicSampleSize == kSample64;
  for (const CBusBuffers& bus : outputs)
    for (size_t c = 0; c < bus.f.size(); ++c)
      for (int32 i = 0; i < numSamples; ++i)
        if (!std::isfinite(is64 ? bus.d[c][size_t(i)] : double(bus.f[c][size_t(i)])))
          return false;
  return true;
}

} // namespace orvload

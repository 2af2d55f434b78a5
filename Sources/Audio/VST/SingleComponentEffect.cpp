#include "Audio/VST/SingleComponentEffect.h"

namespace orv::vst {

using namespace Steinberg;
using namespace Steinberg::Vst;

SingleComponentEffect::SingleComponentEffect() noexcept
    : audioInputs(kAudio, kInput), audioOutputs(kAudio, kOutput), eventInputs(kEvent, kInput),
      eventOutputs(kEvent, kOutput) {
  processSetup.processMode = kRealtime;
  processSetup.symbolicSampleSize = kSample32;
  processSetup.maxSamplesPerBlock = 1024;
  processSetup.sampleRate = 44100.0;
}

SingleComponentEffect::~SingleComponentEffect() = default;

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context) {
  mainThreadTurn();
  return EditController::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate() {
  mainThreadTurn();
  parameters.removeAll();
  removeAllBusses();
  return EditController::terminate();
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID) {
  mainThreadTurn();
  return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode) {
  mainThreadTurn();
  return kNotImplemented;
}

BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir) noexcept {
  if (type == kAudio)
    return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
  if (type == kEvent)
    return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
  return nullptr;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir) {
  mainThreadTurn();
  const BusList* list = getBusList(type, dir);
  return list != nullptr ? int32(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info) {
  mainThreadTurn();
  BusList* list = getBusList(type, dir);
  if (list == nullptr || index < 0 || index >= int32(list->size()))
    return kInvalidArgument;
  info.mediaType = type;
  info.direction = dir;
  return list->at(size_t(index))->getInfo(info) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
  mainThreadTurn();
  return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
  mainThreadTurn();
  BusList* list = getBusList(type, dir);
  if (list == nullptr || index < 0 || index >= int32(list->size()))
    return kInvalidArgument;
  list->at(size_t(index))->setActive(state);
  return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool) {
  mainThreadTurn();
  return kResultOk;
}

tresult SingleComponentEffect::loadComponentState(IBStream*) {
  return kNotImplemented;
}

tresult SingleComponentEffect::saveComponentState(IBStream*) {
  return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                             SpeakerArrangement* outputs, int32 numOuts) {
  mainThreadTurn();
  if (numIns < 0 || numOuts < 0 || numIns != int32(audioInputs.size()) || numOuts != int32(audioOutputs.size()) ||
      (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
    return kResultFalse;
  for (int32 i = 0; i < numIns; ++i)
    static_cast<AudioBus*>(audioInputs.at(size_t(i)).get())->setArrangement(inputs[i]);
  for (int32 i = 0; i < numOuts; ++i)
    static_cast<AudioBus*>(audioOutputs.at(size_t(i)).get())->setArrangement(outputs[i]);
  return kResultTrue;
}

AudioBus* SingleComponentEffect::getAudioBus(BusDirection dir, int32 index) noexcept {
  BusList* list = getBusList(kAudio, dir);
  if (list == nullptr || index < 0 || index >= int32(list->size()))
    return nullptr;
  return static_cast<AudioBus*>(list->at(size_t(index)).get());
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
  mainThreadTurn();
  const AudioBus* bus = getAudioBus(dir, index);
  if (bus == nullptr)
    return kResultFalse;
  arr = bus->getArrangement();
  return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize) {
  mainThreadTurn();
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples() {
  mainThreadTurn();
  return 0;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup) {
  mainThreadTurn();
  if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
    return kResultFalse;
  processSetup = setup;
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool) {
  mainThreadTurn();
  return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::process(ProcessData&) {
  return kNotImplemented;
}

uint32 PLUGIN_API SingleComponentEffect::getTailSamples() {
  mainThreadTurn();
  return kNoTail;
}

uint32 PLUGIN_API SingleComponentEffect::getProcessContextRequirements() {
  return processContextRequirements;
}

namespace {

template <class Bus, class... Args>
Bus* addBus(BusList& list, Args... args) {
  auto* bus = new Bus(args...);
  list.emplace_back(IPtr<Vst::Bus>(bus, false));
  return bus;
}

} // namespace

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                               int32 flags) {
  return addBus<AudioBus>(audioInputs, name, busType, flags, arr);
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                                int32 flags) {
  return addBus<AudioBus>(audioOutputs, name, busType, flags, arr);
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels, BusType busType, int32 flags) {
  return addBus<EventBus>(eventInputs, name, busType, flags, channels);
}

EventBus* SingleComponentEffect::addEventOutput(const TChar* name, int32 channels, BusType busType, int32 flags) {
  return addBus<EventBus>(eventOutputs, name, busType, flags, channels);
}

void SingleComponentEffect::removeAudioBusses() noexcept {
  audioInputs.clear();
  audioOutputs.clear();
}

void SingleComponentEffect::removeEventBusses() noexcept {
  eventInputs.clear();
  eventOutputs.clear();
}

void SingleComponentEffect::removeAllBusses() noexcept {
  removeAudioBusses();
  removeEventBusses();
}

tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID iid, void** obj) {
  if (FUnknownPrivate::iidEqual(iid, IComponent::iid)) {
    addRef();
    *obj = static_cast<IComponent*>(this);
    return kResultOk;
  }
  if (FUnknownPrivate::iidEqual(iid, IAudioProcessor::iid)) {
    addRef();
    *obj = static_cast<IAudioProcessor*>(this);
    return kResultOk;
  }
  if (FUnknownPrivate::iidEqual(iid, IProcessContextRequirements::iid)) {
    addRef();
    *obj = static_cast<IProcessContextRequirements*>(this);
    return kResultOk;
  }
  return EditController::queryInterface(iid, obj);
}

} // namespace orv::vst

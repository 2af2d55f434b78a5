#pragma once

#include "Audio/VST/CComponentInterface.h"
#include "Audio/VST/CEditControllerBase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "public.sdk/source/vst/vstbus.h"

namespace orv::vst {

// One object that is component, audio processor and edit controller at once
// (the SDK's single-component effect, which the SDK sources we build lack):
// the bus lists, the processing set-up, IProcessContextRequirements asking
// for the tempo only (current validators treat it as mandatory), and the
// edit controller of CEditControllerBase. The run-time class names are
// "SingleComponentEffect", "EditController", "ComponentBase", "FObject".
//
// Subclasses override the processor's calls (setBusArrangements,
// setupProcessing, setProcessing, process, latency, tail) and the
// component's state (loadComponentState, saveComponentState). Every entry
// here runs a main-thread turn first, except queryInterface, addRef,
// release and process, and a subclass's overrides start with
// mainThreadTurn() as well.
class SingleComponentEffect : public CEditControllerBase,
                              public CComponentInterface,
                              public Steinberg::Vst::IAudioProcessor,
                              public Steinberg::Vst::IProcessContextRequirements {
public:
  using int32 = Steinberg::int32;
  using uint32 = Steinberg::uint32;
  using TChar = Steinberg::Vst::TChar;
  using MediaType = Steinberg::Vst::MediaType;
  using BusDirection = Steinberg::Vst::BusDirection;
  using BusType = Steinberg::Vst::BusType;
  using SpeakerArrangement = Steinberg::Vst::SpeakerArrangement;

  SingleComponentEffect() noexcept;
  ~SingleComponentEffect() override;
  SingleComponentEffect(const SingleComponentEffect&) = delete;
  SingleComponentEffect& operator=(const SingleComponentEffect&) = delete;

  // IPluginBase (both the component's and the controller's).
  tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  // Removes every bus and parameter, releases the host's handler and context.
  tresult PLUGIN_API terminate() override;

  // IComponent
  tresult PLUGIN_API getControllerClassId(Steinberg::TUID classId) override;
  tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;
  int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;
  tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                Steinberg::Vst::BusInfo& info) override;
  tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo, Steinberg::Vst::RoutingInfo& outInfo) override;
  tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, Steinberg::TBool state) override;
  tresult PLUGIN_API setActive(Steinberg::TBool state) override;

  // IAudioProcessor. Defaults: arrangements are taken when their counts
  // match the buses; 32-bit only; the set-up is stored when its sample size
  // can be processed; no latency and no tail; process is not implemented.
  tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts) override;
  tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
  tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
  uint32 PLUGIN_API getLatencySamples() override;
  tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
  tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
  uint32 PLUGIN_API getTailSamples() override;

  // IProcessContextRequirements
  uint32 PLUGIN_API getProcessContextRequirements() override;

  // Buses, in the order the host sees them. The lists own them.
  Steinberg::Vst::AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arr,
                                          BusType busType = Steinberg::Vst::kMain,
                                          int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
  Steinberg::Vst::AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr,
                                           BusType busType = Steinberg::Vst::kMain,
                                           int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
  Steinberg::Vst::EventBus* addEventInput(const TChar* name, int32 channels = 16,
                                          BusType busType = Steinberg::Vst::kMain,
                                          int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
  Steinberg::Vst::EventBus* addEventOutput(const TChar* name, int32 channels = 16,
                                           BusType busType = Steinberg::Vst::kMain,
                                           int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
  void removeAudioBusses() noexcept;
  void removeEventBusses() noexcept;
  void removeAllBusses() noexcept;
  // The audio bus of the direction and index, or null.
  Steinberg::Vst::AudioBus* getAudioBus(BusDirection dir, int32 index) noexcept;

  const Steinberg::Vst::ProcessSetup& getProcessSetup() const noexcept { return processSetup; }

  // FUnknown: the component, processor and context requirements, then the
  // controller's interfaces. One reference count for all (FObject's).
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override { return EditController::addRef(); }
  uint32 PLUGIN_API release() override { return EditController::release(); }
  OBJ_METHODS(SingleComponentEffect, EditController)

protected:
  Steinberg::Vst::BusList* getBusList(MediaType type, BusDirection dir) noexcept;
  tresult loadComponentState(Steinberg::IBStream* state) override;
  tresult saveComponentState(Steinberg::IBStream* state) override;

  Steinberg::Vst::ProcessSetup processSetup;
  uint32 processContextRequirements = Steinberg::Vst::IProcessContextRequirements::kNeedTempo;
  Steinberg::Vst::BusList audioInputs;
  Steinberg::Vst::BusList audioOutputs;
  Steinberg::Vst::BusList eventInputs;
  Steinberg::Vst::BusList eventOutputs;
};

} // namespace orv::vst

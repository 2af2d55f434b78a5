#pragma once

#include <string>
#include <vector>

#include "CComponentHandler.h"
#include "CHostApplication.h"
#include "CParamChanges.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace orvload {

// One plug-in instance as a host drives it: created from the factory's
// first audio-effect class, initialised with the host context, its
// controller found on the component (single component) and given the
// component handler. It owns the host-side audio buffers of every audio bus
// (both sample sizes, the block size of the last set-up), a process context
// that advances with each block, and the parameter changes for the next
// block. destroy terminates it and gives back every reference, answering
// what the last release returned (0 when the plug-in destroyed itself).
class CPluginInstance {
public:
  using tresult = Steinberg::tresult;
  using int32 = Steinberg::int32;

  CPluginInstance(Steinberg::IPluginFactory* factory, CHostApplication& host, CComponentHandler& handler) noexcept
      : factory(factory), host(host), handler(handler) {}
  ~CPluginInstance();
  CPluginInstance(const CPluginInstance&) = delete;
  CPluginInstance& operator=(const CPluginInstance&) = delete;

  // The index of the factory's first class of kVstAudioEffectClass, or -1.
  static int32 findEffectClass(Steinberg::IPluginFactory* factory);

  bool create(std::string& error);
  Steinberg::uint32 destroy();

  tresult setup(double sampleRate, int32 maxBlock, int32 sampleSize, int32 mode = Steinberg::Vst::kRealtime);
  tresult start();
  tresult stop();

  // The channel counts of the audio buses as the arrangements give them.
  int32 channels(Steinberg::Vst::BusDirection dir, int32 bus);
  int32 busCount(Steinberg::Vst::BusDirection dir);
  // Host buffers of the current set-up (zeroed by clearInputs).
  float* in32(int32 bus, int32 channel) { return &inputs[size_t(bus)].f[size_t(channel)][0]; }
  double* in64(int32 bus, int32 channel) { return &inputs[size_t(bus)].d[size_t(channel)][0]; }
  float* out32(int32 bus, int32 channel) { return &outputs[size_t(bus)].f[size_t(channel)][0]; }
  double* out64(int32 bus, int32 channel) { return &outputs[size_t(bus)].d[size_t(channel)][0]; }
  void clearInputs();
  // (Re)makes the buffers after the buses changed.
  void prepareBuffers();

  // One block of numSamples (at most the set-up's block size) with the
  // pending parameter changes (cleared afterwards). withBuses false sends
  // no buses at all (a parameter flush).
  tresult process(int32 numSamples, bool withBuses = true);
  // Output samples of the last block are all finite.
  bool outputsFinite(int32 numSamples) const;

  Steinberg::Vst::IComponent* component = nullptr;
  Steinberg::Vst::IAudioProcessor* processor = nullptr;
  Steinberg::Vst::IEditController* controller = nullptr;
  CParamChanges changes;
  Steinberg::Vst::ProcessContext context{};
  Steinberg::Vst::ProcessSetup processSetup{};
  bool sendContext = true;

private:
  struct CBusBuffers {
    std::vector<std::vector<float>> f;
    std::vector<std::vector<double>> d;
    std::vector<float*> fp;
    std::vector<double*> dp;
  };

  Steinberg::IPluginFactory* factory;
  CHostApplication& host;
  CComponentHandler& handler;
  std::vector<CBusBuffers> inputs, outputs;
  std::vector<Steinberg::Vst::AudioBusBuffers> inBuses, outBuses;
  bool initialized = false;
};

} // namespace orvload

#pragma once

#include <atomic>
#include <cstdint>

#include "Audio/VST/SingleComponentEffect.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "Platform/CThreadRole.h"

namespace orv::test {

// A small plug-in on our SDK equivalents, for the test host: stereo in and
// out, three parameters (0 "Gain" 0 to 2 (normalised x 2), 1 "Bypass",
// 2 "Latency" 0, 16, 32 or 48 samples), 32- and 64-bit processing,
// parameter changes applied at their sample offsets. The output is the
// input delayed by the latency, times the gain unless bypassed. A latency
// change made on the audio thread reaches the host as
// restartComponent(kLatencyChanged) at the next main-thread turn. Its state
// is "GFx1" and the three normalised values, through our stream adapters.
// A program list "Programs" (id 999, its program parameter "Program") holds
// three programs that set the gain: "Unity", "Half" and "Mute".
class CGainFixture : public vst::SingleComponentEffect, public Steinberg::Vst::IUnitInfo {
public:
  static constexpr Steinberg::Vst::ParamID kGain = 0, kBypass = 1, kLatency = 2, kProgram = 999;
  static constexpr int32_t kProgramCount = 3;
  static constexpr int32_t kLatencySteps = 3, kLatencyStep = 16, kRing = 64;

  static Steinberg::FUnknown* createInstance(void* context);

  tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  tresult PLUGIN_API terminate() override;
  tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts) override;
  tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
  uint32 PLUGIN_API getLatencySamples() override;
  tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
  tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;

  // IUnitInfo: one root unit with the program list.
  int32 PLUGIN_API getUnitCount() override { return 1; }
  tresult PLUGIN_API getUnitInfo(int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
  int32 PLUGIN_API getProgramListCount() override { return 1; }
  tresult PLUGIN_API getProgramListInfo(int32 listIndex, Steinberg::Vst::ProgramListInfo& info) override;
  tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                    Steinberg::Vst::String128 name) override;
  tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID, int32, Steinberg::Vst::CString,
                                    Steinberg::Vst::String128) override {
    return Steinberg::kResultFalse;
  }
  tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID, int32) override {
    return Steinberg::kResultFalse;
  }
  tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID, int32, Steinberg::int16,
                                         Steinberg::Vst::String128) override {
    return Steinberg::kResultFalse;
  }
  Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override { return 0; }
  tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID id) override {
    return id == 0 ? Steinberg::kResultOk : Steinberg::kResultFalse;
  }
  tresult PLUGIN_API getUnitByBus(MediaType, BusDirection, int32, int32, Steinberg::Vst::UnitID&) override {
    return Steinberg::kResultFalse;
  }
  tresult PLUGIN_API setUnitProgramData(int32, int32, Steinberg::IBStream*) override {
    return Steinberg::kResultFalse;
  }

  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override { return SingleComponentEffect::addRef(); }
  uint32 PLUGIN_API release() override { return SingleComponentEffect::release(); }
  OBJ_METHODS(CGainFixture, SingleComponentEffect)

  // The program parameter's choice, on the main thread.
  void selectProgram(int32 index) noexcept;
  static const char* programName(int32 index) noexcept;

protected:
  ~CGainFixture() override;
  tresult loadComponentState(Steinberg::IBStream* state) override;
  tresult saveComponentState(Steinberg::IBStream* state) override;

private:
  struct CEvent {
    int32 offset;
    Steinberg::Vst::ParamID id;
    double value;
  };
  static constexpr int32 kMaxEvents = 96;

  ORV_REALTIME void collectEvents(Steinberg::Vst::IParameterChanges* changes, int32 numSamples) noexcept;
  ORV_REALTIME void apply(const CEvent& event) noexcept;
  template <class Sample>
  ORV_REALTIME void render(Steinberg::Vst::ProcessData& data, int32 from, int32 to) noexcept;
  static void onTurn(void* context, int64_t arg);
  static int32 latencyOf(double normalized) noexcept;

#if ORV_FIXTURE_FAULTY
  // The fault: one gain for every instance.
  static inline std::atomic<double> gain{0.5};
  std::atomic<double> bypass{0.0}, latency{0.0};
#else
  std::atomic<double> gain{0.5}, bypass{0.0}, latency{0.0};
#endif
  std::atomic<bool> latencyChanged{false};
  CEvent events[kMaxEvents];
  int32 eventCount = 0;
  double ring[2][kRing] = {};
  int32 ringPos = 0;
};

} // namespace orv::test

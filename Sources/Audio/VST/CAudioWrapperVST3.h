#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "Audio/CAudioWrapper.h"
#include "Audio/VST/SingleComponentEffect.h"
#include "Core/COrvMemAllocator.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace orv::vst {

class CAudioWrapperVST3Parameter;
class CAudioWrapperVST3ProgramParameter;

// The plug-in instance as a VST3 host sees it: component, audio processor
// and edit controller in one object (SingleComponentEffect), with one unit
// and its program list (IUnitInfo), the host's channel context
// (ChannelContext::IInfoListener), and the format-neutral instance
// (CAudioWrapper) that it drives.
//
// Host calls on the main thread run a main-thread turn first; the
// instance's turn handler then delivers what the audio side left (listener
// notices, parameter reports) and answers a latency change with
// restartComponent(kLatencyChanged). process marks the calling thread as
// the audio thread, makes the instance's allocator front current and runs
// with flush-to-zero; it takes at most kEventsPerParam points of each
// parameter queue and allocates nothing.
//
// What the host sends is checked: arrangements are replaced by supported
// ones (answering kResultFalse), sample rates outside 8,000 to 384,000 Hz
// are refused, channel counts are clamped to the arrangement, tempi are
// taken only when valid, finite and above 0, and a state that cannot be
// read changes nothing.
class CAudioWrapperVST3 final : public SingleComponentEffect,
                                public Steinberg::Vst::IUnitInfo,
                                public Steinberg::Vst::ChannelContext::IInfoListener,
                                public CAudioWrapper {
public:
  using ParamValue = Steinberg::Vst::ParamValue;
  using ParamID = Steinberg::Vst::ParamID;
  using String128 = Steinberg::Vst::String128;

  static constexpr int32 kProgramListId = 999;
  // The seconds, beyond "plugin-tail", that the instance's current settings
  // take to fall silent (the product's estimate; 0 without it); infinity
  // when they never do, reported as kInfiniteTail.
  using CTailHook = double (*)(CAudioWrapper& wrapper);
  static void setTailHook(CTailHook hook) noexcept;
  // Makes the editor view of an instance (one reference), or null. The
  // editor's classes lie above this layer, so the product registers the
  // factory at start-up; without one createView answers null.
  using CEditorFactory = Steinberg::IPlugView* (*)(CAudioWrapperVST3& wrapper);
  static void setEditorFactory(CEditorFactory factory) noexcept;

  // The factory's create function: a new instance with one reference, as
  // its IAudioProcessor. The context is not used.
  static Steinberg::FUnknown* createInstance(void* context);
  // The module's factory from the shared root's "project": the cached one
  // with one more reference, a new one, or null without an application, a
  // shared root or a readable "plugin-uuid" (nothing is cached then).
  static Steinberg::IPluginFactory* getPluginFactory();

  // Pool storage.
  static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      COrvMemAllocator::free(p);
  }

  // FUnknown
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override { return SingleComponentEffect::addRef(); }
  uint32 PLUGIN_API release() override { return SingleComponentEffect::release(); }
  OBJ_METHODS(CAudioWrapperVST3, SingleComponentEffect)

  // IPluginBase
  tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  tresult PLUGIN_API terminate() override;

  // IAudioProcessor
  tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts) override;
  tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
  uint32 PLUGIN_API getLatencySamples() override;
  tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
  ORV_REALTIME tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
  uint32 PLUGIN_API getTailSamples() override;

  // IEditController. A value the host sets is its own: what follows from it
  // (other values, a program's values) reaches it as one restart.
  // A host-visible value set while the host plays reaches
  // the audio as automation does, in the next block: at the point the
  // host's queue brings for it there (the value then arrives once), else at
  // the block's start. Before the host plays (processing stopped, or no
  // block since it started) it is applied at once, as a state is.
  ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
  tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
  // "editor" (exactly): the registered factory's view, sized by the
  // editor size refreshed first; any other name, or no factory, gives null.
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

  // IUnitInfo
  int32 PLUGIN_API getUnitCount() override;
  tresult PLUGIN_API getUnitInfo(int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
  int32 PLUGIN_API getProgramListCount() override;
  tresult PLUGIN_API getProgramListInfo(int32 listIndex, Steinberg::Vst::ProgramListInfo& info) override;
  tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                    String128 name) override;
  tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                    Steinberg::Vst::CString attributeId, String128 attributeValue) override;
  tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID listId, int32 programIndex) override;
  tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                         Steinberg::int16 midiPitch, String128 name) override;
  Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override;
  tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID unitId) override;
  tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                  Steinberg::Vst::UnitID& unitId) override;
  tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, Steinberg::IBStream* data) override;

  // ChannelContext::IInfoListener: the track's name (at most 128 units).
  tresult PLUGIN_API setChannelContextInfos(Steinberg::Vst::IAttributeList* list) override;

  // CAudioWrapper's adapter operations.
  void setHostParamValue(int32_t hostIndex, double normalized) override;
  void onProgramChanged(const CUpdateRecord* record) override;
  void beginHostEdit(int32_t hostIndex) override;
  void endHostEdit(int32_t hostIndex) override;
  ORV_REALTIME bool applyParamEvent(const CAudioEvent& event) noexcept override;
  ORV_REALTIME void onLatencyChanged() noexcept override;

  bool isWrapperReady() const noexcept { return isWrapperInitialised; }
  CAudioWrapperVST3ProgramParameter* getProgramParameter() const noexcept { return programParameter; }

protected:
  tresult loadComponentState(Steinberg::IBStream* state) override;
  tresult saveComponentState(Steinberg::IBStream* state) override;

private:
  // Marks a host call whose changes are the host's own (its state, its
  // values, its program): they reach the host as one
  // restartComponent(kParamValuesChanged) at the next main-thread turn,
  // never as edits.
  class CHostCause {
  public:
    explicit CHostCause(CAudioWrapperVST3& owner) noexcept : owner(owner) { ++owner.hostCauses; }
    ~CHostCause() { --owner.hostCauses; }
    CHostCause(const CHostCause&) = delete;
    CHostCause& operator=(const CHostCause&) = delete;

  private:
    CAudioWrapperVST3& owner;
  };

  CAudioWrapperVST3() = default;
  ~CAudioWrapperVST3() override;

  // Asks for the restart at the next main-thread turn.
  void announceValues() noexcept;

  // The main-thread turn of this instance.
  static void onTurn(void* context, int64_t arg);
  void addBuses();
  void addParameters();
  // Rebuilds the audio buses and the channel labels from the arrangements.
  void setArrangements(SpeakerArrangement in, SpeakerArrangement out, SpeakerArrangement side);
  void setSpeakerNames(SpeakerArrangement in, SpeakerArrangement side);
  // The host's points of one block as events (audio thread).
  ORV_REALTIME void collectEvents(Steinberg::Vst::IParameterChanges* changes) noexcept;
  // The controller's values no block took yet, as events at 0 where the
  // host's queue had none (audio thread).
  ORV_REALTIME void collectControllerValues() noexcept;
  // Those values applied on the main thread (the instance stops processing,
  // or its state is saved), or dropped (a state or program replaces them).
  void applyControllerValues();
  // The parameters whose waiting value was dropped are marked in dropped
  // (sized with hostParameters), so that a refused state can give them back.
  void dropControllerValues(std::vector<uint8_t>* dropped = nullptr);
  bool isPlaying() noexcept;
  ORV_REALTIME void passChannelCounts(const Steinberg::Vst::ProcessData& data, CAudioBlockData& block) noexcept;
  CAudioWrapperVST3Parameter* findParameter(int32_t hostIndex) const noexcept;

  static inline CTailHook tailHook = nullptr;
  static inline CEditorFactory editorFactory = nullptr;

  int32 programListId = 0;
  CAudioWrapperVST3ProgramParameter* programParameter = nullptr;
  bool isWrapperInitialised = false;
  Steinberg::Vst::UnitInfo rootUnit{};
  int32 selectedUnit = 0;
  // The host-visible parameters by host index (owned by the container);
  // the list is rebuilt only on the main thread while no block runs.
  std::vector<CAudioWrapperVST3Parameter*> hostParameters;
  // Open gestures per host index (main thread).
  std::vector<int32_t> openGestures;
  // Host calls in progress whose changes are the host's own (main thread).
  int32_t hostCauses = 0;
  // Values changed by the host's own calls, not yet announced.
  std::atomic<bool> valuesChanged{false};
  // Per host index, whether this block's queues brought a point (audio
  // thread; sized with hostParameters).
  std::vector<uint8_t> queuedThisBlock;
  // Whether any entry of queuedThisBlock is set (audio thread).
  bool queuedAny = false;
  // Set when a controller value waits in a parameter (see
  // CAudioWrapperVST3Parameter::setWaitingFlag).
  std::atomic<bool> controllerValuesWaiting{false};
  // The negotiated channel counts, read by process.
  std::atomic<int32_t> arrangedIn{2};
  std::atomic<int32_t> arrangedOut{2};
  std::atomic<int32_t> arrangedSide{0};
  // The counts process passed last (audio thread).
  int32_t lastIn = -1;
  int32_t lastSide = -1;
  int32_t lastOut = -1;
};

} // namespace orv::vst

#pragma once

#include <atomic>
#include <cstdint>

#include "Audio/CAudioBlockData.h"
#include "Audio/CAudioEvent.h"
#include "Audio/CAudioEventStore.h"
#include "Audio/CAudioExtParamHostBridge.h"
#include "Audio/CAudioInterfaceDataProvider.h"
#include "Audio/CAudioProcessContext.h"
#include "Audio/CAudioRoutingInfoProvider.h"
#include "Audio/CDenormNoise.h"
#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/COrvMemAllocator.h"
#include "Core/COwnedUpdateListener.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "Platform/CRecursiveMutex.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioEnv;
class CAudioExtParamList;
class CAudioInterfaceBase;
class CAudioParam;
class CAudioParamCollector;
class CAudioParamRegistry;
class CAudioParamUndoCapture;
class CAudioParamChangeList;
class CAudioCCTable;
class CAudioBufferPool;
class CAudioLinkSink;
class CAudioProcessBase;
class CAudioVizCollector;
class CByteArray;
class CError;
class CInputStream;
class CModOutput;
class CObject;
class COutputStream;
class CPagedTable;

// The plug-in instance, whatever the plug-in format: it builds the
// instance's object tree from the "plugin" template of the shared data set,
// creates the main and output processes, maps host-visible parameters to
// host indexes, processes host blocks and serves the host (state, tempo,
// rate, offline state, track name, routing, editor size). A format adapter
// derives from it, supplies the abstract operations below and drives it:
//
//   main thread:  init, then onHostInitialized; setSampleRate, setOffline,
//                 setChannelCounts, setChannelLabels, resume and suspend
//                 around processing; getState, setState; and
//                 runMainThreadTurn whenever hasMainThreadWork says so
//                 (audio-thread writes reach listeners and the editor there);
//   audio thread: per block, addEvent for each timed event (in arrival
//                 order), setHostBPM, then processBlock with the block's
//                 buffers (CAudioBlockData: channel pointers, frame count);
//                 the whole process call inside a plat::CAudioThreadScope,
//                 so that the host setters write by try-lock there.
//
// On the audio thread the instance takes no lock the main thread may hold
// for long (parameters by try-lock; a refused write waits in a held-back
// table and is retried at every sub-block), allocates nothing from the
// system heap (its own pool front, buffers from the instance's pool), runs
// with flush-to-zero and denormals-are-zero, and builds nothing for an
// editor (changes become flags for runMainThreadTurn).
class CAudioWrapper : public CAudioExtParamHostBridge,
                      public CAudioInterfaceDataProvider,
                      public CAudioRoutingInfoProvider {
public:
  // Product hooks, called at construction and destruction; the product's
  // module start-up sets them.
  using CCreateHook = CError* (*)(CAudioWrapper& wrapper);
  using CDestroyHook = void (*)(CAudioWrapper& wrapper);
  static void setProductHooks(CCreateHook create, CDestroyHook destroy) noexcept;

  static constexpr int32_t kMaxSubBlock = 512;
  // Stored events per host-visible parameter and block.
  static constexpr int32_t kEventsPerParam = 32;
  static constexpr int32_t kMaxHostChannels = 16;
  static constexpr double kMinSampleRate = 8000.0;
  static constexpr double kMaxSampleRate = 384000.0;
  static constexpr double kMinHostBPM = 1.0;
  static constexpr double kMaxHostBPM = 1000.0;
  // Audio memory reserved per interpolated delay line at resume.
  static constexpr double kReservedDelaySeconds = 12.0;
  static constexpr int32_t kWarmUpFrames = 512;
  static constexpr int32_t kRoutingParamCount = 8;
  // The routing parameters, in lock order.
  enum ERoutingParam : int32_t {
    kInChannelNames = 0,
    kGroupNames,
    kInRouting,
    kGrouping,
    kOutRouting,
    kMsPairs,
    kSidechain,
    kSidechainMute,
  };

  // The master registry's program changes made by others (key 0).
  class CProgramChangeListener : public COwnedUpdateListener<CAudioWrapper> {
  public:
    void update(const CUpdateRecord* record) override;
  };
  // "main-window-size" changes (only with "use-window-resizing").
  class CWinSizeParamListener : public COwnedUpdateListener<CAudioWrapper> {
  public:
    void update(const CUpdateRecord* record) override;
    static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
    static void operator delete(void* p) noexcept {
      if (p)
        COrvMemAllocator::free(p);
    }
  };

  CAudioWrapper();
  ~CAudioWrapper() override;
  CAudioWrapper(const CAudioWrapper&) = delete;
  CAudioWrapper& operator=(const CAudioWrapper&) = delete;

  // --- construction (main thread)

  // Builds the instance; the first error, with this class's location. A
  // later init destroys what an earlier one built first.
  [[nodiscard]] virtual CError* init();
  // Right after a successful init, before the adapter makes its buses and
  // parameters: the data provider, the program listener, bindAll, one
  // resume and suspend.
  void onHostInitialized();
  [[nodiscard]] CError* acquirePluginCode();
  [[nodiscard]] CError* parseVersion();

  // --- the adapter's abstract operations

  // A host-visible parameter changed through another party (main thread).
  void setHostParamValue(int32_t hostIndex, double normalized) override = 0;
  virtual void onProgramChanged(const CUpdateRecord* record) = 0;
  virtual void beginHostEdit(int32_t hostIndex) = 0;
  virtual void endHostEdit(int32_t hostIndex) = 0;
  // The editor size changed after initialisation; false when the host was
  // not asked.
  virtual bool requestEditorResize() { return false; }

  // --- block processing

  // One timed event of the coming block (audio thread, before
  // processBlock); false when the store is full.
  ORV_REALTIME bool addEvent(const CAudioEvent& event) noexcept { return events.add(event); }
  // The host's channel counts (side-chain channels included in in); each is
  // clamped to 0 .. intChannelCount. A change raises the configuration flag.
  ORV_REALTIME void setChannelCounts(int32_t in, int32_t sidechain, int32_t out) noexcept;
  // One host block; the stored events are applied at their offsets and then
  // dropped.
  ORV_REALTIME void processBlock(const CAudioBlockData& block) noexcept;
  // The same for a caller that holds the audio-thread, float-mode and
  // getCallFront scopes already (a plug-in format's process call).
  ORV_REALTIME void processBlockInScope(const CAudioBlockData& block) noexcept;
  // One pass of one sample on silent input, without host buffers.
  ORV_REALTIME void flushProcess() noexcept;
  // Processing starts (warm-up, one flush pass) or stops (one flush pass,
  // reset); repeated calls do nothing. The adapter calls them while no
  // block runs. After either, until the first host block with samples, the
  // graph is at rest: a state restored or values set then are played at
  // once by that block, without the fades and glides of changes made while
  // it plays.
  void resume();
  void suspend();
  ORV_REALTIME void applyChannelConfig() noexcept;
  ORV_REALTIME void sortEvents(int32_t frames) noexcept;
  // Applies the events at blockPosition and lowers limit to the distance
  // to the next one; true when any was applied.
  ORV_REALTIME bool applyDueEvents(int32_t& limit) noexcept;
  // length, lowered to the distance to the first event after blockPosition.
  ORV_REALTIME int32_t limitToNextEvent(int32_t length) const noexcept;
  // Retries the held-back parameter and host writes.
  ORV_REALTIME void retryHeldWrites() noexcept;
  ORV_REALTIME void exchangeBlockData(bool first, int32_t length) noexcept;
  ORV_REALTIME void readInputs(const CAudioBusData& bus, int32_t length, int32_t position, int32_t firstPort,
                               int32_t count) noexcept;
  ORV_REALTIME void writeOutputs(const CAudioBusData& bus, int32_t length, int32_t position) noexcept;
  // Kind 0: nothing here.
  ORV_REALTIME virtual void applyEvent(const CAudioEvent& event) noexcept;
  // Kind 1: the host-visible parameter takes the normalised value (by
  // try-lock); false when another thread held its lock (the value is then
  // held back and retried).
  ORV_REALTIME virtual bool applyParamEvent(const CAudioEvent& event) noexcept;
  ORV_REALTIME virtual void onLatencyChanged() noexcept;
  // The host read the latency.
  void acknowledgeLatency();
  // Set by a latency change, cleared by this call (the adapter restarts
  // the component on the main thread).
  bool takeLatencyChange() noexcept { return latencyNotice.exchange(false, std::memory_order_acq_rel); }

  // --- the main thread's turn after audio-thread work

  // Listeners of audio-thread writes, editor notices, the routing update a
  // block asked for.
  void runMainThreadTurn();
  bool hasMainThreadWork() const noexcept;

  // --- state

  [[nodiscard]] CError* getState(COutputStream& out);
  // A state that cannot be read or applied changes nothing.
  [[nodiscard]] CError* setState(CInputStream& in);
  [[nodiscard]] CError* saveChunk(CByteArray& out, bool isPreset, bool withHeader);
  [[nodiscard]] CError* loadChunk(const uint8_t* data, int32_t size, bool isPreset, bool withHeader);

  // --- editor size

  void initEditorSize();
  void updateWindowSize();
  void setEditorSize(int32_t width, int32_t height);
  bool getMinEditorSize(int32_t& width, int32_t& height);
  // The stored interface scale ("ui-scale"), 1 when none.
  static double getUIScale();
  int32_t getEditorWidth() const noexcept { return editorWidth; }
  int32_t getEditorHeight() const noexcept { return editorHeight; }
  // The project's "use-window-resizing": whether the host may resize the editor.
  bool isEditorResizable() const noexcept { return useWindowResizing; }

  // --- host information

  // Only finite tempi above 0, clamped to 1 .. 1000; the same tempo again
  // writes nothing. Audio or main thread; on the audio thread the tempo is
  // written at the next block's start, after the main thread's changes.
  ORV_REALTIME void setHostBPM(double bpm) noexcept;
  ORV_REALTIME void setHostRecording(bool recording) noexcept;
  ORV_REALTIME void setOffline(bool offline) noexcept;
  void setHostTrackName(const CString& name);
  // False, and nothing changed, for a rate that is not finite or lies
  // outside 8,000 to 384,000 Hz.
  bool setSampleRate(double rate);
  ORV_REALTIME void updateOversampling(bool offline) noexcept;

  // --- data provider

  int32_t getIntChannelCount() override { return intChannelCount; }
  int32_t getGroupCount() override { return groupCount; }
  int32_t getInChannelCount() override;
  int32_t getOutChannelCount() override;
  int32_t getSidechainChannelCount() override;
  double getSampleRate() override;
  void beginParamEdit(CAudioParam* param, int32_t group, int32_t element) override;
  void endParamEdit(CAudioParam* param, int32_t group, int32_t element) override;
  void importChannelLabels() override;

  // --- routing

  // The host's channel names (main input, side-chain); forces a routing
  // update (main thread).
  void setChannelLabels(const CStringArray& mainLabels, const CStringArray& sidechainLabels);
  // From the audio thread only the request is noted; the update runs at the
  // next main-thread turn.
  void updateRouting(bool force, CAudioParamUndoCapture* undo, CAudioParamChangeList* changes);
  void updateRoutingInfo(CAudioParamUndoCapture* undo, CAudioParamChangeList* changes) override;

  // --- what the adapter and tests read

  uint32_t getPluginCode() const noexcept { return pluginCode; }
  int32_t getVersionMajor() const noexcept { return versionMajor; }
  int32_t getVersionMinor() const noexcept { return versionMinor; }
  int32_t getVersionPatch() const noexcept { return versionPatch; }
  double getTailSeconds() const noexcept { return tailSeconds; }
  const CString& getAppName() const noexcept { return appName; }
  const CString& getAppVendor() const noexcept { return appVendor; }
  bool isUsingSidechain() const noexcept { return useSidechain; }
  bool isUsingHostBPM() const noexcept { return useHostBPM; }
  bool isSymmetricInOut() const noexcept { return isSymmetricIO; }
  bool isHostInitialized() const noexcept { return isInitialised; }
  // Warm-ups run so far (one per set-up).
  int32_t getWarmUpCount() const noexcept { return warmUpCount; }
  bool isLatencyAcknowledged() const noexcept { return isLatencyReported.load(std::memory_order_acquire); }
  // The graph has played no host sub-block since its last reset.
  bool isAtRest() const noexcept { return processContext.isAtRest(); }
  // Data exchanges since construction (every host block has at least one).
  int64_t getExchangeCount() const noexcept { return exchangeCount; }
  int32_t getOversamplingMode() const noexcept { return oversamplingMode; }
  uint64_t getInstanceNumber() const noexcept { return instanceNumber; }
  int32_t getSubBlockLimit() const noexcept;
  CObject* getRootObject() const noexcept { return rootObject; }
  CObject* getPluginObject() const noexcept { return pluginObject; }
  CAudioEnv* getEnv() const noexcept { return env; }
  CAudioParamCollector* getCollector() const noexcept { return processContext.collector; }
  CAudioVizCollector* getVizCollector() const noexcept { return vizCollector; }
  CAudioInterfaceBase* getInterfaceBase() const noexcept { return interfaceBase; }
  CAudioExtParamList* getExtParamList() const noexcept { return extParamList; }
  CAudioParamRegistry* getParamRegistry() const noexcept { return paramRegistry; }
  CAudioCCTable* getCCTable() const noexcept { return ccTable; }
  CAudioProcessBase* getMainProcess() const noexcept { return mainProcess; }
  CModOutput* getOutputModule() const noexcept { return outputModule; }
  // The position in the host block that the current sub-block starts at.
  int32_t getBlockPosition() const noexcept { return blockPosition; }
  // Where host input enters the graph (channel c of port 0).
  CAudioLinkSink* getMainInputSink() const noexcept { return mainInputSink; }
  CAudioEventStore& getEvents() noexcept { return events; }
  const COrvMemAllocator::CFront& getAllocatorFront() const noexcept { return allocatorFront; }
  // The host index of one element of one group of a parameter, or -1.
  int32_t findHostIndex(CAudioParam* param, int32_t group, int32_t element) const noexcept;
  // Parameter writes of the audio thread that wait for their lock.
  int32_t getHeldWriteCount() const noexcept { return heldCount; }

protected:
  // Main-thread notices that audio-thread work leaves.
  enum ENotice : uint32_t {
    kNoticeChannelCounts = 1u << 0,
    kNoticeRouting = 1u << 1,
    kNoticeStartViz = 1u << 2,
    kNoticeStopViz = 1u << 3,
    kNoticeClearClient = 1u << 4,
  };
  // The host-facing parameters the wrapper writes, by slot.
  enum EHostParam : int32_t {
    kHostOversamplingMode = 0,
    kHostOffline,
    kHostLatencyChange,
    kHostBPM,
    kHostRec,
    kHostParamCount,
  };

  // Each sub-block, before its inputs are read (a seam for tests and
  // profiling); audio thread.
  ORV_REALTIME virtual void onSubBlock(int32_t position, int32_t length) noexcept {
    (void)position;
    (void)length;
  }
  // Sends the notice to every editor channel now (main thread) or marks it
  // for runMainThreadTurn (audio thread).
  void postNotice(uint32_t notice) noexcept;
  void sendNotices(uint32_t notices);
  // A host-facing parameter's element 0 of group 0: at once on the main
  // thread, by try-lock (held back when refused) on the audio thread.
  ORV_REALTIME void writeHostParam(int32_t slot, double value) noexcept;
  ORV_REALTIME bool tryWriteParam(CAudioParam* param, double value) noexcept;
  // The instance's allocator front, for an adapter's whole process call.
  COrvMemAllocator::CFront* getCallFront() noexcept { return &allocatorFront; }
  void writeParam(CAudioParam* param, double value);

private:
  // init's steps.
  [[nodiscard]] CError* initTree();
  [[nodiscard]] CError* findParts();
  void readProjectFlags();
  [[nodiscard]] CError* createProcesses();
  void initWindowSize();
  void initRoutingHandles();
  void wireGraph();
  void mapHostParams();
  void releaseTree() noexcept;
  void destroyProcesses() noexcept;
  CAudioParam* collectorParam(const char* fullName);

  // processBlock's steps.
  ORV_REALTIME void runSubBlock(const CAudioBlockData& block, int32_t position, int32_t length) noexcept;
  ORV_REALTIME void holdParamEvent(int32_t index, double value) noexcept;
  ORV_REALTIME void checkLatency(int32_t before) noexcept;
  void warmUp();
  void reserveDelayMemory();
  // The set-up the last warm-up served: resume warms up only when the rate
  // or the channel counts changed since.
  struct CWarmSetUp {
    double rate = 0.0;
    int32_t inputs = -1;
    int32_t sidechain = -1;
    int32_t outputs = -1;
    bool operator==(const CWarmSetUp&) const = default;
  };
  CWarmSetUp currentSetUp() noexcept;
  // Resets the main and output processes; the graph is then at rest until
  // the next host block (CAudioProcessContext::isAtRest).
  void resetGraph();

  // Editor size helpers under the size parameter's lock.
  bool readWindowSize(int32_t& width, int32_t& height);
  void applyMinimum(int32_t& width, int32_t& height) const noexcept;

  // updateRouting's checks and writes (CAudioWrapperRouting.cpp).
  void runRoutingUpdate(CAudioParamUndoCapture* undo, CAudioParamChangeList* changes);

  // --- tree and handles
  CObject* rootObject = nullptr;
  CObject* project = nullptr;
  CObject* pluginObject = nullptr;
  CAudioExtParamList* extParamList = nullptr;
  CAudioParamRegistry* paramRegistry = nullptr;
  CAudioEnv* env = nullptr;
  CAudioInterfaceBase* interfaceBase = nullptr;
  CAudioVizCollector* vizCollector = nullptr;
  CAudioCCTable* ccTable = nullptr;
  CPagedTable* bufferPoolTable = nullptr;
  CAudioProcessContext processContext;
  CAudioBufferPool* bufferPool = nullptr;
  CAudioProcessBase* mainProcess = nullptr;
  CAudioProcessBase* outputProcess = nullptr;
  CModOutput* outputModule = nullptr;
  CAudioLinkSink* mainInputSink = nullptr;
  CString appName;
  CString appVendor;
  const CString mainProcessName{"plugin.modMain"};
  const CString outputProcessName{"plugin.modOutput"};

  // --- project attributes
  uint32_t pluginCode = 0;
  int32_t intChannelCount = 0;
  int32_t groupCount = 0;
  int32_t versionMajor = 0;
  int32_t versionMinor = 0;
  int32_t versionPatch = 0;
  double tailSeconds = 0.0;
  bool useSidechain = false;
  bool isVizAlwaysActive = false;
  bool isSymmetricIO = false;
  bool useHostBPM = false;
  bool useHostRecording = false;
  bool useWindowResizing = false;
  bool useRouting = false;
  bool useMidSide = false;
  bool useDenorm = false;
  int32_t autoOversamplingRtMode = 0;

  // --- channels (under the environment lock)
  int32_t inChannelCount = 0;
  int32_t outChannelCount = 0;
  int32_t sidechainChannelCount = 0;
  // Set under the lock; read first without it, so that a block that finds
  // nothing changed takes no lock for it.
  std::atomic<bool> isConfigChanged{false};
  // The input and side-chain counts the input sink was laid out for, taken
  // with the change (audio thread only): every sub-block of a call reads
  // these, without the lock.
  int32_t blockInputs = 0;
  int32_t blockSidechain = 0;

  // --- routing (under routingMutex)
  plat::CRecursiveMutex routingMutex;
  CStringArray inChannelLabels;
  CStringArray sidechainChannelLabels;
  bool areChannelLabelsSet = false;
  bool isRoutingUpdatePending = false;
  CAudioParam* routingParams[kRoutingParamCount] = {};

  // --- host state
  bool isInitialised = false;
  CWarmSetUp warmSetUp;
  int32_t warmUpCount = 0;
  std::atomic<bool> isLatencyReported{false};
  int32_t oversamplingMode = 0;
  // Read at resume for the audio thread.
  int32_t oversamplingLevel = 1;
  bool forceAutoOversampling = false;
  double lastHostBPM = -1.0;
  bool lastHostRecording = false;
  bool isOffline = false;
  CAudioParam* hostParams[kHostParamCount] = {};
  CAudioParam* trackNameParam = nullptr;
  CAudioParam* bypassParam = nullptr;
  CAudioParam* windowSizeParam = nullptr;
  double uiScale = 1.0;
  int32_t editorWidth = 0;
  int32_t editorHeight = 0;
  CWinSizeParamListener* winSizeListener = nullptr;
  CProgramChangeListener programChangeListener;
  std::atomic<uint32_t> pendingNotices{0};
  std::atomic<bool> latencyNotice{false};

  // --- block processing
  CAudioEventStore events;
  int32_t blockPosition = 0;
  int64_t exchangeCount = 0;
  // Per host index: a value refused by the parameter's lock, and whether
  // one waits; per host slot likewise.
  CArray<double, 4> heldValues;
  CArray<uint8_t, 16> heldFlags;
  int32_t heldCount = 0;
  double heldHostValues[kHostParamCount] = {};
  // Bit per host slot.
  uint32_t heldHostMask = 0;
  CMap<CAudioParam*, CMap<int32_t, int32_t>> extParamMap;
  CDenormNoise inputNoise;
  uint64_t instanceNumber = 0;
  COrvMemAllocator::CFront allocatorFront;
};

} // namespace orv

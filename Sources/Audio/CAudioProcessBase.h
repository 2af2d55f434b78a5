#pragma once

#include <cstdint>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioChannelDesc.h"
#include "Audio/CAudioParamAllocDef.h"
#include "Audio/CAudioPort.h"
#include "Core/CArray.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioParamFilter;
class CAudioParamFilterDef;
class CAudioParamStorage;
class CAudioProcessDefBase;
class CAudioProcessDefBaseInit;
class CError;
class CPagedTable;
struct CAudioProcessContext;

// The base of every audio process: numbered input ports fed by links,
// outgoing links that hand output buffers on without copying, combining of
// several links into one channel (sum, "avg", "max"), latency alignment with
// cross-faded delay lines, port forwarding (how composites feed their inner
// processes), the prepare pass (run only when a bound parameter, the input
// layout or a timer asks), and the filters, subscriptions and remap names
// made for the process. Layout travels with the data: a producer states its
// channels in each outgoing sink and the consumer resolves its ports from
// them at its next block.
//
// Connection changes and blocks run on the audio thread; construction and
// parameter set-up where the instance is built, or on the audio thread when
// a composite makes inner processes.
class CAudioProcessBase : public COrvMemAllocator {
public:
  using CSlot = CAudioParamAllocDef::CSlot;
  static constexpr int32_t kMaxLinks = 16;
  static constexpr int32_t kMaxOutputs = 32;
  // Links delivering one channel number to one port that are combined;
  // further ones are ignored.
  static constexpr int32_t kMaxSourcesPerChannel = 32;

  struct CLink {
    CAudioProcessBase* destination = nullptr;
    int32_t destinationPort = 0;
    int32_t sourcePort = 0;
  };

  CAudioProcessBase();
  // Unsubscribes, destroys filters, timers and ports (with their sinks).
  virtual ~CAudioProcessBase();
  CAudioProcessBase(const CAudioProcessBase&) = delete;
  CAudioProcessBase& operator=(const CAudioProcessBase&) = delete;

  [[nodiscard]] virtual CError* init() { return nullptr; }
  // Drops the contents of every latency delay.
  ORV_REALTIME virtual void reset();
  ORV_REALTIME virtual void prepare() {}
  ORV_REALTIME virtual void process() {}
  // Removes every outgoing link, every port forward and every child.
  ORV_REALTIME virtual void disconnectAll();
  virtual void regParams() {}

  // --- set-up (the creator)
  // definition and params are one object (createProcess passes both, so
  // that the node base needs only the parameter side of the definition);
  // comboMode and compInput are the definition's flags.
  void setUp(const CString& name, const CAudioProcessDefBase* definition, const CAudioProcessDefBaseInit* params,
             int32_t comboMode, bool compInput, CAudioProcessContext* processContext, CAudioBufferPool* pool,
             int32_t paramGroup, int32_t paramElement) noexcept;
  // One of the definition's filters, its names resolved against the full
  // name followed by prefix; kept when its init succeeds.
  [[nodiscard]] CError* addParamFilter(CAudioParamFilterDef* filterDef, const CString& prefix, const CObject* processDef);
  // The same with the names resolved against base.
  [[nodiscard]] CError* addParamFilterAt(CAudioParamFilterDef* filterDef, const CString& base);
  CStringArray& getRemapNames() noexcept { return remapNames; }

  // --- connections (audio thread)
  ORV_REALTIME CAudioPort* getPort(int32_t number);
  ORV_REALTIME CAudioPort* findPort(int32_t number) const noexcept;
  ORV_REALTIME CAudioLinkSink* addOutputSink(int32_t port, int32_t sourcePort);
  // Removes and destroys a sink that addOutputSink made on port.
  ORV_REALTIME void removeOutputSink(int32_t port, CAudioLinkSink* sink);
  // Keeps port number while a handle points into it (made on demand).
  ORV_REALTIME CAudioPort* holdPort(int32_t number);
  ORV_REALTIME void releasePort(int32_t number) noexcept;
  ORV_REALTIME void connectInput(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort);
  ORV_REALTIME void disconnectInput(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort);
  ORV_REALTIME void forwardPort(int32_t port, CAudioProcessBase* target, int32_t targetPort);
  ORV_REALTIME void unforwardPort(int32_t port, CAudioProcessBase* target, int32_t targetPort);
  ORV_REALTIME void addOutputProvider(CAudioProcessBase* child);
  ORV_REALTIME void removeOutputProvider(CAudioProcessBase* child);
  // A producer's layout in one of its sinks; the consumer re-resolves only
  // when something differs. Channels beyond the sink's table are ignored.
  ORV_REALTIME static void updatePortLayout(CAudioLinkSink* sink, const CAudioChannelDesc* descs, int32_t count,
                                            double rate) noexcept;
  // The resolved channel of that number and group, or null.
  ORV_REALTIME CAudioChannel* findInputChannel(int32_t port, int32_t channel, int32_t groupId) const noexcept;

  // --- per block (the derived class's process)
  // A process whose inputs, layout and parameters stand still and that
  // combines, delays and forwards nothing only takes the block's length.
  ORV_REALTIME void gatherInputs() {
    blockFrames = inputSinks.isEmpty() ? 0 : inputSinks[0]->frames;
    if ((inputChangeCount | prepareNeeded | latencyDelays.count() | mixList.count() | forwardList.count()) != 0)
      gatherChanges();
  }
  // Releases this block's input references.
  ORV_REALTIME void endBlock() noexcept {
    if (inputChangeCount != 0 || !mixList.isEmpty()) {
      endBlockAfterChanges();
      return;
    }
    for (CAudioChannel* channel : inputChannels)
      if (channel->buffer != nullptr) {
        CAudioBufferPool::release(channel->buffer);
        channel->buffer = nullptr;
      }
  }

  // --- outputs (producers)
  // Sets the output channels and tells every outgoing sink; count is cut
  // to kMaxOutputs.
  ORV_REALTIME void setOutputLayout(const CAudioChannelDesc* descs, int32_t count, double rate) noexcept;
  // Hands buffer (one reference, taken over) to every outgoing sink as output
  // channel i, adding a reference per further link; without links releases it.
  ORV_REALTIME void publish(int32_t i, double* buffer) noexcept {
    if (buffer == nullptr)
      return;
    if (i < 0 || i >= outputChannelCount || routeFirst[i] == routeFirst[i + 1]) {
      CAudioBufferPool::release(buffer);
      return;
    }
    const CRoute* route = routes.items() + routeFirst[i];
    const CRoute* end = routes.items() + routeFirst[i + 1];
    // One reference per sink channel: the one handed in and one more for
    // each further link.
    CAudioBufferPool::headerOf(buffer)->refCount += int32_t(end - route) - 1;
    for (; route < end; ++route) {
      handOver(route->to, buffer);
      route->sink->frames = blockFrames;
    }
  }
  // Hands input channel ref on as output channel i (one more reference).
  ORV_REALTIME void publishInput(int32_t i, const CAudioChannel* ref) noexcept {
    if (ref == nullptr || ref->buffer == nullptr)
      return;
    CAudioBufferPool::addRef(ref->buffer);
    publish(i, ref->buffer);
  }

  // --- parameters
  // The slot of the definition's allocation with that index; one shared
  // empty slot (empty values) when there is none.
  const CSlot* bindParam(int32_t index);
  // everyGroup follows the changes of every group (for modules that serve
  // channels of several groups).
  const CSlot* bindParamAlloc(const CAudioParamAllocDef* alloc, bool everyGroup = false);
  const CSlot* bindParamByName(const CString& fullParamName, bool allGroups, bool allElements);
  // The value of element 0 of the slot's group (0 without values).
  ORV_REALTIME double slotValue(const CSlot* slot) const noexcept;
  // After the given time the prepare pass sets *flag = 1.
  ORV_REALTIME void addTimer(double seconds, uint8_t* flag);
  // Drops every pending timer (their flags stay as they are).
  ORV_REALTIME void cancelTimers() noexcept;

  // --- state read by derived classes and tests
  const CString& getFullName() const noexcept { return fullName; }
  const CAudioProcessDefBase* getDef() const noexcept { return def; }
  CAudioProcessContext* getContext() const noexcept { return context; }
  CAudioBufferPool* getBufferPool() const noexcept { return bufferPool; }
  int32_t getGroup() const noexcept { return group; }
  int32_t getElement() const noexcept { return element; }
  int32_t getPortCount() const noexcept { return ports.count(); }
  CAudioPort* getPortAt(int32_t i) const noexcept { return ports[i]; }
  CAudioPort* getPort0() const noexcept { return port0; }
  double getSampleRate() const noexcept { return sampleRate; }
  int32_t getInputLatency() const noexcept { return inputLatency; }
  int32_t getBlockFrames() const noexcept { return blockFrames; }
  bool isLayoutChanged() const noexcept { return layoutChanged; }
  int32_t getLinkCount() const noexcept { return links.count(); }
  const CLink& getLink(int32_t i) const noexcept { return links[i]; }
  int32_t getOutputChannelCount() const noexcept { return outputChannelCount; }
  const CAudioChannelDesc& getOutputChannel(int32_t i) const noexcept { return outputChannels[i]; }
  int32_t getLatencyDelayCount() const noexcept { return latencyDelays.count(); }
  CAudioLatencyDelay* getLatencyDelay(int32_t i) const noexcept { return latencyDelays[i]; }
  int32_t getParamFilterCount() const noexcept { return paramFilters.count(); }
  bool isLeafProcess() const noexcept { return isLeaf; }
  int32_t getInputChangeCount() const noexcept { return inputChangeCount; }
  bool isPrepareNeeded() const noexcept { return prepareNeeded != 0; }

protected:
  struct CMix {
    CAudioChannel* target = nullptr;
    int32_t first = 0;
    int32_t count = 0;
  };
  struct CForwardEntry {
    CAudioLinkSink* sink = nullptr;
    CAudioPort* port = nullptr;
  };
  struct CTimer {
    double remaining = 0;
    uint8_t* flag = nullptr;
    CTimer* next = nullptr;
  };

  // The prepare pass, latency alignment, combining and forwards of a block.
  void gatherChanges();
  // endBlock with combined buffers, or with sinks that changed since the
  // last resolution (every channel of every input sink).
  void endBlockAfterChanges() noexcept;
  // The sink channels of each output channel (routes from routeFirst[i] to
  // routeFirst[i + 1]); remade when the layout or the links change.
  void rebuildRoutes() noexcept;
  // Input resolution; true when the process must prepare as after a layout
  // change.
  bool resolveInputs();
  void resolvePort(CAudioPort* port, bool& changed, CAudioChannel** sources, const int32_t* sourceCounts);
  void updateLatencyDelays(bool force);
  void applyLatencyDelay(CAudioLatencyDelay* record) noexcept;
  void combine(const CMix& mix) noexcept;
  void runPreparePass();
  // The collector's lookup mutex around a re-plan in prepare: taken by
  // try-lock on the audio thread, where a refusal answers false and runs
  // the prepare pass again next block (the caller keeps what it has for
  // this one); elsewhere it waits. True also without a collector.
  ORV_REALTIME bool beginLookups() noexcept;
  ORV_REALTIME void endLookups() noexcept;
  void stepTimers() noexcept;
  void rebuildInputSinkList();
  void rebuildForwardList();
  void publishPortForwards(CAudioPort* port);
  // Puts one reference into a sink channel. A consumer that did not run
  // (left out of a cycle) still holds last block's reference: it is dropped,
  // or the pool would lose a buffer per block.
  static void handOver(CAudioChannel* to, double* buffer) noexcept {
    if (to->buffer != nullptr)
      CAudioBufferPool::release(to->buffer);
    to->buffer = buffer;
  }
  // Removes and destroys a sink of the port.
  void removeSink(CAudioPort* port, CAudioLinkSink* sink);
  CSlot* newSlot();

  bool isLeaf = true;
  CPagedTable* poolTable = nullptr;
  CAudioBufferPool* bufferPool = nullptr;
  CString fullName;
  const CAudioProcessDefBase* def = nullptr;
  const CAudioProcessDefBaseInit* paramDef = nullptr;
  // "input-combo-mode": 0 sum, 1 average, 2 maximum.
  int32_t comboMode = 0;
  bool compInput = false;
  CAudioProcessContext* context = nullptr;
  int32_t group = 0;
  int32_t element = 0;
  CPtrArray<CAudioPort> ports;
  CAudioPort* port0 = nullptr;
  double sampleRate = 1.0;
  int32_t inputLatency = 0;
  bool layoutChanged = false;
  int32_t blockFrames = 0;
  CArray<CAudioProcessBase*, 4> children;
  CAudioLinkSink* linkSinks[kMaxLinks] = {};
  CArray<CLink, 4> links;
  struct CRoute {
    CAudioChannel* to = nullptr;
    CAudioLinkSink* sink = nullptr;
  };
  CArray<CRoute, 4> routes;
  int16_t routeFirst[kMaxOutputs + 1] = {};
  int32_t extraRefs = 0;
  double outputRate = 44100.0;
  CAudioChannelDesc outputChannels[kMaxOutputs];
  int32_t outputChannelCount = 0;
  int32_t inputChangeCount = 1;
  CArray<CAudioLinkSink*, 8> inputSinks;
  // Every channel of the input sinks as the last resolution found them:
  // what endBlock releases while inputChangeCount stays 0.
  CArray<CAudioChannel*, 8> inputChannels;
  CArray<CAudioChannel*, 8> mixSources;
  CArray<CMix, 4> mixList;
  CArray<CForwardEntry, 4> forwardList;
  CArray<CAudioLatencyDelay*, 4> latencyDelays;
  CPtrArray<CSlot> slots;
  CStringArray remapNames;
  CPtrArray<CAudioParamFilter> paramFilters;
  bool fullUpdate = false;
  uint8_t prepareNeeded = 0;
  // Set by a prepare that could not finish: the pass runs again next block.
  bool prepareAgain = false;
  CTimer* timers = nullptr;
  CTimer* freeTimers = nullptr;
  CArray<void*, 2> timerBlocks;
};

} // namespace orv

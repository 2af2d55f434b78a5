#pragma once

#include <cstdint>

#include "Audio/CAudioVizSlotManager.h"
#include "Core/CArray.h"
#include "Core/CClassInfo.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"
#include "Core/CUpdateListener.h"
#include "Core/CUpdateNotifier.h"
#include "Platform/CRecursiveMutex.h"
#include "Platform/CSpinLock.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioEnv;
class CAudioParam;
class CAudioParamCollector;
class CAudioParamDef;
class CAudioVizData;
class CError;
class COutputStream;

// Tag "audio:viz-collector": one instance's registry of named visualisation
// sources between the producers (modules, audio thread) and their readers:
// the editor's listeners, and other instances of the process through the
// shared export slots. A source's "-enable" parameter is 1 while it has
// listeners, so that nothing is measured while nobody looks; records of
// listened sources queue up (at most 1024 per source) until the editor takes
// them with "viz-data", and records that another instance listens to are
// posted into the export slot the group's export-slot parameter selects.
//
// Listener changes come from the main thread (addClient, addSlotClient ...)
// and wait under the environment's lock, or in the slot, until the next host
// block hands them to collect on the audio thread, which switches the
// enable parameters by try-lock (a refused write is retried at the next
// collect) and follows the export-slot parameter. Sources and their enable
// parameters are made on the main thread, when the graph is registered; the
// audio thread only finds them. Spin locks are held for plain reads, writes
// and swaps only, never two at once.
class CAudioVizCollector : public CObject, public CUpdateNotifier {
public:
  static constexpr int32_t kMaxQueued = 1024;
  static constexpr int32_t kGroupCount = 8;
  static constexpr int32_t kMaxEnableRetries = 64;
  static constexpr int32_t kNameParamCount = 5;
  // Names beyond this many find no source.
  static constexpr int32_t kMaxSources = 256;

  struct CSourceEntry {
    CAudioVizCollector* owner = nullptr;
    // Every listener (the editor's and other instances'); never below 0.
    // These counts change on the audio thread only.
    int32_t listenerCount = 0;
    // The part of listenerCount that comes through export slots.
    int32_t exportListenerCount = 0;
    int32_t groupExportCount[kGroupCount] = {};
    CString name;
    // name + "-enable", made at registration.
    CAudioParam* enableParam = nullptr;
    // The value the parameter should hold, and whether a write waits.
    double enableValue = 0.0;
    bool enableDirty = false;
    // Own records, oldest first from head: a ring, so that the audio thread
    // never grows an array. Under the collector's queue lock.
    CAudioVizData* ring[kMaxQueued] = {};
    int32_t head = 0;
    int32_t queued = 0;
  };
  struct CClientDelta {
    CSourceEntry* source = nullptr;
    int32_t delta = 0;
  };
  using CClientList = CArray<CClientDelta, 8>;
  // Per source name, (slot, delta) or (slot, count) pairs.
  struct CSlotCount {
    int32_t slot = 0;
    int32_t count = 0;
  };
  using CSlotClientMap = CMap<CString, CArray<CSlotCount, 4>>;

  // The parameters behind the slot names, in nameParams.
  enum ENameParam : int32_t { kNameSlot = 0, kNameGroups, kNameInstance, kNameTrack, kNameOpt1, kNameOpt2 };

  // The export-slot parameter changed: collect follows it, and the names
  // are published again.
  class CExportSlotParamListener : public CUpdateListener {
  public:
    ~CExportSlotParamListener() override { setNotifier(nullptr); }
    void update(const CUpdateRecord* record) override;
    CAudioVizCollector* collector = nullptr;
  };
  // A parameter behind the slot names changed.
  class CNameParamListener : public CUpdateListener {
  public:
    ~CNameParamListener() override { setNotifier(nullptr); }
    void update(const CUpdateRecord* record) override;
    CAudioVizCollector* collector = nullptr;
    int32_t which = kNameGroups;
  };

  CAudioVizCollector() noexcept;
  ~CAudioVizCollector() override;

  static CObject* create() { return new CAudioVizCollector(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // The enable definition "audio.param-enable-viz", then "env" and
  // "param-collector" (both required); with a non-empty "export-slot-param"
  // joins the process's slot manager and listens to the parameters behind
  // the slot names.
  [[nodiscard]] CError* init() override;
  // Stops the listeners, releases the held slots and withdraws every name
  // this instance published.
  void deinit() override;

  // The source of that name, made on first use with its "-enable"
  // parameter (main thread). On the audio thread it only finds: null for a
  // name that was not registered; null too once kMaxSources exist.
  ORV_REALTIME CSourceEntry* registerName(const CString& name);
  ORV_REALTIME CSourceEntry* findSource(const CString& name) noexcept;
  // One more or one fewer listener of an own source, applied at the next
  // collect (main thread).
  void addClient(CSourceEntry* source);
  void removeClient(CSourceEntry* source);
  // One more or one fewer listener of a source another instance exports in
  // slot 0..47 (main thread); false, and nothing recorded, for another slot.
  bool addSlotClient(int32_t slot, const CString& name);
  bool removeSlotClient(int32_t slot, const CString& name);

  // Block processing, under the environment's lock: the listener changes
  // since the last call (null when none) and whether the export-slot
  // parameter changed; the caller passes both to collect.
  ORV_REALTIME CClientList* takePendingClients() noexcept;
  ORV_REALTIME bool takeSlotSettingsChanged() noexcept;
  // The audio thread's turn, once per host block: follows the export-slot
  // parameter, keeps the held slots, applies the listener changes (and
  // frees the list) and switches enable parameters.
  ORV_REALTIME void collect(CClientList* pending, bool slotSettingsChanged) noexcept;
  // A producer's record (ownership included); kept only while the source
  // has listeners, posted into the group's slot while other instances
  // listen there.
  ORV_REALTIME void submitData(CSourceEntry* source, CAudioVizData* record) noexcept;
  // Drops every queued record and every record posted into the held slots
  // (suspend); sources, counts and slots stay.
  ORV_REALTIME void clear() noexcept;

  // The "viz-data" payload after the message name: the viz time, a group
  // per own source with queued records (oldest first), one group per record
  // taken from export slots, int32 0. Stores rate as the requested viz rate
  // when it is finite and at least 1 (main thread).
  [[nodiscard]] CError* writeVizData(COutputStream& out, double rate);
  // Takes the source's queued records, oldest first; the caller releases
  // them (main thread).
  void takeRecords(CSourceEntry* source, CArray<CAudioVizData*, 8>& out);
  // The "export-slot-names" payload; int32 0 with export slots off.
  [[nodiscard]] CError* writeExportSlotNames(COutputStream& out);
  // Reads every parameter behind the names (each under its lock), then
  // publishes this instance's texts for the slots its groups select. Not
  // from a parameter listener: those read only their own parameter.
  void updateExportSlotName();

  CAudioEnv* getEnv() const noexcept { return env; }
  CAudioParamCollector* getParamCollector() const noexcept { return paramCollector; }
  CAudioVizSlotManager* getSlotManager() const noexcept { return slotManager; }
  bool hasExportSlots() const noexcept { return slotManager != nullptr; }
  int32_t getInstanceId() const noexcept { return instanceId; }
  // Audio-thread state, for tests between blocks.
  int32_t getSlotIndex(int32_t group) const noexcept;
  bool holdsSlot(int32_t group) const noexcept;
  bool isWaitingForSlot() const noexcept { return waitingForSlot; }
  int64_t getCollectCount() const noexcept { return collectCount; }
  int32_t getSourceCount();
  int32_t getQueuedCount(CSourceEntry* source);
  // The slot of a value of the export-slot parameter: round(value) - 1 for
  // values that round to 1..48, else -1 (no slot).
  static int32_t slotOfValue(double value) noexcept;

private:
  void changeClient(CSourceEntry* source, int32_t delta);
  bool changeSlotClient(int32_t slot, const CString& name, int32_t delta);
  ORV_REALTIME CSourceEntry* sourceAt(int32_t index) noexcept;
  ORV_REALTIME void applyListenDelta(CSourceEntry* source, int32_t delta, int32_t group) noexcept;
  ORV_REALTIME bool writeEnable(CSourceEntry* source) noexcept;
  ORV_REALTIME void retryEnables() noexcept;
  // Takes every queued record of the source out and releases them.
  ORV_REALTIME void dropQueue(CSourceEntry* source) noexcept;
  ORV_REALTIME void syncExportSlots() noexcept;
  // The wanted slot of every group; false when the parameter was locked.
  ORV_REALTIME bool readDesiredSlots(int32_t* desired) noexcept;
  ORV_REALTIME void keepHeldSlot(int32_t group) noexcept;
  // Counts of the slot's accumulated listeners, applied with sign to group.
  ORV_REALTIME void applySlotListeners(int32_t group, int32_t sign) noexcept;
  // Writes the records other instances exported for this editor.
  void writeExported(COutputStream& out);
  void foldSlotClients();
  // The caller holds the parameter's lock.
  void readNameParam(int32_t which) noexcept;
  void publishNames();
  void detachListeners();
  void releaseSlots();

  CAudioEnv* env = nullptr;
  CAudioParamCollector* paramCollector = nullptr;
  const CAudioParamDef* enableDef = nullptr;
  CAudioVizSlotManager* slotManager = nullptr;
  plat::CRecursiveMutex exportMutex;
  int32_t namesGeneration = -1;
  int32_t waitGeneration = -1;
  int32_t instanceId = -1;
  // Per group; audio thread.
  int32_t slotIndex[kGroupCount];
  CAudioVizSlotManager::CSlot* heldSlot[kGroupCount] = {};
  // A held slot whose release was refused by its lock: its counts are gone
  // and it posts nothing; syncExportSlots releases it again.
  bool releasing[kGroupCount] = {};
  int32_t heldSlotCount = 0;
  bool waitingForSlot = false;
  // syncExportSlots was refused a lock and runs again at the next collect.
  bool syncAgain = false;
  // Under the environment's lock.
  bool slotSettingsChanged = true;
  CClientList* pendingClients = nullptr;
  // Sources by name and in registration order; entries are never removed.
  plat::CSpinLock sourcesLock;
  CMap<CString, CSourceEntry*> sources;
  CSourceEntry* sourceList[kMaxSources] = {};
  int32_t sourceCount = 0;
  plat::CSpinLock queueLock;
  plat::CSpinLock slotClientLock;
  CSlotClientMap* pendingSlotClients = nullptr;
  // Under exportMutex.
  CSlotClientMap slotClients;
  CArray<CAudioVizData*, 8> taken;
  CExportSlotParamListener exportSlotListener;
  CNameParamListener nameListeners[kNameParamCount];
  CAudioParam* exportSlotParam = nullptr;
  CAudioParam* nameParams[kNameParamCount + 1] = {};
  // What the names are made of. A listener runs with its parameter locked
  // and the parameter collector's notifier held: it reads its own
  // parameter into these and takes no other parameter's lock (that order
  // would invert the one of a change being notified). The notifier
  // serialises the listeners.
  int32_t nameSlots[kGroupCount];
  int32_t nameOptions[2][kGroupCount] = {};
  CString instanceName;
  CString trackName;
  CString groupNames[kGroupCount];
  // Sources whose enable write was refused; audio thread.
  CSourceEntry* enableRetries[kMaxEnableRetries] = {};
  int32_t enableRetryCount = 0;
  int64_t collectCount = 0;
};

} // namespace orv

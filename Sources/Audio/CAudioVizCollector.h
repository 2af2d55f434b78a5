#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CClassInfo.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"
#include "Core/CUpdateNotifier.h"
#include "Platform/CSpinLock.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioEnv;
class CAudioParam;
class CAudioParamCollector;
class CAudioParamDef;
class CAudioVizData;

// Tag "audio:viz-collector": one instance's registry of named visualisation
// sources between the producers (modules, audio thread) and the editor's
// listeners. A source's "-enable" parameter is 1 while it has listeners, so
// that nothing is measured while nobody looks; records of listened sources
// queue up (at most 1024 per source) until the editor takes them.
//
// Listener changes come from the main thread (addClient, removeClient) and
// wait under the environment's lock until the next host block hands them
// to collect on the audio thread, which writes the enable parameters by
// try-lock (a refused write is retried at the next collect). The
// parameters are made on the main thread, when a source is registered.
class CAudioVizCollector : public CObject, public CUpdateNotifier {
public:
  static constexpr int32_t kMaxQueued = 1024;
  static constexpr int32_t kGroupCount = 8;
  static constexpr int32_t kMaxEnableRetries = 64;

  struct CSourceEntry {
    CAudioVizCollector* owner = nullptr;
    // Every listener (the editor's and, later, other instances'); never
    // below 0. Audio thread.
    int32_t listenerCount = 0;
    int32_t exportListenerCount = 0;
    int32_t groupExportCount[kGroupCount] = {};
    CString name;
    // name + "-enable", made at registration.
    CAudioParam* enableParam = nullptr;
    // The value the parameter should hold, and whether a write waits.
    double enableValue = 0.0;
    bool enableDirty = false;
    // Own records, oldest first; under the collector's queue lock.
    CArray<CAudioVizData*, 8> queue;
  };
  struct CClientDelta {
    CSourceEntry* source = nullptr;
    int32_t delta = 0;
  };
  using CClientList = CArray<CClientDelta, 8>;

  CAudioVizCollector() noexcept = default;
  ~CAudioVizCollector() override;

  static CObject* create() { return new CAudioVizCollector(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // The enable definition "audio.param-enable-viz", then "env" and
  // "param-collector" (both required). "export-slot-param" is read; export
  // slots are not joined yet.
  CError* init() override;
  void deinit() override;

  // The source of that name, made on first use with its "-enable"
  // parameter (main thread; registration happens before processing).
  CSourceEntry* registerName(const CString& name);
  CSourceEntry* findSource(const CString& name);
  // One more or one fewer listener of an own source, applied at the next
  // collect (main thread).
  void addClient(CSourceEntry* source);
  void removeClient(CSourceEntry* source);

  // Block processing, under the environment's lock: the listener changes
  // since the last call (null when none); the caller passes them to collect.
  ORV_REALTIME CClientList* takePendingClients() noexcept;
  // The audio thread's turn, once per host block: applies the listener
  // changes (and frees the list), switches enable parameters.
  ORV_REALTIME void collect(CClientList* pending, bool slotSettingsChanged) noexcept;
  // A producer's record (ownership included); kept only while the source
  // has listeners.
  ORV_REALTIME void submitData(CSourceEntry* source, CAudioVizData* record) noexcept;
  // Drops every queued record (suspend).
  ORV_REALTIME void clear() noexcept;
  // Takes the source's queued records, oldest first (main thread).
  void takeRecords(CSourceEntry* source, CArray<CAudioVizData*, 8>& out);

  CAudioEnv* getEnv() const noexcept { return env; }
  CAudioParamCollector* getParamCollector() const noexcept { return paramCollector; }
  bool hasExportSlots() const noexcept { return !exportSlotParamName.isEmpty(); }
  int64_t getCollectCount() const noexcept { return collectCount; }
  int32_t getSourceCount();

private:
  void changeClient(CSourceEntry* source, int32_t delta);
  ORV_REALTIME void applyListenDelta(CSourceEntry* source, int32_t delta) noexcept;
  ORV_REALTIME bool writeEnable(CSourceEntry* source) noexcept;
  ORV_REALTIME void retryEnables() noexcept;
  ORV_REALTIME static void deleteRecords(CArray<CAudioVizData*, 8>& records) noexcept;

  CAudioEnv* env = nullptr;
  CAudioParamCollector* paramCollector = nullptr;
  const CAudioParamDef* enableDef = nullptr;
  CString exportSlotParamName;
  // Under the environment's lock.
  CClientList* pendingClients = nullptr;
  plat::CSpinLock sourcesLock;
  CMap<CString, CSourceEntry*> sources;
  plat::CSpinLock queueLock;
  // Sources whose enable write was refused; audio thread.
  CSourceEntry* enableRetries[kMaxEnableRetries] = {};
  int32_t enableRetryCount = 0;
  int64_t collectCount = 0;
};

} // namespace orv

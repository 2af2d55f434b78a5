#pragma once

#include <atomic>
#include <cstdint>

#include "Audio/CAudioParamUndo.h"
#include "Audio/CParamInterfaceBaseRegistryListener.h"
#include "Audio/CParamInterfaceMessageReader.h"
#include "Audio/CParamInterfaceReceiver.h"
#include "Core/CClassInfo.h"
#include "Core/CMap.h"
#include "Core/CUpdateListener.h"
#include "Platform/CRecursiveMutex.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioParam;
class CAudioParamChange;
class CAudioParamInfo;
class CAudioParamRegistry;
class CAudioParamUndoData;
class CError;
class CParamInterfaceBaseConnector;
class CParamInterfaceMessage;
class CAudioParamStorage;
class CByteArray;

// The audio side's end of the parameter interface: the object on which every
// editor message runs, and from which every parameter, undo and registry
// answer to an editor starts. It keeps, per editor and per parameter or
// registry listened to, a listener that reports later changes; the undo-data
// entries an editor has open, which bracket host edit gestures; and, as the
// undo history of its base class, the one history that edits, presets and
// the editors share. Editors reach a registry only through the listener id
// of their "listen-registry".
//
// Changes are not sent as they happen: a listener only marks what changed
// (on any thread, the audio thread included, without a lock or an
// allocation), and when an editor is about to read its queue the main
// thread sends one "update-param" per marked group with the values current
// then. So an editor hears every change, a burst of automation costs one
// message per group, and an editor that never reads costs nothing.
//
// Lock order inside a message: the connector's dispatch mutex, the message
// mutex, a registry's mutex, the undo mutex, then parameter locks. So the
// undo mutex guards only the tables here: no registry operation runs under
// it. Main thread only, except the listeners' update.
class CParamInterfaceBase : public CAudioParamUndo, public CParamInterfaceReceiver {
public:
  // One "listen-param": reports the changes of one parameter to one
  // listener id. It lives in the base's table.
  class CParamListener : public CUpdateListener {
  public:
    // Bits of the change flags: groups 0 to 61 one each, then every group
    // (groups from 62 on), then the information and the whole storage.
    static constexpr int32_t kGroupBits = 62;
    static constexpr uint64_t kAllGroups = uint64_t(1) << 62;
    static constexpr uint64_t kWhole = uint64_t(1) << 63;

    CParamListener() noexcept = default;
    ~CParamListener() override { setNotifier(nullptr); }

    // Marks the change's group; never blocks, never allocates.
    ORV_REALTIME void update(const CUpdateRecord* record) override;
    // The flags so far, cleared.
    uint64_t takeChanges() noexcept { return changes.exchange(0, std::memory_order_acq_rel); }
    bool hasChanges() const noexcept { return changes.load(std::memory_order_acquire) != 0; }

    CParamInterfaceBase* owner = nullptr;
    CAudioParam* param = nullptr;
    int32_t listenerId = 0;

  private:
    std::atomic<uint64_t> changes{0};
  };

  // One "listen-registry"; see CParamInterfaceBaseRegistryListener.
  using CRegistryListener = CParamInterfaceBaseRegistryListener;

  using CParamListenerMap = CMap<int32_t, CParamListener>;
  using CRegistryListenerMap = CMap<int32_t, CRegistryListener>;
  using CPendingMap = CMap<int32_t, CAudioParamUndoData*, true>;

  CParamInterfaceBase() noexcept = default;
  ~CParamInterfaceBase() override;

  static void registerEvents(CClassInfo* info);

  // "undo-count-max", then the required "base-connector" and
  // "param-collector"; registers with the connector only when both resolved.
  [[nodiscard]] CError* init() override;
  // Ends the gestures of open undo entries, detaches every listener and
  // leaves the connector.
  void deinit() override;

  // Every editor hears the history's new state (at the next poll when the
  // change came from the audio thread).
  ORV_REALTIME void onUndoHistoryChanged() override;
  // Host edit gestures; empty here.
  virtual void onParamEditBegin(CAudioParam* param, int32_t group, int32_t element);
  virtual void onParamEditEnd(CAudioParam* param, int32_t group, int32_t element);

  // --- message handlers (each reads its fields from the message reader)
  [[nodiscard]] virtual CError* onCreateUndoData();
  [[nodiscard]] virtual CError* onRemoveUndoData();
  [[nodiscard]] virtual CError* onSubmitUndoData();
  [[nodiscard]] virtual CError* onRequestUndoHistory();
  [[nodiscard]] virtual CError* onSetUndoHistoryPos();
  [[nodiscard]] virtual CError* onListenParam();
  [[nodiscard]] virtual CError* onUnlistenParam();
  [[nodiscard]] virtual CError* onChangeParam();
  [[nodiscard]] virtual CError* onResetParam();
  [[nodiscard]] virtual CError* onListenRegistry();
  [[nodiscard]] virtual CError* onUnlistenRegistry();
  [[nodiscard]] virtual CError* onSetCurrentProgram();
  [[nodiscard]] virtual CError* onRenamePreset();
  [[nodiscard]] virtual CError* onActivateFactoryPreset();
  [[nodiscard]] virtual CError* onActivatePreset();
  [[nodiscard]] virtual CError* onRequestPreset();
  [[nodiscard]] virtual CError* onRequestBank();
  [[nodiscard]] virtual CError* onSetDefaultPreset();
  [[nodiscard]] virtual CError* onActivateDefaultPreset();
  [[nodiscard]] virtual CError* onExchangeShadowPreset();
  [[nodiscard]] virtual CError* onUpdateShadowPreset();

  // The registry of a registry listener id: "No param registry object '%1'
  // found." for an id not listened to, "Param registry object '%1' is
  // NULL." for one whose name found no registry.
  [[nodiscard]] CError* getRegistry(int32_t listenerId, CAudioParamRegistry*& registry);
  // Reads the listener id from the message, then getRegistry.
  [[nodiscard]] CError* readRegistry(CAudioParamRegistry*& registry);

  // --- answers
  // "update-param-info": the information or none, and a change or none.
  void sendParamInfo(int32_t listenerId, const CAudioParamInfo* info, const CAudioParamChange* change);
  // "update-param": the change.
  void sendParam(int32_t listenerId, const CAudioParamChange& change);
  // "update-undo-history" to a channel (-1: every channel).
  void sendUndoHistory(int32_t channel);
  // The information and default row, then every group's values.
  void sendParamState(int32_t listenerId, CAudioParam& param, CAudioParam::CLock& lock);
  // "update-registry" of one bank (0 the Session Bank, 1 the factory bank;
  // the factory bank only for the master). Nothing for an id without a
  // registry.
  void sendRegistry(int32_t listenerId, int32_t bankKind);
  // "registry-data": the ids, the preset flag and the status, then the
  // record that acquired wrote (status 0) or the failure's text (status
  // 1). A failure is logged and released.
  void sendRegistryData(int32_t listenerId, int32_t requestId, bool isPreset, CError* failure,
                        const CByteArray& record);

  // Turns the marked changes of the channel's listeners into messages with
  // the current values, and sends a history or registry change marked on
  // the audio thread (the connector calls it before an editor polls).
  void flushUpdates(int32_t channel) override;
  // A listener marked a change.
  ORV_REALTIME void noteChange() noexcept { changesPending.store(true, std::memory_order_release); }
  bool hasPendingChanges() const noexcept { return changesPending.load(std::memory_order_acquire); }
  // An editor's connector left: its open undo entries end their gestures
  // and go, and its listeners stop.
  void endClient(int32_t channel) override;

  // Ends every gesture the entry began: by parameter name, then element,
  // then group.
  void endUndoDataEdits(CAudioParamUndoData& record);

  plat::CRecursiveMutex& getMessageMutex() noexcept override { return messageMutex; }
  CParamInterfaceMessageReader& getMessageReader() noexcept override { return messageReader; }
  [[nodiscard]] CError* runMessage(const CString& name) override { return runEvent(name); }
  CParamInterfaceBaseConnector* getBaseConnector() const noexcept { return baseConnector; }
  const CPendingMap& getPendingUndoData() const noexcept { return pendingUndo; }
  const CParamListenerMap& getParamListeners() const noexcept { return paramListeners; }
  const CRegistryListenerMap& getRegistryListeners() const noexcept { return registryListeners; }

protected:
  // Hands the message to the connector for the channel.
  void send(int32_t channel, CParamInterfaceMessage& message);
  // The read error with this class's location and the full name.
  [[nodiscard]] CError* readFailed(CError* error) const;
  // The open entry of the undo id, or null; under the undo mutex.
  CAudioParamUndoData* findPending(int32_t undoId) const noexcept;
  // Begins a gesture for each element of the change that the entry has not
  // touched yet.
  void beginEdits(CAudioParam& param, const CAudioParamChange& change, CAudioParamUndoData& record);
  void sendMarked(CParamListener& listener, uint64_t marks);
  // The marked changes of the channel's parameter listeners; under the
  // undo mutex.
  void flushParamListeners(int32_t channel);
  // The parameter of a "listen-param" id, or null; under the undo mutex.
  CAudioParam* findListened(int32_t listenerId) const noexcept;
  // Reads the registry listener id, then an int32 index.
  CError* readRegistryIndex(CAudioParamRegistry*& registry, int32_t& index);
  // Reads the registry listener id, then runs the registry's operation.
  [[nodiscard]] CError* runOnRegistry(void (CAudioParamRegistry::*operation)());
  // "update-param" with the whole group g of values.
  void sendGroup(int32_t listenerId, const CAudioParamStorage& values, int32_t group);

  CParamInterfaceBaseConnector* baseConnector = nullptr;
  CPendingMap pendingUndo;
  plat::CRecursiveMutex messageMutex;
  CParamInterfaceMessageReader messageReader;
  CParamListenerMap paramListeners;
  CRegistryListenerMap registryListeners;
  // Raised by noteChange and by the registry listeners.
  std::atomic<bool> changesPending{false};
  std::atomic<bool> historyPending{false};
};

} // namespace orv

#pragma once

#include <cstdint>
#include <initializer_list>

#include "Audio/CParamInterfaceMessageReader.h"
#include "Audio/CParamInterfaceReceiver.h"
#include "Core/CClassInfo.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "Platform/CRecursiveMutex.h"

namespace orv {

class CAudioParamChange;
class CAudioPreset;
class CError;
class CParamInterfaceClientConnector;
class CParamInterfaceMessage;
class CParamInterfaceParamListener;
class CParamInterfaceRegistryListener;

// The editor side's end of the parameter interface. Editor objects listen to
// parameters and registries through it, send changes, resets and undo
// entries, and ask for presets and banks; each call is one message through
// the client connector, and each message from the audio side becomes a call
// on the listener whose id it names. Ids are the client's own: per kind a
// counter, plus 1, plus its channel times 65,536, so the audio side routes
// answers back to this editor. It never touches audio-side objects.
// Main thread only; sending takes no lock.
class CParamInterfaceClient : public CObject, public CParamInterfaceReceiver {
public:
  struct CParamEntry {
    CString name;
    CParamInterfaceParamListener* listener = nullptr;
  };
  struct CRegistryEntry {
    CString name;
    CParamInterfaceRegistryListener* listener = nullptr;
  };

  CParamInterfaceClient() noexcept = default;
  ~CParamInterfaceClient() override;

  static CObject* create() { return new CParamInterfaceClient(); }
  static void registerEvents(CClassInfo* info);

  // Finds "client-connector", attaches to it and asks for the undo history.
  [[nodiscard]] CError* init() override;
  // Tells the audio side to stop every listening (the entries stay), then
  // leaves the connector.
  void deinit() override;

  // --- parameters
  int32_t addParamListener(const CString& fullName, CParamInterfaceParamListener* listener);
  void listenParam(const CParamEntry& entry, int32_t id);
  // Nothing for an id that is not entered.
  void removeParamListener(int32_t id);
  void unlistenParam(int32_t id);
  // undoId -1: outside any undo entry.
  void changeParam(int32_t id, const CAudioParamChange& change, int32_t undoId);
  // group -1: every group; element -1: the whole group.
  void resetParam(int32_t id, int32_t group, int32_t element, int32_t undoId, bool useFirstElement);

  // --- undo
  int32_t createUndoData(const CString& caption, bool mergeable, int32_t mergeKey);
  void removeUndoData(int32_t undoId);
  // An empty caption keeps the caption of creation.
  void submitUndoData(int32_t undoId, const CString& caption);
  void requestUndoHistory();
  void setUndoHistoryPos(int32_t position);

  // --- registries and presets
  void addRegistryListener(const CString& fullName, CParamInterfaceRegistryListener* listener, int32_t& id);
  void listenRegistry(const CRegistryEntry& entry, int32_t id);
  void removeRegistryListener(int32_t id);
  void unlistenRegistry(int32_t id);
  void setCurrentProgram(int32_t id, int32_t index);
  void renamePreset(int32_t id, int32_t index, const CString& name);
  void activateFactoryPreset(int32_t id, int32_t index);
  // True when the audio side took the preset.
  bool activatePreset(int32_t id, int32_t group, const CAudioPreset& preset);
  // index -1: the current preset.
  void requestPreset(int32_t id, int32_t requestId, bool factory, int32_t index, int32_t group);
  void requestBank(int32_t id, int32_t requestId, bool factory);
  void setDefaultPreset(int32_t id, const CAudioPreset& preset);
  void activateDefaultPreset(int32_t id);
  void exchangeShadowPreset(int32_t id);
  void updateShadowPreset(int32_t id);

  // --- message handlers (each reads its fields from the message reader)
  [[nodiscard]] virtual CError* onUpdateUndoHistory();
  [[nodiscard]] virtual CError* onUpdateParamInfo();
  [[nodiscard]] virtual CError* onUpdateParam();
  [[nodiscard]] virtual CError* onUpdateRegistry();
  [[nodiscard]] virtual CError* onRegistryData();

  int32_t getChannel() const noexcept { return channel; }
  CParamInterfaceClientConnector* getClientConnector() const noexcept { return connector; }
  // Entry 0 is "Undo history start"; read by the undo history panel.
  const CStringArray& getUndoHistory() const noexcept { return undoHistory; }
  int32_t getUndoHistoryPos() const noexcept { return undoHistoryPos; }
  plat::CRecursiveMutex& getMessageMutex() noexcept override { return messageMutex; }
  CParamInterfaceMessageReader& getMessageReader() noexcept override { return messageReader; }
  [[nodiscard]] CError* runMessage(const CString& name) override { return runEvent(name); }
  const CMap<int32_t, CParamEntry>& getParamListeners() const noexcept { return paramListeners; }
  const CMap<int32_t, CRegistryEntry>& getRegistryListeners() const noexcept { return registryListeners; }

protected:
  // Hands the message to the connector; its result.
  bool send(CParamInterfaceMessage& message);
  // A message of int32 fields only.
  bool sendInts(const char* name, std::initializer_list<int32_t> fields);
  // counter + 1 + channel * 65,536; the counter grows by one.
  int32_t makeId(int32_t& counter) noexcept;
  [[nodiscard]] CError* readFailed(CError* error) const;
  // Reads a listener id; listener is null when no listener has it.
  [[nodiscard]] CError* readParamListener(CParamInterfaceParamListener*& listener);
  // Reads a change record and hands it to the listener.
  [[nodiscard]] CError* deliverParamValue(CParamInterfaceParamListener& listener);

  int32_t channel = 0;
  CParamInterfaceClientConnector* connector = nullptr;
  CStringArray undoHistory;
  int32_t undoHistoryPos = 0;
  plat::CRecursiveMutex messageMutex;
  CParamInterfaceMessageReader messageReader;
  int32_t undoCounter = 0;
  int32_t paramCounter = 0;
  CMap<int32_t, CParamEntry> paramListeners;
  int32_t registryCounter = 0;
  CMap<int32_t, CRegistryEntry> registryListeners;
};

} // namespace orv

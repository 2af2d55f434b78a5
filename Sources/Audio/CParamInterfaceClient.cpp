#include "Audio/CParamInterfaceClient.h"

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeBuffer.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CParamInterfaceClientConnector.h"
#include "Audio/CParamInterfaceListenerId.h"
#include "Audio/CParamInterfaceMessage.h"
#include "Audio/CParamInterfaceParamListener.h"
#include "Audio/CParamInterfaceRegistryListener.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"

namespace orv {

namespace {

using Message = CParamInterfaceMessage;

constexpr int32_t flag(bool value) noexcept { return value ? 1 : 0; }

} // namespace

CParamInterfaceClient::~CParamInterfaceClient() = default;

void CParamInterfaceClient::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_EVENT(info, Message::kUpdateUndoHistory, CParamInterfaceClient, onUpdateUndoHistory);
  ORV_BIND_EVENT(info, Message::kUpdateParamInfo, CParamInterfaceClient, onUpdateParamInfo);
  ORV_BIND_EVENT(info, Message::kUpdateParam, CParamInterfaceClient, onUpdateParam);
  ORV_BIND_EVENT(info, Message::kUpdateRegistry, CParamInterfaceClient, onUpdateRegistry);
  ORV_BIND_EVENT(info, Message::kRegistryData, CParamInterfaceClient, onRegistryData);
}

CError* CParamInterfaceClient::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  CParamInterfaceClientConnector* found = nullptr;
  if (CError* error = findObjectByAttr(found, "client-connector", true))
    return ORV_ERROR(error, getFullName());
  connector = found;
  channel = connector->setClient(this);
  requestUndoHistory();
  return nullptr;
}

void CParamInterfaceClient::deinit() {
  for (const auto& node : paramListeners)
    unlistenParam(node.key);
  for (const auto& node : registryListeners)
    unlistenRegistry(node.key);
  if (connector != nullptr) {
    connector->clearClient();
    connector = nullptr;
  }
  CObject::deinit();
}

CError* CParamInterfaceClient::readFailed(CError* error) const { return ORV_ERROR(error, getFullName()); }

bool CParamInterfaceClient::send(CParamInterfaceMessage& message) {
  CByteArray block;
  message.take(block);
  return connector != nullptr && connector->sendToBase(block);
}

bool CParamInterfaceClient::sendInts(const char* name, std::initializer_list<int32_t> fields) {
  Message m(name);
  for (int32_t field : fields)
    m.addInt(field);
  return send(m);
}

int32_t CParamInterfaceClient::makeId(int32_t& counter) noexcept {
  return CParamInterfaceListenerId::make(channel, counter++);
}

// --- parameters

int32_t CParamInterfaceClient::addParamListener(const CString& fullName, CParamInterfaceParamListener* listener) {
  const int32_t id = makeId(paramCounter);
  CParamEntry& entry = paramListeners[id];
  entry.name = fullName;
  entry.listener = listener;
  listenParam(entry, id);
  return id;
}

void CParamInterfaceClient::listenParam(const CParamEntry& entry, int32_t id) {
  Message m(Message::kListenParam);
  m.addString(entry.name).addInt(id);
  send(m);
}

void CParamInterfaceClient::removeParamListener(int32_t id) {
  auto* node = paramListeners.find(id);
  if (node == nullptr)
    return;
  unlistenParam(id);
  paramListeners.erase(node);
}

void CParamInterfaceClient::unlistenParam(int32_t id) { sendInts(Message::kUnlistenParam, {id}); }

void CParamInterfaceClient::changeParam(int32_t id, const CAudioParamChange& change, int32_t undoId) {
  Message m(Message::kChangeParam);
  m.addInt(id).addInt(undoId).addRecord(change);
  send(m);
}

void CParamInterfaceClient::resetParam(int32_t id, int32_t group, int32_t element, int32_t undoId,
                                       bool useFirstElement) {
  sendInts(Message::kResetParam, {id, group, element, undoId, flag(useFirstElement)});
}

// --- undo

int32_t CParamInterfaceClient::createUndoData(const CString& caption, bool mergeable, int32_t mergeKey) {
  const int32_t id = makeId(undoCounter);
  Message m(Message::kCreateUndoData);
  m.addInt(id).addString(caption).addFlag(mergeable).addInt(mergeKey);
  send(m);
  return id;
}

void CParamInterfaceClient::removeUndoData(int32_t undoId) { sendInts(Message::kRemoveUndoData, {undoId}); }

void CParamInterfaceClient::submitUndoData(int32_t undoId, const CString& caption) {
  Message m(Message::kSubmitUndoData);
  m.addInt(undoId).addString(caption);
  send(m);
}

void CParamInterfaceClient::requestUndoHistory() { sendInts(Message::kRequestUndoHistory, {channel}); }

void CParamInterfaceClient::setUndoHistoryPos(int32_t position) {
  sendInts(Message::kSetUndoHistoryPos, {position});
}

// --- registries and presets

void CParamInterfaceClient::addRegistryListener(const CString& fullName, CParamInterfaceRegistryListener* listener,
                                                int32_t& id) {
  id = makeId(registryCounter);
  CRegistryEntry& entry = registryListeners[id];
  entry.name = fullName;
  entry.listener = listener;
  listenRegistry(entry, id);
}

void CParamInterfaceClient::listenRegistry(const CRegistryEntry& entry, int32_t id) {
  Message m(Message::kListenRegistry);
  m.addString(entry.name).addInt(id);
  send(m);
  if (entry.listener != nullptr)
    entry.listener->onRegistryConnected();
}

void CParamInterfaceClient::removeRegistryListener(int32_t id) {
  auto* node = registryListeners.find(id);
  if (node == nullptr)
    return;
  unlistenRegistry(id);
  registryListeners.erase(node);
}

void CParamInterfaceClient::unlistenRegistry(int32_t id) { sendInts(Message::kUnlistenRegistry, {id}); }

void CParamInterfaceClient::setCurrentProgram(int32_t id, int32_t index) {
  sendInts(Message::kSetCurrentProgram, {id, index});
}

void CParamInterfaceClient::renamePreset(int32_t id, int32_t index, const CString& name) {
  Message m(Message::kRenamePreset);
  m.addInt(id).addInt(index).addString(name);
  send(m);
}

void CParamInterfaceClient::activateFactoryPreset(int32_t id, int32_t index) {
  sendInts(Message::kActivateFactoryPreset, {id, index});
}

bool CParamInterfaceClient::activatePreset(int32_t id, int32_t group, const CAudioPreset& preset) {
  Message m(Message::kActivatePreset);
  m.addInt(id).addInt(group).addRecord(preset);
  return send(m);
}

void CParamInterfaceClient::requestPreset(int32_t id, int32_t requestId, bool factory, int32_t index,
                                          int32_t group) {
  sendInts(Message::kRequestPreset, {id, requestId, flag(factory), index, group});
}

void CParamInterfaceClient::requestBank(int32_t id, int32_t requestId, bool factory) {
  sendInts(Message::kRequestBank, {id, requestId, flag(factory)});
}

void CParamInterfaceClient::setDefaultPreset(int32_t id, const CAudioPreset& preset) {
  Message m(Message::kSetDefaultPreset);
  m.addInt(id).addRecord(preset);
  send(m);
}

void CParamInterfaceClient::activateDefaultPreset(int32_t id) { sendInts(Message::kActivateDefaultPreset, {id}); }

void CParamInterfaceClient::exchangeShadowPreset(int32_t id) { sendInts(Message::kExchangeShadowPreset, {id}); }

void CParamInterfaceClient::updateShadowPreset(int32_t id) { sendInts(Message::kUpdateShadowPreset, {id}); }

// --- handlers

CError* CParamInterfaceClient::onUpdateUndoHistory() {
  undoHistory.clear();
  if (CError* error = Message::readInt(messageReader, undoHistoryPos))
    return readFailed(error);
  int32_t count = 0;
  if (CError* error = Message::readInt(messageReader, count))
    return readFailed(error);
  for (int32_t i = 0; i < count; ++i) {
    CString label;
    if (CError* error = messageReader.readString(label))
      return readFailed(error);
    undoHistory.add(label);
  }
  if (CError* error = sendEvent(CString("undo-history-changed"), false))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CParamInterfaceClient::readParamListener(CParamInterfaceParamListener*& listener) {
  listener = nullptr;
  int32_t id = 0;
  if (CError* error = Message::readInt(messageReader, id))
    return readFailed(error);
  if (auto* node = paramListeners.find(id))
    listener = node->value.listener;
  return nullptr;
}

CError* CParamInterfaceClient::deliverParamValue(CParamInterfaceParamListener& listener) {
  CAudioParamChangeBuffer buffer;
  CAudioParamChange change;
  if (CError* error = change.load(messageReader, buffer, this))
    return readFailed(error);
  listener.onParamValue(change);
  return nullptr;
}

CError* CParamInterfaceClient::onUpdateParamInfo() {
  CParamInterfaceParamListener* listener = nullptr;
  if (CError* error = readParamListener(listener))
    return error;
  if (listener == nullptr)
    return nullptr;
  if (CError* error = listener->onParamInfo(messageReader))
    return readFailed(error);
  bool hasValues = false;
  if (CError* error = Message::readFlag(messageReader, hasValues))
    return readFailed(error);
  return hasValues ? deliverParamValue(*listener) : nullptr;
}

CError* CParamInterfaceClient::onUpdateParam() {
  CParamInterfaceParamListener* listener = nullptr;
  if (CError* error = readParamListener(listener))
    return error;
  return listener != nullptr ? deliverParamValue(*listener) : nullptr;
}

CError* CParamInterfaceClient::onUpdateRegistry() {
  int32_t id = 0;
  if (CError* error = Message::readInt(messageReader, id))
    return readFailed(error);
  auto* node = registryListeners.find(id);
  if (node == nullptr || node->value.listener == nullptr)
    return nullptr;
  int32_t kind = 0;
  CString registryId;
  int32_t current = -1;
  int32_t count = 0;
  if (CError* error = Message::readFields(messageReader, kind, registryId, current, count))
    return readFailed(error);
  CStringArray names;
  for (int32_t i = 0; i < count; ++i) {
    CString name;
    if (CError* error = messageReader.readString(name))
      return readFailed(error);
    names.add(name);
  }
  node->value.listener->onRegistryUpdate(kind != 0, registryId, names, current);
  return nullptr;
}

CError* CParamInterfaceClient::onRegistryData() {
  int32_t id = 0;
  int32_t requestId = 0;
  bool isPreset = false;
  int32_t status = Message::kDataDelivered;
  if (CError* error = Message::readFields(messageReader, id, requestId, isPreset))
    return readFailed(error);
  auto* node = registryListeners.find(id);
  if (node == nullptr || node->value.listener == nullptr)
    return nullptr;
  CParamInterfaceRegistryListener* listener = node->value.listener;
  if (CError* error = Message::readInt(messageReader, status))
    return readFailed(error);
  if (status != Message::kDataDelivered) {
    // The audio side could not write the record: its reason, not a record.
    CString reason;
    if (CError* error = messageReader.readString(reason))
      return readFailed(error);
    if (CError* error = listener->onRequestFailed(requestId, isPreset, reason))
      return readFailed(error);
    return nullptr;
  }
  if (isPreset) {
    CAudioPreset preset;
    if (CError* error = preset.load(messageReader))
      return readFailed(error);
    if (CError* error = listener->onPresetData(requestId, preset))
      return readFailed(error);
    return nullptr;
  }
  CAudioPresetBank bank;
  if (CError* error = bank.load(messageReader))
    return readFailed(error);
  if (CError* error = listener->onBankData(requestId, bank))
    return readFailed(error);
  return nullptr;
}

} // namespace orv

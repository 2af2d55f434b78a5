#include "Audio/CParamInterfaceBase.h"

#include <mutex>

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeBuffer.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioParamUndoData.h"
#include "Audio/CAudioParamUndoParam.h"
#include "Audio/CParamInterfaceBaseConnector.h"
#include "Audio/CParamInterfaceListenerId.h"
#include "Audio/CParamInterfaceMessage.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"

namespace orv {

namespace {

using CUndoGuard = std::lock_guard<CAudioParam::CLayerMutex>;
using Message = CParamInterfaceMessage;

int32_t channelOf(int32_t id) noexcept { return CParamInterfaceListenerId::channelOf(id); }

// A change of values' format from start 0 to the group's end.
CAudioParamChange wholeRun(const CAudioParamStorage& values, int32_t group, int32_t count, const double* data,
                           void* source) noexcept {
  CAudioParamChange c;
  c.group = group;
  c.start = 0;
  c.count = data != nullptr ? count : 0;
  c.truncate = true;
  c.source = source;
  c.setFormat(values.getFormat());
  c.values = c.count > 0 ? data : nullptr;
  c.items = &values.items;
  return c;
}

// Erases the entries whose ids belong to the channel, each after last(value).
template <class Map, class Last>
void eraseChannel(Map& map, int32_t channel, Last last) {
  CArray<int32_t, 16> ids;
  for (auto& node : map)
    if (channelOf(node.key) == channel)
      ids.add(node.key);
  for (int32_t id : ids) {
    auto* node = map.find(id);
    last(node->value);
    map.erase(node);
  }
}

} // namespace

// --- listeners

void CParamInterfaceBase::CParamListener::update(const CUpdateRecord* record) {
  const auto* r = static_cast<const CAudioParam::CChangeRecord*>(record);
  const int32_t group = r != nullptr && r->change != nullptr ? r->change->group : CAudioParamChange::kWholeStorage;
  uint64_t bit = kWhole;
  if (group >= 0 && group < kGroupBits)
    bit = uint64_t(1) << group;
  else if (group >= kGroupBits && group < CAudioParamChange::kMaxGroups)
    bit = kAllGroups;
  changes.fetch_or(bit, std::memory_order_acq_rel);
  if (owner != nullptr)
    owner->noteChange();
}

// --- set-up

CParamInterfaceBase::~CParamInterfaceBase() {
  registryListeners.clear();
  paramListeners.clear();
  pendingUndo.clear();
}

void CParamInterfaceBase::registerEvents(CClassInfo* info) {
  CAudioParamUndo::registerEvents(info);
  ORV_BIND_EVENT(info, Message::kCreateUndoData, CParamInterfaceBase, onCreateUndoData);
  ORV_BIND_EVENT(info, Message::kRemoveUndoData, CParamInterfaceBase, onRemoveUndoData);
  ORV_BIND_EVENT(info, Message::kSubmitUndoData, CParamInterfaceBase, onSubmitUndoData);
  ORV_BIND_EVENT(info, Message::kRequestUndoHistory, CParamInterfaceBase, onRequestUndoHistory);
  ORV_BIND_EVENT(info, Message::kSetUndoHistoryPos, CParamInterfaceBase, onSetUndoHistoryPos);
  ORV_BIND_EVENT(info, Message::kListenParam, CParamInterfaceBase, onListenParam);
  ORV_BIND_EVENT(info, Message::kUnlistenParam, CParamInterfaceBase, onUnlistenParam);
  ORV_BIND_EVENT(info, Message::kChangeParam, CParamInterfaceBase, onChangeParam);
  ORV_BIND_EVENT(info, Message::kResetParam, CParamInterfaceBase, onResetParam);
  ORV_BIND_EVENT(info, Message::kListenRegistry, CParamInterfaceBase, onListenRegistry);
  ORV_BIND_EVENT(info, Message::kUnlistenRegistry, CParamInterfaceBase, onUnlistenRegistry);
  ORV_BIND_EVENT(info, Message::kSetCurrentProgram, CParamInterfaceBase, onSetCurrentProgram);
  ORV_BIND_EVENT(info, Message::kRenamePreset, CParamInterfaceBase, onRenamePreset);
  ORV_BIND_EVENT(info, Message::kActivateFactoryPreset, CParamInterfaceBase, onActivateFactoryPreset);
  ORV_BIND_EVENT(info, Message::kActivatePreset, CParamInterfaceBase, onActivatePreset);
  ORV_BIND_EVENT(info, Message::kRequestPreset, CParamInterfaceBase, onRequestPreset);
  ORV_BIND_EVENT(info, Message::kRequestBank, CParamInterfaceBase, onRequestBank);
  ORV_BIND_EVENT(info, Message::kSetDefaultPreset, CParamInterfaceBase, onSetDefaultPreset);
  ORV_BIND_EVENT(info, Message::kActivateDefaultPreset, CParamInterfaceBase, onActivateDefaultPreset);
  ORV_BIND_EVENT(info, Message::kExchangeShadowPreset, CParamInterfaceBase, onExchangeShadowPreset);
  ORV_BIND_EVENT(info, Message::kUpdateShadowPreset, CParamInterfaceBase, onUpdateShadowPreset);
}

CError* CParamInterfaceBase::init() {
  if (CError* error = CAudioParamUndo::init())
    return ORV_ERROR(error, getFullName());
  CParamInterfaceBaseConnector* connector = nullptr;
  if (CError* error = findObjectByAttr(connector, "base-connector", true))
    return ORV_ERROR(error, getFullName());
  CAudioParamCollector* collector = nullptr;
  if (CError* error = findObjectByAttr(collector, "param-collector", true))
    return ORV_ERROR(error, getFullName());
  baseConnector = connector;
  setParamCollector(collector);
  connector->setBase(this);
  return nullptr;
}

void CParamInterfaceBase::deinit() {
  {
    CUndoGuard guard(getUndoMutex());
    // The host leaves "touch" for every gesture an open entry began.
    for (auto& node : pendingUndo)
      if (node.value != nullptr)
        endUndoDataEdits(*node.value);
  }
  for (auto& node : paramListeners)
    node.value.setNotifier(nullptr);
  for (auto& node : registryListeners)
    node.value.setNotifier(nullptr);
  if (baseConnector != nullptr)
    baseConnector->setBase(nullptr);
  CAudioParamUndo::deinit();
}

void CParamInterfaceBase::onParamEditBegin(CAudioParam* param, int32_t group, int32_t element) {
  (void)param;
  (void)group;
  (void)element;
}

void CParamInterfaceBase::onParamEditEnd(CAudioParam* param, int32_t group, int32_t element) {
  (void)param;
  (void)group;
  (void)element;
}

void CParamInterfaceBase::onUndoHistoryChanged() {
  if (plat::CThreadRole::isAudioThread()) {
    historyPending.store(true, std::memory_order_release);
    noteChange();
    return;
  }
  sendUndoHistory(CParamInterfaceBaseConnector::kAllChannels);
}

CError* CParamInterfaceBase::readFailed(CError* error) const { return ORV_ERROR(error, getFullName()); }

// --- sending

void CParamInterfaceBase::send(int32_t channel, CParamInterfaceMessage& message) {
  CByteArray block;
  message.take(block);
  if (baseConnector != nullptr)
    baseConnector->sendToClient(channel, block);
}

void CParamInterfaceBase::sendParamInfo(int32_t listenerId, const CAudioParamInfo* info,
                                        const CAudioParamChange* change) {
  Message m(Message::kUpdateParamInfo);
  m.addInt(listenerId).addFlag(info != nullptr);
  if (info != nullptr)
    m.addRecord(*info);
  m.addFlag(change != nullptr);
  if (change != nullptr)
    m.addRecord(*change);
  send(channelOf(listenerId), m);
}

void CParamInterfaceBase::sendParam(int32_t listenerId, const CAudioParamChange& change) {
  Message m(Message::kUpdateParam);
  m.addInt(listenerId).addRecord(change);
  send(channelOf(listenerId), m);
}

void CParamInterfaceBase::sendGroup(int32_t listenerId, const CAudioParamStorage& values, int32_t group) {
  const int32_t n = values.hasFormat ? values.getElementCount(group) : 0;
  sendParam(listenerId, wholeRun(values, group, n, n > 0 ? values.getGroup(group) : nullptr, this));
}

void CParamInterfaceBase::sendParamState(int32_t listenerId, CAudioParam& param, CAudioParam::CLock& lock) {
  (void)lock;
  const CAudioParamInfo* info = param.getInfo();
  if (info == nullptr) {
    sendParamInfo(listenerId, nullptr, nullptr);
    return;
  }
  const CAudioParamStorage& values = param.getValues();
  const CAudioParamChange defaults =
      wholeRun(values, CAudioParamChange::kWholeStorage, values.getDefaultsCount(),
               values.defaultsRow.isEmpty() ? nullptr : values.defaultsRow.items(), this);
  sendParamInfo(listenerId, info, &defaults);
  for (int32_t g = 0; g < values.getGroupCount(); ++g)
    sendGroup(listenerId, values, g);
}

void CParamInterfaceBase::sendUndoHistory(int32_t channel) {
  CStringArray labels;
  int32_t position = 0;
  startHistory(labels, position);
  Message m(Message::kUpdateUndoHistory);
  m.addInt(position).addInt(labels.count());
  for (const CString* label : labels)
    m.addString(*label);
  send(channel, m);
}

// --- marked changes

void CParamInterfaceBase::flushUpdates(int32_t channel) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  if (!changesPending.exchange(false, std::memory_order_acq_rel))
    return;
  // Registry names are read under the registry's mutex, which comes before
  // the undo mutex: the marked ids are sent once it is released.
  CArray<int32_t, 8> registryIds;
  {
    CUndoGuard guard(getUndoMutex());
    if (historyPending.exchange(false, std::memory_order_acq_rel))
      sendUndoHistory(CParamInterfaceBaseConnector::kAllChannels);
    for (auto& node : registryListeners)
      if (node.value.takeChange())
        registryIds.add(node.key);
    flushParamListeners(channel);
  }
  for (int32_t id : registryIds)
    sendRegistry(id, 0);
}

void CParamInterfaceBase::flushParamListeners(int32_t channel) {
  bool others = false;
  for (auto& node : paramListeners) {
    CParamListener& listener = node.value;
    if (channelOf(listener.listenerId) != channel) {
      others = others || listener.hasChanges();
      continue;
    }
    if (const uint64_t marks = listener.takeChanges())
      sendMarked(listener, marks);
  }
  if (others)
    noteChange();
}

void CParamInterfaceBase::sendMarked(CParamListener& listener, uint64_t marks) {
  CAudioParam::CLock lock(listener.param, nullptr);
  if ((marks & CParamListener::kWhole) != 0) {
    sendParamState(listener.listenerId, *listener.param, lock);
    return;
  }
  const CAudioParamStorage& values = listener.param->getValues();
  for (int32_t g = 0; g < values.getGroupCount(); ++g) {
    const bool marked = (marks & CParamListener::kAllGroups) != 0 ||
                        (g < CParamListener::kGroupBits && (marks & (uint64_t(1) << g)) != 0);
    if (marked)
      sendGroup(listener.listenerId, values, g);
  }
}

// --- editors

void CParamInterfaceBase::endClient(int32_t channel) {
  CUndoGuard guard(getUndoMutex());
  eraseChannel(pendingUndo, channel, [this](CAudioParamUndoData* record) {
    if (record != nullptr)
      endUndoDataEdits(*record);
  });
  eraseChannel(paramListeners, channel, [](CParamListener& listener) { listener.setNotifier(nullptr); });
  eraseChannel(registryListeners, channel, [](CRegistryListener& listener) { listener.setNotifier(nullptr); });
}

// --- parameter messages

CError* CParamInterfaceBase::onListenParam() {
  CString name;
  int32_t id = 0;
  if (CError* error = Message::readFields(messageReader, name, id))
    return readFailed(error);
  CUndoGuard guard(getUndoMutex());
  CAudioParamCollector* collector = getParamCollector();
  if (collector == nullptr || paramListeners.find(id) != nullptr)
    return nullptr;
  CParamListener& listener = paramListeners.findOrInsert(id)->value;
  listener.owner = this;
  listener.listenerId = id;
  listener.param = collector->getParam(name);
  CAudioParam::CLock lock(listener.param, nullptr);
  listener.setNotifier(collector, listener.param);
  sendParamState(id, *listener.param, lock);
  return nullptr;
}

CError* CParamInterfaceBase::onUnlistenParam() {
  int32_t id = 0;
  if (CError* error = Message::readInt(messageReader, id))
    return readFailed(error);
  CUndoGuard guard(getUndoMutex());
  if (auto* node = paramListeners.find(id)) {
    node->value.setNotifier(nullptr);
    paramListeners.erase(node);
  }
  return nullptr;
}

CError* CParamInterfaceBase::onChangeParam() {
  int32_t id = 0;
  int32_t undoId = 0;
  if (CError* error = Message::readFields(messageReader, id, undoId))
    return readFailed(error);
  CAudioParamChangeBuffer buffer;
  CAudioParamChange change;
  if (CError* error = change.load(messageReader, buffer, this))
    return readFailed(error);
  CUndoGuard guard(getUndoMutex());
  CAudioParam* listened = findListened(id);
  if (listened == nullptr)
    return nullptr;
  CAudioParam& param = *listened;
  CAudioParam::CLock lock(&param, nullptr);
  const CAudioParamInfo* info = param.getInfo();
  if (info == nullptr || !(change.getFormat() == info->getFormat()))
    return nullptr;
  CAudioParamUndoData* record = findPending(undoId);
  if (record != nullptr)
    beginEdits(param, change, *record);
  CArray<CAudioParamRegistry*, 4> registries;
  param.getNamingRegistries(registries);
  // Walks every registry that names presets after the parameter.
  if (registries.count() > 0 && registries[0] != nullptr)
    registries[0]->markUserEdited(param, lock, change.group, record);
  CAudioParamChangeContext context;
  context.undo = record;
  param.setValues(change, &lock, context);
  return nullptr;
}

CError* CParamInterfaceBase::onResetParam() {
  int32_t id = 0;
  int32_t group = 0;
  int32_t element = 0;
  int32_t undoId = 0;
  bool firstDefault = false;
  if (CError* error = Message::readFields(messageReader, id, group, element, undoId, firstDefault))
    return readFailed(error);
  CUndoGuard guard(getUndoMutex());
  CAudioParam* listened = findListened(id);
  if (listened == nullptr)
    return nullptr;
  CAudioParam& param = *listened;
  CAudioParam::CLock lock(&param, nullptr);
  const CAudioParamInfo* info = param.getInfo();
  if (info == nullptr)
    return nullptr;
  // The elements up to the one reset are made first: no further than a
  // change record may reach.
  const int64_t size = info->elementSize > 0 ? info->elementSize : 1;
  if (element >= 0 && (int64_t(element) + 1) * size > CAudioParamChange::kMaxRunValues)
    return nullptr;
  CAudioParamChangeContext context;
  context.undo = findPending(undoId);
  param.setDefaults(group, element, &lock, context, firstDefault);
  return nullptr;
}

CAudioParam* CParamInterfaceBase::findListened(int32_t listenerId) const noexcept {
  auto* node = paramListeners.find(listenerId);
  return node != nullptr ? node->value.param : nullptr;
}

// --- undo data

CAudioParamUndoData* CParamInterfaceBase::findPending(int32_t undoId) const noexcept {
  auto* node = pendingUndo.find(undoId);
  return node != nullptr ? node->value : nullptr;
}

void CParamInterfaceBase::beginEdits(CAudioParam& param, const CAudioParamChange& change,
                                     CAudioParamUndoData& record) {
  CAudioParamUndoParam* part = record.findOrAddParam(param.getName());
  for (int32_t i = 0; i < change.count; ++i) {
    const int32_t element = change.start + i;
    const int64_t key = CAudioParamUndoParam::gestureKey(change.group, element);
    if (part->openGestures.find(key) != nullptr)
      continue;
    onParamEditBegin(&param, change.group, element);
    part->openGestures[key] = &param;
  }
}

void CParamInterfaceBase::endUndoDataEdits(CAudioParamUndoData& record) {
  for (const auto& node : record.getParams()) {
    CAudioParamUndoParam* part = node.value;
    if (part == nullptr)
      continue;
    for (const auto& gesture : part->openGestures)
      onParamEditEnd(gesture.value, CAudioParamUndoParam::gestureGroup(gesture.key),
                     CAudioParamUndoParam::gestureElement(gesture.key));
    // Each begin has exactly one end, however the entry ends.
    part->openGestures.clear();
  }
}

CError* CParamInterfaceBase::onCreateUndoData() {
  int32_t undoId = 0;
  CString caption;
  bool mergeable = false;
  int32_t mergeKey = 0;
  if (CError* error = Message::readFields(messageReader, undoId, caption, mergeable, mergeKey))
    return readFailed(error);
  CUndoGuard guard(getUndoMutex());
  auto* node = pendingUndo.findOrInsert(undoId);
  if (node->value != nullptr) {
    // A replaced entry still ends what it began.
    endUndoDataEdits(*node->value);
    delete node->value;
  }
  node->value = new CAudioParamUndoData(caption, mergeable, mergeKey);
  return nullptr;
}

CError* CParamInterfaceBase::onRemoveUndoData() {
  int32_t undoId = 0;
  if (CError* error = Message::readInt(messageReader, undoId))
    return readFailed(error);
  CUndoGuard guard(getUndoMutex());
  if (auto* node = pendingUndo.find(undoId)) {
    if (node->value != nullptr)
      endUndoDataEdits(*node->value);
    pendingUndo.erase(node);
  }
  return nullptr;
}

CError* CParamInterfaceBase::onSubmitUndoData() {
  int32_t undoId = 0;
  CString caption;
  if (CError* error = Message::readFields(messageReader, undoId, caption))
    return readFailed(error);
  CUndoGuard guard(getUndoMutex());
  auto* node = pendingUndo.find(undoId);
  if (node == nullptr)
    return nullptr;
  CAudioParamUndoData* record = node->value;
  node->value = nullptr;
  pendingUndo.erase(node);
  if (record == nullptr)
    return nullptr;
  endUndoDataEdits(*record);
  if (!caption.isEmpty())
    record->setLabel(caption);
  addRecord(record);
  return nullptr;
}

CError* CParamInterfaceBase::onRequestUndoHistory() {
  int32_t channel = 0;
  if (CError* error = Message::readInt(messageReader, channel))
    return readFailed(error);
  sendUndoHistory(channel);
  return nullptr;
}

CError* CParamInterfaceBase::onSetUndoHistoryPos() {
  int32_t position = 0;
  if (CError* error = Message::readInt(messageReader, position))
    return readFailed(error);
  step(position, true);
  return nullptr;
}

} // namespace orv

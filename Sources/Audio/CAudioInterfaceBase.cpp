#include "Audio/CAudioInterfaceBase.h"

#include <mutex>

#include "Audio/CAudioInterfaceDataProvider.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioVizSlotManager.h"
#include "Audio/CParamInterfaceBaseConnector.h"
#include "Audio/CParamInterfaceListenerId.h"
#include "Audio/CParamInterfaceMessage.h"
#include "Core/CError.h"

namespace orv {

namespace {

using CUndoGuard = std::lock_guard<CAudioParam::CLayerMutex>;
using CMessageGuard = std::lock_guard<plat::CRecursiveMutex>;
using Message = CParamInterfaceMessage;
using Base = CAudioInterfaceBase;

constexpr int32_t kAll = CParamInterfaceBaseConnector::kAllChannels;

} // namespace

void CAudioInterfaceBase::CExportSlotNameListener::update(const CUpdateRecord*) {
  if (CAudioInterfaceBase* base = owner())
    base->sendExportSlotNames(kAll);
}

CAudioInterfaceBase::~CAudioInterfaceBase() {
  delete exportSlotListener;
  exportSlotListener = nullptr;
  vizListeners.clear();
}

void CAudioInterfaceBase::registerEvents(CClassInfo* info) {
  CParamInterfaceBase::registerEvents(info);
  ORV_BIND_EVENT(info, Message::kListenViz, Base, onListenViz);
  ORV_BIND_EVENT(info, Message::kUnlistenViz, Base, onUnlistenViz);
  ORV_BIND_EVENT(info, Message::kRequestVizData, Base, onRequestVizData);
  ORV_BIND_EVENT(info, Message::kRequestExportSlotNames, Base, onRequestExportSlotNames);
  ORV_BIND_EVENT(info, Message::kRequestInternalChannelCount, Base, onRequestInternalChannelCount);
  ORV_BIND_EVENT(info, Message::kRequestGroupCount, Base, onRequestGroupCount);
  ORV_BIND_EVENT(info, Message::kRequestIOChannelCounts, Base, onRequestIOChannelCounts);
  ORV_BIND_EVENT(info, Message::kRequestSampleRate, Base, onRequestSampleRate);
  ORV_BIND_EVENT(info, Message::kImportChannelLabels, Base, onImportChannelLabels);
}

CError* CAudioInterfaceBase::init() {
  if (CError* error = CParamInterfaceBase::init())
    return ORV_ERROR(error, getFullName());
  CAudioVizCollector* collector = nullptr;
  if (CError* error = findObjectByAttr(collector, "viz-collector", true)) {
    // No editor message reaches a base that failed its set-up.
    if (baseConnector != nullptr)
      baseConnector->setBase(nullptr);
    return ORV_ERROR(error, getFullName());
  }
  vizCollector = collector;
  auto* listener = new CExportSlotNameListener();
  delete exportSlotListener;
  exportSlotListener = listener;
  exportSlotListener->setOwner(this);
  exportSlotListener->setNotifier(vizCollector);
  return nullptr;
}

void CAudioInterfaceBase::deinit() {
  if (exportSlotListener != nullptr)
    exportSlotListener->setNotifier(nullptr);
  {
    CUndoGuard guard(getUndoMutex());
    for (auto& node : vizListeners)
      unregister(node.value);
  }
  CParamInterfaceBase::deinit();
}

void CAudioInterfaceBase::onParamEditBegin(CAudioParam* param, int32_t group, int32_t element) {
  if (dataProvider != nullptr)
    dataProvider->beginParamEdit(param, group, element);
}

void CAudioInterfaceBase::onParamEditEnd(CAudioParam* param, int32_t group, int32_t element) {
  if (dataProvider != nullptr)
    dataProvider->endParamEdit(param, group, element);
}

void CAudioInterfaceBase::endClient(int32_t channel) {
  {
    CUndoGuard guard(getUndoMutex());
    CArray<int32_t, 16> ids;
    for (auto& node : vizListeners)
      if (CParamInterfaceListenerId::channelOf(node.key) == channel)
        ids.add(node.key);
    for (int32_t id : ids) {
      auto* node = vizListeners.find(id);
      unregister(node->value);
      vizListeners.erase(node);
    }
  }
  CParamInterfaceBase::endClient(channel);
}

void CAudioInterfaceBase::unregister(CVizListenerRecord& record) {
  if (vizCollector == nullptr)
    return;
  if (record.slot < 0)
    vizCollector->removeClient(record.source);
  else
    (void)vizCollector->removeSlotClient(record.slot, record.sourceName);
  // Undone once only, whether by unlisten, the editor leaving or deinit.
  record.source = nullptr;
  record.slot = -1;
}

// --- visualisation messages

CError* CAudioInterfaceBase::onListenViz() {
  int32_t slot = 0;
  CString name;
  int32_t id = 0;
  if (CError* error = Message::readFields(messageReader, slot, name, id))
    return readFailed(error);
  // -1 names an own source; export slots are 0 to 47.
  if (slot < -1 || slot >= CAudioVizSlotManager::kSlotCount)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CAudioInterfaceBase_onListenViz_BadSlot Export slot %1 is invalid.",
                     CString::fromInt(slot));
  CUndoGuard guard(getUndoMutex());
  if (vizCollector == nullptr || vizListeners.find(id) != nullptr)
    return nullptr;
  CVizListenerRecord& record = vizListeners.findOrInsert(id)->value;
  record.owner = this;
  record.slot = slot;
  record.listenerId = id;
  if (slot < 0) {
    record.source = vizCollector->registerName(name);
    vizCollector->addClient(record.source);
  } else {
    record.sourceName = name;
    (void)vizCollector->addSlotClient(slot, name);
  }
  return nullptr;
}

CError* CAudioInterfaceBase::onUnlistenViz() {
  int32_t id = 0;
  if (CError* error = Message::readInt(messageReader, id))
    return readFailed(error);
  CUndoGuard guard(getUndoMutex());
  if (auto* node = vizListeners.find(id)) {
    unregister(node->value);
    vizListeners.erase(node);
  }
  return nullptr;
}

CError* CAudioInterfaceBase::onRequestVizData() {
  int32_t channel = 0;
  double rate = 0.0;
  if (CError* error = Message::readInt(messageReader, channel))
    return readFailed(error);
  if (CError* error = messageReader.read(&rate, 8))
    return readFailed(error);
  Message m(Message::kVizData);
  if (vizCollector != nullptr)
    m.check(vizCollector->writeVizData(m.stream(), rate));
  send(channel, m);
  return nullptr;
}

CError* CAudioInterfaceBase::answer(void (CAudioInterfaceBase::*sender)(int32_t)) {
  int32_t channel = 0;
  if (CError* error = Message::readInt(messageReader, channel))
    return readFailed(error);
  (this->*sender)(channel);
  return nullptr;
}

CError* CAudioInterfaceBase::onRequestExportSlotNames() { return answer(&Base::sendExportSlotNames); }

CError* CAudioInterfaceBase::onRequestInternalChannelCount() { return answer(&Base::sendInternalChannelCount); }

CError* CAudioInterfaceBase::onRequestGroupCount() { return answer(&Base::sendGroupCount); }

CError* CAudioInterfaceBase::onRequestIOChannelCounts() { return answer(&Base::sendIOChannelCounts); }

CError* CAudioInterfaceBase::onRequestSampleRate() { return answer(&Base::sendSampleRate); }

CError* CAudioInterfaceBase::onImportChannelLabels() {
  if (dataProvider != nullptr)
    dataProvider->importChannelLabels();
  return nullptr;
}

// --- messages to editors

void CAudioInterfaceBase::sendName(const char* name, int32_t channel) {
  Message m(name);
  send(channel, m);
}

void CAudioInterfaceBase::sendClearClient() { sendName(Message::kClearClient, kAll); }

void CAudioInterfaceBase::sendStartViz(int32_t channel) { sendName(Message::kStartViz, channel); }

void CAudioInterfaceBase::sendStopViz(int32_t channel) { sendName(Message::kStopViz, channel); }

void CAudioInterfaceBase::sendInternalChannelCount(int32_t channel) {
  Message m(Message::kUpdateInternalChannelCount);
  m.addInt(dataProvider != nullptr ? dataProvider->getIntChannelCount() : 1);
  send(channel, m);
}

void CAudioInterfaceBase::sendGroupCount(int32_t channel) {
  Message m(Message::kUpdateGroupCount);
  m.addInt(dataProvider != nullptr ? dataProvider->getGroupCount() : 1);
  send(channel, m);
}

void CAudioInterfaceBase::sendIOChannelCounts(int32_t channel) {
  Message m(Message::kUpdateIOChannelCounts);
  if (dataProvider != nullptr)
    m.addInt(dataProvider->getInChannelCount())
        .addInt(dataProvider->getOutChannelCount())
        .addInt(dataProvider->getSidechainChannelCount());
  else
    m.addInt(1).addInt(1).addInt(0);
  send(channel, m);
}

void CAudioInterfaceBase::sendSampleRate(int32_t channel) {
  CMessageGuard guard(messageMutex);
  const double rate = dataProvider != nullptr ? dataProvider->getSampleRate() : kDefaultSampleRate;
  Message m(Message::kUpdateSampleRate);
  m.addInt(++sampleRateSerial);
  m.check(m.stream().write(&rate, 8));
  send(channel, m);
}

void CAudioInterfaceBase::sendExportSlotNames(int32_t channel) {
  Message m(Message::kExportSlotNames);
  if (vizCollector != nullptr) {
    m.check(vizCollector->writeExportSlotNames(m.stream()));
  } else {
    const int32_t none = 0;
    m.check(m.stream().write(&none, 4));
  }
  send(channel, m);
}

} // namespace orv

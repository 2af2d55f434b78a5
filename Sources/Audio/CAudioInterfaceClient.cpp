#include "Audio/CAudioInterfaceClient.h"

#include "Audio/CAudioInterfaceVizProcessor.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CParamInterfaceListenerId.h"
#include "Audio/CParamInterfaceMessage.h"
#include "Core/CError.h"

namespace orv {

namespace {

using Message = CParamInterfaceMessage;
using Client = CAudioInterfaceClient;

} // namespace

// --- the group names

CError* CAudioInterfaceClient::CGroupNamesParamListener::onParamInfo(CInputStream& in) {
  bool has = false;
  if (CError* error = Message::readFlag(in, has))
    return ORV_ERROR(error);
  if (owner == nullptr)
    return nullptr;
  if (!has) {
    owner->groupNamesInfo.reset();
    owner->groupNamesValues.clear();
    return nullptr;
  }
  if (CError* error = CAudioParamInfo::loadOwned(owner->groupNamesInfo, in))
    return ORV_ERROR(error);
  owner->groupNamesValues.setFormat(owner->groupNamesInfo->getFormat());
  return nullptr;
}

void CAudioInterfaceClient::CGroupNamesParamListener::onParamValue(const CAudioParamChange& change) {
  if (owner == nullptr || owner->groupNamesInfo == nullptr)
    return;
  if (!(change.getFormat() == owner->groupNamesInfo->getFormat()))
    return;
  owner->groupNamesValues.assign(change);
}

// --- set-up

CAudioInterfaceClient::~CAudioInterfaceClient() {
  groupNamesValues.clear();
  groupNamesInfo.reset();
  vizListeners.clear();
}

void CAudioInterfaceClient::registerEvents(CClassInfo* info) {
  CParamInterfaceClient::registerEvents(info);
  ORV_BIND_EVENT(info, Message::kStartViz, Client, onStartViz);
  ORV_BIND_EVENT(info, Message::kStopViz, Client, onStopViz);
  ORV_BIND_EVENT(info, Message::kClearClient, Client, onClearClient);
  ORV_BIND_EVENT(info, Message::kUpdateInternalChannelCount, Client, onUpdateInternalChannelCount);
  ORV_BIND_EVENT(info, Message::kUpdateGroupCount, Client, onUpdateGroupCount);
  ORV_BIND_EVENT(info, Message::kUpdateIOChannelCounts, Client, onUpdateIOChannelCounts);
  ORV_BIND_EVENT(info, Message::kUpdateSampleRate, Client, onUpdateSampleRate);
  ORV_BIND_EVENT(info, Message::kRegistryData, Client, onRegistryData);
  ORV_BIND_EVENT(info, Message::kVizData, Client, onVizData);
  ORV_BIND_EVENT(info, Message::kExportSlotNames, Client, onExportSlotNames);
  ORV_BIND_EVENT(info, Message::kImportChannelLabels, Client, onImportChannelLabels);
}

CError* CAudioInterfaceClient::init() {
  if (CError* error = CParamInterfaceClient::init())
    return ORV_ERROR(error, getFullName());
  internalChannelCount = 2;
  groupCount = 2;
  inChannelCount = 2;
  outChannelCount = 2;
  sidechainChannelCount = 0;
  sampleRate = 44100.0;
  requestInternalChannelCount();
  requestGroupCount();
  requestIOChannelCounts();
  requestSampleRate();
  const CString& groupNames = getAttrString("group-names-param");
  if (!groupNames.isEmpty()) {
    groupNamesListener.owner = this;
    addParamListener(groupNames, &groupNamesListener);
  }
  return nullptr;
}

void CAudioInterfaceClient::deinit() {
  for (const auto& node : vizListeners)
    sendInts(Message::kUnlistenViz, {node.key});
  CParamInterfaceClient::deinit();
}

// --- requests

int32_t CAudioInterfaceClient::addVizListener(int32_t slot, const CString& name) {
  const int32_t id = makeId(vizListenerCounter);
  CVizEntry& entry = vizListeners[id];
  entry.slot = slot;
  entry.sourceName = name;
  Message m(Message::kListenViz);
  m.addInt(slot).addString(name).addInt(id);
  send(m);
  return id;
}

void CAudioInterfaceClient::removeVizListener(int32_t id) {
  auto* node = vizListeners.find(id);
  if (node == nullptr)
    return;
  sendInts(Message::kUnlistenViz, {id});
  vizListeners.erase(node);
}

void CAudioInterfaceClient::requestVizData(double rate) {
  Message m(Message::kRequestVizData);
  m.addInt(channel);
  m.check(m.stream().write(&rate, 8));
  send(m);
}

void CAudioInterfaceClient::requestExportSlotNames() { sendInts(Message::kRequestExportSlotNames, {channel}); }

void CAudioInterfaceClient::requestInternalChannelCount() {
  sendInts(Message::kRequestInternalChannelCount, {channel});
}

void CAudioInterfaceClient::requestGroupCount() { sendInts(Message::kRequestGroupCount, {channel}); }

void CAudioInterfaceClient::requestIOChannelCounts() { sendInts(Message::kRequestIOChannelCounts, {channel}); }

void CAudioInterfaceClient::requestSampleRate() { sendInts(Message::kRequestSampleRate, {channel}); }

// --- handlers

CError* CAudioInterfaceClient::raise(const char* name) {
  if (CError* error = sendEvent(CString(name), false))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CAudioInterfaceClient::onClearClient() {
  if (vizProcessor != nullptr)
    vizProcessor->onClearClient();
  return nullptr;
}

CError* CAudioInterfaceClient::onStartViz() {
  if (vizProcessor != nullptr)
    vizProcessor->onStartViz();
  return nullptr;
}

CError* CAudioInterfaceClient::onStopViz() {
  if (vizProcessor != nullptr)
    vizProcessor->onStopViz();
  return nullptr;
}

CError* CAudioInterfaceClient::onUpdateInternalChannelCount() {
  if (CError* error = Message::readInt(messageReader, internalChannelCount))
    return readFailed(error);
  return raise(Message::kUpdateInternalChannelCount);
}

CError* CAudioInterfaceClient::onUpdateGroupCount() {
  if (CError* error = Message::readInt(messageReader, groupCount))
    return readFailed(error);
  return raise(Message::kUpdateGroupCount);
}

CError* CAudioInterfaceClient::onUpdateIOChannelCounts() {
  int32_t in = 0;
  int32_t out = 0;
  int32_t side = 0;
  if (CError* error = Message::readFields(messageReader, in, out, side))
    return readFailed(error);
  inChannelCount = in;
  outChannelCount = out;
  sidechainChannelCount = side;
  return raise(Message::kUpdateIOChannelCounts);
}

CError* CAudioInterfaceClient::onUpdateSampleRate() {
  int32_t serial = 0;
  double rate = 0.0;
  if (CError* error = Message::readInt(messageReader, serial))
    return readFailed(error);
  if (CError* error = messageReader.read(&rate, 8))
    return readFailed(error);
  // A late answer to an older change.
  if (serial < sampleRateSerial)
    return nullptr;
  sampleRateSerial = serial;
  sampleRate = rate;
  return raise(Message::kUpdateSampleRate);
}

CError* CAudioInterfaceClient::onVizData() {
  if (vizProcessor == nullptr)
    return nullptr;
  if (CError* error = vizProcessor->onVizData(messageReader))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CAudioInterfaceClient::onExportSlotNames() {
  if (vizProcessor == nullptr)
    return nullptr;
  if (CError* error = vizProcessor->onExportSlotNames(messageReader))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CAudioInterfaceClient::onImportChannelLabels() {
  sendInts(Message::kImportChannelLabels, {});
  return nullptr;
}

} // namespace orv

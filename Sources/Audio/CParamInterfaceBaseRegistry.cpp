// CParamInterfaceBase: the registry and preset messages. A handler finds its
// registry under the undo mutex, then runs the registry's operation without
// it, since a registry's mutex comes first.

#include <mutex>

#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CParamInterfaceBase.h"
#include "Audio/CParamInterfaceListenerId.h"
#include "Audio/CParamInterfaceMessage.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "Core/CWriteSeqBuffer.h"

namespace orv {

namespace {

using CUndoGuard = std::lock_guard<CAudioParam::CLayerMutex>;
using Message = CParamInterfaceMessage;

} // namespace

CError* CParamInterfaceBase::getRegistry(int32_t listenerId, CAudioParamRegistry*& registry) {
  registry = nullptr;
  CUndoGuard guard(getUndoMutex());
  auto* node = registryListeners.find(listenerId);
  if (node == nullptr)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CParamInterfaceBase_getRegistry_NoParamRegistry No param registry object '%1' found.",
                     CString::fromInt(listenerId));
  if (node->value.registry == nullptr)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CParamInterfaceBase_getRegistry_ParamRegistryNULL Param registry object '%1' is NULL.",
                     CString::fromInt(listenerId));
  registry = node->value.registry;
  return nullptr;
}

CError* CParamInterfaceBase::readRegistry(CAudioParamRegistry*& registry) {
  registry = nullptr;
  int32_t id = 0;
  if (CError* error = Message::readInt(messageReader, id))
    return readFailed(error);
  if (CError* error = getRegistry(id, registry))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

// --- answers

void CParamInterfaceBase::sendRegistry(int32_t listenerId, int32_t bankKind) {
  CAudioParamRegistry* registry = nullptr;
  if (CError* error = getRegistry(listenerId, registry)) {
    // A listener without a registry has nothing to report.
    CError::release(error);
    return;
  }
  if (bankKind != 0 && !registry->getIsMaster())
    return;
  CStringArray names;
  int32_t current = -1;
  registry->getPresetNames(bankKind != 0, names, current);
  Message m(Message::kUpdateRegistry);
  m.addInt(listenerId).addInt(bankKind).addString(registry->getId()).addInt(current).addInt(names.count());
  for (const CString* name : names)
    m.addString(*name);
  send(CParamInterfaceListenerId::channelOf(listenerId), m);
}

void CParamInterfaceBase::sendRegistryData(int32_t listenerId, int32_t requestId, bool isPreset, CError* failure,
                                           const CByteArray& record) {
  Message m(Message::kRegistryData);
  m.addInt(listenerId).addInt(requestId).addFlag(isPreset);
  if (failure != nullptr) {
    m.addInt(Message::kDataFailed).addString(failure->lineCount() > 0 ? failure->line(0) : CString());
    logAndRelease(failure);
  } else {
    m.addInt(Message::kDataDelivered);
    m.check(m.stream().write(record.data(), record.length()));
  }
  send(CParamInterfaceListenerId::channelOf(listenerId), m);
}

// --- listening

CError* CParamInterfaceBase::onListenRegistry() {
  CString name;
  int32_t id = 0;
  if (CError* error = Message::readFields(messageReader, name, id))
    return readFailed(error);
  {
    CUndoGuard guard(getUndoMutex());
    if (registryListeners.find(id) != nullptr)
      return nullptr;
    CRegistryListener& listener = registryListeners.findOrInsert(id)->value;
    listener.ownerPending = &changesPending;
    listener.listenerId = id;
    CAudioParamCollector* collector = getParamCollector();
    listener.registry =
        collector != nullptr ? dynamic_cast<CAudioParamRegistry*>(collector->findRegistry(name)) : nullptr;
    if (listener.registry == nullptr)
      return nullptr;
    listener.setNotifier(listener.registry);
  }
  sendRegistry(id, 0);
  sendRegistry(id, 1);
  return nullptr;
}

CError* CParamInterfaceBase::onUnlistenRegistry() {
  int32_t id = 0;
  if (CError* error = Message::readInt(messageReader, id))
    return readFailed(error);
  CUndoGuard guard(getUndoMutex());
  if (auto* node = registryListeners.find(id)) {
    node->value.setNotifier(nullptr);
    registryListeners.erase(node);
  }
  return nullptr;
}

// --- programs and presets

CError* CParamInterfaceBase::readRegistryIndex(CAudioParamRegistry*& registry, int32_t& index) {
  if (CError* error = readRegistry(registry))
    return ORV_ERROR(error);
  if (CError* error = Message::readInt(messageReader, index))
    return readFailed(error);
  return nullptr;
}

CError* CParamInterfaceBase::onSetCurrentProgram() {
  CAudioParamRegistry* registry = nullptr;
  int32_t index = 0;
  if (CError* error = readRegistryIndex(registry, index))
    return ORV_ERROR(error);
  registry->selectPreset(index, this);
  return nullptr;
}

CError* CParamInterfaceBase::onRenamePreset() {
  CAudioParamRegistry* registry = nullptr;
  int32_t index = 0;
  CString name;
  if (CError* error = readRegistryIndex(registry, index))
    return ORV_ERROR(error);
  if (CError* error = messageReader.readString(name))
    return readFailed(error);
  registry->renamePreset(index, name, this);
  return nullptr;
}

CError* CParamInterfaceBase::onActivateFactoryPreset() {
  CAudioParamRegistry* registry = nullptr;
  int32_t index = 0;
  if (CError* error = readRegistryIndex(registry, index))
    return ORV_ERROR(error);
  registry->activateRomPreset(index);
  return nullptr;
}

CError* CParamInterfaceBase::onActivatePreset() {
  CAudioParamRegistry* registry = nullptr;
  int32_t group = -1;
  if (CError* error = readRegistry(registry))
    return ORV_ERROR(error);
  if (CError* error = Message::readInt(messageReader, group))
    return readFailed(error);
  // The preset is read from the rest of the message.
  if (CError* error = registry->activatePreset(messageReader, false, group))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CParamInterfaceBase::onRequestPreset() {
  int32_t id = 0;
  int32_t requestId = 0;
  bool factory = false;
  int32_t index = -1;
  int32_t group = -1;
  if (CError* error = Message::readFields(messageReader, id, requestId, factory, index, group))
    return readFailed(error);
  CAudioParamRegistry* registry = nullptr;
  if (CError* error = getRegistry(id, registry))
    return ORV_ERROR(error, getFullName());
  // Written apart first, so a failure cannot leave half a record behind.
  CWriteSeqBuffer out;
  CError* failure = registry->acquirePreset(factory, index, group, out);
  CByteArray record;
  out.getData(record);
  sendRegistryData(id, requestId, true, failure, record);
  return nullptr;
}

CError* CParamInterfaceBase::onRequestBank() {
  int32_t id = 0;
  int32_t requestId = 0;
  bool factory = false;
  if (CError* error = Message::readFields(messageReader, id, requestId, factory))
    return readFailed(error);
  CAudioParamRegistry* registry = nullptr;
  if (CError* error = getRegistry(id, registry))
    return ORV_ERROR(error, getFullName());
  CWriteSeqBuffer out;
  CError* failure = registry->acquireBank(factory, out);
  CByteArray record;
  out.getData(record);
  sendRegistryData(id, requestId, false, failure, record);
  return nullptr;
}

CError* CParamInterfaceBase::onSetDefaultPreset() {
  CAudioParamRegistry* registry = nullptr;
  if (CError* error = readRegistry(registry))
    return ORV_ERROR(error);
  // A preset that does not read or fit changes no default, and the sender
  // hears of it.
  if (CError* error = registry->applyPresetStream(messageReader))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CParamInterfaceBase::onActivateDefaultPreset() { return runOnRegistry(&CAudioParamRegistry::masterReset); }

CError* CParamInterfaceBase::onExchangeShadowPreset() {
  return runOnRegistry(&CAudioParamRegistry::exchangeShadowPreset);
}

CError* CParamInterfaceBase::onUpdateShadowPreset() { return runOnRegistry(&CAudioParamRegistry::updateShadowPreset); }

CError* CParamInterfaceBase::runOnRegistry(void (CAudioParamRegistry::*operation)()) {
  CAudioParamRegistry* registry = nullptr;
  if (CError* error = readRegistry(registry))
    return ORV_ERROR(error);
  (registry->*operation)();
  return nullptr;
}

} // namespace orv

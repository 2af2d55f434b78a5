#include "Audio/CParamInterfaceClientConnector.h"

#include <mutex>
#include <utility>

#include "Audio/CParamInterfaceMessageReader.h"
#include "Audio/CParamInterfaceReceiver.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"
#include "Platform/CSpinLockGuard.h"

namespace orv {

namespace {

using CDispatchGuard = std::lock_guard<plat::CRecursiveMutex>;

const char* const kProxyEvent = "process-base-data-proxy";

} // namespace

CParamInterfaceClientConnector::~CParamInterfaceClientConnector() {
  CBlockList* list = nullptr;
  {
    plat::CSpinLockGuard guard(pendingLock);
    list = pending;
    pending = nullptr;
  }
  deleteList(list);
}

void CParamInterfaceClientConnector::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_EVENT(info, "process-base-data", CParamInterfaceClientConnector, onProcessBaseData);
}

CError* CParamInterfaceClientConnector::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  listenObject(getFullName(), CString(kProxyEvent), CString("process-base-data"));
  return nullptr;
}

int32_t CParamInterfaceClientConnector::setClient(CParamInterfaceReceiver* newClient) noexcept {
  CDispatchGuard guard(dispatchMutex);
  client = newClient;
  return channel;
}

void CParamInterfaceClientConnector::clearClient() noexcept {
  CDispatchGuard guard(dispatchMutex);
  client = nullptr;
}

CParamInterfaceReceiver* CParamInterfaceClientConnector::getClient() noexcept {
  CDispatchGuard guard(dispatchMutex);
  return client;
}

CError* CParamInterfaceClientConnector::poll() { return nullptr; }

void CParamInterfaceClientConnector::appendPending(CByteArray& block) {
  CByteArray* moved = orvNew<CByteArray>(std::move(block));
  plat::CSpinLockGuard guard(pendingLock);
  if (pending == nullptr)
    pending = orvNew<CBlockList>();
  pending->add(moved);
}

void CParamInterfaceClientConnector::raiseProxy() {
  if (CError* error = sendEvent(CString(kProxyEvent), false))
    logAndRelease(ORV_ERROR(error, getFullName()));
}

void CParamInterfaceClientConnector::deliver(CByteArray& block) {
  appendPending(block);
  raiseProxy();
}

int32_t CParamInterfaceClientConnector::getPendingCount() noexcept {
  plat::CSpinLockGuard guard(pendingLock);
  return pending != nullptr ? pending->count() : 0;
}

void CParamInterfaceClientConnector::deleteList(CBlockList* list) noexcept {
  if (list == nullptr)
    return;
  for (CByteArray* block : *list)
    orvDelete(block);
  orvDelete(list);
}

CError* CParamInterfaceClientConnector::onProcessBaseData() {
  CBlockList* taken = nullptr;
  {
    plat::CSpinLockGuard guard(pendingLock);
    taken = pending;
    pending = nullptr;
  }
  if (taken == nullptr)
    return nullptr;
  CError* error = nullptr;
  {
    CDispatchGuard guard(dispatchMutex);
    if (client == nullptr) {
      error = ORV_ERROR(nullptr, getFullName(),
                        "@orvstr_CParamInterfaceClientConnector_onProcessBaseData_NoClientObject No client object "
                        "defined.");
    } else {
      std::lock_guard<plat::CRecursiveMutex> message(client->getMessageMutex());
      error = runBlocks(*client, *taken);
    }
  }
  deleteList(taken);
  return error;
}

CError* CParamInterfaceClientConnector::runBlocks(CParamInterfaceReceiver& target, const CBlockList& blocks) {
  CParamInterfaceMessageReader& reader = target.getMessageReader();
  CError* error = nullptr;
  for (const CByteArray* block : blocks) {
    reader.point(block->data(), block->length(), 0);
    CString name;
    if ((error = reader.readString(name)) != nullptr) {
      error = ORV_ERROR(error, getFullName());
      break;
    }
    if ((error = target.runMessage(name)) != nullptr) {
      error = ORV_ERROR(error, getFullName());
      break;
    }
  }
  reader.clear();
  return error;
}

} // namespace orv

#include "Audio/CParamInterfaceBaseConnector.h"

#include <mutex>

#include "Audio/CParamInterfaceMessage.h"
#include "Audio/CParamInterfaceMessageReader.h"
#include "Audio/CParamInterfaceReceiver.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CString.h"
#include "Platform/CSpinLockGuard.h"
#include "Platform/CThreadRole.h"

namespace orv {

namespace {

using CDispatchGuard = std::lock_guard<plat::CRecursiveMutex>;

} // namespace

CParamInterfaceBaseConnector::~CParamInterfaceBaseConnector() {
  plat::CSpinLockGuard guard(queueLock);
  queues.clear();
}

void CParamInterfaceBaseConnector::setBase(CParamInterfaceReceiver* newBase) noexcept {
  CDispatchGuard guard(dispatchMutex);
  base = newBase;
}

CParamInterfaceReceiver* CParamInterfaceBaseConnector::getBase() noexcept {
  CDispatchGuard guard(dispatchMutex);
  return base;
}

CError* CParamInterfaceBaseConnector::processClientData(const uint8_t* data, int32_t size) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  CDispatchGuard guard(dispatchMutex);
  if (base == nullptr)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CParamInterfaceBaseConnector_processClientData_NoBaseObject No base object defined.");
  std::lock_guard<plat::CRecursiveMutex> message(base->getMessageMutex());
  CParamInterfaceMessageReader& reader = base->getMessageReader();
  reader.point(data, size, 0);
  CString name;
  CError* error = reader.readString(name);
  if (error != nullptr) {
    error = ORV_ERROR(error, getFullName());
  } else if ((error = base->runMessage(name)) != nullptr) {
    error = ORV_ERROR(error, getFullName());
  }
  reader.clear();
  return error;
}

int32_t CParamInterfaceBaseConnector::pushClientData(int32_t channel, CByteArray& block) {
  if (block.isEmpty())
    return 0;
  auto* node = queues.findOrInsert(channel);
  if (node->value == nullptr)
    node->value = new CParamInterfaceQueue(queueLimit);
  return node->value->push(block, CParamInterfaceMessage::hasName(block, CParamInterfaceMessage::kVizData));
}

bool CParamInterfaceBaseConnector::popClientData(int32_t channel, CByteArray& out) {
  out = CByteArray();
  plat::CSpinLockGuard guard(queueLock);
  auto* node = queues.find(channel);
  return node != nullptr && node->value->pop(out);
}

int32_t CParamInterfaceBaseConnector::peekClientDataSize(int32_t channel) {
  plat::CSpinLockGuard guard(queueLock);
  auto* node = queues.find(channel);
  return node != nullptr ? node->value->peekSize() : 0;
}

void CParamInterfaceBaseConnector::flushClientUpdates(int32_t channel) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  CDispatchGuard guard(dispatchMutex);
  if (base != nullptr)
    base->flushUpdates(channel);
}

int32_t CParamInterfaceBaseConnector::getQueuedCount(int32_t channel) {
  plat::CSpinLockGuard guard(queueLock);
  auto* node = queues.find(channel);
  return node != nullptr ? node->value->count() : 0;
}

int64_t CParamInterfaceBaseConnector::getQueuedBytes(int32_t channel) {
  plat::CSpinLockGuard guard(queueLock);
  auto* node = queues.find(channel);
  return node != nullptr ? node->value->bytes() : 0;
}

int64_t CParamInterfaceBaseConnector::getDroppedCount(int32_t channel) {
  plat::CSpinLockGuard guard(queueLock);
  auto* node = queues.find(channel);
  return node != nullptr ? node->value->droppedCount() : 0;
}

void CParamInterfaceBaseConnector::deleteQueue(int32_t channel) noexcept { queues.remove(channel); }

void CParamInterfaceBaseConnector::logDropped(int32_t channel, int32_t count) const {
  if (count <= 0)
    return;
  CString line("Parameter interface queue full: ");
  line += CString::fromInt(count);
  line += " message(s) dropped for channel ";
  line += CString::fromInt(channel);
  const CString& own = getFullName();
  if (!own.isEmpty()) {
    line += " // ";
    line += own;
  }
  log(line);
}

} // namespace orv

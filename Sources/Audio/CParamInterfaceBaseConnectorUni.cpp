#include "Audio/CParamInterfaceBaseConnectorUni.h"

#include <mutex>

#include "Audio/CParamInterfaceReceiver.h"
#include "Core/CByteArray.h"
#include "Platform/CSpinLockGuard.h"
#include "Platform/CThreadRole.h"

namespace orv {

CParamInterfaceBaseConnectorUni::~CParamInterfaceBaseConnectorUni() {
  plat::CSpinLockGuard guard(queueLock);
  clients.clear();
}

int32_t CParamInterfaceBaseConnectorUni::registerClient(CParamInterfaceClientConnector* client) {
  plat::CSpinLockGuard guard(queueLock);
  const int32_t channel = ++lastChannel;
  clients[channel] = client;
  return channel;
}

void CParamInterfaceBaseConnectorUni::unregisterClient(int32_t channel) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  {
    plat::CSpinLockGuard guard(queueLock);
    clients.remove(channel);
    deleteQueue(channel);
  }
  std::lock_guard<plat::CRecursiveMutex> dispatch(dispatchMutex);
  if (CParamInterfaceReceiver* base = getBase())
    base->endClient(channel);
}

void CParamInterfaceBaseConnectorUni::sendToClient(int32_t channel, CByteArray& block) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  int32_t dropped = 0;
  int32_t droppedOn = channel;
  {
    plat::CSpinLockGuard guard(queueLock);
    if (channel != kAllChannels) {
      if (clients.find(channel) != nullptr)
        dropped = pushClientData(channel, block);
    } else {
      for (auto* node = clients.first(); node != nullptr; node = clients.next(node)) {
        const bool last = clients.next(node) == nullptr;
        CByteArray copy;
        if (!last)
          copy = block;
        const int32_t n = pushClientData(node->key, last ? block : copy);
        if (n > 0) {
          dropped += n;
          droppedOn = node->key;
        }
      }
    }
  }
  block = CByteArray();
  logDropped(droppedOn, dropped);
}

int32_t CParamInterfaceBaseConnectorUni::getClientCount() {
  plat::CSpinLockGuard guard(queueLock);
  return clients.count();
}

bool CParamInterfaceBaseConnectorUni::isRegistered(int32_t channel) {
  plat::CSpinLockGuard guard(queueLock);
  return clients.find(channel) != nullptr;
}

} // namespace orv

#pragma once

#include <cstdint>

#include "Audio/CParamInterfaceQueue.h"
#include "Core/CClassInfo.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Platform/CRecursiveMutex.h"
#include "Platform/CSpinLock.h"

namespace orv {

class CByteArray;
class CError;
class CParamInterfaceReceiver;

// The audio side's end of the parameter-interface transport. Messages from
// an editor run at once, on the sending thread, on the base that registered
// itself here; messages to an editor wait in a bounded queue per client
// channel until the editor's connector polls.
//
// Locks: the dispatch mutex (base pointer, one incoming message at a time)
// comes before the base's message mutex; the queue lock is a spin lock held
// only for queue work and never around other locks. Main thread only: the
// audio thread never builds or queues a message (the base turns its changes
// into flags).
class CParamInterfaceBaseConnector : public CObject {
public:
  // As a destination: every registered channel.
  static constexpr int32_t kAllChannels = -1;

  CParamInterfaceBaseConnector() noexcept = default;
  ~CParamInterfaceBaseConnector() override;

  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // The base calls it with itself from its init and with null from its deinit.
  void setBase(CParamInterfaceReceiver* base) noexcept;
  CParamInterfaceReceiver* getBase() noexcept;

  // Queues one message (moved) for a channel or for every channel.
  virtual void sendToClient(int32_t channel, CByteArray& block) = 0;
  // Runs one message on the base: reads its name and runs the base's event
  // of that name, whose handler reads the fields.
  [[nodiscard]] virtual CError* processClientData(const uint8_t* data, int32_t size);

  // Moves the channel's oldest block into out (emptied first); false when
  // there is none.
  bool popClientData(int32_t channel, CByteArray& out);
  // The length of the channel's oldest block; 0 when none.
  int32_t peekClientDataSize(int32_t channel);
  // The main thread's turn for one editor before it reads its queue: the
  // base turns its listeners' change flags into messages.
  void flushClientUpdates(int32_t channel);

  // Blocks and bytes waiting for a channel, and blocks it lost to the bound.
  int32_t getQueuedCount(int32_t channel);
  int64_t getQueuedBytes(int32_t channel);
  int64_t getDroppedCount(int32_t channel);
  // The bound of queues made from now on (tests).
  void setQueueLimit(int64_t bytes) noexcept { queueLimit = bytes; }

protected:
  // With the queue lock held. An empty block is ignored. Returns the blocks
  // that the bound dropped.
  int32_t pushClientData(int32_t channel, CByteArray& block);
  // With the queue lock held: the channel's queue and every block in it go.
  void deleteQueue(int32_t channel) noexcept;
  // Writes a line for blocks the bound dropped (outside the queue lock).
  void logDropped(int32_t channel, int32_t count) const;

  plat::CSpinLock queueLock;
  CMap<int32_t, CParamInterfaceQueue*, true> queues;
  plat::CRecursiveMutex dispatchMutex;

private:
  CParamInterfaceReceiver* base = nullptr;
  int64_t queueLimit = CParamInterfaceQueue::kDefaultMaxBytes;
};

} // namespace orv

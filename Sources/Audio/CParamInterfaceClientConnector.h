#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "Platform/CRecursiveMutex.h"
#include "Platform/CSpinLock.h"

namespace orv {

class CByteArray;
class CError;
class CParamInterfaceReceiver;

// The editor side's end of the parameter-interface transport. It sends a
// message to the audio side and learns only whether it failed; it takes the
// messages queued for its channel into a pending list and runs them on its
// client, on its own thread, through its event "process-base-data-proxy".
// A failing message ends its batch: the error is logged and the rest of the
// batch is dropped.
//
// Locks: the pending lock (a spin lock) is never held while a message runs;
// the dispatch mutex comes before the client's message mutex.
class CParamInterfaceClientConnector : public CObject {
public:
  using CBlockList = CArray<CByteArray*, 8>;

  CParamInterfaceClientConnector() noexcept = default;
  ~CParamInterfaceClientConnector() override;

  // "process-base-data".
  static void registerEvents(CClassInfo* info);

  // The object model's init, then the connector listens to its own proxy
  // event, so that messages run on its owning thread.
  [[nodiscard]] CError* init() override;

  // The client's init attaches it and learns the channel; its deinit clears it.
  int32_t setClient(CParamInterfaceReceiver* client) noexcept;
  void clearClient() noexcept;
  CParamInterfaceReceiver* getClient() noexcept;
  int32_t getChannel() const noexcept { return channel; }

  // Runs the message on the audio side at once; true when it reported no error.
  virtual bool sendToBase(const CByteArray& block) = 0;
  // Takes the messages queued for the channel and runs them. Here: nothing.
  [[nodiscard]] virtual CError* poll();

  // Appends the block (moved) to the pending list and raises the proxy event.
  void deliver(CByteArray& block);
  // Runs every pending block on the client, in order; the first failure
  // drops the rest of the batch.
  [[nodiscard]] virtual CError* onProcessBaseData();

  int32_t getPendingCount() noexcept;

protected:
  // Under the pending lock; the block is moved.
  void appendPending(CByteArray& block);
  // Sends "process-base-data-proxy"; an error that comes back is logged.
  void raiseProxy();
  // Runs the taken blocks on the client, with both mutexes held.
  [[nodiscard]] CError* runBlocks(CParamInterfaceReceiver& target, const CBlockList& blocks);
  static void deleteList(CBlockList* list) noexcept;

  int32_t channel = 0;

private:
  plat::CRecursiveMutex dispatchMutex;
  CParamInterfaceReceiver* client = nullptr;
  plat::CSpinLock pendingLock;
  CBlockList* pending = nullptr;
};

} // namespace orv

#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Audio/CAudioParam.h"
#include "Core/CAppDataListener.h"
#include "Core/CArray.h"
#include "Core/CClassInfo.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/COwnedPtr.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CUpdateListener.h"
#include "Core/CUpdateNotifier.h"
#include "Platform/CRecursiveMutex.h"
#include "Platform/CSpinLock.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAppData;
class CAudioEnv;
class CAudioExtParamHostBridge;
class CAudioParamBinder;
class CAudioParamChangeList;
struct CAudioParamSubscriber;

// Tag "audio:param-collector": owns every parameter of an instance by full
// name and carries their changes. It offers new parameters to the registries,
// notifies listeners of changes (key: the parameter), queues copies of the
// changes for the audio thread under the environment's spin lock, counts
// nested change batches and holds host reports back until the outermost one
// ends, keeps the parameter-name remaps of the process graph and mirrors
// selected parameters into application data.
class CAudioParamCollector : public CObject, public CUpdateNotifier, public CAudioParam::COwner {
public:
  // Mirrors one parameter into one application-data value. The store's
  // notifier comes before parameter locks (its listeners take them), so a
  // change is saved once the writing thread has left the parameter layer's
  // locks (a deferred task), with the value the parameter has then.
  class CSharedParam : public CUpdateListener {
  public:
    class CDataListener : public CAppDataListener<CSharedParam> {
    public:
      void update(const CUpdateRecord* record) override;
    };

    class CSaveTask : public CAudioParam::CDeferredTask {
    public:
      CSharedParam* owner = nullptr;

    protected:
      void run() override;
    };

    CSharedParam() noexcept { saveTask.owner = this; }
    ~CSharedParam() override;

    // A change of the parameter: saved to the store unless this mirror made it.
    void update(const CUpdateRecord* record) override;
    // Reads the stored value into the parameter; an absent or unparsable
    // value leaves it as it is.
    void loadFromAppData();
    // Writes the parameter's present value to the store (no layer lock held).
    void saveToAppData();

    static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
    static void operator delete(void* p) noexcept {
      if (p)
        COrvMemAllocator::free(p);
    }

    CDataListener dataListener;
    CSaveTask saveTask;
    CAudioParam* param = nullptr;
    CAppData* store = nullptr;
    CString dataName;
    CString defaultText;
  };

  // A host report held back until the outermost batch ends.
  struct CDeferredReport {
    CAudioExtParamHostBridge* target = nullptr;
    int32_t index = 0;
    double value = 0.0;
  };
  using CDeferredList = CArray<CDeferredReport, 2>;

  static constexpr int32_t kSubscriberChunk = 256;

  CAudioParamCollector() noexcept;
  ~CAudioParamCollector() override;

  static CObject* create() { return new CAudioParamCollector(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // Resolves "env" (required) and resets the counters.
  [[nodiscard]] CError* init() override;
  // Works without a data set: tests and tools give the environment directly.
  void setEnv(CAudioEnv* environment) noexcept { env = environment; }
  CAudioEnv* getEnv() const noexcept { return env; }

  // Finds or creates the parameter; a new one is offered to the registries
  // once everything has been bound. Never fails.
  CAudioParam* getParam(const CString& fullName);
  // getParam of the name that the remap map leads to.
  CAudioParam* getParamRemapped(const CString& fullName);
  bool isRemapped(const CString& fullName) const noexcept;
  // Enters a remap; a later one for the same name replaces the earlier. The
  // map must not hold a cycle.
  void addRemap(const CString& fromName, const CString& toName);
  // The name a remap entry leads to directly, or null.
  const CString* findRemap(const CString& fromName) const noexcept;
  int32_t getRemapCount() const noexcept { return remaps.count(); }
  // The parameter of that name when it exists; nothing is created.
  CAudioParam* findParam(const CString& fullName);
  // findParam of the name that the remap map leads to.
  CAudioParam* findParamRemapped(const CString& fullName);
  // The mutex around graph lookups on the audio thread: taken only by
  // try-lock there (a refusal keeps the old graph for the block), so that
  // the remaps and parameters are read while nothing else changes them.
  ORV_REALTIME bool tryLockLookups() noexcept { return mutex.tryLock(); }
  void lockLookups() noexcept { mutex.lock(); }
  ORV_REALTIME void unlockLookups() noexcept { mutex.unlock(); }
  int32_t getParamCount();

  void addRegistry(CAudioParamBinder* registry);
  void removeRegistry(CAudioParamBinder* registry);
  // The registry whose full name equals the text, or null.
  CAudioParamBinder* findRegistry(const CString& fullName);
  // A copy of the registries in offer order (longest prefix first).
  void getRegistries(CArray<CAudioParamBinder*, 8>& out);
  // Binds every parameter once, then runs each registry's post-binding step
  // (outside the mutex: the steps take registry mutexes, which come first).
  void bindAll();
  bool isBound() const noexcept { return bound; }

  // Mirrors the parameter into the store's value of that name. Attaches
  // outside the parameter's lock.
  void addSharedStorage(const CString& fullName, CAppData* store, const CString& dataName);
  int32_t getSharedCount() const noexcept { return shared.count(); }

  // The audio side of one change: written at once (immediate) or queued.
  void notifyParamChange(CAudioParam* param, const CAudioParamChange& change, bool immediate) override;
  // Moves the list's changes to the pending list; list ends empty.
  void queueChanges(CAudioParamChangeList& list);
  // The audio thread's turn: the pending list, or null; the caller applies
  // and then deletes it. Takes only the environment's spin lock.
  ORV_REALTIME CAudioParamChangeList* takePending() noexcept;
  // Frees a list that takePending handed out (pool memory).
  ORV_REALTIME static void releaseList(CAudioParamChangeList* list) noexcept;
  // Writes each change into its parameter's audio copy and flags the
  // subscribers. No lock, no allocation from the system heap.
  ORV_REALTIME void applyChanges(CAudioParamChangeList& list) noexcept;
  // Nodes waiting for the audio thread.
  ORV_REALTIME int32_t getPendingCount() noexcept;
  // The main thread's turn after audio-thread writes: the listeners of
  // every parameter written there are told (CAudioParam::deliverPending),
  // then the host reports that an audio-thread batch end left are run.
  void deliverPending();
  // True while audio-thread writes wait for deliverPending.
  bool hasPendingDeliveries() const noexcept { return pendingDeliveries.load(std::memory_order_acquire); }

  // The chain lock: the lock of every parameter of a filter chain (in place
  // of the parameter's mutex). Recursive. Taken through CAudioParam::CLock.
  void lockChains() noexcept override { chainMutex.lock(); }
  ORV_REALTIME bool tryLockChains() noexcept override { return chainMutex.try_lock(); }
  ORV_REALTIME void unlockChains() noexcept override { chainMutex.unlock(); }

  // Raises the open holds by one; ended by leaveBatch(1).
  void enterHold() noexcept;
  // Called by the parameter lock: one more nested batch level.
  ORV_REALTIME void enterBatch() noexcept override;
  // Ends one level (0 for a parameter lock, 1 for a hold); at the outermost
  // level runs the deferred host reports, in recording order, except on the
  // audio thread, which leaves them to deliverPending.
  ORV_REALTIME void leaveBatch(int32_t holdCount) override;
  void deferNotification(CAudioExtParamHostBridge* target, int32_t index, double value);
  int32_t getHolds() noexcept;
  int32_t getNesting() noexcept;

  // Delivers a parameter change record to the listeners of its parameter.
  void notify(const CAudioParam::CChangeRecord& record) { CUpdateNotifier::notify(&record); }

  // Flags the subscribers of the parameter that the change concerns.
  ORV_REALTIME static void deliverToSubscribers(CAudioParam* param, const CAudioParamChange& change) noexcept;
  // Unused records of the subscriber pool.
  int32_t getFreeSubscriberCount();

private:
  friend class CAudioParam;

  // The parameters' side (CAudioParam::COwner).
  void notifyChange(CAudioParam* param, CAudioParam::CChangeRecord& record) override;
  CAudioParamEnumTarget* findEnumTarget(const CString& fullName) override;
  ORV_REALTIME void markPending() noexcept override { pendingDeliveries.store(true, std::memory_order_release); }
  plat::CSpinLock& getSubscriberLock() noexcept override { return subscriberLock; }
  // Under the subscriber spin lock.
  CAudioParamSubscriber* newSubscriber() override;
  void freeSubscriber(CAudioParamSubscriber* record) noexcept override;
  // Under the mutex.
  void offerParam(const CString& fullName, CAudioParam* param);
  void rebuildRegistries();
  void lockEnv() noexcept;
  void unlockEnv() noexcept;

  bool bound = false;
  CAudioEnv* env = nullptr;
  COwnedPtr<CAudioParamChangeList> pending;
  // Whether pending holds a list: set under the environment lock, read
  // first without it.
  std::atomic<bool> hasPending{false};
  plat::CRecursiveMutex mutex;
  CMap<CString, CAudioParam> params;
  CMap<int32_t, CArray<CAudioParamBinder*, 4>> registryMap;
  CArray<CAudioParamBinder*, 8> registries;
  plat::CSpinLock subscriberLock;
  CArray<CAudioParamSubscriber*, 4> subscriberChunks;
  CAudioParamSubscriber* freeSubscribers = nullptr;
  COwnedPtr<CDeferredList> deferred;
  int32_t holds = 0;
  int32_t nesting = 0;
  plat::CSpinLock batchLock;
  CMap<CString, CString> remaps;
  CPtrArray<CSharedParam> shared;
  std::recursive_mutex chainMutex;
  std::atomic<bool> pendingDeliveries{false};
  // Stands in for the environment's lock when there is none.
  plat::CSpinLock ownEnvLock;
};

} // namespace orv

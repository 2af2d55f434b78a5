#pragma once

#include <atomic>
#include <cstdint>

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamStorage.h"
#include "Core/CArray.h"
#include "Core/CCheckedObject.h"
#include "Core/CString.h"
#include "Core/CUpdateRecord.h"
#include "Platform/CRecursiveMutex.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioParamData;
class CAudioParamEnumTarget;
class CAudioParamInfo;
class CAudioParamRegistry;
class CByteArray;
class CError;
class CObject;
class CStringArray;
namespace plat {
class CSpinLock;
}
struct CAudioParamSubscriber;

// One parameter of one instance: its information, current values, own
// defaults, the copy the audio thread reads, the filters fed by it, the
// audio-side subscribers and its lock. Every change passes through setValues.
// Parameters live in the collector's name map, which creates them on first
// request, never moves them and destroys them with itself. The parameter
// reaches its collector, its enumerating registry, its filters and undo
// records through narrow interfaces: COwner and CDownstream below,
// CAudioParamEnumTarget and CAudioParamUndoCapture beside it.
//
// Writers take a lock argument: null takes the parameter lock for the call,
// a lock object means the caller holds the locks already.
class CAudioParam : public CCheckedObject {
public:
  // Lock order of the parameter layer, outermost first: a registry's mutex,
  // the undo mutex, a registry's parameter-map mutex, parameter locks (a
  // selector's before its enumerated registry's map mutex and parameters; a
  // filter's in list order, under the chain lock), the collector's notifier
  // mutex, the collector's mutex, a registry's pending-bindings mutex, a
  // parameter's registry-list mutex, spin locks. Work that needs a lock from
  // before all of these (an application-data store's notifier, whose
  // listeners lock parameters) or a registry's mutex from inside a change
  // notification goes through a CDeferredTask.

  // Work that runs outside every lock of the layer: post() runs it at once
  // on a thread that holds none (no parameter lock, no CLayerMutex), else
  // when that thread releases the last one. Posting a queued task again
  // changes nothing; tasks posted while tasks run wait for them to end.
  class CDeferredTask {
  public:
    CDeferredTask() noexcept = default;
    // Leaves this thread's queue. A task queued on another thread must not
    // be destroyed.
    virtual ~CDeferredTask();
    CDeferredTask(const CDeferredTask&) = delete;
    CDeferredTask& operator=(const CDeferredTask&) = delete;

    void post();
    bool isQueued() const noexcept { return queued.load(std::memory_order_acquire); }

  protected:
    virtual void run() = 0;

  private:
    friend class CAudioParam;
    CDeferredTask* next = nullptr;
    std::atomic<bool> queued{false};
  };

  // A recursive mutex of the layer (a registry's, its parameter map's, the
  // undo history's): while a thread holds one, its deferred tasks wait.
  class CLayerMutex {
  public:
    CLayerMutex() noexcept = default;
    CLayerMutex(const CLayerMutex&) = delete;
    CLayerMutex& operator=(const CLayerMutex&) = delete;

    void lock() noexcept;
    // Runs the thread's deferred tasks when it was the last layer lock.
    void unlock();

  private:
    plat::CRecursiveMutex mutex;
  };

  // How many layer locks (parameter locks that took their mutex, layer
  // mutexes) the calling thread holds.
  static int32_t getLayerDepth() noexcept;

  // The parameter lock: the collector's batch count plus the parameter's
  // recursive mutex. A lock built from another one borrows it: nothing is
  // taken and nothing released.
  class CLock {
  public:
    CLock() noexcept = default;
    CLock(CAudioParam* param, CLock* borrowed) noexcept;
    ~CLock() { unlock(); }
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

    // What the constructor does, for a lock made empty.
    void acquire(CAudioParam* param, CLock* borrowed) noexcept;
    // For the audio thread: takes the lock only when no other thread holds
    // it (the collector's chain lock for a parameter of a filter chain, else
    // the parameter's mutex); false, and nothing taken, otherwise. Never
    // waits.
    ORV_REALTIME bool tryAcquire(CAudioParam* param) noexcept;
    // Releases the mutex (and the chain lock), then ends the batch level
    // (which may run deferred host reports, never on the audio thread);
    // only for a lock that took the locks itself. Idempotent.
    ORV_REALTIME void unlock() noexcept;
    bool isBorrowed() const noexcept { return outer != nullptr; }

    CAudioParam* param = nullptr;
    // The lock object that took the locks; null when this one did.
    CLock* outer = nullptr;
    // This lock holds the collector's chain lock in place of the mutex.
    bool chained = false;
  };

  // The notification record of a change: origin is the change's source (the
  // parameter for whole-parameter loads), key the parameter. Listeners read
  // the parameter through lock, which is held.
  struct CChangeRecord : CUpdateRecord {
    const CAudioParamChange* change = nullptr;
    CLock* lock = nullptr;
    const CAudioParamChangeContext* context = nullptr;
  };

  // What a parameter needs of the collector that owns it: the batch count
  // and the chain lock of its lock, the audio side and the listeners of its
  // changes, the registry that enumerates it and the subscriber pool.
  // Declared here, so that the parameter does not depend on the collector;
  // only the parameter calls it.
  class COwner {
  protected:
    ~COwner() = default;

  private:
    friend class CAudioParam;

    // One more nested batch level (every parameter lock).
    ORV_REALTIME virtual void enterBatch() noexcept = 0;
    // Ends one level (0 for a parameter lock); at the outermost level runs
    // the deferred host reports.
    virtual void leaveBatch(int32_t holdCount) = 0;
    // The chain lock that the parameters of filter chains share.
    virtual void lockChains() noexcept = 0;
    ORV_REALTIME virtual bool tryLockChains() noexcept = 0;
    ORV_REALTIME virtual void unlockChains() noexcept = 0;
    // A parameter written on the audio thread waits for deliverPending.
    ORV_REALTIME virtual void markPending() noexcept = 0;
    // The audio side of one change: written at once (immediate) or queued.
    virtual void notifyParamChange(CAudioParam* param, const CAudioParamChange& change, bool immediate) = 0;
    // Delivers a change record to the listeners of the parameter; sets the
    // record's key.
    virtual void notifyChange(CAudioParam* param, CChangeRecord& record) = 0;
    // The registry of that full name, when it enumerates parameters.
    virtual CAudioParamEnumTarget* findEnumTarget(const CString& fullName) = 0;
    // The subscriber pool and the spin lock that guards the subscriptions.
    virtual plat::CSpinLock& getSubscriberLock() noexcept = 0;
    virtual CAudioParamSubscriber* newSubscriber() = 0;
    virtual void freeSubscriber(CAudioParamSubscriber* record) noexcept = 0;
  };

  // What a parameter feeds: a filter told of every write of the parameter.
  // Declared here, so that the parameter does not depend on the filters.
  class CDownstream {
  public:
    // A source was written; lock is the writer's lock of that source.
    virtual void onSourceChange(CLock& lock, const CAudioParamChange& change,
                                const CAudioParamChangeContext& context) = 0;

  protected:
    ~CDownstream() = default;
  };

  CAudioParam() noexcept;
  ~CAudioParam();
  CAudioParam(const CAudioParam&) = delete;
  CAudioParam& operator=(const CAudioParam&) = delete;

  // Set once by the collector that creates the parameter; name is the text of
  // the collector's map key and must outlive the parameter.
  void attach(COwner* owner, const CString* fullName) noexcept;

  // The write path: gap filling, undo capture, the audio side (deferred list,
  // immediate copy or queue), the enumerated registry, listeners, filters.
  // On the audio thread only under a lock from CLock::tryAcquire and with
  // context.fromAudio; it then allocates nothing while the groups already
  // hold the elements written.
  ORV_REALTIME void setValues(const CAudioParamChange& change, CLock* lock, const CAudioParamChangeContext& context);
  // Numeric parameters: group becomes the one element value.
  void setValue(int32_t group, void* source, CLock* lock, double value);
  void setString(int32_t group, int32_t element, const CString& text, void* source, CLock* lock,
                 const CAudioParamChangeContext& context);
  // Takes over the array's bytes.
  void setRaw(int32_t group, int32_t element, CByteArray& bytes, void* source, CLock* lock,
              const CAudioParamChangeContext& context);
  // The text of a string parameter's element (the defaults row's where the
  // group lacks it), else empty. Takes no lock: the caller holds it.
  const CString& getString(int32_t group, int32_t element) const noexcept;

  // Writes default values: group -1 for every group, element -1 for the
  // whole group; firstDefault takes element 0 of group 0 of the defaults.
  void setDefaults(int32_t group, int32_t element, CLock* lock, const CAudioParamChangeContext& context,
                   bool firstDefault);
  // Writes what a missing or empty stored state stands for (group -1, one
  // group or the whole storage; element -1 or one element).
  void loadValues(int32_t group, int32_t element, bool truncate, CLock* lock,
                  const CAudioParamChangeContext& context);

  // The parameter blob: the information's full name, then the values'
  // storage record of one group or all (-1). Write errors are logged.
  void saveValues(CByteArray& out, CLock* lock, int32_t group);
  // Reads a parameter blob into the values (through the write path) or, with
  // defaults set, into the defaults storage without notifying anyone.
  [[nodiscard]] CError* load(const CByteArray& blob, CLock* lock, bool defaults, const CAudioParamChangeContext& context,
               int32_t group, int32_t element, bool truncate);
  [[nodiscard]] CError* load(const void* blob, int32_t size, CLock* lock, bool defaults,
               const CAudioParamChangeContext& context, int32_t group, int32_t element, bool truncate);

  // Binds an information (owned by its definition); an equal one changes
  // nothing, another resets values and defaults to its defaults.
  void setInfo(CAudioParamInfo* newInfo, CLock* lock, const CAudioParamChangeContext& context);
  // Binds the information of the first remap pair (from[i], to[i]) that
  // maps the name onto a parameter definition of the shared tree. True when
  // the parameter has information afterwards.
  bool resolveInfo(const CStringArray& from, const CStringArray& to, CLock* lock,
                   const CAudioParamChangeContext& context);

  // Attaches a filter and replays the parameter's state into it. The lock
  // is the caller's (the filter's own lock of this parameter).
  void addFilter(CDownstream* filter, CLock& lock);
  // Detaches a filter (the filters' destructors); unknown ones are ignored.
  void removeFilter(CDownstream* filter, CLock& lock) noexcept;

  // Main thread: tells the listeners and the enumerating registry of the
  // writes made on the audio thread since the last call (one change per
  // group, with the values current now, from the last audio-side source).
  // Nothing when there were none. The caller holds the lock.
  void deliverPending(CLock& lock);
  bool isPending() const noexcept { return pendingDelivery.load(std::memory_order_acquire); }

  // An audio-side subscription; *out receives the audio copy. The mask word
  // starts with the subscribed groups that exist.
  CAudioParamSubscriber* subscribe(const CAudioParamStorage** out, uint8_t* dirty, uint32_t* mask, int32_t group,
                                   int32_t element);
  void unsubscribe(CAudioParamSubscriber* record) noexcept;
  // The mask a subscription starts with.
  static uint32_t subscriberMask(const CAudioParamStorage& audioCopy, int32_t group) noexcept;

  // Adds a registry that names presets after this parameter (once).
  void addNamingRegistry(CAudioParamRegistry* registry);
  void removeNamingRegistry(CAudioParamRegistry* registry) noexcept;
  // A copy of the registries, taken under their mutex.
  void getNamingRegistries(CArray<CAudioParamRegistry*, 4>& out) const;

  const CString& getName() const noexcept { return *name; }
  CAudioParamInfo* getInfo() const noexcept { return info; }
  COwner* getCollector() const noexcept { return collector; }
  CAudioParamStorage& getValues() noexcept { return values; }
  const CAudioParamStorage& getValues() const noexcept { return values; }
  CAudioParamStorage& getDefaults() noexcept { return defaults; }
  CAudioParamStorage& getAudioCopy() noexcept { return audioCopy; }
  CAudioParamEnumTarget* getEnumRegistry() const noexcept { return enumRegistry; }
  int32_t getFilterCount() const noexcept { return filters.count(); }
  CDownstream* getFilter(int32_t i) const noexcept { return filters[i]; }
  // A parameter of a filter chain: its lock is the collector's chain lock,
  // which all such parameters share, so no two threads ever hold locks of
  // one chain against each other's order. Set while filters are created,
  // before other threads write.
  void setChained() noexcept { chained.store(true, std::memory_order_release); }
  bool isChained() const noexcept { return chained.load(std::memory_order_acquire); }
  CAudioParamSubscriber* getFirstSubscriber() const noexcept { return firstSubscriber; }

  // How resolveInfo reads the information of an object of the shared tree
  // (null: not a parameter definition); null restores the parameter
  // definitions' own.
  static void setDefinitionInfoLookup(CAudioParamInfo* (*lookup)(CObject* definition)) noexcept;

private:
  friend class CAudioParamCollector;

  // setString and setRaw: one item of table, id, as the element.
  void setItem(int32_t group, int32_t element, const double& id, CAudioParamData& table, int32_t dataType,
               void* source, CLock* lock, const CAudioParamChangeContext& context);

  // The calling thread's layer-lock count; leaving the last runs its tasks.
  static void enterLayer() noexcept;
  static void leaveLayer();

  // deliver on the audio thread: the audio copy, a mark for the main
  // thread, the filters.
  ORV_REALTIME void deliverFromAudio(const CAudioParamChange& change, CLock& lock,
                                     const CAudioParamChangeContext& context);
  // Steps from the audio side on, for a change already in the values.
  ORV_REALTIME void deliver(const CAudioParamChange& change, CLock& lock, const CAudioParamChangeContext& context,
               const void* origin, bool withRegistry);
  // The first change of a gap-filled write: the run from the group's end.
  void setValuesFilled(const CAudioParamChange& change, int32_t cur, CLock& lock,
                       const CAudioParamChangeContext& context);
  bool isCaptured() const noexcept;
  // A change of elements of the values' format and items, from raw doubles.
  CAudioParamChange makeChange(int32_t group, int32_t start, int32_t count, bool truncate, const double* data,
                               const CAudioParamStorage& from) noexcept;
  void logUnexpected(const char* text, int32_t element, int32_t expected, bool withParam) const;
  [[nodiscard]] CError* loadLocked(const void* blob, int32_t size, CLock& lock, bool defaults,
                     const CAudioParamChangeContext& context, int32_t group, int32_t element, bool truncate);

  plat::CRecursiveMutex mutex;
  COwner* collector = nullptr;
  CAudioParamInfo* info = nullptr;
  const CString* name;
  CAudioParamStorage values;
  CAudioParamStorage defaults;
  CArray<CDownstream*, 4> filters;
  CAudioParamSubscriber* firstSubscriber = nullptr;
  CAudioParamSubscriber* lastSubscriber = nullptr;
  CAudioParamStorage audioCopy;
  CAudioParamEnumTarget* enumRegistry = nullptr;
  mutable plat::CRecursiveMutex registryMutex;
  CArray<CAudioParamRegistry*, 4> registries;
  std::atomic<bool> chained{false};
  // Audio-thread writes whose listeners wait for the main thread.
  std::atomic<bool> pendingDelivery{false};
  std::atomic<void*> pendingSource{nullptr};
};

} // namespace orv

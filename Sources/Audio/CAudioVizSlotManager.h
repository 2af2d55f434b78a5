#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CCheckedObject.h"
#include "Core/CMap.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"
#include "Platform/CRecursiveMutex.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioVizData;
class CError;
class CInputStream;
class COutputStream;

// The 48 export slots that every instance of the process shares. An
// instance that holds a slot posts its visualisation records there; the
// editors of other instances listen to its sources and take the records
// with their own "viz-data". Each slot also lists the names instances
// publish for it (the first one is shown); generation grows whenever what
// an editor would see may have changed.
//
// Locks: the manager's lock (names, generation), and per slot the data lock
// (holder, records and their reference counts) and the listen lock
// (pending listener changes). No operation holds two at once. On the audio
// thread every lock is only tried: a refused operation does nothing (a
// refused post drops its record) and says so.
//
// Every operation refuses slot indexes outside 0 to 47, and slots that are
// not this manager's.
class CAudioVizSlotManager : public CCheckedObject {
public:
  static constexpr int32_t kSlotCount = 48;
  // Posted records older than this (holder's audio time) expire.
  static constexpr double kExpirySeconds = 0.75;

  struct CPostedRecord : public COrvMemAllocator {
    double postTime = 0.0;
    CAudioVizData* record = nullptr;
    CArray<int32_t, 16> readers;
    int32_t expectedReaders = 0;
    CPostedRecord* next = nullptr;
    CPostedRecord* prev = nullptr;
  };
  struct CRecordList {
    CPostedRecord* first = nullptr;
    CPostedRecord* last = nullptr;
  };
  struct CNameEntry {
    int32_t instanceId = -1;
    CString text;
  };
  using CListenerMap = CMap<CString, int32_t>;
  using CRecordMap = CMap<CString, CRecordList>;
  using CRecordArray = CArray<CAudioVizData*, 16>;
  using CNameMap = CMap<int32_t, CString>;

  class CSlot {
  public:
    CSlot() noexcept = default;
    ~CSlot();
    CSlot(const CSlot&) = delete;
    CSlot& operator=(const CSlot&) = delete;

    plat::CRecursiveMutex dataLock;
    plat::CRecursiveMutex listenLock;
    CListenerMap* pendingListeners = nullptr;
    // The holders' counts so far; only the holder's audio thread uses them.
    CListenerMap listeners;
    int32_t owner = -1;
    CArray<CNameEntry, 8> names;
    // Both maps come from the pool, as the audio thread makes and drops
    // them.
    CRecordMap* records = nullptr;
  };

  CAudioVizSlotManager() noexcept = default;
  ~CAudioVizSlotManager();
  CAudioVizSlotManager(const CAudioVizSlotManager&) = delete;
  CAudioVizSlotManager& operator=(const CAudioVizSlotManager&) = delete;

  static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      COrvMemAllocator::free(p);
  }

  // The process-wide manager: the first user makes it, the last one's
  // release destroys it. Not for the audio thread.
  static CAudioVizSlotManager* acquireShared();
  static void releaseShared() noexcept;
  static CAudioVizSlotManager* getShared() noexcept;
  // The next instance id (0, 1, ...).
  int32_t joinInstance() noexcept;

  // The slot, or null outside 0..47.
  CSlot* getSlot(int32_t index) noexcept;

  // The slot when it was free (it is then the instance's), else null.
  ORV_REALTIME CSlot* acquireSlot(int32_t index, int32_t instanceId);
  // The holder frees the slot: its records go and its names entry. False
  // when the id did not hold it or the lock was refused.
  ORV_REALTIME bool releaseSlot(int32_t index, int32_t instanceId);
  // Appends a record (the slot takes the caller's reference). False, and
  // the record released, when refused.
  ORV_REALTIME bool postRecord(CSlot* slot, const CString& source, CAudioVizData* record, int32_t expectedReaders,
                               double postTime);
  // Releases records posted before now - 0.75 s; false when refused.
  ORV_REALTIME bool expireRecords(CSlot* slot, double now);
  void addSlotListener(int32_t index, const CString& source);
  void removeSlotListener(int32_t index, const CString& source);
  // The pending changes (the caller owns the map and frees it with
  // freeListenerChanges), or null when there are none or the lock was
  // refused.
  ORV_REALTIME CListenerMap* takeListenerChanges(CSlot* slot);
  // Pool memory: never delete.
  ORV_REALTIME static void freeListenerChanges(CListenerMap* changes) noexcept;
  // The caller holds the slot's data lock.
  ORV_REALTIME void dropSourceRecords(CSlot* slot, const CString& source);
  ORV_REALTIME bool dropAllRecords(CSlot* slot);
  // Records of the source the reader has not taken, newest first, each held
  // once more for the reader; the last expected reader unlinks a record.
  void takeNewRecords(CSlot* slot, const CString& source, int32_t readerId, CRecordArray& out);
  // Releases records that takeNewRecords handed out.
  void releaseRecords(CSlot* slot, CRecordArray& records);

  // Makes the instance's names entries match the map.
  void publishSlotNames(const CNameMap& texts, int32_t instanceId);
  // The "export-slot-names" payload: int32 n, then n × (int32 slot, str text).
  [[nodiscard]] CError* writeSlotNames(COutputStream& out);
  // Reads that payload; slots outside 0..47, repeated or out of order, a
  // negative count or more entries than the bytes left are errors; out
  // changes only on success.
  [[nodiscard]] static CError* readSlotNames(CInputStream& in, CNameMap& out) noexcept;

  int32_t getGeneration();
  // The generation; false, and out unchanged, when the lock was refused.
  ORV_REALTIME bool tryGetGeneration(int32_t& out) noexcept;
  int32_t getPostedCount(CSlot* slot, const CString& source);

private:
  bool owns(const CSlot* slot) const noexcept;
  // Adds delta to the source's pending listener count; a count of 0 goes.
  void changeSlotListener(int32_t index, const CString& source, int32_t delta);
  static void releasePosted(CPostedRecord* posted) noexcept;
  // Releases every posted record of the map and frees it.
  static void deleteRecords(CRecordMap* records) noexcept;
  static void unlink(CRecordList& list, CPostedRecord* posted) noexcept;
  // Under the lock: removes the instance's entry; true when the shown text changed.
  static bool removeName(CSlot& slot, int32_t instanceId);

  plat::CRecursiveMutex lock;
  int32_t generation = 0;
  CSlot slots[kSlotCount];
  int32_t instanceCounter = 0;
};

} // namespace orv

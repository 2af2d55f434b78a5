#include "Audio/CAudioVizSlotManager.h"

#include <mutex>

#include "Audio/CAudioVizData.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Platform/CThreadRole.h"

namespace orv {

namespace {

// Blocks, except on the audio thread, where it only tries.
class CSlotGuard {
public:
  explicit CSlotGuard(plat::CRecursiveMutex& m) noexcept : mutex(m) {
    if (plat::CThreadRole::isAudioThread()) {
      held = mutex.tryLock();
    } else {
      mutex.lock();
      held = true;
    }
  }
  ~CSlotGuard() {
    if (held)
      mutex.unlock();
  }
  CSlotGuard(const CSlotGuard&) = delete;
  CSlotGuard& operator=(const CSlotGuard&) = delete;

  plat::CRecursiveMutex& mutex;
  bool held = false;
};

using CLockGuard = std::lock_guard<plat::CRecursiveMutex>;

plat::CRecursiveMutex& sharedMutex() noexcept {
  static plat::CRecursiveMutex mutex;
  return mutex;
}

CAudioVizSlotManager* sShared = nullptr;
int32_t sUsers = 0;

int32_t findName(const CArray<CAudioVizSlotManager::CNameEntry, 8>& names, int32_t instanceId) noexcept {
  for (int32_t i = 0; i < names.count(); ++i)
    if (names[i].instanceId == instanceId)
      return i;
  return -1;
}

} // namespace

CAudioVizSlotManager::CSlot::~CSlot() {
  deleteRecords(records);
  freeListenerChanges(pendingListeners);
}

CAudioVizSlotManager::~CAudioVizSlotManager() = default;

// --- the shared manager

CAudioVizSlotManager* CAudioVizSlotManager::acquireShared() {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  CLockGuard guard(sharedMutex());
  if (sShared == nullptr)
    sShared = new CAudioVizSlotManager();
  ++sUsers;
  return sShared;
}

void CAudioVizSlotManager::releaseShared() noexcept {
  CLockGuard guard(sharedMutex());
  if (sUsers <= 0 || --sUsers > 0)
    return;
  delete sShared;
  sShared = nullptr;
}

CAudioVizSlotManager* CAudioVizSlotManager::getShared() noexcept {
  CLockGuard guard(sharedMutex());
  return sShared;
}

int32_t CAudioVizSlotManager::joinInstance() noexcept {
  CLockGuard guard(sharedMutex());
  return instanceCounter++;
}

// --- slots

CAudioVizSlotManager::CSlot* CAudioVizSlotManager::getSlot(int32_t index) noexcept {
  return index >= 0 && index < kSlotCount ? &slots[index] : nullptr;
}

bool CAudioVizSlotManager::owns(const CSlot* slot) const noexcept {
  for (const CSlot& s : slots)
    if (&s == slot)
      return true;
  return false;
}

void CAudioVizSlotManager::releasePosted(CPostedRecord* posted) noexcept {
  CAudioVizData::release(posted->record);
  delete posted;
}

void CAudioVizSlotManager::deleteRecords(CRecordMap* records) noexcept {
  if (records == nullptr)
    return;
  for (auto& node : *records) {
    for (CPostedRecord* p = node.value.first; p != nullptr;) {
      CPostedRecord* next = p->next;
      releasePosted(p);
      p = next;
    }
  }
  orvDelete(records);
}

void CAudioVizSlotManager::freeListenerChanges(CListenerMap* changes) noexcept { orvDelete(changes); }

void CAudioVizSlotManager::unlink(CRecordList& list, CPostedRecord* posted) noexcept {
  (posted->prev != nullptr ? posted->prev->next : list.first) = posted->next;
  (posted->next != nullptr ? posted->next->prev : list.last) = posted->prev;
  posted->next = nullptr;
  posted->prev = nullptr;
}

CAudioVizSlotManager::CSlot* CAudioVizSlotManager::acquireSlot(int32_t index, int32_t instanceId) {
  CSlot* slot = getSlot(index);
  if (slot == nullptr)
    return nullptr;
  CSlotGuard guard(slot->dataLock);
  if (!guard.held || slot->owner != -1)
    return nullptr;
  slot->owner = instanceId;
  return slot;
}

bool CAudioVizSlotManager::releaseSlot(int32_t index, int32_t instanceId) {
  CSlot* slot = getSlot(index);
  if (slot == nullptr)
    return false;
  {
    CSlotGuard guard(slot->dataLock);
    if (!guard.held || slot->owner != instanceId || instanceId == -1)
      return false;
    slot->owner = -1;
    // Records are released while the data lock is held.
    deleteRecords(slot->records);
    slot->records = nullptr;
  }
  CSlotGuard guard(lock);
  if (guard.held && removeName(*slot, instanceId))
    ++generation;
  return true;
}

bool CAudioVizSlotManager::postRecord(CSlot* slot, const CString& source, CAudioVizData* record,
                                      int32_t expectedReaders, double postTime) {
  if (record == nullptr)
    return false;
  if (!owns(slot)) {
    CAudioVizData::release(record);
    return false;
  }
  CSlotGuard guard(slot->dataLock);
  if (!guard.held) {
    CAudioVizData::release(record);
    return false;
  }
  if (slot->records == nullptr)
    slot->records = orvNew<CRecordMap>();
  CRecordList& list = (*slot->records)[source];
  auto* posted = new CPostedRecord();
  posted->postTime = postTime;
  posted->record = record;
  posted->expectedReaders = expectedReaders;
  posted->prev = list.last;
  (list.last != nullptr ? list.last->next : list.first) = posted;
  list.last = posted;
  return true;
}

bool CAudioVizSlotManager::expireRecords(CSlot* slot, double now) {
  if (!owns(slot))
    return false;
  CSlotGuard guard(slot->dataLock);
  if (!guard.held)
    return false;
  if (slot->records == nullptr)
    return true;
  for (auto& node : *slot->records) {
    CRecordList& list = node.value;
    while (list.first != nullptr && list.first->postTime < now - kExpirySeconds) {
      CPostedRecord* old = list.first;
      unlink(list, old);
      releasePosted(old);
    }
  }
  return true;
}

void CAudioVizSlotManager::addSlotListener(int32_t index, const CString& source) {
  changeSlotListener(index, source, 1);
}

void CAudioVizSlotManager::removeSlotListener(int32_t index, const CString& source) {
  changeSlotListener(index, source, -1);
}

void CAudioVizSlotManager::changeSlotListener(int32_t index, const CString& source, int32_t delta) {
  CSlot* slot = getSlot(index);
  if (slot == nullptr)
    return;
  CSlotGuard guard(slot->listenLock);
  if (!guard.held)
    return;
  if (slot->pendingListeners == nullptr)
    slot->pendingListeners = orvNew<CListenerMap>();
  auto* node = slot->pendingListeners->findOrInsert(source);
  node->value += delta;
  if (node->value == 0)
    slot->pendingListeners->erase(node);
}

CAudioVizSlotManager::CListenerMap* CAudioVizSlotManager::takeListenerChanges(CSlot* slot) {
  if (!owns(slot))
    return nullptr;
  CSlotGuard guard(slot->listenLock);
  if (!guard.held)
    return nullptr;
  CListenerMap* taken = slot->pendingListeners;
  slot->pendingListeners = nullptr;
  return taken;
}

void CAudioVizSlotManager::dropSourceRecords(CSlot* slot, const CString& source) {
  if (!owns(slot) || slot->records == nullptr)
    return;
  auto* node = slot->records->find(source);
  if (node == nullptr)
    return;
  for (CPostedRecord* p = node->value.first; p != nullptr;) {
    CPostedRecord* next = p->next;
    releasePosted(p);
    p = next;
  }
  slot->records->erase(node);
}

bool CAudioVizSlotManager::dropAllRecords(CSlot* slot) {
  if (!owns(slot))
    return false;
  CSlotGuard guard(slot->dataLock);
  if (!guard.held)
    return false;
  deleteRecords(slot->records);
  slot->records = nullptr;
  return true;
}

void CAudioVizSlotManager::takeNewRecords(CSlot* slot, const CString& source, int32_t readerId, CRecordArray& out) {
  out.clear();
  if (!owns(slot))
    return;
  CSlotGuard guard(slot->dataLock);
  if (!guard.held || slot->records == nullptr)
    return;
  auto* node = slot->records->find(source);
  if (node == nullptr)
    return;
  CRecordList& list = node->value;
  CArray<CPostedRecord*, 16> done;
  for (CPostedRecord* p = list.last; p != nullptr;) {
    CPostedRecord* older = p->prev;
    if (p->readers.indexOf(readerId) >= 0)
      break;
    p->record->addRef();
    out.add(p->record);
    if (p->readers.count() + 1 < p->expectedReaders) {
      p->readers.add(readerId);
    } else {
      unlink(list, p);
      done.add(p);
    }
    p = older;
  }
  for (CPostedRecord* p : done)
    releasePosted(p);
}

void CAudioVizSlotManager::releaseRecords(CSlot* slot, CRecordArray& records) {
  if (owns(slot)) {
    CLockGuard guard(slot->dataLock);
    for (CAudioVizData* r : records)
      CAudioVizData::release(r);
  }
  records.clear();
}

int32_t CAudioVizSlotManager::getPostedCount(CSlot* slot, const CString& source) {
  if (!owns(slot))
    return 0;
  CLockGuard guard(slot->dataLock);
  auto* node = slot->records != nullptr ? slot->records->find(source) : nullptr;
  int32_t n = 0;
  for (CPostedRecord* p = node != nullptr ? node->value.first : nullptr; p != nullptr; p = p->next)
    ++n;
  return n;
}

// --- names

bool CAudioVizSlotManager::removeName(CSlot& slot, int32_t instanceId) {
  const int32_t i = findName(slot.names, instanceId);
  if (i < 0)
    return false;
  slot.names.removeAt(i);
  return i == 0 || slot.names.isEmpty();
}

void CAudioVizSlotManager::publishSlotNames(const CNameMap& texts, int32_t instanceId) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  CLockGuard guard(lock);
  bool changed = false;
  for (int32_t s = 0; s < kSlotCount; ++s) {
    if (!slots[s].names.isEmpty() && texts.find(s) == nullptr)
      changed = removeName(slots[s], instanceId) || changed;
  }
  for (const auto& node : texts) {
    CSlot* slot = getSlot(node.key);
    if (slot == nullptr)
      continue;
    const int32_t i = findName(slot->names, instanceId);
    if (i >= 0) {
      if (slot->names[i].text != node.value) {
        slot->names[i].text = node.value;
        changed = changed || i == 0;
      }
      continue;
    }
    changed = changed || slot->names.isEmpty();
    CNameEntry entry;
    entry.instanceId = instanceId;
    entry.text = node.value;
    slot->names.add(entry);
  }
  if (changed)
    ++generation;
}

CError* CAudioVizSlotManager::writeSlotNames(COutputStream& out) {
  CLockGuard guard(lock);
  int32_t n = 0;
  for (const CSlot& s : slots)
    n += s.names.isEmpty() ? 0 : 1;
  if (CError* error = out.write(&n, 4))
    return ORV_ERROR(error);
  for (int32_t s = 0; s < kSlotCount; ++s) {
    if (slots[s].names.isEmpty())
      continue;
    CError* error = out.write(&s, 4);
    if (error == nullptr)
      error = out.writeString(slots[s].names[0].text);
    if (error != nullptr)
      return ORV_ERROR(error);
  }
  return nullptr;
}

CError* CAudioVizSlotManager::readSlotNames(CInputStream& in, CNameMap& out) noexcept {
  int32_t n = 0;
  if (CError* error = in.read(&n, 4))
    return ORV_ERROR(error);
  const int64_t left = CInputStream::bytesLeft(in);
  if (n < 0 || n > kSlotCount || (left >= 0 && int64_t(n) * 8 > left))
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioVizSlotManager_readSlotNames_BadCount Export slot count %1 is invalid.",
                     CString::fromInt(n));
  CNameMap read;
  int32_t previous = -1;
  for (int32_t i = 0; i < n; ++i) {
    int32_t slot = 0;
    CString text;
    if (CError* error = in.read(&slot, 4))
      return ORV_ERROR(error);
    if (slot <= previous || slot >= kSlotCount)
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CAudioVizSlotManager_readSlotNames_BadSlot Export slot %1 is invalid.",
                       CString::fromInt(slot));
    if (CError* error = in.readString(text))
      return ORV_ERROR(error);
    read[slot] = text;
    previous = slot;
  }
  out = static_cast<CNameMap&&>(read);
  return nullptr;
}

int32_t CAudioVizSlotManager::getGeneration() {
  CLockGuard guard(lock);
  return generation;
}

bool CAudioVizSlotManager::tryGetGeneration(int32_t& out) noexcept {
  CSlotGuard guard(lock);
  if (!guard.held)
    return false;
  out = generation;
  return true;
}

} // namespace orv

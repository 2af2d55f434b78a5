#include "Audio/CAudioVizCollector.h"

#include <cmath>
#include <mutex>

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioVizData.h"
#include "Audio/CAudioVizDataFactory.h"
#include "Audio/CAudioVizDataPayload.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/COutputStream.h"
#include "Platform/CSpinLockGuard.h"

namespace orv {

namespace {

using CMutexGuard = std::lock_guard<plat::CRecursiveMutex>;

// Records released outside the queue lock, a handful at a time.
constexpr int32_t kDropBatch = 64;

bool inGroups(int32_t group) noexcept { return group >= 0 && group < CAudioVizCollector::kGroupCount; }

// Element 0 of group g; a group without values reads the default, a
// parameter without values 0. The caller holds the parameter's lock.
double valueOf(const CAudioParam* p, int32_t g) noexcept {
  if (p == nullptr || p->getInfo() == nullptr)
    return 0.0;
  const CAudioParamStorage& s = p->getValues();
  if (g < s.getGroupCount() && s.getElementCount(g) > 0)
    return s.getGroup(g)[0];
  const double* d = s.getDefaultElement(0);
  return d != nullptr ? *d : 0.0;
}

// The caller holds the parameter's lock.
CString textOf(const CAudioParam* p, int32_t group, int32_t element) {
  if (p == nullptr || p->getInfo() == nullptr)
    return CString();
  return p->getString(group, element);
}

} // namespace

// --- listeners

void CAudioVizCollector::CExportSlotParamListener::update(const CUpdateRecord*) {
  if (collector == nullptr || collector->env == nullptr)
    return;
  {
    plat::CSpinLockGuard guard(collector->env->getSpinLock());
    collector->slotSettingsChanged = true;
  }
  collector->readNameParam(kNameSlot);
  collector->publishNames();
}

void CAudioVizCollector::CNameParamListener::update(const CUpdateRecord*) {
  if (collector == nullptr)
    return;
  collector->readNameParam(which);
  collector->publishNames();
}

// --- set-up

CAudioVizCollector::CAudioVizCollector() noexcept {
  for (int32_t g = 0; g < kGroupCount; ++g) {
    slotIndex[g] = -1;
    nameSlots[g] = -1;
  }
}

CAudioVizCollector::~CAudioVizCollector() {
  retire();
  detachListeners();
  releaseSlots();
  orvDelete(pendingClients);
  pendingClients = nullptr;
  orvDelete(pendingSlotClients);
  pendingSlotClients = nullptr;
  for (int32_t i = 0; i < sourceCount; ++i) {
    dropQueue(sourceList[i]);
    delete sourceList[i];
    sourceList[i] = nullptr;
  }
  sourceCount = 0;
  sources.clear();
}

CError* CAudioVizCollector::init() {
  if (CError* err = CObject::init())
    return ORV_ERROR(err, getFullName());
  if (CError* err = findObjectChecked(enableDef, CString("shared::audio.param-enable-viz")))
    return ORV_ERROR(err, getFullName());
  if (CError* err = findObjectByAttr(env, CString("env"), true))
    return ORV_ERROR(err, getFullName());
  if (CError* err = findObjectByAttr(paramCollector, CString("param-collector"), true))
    return ORV_ERROR(err, getFullName());
  const CString slotParamName = getAttrString("export-slot-param");
  if (slotParamName.isEmpty() || slotManager != nullptr)
    return nullptr;
  slotManager = CAudioVizSlotManager::acquireShared();
  instanceId = slotManager->joinInstance();
  namesGeneration = -1;
  waitGeneration = -1;
  detachListeners();
  exportSlotParam = paramCollector->getParam(slotParamName);
  exportSlotListener.collector = this;
  exportSlotListener.setNotifier(paramCollector, exportSlotParam);
  const CString opt1 = getAttrString("export-opt-param1");
  const CString opt2 = getAttrString("export-opt-param2");
  nameParams[kNameSlot] = exportSlotParam;
  nameParams[kNameGroups] = paramCollector->getParam(CString("plugin.modMain.io-params.group-names"));
  nameParams[kNameInstance] = paramCollector->getParam(CString("plugin.modMain.instance-name"));
  nameParams[kNameTrack] = paramCollector->getParam(CString("plugin.modMain.host-track-name"));
  nameParams[kNameOpt1] = opt1.isEmpty() ? nullptr : paramCollector->getParam(opt1);
  nameParams[kNameOpt2] = opt2.isEmpty() ? nullptr : paramCollector->getParam(opt2);
  for (int32_t i = 0; i < kNameParamCount; ++i) {
    CNameParamListener& listener = nameListeners[i];
    listener.collector = this;
    listener.which = kNameGroups + i;
    if (nameParams[listener.which] != nullptr)
      listener.setNotifier(paramCollector, nameParams[listener.which]);
  }
  updateExportSlotName();
  return nullptr;
}

void CAudioVizCollector::detachListeners() {
  exportSlotListener.setNotifier(nullptr);
  for (CNameParamListener& l : nameListeners)
    l.setNotifier(nullptr);
}

void CAudioVizCollector::releaseSlots() {
  if (slotManager == nullptr)
    return;
  for (int32_t g = 0; g < kGroupCount; ++g) {
    if (heldSlot[g] != nullptr && slotManager->releaseSlot(slotIndex[g], instanceId))
      heldSlot[g] = nullptr;
    releasing[g] = false;
  }
  heldSlotCount = 0;
  // Names published for slots this instance never held go too.
  slotManager->publishSlotNames(CAudioVizSlotManager::CNameMap(), instanceId);
  CAudioVizSlotManager::releaseShared();
  slotManager = nullptr;
}

void CAudioVizCollector::deinit() {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  detachListeners();
  releaseSlots();
  CObject::deinit();
}

// --- sources

CAudioVizCollector::CSourceEntry* CAudioVizCollector::findSource(const CString& name) noexcept {
  plat::CSpinLockGuard guard(sourcesLock);
  auto* node = sources.find(name);
  return node != nullptr ? node->value : nullptr;
}

CAudioVizCollector::CSourceEntry* CAudioVizCollector::sourceAt(int32_t index) noexcept {
  plat::CSpinLockGuard guard(sourcesLock);
  return index >= 0 && index < sourceCount ? sourceList[index] : nullptr;
}

CAudioVizCollector::CSourceEntry* CAudioVizCollector::registerName(const CString& name) {
  if (CSourceEntry* found = findSource(name))
    return found;
  // Making one takes the parameter collector's mutex: main thread only.
  if (plat::CThreadRole::isAudioThread() || getSourceCount() >= kMaxSources)
    return nullptr;
  // Larger than a pooled block; made once per source on the main thread.
  auto* entry = new CSourceEntry();
  entry->owner = this;
  entry->name = name;
  if (paramCollector != nullptr) {
    CAudioParam* p = paramCollector->getParam(name + "-enable");
    CAudioParam::CLock lock(p, nullptr);
    if (p->getInfo() == nullptr && enableDef != nullptr)
      p->setInfo(const_cast<CAudioParamInfo*>(&enableDef->getInfo()), &lock, CAudioParamChangeContext());
    entry->enableParam = p;
  }
  CSourceEntry* kept = nullptr;
  {
    plat::CSpinLockGuard guard(sourcesLock);
    CSourceEntry*& slot = sources[name];
    if (slot == nullptr && sourceCount < kMaxSources) {
      slot = entry;
      sourceList[sourceCount++] = entry;
    }
    kept = slot;
  }
  if (kept != entry)
    delete entry;
  return kept;
}

int32_t CAudioVizCollector::getSourceCount() {
  plat::CSpinLockGuard guard(sourcesLock);
  return sourceCount;
}

int32_t CAudioVizCollector::getQueuedCount(CSourceEntry* source) {
  if (source == nullptr)
    return 0;
  plat::CSpinLockGuard guard(queueLock);
  return source->queued;
}

// --- listeners of own sources

void CAudioVizCollector::addClient(CSourceEntry* source) { changeClient(source, 1); }

void CAudioVizCollector::removeClient(CSourceEntry* source) { changeClient(source, -1); }

void CAudioVizCollector::changeClient(CSourceEntry* source, int32_t delta) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  if (source == nullptr || env == nullptr)
    return;
  // Copy on write: the longer list is made outside the spin lock, and the
  // swap under it allocates nothing.
  for (;;) {
    int32_t need = 1;
    {
      plat::CSpinLockGuard guard(env->getSpinLock());
      if (pendingClients != nullptr) {
        for (CClientDelta& d : *pendingClients) {
          if (d.source == source) {
            d.delta += delta;
            return;
          }
        }
        need += pendingClients->count();
      }
    }
    CClientList* fresh = orvNew<CClientList>();
    fresh->setCapacity(need);
    CClientList* old = nullptr;
    {
      plat::CSpinLockGuard guard(env->getSpinLock());
      const int32_t have = pendingClients != nullptr ? pendingClients->count() : 0;
      if (have + 1 <= fresh->capacity()) {
        if (pendingClients != nullptr)
          for (const CClientDelta& d : *pendingClients)
            fresh->add(d);
        fresh->add(CClientDelta{source, delta});
        old = pendingClients;
        pendingClients = fresh;
        fresh = nullptr;
      }
    }
    orvDelete(old);
    if (fresh == nullptr)
      return;
    // The list grew meanwhile: try again.
    orvDelete(fresh);
  }
}

CAudioVizCollector::CClientList* CAudioVizCollector::takePendingClients() noexcept {
  CClientList* list = pendingClients;
  pendingClients = nullptr;
  return list;
}

bool CAudioVizCollector::takeSlotSettingsChanged() noexcept {
  if (slotManager == nullptr)
    return false;
  const bool changed = slotSettingsChanged;
  slotSettingsChanged = false;
  return changed;
}

// --- listeners of exported sources

bool CAudioVizCollector::addSlotClient(int32_t slot, const CString& name) { return changeSlotClient(slot, name, 1); }

bool CAudioVizCollector::removeSlotClient(int32_t slot, const CString& name) {
  return changeSlotClient(slot, name, -1);
}

bool CAudioVizCollector::changeSlotClient(int32_t slot, const CString& name, int32_t delta) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  if (slot < 0 || slot >= CAudioVizSlotManager::kSlotCount)
    return false;
  if (slotManager != nullptr) {
    if (delta > 0)
      slotManager->addSlotListener(slot, name);
    else
      slotManager->removeSlotListener(slot, name);
  }
  // Both sides of this list run on the main thread.
  plat::CSpinLockGuard guard(slotClientLock);
  if (pendingSlotClients == nullptr)
    pendingSlotClients = orvNew<CSlotClientMap>();
  CArray<CSlotCount, 4>& pairs = pendingSlotClients->findOrInsert(name)->value;
  for (CSlotCount& p : pairs) {
    if (p.slot == slot) {
      p.count += delta;
      return true;
    }
  }
  pairs.add(CSlotCount{slot, delta});
  return true;
}

void CAudioVizCollector::foldSlotClients() {
  CSlotClientMap* pending = nullptr;
  {
    plat::CSpinLockGuard guard(slotClientLock);
    pending = pendingSlotClients;
    pendingSlotClients = nullptr;
  }
  if (pending == nullptr)
    return;
  for (const auto& node : *pending) {
    auto* kept = slotClients.findOrInsert(node.key);
    CArray<CSlotCount, 4>& counts = kept->value;
    for (const CSlotCount& change : node.value) {
      if (change.count == 0)
        continue;
      int32_t i = 0;
      while (i < counts.count() && counts[i].slot != change.slot)
        ++i;
      if (i < counts.count()) {
        counts[i].count += change.count;
        if (counts[i].count <= 0)
          counts.removeAt(i);
      } else if (change.count > 0) {
        counts.add(change);
      }
    }
    if (counts.isEmpty())
      slotClients.erase(kept);
  }
  orvDelete(pending);
}

// --- the audio thread's turn

void CAudioVizCollector::collect(CClientList* pending, bool settingsChanged) noexcept {
  ++collectCount;
  retryEnables();
  if (slotManager != nullptr) {
    int32_t generation = 0;
    if (waitingForSlot && slotManager->tryGetGeneration(generation)) {
      if (generation != waitGeneration)
        settingsChanged = true;
      waitGeneration = generation;
    }
    if (settingsChanged || syncAgain)
      syncExportSlots();
    if (heldSlotCount > 0)
      for (int32_t g = 0; g < kGroupCount; ++g)
        if (heldSlot[g] != nullptr && !releasing[g])
          keepHeldSlot(g);
  }
  if (pending == nullptr)
    return;
  for (const CClientDelta& d : *pending)
    applyListenDelta(d.source, d.delta, -1);
  // Pool memory: goes back to the instance's front.
  orvDelete(pending);
}

void CAudioVizCollector::keepHeldSlot(int32_t g) noexcept {
  CAudioVizSlotManager::CSlot* slot = heldSlot[g];
  // Refused locks only postpone: records expire at a later block.
  (void)slotManager->expireRecords(slot, env->time);
  CAudioVizSlotManager::CListenerMap* changes = slotManager->takeListenerChanges(slot);
  if (changes == nullptr)
    return;
  for (const auto& node : *changes) {
    auto* kept = slot->listeners.findOrInsert(node.key);
    kept->value += node.value;
    if (kept->value == 0)
      slot->listeners.erase(kept);
  }
  // In name order (the map's).
  for (const auto& node : *changes) {
    CSourceEntry* source = findSource(node.key);
    if (source == nullptr)
      continue;
    applyListenDelta(source, node.value, g);
    if (source->exportListenerCount == 0 && slot->dataLock.tryLock()) {
      slotManager->dropSourceRecords(slot, source->name);
      slot->dataLock.unlock();
    }
  }
  CAudioVizSlotManager::freeListenerChanges(changes);
}

void CAudioVizCollector::applySlotListeners(int32_t g, int32_t sign) noexcept {
  for (const auto& node : heldSlot[g]->listeners)
    if (CSourceEntry* source = findSource(node.key))
      applyListenDelta(source, sign * node.value, g);
}

bool CAudioVizCollector::readDesiredSlots(int32_t* desired) noexcept {
  for (int32_t g = 0; g < kGroupCount; ++g)
    desired[g] = -1;
  if (exportSlotParam == nullptr)
    return true;
  CAudioParam::CLock lock;
  if (plat::CThreadRole::isAudioThread()) {
    if (!lock.tryAcquire(exportSlotParam))
      return false;
  } else {
    lock.acquire(exportSlotParam, nullptr);
  }
  for (int32_t g = 0; g < kGroupCount; ++g)
    desired[g] = slotOfValue(valueOf(exportSlotParam, g));
  return true;
}

int32_t CAudioVizCollector::slotOfValue(double value) noexcept {
  const int32_t r = CAttrValue::roundToInt(value);
  return r >= 1 && r <= CAudioVizSlotManager::kSlotCount ? r - 1 : -1;
}

void CAudioVizCollector::syncExportSlots() noexcept {
  int32_t desired[kGroupCount];
  if (!readDesiredSlots(desired)) {
    syncAgain = true;
    return;
  }
  syncAgain = false;
  waitingForSlot = false;
  for (int32_t g = 0; g < kGroupCount; ++g) {
    if (desired[g] == slotIndex[g] && ((heldSlot[g] != nullptr && !releasing[g]) || desired[g] == -1))
      continue;
    if (heldSlot[g] != nullptr) {
      if (!releasing[g]) {
        --heldSlotCount;
        // Read while the slot is still ours: the next holder takes them over.
        applySlotListeners(g, -1);
        releasing[g] = true;
      }
      if (!slotManager->releaseSlot(slotIndex[g], instanceId)) {
        syncAgain = true;
        continue;
      }
      heldSlot[g] = nullptr;
      releasing[g] = false;
    }
    slotIndex[g] = desired[g];
    if (desired[g] == -1)
      continue;
    CAudioVizSlotManager::CSlot* slot = slotManager->acquireSlot(desired[g], instanceId);
    if (slot == nullptr) {
      waitingForSlot = true;
      continue;
    }
    heldSlot[g] = slot;
    ++heldSlotCount;
    applySlotListeners(g, 1);
  }
}

void CAudioVizCollector::applyListenDelta(CSourceEntry* source, int32_t delta, int32_t group) noexcept {
  if (source == nullptr || delta == 0)
    return;
  const int32_t old = source->listenerCount;
  const bool on = delta > 0 && old == 0;
  const bool off = old == -delta;
  source->listenerCount = old + delta < 0 ? 0 : old + delta;
  if (inGroups(group)) {
    source->exportListenerCount += delta;
    source->groupExportCount[group] += delta;
    if (source->exportListenerCount < 0)
      source->exportListenerCount = 0;
    if (source->groupExportCount[group] < 0)
      source->groupExportCount[group] = 0;
  }
  if (!on && !off)
    return;
  if (source->listenerCount == 0)
    dropQueue(source);
  source->enableValue = on ? 1.0 : 0.0;
  if (!writeEnable(source) && !source->enableDirty && enableRetryCount < kMaxEnableRetries) {
    source->enableDirty = true;
    enableRetries[enableRetryCount++] = source;
  }
}

bool CAudioVizCollector::writeEnable(CSourceEntry* source) noexcept {
  CAudioParam* p = source->enableParam;
  if (p == nullptr)
    return true;
  CAudioParam::CLock lock;
  if (!lock.tryAcquire(p))
    return false;
  if (p->getInfo() == nullptr)
    return true;
  double value = source->enableValue;
  CAudioParamChange c;
  c.group = 0;
  c.count = 1;
  c.source = this;
  c.setFormat(p->getValues().getFormat());
  c.values = &value;
  c.items = &p->getValues().items;
  CAudioParamChangeContext context;
  context.fromAudio = true;
  p->setValues(c, &lock, context);
  return true;
}

void CAudioVizCollector::retryEnables() noexcept {
  int32_t kept = 0;
  for (int32_t i = 0; i < enableRetryCount; ++i) {
    CSourceEntry* source = enableRetries[i];
    if (writeEnable(source))
      source->enableDirty = false;
    else
      enableRetries[kept++] = source;
  }
  enableRetryCount = kept;
}

// --- records

void CAudioVizCollector::submitData(CSourceEntry* source, CAudioVizData* record) noexcept {
  if (record == nullptr)
    return;
  if (source == nullptr) {
    CAudioVizData::release(record);
    return;
  }
  const bool own = source->listenerCount != source->exportListenerCount;
  const int32_t g = record->group;
  if (slotManager != nullptr && inGroups(g) && source->groupExportCount[g] > 0 && heldSlot[g] != nullptr &&
      !releasing[g]) {
    CAudioVizData* exported = own ? CAudioVizDataFactory::clone(*record) : record;
    if (exported != nullptr) {
      exported->slot = slotIndex[g];
      exported->time = 0.0;
      // A refused post releases the record.
      (void)slotManager->postRecord(heldSlot[g], source->name, exported, source->groupExportCount[g], env->time);
    }
    if (!own)
      return;
  } else if (!own) {
    CAudioVizData::release(record);
    return;
  }
  record->slot = -1;
  CAudioVizData* oldest = nullptr;
  {
    plat::CSpinLockGuard guard(queueLock);
    if (source->queued >= kMaxQueued) {
      oldest = source->ring[source->head];
      source->head = (source->head + 1) % kMaxQueued;
      --source->queued;
    }
    source->ring[(source->head + source->queued) % kMaxQueued] = record;
    ++source->queued;
  }
  if (oldest != nullptr)
    CAudioVizData::release(oldest);
}

void CAudioVizCollector::dropQueue(CSourceEntry* source) noexcept {
  for (;;) {
    CAudioVizData* batch[kDropBatch];
    int32_t n = 0;
    {
      plat::CSpinLockGuard guard(queueLock);
      while (n < kDropBatch && source->queued > 0) {
        batch[n++] = source->ring[source->head];
        source->head = (source->head + 1) % kMaxQueued;
        --source->queued;
      }
      if (source->queued == 0)
        source->head = 0;
    }
    for (int32_t i = 0; i < n; ++i)
      CAudioVizData::release(batch[i]);
    if (n < kDropBatch)
      return;
  }
}

void CAudioVizCollector::clear() noexcept {
  for (int32_t i = 0;; ++i) {
    CSourceEntry* source = sourceAt(i);
    if (source == nullptr)
      break;
    dropQueue(source);
  }
  if (slotManager == nullptr)
    return;
  for (CAudioVizSlotManager::CSlot* slot : heldSlot)
    if (slot != nullptr)
      (void)slotManager->dropAllRecords(slot);
}

// --- the editor's requests

CError* CAudioVizCollector::writeVizData(COutputStream& out, double rate) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  double vizTime = 0.0;
  if (env != nullptr) {
    plat::CSpinLockGuard guard(env->getSpinLock());
    vizTime = env->blockEndTime;
    if (std::isfinite(rate) && rate >= 1.0)
      env->requestedVizRate = rate;
  }
  CMutexGuard exportGuard(exportMutex);
  CError* error = CAudioVizDataPayload::writeHead(out, vizTime);
  // Every queue is emptied, written or not.
  for (int32_t i = 0;; ++i) {
    CSourceEntry* source = sourceAt(i);
    if (source == nullptr)
      break;
    taken.clear();
    taken.setCapacity(kMaxQueued);
    {
      plat::CSpinLockGuard guard(queueLock);
      for (int32_t k = 0; k < source->queued; ++k)
        taken.add(source->ring[(source->head + k) % kMaxQueued]);
      source->queued = 0;
      source->head = 0;
    }
    if (error == nullptr && !taken.isEmpty()) {
      error = CAudioVizDataPayload::writeGroupHead(out, taken.count(), source->name);
      for (int32_t k = 0; error == nullptr && k < taken.count(); ++k)
        error = taken[k]->writeEnvelope(out);
    }
    for (CAudioVizData* record : taken)
      CAudioVizData::release(record);
    taken.clear();
  }
  if (error != nullptr)
    return ORV_ERROR(error, getFullName());
  bool namesChanged = false;
  if (slotManager != nullptr) {
    const int32_t generation = slotManager->getGeneration();
    namesChanged = generation != namesGeneration;
    namesGeneration = generation;
    foldSlotClients();
    writeExported(out);
  }
  if (CError* end = CAudioVizDataPayload::writeEnd(out))
    return ORV_ERROR(end, getFullName());
  if (namesChanged)
    notify(nullptr);
  return nullptr;
}

void CAudioVizCollector::writeExported(COutputStream& out) {
  CAudioVizSlotManager::CRecordArray records;
  for (const auto& node : slotClients) {
    bool failed = false;
    for (const CSlotCount& pair : node.value) {
      CAudioVizSlotManager::CSlot* slot = slotManager->getSlot(pair.slot);
      if (slot == nullptr)
        continue;
      slotManager->takeNewRecords(slot, node.key, instanceId, records);
      for (int32_t k = 0; !failed && k < records.count(); ++k) {
        CError* error = CAudioVizDataPayload::writeGroupHead(out, 1, node.key);
        if (error == nullptr)
          error = records[k]->writeEnvelope(out);
        if (error != nullptr) {
          // This name's records end here; the payload goes on.
          CError::release(error);
          failed = true;
        }
      }
      slotManager->releaseRecords(slot, records);
      if (failed)
        break;
    }
  }
}

void CAudioVizCollector::takeRecords(CSourceEntry* source, CArray<CAudioVizData*, 8>& out) {
  out.clear();
  if (source == nullptr)
    return;
  out.setCapacity(kMaxQueued);
  plat::CSpinLockGuard guard(queueLock);
  for (int32_t k = 0; k < source->queued; ++k)
    out.add(source->ring[(source->head + k) % kMaxQueued]);
  source->queued = 0;
  source->head = 0;
}

CError* CAudioVizCollector::writeExportSlotNames(COutputStream& out) {
  if (slotManager == nullptr) {
    const int32_t none = 0;
    if (CError* error = out.write(&none, 4))
      return ORV_ERROR(error, getFullName());
    return nullptr;
  }
  if (CError* error = slotManager->writeSlotNames(out))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

void CAudioVizCollector::updateExportSlotName() {
  if (slotManager == nullptr)
    return;
  for (int32_t which = kNameSlot; which <= kNameOpt2; ++which) {
    CAudioParam::CLock lock(nameParams[which], nullptr);
    readNameParam(which);
  }
  publishNames();
}

void CAudioVizCollector::readNameParam(int32_t which) noexcept {
  CAudioParam* p = which >= kNameSlot && which <= kNameOpt2 ? nameParams[which] : nullptr;
  switch (which) {
  case kNameSlot:
    for (int32_t g = 0; g < kGroupCount; ++g)
      nameSlots[g] = slotOfValue(valueOf(p, g));
    break;
  case kNameOpt1:
  case kNameOpt2:
    for (int32_t g = 0; g < kGroupCount; ++g)
      nameOptions[which - kNameOpt1][g] = CAttrValue::roundToInt(valueOf(p, g));
    break;
  case kNameInstance:
    instanceName = textOf(p, 0, 0);
    break;
  case kNameTrack:
    trackName = textOf(p, 0, 0);
    break;
  case kNameGroups:
    for (int32_t g = 0; g < kGroupCount; ++g)
      groupNames[g] = textOf(p, 0, g);
    break;
  default:
    break;
  }
}

void CAudioVizCollector::publishNames() {
  if (slotManager == nullptr)
    return;
  CString display = instanceName;
  if (display.isEmpty()) {
    display = trackName;
    display.replaceAll("`", "'");
  }
  CAudioVizSlotManager::CNameMap texts;
  for (int32_t g = 0; g < kGroupCount; ++g) {
    if (nameSlots[g] < 0)
      continue;
    CString text = CString::fromInt(nameSlots[g] + 1);
    text += ": ";
    text += display;
    text += " (";
    text += groupNames[g];
    text += ")`opt1=";
    text += CString::fromInt(nameOptions[0][g]);
    text += "`opt2=";
    text += CString::fromInt(nameOptions[1][g]);
    texts[nameSlots[g]] = text;
  }
  slotManager->publishSlotNames(texts, instanceId);
}

int32_t CAudioVizCollector::getSlotIndex(int32_t group) const noexcept {
  return inGroups(group) ? slotIndex[group] : -1;
}

bool CAudioVizCollector::holdsSlot(int32_t group) const noexcept {
  return inGroups(group) && heldSlot[group] != nullptr && !releasing[group];
}

} // namespace orv

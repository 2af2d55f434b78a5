#include "Audio/CAudioParamCollector.h"

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioExtParamHostBridge.h"
#include "Audio/CAudioParamBinder.h"
#include "Audio/CAudioParamChangeList.h"
#include "Audio/CAudioParamChangeNode.h"
#include "Audio/CAudioParamEnumTarget.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamSubscriber.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CAppData.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Platform/CSpinLockGuard.h"
#include "Platform/CThreadRole.h"

namespace orv {

CAudioParamCollector::CAudioParamCollector() noexcept = default;

CAudioParamCollector::~CAudioParamCollector() {
  shared.clear();
  remaps.clear();
  deferred.reset();
  for (CAudioParamSubscriber* chunk : subscriberChunks)
    COrvMemAllocator::free(chunk);
  subscriberChunks.clear();
  freeSubscribers = nullptr;
  registries.clear();
  registryMap.clear();
  params.clear();
  pending.reset();
  hasPending.store(false, std::memory_order_relaxed);
  retire();
}

CError* CAudioParamCollector::init() {
  if (CError* err = CObject::init())
    return ORV_ERROR(err, getFullName());
  CAudioEnv* found = nullptr;
  if (CError* err = findObjectByAttr(found, "env", true))
    return ORV_ERROR(err, getFullName());
  env = found;
  bound = false;
  plat::CSpinLockGuard guard(batchLock);
  holds = 0;
  nesting = 0;
  return nullptr;
}

// --- parameters by name

CAudioParam* CAudioParamCollector::getParam(const CString& fullName) {
  mutex.lock();
  auto* node = params.findOrInsert(fullName);
  CAudioParam* param = &node->value;
  if (param->getCollector() == nullptr) {
    param->attach(this, &node->key);
    if (bound)
      offerParam(node->key, param);
  }
  mutex.unlock();
  return param;
}

CAudioParam* CAudioParamCollector::findParam(const CString& fullName) {
  mutex.lock();
  auto* node = params.find(fullName);
  CAudioParam* param = node != nullptr ? &node->value : nullptr;
  mutex.unlock();
  return param;
}

int32_t CAudioParamCollector::getParamCount() {
  mutex.lock();
  const int32_t n = params.count();
  mutex.unlock();
  return n;
}

CAudioParam* CAudioParamCollector::getParamRemapped(const CString& fullName) {
  CString name(fullName);
  // A cycle would never end: follow at most as many entries as there are.
  int32_t steps = remaps.count();
  for (auto* node = remaps.find(name); node != nullptr && steps > 0; node = remaps.find(name), --steps)
    name = node->value;
  return getParam(name);
}

CAudioParam* CAudioParamCollector::findParamRemapped(const CString& fullName) {
  mutex.lock();
  CString name(fullName);
  int32_t steps = remaps.count();
  for (auto* node = remaps.find(name); node != nullptr && steps > 0; node = remaps.find(name), --steps)
    name = node->value;
  auto* node = params.find(name);
  CAudioParam* param = node != nullptr ? &node->value : nullptr;
  mutex.unlock();
  return param;
}

bool CAudioParamCollector::isRemapped(const CString& fullName) const noexcept {
  const auto* node = remaps.find(fullName);
  return node != nullptr && node->value != fullName;
}

void CAudioParamCollector::addRemap(const CString& fromName, const CString& toName) {
  mutex.lock();
  remaps[fromName] = toName;
  mutex.unlock();
}

const CString* CAudioParamCollector::findRemap(const CString& fromName) const noexcept {
  const auto* node = remaps.find(fromName);
  return node != nullptr ? &node->value : nullptr;
}

// --- registries

void CAudioParamCollector::offerParam(const CString& fullName, CAudioParam* param) {
  for (CAudioParamBinder* r : registries)
    if (r->getIsEnumerated() && r->bindParam(fullName, param))
      return;
  for (CAudioParamBinder* r : registries)
    if (!r->getIsEnumerated())
      r->bindParam(fullName, param);
}

void CAudioParamCollector::notifyChange(CAudioParam* param, CAudioParam::CChangeRecord& record) {
  record.key = getKey(param);
  notify(record);
}

CAudioParamEnumTarget* CAudioParamCollector::findEnumTarget(const CString& fullName) {
  return dynamic_cast<CAudioParamEnumTarget*>(findObject(fullName));
}

void CAudioParamCollector::rebuildRegistries() {
  registries.clear();
  for (auto* node = registryMap.last(); node != nullptr; node = decltype(registryMap)::prev(node))
    for (CAudioParamBinder* r : node->value)
      registries.add(r);
}

void CAudioParamCollector::addRegistry(CAudioParamBinder* registry) {
  if (registry == nullptr)
    return;
  mutex.lock();
  registryMap[registry->getHierarchyPrefix().length()].add(registry);
  rebuildRegistries();
  mutex.unlock();
}

void CAudioParamCollector::removeRegistry(CAudioParamBinder* registry) {
  if (registry == nullptr)
    return;
  mutex.lock();
  if (auto* node = registryMap.find(registry->getHierarchyPrefix().length())) {
    for (int32_t i = 0; i < node->value.count(); ++i)
      if (node->value[i] == registry) {
        node->value.removeAt(i);
        break;
      }
    rebuildRegistries();
  }
  mutex.unlock();
}

CAudioParamBinder* CAudioParamCollector::findRegistry(const CString& fullName) {
  CAudioParamBinder* found = nullptr;
  mutex.lock();
  for (CAudioParamBinder* r : registries)
    if (r->getRegistryName() == fullName) {
      found = r;
      break;
    }
  mutex.unlock();
  return found;
}

void CAudioParamCollector::getRegistries(CArray<CAudioParamBinder*, 8>& out) {
  mutex.lock();
  out = registries;
  mutex.unlock();
}

void CAudioParamCollector::bindAll() {
  ORV_ASSERT_MAIN_THREAD();
  CArray<CAudioParamBinder*, 8> steps;
  mutex.lock();
  if (!bound) {
    bound = true;
    for (auto* node = params.first(); node != nullptr; node = decltype(params)::next(node))
      offerParam(node->key, &node->value);
    steps = registries;
  }
  mutex.unlock();
  for (CAudioParamBinder* r : steps)
    r->initInstanceName();
}

// --- the audio side

void CAudioParamCollector::lockEnv() noexcept {
  (env != nullptr ? env->getSpinLock() : ownEnvLock).lock();
}

void CAudioParamCollector::unlockEnv() noexcept {
  (env != nullptr ? env->getSpinLock() : ownEnvLock).unlock();
}

void CAudioParamCollector::notifyParamChange(CAudioParam* param, const CAudioParamChange& change, bool immediate) {
  if (param == nullptr)
    return;
  if (immediate) {
    param->audioCopy.assign(change);
    deliverToSubscribers(param, change);
    return;
  }
  CAudioParamChangeNode* node = new CAudioParamChangeNode(param, change);
  COwnedPtr<CAudioParamChangeList> fresh;
  for (;;) {
    lockEnv();
    if (pending == nullptr) {
      if (fresh == nullptr) {
        // Nothing is allocated under the spin lock.
        unlockEnv();
        fresh = makeOwned<CAudioParamChangeList>();
        continue;
      }
      pending = std::move(fresh);
      hasPending.store(true, std::memory_order_release);
    }
    if ((env == nullptr || !env->isActive()) && pending->tryMerge(param, change)) {
      unlockEnv();
      break;
    }
    pending->append(node);
    node = nullptr;
    unlockEnv();
    break;
  }
  delete node;
}

void CAudioParamCollector::queueChanges(CAudioParamChangeList& list) {
  if (list.isEmpty())
    return;
  COwnedPtr<CAudioParamChangeList> fresh = makeOwned<CAudioParamChangeList>();
  lockEnv();
  if (pending != nullptr) {
    if (env != nullptr && env->isActive())
      pending->splice(list);
    else
      pending->mergeList(list);
  } else {
    pending = std::move(fresh);
    pending->splice(list);
    hasPending.store(true, std::memory_order_release);
  }
  unlockEnv();
}

CAudioParamChangeList* CAudioParamCollector::takePending() noexcept {
  // Nothing waits: no lock.
  if (!hasPending.load(std::memory_order_acquire))
    return nullptr;
  lockEnv();
  CAudioParamChangeList* taken = pending.release();
  hasPending.store(false, std::memory_order_relaxed);
  unlockEnv();
  return taken;
}

void CAudioParamCollector::releaseList(CAudioParamChangeList* list) noexcept { deleteOwned(list); }

void CAudioParamCollector::applyChanges(CAudioParamChangeList& list) noexcept {
  for (CAudioParamChangeNode* node = list.head; node != nullptr; node = node->next) {
    node->param->audioCopy.assign(node->change);
    deliverToSubscribers(node->param, node->change);
  }
}

int32_t CAudioParamCollector::getPendingCount() noexcept {
  int32_t n = 0;
  lockEnv();
  if (pending != nullptr)
    for (const CAudioParamChangeNode* node = pending->head; node != nullptr; node = node->next)
      ++n;
  unlockEnv();
  return n;
}

void CAudioParamCollector::deliverToSubscribers(CAudioParam* param, const CAudioParamChange& c) noexcept {
  const bool whole = c.group == CAudioParamChange::kWholeStorage;
  const uint32_t bits = whole ? ~uint32_t(0) : uint32_t(1) << (uint32_t(c.group) & 31u);
  for (CAudioParamSubscriber* s = param->firstSubscriber; s != nullptr; s = s->next) {
    if (!whole) {
      const bool groupMatches = s->group == c.group || s->group == -1 || (c.isSingleGroup && c.group == 0);
      if (!groupMatches)
        continue;
      const bool elementMatches = s->element == -1 || (c.isSingleElement && c.start == 0) ||
                                  (s->element >= c.start && (c.truncate || s->element - c.start < c.count));
      if (!elementMatches)
        continue;
    }
    if (s->dirty != nullptr)
      *s->dirty = 1;
    // Accumulates until the reader clears it: one pass may change several groups.
    if (s->mask != nullptr)
      *s->mask |= bits;
  }
}

CAudioParamSubscriber* CAudioParamCollector::newSubscriber() {
  if (freeSubscribers == nullptr) {
    auto* chunk = static_cast<CAudioParamSubscriber*>(
        COrvMemAllocator::allocate(sizeof(CAudioParamSubscriber) * kSubscriberChunk));
    for (int32_t i = kSubscriberChunk - 1; i >= 0; --i) {
      CAudioParamSubscriber* s = ::new (chunk + i) CAudioParamSubscriber();
      s->next = freeSubscribers;
      freeSubscribers = s;
    }
    subscriberChunks.add(chunk);
  }
  CAudioParamSubscriber* s = freeSubscribers;
  freeSubscribers = s->next;
  *s = CAudioParamSubscriber();
  return s;
}

void CAudioParamCollector::freeSubscriber(CAudioParamSubscriber* record) noexcept {
  *record = CAudioParamSubscriber();
  record->next = freeSubscribers;
  freeSubscribers = record;
}

int32_t CAudioParamCollector::getFreeSubscriberCount() {
  plat::CSpinLockGuard guard(subscriberLock);
  int32_t n = 0;
  for (const CAudioParamSubscriber* s = freeSubscribers; s != nullptr; s = s->next)
    ++n;
  return n;
}

// --- batches

void CAudioParamCollector::enterBatch() noexcept {
  plat::CSpinLockGuard guard(batchLock);
  ++nesting;
}

void CAudioParamCollector::enterHold() noexcept {
  plat::CSpinLockGuard guard(batchLock);
  ++holds;
}

int32_t CAudioParamCollector::getHolds() noexcept {
  plat::CSpinLockGuard guard(batchLock);
  return holds;
}

int32_t CAudioParamCollector::getNesting() noexcept {
  plat::CSpinLockGuard guard(batchLock);
  return nesting;
}

void CAudioParamCollector::leaveBatch(int32_t holdCount) {
  COwnedPtr<CDeferredList> taken;
  for (;;) {
    if (taken != nullptr) {
      for (const CDeferredReport& report : *taken)
        if (report.target != nullptr)
          report.target->setHostParamValue(report.index, report.value);
      taken.reset();
    }
    batchLock.lock();
    const int32_t newNesting = nesting + holdCount - 1;
    const int32_t newHolds = holds - holdCount;
    // The audio thread never calls the host bridge: deliverPending does.
    if (newHolds <= 0 && newNesting <= 0 && deferred != nullptr && !plat::CThreadRole::isAudioThread()) {
      // The level still counts while its reports run.
      taken = std::move(deferred);
      batchLock.unlock();
      continue;
    }
    nesting = newNesting;
    holds = newHolds;
    batchLock.unlock();
    return;
  }
}

void CAudioParamCollector::deliverPending() {
  ORV_ASSERT_MAIN_THREAD();
  if (pendingDeliveries.exchange(false, std::memory_order_acq_rel)) {
    // Parameter locks come before the collector's mutex.
    CArray<CAudioParam*, 16> marked;
    mutex.lock();
    for (auto* node = params.first(); node != nullptr; node = decltype(params)::next(node))
      if (node->value.isPending())
        marked.add(&node->value);
    mutex.unlock();
    for (CAudioParam* param : marked) {
      CAudioParam::CLock lock(param, nullptr);
      param->deliverPending(lock);
    }
  }
  // An empty batch level: its end runs the reports left behind.
  enterBatch();
  leaveBatch(0);
}

void CAudioParamCollector::deferNotification(CAudioExtParamHostBridge* target, int32_t index, double value) {
  COwnedPtr<CDeferredList> fresh = makeOwned<CDeferredList>();
  batchLock.lock();
  if (deferred == nullptr)
    deferred = std::move(fresh);
  CDeferredReport report;
  report.target = target;
  report.index = index;
  report.value = value;
  deferred->add(report);
  batchLock.unlock();
}

// --- shared parameters

void CAudioParamCollector::addSharedStorage(const CString& fullName, CAppData* store, const CString& dataName) {
  ORV_ASSERT_MAIN_THREAD();
  CSharedParam* sp = shared.addNew();
  sp->store = store;
  sp->dataName = dataName;
  sp->param = getParam(fullName);

  {
    CAudioParam::CLock lock(sp->param, nullptr);
    const CAudioParamStorage& values = sp->param->getValues();
    const CAudioParamInfo* info = sp->param->getInfo();
    if (values.hasFormat) {
      const double* first = values.getDefaultElement(0);
      if (values.dataType == CAudioParamFormat::kString) {
        sp->defaultText = values.items.getString(first != nullptr ? CAudioParamStorage::toItemId(*first) : 0);
      } else if (values.dataType == CAudioParamFormat::kFloat && info != nullptr && first != nullptr) {
        if (const CAudioParamConverter* cvt = info->getConverter(0))
          sp->defaultText = cvt->formatValue(*info, 0, &values.items, CAudioParamConverter::kStandard, *first);
      }
    }
  }
  // Attaching takes the notifiers' mutexes, which come before the
  // parameter's lock. The store is heard before the first load, so no
  // value saved meanwhile is missed.
  sp->setNotifier(this, sp->param);
  sp->dataListener.setOwner(sp);
  if (store != nullptr)
    sp->dataListener.setNotifier(store, &sp->dataName);
  sp->loadFromAppData();
}

CAudioParamCollector::CSharedParam::~CSharedParam() {
  dataListener.setNotifier(nullptr);
  setNotifier(nullptr);
}

void CAudioParamCollector::CSharedParam::loadFromAppData() {
  if (param == nullptr || store == nullptr)
    return;
  CAudioParam::CLock lock(param, nullptr);
  const CAudioParamStorage& values = param->getValues();
  if (!values.hasFormat)
    return;
  const CAudioParamChangeContext none;
  if (values.dataType == CAudioParamFormat::kRaw) {
    CByteArray bytes;
    // No stored value is the usual case: the parameter keeps its value.
    if (CError* err = store->load(dataName, bytes, CAppData::kDataBlockId, false))
      CError::release(err);
    if (!bytes.isEmpty())
      param->setRaw(0, 0, bytes, this, &lock, none);
    return;
  }
  const CString text = store->loadString(dataName, defaultText);
  if (values.dataType == CAudioParamFormat::kString) {
    param->setString(0, 0, text, this, &lock, none);
    return;
  }
  const CAudioParamInfo* info = param->getInfo();
  const CAudioParamConverter* cvt = info != nullptr ? info->getConverter(0) : nullptr;
  if (cvt == nullptr)
    return;
  bool ok = false;
  const double value = cvt->parseText(*info, 0, text, &ok);
  if (ok)
    param->setValue(0, this, &lock, value);
}

void CAudioParamCollector::CSharedParam::update(const CUpdateRecord* record) {
  const auto* change = static_cast<const CAudioParam::CChangeRecord*>(record);
  if (change == nullptr || change->origin == this || store == nullptr)
    return;
  // Runs when this thread has released the parameter's lock.
  saveTask.post();
}

void CAudioParamCollector::CSharedParam::CSaveTask::run() {
  if (owner != nullptr)
    owner->saveToAppData();
}

void CAudioParamCollector::CSharedParam::saveToAppData() {
  if (param == nullptr || store == nullptr)
    return;
  enum { kNone, kBytes, kText } kind = kNone;
  CByteArray bytes;
  CString text;
  {
    CAudioParam::CLock lock(param, nullptr);
    const CAudioParamStorage& values = param->getValues();
    if (!values.hasFormat || values.getGroupCount() < 1 || values.getElementCount(0) < 1)
      return;
    const double v = values.getGroup(0)[0];
    if (values.dataType == CAudioParamFormat::kRaw) {
      bytes = values.items.getRaw(CAudioParamStorage::toItemId(v));
      kind = kBytes;
    } else if (values.dataType == CAudioParamFormat::kString) {
      text = values.items.getString(CAudioParamStorage::toItemId(v));
      kind = kText;
    } else {
      const CAudioParamInfo* info = param->getInfo();
      if (const CAudioParamConverter* cvt = info != nullptr ? info->getConverter(0) : nullptr) {
        text = cvt->formatValue(*info, 0, &values.items, CAudioParamConverter::kStandard, v);
        kind = kText;
      }
    }
  }
  CError* err = nullptr;
  if (kind == kBytes)
    err = store->save(dataName, bytes, this, CAppData::kDataBlockId);
  else if (kind == kText)
    err = store->saveString(dataName, text, this);
  // The store logs its own failures.
  CError::release(err);
}

void CAudioParamCollector::CSharedParam::CDataListener::update(const CUpdateRecord* record) {
  CSharedParam* sp = owner();
  if (sp == nullptr || (record != nullptr && record->origin == sp))
    return;
  sp->loadFromAppData();
}

} // namespace orv

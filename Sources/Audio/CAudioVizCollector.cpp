#include "Audio/CAudioVizCollector.h"

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioVizData.h"
#include "Core/CError.h"
#include "Platform/CSpinLockGuard.h"

namespace orv {

CAudioVizCollector::~CAudioVizCollector() {
  orvDelete(pendingClients);
  pendingClients = nullptr;
  for (auto* node = sources.first(); node != nullptr; node = sources.next(node)) {
    deleteRecords(node->value->queue);
    orvDelete(node->value);
  }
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
  exportSlotParamName = getAttrString("export-slot-param");
  return nullptr;
}

void CAudioVizCollector::deinit() {
  CObject::deinit();
}

CAudioVizCollector::CSourceEntry* CAudioVizCollector::findSource(const CString& name) {
  plat::CSpinLockGuard guard(sourcesLock);
  auto* node = sources.find(name);
  return node != nullptr ? node->value : nullptr;
}

CAudioVizCollector::CSourceEntry* CAudioVizCollector::registerName(const CString& name) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  if (CSourceEntry* found = findSource(name))
    return found;
  auto* entry = orvNew<CSourceEntry>();
  entry->owner = this;
  entry->name = name;
  if (paramCollector != nullptr) {
    CAudioParam* p = paramCollector->getParam(name + "-enable");
    CAudioParam::CLock lock(p, nullptr);
    if (p->getInfo() == nullptr && enableDef != nullptr)
      p->setInfo(const_cast<CAudioParamInfo*>(&enableDef->getInfo()), &lock, CAudioParamChangeContext());
    entry->enableParam = p;
  }
  plat::CSpinLockGuard guard(sourcesLock);
  CSourceEntry*& slot = sources[name];
  if (slot != nullptr) {
    orvDelete(entry);
    return slot;
  }
  slot = entry;
  return entry;
}

int32_t CAudioVizCollector::getSourceCount() {
  plat::CSpinLockGuard guard(sourcesLock);
  return sources.count();
}

void CAudioVizCollector::addClient(CSourceEntry* source) {
  changeClient(source, 1);
}

void CAudioVizCollector::removeClient(CSourceEntry* source) {
  changeClient(source, -1);
}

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
    // The list grew meanwhile (or took this source): try again.
    orvDelete(fresh);
  }
}

CAudioVizCollector::CClientList* CAudioVizCollector::takePendingClients() noexcept {
  CClientList* taken = pendingClients;
  pendingClients = nullptr;
  return taken;
}

void CAudioVizCollector::collect(CClientList* pending, bool) noexcept {
  ++collectCount;
  retryEnables();
  if (pending == nullptr)
    return;
  for (const CClientDelta& d : *pending)
    applyListenDelta(d.source, d.delta);
  // Pool memory: goes back to the instance's front.
  orvDelete(pending);
}

void CAudioVizCollector::applyListenDelta(CSourceEntry* source, int32_t delta) noexcept {
  if (source == nullptr || delta == 0)
    return;
  const int32_t old = source->listenerCount;
  const bool on = delta > 0 && old == 0;
  const bool off = old == -delta;
  source->listenerCount = old + delta < 0 ? 0 : old + delta;
  if (!on && !off)
    return;
  if (source->listenerCount == 0) {
    CArray<CAudioVizData*, 8> dropped;
    {
      plat::CSpinLockGuard guard(queueLock);
      dropped = static_cast<CArray<CAudioVizData*, 8>&&>(source->queue);
      source->queue.clear();
    }
    deleteRecords(dropped);
  }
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

void CAudioVizCollector::submitData(CSourceEntry* source, CAudioVizData* record) noexcept {
  if (record == nullptr)
    return;
  if (source == nullptr || source->listenerCount == source->exportListenerCount) {
    delete record;
    return;
  }
  record->slot = -1;
  CAudioVizData* oldest = nullptr;
  {
    plat::CSpinLockGuard guard(queueLock);
    if (source->queue.count() >= kMaxQueued) {
      oldest = source->queue[0];
      source->queue.removeAt(0);
    }
    source->queue.add(record);
  }
  delete oldest;
}

void CAudioVizCollector::clear() noexcept {
  // Lock order: the sources' lock, then the queue lock (whose holders take
  // no other).
  plat::CSpinLockGuard sourcesGuard(sourcesLock);
  for (auto* node = sources.first(); node != nullptr; node = sources.next(node)) {
    CArray<CAudioVizData*, 8> dropped;
    {
      plat::CSpinLockGuard guard(queueLock);
      dropped = static_cast<CArray<CAudioVizData*, 8>&&>(node->value->queue);
      node->value->queue.clear();
    }
    deleteRecords(dropped);
  }
}

void CAudioVizCollector::takeRecords(CSourceEntry* source, CArray<CAudioVizData*, 8>& out) {
  out.clear();
  if (source == nullptr)
    return;
  plat::CSpinLockGuard guard(queueLock);
  out = static_cast<CArray<CAudioVizData*, 8>&&>(source->queue);
  source->queue.clear();
}

void CAudioVizCollector::deleteRecords(CArray<CAudioVizData*, 8>& records) noexcept {
  for (CAudioVizData* record : records)
    delete record;
  records.clear();
}

} // namespace orv

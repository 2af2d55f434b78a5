#include "UI/CUIEventBridge.h"

#include "Core/CArray.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CMap.h"
#include "Core/CObjectEventBridgeHandler.h"
#include "Platform/CMainLoop.h"
#include "Platform/CSpinLock.h"

namespace orv {

namespace {

// Every registered bridge with its pending events by id.
struct CBridgeRegistry {
  plat::CSpinLock lock;
  CMap<CUIEventBridge*, CMap<int32_t, CAttrMap*>> bridges;
  int32_t counter = 0;

  ~CBridgeRegistry() {
    for (auto& bridge : bridges)
      for (auto& pending : bridge.value)
        orvDelete(pending.value);
  }
};

CBridgeRegistry& registry() {
  static CBridgeRegistry instance;
  return instance;
}

} // namespace

CUIEventBridge::CUIEventBridge(CObjectEventBridgeHandler* handler) : mHandler(handler) {
  CBridgeRegistry& r = registry();
  r.lock.lock();
  r.bridges[this];
  r.lock.unlock();
}

CUIEventBridge::~CUIEventBridge() {
  dropPending();
}

CError* CUIEventBridge::postEvent(const CAttrMap& data) {
  CAttrMap* copy = orvNew<CAttrMap>(data);
  CBridgeRegistry& r = registry();
  r.lock.lock();
  auto* bridge = r.bridges.find(this);
  if (bridge == nullptr) {
    r.lock.unlock();
    orvDelete(copy);
    return nullptr;
  }
  const int32_t id = r.counter;
  r.counter = id == INT32_MAX ? 0 : id + 1;
  CAttrMap*& slot = bridge->value[id];
  CAttrMap* replaced = slot;
  slot = copy;
  r.lock.unlock();
  if (replaced != nullptr)
    orvDelete(replaced);
  plat::CMainLoop::instance().post(&CUIEventBridge::runPosted, this, id);
  return nullptr;
}

void CUIEventBridge::runPosted(void* bridge, int64_t id) {
  // The bridge may be gone: only a registered bridge is touched.
  CBridgeRegistry& r = registry();
  CAttrMap* data = nullptr;
  CObjectEventBridgeHandler* handler = nullptr;
  r.lock.lock();
  if (auto* entry = r.bridges.find(static_cast<CUIEventBridge*>(bridge))) {
    if (auto* pending = entry->value.find(int32_t(id))) {
      data = pending->value;
      entry->value.erase(pending);
      handler = entry->key->mHandler;
    }
  }
  r.lock.unlock();
  if (data == nullptr)
    return;
  if (CError* error = handler->onBridgedEvent(*data))
    logAndRelease(ORV_ERROR(error));
  orvDelete(data);
}

CError* CUIEventBridge::runPostedEvent(int32_t id) {
  CBridgeRegistry& r = registry();
  CAttrMap* data = nullptr;
  r.lock.lock();
  if (auto* entry = r.bridges.find(this)) {
    if (auto* pending = entry->value.find(id)) {
      data = pending->value;
      entry->value.erase(pending);
    }
  }
  r.lock.unlock();
  if (data == nullptr)
    return nullptr;
  CError* error = mHandler->onBridgedEvent(*data);
  orvDelete(data);
  return error ? ORV_ERROR(error) : nullptr;
}

void CUIEventBridge::dropPending() {
  CArray<CAttrMap*, 8> dropped;
  CBridgeRegistry& r = registry();
  r.lock.lock();
  if (auto* entry = r.bridges.find(this)) {
    for (auto& pending : entry->value)
      dropped.add(pending.value);
    r.bridges.erase(entry);
  }
  r.lock.unlock();
  for (CAttrMap* data : dropped)
    orvDelete(data);
}

int32_t CUIEventBridge::pendingCount() const {
  CBridgeRegistry& r = registry();
  r.lock.lock();
  auto* entry = r.bridges.find(const_cast<CUIEventBridge*>(this));
  const int32_t count = entry ? entry->value.count() : 0;
  r.lock.unlock();
  return count;
}

} // namespace orv

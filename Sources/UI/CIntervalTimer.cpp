#include "UI/CIntervalTimer.h"

#include <atomic>
#include <cmath>

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Platform/CClock.h"
#include "UI/CView.h"
#include "UI/CWindowSharedData.h"

namespace orv {
namespace {

std::atomic<CIntervalTimer::Clock> gClock{nullptr};

} // namespace

CIntervalTimer::CIntervalTimer() noexcept : lastTick(now()) {}

void CIntervalTimer::setClock(Clock clock) noexcept { gClock.store(clock); }

uint64_t CIntervalTimer::now() noexcept {
  const Clock clock = gClock.load();
  return clock != nullptr ? clock() : plat::CClock::nowNanos();
}

CError* CIntervalTimer::initChilds() {
  if (CError* err = CObject::initChilds())
    return ORV_ERROR(err, getFullName());
  CView* view = nullptr;
  for (CObject* o = getParent(); o != nullptr && view == nullptr; o = o->getParent())
    view = dynamic_cast<CView*>(o);
  if (view == nullptr)
    return nullptr;
  const CView* root = view->getRootView();
  CObject* w = root != nullptr ? findObject(root->getAttrString("window")) : nullptr;
  if (CWindowSharedData::isWindow(w)) {
    listenObject(w->getFullName(), CString("render"), CString("update-timer"));
    return nullptr;
  }
  CString line("No parent CView for the interval timer!");
  if (!getFullName().isEmpty()) {
    line += " // ";
    line += getFullName();
  }
  log(line, true);
  return nullptr;
}

CError* CIntervalTimer::attrInterval(CAttrValue& value) {
  double v = 0.0;
  if (!value.getReal(v) || std::isnan(v))
    v = 0.0;
  interval = v;
  return nullptr;
}

CError* CIntervalTimer::onUpdateTimer() {
  const uint64_t t = now();
  if (double(int64_t(t - lastTick)) * 1e-9 < interval)
    return nullptr;
  lastTick = t;
  if (CError* err = sendEvent(CString("tick"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CObject* CIntervalTimer::create() { return new CIntervalTimer(); }

void CIntervalTimer::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "interval", CIntervalTimer, attrInterval);
  ORV_BIND_EVENT(info, "update-timer", CIntervalTimer, onUpdateTimer);
}

} // namespace orv

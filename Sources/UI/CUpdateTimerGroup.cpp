#include "UI/CUpdateTimerGroup.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CUpdateTimer.h"

namespace orv {

CError* CUpdateTimerGroup::init() {
  if (CError* err = CObject::init())
    return ORV_ERROR(err, getFullName());
  intervalMs = getAttrInt("interval");
  const CString tag(getAttrString("timer-tag"));
  CAttrMap params;
  params.entry(CString("interval")).setReal(intervalMs * 0.001);
  CObject* made = nullptr;
  if (CError* err = createChild(made, tag, CString("system-timer"), true, nullptr, &params))
    return ORV_ERROR(err, getFullName());
  systemTimer.init(this, CString(".system-timer"), CString(), nullptr, CString());
  systemTimer.isRequired = true;
  systemTimer.listenEvent(CString("tick"), CString("system-timer-tick"));
  return nullptr;
}

void CUpdateTimerGroup::addTimer(CUpdateTimer* timer) {
  int32_t i = 0;
  while (i < timers.count() && timer->getOrder() < timers[i]->getOrder())
    ++i;
  timers.insertAt(i, timer);
}

void CUpdateTimerGroup::removeTimer(CUpdateTimer* timer) noexcept {
  const int32_t i = timers.indexOf(timer);
  if (i >= 0)
    timers.removeAt(i);
  if (currentCycle != nullptr) {
    const int32_t k = currentCycle->indexOf(timer);
    if (k >= 0)
      currentCycle->removeAt(k);
    if (currentCycle->isEmpty())
      currentCycle = nullptr;
  }
}

CError* CUpdateTimerGroup::onSystemTimerTick() {
  if (timers.isEmpty())
    return nullptr;
  CTimerList snapshot(timers);
  currentCycle = &snapshot;
  ++tickDepth;
  CError* result = nullptr;
  while (!snapshot.isEmpty()) {
    CUpdateTimer* timer = snapshot.last();
    snapshot.removeAt(snapshot.count() - 1);
    if (snapshot.isEmpty())
      currentCycle = nullptr;
    if (CError* err = timer->fireTick()) {
      result = ORV_ERROR(err, getFullName());
      break;
    }
  }
  currentCycle = nullptr;
  --tickDepth;
  return result;
}

CObject* CUpdateTimerGroup::create() { return new CUpdateTimerGroup(); }

void CUpdateTimerGroup::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_EVENT(info, "system-timer-tick", CUpdateTimerGroup, onSystemTimerTick);
}

} // namespace orv

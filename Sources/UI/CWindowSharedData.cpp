#include "UI/CWindowSharedData.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CMainLoop.h"
#include "UI/CUpdateTimer.h"
#include "UI/CUpdateTimerGroup.h"

namespace orv {

CWindowSharedData::~CWindowSharedData() {
  // The dead groups are children and go with the rest.
  if (!deadGroups.isEmpty())
    plat::CMainLoop::instance().removeTurnHandler(&CWindowSharedData::destroyDeadGroups, this);
}

CUpdateTimerGroup* CWindowSharedData::findTimerGroup(int32_t intervalMs) const noexcept {
  const auto* node = timerGroups.find(intervalMs);
  return node != nullptr ? node->value : nullptr;
}

void CWindowSharedData::removeChild(CObject* child) {
  for (auto* node = timerGroups.first(); node != nullptr; node = CMap<int32_t, CUpdateTimerGroup*>::next(node))
    if (node->value == child) {
      timerGroups.erase(node);
      break;
    }
  const int32_t dead = deadGroups.indexOf(static_cast<CUpdateTimerGroup*>(child));
  if (dead >= 0)
    deadGroups.removeAt(dead);
  CObject::removeChild(child);
}

CError* CWindowSharedData::addUpdateTimer(CUpdateTimer* timer) {
  const int32_t ms = timer->getInterval();
  CUpdateTimerGroup* group = findTimerGroup(ms);
  if (group == nullptr) {
    CAttrMap params;
    params.entry(CString("interval")).setInt(ms);
    CObject* made = nullptr;
    CError* err = createChild(made, CString("ui:update-timer-group"), CString("group-timer"), true, nullptr, &params);
    group = dynamic_cast<CUpdateTimerGroup*>(made);
    if (err == nullptr && group == nullptr)
      err = ORV_ERROR(nullptr, getFullName(), "@orvstr_CWindowSharedData_addUpdateTimer_NoGroup Unable to create the timer group.");
    if (err != nullptr) {
      if (made != nullptr)
        made->destroy();
      return ORV_ERROR(err, getFullName());
    }
    timerGroups[ms] = group;
  }
  group->addTimer(timer);
  return nullptr;
}

void CWindowSharedData::removeUpdateTimer(CUpdateTimer* timer) {
  auto* node = timerGroups.find(timer->getInterval());
  if (node == nullptr)
    return;
  CUpdateTimerGroup* group = node->value;
  group->removeTimer(timer);
  if (group->hasTimers())
    return;
  timerGroups.erase(node);
  if (!group->isTicking()) {
    group->destroy();
    return;
  }
  // Its cycle, and the system timer's dispatch around it, are still running.
  plat::CMainLoop& loop = plat::CMainLoop::instance();
  if (deadGroups.isEmpty())
    loop.addTurnHandler(&CWindowSharedData::destroyDeadGroups, this);
  deadGroups.add(group);
  loop.raisePending();
}

void CWindowSharedData::destroyDeadGroups(void* self, int64_t arg) {
  (void)arg;
  auto* data = static_cast<CWindowSharedData*>(self);
  CArray<CUpdateTimerGroup*> later;
  for (CUpdateTimerGroup* group : data->deadGroups) {
    if (group->isTicking())
      later.add(group);
    else
      group->destroy();
  }
  data->deadGroups = later;
  if (data->deadGroups.isEmpty())
    plat::CMainLoop::instance().removeTurnHandler(&CWindowSharedData::destroyDeadGroups, self);
}

CObject* CWindowSharedData::create() { return new CWindowSharedData(); }

void CWindowSharedData::registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

} // namespace orv

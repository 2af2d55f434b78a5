#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "UI/IUpdateTimerHost.h"

namespace orv {

class CClassInfo;
class CError;
class CUpdateTimer;
class CUpdateTimerGroup;

// "ui:window-shared-data", at "ui.window-shared-data": what the windows of
// one interface share. Here: the update-timer groups, one child
// "group-timer" per interval, made from the run-time template
// "ui:update-timer-group" for the first timer of that interval and destroyed
// when its last timer leaves. A group that empties inside its own tick cycle
// is forgotten at once and destroyed at the end of the main loop's turn.
class CWindowSharedData : public CObject, public IUpdateTimerHost {
public:
  CWindowSharedData() noexcept = default;
  ~CWindowSharedData() override;

  // A group that leaves by any route is forgotten.
  void removeChild(CObject* child) override;

  [[nodiscard]] CError* addUpdateTimer(CUpdateTimer* timer) override;
  void removeUpdateTimer(CUpdateTimer* timer) override;

  // The group of that interval, null when none.
  CUpdateTimerGroup* findTimerGroup(int32_t intervalMs) const noexcept;
  int32_t timerGroupCount() const noexcept { return int32_t(timerGroups.count()); }
  // Groups emptied during their cycle, waiting for the turn's end.
  int32_t deadGroupCount() const noexcept { return deadGroups.count(); }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  static void destroyDeadGroups(void* self, int64_t arg);

  CMap<int32_t, CUpdateTimerGroup*> timerGroups;
  CArray<CUpdateTimerGroup*> deadGroups;
};

} // namespace orv

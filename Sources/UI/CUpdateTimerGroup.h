#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CObject.h"
#include "Core/CTarget.h"

namespace orv {

class CClassInfo;
class CError;
class CUpdateTimer;

// "ui:update-timer-group": the update timers of one interval ("interval",
// milliseconds) and the one system timer (its child "system-timer", made
// from the run-time template "timer-tag") whose every tick runs one cycle
// over them. The timers are kept in descending order, equal orders newest
// first, so a cycle walks from the end. The window shared data owns the
// groups.
class CUpdateTimerGroup : public CObject {
public:
  using CTimerList = CArray<CUpdateTimer*, 8>;

  CUpdateTimerGroup() noexcept = default;

  // Makes the system timer and listens to its "tick".
  [[nodiscard]] CError* init() override;

  void addTimer(CUpdateTimer* timer);
  // Also out of a running cycle; a timer not present is ignored.
  void removeTimer(CUpdateTimer* timer) noexcept;
  // Ticks a snapshot of the timers, lowest order first; the first error ends
  // the cycle.
  [[nodiscard]] virtual CError* onSystemTimerTick();

  bool hasTimers() const noexcept { return !timers.isEmpty(); }
  const CTimerList& getTimers() const noexcept { return timers; }
  int32_t getIntervalMs() const noexcept { return intervalMs; }
  // Inside onSystemTimerTick.
  bool isTicking() const noexcept { return tickDepth > 0; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  CTimerList timers;
  CTarget<CObject*> systemTimer;
  CTimerList* currentCycle = nullptr;
  int32_t intervalMs = 0;
  int32_t tickDepth = 0;
};

} // namespace orv

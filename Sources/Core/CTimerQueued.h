#pragma once

#include <cstdint>

#include "Core/CObject.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;

// "core:timer": sends "tick" at a fixed period from a repeating timer of
// the main loop. The period comes from "fps" (ticks per second) or
// "interval" (seconds), whichever was set last; the first tick comes one
// period after the timer is (re)installed. Ticks are always sent through the
// listeners' event bridges, so no handler runs inside the timer callback.
// Main thread only.
class CTimerQueued : public CObject {
public:
  // The period's bounds in seconds.
  static constexpr double kMinPeriod = 0.001;
  static constexpr double kMaxPeriod = 1000.0;

  CTimerQueued() noexcept;
  ~CTimerQueued() override;
  // Removes the timer, then the base deinit.
  void deinit() override;

  // period = 1 / clamp(fps, 0.001, 1000); a value that is no number counts as 0.
  [[nodiscard]] virtual CError* onAttrFps(CAttrValue& value);
  // period = max(interval, 0.001); a value that is no number counts as 0.
  [[nodiscard]] virtual CError* onAttrInterval(CAttrValue& value);
  // Accepted; the timer is the same either way.
  [[nodiscard]] virtual CError* onAttrIsHighPrecision(CAttrValue& value);

  // (Re)installs the timer for the current period; none while it is 0.
  [[nodiscard]] CError* initTimer();

  double getPeriod() const noexcept { return period; }
  bool isInstalled() const noexcept { return installed != 0; }
  // The main loop's timer id while installed.
  int32_t getTimerRef() const noexcept { return timerRef; }
  // The period in whole milliseconds as the main loop gets it (at least 1).
  static uint64_t periodToMs(double seconds) noexcept;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  [[nodiscard]] CError* changePeriod(double newPeriod);
  void removeTimer() noexcept;
  static void timerProc(void* timer, int64_t arg);

  double period;
  uint8_t installed;
  int32_t timerRef;
};

} // namespace orv

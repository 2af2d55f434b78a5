#pragma once

#include <cstdint>

#include "Core/CObject.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;

// "ui:interval-timer": sends "tick" at most once per "interval" seconds, at
// the render steps of the window of the nearest view above it (the window
// renderer its root view's "window" names). It owns no system timer: the period is
// the interval rounded up to whole render steps, counted from the tick.
class CIntervalTimer : public CObject {
public:
  using Clock = uint64_t (*)();

  CIntervalTimer() noexcept;

  // Listens to the window's "render"; logs when the view has no window.
  [[nodiscard]] CError* initChilds() override;
  [[nodiscard]] virtual CError* attrInterval(CAttrValue& value);
  [[nodiscard]] virtual CError* onUpdateTimer();

  double getInterval() const noexcept { return interval; }

  // The monotonic clock in nanoseconds; tests set their own (null: the real one).
  static void setClock(Clock clock) noexcept;
  static uint64_t now() noexcept;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  double interval = 0.0;
  uint64_t lastTick;
};

} // namespace orv

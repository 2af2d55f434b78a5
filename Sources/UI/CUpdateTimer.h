#pragma once

#include <cstdint>

#include "Core/CObject.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;

// "ui:update-timer": sends "tick" to its listeners every interval
// milliseconds, given as "fps" or as "interval" (seconds). Timers of one
// interval share a group ("ui.window-shared-data" keeps them) and tick in one
// cycle in ascending "order-asc", equal orders in the order they joined.
// Main thread only. A timer in a tree without the shared data keeps its
// interval and never ticks.
class CUpdateTimer : public CObject {
public:
  CUpdateTimer() noexcept = default;

  // Reads "order-asc"; joins no group.
  [[nodiscard]] CError* init() override;
  // Leaves its group; the interval keeps its value.
  void deinit() override;

  [[nodiscard]] virtual CError* attrFps(CAttrValue& value);
  [[nodiscard]] virtual CError* attrInterval(CAttrValue& value);

  // Moves the timer to the group of max(ms, 1); the same interval does nothing.
  [[nodiscard]] CError* setInterval(int32_t ms);
  // Sends "tick"; only the group calls it.
  [[nodiscard]] CError* fireTick();

  // 1000 / clamp(fps, 0.001, 1000) rounded; no number counts as 0.
  static int32_t fpsToMs(double fps) noexcept;
  // seconds * 1000 rounded, at most the main loop's longest interval; no
  // number counts as 0.
  static int32_t intervalToMs(double seconds) noexcept;

  // -1 while in no group.
  int32_t getInterval() const noexcept { return interval; }
  int32_t getOrder() const noexcept { return order; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  int32_t interval = -1;
  int32_t order = 0;
};

} // namespace orv

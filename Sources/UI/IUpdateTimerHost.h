#pragma once

namespace orv {

class CError;
class CUpdateTimer;

// Keeps the update-timer groups of an interface: the timer joins the group of
// its current interval and leaves it before the interval changes.
class IUpdateTimerHost {
public:
  [[nodiscard]] virtual CError* addUpdateTimer(CUpdateTimer* timer) = 0;
  virtual void removeUpdateTimer(CUpdateTimer* timer) = 0;

protected:
  ~IUpdateTimerHost() = default;
};

} // namespace orv

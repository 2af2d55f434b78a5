#pragma once

#include <cstdint>

#include "Core/CString.h"

namespace orv {

// A benchmark counter: calls, total ticks and the largest ticks of one call.
// The ten process-wide counters report to the log when they are destroyed
// at unload (only those that counted something).
class CBench {
public:
  static constexpr int32_t kCount = 10;
  // Ticks are taken as counted at this rate.
  static constexpr double kTicksPerSecond = 3.5e9;

  constexpr CBench() noexcept = default;
  ~CBench();
  CBench(const CBench&) = delete;
  CBench& operator=(const CBench&) = delete;

  // The process-wide counter i (0..kCount-1).
  static CBench& counter(int32_t i) noexcept;
  // The processor's tick counter.
  static uint64_t now() noexcept;

  void addCall(uint64_t elapsedTicks) noexcept {
    ++calls;
    ticks += elapsedTicks;
    if (elapsedTicks > peak)
      peak = elapsedTicks;
  }
  void reset() noexcept { calls = ticks = peak = 0; }

  // The report line of this counter under the given index.
  CString reportText(int32_t index) const noexcept;
  // Logs the report line when the counter was called at all.
  void report(int32_t index) const noexcept;

  uint64_t calls = 0;
  uint64_t ticks = 0;
  uint64_t peak = 0;

  // Counts the ticks from construction to destruction into a counter.
  class CScope {
  public:
    explicit CScope(CBench& bench) noexcept : mBench(bench), mStart(CBench::now()) {}
    ~CScope() { mBench.addCall(CBench::now() - mStart); }
    CScope(const CScope&) = delete;
    CScope& operator=(const CScope&) = delete;

  private:
    CBench& mBench;
    uint64_t mStart;
  };
};

} // namespace orv

#pragma once

#include <cstdint>

#include "Platform/CThreadRole.h"

namespace orv {

class CAudioModule;

// What keeps an echo line's signal bounded and finite: the soft limit of the
// signal fed back into the line, the block-level finiteness scan, and one
// module's report of a non-finite block.
//
// The limit leaves |x| <= 1 untouched and bends larger magnitudes to
// 2 - 1/|x|: continuous with slope 1 at the knee, rising, never above 2, so
// a loop with gain above 1 settles instead of growing.
//
// A module that finds a non-finite block resets its state and reports it
// through its instance's audio-thread error buffer: once when its signal
// turns non-finite, again only after a finite block.
class CSignalGuard {
public:
  static constexpr double kKnee = 1.0;
  static constexpr double kCeiling = 2.0;

  // What a scan of a block found.
  enum EScan : int32_t { kWithinKnee, kAboveKnee, kNonFinite };

  ORV_REALTIME static double softLimit(double x) noexcept {
    const double m = x < 0 ? -x : x;
    if (!(m > kKnee))
      return x;
    const double bent = kCeiling - 1.0 / m;
    return x < 0 ? -bent : bent;
  }
  // One pass over n samples (null reads silence).
  ORV_REALTIME static EScan scan(const double* samples, int32_t n) noexcept;
  // Every sample finite (null: true).
  ORV_REALTIME static bool isFinite(const double* samples, int32_t n) noexcept;
  // softLimit from in to out (in place allowed).
  ORV_REALTIME static void softLimit(const double* in, double* out, int32_t n) noexcept;

  // Notes a block of module's: a finite one clears the fault, the first
  // non-finite one after a finite block posts the report. Returns finite.
  ORV_REALTIME bool check(const CAudioModule& module, bool finite) noexcept;
  bool isFaulted() const noexcept { return faulted; }

  // The report's text; the module's process name follows it.
  static const char* const kReport;

private:
  bool faulted = false;
};

} // namespace orv

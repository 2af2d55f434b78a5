#pragma once

#include <cstdint>

namespace orv {

class CAudioWrapper;

// How long the echo's current settings take to fall silent: for each of the
// two lines, its output delay plus as many repetition periods as its loop
// needs to fall 96 dB below the loudest the line can play (a full-scale
// input that its loop builds up, at the filter's peak when the filter is
// on). A loop whose gain at the filter's peak (less what a tremolo inside
// it takes) reaches 1 can sustain itself: the tail is then infinite. A host that stops processing after the tail
// never cuts echoes off. Main thread.
class CEchoTail {
public:
  static constexpr double kRangeDb = 96.0;
  // Longest finite answer (the -1 dB feedback at the 12 s period stays
  // below it).
  static constexpr double kMaxSeconds = 3600.0;
  static constexpr int32_t kMaxTremoloTrips = 16;
  // How near q times the period ratio must come to a whole number.
  static constexpr double kCommensurate = 1e-3;

  // One line as the tail sees it: delay and period in seconds, the gain of
  // one trip round the loop, and the line's loudest output for a full-scale
  // input (linear).
  struct CLine {
    double delay = 0.0;
    double period = 0.0;
    double loopGain = 0.0;
    double level = 1.0;
  };

  // 0 for an instance without its tree; infinity when a loop can sustain
  // itself.
  static double seconds(CAudioWrapper& wrapper);
  // One line of level 1: delay and period in seconds, feedback as a linear
  // gain.
  static double lineSeconds(double delay, double period, double feedback) noexcept;
  // What a tremolo inside the loop leaves of the loop's gain per trip, at
  // most: with loop and tremolo periods near a ratio p/q (q up to
  // kMaxTremoloTrips), a signal meets the same q phases of the tremolo
  // every q trips and the best such set counts; otherwise it meets every
  // phase alike and the cycle's geometric mean counts. 1 without a depth.
  static double tremoloFactor(double loop, double cycle, double depthFactor) noexcept;
  // The time after the input stops at which the lines together have fallen
  // 96 dB below full scale; at most kMaxSeconds.
  static double fallSeconds(const CLine* lines, int32_t count) noexcept;
};

} // namespace orv

#pragma once

namespace orv {

class CAudioWrapper;

// How long the echo's current settings take to fall by 96 dB: for each of
// the two lines its output delay plus as many repetition periods as its
// feedback needs to lose 96 dB. A host that stops processing after the tail
// then never cuts echoes off. Main thread.
class CEchoTail {
public:
  static constexpr double kRangeDb = 96.0;
  // Longest answer (the -1 dB feedback at the 12 s period stays below it).
  static constexpr double kMaxSeconds = 3600.0;

  // 0 for an instance without its tree.
  static double seconds(CAudioWrapper& wrapper);
  // One line: delay and period in seconds, feedback as a linear gain.
  static double lineSeconds(double delay, double period, double feedback) noexcept;
};

} // namespace orv

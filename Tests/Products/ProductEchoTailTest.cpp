// The echo's tail estimate: a line's output delay plus the repetitions its
// feedback needs to fall by 96 dB.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "TandemEcho/CEchoTail.h"

namespace orv {
namespace {

TEST(ProductEchoTailTest, ALineFallsBy96DecibelsAfterItsDelayAndLoops) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    double delay, period, feedback, seconds;
  } cases[] = {
      {"the default preset's line: -12 dB, 8 loops of 60/140 s", 60.0 / 140.0, 60.0 / 140.0,
       std::pow(10.0, -12.0 / 20.0), 9.0 * 60.0 / 140.0},
      {"-1 dB at a 3 s period: 96 loops", 3.0, 3.0, std::pow(10.0, -1.0 / 20.0), 291.0},
      {"-48 dB: 2 loops", 0.5, 1.0, std::pow(10.0, -48.0 / 20.0), 2.5},
      {"no feedback: the delay only", 0.25, 1.0, 0.0, 0.25},
      {"a loop that never falls is capped", 1.0, 1.0, 1.0, CEchoTail::kMaxSeconds},
      {"a long loop is capped", 12.0, 12.0, std::pow(10.0, -0.01 / 20.0), CEchoTail::kMaxSeconds},
      {"negative times count as 0", -1.0, -1.0, 0.5, 0.0},
      {"values that are not numbers give 0", nan, 1.0, 0.5, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(CEchoTail::lineSeconds(c.delay, c.period, c.feedback), c.seconds, 1e-9);
  }
}

// The lines together, from the loudest each can play.
TEST(ProductEchoTailTest, LinesFallFromTheirLoudestLevelTogether) {
  const double fb = std::pow(10.0, -1.0 / 20.0);
  using L = CEchoTail::CLine;
  const struct {
    const char* what;
    std::vector<L> lines;
    double seconds;
  } cases[] = {
      {"one line at full scale: its 96 loops", {L{3.0, 3.0, fb, 1.0}}, 291.0},
      {"built up to +20 dB: 20 loops more", {L{3.0, 3.0, fb, 10.0}}, 351.0},
      {"two such lines on top of each other: 6 dB more", {L{3.0, 3.0, fb, 1.0}, L{3.0, 3.0, fb, 1.0}}, 291.0 + 3.0 * 20.0 * std::log10(2.0)},
      {"a quiet second line does not lengthen it", {L{3.0, 3.0, fb, 1.0}, L{1.0, 1.0, 0.1, 1e-6}}, 291.0},
      {"no loop: the delay", {L{0.5, 1.0, 0.0, 1.0}}, 0.5},
      {"below -96 dB from the start", {L{0.5, 1.0, 0.5, 1e-6}}, 0.0},
      {"a loop that does not fall is capped", {L{1.0, 1.0, 1.0, 1.0}}, CEchoTail::kMaxSeconds},
      {"lines that are not numbers count for nothing", {L{std::nan(""), 1.0, 0.5, 1.0}}, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(CEchoTail::fallSeconds(c.lines.data(), int32_t(c.lines.size())), c.seconds, 1e-6);
  }
}

// What a tremolo inside the loop leaves of its gain per trip.
TEST(ProductEchoTailTest, ATremoloInTheLoopTakesItsShareOfTheGain) {
  const struct {
    const char* what;
    double loop, cycle, depthFactor, factor;
  } cases[] = {
      {"a loop of whole cycles meets the trough every time", 0.6, 0.2, 0.9, 1.0},
      {"half a cycle: two opposite phases, at best 0.55 each", 0.1, 0.2, 0.9, 0.55},
      {"no common measure: the cycle's geometric mean", 0.327801, 0.188781, 0.9, 0.5 * (0.55 + std::sqrt(0.1))},
      {"no depth", 0.3, 0.2, 0.0, 1.0},
      {"no cycle", 0.3, 0.0, 0.9, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(CEchoTail::tremoloFactor(c.loop, c.cycle, c.depthFactor), c.factor, 1e-3);
  }
}

} // namespace
} // namespace orv

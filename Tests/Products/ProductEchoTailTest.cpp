// The echo's tail estimate: a line's output delay plus the repetitions its
// feedback needs to fall by 96 dB.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

} // namespace
} // namespace orv

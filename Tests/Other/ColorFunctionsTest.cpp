#include "Other/ColorFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orv {
namespace {

TEST(ColorFunctionsTest, HueToRgb) {
  const struct {
    double hue, r, g, b;
  } cases[] = {
      {0, 1, 0, 0},      {0.5, 0, 1, 1},   {1, 1, 0, 0},        {1.0 / 6, 1, 1, 0},
      {1.0 / 3, 0, 1, 0}, {2.0 / 3, 0, 0, 1}, {5.0 / 6, 1, 0, 1}, {1.0 / 12, 1, 0.5, 0},
      {0.25, 0.5, 1, 0},  {-3, 1, 0, 0},     {7, 1, 0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 1, 0, 0},
  };
  for (const auto& c : cases) {
    double r = -1, g = -1, b = -1;
    hueToRgb(c.hue, r, g, b);
    EXPECT_NEAR(r, c.r, 1e-12) << c.hue;
    EXPECT_NEAR(g, c.g, 1e-12) << c.hue;
    EXPECT_NEAR(b, c.b, 1e-12) << c.hue;
  }
}

TEST(ColorFunctionsTest, ParseHexColor) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"ff8080", 16744576}, {"FF8080", 16744576}, {"000000", 0}, {"ffffff", 0xFFFFFF},
      {"1", 1},             {"", -1},             {"zz", -1},    {"ff80zz", -1},
      {"#ff8080", -1},      {"-1", -1},           {" ff", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseHexColor(c.text), c.value) << '"' << c.text << '"';
}

} // namespace
} // namespace orv

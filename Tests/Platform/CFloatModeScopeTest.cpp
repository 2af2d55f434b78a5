#include "Platform/CFloatModeScope.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cfloat>
#include <cmath>

namespace orv::plat {
namespace {

// A subnormal result, computed at run time.
double halve(double x) {
  volatile double v = x;
  return v / 4.0;
}

TEST(CFloatModeScopeTest, FlushesDenormalsForTheScopeAndRestoresTheWord) {
  const uint32_t before = _mm_getcsr();
  _mm_setcsr(before & ~CFloatModeScope::kModes);
  EXPECT_EQ(std::fpclassify(halve(DBL_MIN)), FP_SUBNORMAL);
  {
    CFloatModeScope scope;
    EXPECT_TRUE(CFloatModeScope::isOn());
    EXPECT_EQ(halve(DBL_MIN), 0.0);
    {
      CFloatModeScope nested;
      EXPECT_TRUE(CFloatModeScope::isOn());
    }
    EXPECT_TRUE(CFloatModeScope::isOn());
  }
  EXPECT_FALSE(CFloatModeScope::isOn());
  // The control bits come back (the exception flags are sticky status).
  EXPECT_EQ(_mm_getcsr() & ~0x3Fu, before & ~CFloatModeScope::kModes & ~0x3Fu);
  // A thread that runs with the modes on keeps them.
  _mm_setcsr(before | CFloatModeScope::kModes);
  { CFloatModeScope scope; }
  EXPECT_TRUE(CFloatModeScope::isOn());
  _mm_setcsr(before);
}

} // namespace
} // namespace orv::plat

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Audio/CDenormNoise.h"
#include "Support/CAllocationWatch.h"

namespace orv {
namespace {

struct State {
  uint64_t x, y, z;
  bool operator==(const State&) const = default;
};
State stateOf(const CDenormNoise& n) { return {n.x, n.y, n.z}; }

CDenormNoise seeded(uint64_t s) {
  CDenormNoise n;
  n.seed(s);
  return n;
}

TEST(DenormNoiseTest, SeedRunsFiveStepsFromXOnly) {
  CDenormNoise a;
  a.x = 12345;
  for (int i = 0; i < 5; ++i)
    (void)a.step();
  EXPECT_EQ(stateOf(seeded(12345)), stateOf(a));
}

TEST(DenormNoiseTest, OneStepGivesFourSamplesLowestBitsFirst) {
  CDenormNoise n = seeded(7);
  CDenormNoise copy = n;
  const uint64_t w = copy.step();
  double out[4];
  n.generate(out, 4);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(out[k], double((w >> (16 * k)) & 0xFFFF) * 0x1p-57 - 0x1p-42) << k;
  EXPECT_EQ(stateOf(n), stateOf(copy));
}

TEST(DenormNoiseTest, CallsAdvanceOneStepPerStartedWord) {
  struct Case {
    int32_t count;
    int steps;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}, {17, 5}};
  for (const Case& c : cases) {
    CDenormNoise n = seeded(99);
    CDenormNoise expected = n;
    for (int i = 0; i < c.steps; ++i)
      (void)expected.step();
    std::vector<double> out(size_t(c.count) + 1, 5.0);
    n.generate(out.data(), c.count);
    EXPECT_EQ(stateOf(n), stateOf(expected)) << c.count;
    EXPECT_EQ(out[size_t(c.count)], 5.0) << "written past the count " << c.count;
  }
}

TEST(DenormNoiseTest, SamplesStayWithinTheirBoundsAndSeedsDecideTheStream) {
  constexpr int32_t kCount = 1 << 16;
  std::vector<double> a(kCount), b(kCount), c(kCount);
  CDenormNoise na = seeded(1), nb = seeded(1), nc = seeded(2);
  {
    test::CAllocationWatch watch;
    na.generate(a.data(), kCount);
    nb.generate(b.data(), kCount);
    nc.generate(c.data(), kCount);
    if (test::CAllocationWatch::available()) {
      EXPECT_EQ(watch.count(), 0);
    }
  }
  double lo = 1, hi = -1;
  for (double v : a) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GE(lo, -0x1p-42);
  EXPECT_LE(hi, 0x1p-42 - 0x1p-57);
  // A near-uniform stream reaches close to both ends.
  EXPECT_LT(lo, -0x1p-42 + 0x1p-50);
  EXPECT_GT(hi, 0x1p-42 - 0x1p-50);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(DenormNoiseTest, AddingUsesTheSameStream) {
  constexpr int32_t kCount = 37;
  CDenormNoise gen = seeded(5), dbl = seeded(5), flt = seeded(5), inPlace = seeded(5);
  std::vector<double> noise(kCount), zeros(kCount, 0.0), added(kCount), fromFloat(kCount);
  gen.generate(noise.data(), kCount);
  dbl.addToDouble(zeros.data(), added.data(), kCount);
  EXPECT_EQ(added, noise);

  std::vector<float> in(kCount);
  for (int32_t i = 0; i < kCount; ++i)
    in[size_t(i)] = 0.1f * float(i) - 1.3f;
  flt.addToFloat(in.data(), fromFloat.data(), kCount);
  std::vector<double> same(kCount);
  for (int32_t i = 0; i < kCount; ++i)
    same[size_t(i)] = double(in[size_t(i)]) + 1.0;
  inPlace.addToDouble(same.data(), same.data(), kCount);
  for (int32_t i = 0; i < kCount; ++i) {
    EXPECT_EQ(fromFloat[size_t(i)], double(in[size_t(i)]) + noise[size_t(i)]) << i;
    EXPECT_EQ(same[size_t(i)], double(in[size_t(i)]) + 1.0 + noise[size_t(i)]) << i;
  }
  EXPECT_EQ(stateOf(gen), stateOf(dbl));
  EXPECT_EQ(stateOf(gen), stateOf(flt));
}

TEST(DenormNoiseTest, GlobalSeedsDifferPerOwner) {
  CDenormNoise a, b;
  a.seedFromGlobal();
  b.seedFromGlobal();
  EXPECT_NE(stateOf(a), stateOf(b));
}

} // namespace
} // namespace orv

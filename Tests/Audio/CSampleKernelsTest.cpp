#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Audio/CSampleKernels.h"

namespace orv {
namespace {

using K = CSampleKernels;
using Call = void (*)(double* out, const double* const* in, double s, int32_t n);

// One operation: the kernel, and the plain loop it must equal (it reads
// through the pointers at every sample, so overlaps act as they would in
// any sample-by-sample loop).
struct COp {
  const char* name;
  int32_t inputs;
  Call kernel;
  Call plain;
};

#define ORV_KERNEL(call) [](double* out, const double* const* in, double s, int32_t n) { \
    const double *a = in[0], *b = in[1], *c = in[2], *d = in[3];                          \
    (void)a, (void)b, (void)c, (void)d, (void)s;                                          \
    call;                                                                                 \
  }
#define ORV_PLAIN(expr) [](double* out, const double* const* in, double s, int32_t n) { \
    const double *a = in[0], *b = in[1], *c = in[2], *d = in[3];                        \
    (void)a, (void)b, (void)c, (void)d, (void)s;                                        \
    for (int32_t i = 0; i < n; ++i)                                                     \
      out[i] = expr;                                                                    \
  }

const COp kOps[] = {
    {"copy", 1, ORV_KERNEL(K::copy(out, a, n)), ORV_PLAIN(a[i])},
    {"addScalar", 1, ORV_KERNEL(K::addScalar(out, a, s, n)), ORV_PLAIN(a[i] + s)},
    {"addFirst", 1, ORV_KERNEL(K::addFirst(out, a, n)), ORV_PLAIN(out[i] + a[0])},
    {"add2", 2, ORV_KERNEL(K::add(out, a, b, n)), ORV_PLAIN(a[i] + b[i])},
    {"accumulate", 1, ORV_KERNEL(K::accumulate(out, a, n)), ORV_PLAIN(out[i] + a[i])},
    {"add3", 3, ORV_KERNEL(K::add(out, a, b, c, n)), ORV_PLAIN(a[i] + b[i] + c[i])},
    {"add4", 4, ORV_KERNEL(K::add(out, a, b, c, d, n)), ORV_PLAIN(a[i] + b[i] + c[i] + d[i])},
    {"multiplyAdd", 2, ORV_KERNEL(K::multiplyAdd(out, a, s, b, n)), ORV_PLAIN(a[i] * s + b[i])},
    {"accumulateScaled", 1, ORV_KERNEL(K::accumulateScaled(out, a, s, n)), ORV_PLAIN(out[i] + a[i] * s)},
    {"subtract", 2, ORV_KERNEL(K::subtract(out, a, b, n)), ORV_PLAIN(a[i] - b[i])},
    {"max2", 2, ORV_KERNEL(K::max(out, a, b, n)), ORV_PLAIN(a[i] < b[i] ? b[i] : a[i])},
    {"accumulateMax", 1, ORV_KERNEL(K::accumulateMax(out, a, n)), ORV_PLAIN(out[i] < a[i] ? a[i] : out[i])},
    {"max3", 3, ORV_KERNEL(K::max(out, a, b, c, n)), ORV_PLAIN(std::max(std::max(a[i], b[i]), c[i]))},
    {"max4", 4, ORV_KERNEL(K::max(out, a, b, c, d, n)),
     ORV_PLAIN(std::max(std::max(std::max(a[i], b[i]), c[i]), d[i]))},
    {"min2", 2, ORV_KERNEL(K::min(out, a, b, n)), ORV_PLAIN(b[i] < a[i] ? b[i] : a[i])},
    {"min3", 3, ORV_KERNEL(K::min(out, a, b, c, n)), ORV_PLAIN(std::min(std::min(a[i], b[i]), c[i]))},
    {"min4", 4, ORV_KERNEL(K::min(out, a, b, c, d, n)),
     ORV_PLAIN(std::min(std::min(std::min(a[i], b[i]), c[i]), d[i]))},
    {"blend", 2, ORV_KERNEL(K::blend(out, a, b, s, n)), ORV_PLAIN(b[i] + (a[i] - b[i]) * s)},
    {"weightedSum", 3, ORV_KERNEL(K::weightedSum(out, a, b, c, n)), ORV_PLAIN(a[i] * c[0] + b[i] * c[1])},
    {"blendByArray", 3, ORV_KERNEL(K::blendByArray(out, a, b, c, n)), ORV_PLAIN(b[i] + (a[i] - b[i]) * c[i])},
    {"blendByArrayScaled", 3, ORV_KERNEL(K::blendByArrayScaled(out, a, b, c, s, n)),
     ORV_PLAIN((b[i] + (a[i] - b[i]) * c[i]) * s)},
    {"addScaled2", 2, ORV_KERNEL(K::addScaled(out, a, b, s, n)), ORV_PLAIN((a[i] + b[i]) * s)},
    {"addScaled3", 3, ORV_KERNEL(K::addScaled(out, a, b, c, s, n)), ORV_PLAIN((a[i] + b[i] + c[i]) * s)},
    {"scale", 1, ORV_KERNEL(K::scale(out, a, s, n)), ORV_PLAIN(a[i] * s)},
    {"scaleInPlace", 0, ORV_KERNEL(K::scaleInPlace(out, s, n)), ORV_PLAIN(out[i] * s)},
    {"multiply", 2, ORV_KERNEL(K::multiply(out, a, b, n)), ORV_PLAIN(a[i] * b[i])},
    {"multiplyInPlace", 1, ORV_KERNEL(K::multiplyInPlace(out, a, n)), ORV_PLAIN(out[i] * a[i])},
    {"multiplyAccumulate", 2, ORV_KERNEL(K::multiplyAccumulate(out, a, b, n)), ORV_PLAIN(out[i] + a[i] * b[i])},
    {"divide", 2, ORV_KERNEL(K::divide(out, a, b, n)), ORV_PLAIN(a[i] / b[i])},
    {"abs", 1, ORV_KERNEL(K::abs(out, a, n)), ORV_PLAIN(std::fabs(a[i]))},
    {"sqrt", 1, ORV_KERNEL(K::sqrt(out, a, n)), ORV_PLAIN(std::sqrt(a[i]))},
    {"clear", 0, ORV_KERNEL(K::clear(out, n)), ORV_PLAIN(0.0)},
    {"fill", 0, ORV_KERNEL(K::fill(out, s, n)), ORV_PLAIN(s)},
    {"fillFirst", 1, ORV_KERNEL(K::fillFirst(out, a, n)), ORV_PLAIN(a[0])},
    {"clamp", 1, ORV_KERNEL(K::clamp(out, a, s, n)), ORV_PLAIN(std::min(std::max(a[i], -s), s))},
};

constexpr int32_t kRegion = 1100;
constexpr int32_t kRegions = 6;
constexpr double kScalar = 0.75;

// Output and inputs as offsets into one arena of regions, so that they can
// coincide or overlap.
struct CLayout {
  std::string name;
  int32_t out;
  int32_t in[4];
};

std::vector<double> arena() {
  std::mt19937 gen(31);
  std::uniform_real_distribution<double> d(-2.0, 2.0);
  std::vector<double> v(size_t(kRegion) * kRegions);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = i % 97 == 0 ? -0.0 : i % 89 == 0 ? 0.0 : d(gen);
  return v;
}

std::vector<CLayout> layouts(int32_t inputs) {
  auto region = [](int32_t r) { return 8 + r * kRegion; };
  const CLayout apart{"apart", region(0), {region(1), region(2), region(3), region(4)}};
  std::vector<CLayout> all{apart};
  for (int32_t k = 0; k < inputs; ++k) {
    CLayout same = apart;
    same.name = "out = input " + std::to_string(k + 1);
    same.out = apart.in[k];
    all.push_back(same);
    for (int32_t off : {-5, -4, -3, -2, -1, 1, 2, 3, 4, 5}) {
      CLayout near = apart;
      near.name = "out = input " + std::to_string(k + 1) + " + " + std::to_string(off);
      near.out = apart.in[k] + off;
      all.push_back(near);
    }
  }
  return all;
}

void runOp(Call call, const CLayout& layout, int32_t n, std::vector<double>& memory) {
  const double* in[4];
  for (int32_t k = 0; k < 4; ++k)
    in[k] = memory.data() + layout.in[k];
  call(memory.data() + layout.out, in, kScalar, n);
}

bool sameBits(const std::vector<double>& x, const std::vector<double>& y, size_t& at) {
  for (at = 0; at < x.size(); ++at)
    if (std::memcmp(&x[at], &y[at], sizeof(double)) != 0)
      return false;
  return true;
}

TEST(SampleKernels, EveryOperationEqualsAPlainLoopApartInPlaceAndOverlapping) {
  const std::vector<double> start = arena();
  std::vector<int32_t> counts{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1000};
  for (const COp& op : kOps)
    for (const CLayout& layout : layouts(op.inputs))
      for (int32_t n : counts) {
        std::vector<double> got = start, want = start;
        runOp(op.kernel, layout, n, got);
        runOp(op.plain, layout, n, want);
        size_t at = 0;
        // The whole arena: nothing beyond the output is written either.
        ASSERT_TRUE(sameBits(got, want, at))
            << op.name << ", " << layout.name << ", count " << n << ": at " << at << " " << got[at] << " vs "
            << want[at];
      }
}

TEST(SampleKernels, ACountOfZeroOrLessWritesNothing) {
  const std::vector<double> start = arena();
  for (const COp& op : kOps)
    for (const CLayout& layout : layouts(op.inputs))
      for (int32_t n : {0, -1, -4, -1000}) {
        std::vector<double> got = start;
        runOp(op.kernel, layout, n, got);
        size_t at = 0;
        ASSERT_TRUE(sameBits(got, start, at)) << op.name << ", " << layout.name << ", count " << n;
      }
}

TEST(SampleKernels, AnElementTheOutputCoversIsReadAsThePlainLoopReadsIt) {
  // out += a[0] with a[0] inside the output: from there on the plain loop
  // adds the doubled sample.
  std::vector<double> v{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  K::addFirst(v.data(), v.data() + 2, 10);
  EXPECT_EQ(v, (std::vector<double>{4, 5, 6, 10, 11, 12, 13, 14, 15, 16}));
}

} // namespace
} // namespace orv

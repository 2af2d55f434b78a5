#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "Platform/CThreadRole.h"

namespace orv {

// Element-wise loops over arrays of 64-bit samples: out[i] from the inputs'
// samples i, for i from 0 to count - 1. A count of 0 or less writes nothing.
//
// The loops take four samples per step, every load of a step before its
// stores, so that they vectorise without alias checks; a scalar loop does
// the rest. That equals a plain sample-by-sample loop unless the output
// starts 1 to 3 samples after an input, so an output closer than 4 samples
// to any input (other than the same array: in place is fine) takes the
// plain loop. Operations that read one element of an array (addFirst,
// fillFirst, weightedSum) read it once, unless the output covers it.
class CSampleKernels {
public:
  // out = a
  ORV_REALTIME static void copy(double* out, const double* a, int32_t n) noexcept {
    run(out, n, [](double x) { return x; }, a);
  }
  // out = a + s
  ORV_REALTIME static void addScalar(double* out, const double* a, double s, int32_t n) noexcept {
    run(out, n, [s](double x) { return x + s; }, a);
  }
  // out += a[0]
  ORV_REALTIME static void addFirst(double* out, const double* a, int32_t n) noexcept {
    if (covers(out, n, a))
      plain(out, n, [a](double o) { return o + a[0]; }, out);
    else
      addScalar(out, out, a[0], n);
  }
  // out = a + b
  ORV_REALTIME static void add(double* out, const double* a, const double* b, int32_t n) noexcept {
    run(out, n, [](double x, double y) { return x + y; }, a, b);
  }
  // out += a
  ORV_REALTIME static void accumulate(double* out, const double* a, int32_t n) noexcept {
    run(out, n, [](double o, double x) { return o + x; }, out, a);
  }
  // out = a + b + c
  ORV_REALTIME static void add(double* out, const double* a, const double* b, const double* c, int32_t n) noexcept {
    run(out, n, [](double x, double y, double z) { return x + y + z; }, a, b, c);
  }
  // out = a + b + c + d
  ORV_REALTIME static void add(double* out, const double* a, const double* b, const double* c, const double* d,
                               int32_t n) noexcept {
    run(out, n, [](double x, double y, double z, double w) { return x + y + z + w; }, a, b, c, d);
  }
  // out = a * s + b
  ORV_REALTIME static void multiplyAdd(double* out, const double* a, double s, const double* b, int32_t n) noexcept {
    run(out, n, [s](double x, double y) { return x * s + y; }, a, b);
  }
  // out += a * s
  ORV_REALTIME static void accumulateScaled(double* out, const double* a, double s, int32_t n) noexcept {
    run(out, n, [s](double o, double x) { return o + x * s; }, out, a);
  }
  // out = a - b
  ORV_REALTIME static void subtract(double* out, const double* a, const double* b, int32_t n) noexcept {
    run(out, n, [](double x, double y) { return x - y; }, a, b);
  }
  // out = max(a, b), std::max's rule: a unless a < b
  ORV_REALTIME static void max(double* out, const double* a, const double* b, int32_t n) noexcept {
    run(out, n, [](double x, double y) { return std::max(x, y); }, a, b);
  }
  // out = max(out, a)
  ORV_REALTIME static void accumulateMax(double* out, const double* a, int32_t n) noexcept {
    run(out, n, [](double o, double x) { return std::max(o, x); }, out, a);
  }
  // out = max(max(a, b), c)
  ORV_REALTIME static void max(double* out, const double* a, const double* b, const double* c, int32_t n) noexcept {
    run(out, n, [](double x, double y, double z) { return std::max(std::max(x, y), z); }, a, b, c);
  }
  // out = max(max(max(a, b), c), d)
  ORV_REALTIME static void max(double* out, const double* a, const double* b, const double* c, const double* d,
                               int32_t n) noexcept {
    run(out, n, [](double x, double y, double z, double w) { return std::max(std::max(std::max(x, y), z), w); }, a,
        b, c, d);
  }
  // out = min(a, b), std::min's rule: a unless b < a
  ORV_REALTIME static void min(double* out, const double* a, const double* b, int32_t n) noexcept {
    run(out, n, [](double x, double y) { return std::min(x, y); }, a, b);
  }
  // out = min(min(a, b), c)
  ORV_REALTIME static void min(double* out, const double* a, const double* b, const double* c, int32_t n) noexcept {
    run(out, n, [](double x, double y, double z) { return std::min(std::min(x, y), z); }, a, b, c);
  }
  // out = min(min(min(a, b), c), d)
  ORV_REALTIME static void min(double* out, const double* a, const double* b, const double* c, const double* d,
                               int32_t n) noexcept {
    run(out, n, [](double x, double y, double z, double w) { return std::min(std::min(std::min(x, y), z), w); }, a,
        b, c, d);
  }
  // out = b + (a - b) * s: a at s = 1, b at s = 0
  ORV_REALTIME static void blend(double* out, const double* a, const double* b, double s, int32_t n) noexcept {
    run(out, n, [s](double x, double y) { return y + (x - y) * s; }, a, b);
  }
  // out = a * w[0] + b * w[1]
  ORV_REALTIME static void weightedSum(double* out, const double* a, const double* b, const double* w,
                                       int32_t n) noexcept {
    if (covers(out, n, w) || covers(out, n, w + 1)) {
      plain(out, n, [w](double x, double y) { return x * w[0] + y * w[1]; }, a, b);
      return;
    }
    const double w0 = w[0], w1 = w[1];
    run(out, n, [w0, w1](double x, double y) { return x * w0 + y * w1; }, a, b);
  }
  // out = b + (a - b) * w
  ORV_REALTIME static void blendByArray(double* out, const double* a, const double* b, const double* w,
                                        int32_t n) noexcept {
    run(out, n, [](double x, double y, double z) { return y + (x - y) * z; }, a, b, w);
  }
  // out = (b + (a - b) * w) * s
  ORV_REALTIME static void blendByArrayScaled(double* out, const double* a, const double* b, const double* w,
                                              double s, int32_t n) noexcept {
    run(out, n, [s](double x, double y, double z) { return (y + (x - y) * z) * s; }, a, b, w);
  }
  // out = (a + b) * s
  ORV_REALTIME static void addScaled(double* out, const double* a, const double* b, double s, int32_t n) noexcept {
    run(out, n, [s](double x, double y) { return (x + y) * s; }, a, b);
  }
  // out = (a + b + c) * s
  ORV_REALTIME static void addScaled(double* out, const double* a, const double* b, const double* c, double s,
                                     int32_t n) noexcept {
    run(out, n, [s](double x, double y, double z) { return (x + y + z) * s; }, a, b, c);
  }
  // out = a * s
  ORV_REALTIME static void scale(double* out, const double* a, double s, int32_t n) noexcept {
    run(out, n, [s](double x) { return x * s; }, a);
  }
  // out *= s
  ORV_REALTIME static void scaleInPlace(double* out, double s, int32_t n) noexcept { scale(out, out, s, n); }
  // out = a * b
  ORV_REALTIME static void multiply(double* out, const double* a, const double* b, int32_t n) noexcept {
    run(out, n, [](double x, double y) { return x * y; }, a, b);
  }
  // out *= a
  ORV_REALTIME static void multiplyInPlace(double* out, const double* a, int32_t n) noexcept {
    run(out, n, [](double o, double x) { return o * x; }, out, a);
  }
  // out += a * b
  ORV_REALTIME static void multiplyAccumulate(double* out, const double* a, const double* b, int32_t n) noexcept {
    run(out, n, [](double o, double x, double y) { return o + x * y; }, out, a, b);
  }
  // out = a / b
  ORV_REALTIME static void divide(double* out, const double* a, const double* b, int32_t n) noexcept {
    run(out, n, [](double x, double y) { return x / y; }, a, b);
  }
  // out = |a|, the sign bit cleared
  ORV_REALTIME static void abs(double* out, const double* a, int32_t n) noexcept {
    run(out, n, [](double x) { return std::fabs(x); }, a);
  }
  // out = sqrt(a); negative samples give NaN
  ORV_REALTIME static void sqrt(double* out, const double* a, int32_t n) noexcept;
  // out = 0
  ORV_REALTIME static void clear(double* out, int32_t n) noexcept { fill(out, 0.0, n); }
  // out = s
  ORV_REALTIME static void fill(double* out, double s, int32_t n) noexcept {
    run(out, n, [s]() { return s; });
  }
  // out = a[0]
  ORV_REALTIME static void fillFirst(double* out, const double* a, int32_t n) noexcept {
    if (covers(out, n, a))
      plain(out, n, [a]() { return a[0]; });
    else
      fill(out, a[0], n);
  }
  // out = a limited to [-s, s]: min(max(a, -s), s)
  ORV_REALTIME static void clamp(double* out, const double* a, double s, int32_t n) noexcept {
    run(out, n, [s](double x) { return std::min(std::max(x, -s), s); }, a);
  }

private:
  static constexpr int32_t kStep = 4;

  struct CQuad {
    double v[kStep];
  };

  static CQuad load(const double* p) noexcept { return CQuad{{p[0], p[1], p[2], p[3]}}; }

  // Whether out and in are different arrays less than kStep samples apart.
  static bool near(const double* out, const double* in) noexcept {
    const intptr_t d = intptr_t(out) - intptr_t(in);
    constexpr intptr_t kBytes = intptr_t(kStep * sizeof(double));
    return d != 0 && d > -kBytes && d < kBytes;
  }
  // Whether the n samples at out include *p.
  static bool covers(const double* out, int32_t n, const double* p) noexcept {
    const uintptr_t d = uintptr_t(p) - uintptr_t(out);
    return n > 0 && d < uintptr_t(n) * sizeof(double);
  }

  template <int L, class F, class T>
  static double lane(const F& f, const T& quads) noexcept {
    return std::apply([&f](const auto&... q) { return f(q.v[L]...); }, quads);
  }

  template <class F, class... P>
  static void plain(double* out, int32_t n, const F& f, const P*... in) noexcept {
    for (int32_t i = 0; i < n; ++i)
      out[i] = f(in[i]...);
  }

  template <class F, class... P>
  static void run(double* out, int32_t n, const F& f, const P*... in) noexcept {
    if (n <= 0)
      return;
    if ((near(out, in) || ...)) {
      plain(out, n, f, in...);
      return;
    }
    int32_t i = 0;
    for (; i + kStep <= n; i += kStep) {
      const auto quads = std::make_tuple(load(in + i)...);
      const double r0 = lane<0>(f, quads), r1 = lane<1>(f, quads), r2 = lane<2>(f, quads), r3 = lane<3>(f, quads);
      out[i] = r0;
      out[i + 1] = r1;
      out[i + 2] = r2;
      out[i + 3] = r3;
    }
    for (; i < n; ++i)
      out[i] = f(in[i]...);
  }
};

inline void CSampleKernels::sqrt(double* out, const double* a, int32_t n) noexcept {
  if (n <= 0)
    return;
  if (near(out, a)) {
    plain(out, n, [](double x) { return std::sqrt(x); }, a);
    return;
  }
  // std::sqrt keeps errno for negative samples and does not vectorise; the
  // instruction gives the same results.
  int32_t i = 0;
  for (; i + kStep <= n; i += kStep) {
    const __m128d lo = _mm_sqrt_pd(_mm_loadu_pd(a + i));
    const __m128d hi = _mm_sqrt_pd(_mm_loadu_pd(a + i + 2));
    _mm_storeu_pd(out + i, lo);
    _mm_storeu_pd(out + i + 2, hi);
  }
  for (; i < n; ++i)
    out[i] = std::sqrt(a[i]);
}

} // namespace orv

#include "Audio/Processes/CSignalGuard.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "Audio/CAudioModule.h"
#include "Audio/CAudioProcessContext.h"
#include "Audio/CAudioProcessTerminalBase.h"

namespace orv {

const char* const CSignalGuard::kReport = "Non-finite samples in the signal: the module's state was reset";

CSignalGuard::EScan CSignalGuard::scan(const double* samples, int32_t n) noexcept {
  if (samples == nullptr)
    return kWithinKnee;
  // x - x is 0 for a finite x and NaN otherwise. Four samples a step in two
  // pairs of lanes (the compiler keeps a sum's order, so it would not).
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
  __m128d poison0 = _mm_setzero_pd(), poison1 = _mm_setzero_pd();
  __m128d peak0 = _mm_setzero_pd(), peak1 = _mm_setzero_pd();
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128d a = _mm_loadu_pd(samples + i);
    const __m128d b = _mm_loadu_pd(samples + i + 2);
    poison0 = _mm_add_pd(poison0, _mm_sub_pd(a, a));
    poison1 = _mm_add_pd(poison1, _mm_sub_pd(b, b));
    peak0 = _mm_max_pd(peak0, _mm_and_pd(a, magnitude));
    peak1 = _mm_max_pd(peak1, _mm_and_pd(b, magnitude));
  }
  const __m128d poison2 = _mm_add_pd(poison0, poison1);
  const __m128d peak2 = _mm_max_pd(peak0, peak1);
  double poison = _mm_cvtsd_f64(poison2) + _mm_cvtsd_f64(_mm_unpackhi_pd(poison2, poison2));
  double peak = std::max(_mm_cvtsd_f64(peak2), _mm_cvtsd_f64(_mm_unpackhi_pd(peak2, peak2)));
  for (; i < n; ++i) {
    poison += samples[i] - samples[i];
    peak = std::max(peak, std::fabs(samples[i]));
  }
  if (!(poison == 0.0))
    return kNonFinite;
  return peak > kKnee ? kAboveKnee : kWithinKnee;
}

bool CSignalGuard::isFinite(const double* samples, int32_t n) noexcept {
  if (samples == nullptr)
    return true;
  __m128d poison0 = _mm_setzero_pd(), poison1 = _mm_setzero_pd();
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128d a = _mm_loadu_pd(samples + i);
    const __m128d b = _mm_loadu_pd(samples + i + 2);
    poison0 = _mm_add_pd(poison0, _mm_sub_pd(a, a));
    poison1 = _mm_add_pd(poison1, _mm_sub_pd(b, b));
  }
  const __m128d poison2 = _mm_add_pd(poison0, poison1);
  double poison = _mm_cvtsd_f64(poison2) + _mm_cvtsd_f64(_mm_unpackhi_pd(poison2, poison2));
  for (; i < n; ++i)
    poison += samples[i] - samples[i];
  return poison == 0.0;
}

void CSignalGuard::softLimit(const double* in, double* out, int32_t n) noexcept {
  for (int32_t i = 0; i < n; ++i)
    out[i] = softLimit(in[i]);
}

bool CSignalGuard::check(const CAudioModule& module, bool finite) noexcept {
  if (finite) {
    faulted = false;
    return true;
  }
  if (faulted)
    return false;
  faulted = true;
  CAudioProcessContext* context = module.terminal != nullptr ? module.terminal->getContext() : nullptr;
  if (context != nullptr)
    context->errors.postOnce(kReport, module.terminal->getFullName());
  return false;
}

} // namespace orv

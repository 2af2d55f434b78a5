#include "Audio/Processes/CSignalGuard.h"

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
  // x - x is 0 for a finite x and NaN otherwise; both sums vectorise.
  double poison = 0.0, peak = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    poison += samples[i] - samples[i];
    peak = std::max(peak, std::fabs(samples[i]));
  }
  if (!(poison == 0.0))
    return kNonFinite;
  return peak > kKnee ? kAboveKnee : kWithinKnee;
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

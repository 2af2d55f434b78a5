#include "Audio/Processes/CKWeightingFilter.h"

#include <cmath>

namespace orv {

void CKWeightingFilter::setup(double sampleRate) noexcept {
  // Below the rates a host may set the shelf's frequency would pass
  // Nyquist: such rates use the coefficients of 8 kHz.
  const double x = 1.0 / (sampleRate >= kMinRate ? sampleRate : kMinRate);
  {
    // High-pass at 239.61223106957323 / 2 pi Hz.
    const double w = 239.61223106957323 * x;
    const double s = std::sin(w), c = std::cos(w);
    const double alpha = s * std::sinh(211.07623108366076 * x / s);
    const double h = 1.0 / (1.0 + alpha);
    highPass.b0 = 0.5 * (1.0 + c) * h;
    highPass.b1 = -(1.0 + c) * h;
    highPass.b2 = highPass.b0;
    highPass.f1 = 2.0 * c * h;
    highPass.f2 = (alpha - 1.0) * h;
  }
  {
    // High shelf at 9429.912441572329 / 2 pi Hz, A = 1.2588999027632095.
    const double w = 9429.912441572329 * x;
    const double s = std::sin(w), c = std::cos(w);
    const double a = 2.244014173540987 * s * std::sinh(6168.293148788002 * x / s);
    const double t = 0.2588999027632095 * c;
    const double n = 2.2588999027632095 - t + a;
    shelf.b0 = 1.2588999027632095 * (2.2588999027632095 + t + a) / n;
    shelf.b1 = (-0.6518581248280177 - 5.687457735880856 * c) / n;
    shelf.b2 = 1.2588999027632095 * (2.2588999027632095 + t - a) / n;
    shelf.f1 = (4.517799805526419 * c - 0.517799805526419) / n;
    shelf.f2 = (t - 2.2588999027632095 + a) / n;
  }
  clear();
}

void CKWeightingFilter::clear() noexcept {
  highPass.v1 = highPass.v2 = 0.0;
  shelf.v1 = shelf.v2 = 0.0;
}

} // namespace orv

#pragma once

#include <xmmintrin.h>

#include <cstdint>

namespace orv::plat {

// Flush-to-zero and denormals-are-zero (MXCSR bits 0x8000 and 0x0040) for
// the duration of a scope, so that decaying signals never reach the slow
// denormal range; the previous control word comes back at the end. A scope
// whose thread runs with both modes already changes nothing.
class CFloatModeScope {
public:
  static constexpr uint32_t kModes = 0x8040u;

  CFloatModeScope() noexcept : saved(_mm_getcsr()) {
    if ((saved & kModes) != kModes)
      _mm_setcsr(saved | kModes);
  }
  ~CFloatModeScope() {
    if ((saved & kModes) != kModes)
      _mm_setcsr(saved);
  }
  CFloatModeScope(const CFloatModeScope&) = delete;
  CFloatModeScope& operator=(const CFloatModeScope&) = delete;

  // Both modes on for the calling thread.
  static bool isOn() noexcept { return (_mm_getcsr() & kModes) == kModes; }

private:
  const uint32_t saved;
};

} // namespace orv::plat

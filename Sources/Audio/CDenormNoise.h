#pragma once

#include <cstdint>

#include "Core/CCheckedObject.h"
#include "Platform/CThreadRole.h"

namespace orv {

// A reproducible stream of tiny noise (|x| <= 2^-42, about -253 dB), added to
// graph inputs so that decaying feedback never reaches denormals and written
// instead of exact silence. A 192-bit state of multiplications, rotations,
// additions and exclusive-ors; each step gives one 64-bit word, that is four
// samples of 16 bits each, lowest first. A call for n samples runs ceil(n / 4)
// steps and drops what is left of the last word. One owner, one thread.
class CDenormNoise : public CCheckedObject {
public:
  static constexpr double kScale = 0x1p-57;
  static constexpr double kOffset = 0x1p-42;

  // x = n, y = z = 0, then five steps whose words are dropped.
  ORV_REALTIME void seed(uint64_t n) noexcept;
  // Seeds from the process-wide counter (Core/CGlobalSeed).
  void seedFromGlobal() noexcept;

  ORV_REALTIME void generate(double* out, int32_t count) noexcept;
  // out[i] = in[i] + noise; in may be out.
  ORV_REALTIME void addToDouble(const double* in, double* out, int32_t count) noexcept;
  // out[i] = double(in[i]) + noise.
  ORV_REALTIME void addToFloat(const float* in, double* out, int32_t count) noexcept;

  // One step; public for tests of the stream.
  ORV_REALTIME uint64_t step() noexcept {
    x *= 2 * y + 1;
    const uint64_t r = (x << 32) | (x >> 32);
    z += r + 0xAAAAAAAAAAAAAAAAull;
    y += x + 0x5555555555555555ull;
    x ^= z;
    return r ^ y;
  }
  static double sampleOf(uint64_t word, int k) noexcept {
    return double((word >> (16 * k)) & 0xFFFF) * kScale - kOffset;
  }

  uint64_t x = 0;
  uint64_t y = 0;
  uint64_t z = 0;

private:
  // Calls put(i, noise) for i = 0 .. count - 1.
  template <class Put>
  void run(int32_t count, Put put) noexcept;
};

} // namespace orv

#include "Audio/CDenormNoise.h"

#include "Core/CGlobalSeed.h"

namespace orv {

void CDenormNoise::seed(uint64_t n) noexcept {
  x = n;
  y = 0;
  z = 0;
  for (int i = 0; i < 5; ++i)
    (void)step();
}

void CDenormNoise::seedFromGlobal() noexcept { seed(nextGlobalSeed()); }

template <class Put>
void CDenormNoise::run(int32_t count, Put put) noexcept {
  int32_t i = 0;
  // Two words, eight samples, per round.
  for (; i + 8 <= count; i += 8) {
    const uint64_t a = step();
    const uint64_t b = step();
    for (int k = 0; k < 4; ++k)
      put(i + k, sampleOf(a, k));
    for (int k = 0; k < 4; ++k)
      put(i + 4 + k, sampleOf(b, k));
  }
  for (; i < count; i += 4) {
    const uint64_t w = step();
    const int n = count - i < 4 ? count - i : 4;
    for (int k = 0; k < n; ++k)
      put(i + k, sampleOf(w, k));
  }
}

void CDenormNoise::generate(double* out, int32_t count) noexcept {
  run(count, [out](int32_t i, double v) { out[i] = v; });
}

void CDenormNoise::addToDouble(const double* in, double* out, int32_t count) noexcept {
  run(count, [in, out](int32_t i, double v) { out[i] = in[i] + v; });
}

void CDenormNoise::addToFloat(const float* in, double* out, int32_t count) noexcept {
  run(count, [in, out](int32_t i, double v) { out[i] = double(in[i]) + v; });
}

} // namespace orv

// The spotlight over one 256 x 128 sector (the light's shipped amplitude,
// a radius of 320 pixels, the centre at the sector's left edge, so that the
// sector holds the steep middle of the table and its flat end) against a
// solid fill of the same sector, after checking that its pixels equal the
// per-pixel rule written out plainly. Goal: at most 5x the fill.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "BenchSupport.h"
#include "Other/CColor.h"
#include "Other/CLinearBitmap.h"
#include "UI/Controls/CSpotlightBase.h"

namespace {

using orv::CIntRect;
using orv::CLinearBitmap;
using orv::CSpotlightBase;

constexpr int32_t kWidth = 256, kHeight = 128;
constexpr double kCenterX = 0.0, kCenterY = 40.5, kRadius = 320.0;
constexpr double kAmplitude = 0.35 * 32768;
const uint8_t kColor[3] = {240, 241, 244};

void pattern(CLinearBitmap& bitmap) {
  for (int32_t y = 0; y < bitmap.height; ++y)
    for (int32_t x = 0; x < bitmap.width; ++x) {
      uint8_t* p = bitmap.pixel(x, y);
      p[0] = uint8_t(x + y);
      p[1] = uint8_t(3 * x);
      p[2] = uint8_t(255 - y);
      p[3] = 0;
    }
}

// The rule pixel by pixel.
void plainRule(CLinearBitmap& bitmap, const double* table, double tail) {
  for (int32_t y = 0; y < bitmap.height; ++y)
    for (int32_t x = 0; x < bitmap.width; ++x) {
      const double dx = x - kCenterX, dy = y - kCenterY;
      const double v = (dx * dx + dy * dy) * ((1.5 / kRadius) * (1.5 / kRadius)) * 14.285714285714285;
      const int32_t k = v < 100 ? int32_t(v) : 100;
      double w = tail;
      if (k <= 99)
        w = table[k] + ((k < 99 ? table[k + 1] : tail) - table[k]) * (v - k);
      const int32_t W = int32_t(w);
      uint8_t* p = bitmap.pixel(x, y);
      for (int c = 0; c < 3; ++c)
        p[c] = uint8_t((p[c] + (((kColor[c] - p[c]) * W) >> 15)) & 0xFF);
    }
}

struct CScene {
  CScene() {
    orv::bench::check(target.resize(kWidth, kHeight));
    pattern(target);
    CSpotlightBase::buildTable(kAmplitude, table, tail);
    fill.setLinear(90, 120, 150);
  }
  CLinearBitmap target;
  double table[CSpotlightBase::kTableSize];
  double tail = 0.0;
  orv::CColor fill;
};

CScene& scene() {
  static CScene s;
  return s;
}

void spotlight(benchmark::State& state) {
  CScene& s = scene();
  const CIntRect all = s.target.bounds();
  for (auto _ : state) {
    CSpotlightBase::lightRect(s.target, all, 0, 0, kCenterX, kCenterY, kRadius, s.table, s.tail, kColor);
    benchmark::ClobberMemory();
  }
}

void solidFill(benchmark::State& state) {
  CScene& s = scene();
  const CIntRect all = s.target.bounds();
  for (auto _ : state) {
    CLinearBitmap::fillRectColor(s.target, all, s.fill, 255, 1.0);
    benchmark::ClobberMemory();
  }
}

// The spotlight's pixels against the rule's, from the same start.
bool sameAsTheRule() {
  CLinearBitmap a, b;
  double table[CSpotlightBase::kTableSize], tail = 0.0;
  CSpotlightBase::buildTable(kAmplitude, table, tail);
  orv::bench::check(a.resize(kWidth, kHeight));
  orv::bench::check(b.resize(kWidth, kHeight));
  pattern(a);
  pattern(b);
  CSpotlightBase::lightRect(a, a.bounds(), 0, 0, kCenterX, kCenterY, kRadius, table, tail, kColor);
  plainRule(b, table, tail);
  for (int32_t y = 0; y < kHeight; ++y)
    if (std::memcmp(a.pixel(0, y), b.pixel(0, y), size_t(kWidth) * 4) != 0)
      return false;
  return true;
}

constexpr double kGoal = 5.0;

} // namespace

int main(int argc, char** argv) {
  if (!sameAsTheRule()) {
    std::fprintf(stderr, "SpotlightBench: the light differs from the per-pixel rule\n");
    return 1;
  }
  benchmark::RegisterBenchmark("spotlight/256x128", spotlight);
  benchmark::RegisterBenchmark("fill/solid/256x128", solidFill);
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.05", results))
    return 1;
  const double light = results.best("spotlight/256x128"), fill = results.best("fill/solid/256x128");
  if (light < 0 || fill < 0)
    return 0;  // filtered out
  std::printf("\nspotlight over a 256 x 128 sector %.1f us, solid fill %.1f us: %.2fx (goal at most %.1fx)%s\n",
              light * 1e6, fill * 1e6, light / fill, kGoal, light / fill > kGoal ? "  over the goal" : "");
  std::printf("byte-identical to the per-pixel rule\n");
  return 0;
}

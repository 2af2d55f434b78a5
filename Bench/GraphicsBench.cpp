// The bitmap rasteriser against plain reference loops: drawSprite of a 74 x 74
// grey knob layer (opaque and partial alpha) and fillRectColor over an
// 800 x 480 bitmap (solid and blended). Each reference does the same blend of
// the same bytes pixel by pixel, with no spans and no fast paths. Ends with a
// table of the best repetition of every case and the ratio of the two.
#include "Other/CColor.h"
#include "Other/CImageLayerData.h"
#include "Other/CLinearBitmap.h"
#include "Other/CSpriteBlit.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using orv::CColor;
using orv::CImageLayerData;
using orv::CIntRect;
using orv::CLinearBitmap;
using orv::CSpriteBlit;

constexpr int32_t kKnob = 74;

// A knob: a shaded disc with an anti-aliased rim, transparent corners.
std::vector<uint8_t> knobPixels() {
  std::vector<uint8_t> raw(size_t(kKnob) * kKnob * 2);
  const double c = (kKnob - 1) / 2.0, r = kKnob / 2.0 - 1;
  for (int32_t y = 0; y < kKnob; ++y) {
    for (int32_t x = 0; x < kKnob; ++x) {
      const double d = std::hypot(x - c, y - c);
      const double cover = std::fmin(1.0, std::fmax(0.0, r - d + 0.5));
      uint8_t* p = &raw[(size_t(y) * kKnob + x) * 2];
      p[0] = uint8_t(80 + 170 * (1 - double(y) / kKnob));
      p[1] = uint8_t(std::lround(cover * 255));
    }
  }
  return raw;
}

struct CScene {
  std::vector<uint8_t> raw = knobPixels();
  CImageLayerData layer;
  CColor tint;
  CLinearBitmap target;
  CScene() {
    layer.width = layer.height = kKnob;
    layer.format = 2;
    layer.pixels.assign(raw.data(), int32_t(raw.size()));
    if (orv::CError* err = layer.encode()) {
      orv::logAndRelease(err);
      std::abort();
    }
    tint.setShaded(90, 160, 220, 0.5, 1, 0);
    if (orv::CError* err = target.resize(800, 480, true)) {
      orv::logAndRelease(err);
      std::abort();
    }
  }
};

CScene& scene() {
  static CScene s;
  return s;
}

// --- sprites

void spriteOurs(benchmark::State& state, double opacity) {
  CScene& s = scene();
  CSpriteBlit blit;
  CSpriteBlit::prepare(blit, &s.layer, &s.tint, false, opacity);
  const CIntRect clip = s.target.bounds();
  for (auto _ : state) {
    CLinearBitmap::drawSprite(s.target, blit, 100, 100, clip);
    benchmark::ClobberMemory();
  }
}

void spriteReference(benchmark::State& state, double opacity) {
  CScene& s = scene();
  CSpriteBlit blit;
  CSpriteBlit::prepare(blit, &s.layer, &s.tint, false, opacity);
  const int32_t a = blit.partial ? blit.alpha : CSpriteBlit::kFullAlpha;
  const uint8_t* tint = s.tint.table();
  for (auto _ : state) {
    for (int32_t y = 0; y < kKnob; ++y) {
      const uint8_t* src = &s.raw[size_t(y) * kKnob * 2];
      uint8_t* d = s.target.pixel(100, 100 + y);
      for (int32_t x = 0; x < kKnob; ++x, src += 2, d += 4) {
        const uint8_t* c = tint + 4 * src[0];
        const int32_t w = src[1] * a / 255;
        for (int k = 0; k < 3; ++k)
          d[k] = uint8_t(d[k] + (c[k] - d[k]) * w / 32768);
      }
    }
    benchmark::ClobberMemory();
  }
}

// --- fills

void fillOurs(benchmark::State& state, double opacity) {
  CScene& s = scene();
  const CIntRect all = s.target.bounds();
  for (auto _ : state) {
    CLinearBitmap::fillRectColor(s.target, all, s.tint, 200, opacity);
    benchmark::ClobberMemory();
  }
}

void fillReference(benchmark::State& state, double opacity) {
  CScene& s = scene();
  const int32_t alpha = int32_t(std::floor(opacity * 32768 * s.tint.opacity + 0.5));
  const uint8_t* c = s.tint.entry(200);
  for (auto _ : state) {
    for (int32_t y = 0; y < s.target.height; ++y) {
      uint8_t* d = s.target.pixel(0, y);
      for (int32_t x = 0; x < s.target.width; ++x, d += 4) {
        for (int k = 0; k < 3; ++k)
          d[k] = uint8_t(d[k] + (c[k] - d[k]) * alpha / 32768);
      }
    }
    benchmark::ClobberMemory();
  }
}

struct CCase {
  const char* label;
  std::string ours, reference;
};
const CCase kCases[] = {
    {"drawSprite 74x74 opaque", "sprite/opaque/ours", "sprite/opaque/reference"},
    {"drawSprite 74x74 partial", "sprite/partial/ours", "sprite/partial/reference"},
    {"fillRectColor 800x480 solid", "fill/solid/ours", "fill/solid/reference"},
    {"fillRectColor 800x480 blended", "fill/blended/ours", "fill/blended/reference"},
};

void registerAll() {
  benchmark::RegisterBenchmark("sprite/opaque/ours", spriteOurs, 1.0);
  benchmark::RegisterBenchmark("sprite/opaque/reference", spriteReference, 1.0);
  benchmark::RegisterBenchmark("sprite/partial/ours", spriteOurs, 0.5);
  benchmark::RegisterBenchmark("sprite/partial/reference", spriteReference, 0.5);
  benchmark::RegisterBenchmark("fill/solid/ours", fillOurs, 1.0);
  benchmark::RegisterBenchmark("fill/solid/reference", fillReference, 1.0);
  benchmark::RegisterBenchmark("fill/blended/ours", fillOurs, 0.4);
  benchmark::RegisterBenchmark("fill/blended/reference", fillReference, 0.4);
}

constexpr double kGoal = 1.0;

void printTable(const orv::bench::CBestTimes& results) {
  std::printf("\n%-32s %12s %12s %8s\n", "case (us per call)", "ours", "reference", "ratio");
  for (const CCase& c : kCases) {
    const double o = results.best(c.ours), t = results.best(c.reference);
    if (o < 0 || t < 0)
      continue; // filtered out
    std::printf("%-32s %12.3f %12.3f %7.2fx%s\n", c.label, o * 1e6, t * 1e6, o / t,
                o / t > kGoal ? "  over the goal" : "");
  }
  std::printf("ratio = ours / reference, best of the repetitions (lower is better); goal: at most "
              "%.1fx.\n",
              kGoal);
}

} // namespace

int main(int argc, char** argv) {
  registerAll();
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.05", results))
    return 1;
  printTable(results);
  return 0;
}

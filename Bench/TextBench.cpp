// The text engine: a list of 1,000 preset-like names wrapped from scratch,
// re-wrapped after one name changed, and the line lookup by height that
// every mouse move asks for; printed against the goals: under 2 ms, 20 us
// and 0.2 us.

#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"
#include "Other/CFont.h"
#include "Other/CImage.h"
#include "UI/CTextWrapper.h"
#include "UI/Resources/CFontObject.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using orv::CString;
using orv::CTextWrapper;

constexpr double kFullGoal = 2e-3;
constexpr double kOneGoal = 20e-6;
constexpr double kLookupGoal = 0.2e-6;
constexpr int kNames = 1000;

// A font of 7-pixel glyphs (codes 32 to 255), ascent 9, descent 2.
orv::CFont* makeFont() {
  orv::CFont* f = orv::orvNew<orv::CFont>();
  const uint32_t pixels[6 * 8] = {};
  for (int code = 0; code < 256; ++code) {
    orv::CImage* image = f->images.addImage();
    if (code < 32)
      continue;
    orv::CImageLayerData& d = image->addLayer()->data;
    if (d.setPixels(6, 8, 0, -8, 1.0, 0, 1, 255, pixels, 32) != nullptr)
      std::abort();
    d.advance = code == ' ' ? 3.4 : 6.6;
  }
  f->ascent = 9;
  f->descent = 2;
  f->height = 11;
  return f;
}

orv::CFontObject* gFont = nullptr;

CString presetName(int i) {
  static const char* const kWords[] = {"Warm", "Tape", "Echo", "Ping-Pong", "Dark", "Room", "Cathedral",
                                       "Flutter", "Slap", "Vintage", "Low-Pass", "Drive"};
  std::string s = std::string(kWords[i % 12]) + " " + kWords[(i / 12) % 12] + " " + std::to_string(i);
  if (i % 50 == 49)
    return CString("[IMG=is.button#HR:Action]");
  return CString(s.c_str());
}

void fill(CTextWrapper& w) {
  if (w.setFontObject(gFont) != nullptr)
    std::abort();
  w.setAvailableWidth(180);
  w.setTextWrapped(true);
  w.setTextAlignment(CTextWrapper::kAlignLeft);
  w.setParagraphSpacing(1);
  for (int i = 0; i < kNames; ++i)
    w.addParagraph(presetName(i));
  w.updateLayout();
}

void fullRewrap(benchmark::State& state) {
  CTextWrapper w;
  fill(w);
  for (auto _ : state) {
    w.invalidateLayout();
    w.updateLayout();
  }
}

void oneChanged(benchmark::State& state) {
  CTextWrapper w;
  fill(w);
  const CString a("Warm Tape Echo (edited)"), b("Warm Tape Echo 500");
  bool flip = false;
  for (auto _ : state) {
    w.setParagraphText(500, flip ? a : b);
    flip = !flip;
    w.updateLayout();
  }
}

void lineAtY(benchmark::State& state) {
  CTextWrapper w;
  fill(w);
  double height = 0, width = 0;
  w.getTextSize(width, height);
  double y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.getLineAtY(y, false));
    y += 37.3;
    if (y >= height)
      y -= height;
  }
}

} // namespace

int main(int argc, char** argv) {
  orv::CFontObject font;
  font.style[orv::CFontObject::kRegular] = makeFont();
  gFont = &font;
  benchmark::RegisterBenchmark("text/full", fullRewrap);
  benchmark::RegisterBenchmark("text/one", oneChanged);
  benchmark::RegisterBenchmark("text/lineAtY", lineAtY);
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.1", results))
    return 1;
  std::printf("\n%-48s %10s %10s\n", "case (us)", "time", "goal");
  const struct {
    const char* label;
    const char* name;
    double goal;
  } rows[] = {{"full re-wrap of 1,000 names", "text/full", kFullGoal},
              {"re-wrap after one name changed", "text/one", kOneGoal},
              {"getLineAtY in that list", "text/lineAtY", kLookupGoal}};
  for (const auto& row : rows) {
    const double t = results.best(row.name);
    if (t < 0)
      continue;
    std::printf("%-48s %10.3f %10.3f%s\n", row.label, t * 1e6, row.goal * 1e6, t > row.goal ? "  over the goal" : "");
  }
  return 0;
}

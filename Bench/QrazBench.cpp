// QRAZ (the buffer-level codec) against zlib at levels 5 and 1 on the same
// inputs: text, image-like RGBA data and random bytes. Ends with a table of
// compress and decompress speed (MB/s of raw data, best repetition) and the
// compressed size, and checks the decoding goal on the image-like inputs.
#include "Core/QrazCodec.h"
#include "Core/QrazCompressor.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint64_t nextRandom(uint64_t& s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}

// --- inputs

// Prose from a fixed vocabulary with a skewed word frequency, wrapped at 72.
Bytes makeText(size_t size) {
  static const char* const kWords[] = {
      "the", "of", "and", "a", "to", "in", "is", "that", "it", "for", "as", "with", "was", "on",
      "be", "by", "this", "are", "from", "at", "or", "an", "which", "delay", "echo", "signal",
      "time", "feedback", "filter", "left", "right", "channel", "tempo", "sync", "note",
      "value", "parameter", "preset", "level", "gain", "output", "input", "stereo", "mono",
      "frequency", "cut-off", "resonance", "modulation", "depth", "rate", "tape", "head",
      "saturation", "ping-pong", "tail", "dry", "wet", "mix", "bank", "window", "control",
      "knob", "slider", "button", "display", "shows", "changes", "between", "when", "while",
      "every", "each", "other", "only", "also", "then", "after", "before", "sound", "host",
      "plug-in", "processing", "buffer", "sample", "block", "length", "milliseconds",
      "beats", "bars", "smooth", "short", "long", "warm", "bright", "dark", "clean"};
  constexpr size_t kCount = sizeof kWords / sizeof kWords[0];
  Bytes out;
  out.reserve(size + 80);
  uint64_t s = 0x9E3779B97F4A7C15ull;
  size_t column = 0;
  bool capital = true;
  while (out.size() < size) {
    // Skewed towards the front of the list.
    const double u = double(nextRandom(s) % 1000000) / 1e6;
    const char* word = kWords[size_t(u * u * u * double(kCount)) % kCount];
    const size_t n = std::strlen(word);
    if (column + n + 2 > 72) {
      out.push_back('\n');
      column = 0;
    } else if (column > 0) {
      out.push_back(' ');
      ++column;
    }
    for (size_t i = 0; i < n; ++i)
      out.push_back(uint8_t(capital && i == 0 ? word[i] - 32 * (word[i] >= 'a') : word[i]));
    column += n;
    capital = false;
    const uint64_t r = nextRandom(s) % 100;
    if (r < 7) {
      out.push_back('.');
      ++column;
      capital = true;
      if (r < 2) {
        out.push_back('\n');
        out.push_back('\n');
        column = 0;
      }
    } else if (r < 12) {
      out.push_back(',');
      ++column;
    }
  }
  out.resize(size);
  return out;
}

struct CImage {
  int width, height;
  Bytes rgba;
  uint8_t* at(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

uint8_t clampByte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); }

// Source-over of a colour with coverage a (0..1) onto a premultiplied-free
// RGBA pixel.
void blend(uint8_t* p, double r, double g, double b, double a) {
  if (a <= 0)
    return;
  const double da = p[3] / 255.0;
  const double oa = a + da * (1 - a);
  if (oa <= 0)
    return;
  p[0] = clampByte((r * a + p[0] * da * (1 - a)) / oa);
  p[1] = clampByte((g * a + p[1] * da * (1 - a)) / oa);
  p[2] = clampByte((b * a + p[2] * da * (1 - a)) / oa);
  p[3] = clampByte(oa * 255);
}

double coverage(double inside) { return std::clamp(inside + 0.5, 0.0, 1.0); }

// An atlas of 128 x 128 button and icon sprites on a transparent
// background: drop shadows, rounded bodies with vertical gradients, flat
// borders and glyphs, anti-aliased edges.
Bytes makeSprites(int cols, int rows) {
  CImage img{cols * 128, rows * 128, {}};
  img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 0);
  uint64_t s = 12345;
  for (int sy = 0; sy < rows; ++sy)
    for (int sx = 0; sx < cols; ++sx) {
      const double hue = double(nextRandom(s) % 360);
      const double baseR = 128 + 100 * std::cos(hue * M_PI / 180);
      const double baseG = 128 + 100 * std::cos((hue - 120) * M_PI / 180);
      const double baseB = 128 + 100 * std::cos((hue + 120) * M_PI / 180);
      const bool round = nextRandom(s) % 2 == 0;
      const double radius = round ? 50 : 14;
      const double half = round ? 50 : 52;
      const int glyph = int(nextRandom(s) % 3);
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
          uint8_t* p = img.at(sx * 128 + x, sy * 128 + y);
          // Distance outside a rounded rectangle centred at (cx, cy).
          auto outside = [&](double cx, double cy, double h, double r) {
            const double qx = std::max(std::fabs(x + 0.5 - cx) - (h - r), 0.0);
            const double qy = std::max(std::fabs(y + 0.5 - cy) - (h - r), 0.0);
            return std::sqrt(qx * qx + qy * qy) - r;
          };
          const double shadow = outside(67, 68, half, radius);
          if (shadow < 6)
            blend(p, 0, 0, 0, 0.45 * std::clamp(1 - (shadow + 1) / 7, 0.0, 1.0));
          const double body = outside(64, 64, half, radius);
          const double a = coverage(-body);
          if (a > 0) {
            const double t = (y - 14) / 100.0;
            const double shade = 1.25 - 0.5 * std::clamp(t, 0.0, 1.0);
            blend(p, baseR * shade, baseG * shade, baseB * shade, a);
            const double border = coverage(3 - std::fabs(body + 1.5)) * a;
            blend(p, baseR * 0.4, baseG * 0.4, baseB * 0.4, border);
          }
          double g = -1;
          const double dx = x + 0.5 - 64, dy = y + 0.5 - 64;
          if (glyph == 0) // ring
            g = 6 - std::fabs(std::sqrt(dx * dx + dy * dy) - 24);
          else if (glyph == 1) // plus
            g = std::max(std::min(6 - std::fabs(dx), 26 - std::fabs(dy)),
                         std::min(6 - std::fabs(dy), 26 - std::fabs(dx)));
          else // triangle
            g = std::min({dy + 20, 20 - dy - 0.0, (22 - dy) * 0.6 - std::fabs(dx)});
          blend(p, 245, 245, 240, coverage(g) * a);
        }
    }
  return img.rgba;
}

// A film strip of knob frames: a shaded disk with a rim and a pointer turned
// step by step, on a flat panel colour.
Bytes makeKnobStrip(int size, int frames) {
  CImage img{size, size * frames, {}};
  img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 0);
  for (int f = 0; f < frames; ++f) {
    const double angle = (-135 + 270.0 * f / (frames - 1)) * M_PI / 180;
    const double c = size / 2.0, r = size * 0.42;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        uint8_t* p = img.at(x, f * size + y);
        p[0] = 48, p[1] = 50, p[2] = 56, p[3] = 255;
        const double dx = x + 0.5 - c, dy = y + 0.5 - c;
        const double d = std::sqrt(dx * dx + dy * dy);
        blend(p, 0, 0, 0, 0.5 * std::clamp((r + 4 - d) / 6, 0.0, 1.0));
        const double a = coverage(r - d);
        if (a > 0) {
          const double light = 0.6 + 0.4 * std::clamp((-dx - dy) / (2 * r), -1.0, 1.0);
          blend(p, 150 * light, 152 * light, 160 * light, a);
          blend(p, 30, 30, 34, coverage(2 - std::fabs(d - r + 2)) * a);
        }
        // Pointer: a rounded bar from the centre outwards.
        const double ux = std::sin(angle), uy = -std::cos(angle);
        const double along = dx * ux + dy * uy, across = std::fabs(-dx * uy + dy * ux);
        if (along > r * 0.25 && along < r * 0.85)
          blend(p, 250, 170, 40, coverage(2.5 - across));
      }
  }
  return img.rgba;
}

// A background panel: a diagonal gradient with brushed-metal streaks and
// dither noise, with a few flat inset areas and screws.
Bytes makePanel(int width, int height) {
  CImage img{width, height, {}};
  img.rgba.resize(size_t(width) * size_t(height) * 4);
  uint64_t s = 777;
  std::vector<double> streak(static_cast<size_t>(height));
  for (double& v : streak)
    v = double(nextRandom(s) % 9) - 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = img.at(x, y);
      const double t = (x + y) / double(width + height);
      const double noise = double(nextRandom(s) % 3) - 1;
      const double v = 70 + 60 * t + streak[size_t(y)] + noise;
      p[0] = clampByte(v), p[1] = clampByte(v + 2), p[2] = clampByte(v + 6), p[3] = 255;
      const bool inset = (x > 40 && x < 360 && y > 60 && y < 200) ||
                         (x > 420 && x < width - 40 && y > 60 && y < height - 60);
      if (inset)
        p[0] = 28, p[1] = 30, p[2] = 34;
      for (int k = 0; k < 4; ++k) {
        const double cx = k % 2 ? width - 16 : 16, cy = k / 2 ? height - 16 : 16;
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        blend(p, 180, 180, 185, coverage(6 - d));
      }
    }
  return img.rgba;
}

Bytes makeRandom(size_t size) {
  Bytes out(size);
  uint64_t s = 0xDEADBEEFCAFEull;
  for (size_t i = 0; i < size; i += 8) {
    const uint64_t v = nextRandom(s);
    std::memcpy(&out[i], &v, std::min<size_t>(8, size - i));
  }
  return out;
}

// --- codecs

struct CInput {
  std::string name;
  bool imageLike;
  Bytes raw;
};

enum class Codec { kQraz, kZlib5, kZlib1 };
const char* const kCodecNames[] = {"qraz", "zlib5", "zlib1"};

Bytes compressWith(Codec codec, const Bytes& raw) {
  if (codec == Codec::kQraz) {
    Bytes out(size_t(orv::qrazCompressBound(int64_t(raw.size()))));
    const int n = orv::qrazCompress(raw.data(), int(raw.size()), out.data(), int(out.size()));
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
  }
  uLongf n = compressBound(uLong(raw.size()));
  Bytes out(n);
  const int rc =
      compress2(out.data(), &n, raw.data(), uLong(raw.size()), codec == Codec::kZlib5 ? 5 : 1);
  out.resize(rc == Z_OK ? n : 0);
  return out;
}

bool decompressWith(Codec codec, const Bytes& packed, Bytes& out) {
  if (codec == Codec::kQraz)
    return orv::qrazDecompress(packed.data(), out.data(), int(packed.size()),
                               uint32_t(out.size()), nullptr) == int(out.size());
  uLongf n = uLongf(out.size());
  return uncompress(out.data(), &n, packed.data(), uLong(packed.size())) == Z_OK &&
         n == out.size();
}

std::vector<CInput> gInputs;
// Compressed forms, by input and codec, made and checked before the run.
std::map<std::pair<size_t, int>, Bytes> gPacked;
bool gRoundTripFailed = false;

void compressCase(benchmark::State& state, size_t input, Codec codec) {
  const Bytes& raw = gInputs[input].raw;
  for (auto _ : state) {
    Bytes packed = compressWith(codec, raw);
    benchmark::DoNotOptimize(packed.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
}

void decompressCase(benchmark::State& state, size_t input, Codec codec) {
  const Bytes& packed = gPacked[{input, int(codec)}];
  Bytes out(gInputs[input].raw.size());
  for (auto _ : state) {
    if (!decompressWith(codec, packed, out)) {
      state.SkipWithError("decoding failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

std::string caseName(size_t input, Codec codec, bool compress) {
  return gInputs[input].name + "/" + kCodecNames[int(codec)] +
         (compress ? "/compress" : "/decompress");
}

void prepare() {
  gInputs.push_back({"text", false, makeText(2 << 20)});
  gInputs.push_back({"sprites", true, makeSprites(8, 4)});  // 1024 x 512
  gInputs.push_back({"knob-strip", true, makeKnobStrip(96, 64)});
  gInputs.push_back({"panel", true, makePanel(960, 540)});
  gInputs.push_back({"random", false, makeRandom(2 << 20)});
  for (size_t i = 0; i < gInputs.size(); ++i)
    for (Codec codec : {Codec::kQraz, Codec::kZlib5, Codec::kZlib1}) {
      Bytes packed = compressWith(codec, gInputs[i].raw);
      Bytes back(gInputs[i].raw.size());
      if (packed.empty() || !decompressWith(codec, packed, back) || back != gInputs[i].raw) {
        std::fprintf(stderr, "round trip failed: %s %s\n", gInputs[i].name.c_str(),
                     kCodecNames[int(codec)]);
        gRoundTripFailed = true;
      }
      gPacked[{i, int(codec)}] = std::move(packed);
    }
}

void registerAll() {
  for (size_t i = 0; i < gInputs.size(); ++i)
    for (Codec codec : {Codec::kQraz, Codec::kZlib5, Codec::kZlib1}) {
      benchmark::RegisterBenchmark(caseName(i, codec, true).c_str(), compressCase, i, codec)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(caseName(i, codec, false).c_str(), decompressCase, i, codec)
          ->Unit(benchmark::kMillisecond);
    }
}

// --- the run and the table

// MB/s of raw data, or -1 when the case did not run.
double speed(const orv::bench::CBestTimes& results, const std::string& name, size_t rawBytes) {
  const double seconds = results.best(name);
  return seconds <= 0 ? -1 : double(rawBytes) / seconds / 1e6;
}

constexpr double kDecodeGoal = 3.0;

bool printTable(const orv::bench::CBestTimes& results) {
  std::printf("\n%-11s %8s | %-22s | %-22s | %-22s | %s\n", "input", "raw KiB",
              "qraz  comp decomp size", "zlib5 comp decomp size", "zlib1 comp decomp size",
              "qraz decode vs inflate");
  bool goalMet = true;
  for (size_t i = 0; i < gInputs.size(); ++i) {
    const CInput& in = gInputs[i];
    std::printf("%-11s %8zu |", in.name.c_str(), in.raw.size() / 1024);
    double decode[3];
    for (Codec codec : {Codec::kQraz, Codec::kZlib5, Codec::kZlib1}) {
      const double c = speed(results, caseName(i, codec, true), in.raw.size());
      const double d = speed(results, caseName(i, codec, false), in.raw.size());
      decode[int(codec)] = d;
      const double ratio = 100.0 * double(gPacked[{i, int(codec)}].size()) / double(in.raw.size());
      std::printf(" %6.0f %7.0f %5.1f%% |", c, d, ratio);
    }
    if (decode[0] > 0 && decode[1] > 0 && decode[2] > 0) {
      const double vs5 = decode[0] / decode[1], vs1 = decode[0] / decode[2];
      const bool miss = in.imageLike && std::min(vs5, vs1) < kDecodeGoal;
      goalMet &= !miss;
      std::printf(" %5.2fx (z5) %5.2fx (z1)%s", vs5, vs1,
                  in.imageLike ? (miss ? "  MISSED" : "  goal met") : "");
    }
    std::printf("\n");
  }
  std::printf("comp/decomp: MB/s of raw data (10^6 bytes), best repetition; size: compressed\n"
              "size as %% of raw. Goal: on the image-like inputs (sprites, knob-strip, panel)\n"
              "QRAZ decodes at least %.0fx as fast as zlib inflate of either level.\n",
              kDecodeGoal);
  return goalMet;
}

} // namespace

int main(int argc, char** argv) {
  // Short runs by default so that the whole program stays within about 30 s;
  // the command line can ask for more.
  prepare();
  registerAll();
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.1", results))
    return 1;
  printTable(results);
  return gRoundTripFailed ? 1 : 0;
}

#pragma once

// The factory presets' impulse responses through the built bundle, held
// against committed hashes of their exact samples. A render is one preset,
// chosen through the program list as a host does, at one rate, host block
// length and sample size, playing an impulse of 1 on L at frame 0 and of
// -0.5 on R at frame 1000 from the first block. Its output is kept as one
// FNV-1a hash per chunk of 4096 frames (the L samples' bit patterns, then
// R's), so a difference names its render and the first chunk it reaches.
//
// A golden that no longer matches on purpose is renewed by running the
// tests with ORV_UPDATE_GOLDEN=1 (each program rewrites its own lines of
// Golden/ImpulseResponses.txt); a renewal is a change of the product's
// sound, so say why in its commit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BundleTestSupport.h"

namespace orv::test {

// In the program list's order.
inline const std::vector<std::string> kFactoryPresets = {
    "Default",          "Stereo Ping-Pong", "Low-Pass Delay", "Low-Pass Tremolo", "Vintage Ping-Pong", "Overdriven Delay",
    "Guitar Delay",     "Arctic Delay",     "Cathedral",      "Room Delay",       "Flutter"};
inline const std::vector<int32_t> kImpulseRates = {44100, 48000};
inline const std::vector<int32_t> kImpulseSampleSizes = {Steinberg::Vst::kSample32, Steinberg::Vst::kSample64};

constexpr int32_t kImpulseChunk = 4096;
constexpr int32_t kSecondImpulseAt = 1000;

struct CImpulseRender {
  std::string preset;
  int32_t rate = 0;
  int32_t block = 0;
  int32_t sampleSize = 0;

  int32_t bits() const { return sampleSize == Steinberg::Vst::kSample64 ? 64 : 32; }
  std::string key() const {
    return preset + "/" + std::to_string(rate) + "/" + std::to_string(block) + "/" + std::to_string(bits());
  }
  std::string what() const {
    return "\"" + preset + "\" at " + std::to_string(rate) + " Hz in blocks of " + std::to_string(block) + ", " +
           std::to_string(bits()) + "-bit";
  }
};

// One render's chunk hashes; for a 64-bit render also those of its samples
// rounded to float, which a 32-bit render of the same case may match.
struct CImpulseHashes {
  std::vector<uint64_t> exact;
  std::vector<uint64_t> rounded;
};

inline uint64_t fnv1a(const void* bytes, size_t n, uint64_t h = 0xcbf29ce484222325ull) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

inline std::string hex(uint64_t h) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// The golden file: one line per render, "KEY: HASH HASH ...".
class CImpulseGolden {
public:
  static std::map<std::string, std::vector<uint64_t>> read(const std::string& path) {
    std::map<std::string, std::vector<uint64_t>> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      const size_t colon = line.find(": ");
      if (line.empty() || line[0] == '#' || colon == std::string::npos)
        continue;
      std::istringstream hashes(line.substr(colon + 2));
      std::vector<uint64_t>& out = lines[line.substr(0, colon)];
      std::string h;
      while (hashes >> h)
        out.push_back(std::strtoull(h.c_str(), nullptr, 16));
    }
    return lines;
  }
  // Replaces the lines of these renders and keeps the others, in the order
  // of the preset table, then rate, block and sample size.
  static void update(const std::string& path, const std::map<std::string, std::vector<uint64_t>>& renders) {
    std::map<std::string, std::vector<uint64_t>> lines = read(path);
    for (const auto& [key, hashes] : renders)
      lines[key] = hashes;
    std::vector<std::pair<std::string, std::string>> ordered;
    for (const auto& [key, hashes] : lines) {
      std::string text = key + ":";
      for (uint64_t h : hashes)
        text += " " + hex(h);
      ordered.emplace_back(sortKey(key), text);
    }
    std::sort(ordered.begin(), ordered.end());
    std::ofstream out(path, std::ios::trunc);
    out << "# The factory presets' impulse responses: PRESET/RATE/BLOCK/BITS, then one FNV-1a hash per 4096 "
           "frames.\n# Written by the TandemEchoImpulseResponse tests with ORV_UPDATE_GOLDEN=1.\n";
    for (const auto& [order, text] : ordered)
      out << text << "\n";
    EXPECT_TRUE(out.good()) << "cannot write " << path;
  }

private:
  // PRESET/RATE/BLOCK/BITS as the preset's index and zero-padded numbers.
  static std::string sortKey(const std::string& key) {
    const size_t slash = key.find('/');
    const std::string preset = key.substr(0, slash);
    const auto at = std::find(kFactoryPresets.begin(), kFactoryPresets.end(), preset);
    char index[8];
    std::snprintf(index, sizeof index, "%03d", int(at - kFactoryPresets.begin()));
    std::string rest;
    std::istringstream fields(key.substr(slash + 1));
    std::string field;
    while (std::getline(fields, field, '/'))
      rest += std::string(field.size() < 8 ? 8 - field.size() : 0, '0') + field + "/";
    return index + rest;
  }
};

class CImpulseResponseFixture : public CBundleFixture {
protected:
  // Renders frames of the case in a fresh instance.
  CImpulseHashes renderImpulse(const CImpulseRender& r, int32_t frames) {
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    CImpulseHashes hashes;
    std::string error;
    orvload::CPluginInstance* p = make(error);
    if (p == nullptr) {
      ADD_FAILURE() << r.what() << ": " << error;
      return hashes;
    }
    const bool is64 = r.sampleSize == kSample64;
    EXPECT_EQ(p->setup(double(r.rate), r.block, r.sampleSize), kResultOk) << r.what();
    choosePreset(*p, r.preset);
    EXPECT_EQ(p->start(), kResultOk) << r.what();
    std::vector<float> exact32(2 * size_t(kImpulseChunk));
    std::vector<double> exact64(2 * size_t(kImpulseChunk));
    std::vector<float> rounded(2 * size_t(kImpulseChunk));
    int32_t filled = 0;
    for (int32_t pos = 0; pos < frames; pos += r.block) {
      const int32_t n = std::min(r.block, frames - pos);
      p->clearInputs();
      const auto put = [&](int32_t channel, int32_t frame, double x) {
        if (frame < pos || frame >= pos + n)
          return;
        if (is64)
          p->in64(0, channel)[frame - pos] = x;
        else
          p->in32(0, channel)[frame - pos] = float(x);
      };
      put(0, 0, 1.0);
      put(1, kSecondImpulseAt, -0.5);
      EXPECT_EQ(p->process(n), kResultOk) << r.what() << " at frame " << pos;
      for (int32_t i = 0; i < n; ++i) {
        for (int32_t c = 0; c < 2; ++c) {
          const size_t at = size_t(c) * size_t(kImpulseChunk) + size_t(filled);
          if (is64) {
            exact64[at] = p->out64(0, c)[i];
            rounded[at] = float(exact64[at]);
          } else {
            exact32[at] = p->out32(0, c)[i];
          }
        }
        if (++filled == kImpulseChunk) {
          if (is64) {
            hashes.exact.push_back(fnv1a(exact64.data(), exact64.size() * sizeof(double)));
            hashes.rounded.push_back(fnv1a(rounded.data(), rounded.size() * sizeof(float)));
          } else {
            hashes.exact.push_back(fnv1a(exact32.data(), exact32.size() * sizeof(float)));
          }
          filled = 0;
        }
      }
    }
    EXPECT_EQ(filled, 0) << "a render is whole chunks";
    EXPECT_EQ(p->stop(), kResultOk);
    EXPECT_EQ(p->destroy(), 0u) << r.what();
    plugins.pop_back();
    return hashes;
  }

  // Compares the render with its golden line (or keeps it for the update).
  void expectGolden(const CImpulseRender& r, const std::vector<uint64_t>& hashes) {
    if (updating()) {
      rendered[r.key()] = hashes;
      return;
    }
    const auto line = golden().find(r.key());
    if (line == golden().end()) {
      ADD_FAILURE() << r.what() << " has no golden line " << r.key() << " (renew with ORV_UPDATE_GOLDEN=1)";
      return;
    }
    const std::vector<uint64_t>& want = line->second;
    EXPECT_EQ(hashes.size(), want.size()) << r.what() << ": chunks rendered against the golden's";
    for (size_t i = 0; i < std::min(hashes.size(), want.size()); ++i)
      if (hashes[i] != want[i]) {
        ADD_FAILURE() << r.what() << " differs from its golden first in chunk " << i << " (frames "
                      << i * kImpulseChunk << " to " << (i + 1) * kImpulseChunk - 1 << ")";
        return;
      }
  }

  void TearDown() override {
    if (updating() && !rendered.empty())
      CImpulseGolden::update(ORV_IMPULSE_GOLDEN, rendered);
    CBundleFixture::TearDown();
  }

  static bool updating() { return std::getenv("ORV_UPDATE_GOLDEN") != nullptr; }

private:
  static const std::map<std::string, std::vector<uint64_t>>& golden() {
    static const std::map<std::string, std::vector<uint64_t>> lines = CImpulseGolden::read(ORV_IMPULSE_GOLDEN);
    return lines;
  }

  // The preset of this name from the program list, as a host chooses it.
  static void choosePreset(orvload::CPluginInstance& p, const std::string& name) {
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    for (int32 i = 0; i < p.controller->getParameterCount(); ++i) {
      ParameterInfo info{};
      if (p.controller->getParameterInfo(i, info) != kResultOk || (info.flags & ParameterInfo::kIsProgramChange) == 0)
        continue;
      for (int32 s = 0; s <= info.stepCount; ++s) {
        const ParamValue v = info.stepCount == 0 ? 0.0 : double(s) / info.stepCount;
        String128 text{};
        if (p.controller->getParamStringByValue(info.id, v, text) == kResultOk && ascii16(text) == name) {
          EXPECT_EQ(p.controller->setParamNormalized(info.id, v), kResultOk);
          return;
        }
      }
    }
    ADD_FAILURE() << "no program named " << name;
  }

  std::map<std::string, std::vector<uint64_t>> rendered;
};

} // namespace orv::test

// The factory presets' impulse responses through the built bundle, sample
// for sample against their golden hashes, in host blocks of 32, 512 and
// 4096 frames (blocks of one frame: TandemEchoImpulseResponseFrameTest),
// and where renders agree: every block length gives the same samples, and
// for five presets a 32-bit render gives the 64-bit one rounded to float
// (the others differ from it in their last bits).

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "ImpulseResponseSupport.h"

namespace orv::test {
namespace {

// Long enough for the first three echoes of every preset at 48 kHz.
constexpr int32_t kFrames = 16 * kImpulseChunk;

// The presets whose 32-bit render is their 64-bit one rounded to float.
const std::set<std::string> kRoundedAlike = {"Default", "Stereo Ping-Pong", "Overdriven Delay", "Cathedral",
                                             "Room Delay"};

class TandemEchoImpulseResponseTest : public CImpulseResponseFixture {};

TEST_F(TandemEchoImpulseResponseTest, FactoryPresetsMatchTheirGoldenAndAgreeAcrossBlocksAndSampleSizes) {
  for (const std::string& preset : kFactoryPresets)
    for (int32_t rate : kImpulseRates) {
      std::map<std::tuple<int32_t, int32_t>, CImpulseHashes> renders;
      for (int32_t sampleSize : kImpulseSampleSizes)
        for (int32_t block : {32, 512, 4096}) {
          const CImpulseRender r{preset, rate, block, sampleSize};
          const CImpulseHashes h = renderImpulse(r, kFrames);
          expectGolden(r, h.exact);
          renders[{sampleSize, block}] = h;
        }
      const auto of = [&](int32_t sampleSize, int32_t block) -> const CImpulseHashes& {
        return renders[{sampleSize, block}];
      };
      const std::string what = "\"" + preset + "\" at " + std::to_string(rate) + " Hz";
      for (int32_t sampleSize : kImpulseSampleSizes)
        for (int32_t block : {32, 512})
          EXPECT_EQ(of(sampleSize, block).exact, of(sampleSize, 4096).exact)
              << what << ": blocks of " << block << " against 4096, "
              << (sampleSize == Steinberg::Vst::kSample64 ? 64 : 32) << "-bit";
      if (kRoundedAlike.count(preset) != 0) {
        EXPECT_EQ(of(Steinberg::Vst::kSample32, 512).exact, of(Steinberg::Vst::kSample64, 512).rounded)
            << what << ": 32-bit against 64-bit rounded to float";
      }
    }
}

} // namespace
} // namespace orv::test

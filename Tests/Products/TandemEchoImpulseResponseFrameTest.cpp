// The factory presets' impulse responses through the built bundle in host
// blocks of one frame, sample for sample against their golden hashes, and
// the same samples as in blocks of 4096. Shorter than the renders of
// TandemEchoImpulseResponseTest (a block of one frame is slow under the
// sanitizers), but holding every preset's first echo of both impulses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImpulseResponseSupport.h"

namespace orv::test {
namespace {

constexpr int32_t kFrames = 6 * kImpulseChunk;

class TandemEchoImpulseResponseFrameTest : public CImpulseResponseFixture {};

TEST_F(TandemEchoImpulseResponseFrameTest, FactoryPresetsInBlocksOfOneFrameMatchTheirGoldenAndLongerBlocks) {
  for (const std::string& preset : kFactoryPresets)
    for (int32_t rate : kImpulseRates)
      for (int32_t sampleSize : kImpulseSampleSizes) {
        const CImpulseRender r{preset, rate, 1, sampleSize};
        const CImpulseHashes h = renderImpulse(r, kFrames);
        expectGolden(r, h.exact);
        EXPECT_EQ(h.exact, renderImpulse({preset, rate, 4096, sampleSize}, kFrames).exact)
            << r.what() << " against blocks of 4096";
      }
}

} // namespace
} // namespace orv::test

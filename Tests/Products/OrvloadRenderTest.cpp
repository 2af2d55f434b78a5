// The product's bundle through the test host's command line, as run.sh
// uses it: a generated impulse rendered with presets chosen by name, and
// the echoes it measures.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CEchoScan.h"
#include "CWavFile.h"
#include "Support/CScratchFolder.h"
#include "Support/TestCommands.h"

namespace {

using orvload::CEchoScan;
using orvload::CWavFile;

using orv::test::runCommand;

struct CEcho {
  int channel;
  int64_t frame;
  double value;
};

TEST(OrvloadRenderTest, PresetsChosenByNameGiveTheirEchoes) {
  orv::test::CScratchFolder scratch{"orvload-product"};
  int status = 0;
  std::string out = runCommand(std::string(ORVLOAD_PATH) + " impulse " + scratch.file("impulse.wav") +
                                   " --rate 44100 --seconds 1",
                               &status);
  ASSERT_EQ(status, 0) << out;
  struct CCase {
    const char* preset;
    std::vector<CEcho> echoes;
  };
  const CCase cases[] = {
      {"Default", {{0, 0, 1.0}, {0, 18900, 0.501187}, {0, 37800, 0.125893}}},
      {"Stereo Ping-Pong", {{0, 0, 1.0}, {1, 18900, 0.501187}, {0, 37800, 0.125893}}},
  };
  for (const CCase& c : cases)
    // Without a pre-roll the preset's values are played from the first
    // sample all the same.
    for (const char* options : {"--block 512", "--64 --block 64", "--preroll 0 --block 512"}) {
      const std::string what = std::string(c.preset) + " " + options;
      out = runCommand(std::string(ORVLOAD_PATH) + " render --module " ORV_TANDEMECHO_BUNDLE " --preset \"" +
                           c.preset + "\" --tempo 140 " + options + " " + scratch.file("impulse.wav") + " " +
                           scratch.file("out.wav"),
                       &status);
      ASSERT_EQ(status, 0) << what << "\n" << out;
      CWavFile file;
      ASSERT_EQ(file.read(scratch.file("out.wav")), "") << what;
      ASSERT_EQ(file.channels, 2) << what;
      EXPECT_EQ(file.frames(), 44100) << what;
      const std::vector<CEchoScan::CEcho> found = CEchoScan::find(file, 1e-3, 32, c.echoes.size());
      ASSERT_EQ(found.size(), c.echoes.size()) << what;
      for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].channel, c.echoes[i].channel) << what << ", echo " << i;
        EXPECT_EQ(found[i].frame, c.echoes[i].frame) << what << ", echo " << i;
        EXPECT_NEAR(found[i].value, c.echoes[i].value, 1e-5) << what << ", echo " << i;
      }
    }
}

TEST(OrvloadRenderTest, AnUnknownPresetOrParameterIsRefusedWithAReason) {
  orv::test::CScratchFolder scratch{"orvload-product"};
  int status = 0;
  runCommand(std::string(ORVLOAD_PATH) + " impulse " + scratch.file("impulse.wav") + " --seconds 0.1", &status);
  ASSERT_EQ(status, 0);
  struct CCase {
    const char* options;
    const char* reason;
  };
  const CCase cases[] = {
      {"--preset \"No Such Preset\"", "no preset named \"No Such Preset\""},
      {"--param Volume=1", "no parameter named \"Volume\""},
  };
  for (const CCase& c : cases) {
    const std::string out = runCommand(std::string(ORVLOAD_PATH) + " render --module " ORV_TANDEMECHO_BUNDLE " " +
                                           c.options + " " + scratch.file("impulse.wav") + " " +
                                           scratch.file("out.wav"),
                                       &status);
    EXPECT_EQ(status, 1) << c.options;
    EXPECT_THAT(out, testing::HasSubstr(c.reason)) << c.options;
  }
}

} // namespace

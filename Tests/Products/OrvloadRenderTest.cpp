// The product's bundle through the test host's command line, as run.sh
// and the README use it: a generated impulse rendered with presets chosen
// by name, and the echoes it measures; the tail rendered by default; each
// command's usage; bad command lines and files refused before anything is
// written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "CEchoScan.h"
#include "CRenderer.h"
#include "CWavFile.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "Support/CScratchFolder.h"
#include "Support/TestCommands.h"

namespace {

using orvload::CEchoScan;
using orvload::CRenderer;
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
    // sample all the same. No tail: the file's length.
    for (const char* options :
         {"--block 512 --tail 0", "--64 --block 64 --tail 0", "--preroll 0 --block 512 --tail 0"}) {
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
  // The reason lists what there is.
  const CCase cases[] = {
      {"--preset \"No Such Preset\"",
       "no preset named \"No Such Preset\"; the presets are \"Default\", \"Stereo Ping-Pong\", \"Low-Pass Delay\", "
       "\"Low-Pass Tremolo\", \"Vintage Ping-Pong\", \"Overdriven Delay\", \"Guitar Delay\", \"Arctic Delay\", "
       "\"Cathedral\", \"Room Delay\", \"Flutter\""},
      {"--preset default", "no preset named \"default\"; the presets are \"Default\", "},
      {"--param Volume=1",
       "no parameter named \"Volume\"; the parameters are Bypass, Oversmp, HostBPM, BPM, MulNum, MulDen, DryGain, "
       "DryMute, WetGain, 1Delay, 1RepPer, 1Feedbk, 1Pan, 1Gain, 1TrEnab, 1TrPos, 1TrPer, 1TrDpth, 1FltEn, 1FltTyp, "
       "1FltFrq, 1FltQ, 1FltDrv, 2Delay, 2RepPer, 2Feedbk, 2Pan, 2Gain, 2TrEnab, 2TrPos, 2TrPer, 2TrDpth, 2FltEn, "
       "2FltTyp, 2FltFrq, 2FltQ, 2FltDrv, Program"},
      {"--param 1Feedbk=-6 --param 3Delay=50", "no parameter named \"3Delay\"; the parameters are Bypass, "},
  };
  for (const CCase& c : cases) {
    const std::string out = runCommand(std::string(ORVLOAD_PATH) + " render --module " ORV_TANDEMECHO_BUNDLE " " +
                                           c.options + " " + scratch.file("impulse.wav") + " " +
                                           scratch.file("out.wav"),
                                       &status);
    EXPECT_EQ(status, 1) << c.options;
    EXPECT_THAT(out, testing::StartsWith(std::string("orvload: ") + c.reason)) << c.options;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.options << "\n" << out;
    EXPECT_FALSE(std::filesystem::exists(scratch.file("out.wav"))) << c.options;
  }
}

TEST(OrvloadRenderTest, TheTailIsThePluginsReportCappedAt30Seconds) {
  struct CCase {
    uint32_t reported;
    int rate;
    int64_t frames;
  };
  const CCase cases[] = {
      {0, 44100, 0},
      {352800, 44100, 352800},
      {1323000, 44100, 1323000},
      {1323001, 44100, 1323000},
      {1835000, 44100, 1323000},
      {Steinberg::Vst::kInfiniteTail, 44100, 1323000},
      {Steinberg::Vst::kInfiniteTail - 1, 48000, 1440000},
      {Steinberg::Vst::kInfiniteTail, 8000, 240000},
      {Steinberg::Vst::kInfiniteTail, 384000, 11520000},
  };
  for (const CCase& c : cases)
    EXPECT_EQ(CRenderer::tailFrames(c.reported, c.rate), c.frames) << c.reported << " at " << c.rate;
}

TEST(OrvloadRenderTest, RendersRunPastTheInputByTheTail) {
  orv::test::CScratchFolder scratch{"orvload-product"};
  int status = 0;
  runCommand(std::string(ORVLOAD_PATH) + " impulse " + scratch.file("impulse.wav") + " --rate 8000 --seconds 1",
             &status);
  ASSERT_EQ(status, 0);
  struct CCase {
    const char* options;
    int64_t tailFrames;
    bool fallsBelow96dB;
  };
  const CCase cases[] = {
      // The default preset reports 8 s, which covers its fall by 96 dB.
      {"", 8 * 8000, true},
      // Both feedbacks at -1 dB report over 40 s: 30 s are rendered.
      {"--param 1Feedbk=-1 --param 2Feedbk=-1", 30 * 8000, false},
      // Asked for, the tail is what is asked.
      {"--tail 2.5", 20000, false},
      {"--tail 0", 0, false},
      {"--param 1Feedbk=-1 --tail 1", 8000, false},
  };
  auto peak = [](const CWavFile& file, int64_t from, int64_t to) {
    double most = 0.0;
    for (int64_t f = from; f < to; ++f)
      for (int ch = 0; ch < file.channels; ++ch)
        most = std::max(most, std::fabs(file.at(f, ch)));
    return most;
  };
  for (const CCase& c : cases) {
    const std::string out = runCommand(std::string(ORVLOAD_PATH) + " render --module " ORV_TANDEMECHO_BUNDLE " " +
                                           c.options + " " + scratch.file("impulse.wav") + " " +
                                           scratch.file("out.wav"),
                                       &status);
    ASSERT_EQ(status, 0) << c.options << "\n" << out;
    CWavFile file;
    ASSERT_EQ(file.read(scratch.file("out.wav")), "") << c.options;
    const int64_t frames = 8000 + c.tailFrames;
    ASSERT_EQ(file.frames(), frames) << c.options;
    EXPECT_THAT(out, testing::HasSubstr("rendered " + std::to_string(frames) + " frames")) << c.options;
    // The echoes go on past the input's end (the third at 10,286).
    if (c.tailFrames >= 4000) {
      EXPECT_GT(peak(file, 8000, 12000), 1e-3) << c.options;
    }
    if (c.fallsBelow96dB) {
      EXPECT_LT(peak(file, frames - 4000, frames), 1.585e-5) << c.options;
    }
  }
}

TEST(OrvloadRenderTest, HelpPrintsEachCommandsUsageAndOptions) {
  struct CCase {
    const char* arguments;
    const char* usage;
    std::vector<const char*> named;
  };
  const CCase cases[] = {
      {"--help", "usage: orvload info MODULE", {"check", "render", "impulse", "echoes", "COMMAND --help"}},
      {"help", "usage: orvload info MODULE", {"check", "render", "impulse", "echoes"}},
      {"info --help", "usage: orvload info MODULE", {"parameters", "programs"}},
      {"check --help", "usage: orvload check MODULE", {"--seed N"}},
      {"render --help", "usage: orvload render",
       {"--module", "--preset", "--param", "--block", "--64", "--tempo", "--no-tempo", "--tail", "--preroll",
        "at most 30 s"}},
      {"render --tail 5 -h IN.wav", "usage: orvload render", {"--tail"}},
      {"impulse --help", "usage: orvload impulse OUT.wav", {"--rate", "--seconds", "--channels"}},
      {"echoes --help", "usage: orvload echoes FILE.wav", {"--count", "--threshold"}},
  };
  for (const CCase& c : cases) {
    int status = 0;
    const std::string out = runCommand(std::string(ORVLOAD_PATH) + " " + c.arguments, &status);
    EXPECT_EQ(status, 0) << c.arguments << "\n" << out;
    EXPECT_THAT(out, testing::StartsWith(c.usage)) << c.arguments;
    for (const char* word : c.named)
      EXPECT_THAT(out, testing::HasSubstr(word)) << c.arguments;
  }
  // Without a command: the same usage, as an error.
  int status = 0;
  EXPECT_THAT(runCommand(ORVLOAD_PATH, &status), testing::StartsWith("usage: orvload info MODULE"));
  EXPECT_EQ(status, 2);
}

// Every numeric option of every command, each value outside its range or
// not a number: one line of reason, exit code 2, and no file made.
TEST(OrvloadRenderTest, EveryBadOptionValueIsRefusedBeforeAnythingIsWritten) {
  orv::test::CScratchFolder scratch{"orvload-options"};
  int status = 0;
  const std::string in = scratch.file("in.wav");
  const std::string out = scratch.file("out.wav");
  runCommand(std::string(ORVLOAD_PATH) + " impulse " + in + " --rate 8000 --seconds 0.1", &status);
  ASSERT_EQ(status, 0);
  const std::string render = "render --module " ORV_TANDEMECHO_BUNDLE " " + in + " " + out + " ";
  const std::string impulse = "impulse " + out + " ";
  const std::string echoes = "echoes " + in + " ";
  const std::string check = "check " ORV_TANDEMECHO_BUNDLE " ";
  struct CCase {
    std::string arguments;
    const char* reason;
  };
  const CCase cases[] = {
      {render + "--tail -10", "--tail wants 0 to 120 seconds, not \"-10\""},
      {render + "--tail 1e12", "--tail wants 0 to 120 seconds, not \"1e12\""},
      {render + "--tail nan", "--tail wants 0 to 120 seconds, not \"nan\""},
      {render + "--tail inf", "--tail wants 0 to 120 seconds, not \"inf\""},
      {render + "--tail -inf", "--tail wants 0 to 120 seconds, not \"-inf\""},
      {render + "--tail 120.5", "--tail wants 0 to 120 seconds, not \"120.5\""},
      {render + "--tail 3s", "--tail wants 0 to 120 seconds, not \"3s\""},
      {render + "--tail ''", "--tail wants 0 to 120 seconds, not \"\""},
      {render + "--tail", "--tail wants a value"},
      {render + "--preroll -0.5", "--preroll wants 0 to 60 seconds, not \"-0.5\""},
      {render + "--preroll 61", "--preroll wants 0 to 60 seconds, not \"61\""},
      {render + "--preroll nan", "--preroll wants 0 to 60 seconds, not \"nan\""},
      {render + "--block 0", "--block wants a whole number from 1 to 65536, not \"0\""},
      {render + "--block -512", "--block wants a whole number from 1 to 65536, not \"-512\""},
      {render + "--block 65537", "--block wants a whole number from 1 to 65536, not \"65537\""},
      {render + "--block 99999999999999999999", "--block wants a whole number from 1 to 65536, not "
                                                "\"99999999999999999999\""},
      {render + "--block 512.5", "--block wants a whole number from 1 to 65536, not \"512.5\""},
      {render + "--block many", "--block wants a whole number from 1 to 65536, not \"many\""},
      {render + "--tempo 0", "--tempo wants 1 to 1000 BPM, not \"0\""},
      {render + "--tempo -120", "--tempo wants 1 to 1000 BPM, not \"-120\""},
      {render + "--tempo 1000.1", "--tempo wants 1 to 1000 BPM, not \"1000.1\""},
      {render + "--tempo nan", "--tempo wants 1 to 1000 BPM, not \"nan\""},
      {render + "--tempo inf", "--tempo wants 1 to 1000 BPM, not \"inf\""},
      {render + "--param Volume", "--param wants NAME=TEXT, not \"Volume\""},
      {render + "--param =1", "--param wants NAME=TEXT, not \"=1\""},
      {render + "--preset", "--preset wants a value"},
      {render + "--volume 3", "unknown option --volume of render"},
      {render + "third.wav", "render wants IN.wav and OUT.wav, not 3 files (see orvload render --help)"},
      {"render --module " ORV_TANDEMECHO_BUNDLE " " + out, "render wants IN.wav and OUT.wav, not 1 files (see "
                                                         "orvload render --help)"},
      {impulse + "--rate 0", "--rate wants a whole number from 1 to 768000, not \"0\""},
      {impulse + "--rate 768001", "--rate wants a whole number from 1 to 768000, not \"768001\""},
      {impulse + "--rate 44100.5", "--rate wants a whole number from 1 to 768000, not \"44100.5\""},
      {impulse + "--seconds 0", "--seconds wants more than 0 up to 600 seconds, not \"0\""},
      {impulse + "--seconds -1", "--seconds wants more than 0 up to 600 seconds, not \"-1\""},
      {impulse + "--seconds 601", "--seconds wants more than 0 up to 600 seconds, not \"601\""},
      {impulse + "--seconds nan", "--seconds wants more than 0 up to 600 seconds, not \"nan\""},
      {impulse + "--seconds inf", "--seconds wants more than 0 up to 600 seconds, not \"inf\""},
      {impulse + "--seconds 0.00001", "--seconds 0.000010 at 44100 Hz is not one frame"},
      {impulse + "--channels 0", "--channels wants a whole number from 1 to 8, not \"0\""},
      {impulse + "--channels 9", "--channels wants a whole number from 1 to 8, not \"9\""},
      {impulse + "--channels 1024", "--channels wants a whole number from 1 to 8, not \"1024\""},
      {impulse + "--rate 768000 --channels 8 --seconds 600",
       "an impulse of 600.000000 s at 768000 Hz on 8 channels holds more than 134217728 samples"},
      {impulse + "--rate", "--rate wants a value"},
      {impulse + "second.wav", "impulse takes one OUT.wav"},
      {echoes + "--count 0", "--count wants a whole number from 1 to 1000000, not \"0\""},
      {echoes + "--count -1", "--count wants a whole number from 1 to 1000000, not \"-1\""},
      {echoes + "--count 1000001", "--count wants a whole number from 1 to 1000000, not \"1000001\""},
      {echoes + "--count 1e3", "--count wants a whole number from 1 to 1000000, not \"1e3\""},
      {echoes + "--threshold 0", "--threshold wants more than 0 up to 1000, not \"0\""},
      {echoes + "--threshold -0.1", "--threshold wants more than 0 up to 1000, not \"-0.1\""},
      {echoes + "--threshold 1001", "--threshold wants more than 0 up to 1000, not \"1001\""},
      {echoes + "--threshold nan", "--threshold wants more than 0 up to 1000, not \"nan\""},
      {echoes + "--threshold inf", "--threshold wants more than 0 up to 1000, not \"inf\""},
      {check + "--seed -1", "--seed wants a whole number from 0 to 4294967295, not \"-1\""},
      {check + "--seed 4294967296", "--seed wants a whole number from 0 to 4294967295, not \"4294967296\""},
      {check + "--seed one", "--seed wants a whole number from 0 to 4294967295, not \"one\""},
      {check + "--seed", "--seed wants a value"},
      {"check", "check wants a MODULE"},
      {"info " ORV_TANDEMECHO_BUNDLE " --verbose", "unknown option --verbose of info"},
      {"info " ORV_TANDEMECHO_BUNDLE " " ORV_TANDEMECHO_BUNDLE, "info takes one MODULE"},
  };
  for (const CCase& c : cases) {
    const std::string printed = runCommand(std::string(ORVLOAD_PATH) + " " + c.arguments, &status);
    EXPECT_EQ(status, 2) << c.arguments << "\n" << printed;
    EXPECT_EQ(printed, std::string("orvload: ") + c.reason + "\n") << c.arguments;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
    std::filesystem::remove(out);
  }
  // The values at the ends of each range are taken.
  for (const std::string& good :
       {render + "--tail 0 --preroll 0 --block 1 --tempo 1",
        render + "--tail 0 --preroll 60 --block 65536 --tempo 1000", impulse + "--rate 768000 --channels 8 --seconds 0.01", echoes + "--count 1000000 --threshold 1000"}) {
    const std::string printed = runCommand(std::string(ORVLOAD_PATH) + " " + good, &status);
    EXPECT_EQ(status, 0) << good << "\n" << printed;
  }
}

// Mono and stereo files are rendered; a file of more channels is refused
// with its count, and nothing is written.
TEST(OrvloadRenderTest, FilesOfMoreThanTwoChannelsAreRefused) {
  orv::test::CScratchFolder scratch{"orvload-channels"};
  const std::string out = scratch.file("out.wav");
  for (int channels : {1, 2, 3, 8, 1024}) {
    CWavFile in;
    in.channels = channels;
    in.rate = 8000;
    in.samples.assign(size_t(channels) * 100, 0.0);
    in.samples[0] = 1.0;
    const std::string path = scratch.file("in" + std::to_string(channels) + ".wav");
    ASSERT_EQ(in.write(path, false), "") << channels;
    int status = 0;
    const std::string printed = runCommand(std::string(ORVLOAD_PATH) + " render --module " ORV_TANDEMECHO_BUNDLE
                                               " --tail 0 " + path + " " + out,
                                           &status);
    if (channels <= 2) {
      EXPECT_EQ(status, 0) << channels << "\n" << printed;
      CWavFile rendered;
      ASSERT_EQ(rendered.read(out), "") << channels;
      EXPECT_EQ(rendered.channels, 2) << channels;
      EXPECT_EQ(rendered.frames(), 100) << channels;
      EXPECT_EQ(rendered.at(0, 0), 1.0) << channels;
      std::filesystem::remove(out);
      continue;
    }
    EXPECT_EQ(status, 1) << channels;
    EXPECT_EQ(printed, "orvload: " + path + " has " + std::to_string(channels) +
                           " channels; only mono and stereo files are rendered\n");
    EXPECT_FALSE(std::filesystem::exists(out)) << channels;
  }
}

} // namespace

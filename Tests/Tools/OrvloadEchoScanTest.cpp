// The echo list that orvload prints for a rendered impulse (run.sh shows
// it): peaks above the threshold, one per echo, in time order.

#include <gtest/gtest.h>

#include <vector>

#include "CEchoScan.h"
#include "CWavFile.h"

namespace {

using orvload::CEchoScan;
using orvload::CWavFile;

struct CPoint {
  int64_t frame;
  int channel;
  double value;
};

CWavFile make(int channels, int64_t frames, const std::vector<CPoint>& points) {
  CWavFile file;
  file.channels = channels;
  file.rate = 48000;
  file.samples.assign(size_t(frames) * size_t(channels), 0.0);
  for (const CPoint& p : points)
    file.samples[size_t(p.frame) * size_t(channels) + size_t(p.channel)] = p.value;
  return file;
}

TEST(OrvloadEchoScanTest, FindsOnePeakPerEchoInTimeOrder) {
  struct CCase {
    const char* name;
    std::vector<CPoint> points;
    std::vector<CPoint> echoes;
  };
  const CCase cases[] = {
      {"impulse and echoes, alternating channels",
       {{0, 0, 1.0}, {18900, 1, 0.501187}, {37800, 0, 0.125893}},
       {{0, 0, 1.0}, {18900, 1, 0.501187}, {37800, 0, 0.125893}}},
      {"a negative echo is found by its size", {{100, 1, -0.5}}, {{100, 1, -0.5}}},
      {"an interpolated echo counts once, at its peak",
       {{1000, 0, 0.2}, {1001, 0, 0.45}, {1002, 0, 0.3}},
       {{1001, 0, 0.45}}},
      {"a flat top counts once, at its start", {{500, 0, 0.5}, {501, 0, 0.5}}, {{500, 0, 0.5}}},
      {"below the threshold is silence", {{10, 0, 0.0009}, {20, 1, -0.0009}}, {}},
      {"two echoes further apart than the window", {{10, 0, 0.5}, {43, 0, 0.25}}, {{10, 0, 0.5}, {43, 0, 0.25}}},
      {"the same frame in both channels, left first", {{64, 1, 0.3}, {64, 0, 0.2}}, {{64, 0, 0.2}, {64, 1, 0.3}}},
      {"the first and last frames", {{0, 1, 0.7}, {39999, 1, 0.6}}, {{0, 1, 0.7}, {39999, 1, 0.6}}},
  };
  for (const CCase& c : cases) {
    const std::vector<CEchoScan::CEcho> found = CEchoScan::find(make(2, 40000, c.points));
    ASSERT_EQ(found.size(), c.echoes.size()) << c.name;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].frame, c.echoes[i].frame) << c.name;
      EXPECT_EQ(found[i].channel, c.echoes[i].channel) << c.name;
      EXPECT_EQ(found[i].value, c.echoes[i].value) << c.name;
    }
  }
}

TEST(OrvloadEchoScanTest, KeepsTheFirstEchoesOnly) {
  std::vector<CPoint> points;
  for (int i = 0; i < 20; ++i)
    points.push_back({int64_t(i) * 1000, i % 2, 1.0 / (i + 1)});
  const std::vector<CEchoScan::CEcho> found = CEchoScan::find(make(2, 20000, points), 1e-3, 32, 6);
  ASSERT_EQ(found.size(), 6u);
  EXPECT_EQ(found.back().frame, 5000);
  EXPECT_TRUE(CEchoScan::find(CWavFile{}).empty());
}

TEST(OrvloadEchoScanTest, DescribesAnEchoByChannelFrameTimeAndLevel) {
  EXPECT_EQ(CEchoScan::describe({18900, 1, 0.501187}, 2, 44100),
            "R        18900   0.428571 s  +0.501187    -6.00 dB");
  EXPECT_EQ(CEchoScan::describe({0, 0, -1.0}, 1, 48000), "M            0   0.000000 s  -1.000000    +0.00 dB");
  EXPECT_EQ(CEchoScan::describe({48, 2, 0.5}, 4, 48000), "ch3         48   0.001000 s  +0.500000    -6.02 dB");
}

} // namespace

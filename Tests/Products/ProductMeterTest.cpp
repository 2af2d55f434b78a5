// The product's two meters in a plug-in instance: registered when the
// instance is made, measuring only while listened, posting records of the
// processed output, and leaving the echo as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Audio/CAudioVizCollector.h"
#include "Audio/CAudioVizDataMeter.h"
#include "WrapperTestSupport.h"

namespace orv::test {
namespace {

class ProductMeterTest : public CWrapperFixture {
protected:
  struct CReading {
    double average, peak;
    int32_t channel;
  };

  CTestWrapper& instance() {
    CTestWrapper& w = started();
    w.recordSpans = false;
    setUpProcessing(w, 44100.0);
    viz = w.getVizCollector();
    EXPECT_NE(viz, nullptr);
    meterOut = viz != nullptr ? viz->findSource(CString("plugin.modMain.modMeterOut")) : nullptr;
    meterDiff = viz != nullptr ? viz->findSource(CString("plugin.modMain.modMeterIODiff")) : nullptr;
    return w;
  }
  // Blocks of 512 samples of a full-scale 441 Hz sine on both inputs.
  void sine(CTestWrapper& w, int32_t blocks) {
    CHostBus<double> in(2, 512);
    for (int32_t b = 0; b < blocks; ++b, t += 512) {
      for (int32_t k = 0; k < 512; ++k)
        in.data[0][size_t(k)] = in.data[1][size_t(k)] = std::sin(2.0 * std::numbers::pi * double(t + k) / 100.0);
      run(w, 512, &in);
    }
  }
  std::vector<CReading> readings(CAudioVizCollector::CSourceEntry* source) {
    CArray<CAudioVizData*, 8> taken;
    viz->takeRecords(source, taken);
    std::vector<CReading> out;
    for (CAudioVizData* r : taken) {
      if (const auto* m = dynamic_cast<const CAudioVizDataMeter*>(r))
        out.push_back({m->averageLevel, m->peakLevel, m->channel});
      CAudioVizData::release(r);
    }
    return out;
  }

  CAudioVizCollector* viz = nullptr;
  CAudioVizCollector::CSourceEntry* meterOut = nullptr;
  CAudioVizCollector::CSourceEntry* meterDiff = nullptr;
  int64_t t = 0;
};

TEST_F(ProductMeterTest, BothMetersMeasureTheOutputWhileListened) {
  CTestWrapper& w = instance();
  ASSERT_NE(meterOut, nullptr);
  ASSERT_NE(meterDiff, nullptr);
  sine(w, 2);
  EXPECT_EQ(value(w, "modMeterOut-enable"), 0.0);
  EXPECT_TRUE(readings(meterOut).empty());

  viz->addClient(meterOut);
  viz->addClient(meterDiff);
  // 0.35 s: the dry signal alone, before the first echo.
  sine(w, 30);
  EXPECT_EQ(value(w, "modMeterOut-enable"), 1.0);
  EXPECT_EQ(value(w, "modMeterIODiff-enable"), 1.0);
  const std::vector<CReading> out = readings(meterOut);
  // 30 records a second per channel, from the block after the listen.
  ASSERT_GE(out.size(), 2u * 9u);
  for (const CReading& r : out) {
    EXPECT_NEAR(r.peak, 1.0, 1e-6);
    // 2 ms of integration with 750 ms of release hold the upper edge of
    // the sine's squares.
    EXPECT_GT(r.average, 0.7);
    EXPECT_LE(r.average, 1.0 + 1e-9);
  }
  const std::vector<CReading> diff = readings(meterDiff);
  // 6 records a second per channel: the output equals the input.
  ASSERT_EQ(diff.size(), 2u * 2u);
  for (const CReading& r : diff)
    EXPECT_NEAR(r.average, 1.0, 1e-9);
  EXPECT_EQ(diff[0].channel + diff[1].channel, 1);

  viz->removeClient(meterOut);
  viz->removeClient(meterDiff);
  sine(w, 2);
  EXPECT_EQ(value(w, "modMeterOut-enable"), 0.0);
  sine(w, 10);
  EXPECT_TRUE(readings(meterOut).empty());
  EXPECT_TRUE(readings(meterDiff).empty());
}

TEST_F(ProductMeterTest, TheImpulseResponseIsUnchangedWithBothMetersListened) {
  CTestWrapper& w = instance();
  viz->addClient(meterOut);
  viz->addClient(meterDiff);
  const size_t n = 60000;
  CHostBus<double> in(2, int32_t(n)), out(2, int32_t(n), 9.0);
  in.data[0][0] = 1.0;
  for (size_t pos = 0; pos < n; pos += 512) {
    const int32_t len = int32_t(std::min(n - pos, size_t(512)));
    runStereo(w, &in.data[0][pos], &in.data[1][pos], &out.data[0][pos], &out.data[1][pos], len);
  }
  EXPECT_EQ(value(w, "modMeterOut-enable"), 1.0);
  const std::vector<double>& l = out.data[0];
  EXPECT_NEAR(l[0], 1.0, 1e-6);
  EXPECT_NEAR(l[18900], 0.501187, 1e-6);
  EXPECT_NEAR(l[37800], 0.125893, 1e-6);
  EXPECT_NEAR(l[56700], 0.031623, 1e-6);
  int64_t others = 0;
  double right = 0.0;
  for (size_t i = 0; i < n; ++i) {
    others += i != 0 && i != 18900 && i != 37800 && i != 56700 && std::fabs(l[i]) >= 1e-12;
    right = std::max(right, std::fabs(out.data[1][i]));
  }
  EXPECT_EQ(others, 0);
  EXPECT_LT(right, 1e-12);
  EXPECT_FALSE(readings(meterOut).empty());
  EXPECT_FALSE(readings(meterDiff).empty());
}

} // namespace
} // namespace orv::test

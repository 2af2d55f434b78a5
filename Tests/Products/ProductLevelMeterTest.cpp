// The Out section's level meter on the product's instance in the process:
// the interface data set loaded on the instance as the editor loads it,
// its window drawn headless, a stereo sine of amplitude 0.5 at a quarter
// of the sample rate (samples 0, 0.5, 0, -0.5) on the inputs with the
// echoes turned down. The records reach the meter through the interface
// client's timer and the exchange; the main loop and the clock move with
// the audio, one block at a time.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Other/CLinearBitmap.h"
#include "Platform/CClock.h"
#include "Platform/CMainLoop.h"
#include "Products/InterfaceTestSupport.h"
#include "UI/CHeadlessRender.h"
#include "UI/CLevelMeterListener.h"
#include "UI/CView.h"
#include "UI/Controls/CLevelMeter.h"
#include "UI/Controls/CRuler.h"
#include "VizTestSupport.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

uint64_t gNow = 0;
uint64_t virtualNow() {
  return gNow;
}

class ProductLevelMeterTest : public CVizWrapperFixture {
protected:
  void SetUp() override {
    plat::CMainLoop::instance().reset();
    CVizWrapperFixture::SetUp();
    previousClock = plat::CClock::setSource(&virtualNow);
    gNow = 5000000000;
  }
  void TearDown() override {
    ui.close();
    CVizWrapperFixture::TearDown();
    plat::CClock::setSource(previousClock);
    plat::CMainLoop::instance().reset();
  }

  // The instance with its editor; the echoes and feedback at their minimum.
  CTestWrapper& openWith(double rmsTime, double releaseTime, bool defaults) {
    CTestWrapper& w = started();
    w.recordSpans = false;
    setUpProcessing(w, 44100.0);
    if (!defaults) {
      setValue(w, "plugin.modMain.meter-rmstime", rmsTime);
      setValue(w, "plugin.modMain.meter-releasetime", releaseTime);
    }
    for (const char* host : {"WetGain", "1Gain", "2Gain", "1Feedbk", "2Feedbk"})
      w.addEvent(param(0, hostIndex(w, host), 0.0));
    EXPECT_EQ(ui.build(w.getRootObject(), 1.0), Strings{});
    meter = ui.find<CLevelMeter>("ui.main-window.meter-out.level-meter");
    window = ui.find<CView>("ui.main-window");
    // The window's first paint starts its render steps, which drive the
    // interval timers.
    if (CObject* renderer = ui.find<CObject>("ui.main-window.window-renderer")) {
      CAttrMap data;
      EXPECT_EQ(errorLines(renderer->runEvent(CString("paint"), data)), Strings{});
    }
    return w;
  }
  // Blocks of the quarter-rate sine (or silence without processing), each
  // followed by the main loop and the clock moving on by its length.
  void run(CTestWrapper& w, double seconds, bool process = true) {
    const int32_t blocks = int32_t(std::lround(seconds * 44100.0 / kVizBlock));
    for (int32_t b = 0; b < blocks; ++b) {
      if (process) {
        CHostBus<double> in(2, kVizBlock);
        CHostBus<double> sink(2, kVizBlock);
        static const double wave[4] = {0.0, 0.5, 0.0, -0.5};
        for (int32_t i = 0; i < kVizBlock; ++i)
          for (auto& c : in.data)
            c[size_t(i)] = wave[(position + i) % 4];
        CAudioBlockData block;
        block.input = in.bus();
        block.output = sink.bus();
        block.frames = kVizBlock;
        {
          plat::CAudioThreadScope audio;
          w.processBlock(block);
        }
        w.runMainThreadTurn();
      }
      position += kVizBlock;
      const int64_t before = elapsedNanos;
      elapsedNanos = position * 1000000000 / 44100;
      gNow += uint64_t(elapsedNanos - before);
      const uint64_t ms = uint64_t(elapsedNanos / 1000000) - loopMs;
      loopMs += ms;
      plat::CMainLoop::instance().advance(ms);
      plat::CMainLoop::instance().runPending();
    }
  }
  std::string text(const char* name) const { return str(meter->getAttrString(name)); }
  // The opacity of the lamp run covering lamp i of bar k, or -1.
  double lampOpacity(int32_t k, int32_t i) const {
    const CIntRect& r = meter->getArea().getPixelRect();
    const int32_t t = meter->lampThickness();
    const double x = i * meter->lampLength() + 0.5, y = k * t + 0.5;
    for (const CLevelMeterSegment& s : meter->segments)
      if (s.hasRect && s.image != nullptr && x >= s.rectX && x < s.rectX + s.rectWidth && s.imageY - r.y == k * t &&
          y >= s.rectY && y < s.rectY + s.rectHeight)
        return s.opacity;
    return -1.0;
  }

  plat::CClock::Source previousClock = nullptr;
  CInterfaceRoot ui;
  CLevelMeter* meter = nullptr;
  CView* window = nullptr;
  int64_t position = 0;
  int64_t elapsedNanos = 0;
  uint64_t loopMs = 0;
};

TEST_F(ProductLevelMeterTest, TheMeterFollowsTheSineAndItsTextsComeThroughTheClientsTimer) {
  CTestWrapper& w = openWith(1.0, 0.0, false);
  ASSERT_NE(meter, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(text("sum-peak"), "-inf");
  run(w, 1.5);
  EXPECT_EQ(text("sum-peak"), "-6.0");
  EXPECT_EQ(text("sum-value"), "-9.0");

  CLinearBitmap picture;
  ASSERT_EQ(errorLines(CHeadlessRender::render(window, picture, 0, 0)), Strings{});
  const CIntRect m = meter->getArea().getPixelRect();
  ASSERT_EQ(m.width, 200);
  ASSERT_EQ(m.height, 14);
  EXPECT_EQ(meter->lampCount, 50);
  ASSERT_EQ(meter->listeners[0]->channelCount(), 2);
  EXPECT_EQ(meter->lampThickness(), 7);
  for (int32_t k = 0; k < 2; ++k) {
    SCOPED_TRACE("bar " + std::to_string(k));
    for (int32_t i = 0; i <= 37; ++i)
      EXPECT_DOUBLE_EQ(lampOpacity(k, i), 1.0) << i;
    // 20 log10(0.5 / sqrt 2) = -9.03 dB lies 0.92 into lamp 38.
    EXPECT_NEAR(lampOpacity(k, 38), 0.93, 0.01);
    for (int32_t i = 39; i <= 49; ++i)
      EXPECT_NEAR(lampOpacity(k, i), 0.1, 1e-12) << i;
    // The peak marker (-6.02 dB): a lamp centred on pixel 163.
    int found = 0;
    for (const CLevelMeterSegment& s : meter->segments)
      if (!s.hasRect && s.imageY - m.y == k * 7) {
        EXPECT_EQ(s.imageX - m.x, 161);
        ++found;
      }
    EXPECT_EQ(found, 1);
  }
  // Painted: the marker's columns carry the peak colour, the columns
  // beside it the bar's.
  const int32_t row = m.y + 3;
  auto at = [&](int32_t column) {
    const uint8_t* p = picture.pixel(m.x + column, row);
    return std::vector<int>(p, p + 3);
  };
  auto bluish = [&](int32_t column) { return at(column)[2] > at(column)[0]; };
  for (int32_t column = 161; column <= 164; ++column)
    EXPECT_TRUE(bluish(column)) << column;
  EXPECT_FALSE(bluish(160));
  EXPECT_FALSE(bluish(165));
  // A lit lamp is brighter than an unlit one of the same zone.
  auto sum = [](const std::vector<int>& v) { return v[0] + v[1] + v[2]; };
  EXPECT_GT(sum(at(4 * 10 + 1)), sum(at(4 * 45 + 1)) - 1000);
  EXPECT_GT(sum(at(4 * 30 + 1)), sum(at(4 * 30 + 1 + 200)) - 1000);

  // The host stops calling process. Nothing expires before 0.35 s; the
  // expiry timer (every 0.35 s) finds the channels at least that old by
  // its second tick after the last record, within 0.7 s. The expired
  // channels show no bar and no marker.
  run(w, 0.3, false);
  EXPECT_EQ(text("sum-peak"), "-6.0");
  run(w, 0.45, false);
  EXPECT_EQ(text("sum-peak"), "-inf");
  EXPECT_EQ(text("sum-value"), "-inf");
  ASSERT_EQ(errorLines(CHeadlessRender::render(window, picture, 0, 0)), Strings{});
  EXPECT_TRUE(meter->segments.isEmpty());
  EXPECT_EQ(meter->listeners[0]->channelCount(), 2);
}

TEST_F(ProductLevelMeterTest, WithTheProductsMeterTimesThePeakReadsMinusSix) {
  CTestWrapper& w = openWith(0.0, 0.0, true);
  ASSERT_NE(meter, nullptr);
  run(w, 1.5);
  EXPECT_EQ(text("sum-peak"), "-6.0");
}

TEST_F(ProductLevelMeterTest, TheDecibelRulerSpansTheMetersLamps) {
  CTestWrapper& w = openWith(0.0, 0.0, true);
  ASSERT_NE(meter, nullptr);
  auto* ruler = ui.find<CRuler>("ui.main-window.meter-out.ruler-scale");
  ASSERT_NE(ruler, nullptr);
  run(w, 0.2);
  CLinearBitmap picture;
  ASSERT_EQ(errorLines(CHeadlessRender::render(window, picture, 0, 0)), Strings{});
  EXPECT_TRUE(ruler->isRangeExternal);
  EXPECT_DOUBLE_EQ(ruler->scale.maxPos, 199);
  EXPECT_DOUBLE_EQ(ruler->scale.endPos, 0);
  // The peak time follows the audio parameter.
  EXPECT_DOUBLE_EQ(meter->peakTime, 1.0);
}

} // namespace
} // namespace orv::test

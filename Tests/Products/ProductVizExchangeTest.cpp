// The visualisation exchange on the product's instance in the process: an
// editor tree with the real interface client over the uni connector, the
// exchange on a main-loop timer and one listener on the output meter. The
// main loop and the clock move with the audio, one block at a time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioVizDataMeter.h"
#include "Platform/CClock.h"
#include "Platform/CMainLoop.h"
#include "UI/CVizExchange.h"
#include "UI/CVizListener.h"
#include "Support/MakeChild.h"
#include "VizTestSupport.h"

namespace orv::test {
namespace {

uint64_t gNow = 0;
uint64_t virtualNow() {
  return gNow;
}

// Keeps every meter record it hears, with the block it arrived in.
class CMeterListener : public CVizListener {
public:
  struct CHeard {
    int32_t block;
    int32_t channel;
    double average;
    double peak;
  };
  void onVizInactive() override { ++inactive; }
  void onVizData(const CString& slot, const CAudioVizData& record) override {
    EXPECT_EQ(str(slot), kMeterOut);
    ASSERT_EQ(record.kind, CAudioVizData::kMeter);
    const auto& meter = static_cast<const CAudioVizDataMeter&>(record);
    heard.push_back(CHeard{block, meter.channel, meter.averageLevel, meter.peakLevel});
  }
  std::vector<CHeard> heard;
  int32_t block = 0;
  int inactive = 0;
};

class ProductVizExchangeTest : public CVizWrapperFixture {
protected:
  void SetUp() override {
    CVizWrapperFixture::SetUp();
    previousClock = plat::CClock::setSource(&virtualNow);
    gNow = 5000000000;
  }
  void TearDown() override {
    if (ui != nullptr)
      ui->destroy();
    ui = nullptr;
    CVizWrapperFixture::TearDown();
    plat::CClock::setSource(previousClock);
  }
  CObject* make(CObject* parent, const char* tag, const char* name, const std::vector<std::pair<std::string, std::string>>& attrs) {
    CObject* child = nullptr;
    EXPECT_EQ(takeMessage(makeChild(parent, tag, name, attrs, child)), "") << name;
    return child;
  }
  // The editor's tree on the instance: connector, client and an exchange
  // at 30 ticks a second.
  CVizExchange* openEditor(CTestWrapper& w) {
    ui = make(w.getRootObject(), "ui:ui-event-bridge", "ui", {});
    make(ui, "other:param-interface-client-connector-uni", "interface-client-connector",
         {{"timer-tag", "core:timer"}, {"base-connector", "plugin.interface-base-connector"}, {"fps", "40"}});
    client = static_cast<CAudioInterfaceClient*>(
        make(ui, "audio:interface-client", "interface-client", {{"client-connector", "^interface-client-connector"}}));
    return static_cast<CVizExchange*>(make(ui, "ui:viz-exchange", "viz-exchange",
                                           {{"timer-tag", "core:timer"},
                                            {"fps", "30"},
                                            {"inactive-timeout", "1.0"},
                                            {"interface-client", "^interface-client"}}));
  }
  // One block of a 0 dBFS sine, then the main loop and the clock move on by
  // the block's length.
  void block(CTestWrapper& w, CMeterListener& l, int32_t blocks = 1) {
    for (int32_t b = 0; b < blocks; ++b) {
      render(w, 1, 1.0, nullptr, &position);
      ++l.block;
      const int64_t before = elapsedNanos;
      elapsedNanos = position * 1000000000 / 44100;
      gNow += uint64_t(elapsedNanos - before);
      const uint64_t ms = uint64_t(elapsedNanos / 1000000) - loopMs;
      loopMs += ms;
      plat::CMainLoop::instance().advance(ms);
      plat::CMainLoop::instance().runPending();
    }
  }

  plat::CClock::Source previousClock = nullptr;
  CObject* ui = nullptr;
  CAudioInterfaceClient* client = nullptr;
  int64_t position = 0;
  int64_t elapsedNanos = 0;
  uint64_t loopMs = 0;
};

TEST_F(ProductVizExchangeTest, AListenerOnTheOutputMeterReadsAFullScaleSine) {
  CTestWrapper& w = started();
  w.recordSpans = false;
  setUpProcessing(w, 44100.0);
  setValue(w, "plugin.modMain.meter-rmstime", 1.0);
  setValue(w, "plugin.modMain.meter-releasetime", 0.0);
  // The echoes 54 dB down, as the meter test has them.
  for (const char* host : {"WetGain", "1Gain", "2Gain", "1Feedbk", "2Feedbk"})
    w.addEvent(param(0, hostIndex(w, host), 0.0));
  CVizExchange* exchange = openEditor(w);
  ASSERT_NE(exchange, nullptr);
  EXPECT_EQ(client->getVizProcessor(), exchange);
  CMeterListener l;
  block(w, l, 2);
  EXPECT_FALSE(hasInstance(w, "modMeterOut")) << "nobody listens yet";

  exchange->addListener(&l, CString(kMeterOut), -1, -1, -1);
  EXPECT_FALSE(hasInstance(w, "modMeterOut")) << "nothing before the block";
  block(w, l);
  EXPECT_TRUE(hasInstance(w, "modMeterOut")) << "made at the block after the listen";
  // 2.3 s of the sine.
  const int32_t start = l.block;
  block(w, l, 198);
  const int32_t end = l.block;
  ASSERT_FALSE(l.heard.empty());

  // The newest record of each channel.
  std::map<int32_t, CMeterListener::CHeard> newest;
  for (const auto& r : l.heard)
    newest[r.channel] = r;
  ASSERT_EQ(newest.size(), 2u);
  for (const auto& [channel, r] : newest) {
    SCOPED_TRACE("channel " + std::to_string(channel));
    EXPECT_NEAR(r.average, 0.7071, 0.003);
    EXPECT_NEAR(r.peak, 1.0, 0.003);
  }
  // The audio side makes records at the rate the exchange asks for: about
  // 30 a second per channel over the last second.
  const int32_t lastSecond = end - int32_t(std::lround(44100.0 / kVizBlock));
  for (int32_t channel : {0, 1}) {
    const auto n = std::count_if(l.heard.begin(), l.heard.end(), [&](const CMeterListener::CHeard& r) {
      return r.channel == channel && r.block > lastSecond;
    });
    EXPECT_GE(n, 27) << "channel " << channel;
    EXPECT_LE(n, 33) << "channel " << channel;
  }
  EXPECT_GT(end, start);
  EXPECT_EQ(l.inactive, 0);

  exchange->removeListener(&l, CString(kMeterOut));
  EXPECT_TRUE(hasInstance(w, "modMeterOut")) << "nothing before the block";
  block(w, l);
  EXPECT_FALSE(hasInstance(w, "modMeterOut")) << "gone with its last listener";
}

} // namespace
} // namespace orv::test

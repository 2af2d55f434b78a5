// The product's bundle as a host drives it (the test host's classes,
// in-process): the default preset's first two echoes at every common sample
// rate, and a hundred rounds of load, instantiate, process and unload that
// log the start-up and finalising lines each time and keep nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "CComponentHandler.h"
#include "CHostApplication.h"
#include "CHostModule.h"
#include "CPluginInstance.h"
#include "ModuleLogSupport.h"
#include "Support/HeapInUse.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using orvload::CComponentHandler;
using orvload::CHostApplication;
using orvload::CHostModule;
using orvload::CPluginInstance;

using TandemEchoHostTest = orv::test::CModuleLogFixture;

// The impulse response of the default preset (140 BPM, 4/4) at each rate,
// in 64-bit blocks of 512: echoes of -6 and -18 dB at round(60/140 fs) and
// at that plus the loop (the feedback delay, 60/140 s less its time
// modifier, plus the ring of the modifier's length), nothing else on L
// above 1e-12, nothing on R.
TEST_F(TandemEchoHostTest, TheFirstTwoEchoesAtEveryCommonRate) {
  CHostModule module;
  std::string error;
  ASSERT_TRUE(module.load(ORV_TANDEMECHO_BUNDLE, error)) << error;
  const double rates[] = {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
  for (double rate : rates) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    const auto first = size_t(std::lround(60.0 / 140.0 * rate));
    constexpr double kModifier = 0.011609977;
    const auto loop = size_t(std::lround((60.0 / 140.0 - kModifier) * rate) + std::lround(kModifier * rate));
    const size_t second = first + loop;
    if (rate == 32000) {
      EXPECT_EQ(first, 13714u);
      EXPECT_EQ(second, 27429u);
    }
    if (rate == 176400) {
      EXPECT_EQ(first, 75600u);
      EXPECT_EQ(second, 151200u);
    }
    if (rate == 44100) {
      EXPECT_EQ(loop, 18388u + 512u);
    }
    CHostApplication host;
    CComponentHandler handler;
    CPluginInstance instance(module.factory(), host, handler);
    ASSERT_TRUE(instance.create(error)) << error;
    constexpr int32_t kBlock = 512;
    ASSERT_EQ(instance.setup(rate, kBlock, kSample64), kResultOk);
    ASSERT_EQ(instance.start(), kResultOk);
    instance.context.tempo = 140.0;
    const size_t n = second + 200;
    std::vector<double> left, right;
    for (size_t pos = 0; pos < n; pos += kBlock) {
      instance.clearInputs();
      if (pos == 0)
        instance.in64(0, 0)[0] = 1.0;
      ASSERT_EQ(instance.process(kBlock), kResultOk);
      left.insert(left.end(), instance.out64(0, 0), instance.out64(0, 0) + kBlock);
      right.insert(right.end(), instance.out64(0, 1), instance.out64(0, 1) + kBlock);
    }
    EXPECT_NEAR(left[0], 1.0, 1e-6);
    EXPECT_NEAR(left[first], 0.501187, 1e-6);
    EXPECT_NEAR(left[second], 0.125893, 1e-6);
    int64_t others = 0;
    double loudestRight = 0.0;
    for (size_t i = 0; i < n; ++i) {
      others += i != 0 && i != first && i != second && std::fabs(left[i]) >= 1e-12;
      loudestRight = std::max(loudestRight, std::fabs(right[i]));
    }
    EXPECT_EQ(others, 0);
    EXPECT_LT(loudestRight, 1e-12);
    EXPECT_EQ(instance.stop(), kResultOk);
    EXPECT_EQ(instance.destroy(), 0u);
    EXPECT_THAT(handler.faults, testing::IsEmpty());
  }
  const CHostModule::CUnload unload = module.unload();
  EXPECT_EQ(unload.factoryRefsLeft, 0u);
  EXPECT_TRUE(unload.closed);
}

// One round: load the bundle, make an instance, process a second of noise
// with automation in 32-bit blocks, stop, destroy, unload.
void oneRound(int round) {
  CHostModule module;
  std::string error;
  ASSERT_TRUE(module.load(ORV_TANDEMECHO_BUNDLE, error)) << error;
  {
    CHostApplication host;
    CComponentHandler handler;
    CPluginInstance instance(module.factory(), host, handler);
    ASSERT_TRUE(instance.create(error)) << error;
    ASSERT_EQ(instance.setup(48000.0, 512, kSample32), kResultOk);
    ASSERT_EQ(instance.start(), kResultOk);
    ParameterInfo info{};
    const int32 params = instance.controller->getParameterCount();
    for (int32_t b = 0; b < 94; ++b) {
      for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < 512; ++i)
          instance.in32(0, c)[i] = float(0.3 * std::sin(0.01 * (b * 512 + i) + c + round));
      if (params > 0 && instance.controller->getParameterInfo(b % params, info) == kResultOk)
        instance.changes.add(info.id, (b * 7) % 512, 0.5 + 0.4 * std::sin(0.1 * b));
      ASSERT_EQ(instance.process(512), kResultOk);
    }
    EXPECT_TRUE(instance.outputsFinite(512));
    EXPECT_EQ(instance.stop(), kResultOk);
    EXPECT_EQ(instance.destroy(), 0u);
  }
  const CHostModule::CUnload unload = module.unload();
  EXPECT_EQ(unload.factoryRefsLeft, 0u);
  EXPECT_TRUE(unload.exitAnswer);
  EXPECT_TRUE(unload.closed);
}

TEST_F(TandemEchoHostTest, AHundredRoundsOfLoadInstantiateProcessAndUnload) {
  constexpr int kRounds = 100;
  int64_t heapAfterTen = 0;
  int64_t growthOverFifty = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    oneRound(round);
    if (HasFatalFailure())
      return;
    if (round == 9)
      heapAfterTen = orv::test::heapBytesInUse();
    if (round == 59)
      growthOverFifty = orv::test::heapBytesInUse() - heapAfterTen;
  }
  // A round gives back all it took from the heap, also what the C library
  // and the sanitizer runtime keep for the module (its static destructors).
  EXPECT_LT(growthOverFifty, 1024);
  // Every round started and finished the module's library; the leak check
  // of the sanitizer build sees what the rounds leave at exit.
  EXPECT_EQ(logCount("Initializing application..."), kRounds);
  EXPECT_EQ(logCount("Finalizing application..."), kRounds);
}

} // namespace

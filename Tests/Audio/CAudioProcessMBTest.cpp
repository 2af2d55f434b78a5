#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioProcessMB.h"
#include "Audio/CSampleKernels.h"
#include "Audio/ProcessTestSupport.h"
#include "Core/CClassInfo.h"
#include "Platform/CThreadRole.h"
#include "Support/CAllocationWatch.h"
#include "Support/CLookupLockHolder.h"

namespace orv {
namespace {

using test::CDataSetBuilder;
using test::errorLines;
using Attrs = CDataSetBuilder::Attrs;

// A band stage for the tests ("test:band"): passes port 0 on times
// "factor" x "base" ^ element, and notes the first sample and the buffer
// of every channel it gathered. A multiband definition of this tag makes
// such stages as its bands' copies; its children serve as band filters.
class CBandStageDef : public CAudioProcessDefBase {
public:
  static CObject* create() { return new CBandStageDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }
  CError* init() override {
    if (CError* error = CAudioProcessDefBase::init())
      return error;
    factor = getAttrString("factor").isEmpty() ? 1.0 : getAttrDouble("factor");
    base = getAttrString("base").isEmpty() ? 1.0 : getAttrDouble("base");
    return nullptr;
  }
  CAudioProcessBase* newProcess() const override;

  double factor = 1.0;
  double base = 1.0;
};

class CBandStage : public CAudioProcessBase {
public:
  struct CSeen {
    int32_t port = 0;
    int32_t channel = 0;
    double first = 0;
    const double* buffer = nullptr;
  };
  static inline int32_t made = 0;

  CError* init() override {
    const auto* own = static_cast<const CBandStageDef*>(def);
    gain = own->factor * std::pow(own->base, element);
    return nullptr;
  }
  void prepare() override {
    if (!layoutChanged)
      return;
    CAudioChannelDesc descs[CAudioPort::kMaxChannels];
    for (int32_t i = 0; i < port0->channelCount; ++i)
      descs[i] = CAudioChannelDesc{port0->channels[i].channel, port0->channels[i].groupId, inputLatency};
    setOutputLayout(descs, port0->channelCount, sampleRate);
  }
  void process() override {
    gatherInputs();
    seenCount = 0;
    for (int32_t p = 0; p < getPortCount(); ++p) {
      const CAudioPort* port = getPortAt(p);
      for (int32_t i = 0; i < port->channelCount && seenCount < 8; ++i) {
        const double* b = port->channelRefs[i] != nullptr ? port->channelRefs[i]->buffer : nullptr;
        seen[seenCount++] = CSeen{port->number, port->channels[i].channel, b != nullptr ? b[0] : 0.0, b};
      }
    }
    for (int32_t i = 0; i < outputChannelCount; ++i) {
      const double* in = port0->channelRefs[i] != nullptr ? port0->channelRefs[i]->buffer : nullptr;
      if (in == nullptr)
        continue;
      double* out = bufferPool->getSamples(blockFrames);
      CSampleKernels::scale(out, in, gain, blockFrames);
      publish(i, out);
    }
    endBlock();
  }
  // The first sample seen on that port and channel (NaN when none).
  double first(int32_t port, int32_t channel = 0) const {
    for (int32_t i = 0; i < seenCount; ++i)
      if (seen[i].port == port && seen[i].channel == channel)
        return seen[i].first;
    return std::nan("");
  }
  const double* buffer(int32_t port, int32_t channel = 0) const {
    for (int32_t i = 0; i < seenCount; ++i)
      if (seen[i].port == port && seen[i].channel == channel)
        return seen[i].buffer;
    return nullptr;
  }

  const int32_t serial = ++made;
  double gain = 1.0;
  CSeen seen[8];
  int32_t seenCount = 0;
};

CAudioProcessBase* CBandStageDef::newProcess() const { return new CBandStage(); }

const CreatorTable kBandStageRows[] = {{"test:band", &CBandStageDef::create, &CBandStageDef::registerEvents},
                                       {nullptr, nullptr, nullptr}};

class MultibandTest : public test::CProcessFixture {
protected:
  void SetUp() override {
    CProcessFixture::SetUp();
    ASSERT_EQ(errorLines(CObject::registerCreators(kBandStageRows)), std::vector<std::string>{});
  }

  // The multiband "m" at "plugin.m": its copies scale by 10 ^ band, its
  // children "lp" (x 0.5), "hp" (x 0.25) and "pre" (x 3) serve as the
  // band filters that extra names.
  void build(const Attrs& extra, const std::vector<double>& crossovers = {200, 2000, 8000}, double count = 4) {
    xover = define("plugin.m.xover", {crossovers});
    if (count >= 0)
      bands = define("plugin.m.count", {{count}});
    else
      bands = define("plugin.m.count", {});
    Attrs attrs = {{"bypass-state-id", "-1"},          {"is-multiband", "true"}, {"multiband-freq-param", "xover"},
                   {"multiband-count-param", "count"}, {"multiband-lp", ".lp"},  {"base", "10"}};
    attrs.insert(attrs.end(), extra.begin(), extra.end());
    auto stage = [this](const char* name, const char* factor) {
      return b.child("test:band", name, b.element({{"bypass-state-id", "-1"}, {"factor", factor}}));
    };
    std::string def = b.child("test:band", "m", b.element(attrs, {stage("lp", "0.5"), stage("hp", "0.25"),
                                                                 stage("pre", "3")}));
    ASSERT_EQ(errorLines(load(b.finish(b.element({}, {def})))), std::vector<std::string>{});
    applyChanges();
    ASSERT_EQ(create("m", "plugin.m"), std::vector<std::string>{});
    ASSERT_NE(mb(), nullptr);
    out = sink();
    graph->connectInput(out, 0, 0);
  }
  test::CTestSource* feed(int32_t port = 0, double value = 1.0) {
    test::CTestSource* s = source({{0, 0, 0}});
    s->value = [value](int32_t, int64_t) { return value; };
    s->connectInput(graph.get(), port, 0);
    return s;
  }
  CAudioProcessMB* mb() { return dynamic_cast<CAudioProcessMB*>(graph.get()); }
  const CAudioProcessMB::CBand* band(int32_t b) { return mb()->getBand(b); }
  CBandStage* stage(CAudioProcessBase* p) { return dynamic_cast<CBandStage*>(p); }
  CBandStage* mod(int32_t b) { return stage(band(b)->mod); }
  CBandStage* lp(int32_t b, int32_t port = 0) { return stage(at(band(b)->lp, port)); }
  CBandStage* hp(int32_t b, int32_t port = 0) { return stage(at(band(b)->hp, port)); }
  CBandStage* pre(int32_t b, int32_t port = 0) { return stage(at(band(b)->pre, port)); }
  static CAudioProcessBase* at(const CAudioProcessMB::CPortProcesses& list, int32_t port) {
    return port < list.count() ? list[port] : nullptr;
  }
  // What every band's copy received on a port.
  std::vector<double> modInputs(int32_t port = 0) {
    std::vector<double> v;
    for (int32_t i = 0; i < mb()->getBandCount(); ++i)
      v.push_back(mod(i) != nullptr ? mod(i)->first(port) : -1.0);
    return v;
  }
  // The sum the destination combined from the bands.
  double summed() { return out->seen.empty() || out->seen[0].empty() ? -1.0 : out->seen[0][0]; }
  void setCount(double v) {
    set(bands, v);
    applyChanges();
  }

  CDataSetBuilder b;
  CAudioParam* xover = nullptr;
  CAudioParam* bands = nullptr;
  test::CTestSink* out = nullptr;
};

TEST_F(MultibandTest, TheCountAndTheRisingCrossoversBelowHalfTheRateGiveTheBands) {
  struct CCase {
    std::vector<double> crossovers;
    double count;  // -1: the count parameter has no values
    int32_t bands;
  };
  const CCase cases[] = {
      {{200, 2000, 8000}, 4, 4}, {{200, 2000, 8000}, 3, 3}, {{200, 100}, 3, 2},
      {{30000}, 4, 1},           {{200, 2000}, -1, 1},      {{200, 2000, 30000, 400}, 9, 3},
  };
  for (const CCase& c : cases) {
    TearDown();
    SetUp();
    build({{"multiband-hp", ".hp"}}, c.crossovers, c.count);
    feed();
    block();
    EXPECT_EQ(mb()->getBandCount(), c.bands) << "count " << c.count << ", " << c.crossovers.size() << " crossovers";
    for (int32_t i = 0; i < mb()->getBandCount(); ++i)
      EXPECT_EQ(band(i)->mod->getElement(), i);
  }
}

TEST_F(MultibandTest, ASingleBandGetsThePortsDirectly) {
  for (const char* high : {".hp", ""}) {
    TearDown();
    SetUp();
    build({{"multiband-hp", high}}, {200}, 1);
    test::CTestSource* in = feed();
    block();
    ASSERT_EQ(mb()->getBandCount(), 1) << high;
    EXPECT_EQ(mb()->getProcessCount(), 1) << high;
    // The copy reads the source's own buffer: forwarded, not filtered.
    EXPECT_EQ(mod(0)->buffer(0), in->published[0]) << high;
    EXPECT_EQ(summed(), 1.0) << high;
  }
}

TEST_F(MultibandTest, ThreeBandsInCascadeTakeTheHighPartOfTheBandBefore) {
  build({{"multiband-hp", ".hp"}}, {200, 2000}, 3);
  feed();
  block();
  ASSERT_EQ(mb()->getBandCount(), 3);
  // Band 0: lp of the input; band 1: lp of band 0's hp; band 2: band 1's
  // hp unfiltered.
  EXPECT_EQ(modInputs(), (std::vector<double>{0.5, 0.25 * 0.5, 0.25 * 0.25}));
  EXPECT_EQ(summed(), 0.5 + 10 * 0.125 + 100 * 0.0625);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(lp(i)->getElement(), i);
    EXPECT_EQ(hp(i)->getElement(), i);
    EXPECT_EQ(lp(i)->getFullName(), CString("plugin.m.lp"));
    EXPECT_EQ(hp(i)->getFullName(), CString("plugin.m.hp"));
  }
  EXPECT_EQ(lp(2), nullptr);
  EXPECT_EQ(hp(2), nullptr);
  EXPECT_EQ(mod(2)->getFullName(), CString("plugin.m.mod"));
  // Run order: each band's lp, hp, then its copy.
  std::vector<CAudioProcessBase*> order;
  for (int32_t i = 0; i < mb()->getProcessCount(); ++i)
    order.push_back(mb()->getProcessAt(i));
  EXPECT_EQ(order, (std::vector<CAudioProcessBase*>{lp(0), hp(0), mod(0), lp(1), hp(1), mod(1), mod(2)}));
}

TEST_F(MultibandTest, APreStageSitsBetweenEachLowPartAndItsBand) {
  build({{"multiband-hp", ".hp"}, {"multiband-pre", ".pre"}}, {200, 2000}, 3);
  feed();
  block();
  ASSERT_EQ(mb()->getBandCount(), 3);
  EXPECT_EQ(modInputs(), (std::vector<double>{0.5 * 3, 0.25 * 0.5 * 3, 0.25 * 0.25}));
  EXPECT_EQ(pre(0)->getElement(), 0);
  EXPECT_EQ(pre(1)->getElement(), 1);
  EXPECT_EQ(pre(2), nullptr);
}

TEST_F(MultibandTest, WithoutAHighPartEveryBandFiltersTheInputWithItsOwnLowPart) {
  build({{"multiband-pre", ".pre"}}, {200, 2000}, 3);
  feed();
  block();
  ASSERT_EQ(mb()->getBandCount(), 3);
  EXPECT_EQ(modInputs(), (std::vector<double>{0.5, 0.5, 0.5}));
  EXPECT_EQ(summed(), 0.5 * (1 + 10 + 100));
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lp(i)->getElement(), i);
    EXPECT_EQ(pre(i), nullptr);
  }
}

TEST_F(MultibandTest, APassThroughPortReachesEveryBandUnfiltered) {
  for (const char* high : {".hp", ""}) {
    TearDown();
    SetUp();
    build({{"multiband-hp", high}, {"multiband-pt-ports", "x,-2,1,"}}, {200, 2000}, 3);
    feed(0);
    test::CTestSource* side = feed(1, 7.0);
    block();
    ASSERT_EQ(mb()->getPassThroughPortCount(), 1);
    EXPECT_EQ(mb()->getPassThroughPort(0), 1);
    ASSERT_EQ(mb()->getBandCount(), 3) << high;
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(mod(i)->buffer(1), side->published[0]) << high << " band " << i;
      EXPECT_EQ(lp(i, 1), nullptr);
      EXPECT_EQ(hp(i, 1), nullptr);
    }
  }
}

TEST_F(MultibandTest, GrowingACascadeRebuildsTheLastBandAndAppendsOne) {
  build({{"multiband-hp", ".hp"}}, {200, 2000}, 2);
  feed();
  block();
  ASSERT_EQ(mb()->getBandCount(), 2);
  const int32_t band0 = mod(0)->serial, filter0 = lp(0)->serial, band1 = mod(1)->serial;
  setCount(3);
  block();
  ASSERT_EQ(mb()->getBandCount(), 3);
  EXPECT_EQ(mod(0)->serial, band0);
  EXPECT_EQ(lp(0)->serial, filter0);
  EXPECT_GT(mod(1)->serial, band1);
  EXPECT_NE(lp(1), nullptr);
  EXPECT_GT(mod(2)->serial, mod(1)->serial);
  EXPECT_EQ(modInputs(), (std::vector<double>{0.5, 0.125, 0.0625}));
  EXPECT_EQ(summed(), 8.0);
  // And back: band 1 becomes the last band again, band 0 stays.
  setCount(2);
  block();
  ASSERT_EQ(mb()->getBandCount(), 2);
  EXPECT_EQ(mod(0)->serial, band0);
  EXPECT_EQ(lp(1), nullptr);
  EXPECT_EQ(modInputs(), (std::vector<double>{0.5, 0.25}));
  EXPECT_EQ(summed(), 0.5 + 2.5);
}

TEST_F(MultibandTest, ParallelBandsBeyondANewCountGoAndTheOthersStay) {
  build({}, {200, 2000, 8000}, 4);
  feed();
  block();
  ASSERT_EQ(mb()->getBandCount(), 4);
  const int32_t band1 = mod(1)->serial;
  setCount(2);
  block();
  ASSERT_EQ(mb()->getBandCount(), 2);
  EXPECT_EQ(mod(1)->serial, band1);
  EXPECT_EQ(summed(), 0.5 * 11);
  setCount(1);
  block();
  ASSERT_EQ(mb()->getBandCount(), 1);
  EXPECT_EQ(lp(0), nullptr);
  EXPECT_EQ(summed(), 1.0);
}

// Bands are planned under the collector's lookup lock: on the audio thread a
// refused try-lock keeps the old bands and links, and the plan runs at the
// next block once the lock is free.
TEST_F(MultibandTest, ARefusedLookupLockKeepsTheOldBandsUntilTheNextBlock) {
  build({}, {200, 2000, 8000}, 4);
  feed();
  block();
  ASSERT_EQ(mb()->getBandCount(), 4);
  const int32_t band1 = mod(1)->serial;
  const double four = summed();
  setCount(2);
  test::CLookupLockHolder holder(collector.get());
  {
    plat::CAudioThreadScope audio;
    for (int i = 0; i < 2; ++i) {
      block();
      ASSERT_EQ(mb()->getBandCount(), 4);
      EXPECT_EQ(mod(1)->serial, band1);
      EXPECT_EQ(summed(), four);
    }
  }
  holder.release();
  {
    plat::CAudioThreadScope audio;
    block();
  }
  ASSERT_EQ(mb()->getBandCount(), 2);
  EXPECT_EQ(mod(1)->serial, band1);
  block();
  EXPECT_EQ(summed(), 0.5 * 11);
}

TEST_F(MultibandTest, APortThatComesLaterReachesEveryBandOfACascade) {
  build({{"multiband-hp", ".hp"}}, {200, 2000}, 3);
  feed();
  block();
  ASSERT_EQ(mb()->getBandCount(), 3);
  // Wired from the first band on, so that each band finds the high part
  // of the one before.
  test::CTestSource* second = feed(2, 2.0);
  block();
  EXPECT_EQ(modInputs(2), (std::vector<double>{1.0, 0.25, 0.125}));
  // And when its link goes, so do its band filters.
  second->disconnectAll();
  block();
  block();
  for (int32_t i = 0; i < 2; ++i)
    EXPECT_EQ(lp(i, 2), nullptr);
  EXPECT_EQ(mb()->findPort(2), nullptr);
  EXPECT_EQ(modInputs(), (std::vector<double>{0.5, 0.125, 0.0625}));
}

TEST_F(MultibandTest, BeforeItsFirstBlockItPassesPortZeroThrough) {
  build({{"multiband-hp", ".hp"}});
  EXPECT_EQ(mb()->getBandCount(), 0);
  EXPECT_FALSE(mb()->isLeafProcess());
  // The outgoing link is a forward of port 0 until bands serve it.
  ASSERT_NE(mb()->getPort0(), nullptr);
  EXPECT_EQ(mb()->getPort0()->forwards.count(), 1);
}

TEST_F(MultibandTest, SteadyBlocksAllocateNothing) {
  build({{"multiband-hp", ".hp"}, {"multiband-pre", ".pre"}}, {200, 2000, 8000}, 4);
  feed();
  out->record = false;
  block();
  block();
  if (!test::CAllocationWatch::available())
    GTEST_SKIP() << "the allocation watch needs AddressSanitizer";
  test::CAllocationWatch watch;
  for (int32_t i = 0; i < 50; ++i)
    block();
  EXPECT_EQ(watch.count(), 0);
}

TEST_F(MultibandTest, MakingItRegistersTheGlobalParametersOfItsInnerProcessesAtTheirPaths) {
  const auto global = [this](const char* name) {
    return b.child("audio:param", name,
                   b.element({{"element-size", "1"},
                              {"converter", "shared::audio.paramcvt.real"},
                              {"min-values", "0"},
                              {"max-values", "10"},
                              {"def-values", "1"},
                              {"is-global", "true"}}));
  };
  std::string cvt = b.child(
      "audio", "audio",
      b.element({}, {b.child("core:object", "paramcvt",
                             b.element({}, {b.child("audio:cvt-real", "real", b.element({{"decimals", "2"}}))}))}));
  std::string def = b.child(
      "test:band", "m",
      b.element({{"bypass-state-id", "-1"},
                 {"is-multiband", "true"},
                 {"multiband-freq-param", "xover"},
                 {"multiband-count-param", "count"},
                 {"multiband-lp", ".lp"}},
                {global("gain"), b.child("test:band", "lp", b.element({{"bypass-state-id", "-1"}}, {global("cut")}))}));
  ASSERT_EQ(errorLines(load(b.finish(b.element({}, {cvt, def})))), std::vector<std::string>{});
  ASSERT_EQ(create("m", "plugin.m"), std::vector<std::string>{});
  // The audio thread only finds parameters: the bands' copies and filters
  // find theirs.
  EXPECT_NE(collector->findParam(CString("plugin.m.gain")), nullptr);
  EXPECT_NE(collector->findParam(CString("plugin.m.mod.gain")), nullptr);
  EXPECT_NE(collector->findParam(CString("plugin.m.lp.cut")), nullptr);
}

TEST_F(MultibandTest, InitNeedsBothParametersAndALowPart) {
  struct CCase {
    Attrs attrs;
    std::string message;
  };
  const CCase cases[] = {
      {{{"multiband-count-param", "count"}, {"multiband-lp", ".lp"}},
       "No 'multiband-freq-param' attribute defined."},
      {{{"multiband-freq-param", "xover"}, {"multiband-lp", ".lp"}}, "No 'multiband-count-param' attribute defined."},
      {{{"multiband-freq-param", "xover"}, {"multiband-count-param", "count"}}, "multiband-lp"},
      {{{"multiband-freq-param", "xover"}, {"multiband-count-param", "count"}, {"multiband-lp", ".none"}},
       "multiband-lp"},
  };
  for (const CCase& c : cases) {
    TearDown();
    SetUp();
    Attrs attrs = {{"bypass-state-id", "-1"}, {"is-multiband", "true"}};
    attrs.insert(attrs.end(), c.attrs.begin(), c.attrs.end());
    std::string def = b.child("test:band", "m", b.element(attrs, {b.child("test:band", "lp", b.element({}))}));
    ASSERT_EQ(errorLines(load(b.finish(b.element({}, {def})))), std::vector<std::string>{});
    const std::vector<std::string> lines = create("m", "plugin.m");
    std::string all;
    for (const std::string& line : lines)
      all += line + "\n";
    EXPECT_NE(all.find(c.message), std::string::npos) << all;
    EXPECT_NE(all.find("Sources/Audio/CAudioProcessMB"), std::string::npos) << all;
  }
}

} // namespace
} // namespace orv

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Audio/CAudioProcessTerminalBase.h"
#include "Audio/ProcessTestSupport.h"
#include "Audio/Processes/CFeedbackDelayWorkspace.h"
#include "Audio/Processes/CModFeedbackReaderModule.h"
#include "Audio/Processes/CModFeedbackWriterModule.h"
#include "Audio/Processes/CSignalGuard.h"
#include "Support/CAllocationWatch.h"
#include "Support/CLogCapture.h"

namespace orv {
namespace {

using test::CDataSetBuilder;
using test::errorLines;
using Attrs = CDataSetBuilder::Attrs;
using Ring = CFeedbackDelayWorkspace::CRing;

// A reader at "plugin.e.modFeedbackReader" and a writer at
// "plugin.e.g.modFeedbackWriter" ("^^modFeedbackReader"), each between a
// source and a sink; every block runs the reader first.
class FeedbackTest : public test::CProcessFixture {
protected:
  void SetUp() override {
    CProcessFixture::SetUp();
    Attrs none = {{"bypass-state-id", "-1"}};
    Attrs up = {{"bypass-state-id", "-1"}, {"id", "^^modFeedbackReader"}};
    ASSERT_EQ(errorLines(load(b.finish(b.element({}, {b.child("audio:modFeedbackReader", "r", b.element(none)),
                                                      b.child("audio:modFeedbackWriter", "w", b.element(up))})))),
              std::vector<std::string>{});
  }
  void TearDown() override {
    for (auto& p : made)
      test::CProcessFixture::CDeleter()(p.release());
    made.clear();
    CProcessFixture::TearDown();
  }
  CAudioProcessBase* make(const std::string& def, const std::string& name, CAudioProcessContext* ctx) {
    auto* d = dynamic_cast<CAudioProcessDefBase*>(root->findObject(CString(def.c_str())));
    CAudioProcessBase* p = nullptr;
    names.push_back(CString(name.c_str()));
    EXPECT_EQ(errorLines(CAudioProcessDefBase::createProcess(d, p, names.back(), ctx, 0, 0, ctx->poolTable->getRow(0),
                                                             false, false, CAudioProcessDefBase::kRegisterTree)),
              std::vector<std::string>{});
    made.emplace_back(p);
    return p;
  }
  // A reader and a writer of one instance, each fed by a source of layout.
  struct CPair {
    test::CTestSource* readerIn;
    test::CTestSource* writerIn;
    CAudioProcessBase* reader;
    CAudioProcessBase* writer;
    test::CTestSink* read;
    test::CTestSink* written;
  };
  CPair pair(const std::vector<CAudioChannelDesc>& layout, double rate, CAudioProcessContext* ctx = nullptr) {
    ctx = ctx != nullptr ? ctx : &context;
    CPair p{};
    p.readerIn = source(layout, rate);
    p.writerIn = source(layout, rate);
    p.reader = make("r", "plugin.e.modFeedbackReader", ctx);
    p.writer = make("w", "plugin.e.g.modFeedbackWriter", ctx);
    p.read = sink();
    p.written = sink();
    p.readerIn->connectInput(p.reader, 0, 0);
    p.writerIn->connectInput(p.writer, 0, 0);
    p.reader->connectInput(p.read, 0, 0);
    p.writer->connectInput(p.written, 0, 0);
    return p;
  }
  void run(CPair& p, int32_t frames) {
    p.readerIn->frames = frames;
    p.writerIn->frames = frames;
    p.readerIn->process();
    p.reader->process();
    p.writerIn->process();
    p.writer->process();
    p.read->process();
    p.written->process();
  }
  static const Ring* ringOf(CAudioProcessBase* p, int32_t h = 0) {
    const auto* t = dynamic_cast<CAudioProcessTerminalBase*>(p);
    const CAudioModule* m = t->getHolder(h)->module;
    if (const auto* r = dynamic_cast<const CModFeedbackReaderModule*>(m))
      return r->getRing();
    return static_cast<const CModFeedbackWriterModule*>(m)->getRing();
  }

  CDataSetBuilder b;
  std::vector<std::unique_ptr<CAudioProcessBase>> made;
};

TEST_F(FeedbackTest, TheRingFollowsTheRate) {
  struct Case {
    double rate;
    int32_t length;
  } cases[] = {{22050, 256}, {32000, 372}, {44100, 512}, {48000, 557}, {88200, 1024}, {96000, 1115}, {192000, 2229}};
  for (const Case& c : cases) {
    CPagedTable own;
    CAudioProcessContext ctx;
    ctx.poolTable = &own;
    ctx.collector = collector.get();
    CPair p = pair({{0, 0, 0}}, c.rate, &ctx);
    run(p, 64);
    EXPECT_EQ(ringOf(p.reader)->length, c.length) << c.rate;
    EXPECT_EQ(CFeedbackDelayWorkspace::maxBlockFrames(&own, c.rate), std::min(c.length, 512)) << c.rate;
    for (auto& m : made)
      test::CProcessFixture::CDeleter()(m.release());
    made.clear();
  }
  // One table through rates down and up: the ring resized at each one sets
  // the limit (the shortest ring is looked for again after a resize).
  CPagedTable shared;
  CAudioProcessContext ctx;
  ctx.poolTable = &shared;
  ctx.collector = collector.get();
  for (const int at : {2, 0, 6, 1, 4}) {
    const Case& c = cases[at];
    CPair p = pair({{0, 0, 0}}, c.rate, &ctx);
    run(p, 64);
    ASSERT_EQ(ringOf(p.reader)->length, c.length) << c.rate;
    EXPECT_EQ(CFeedbackDelayWorkspace::maxBlockFrames(&shared, 192000.0), std::min(c.length, 512)) << c.rate;
    for (auto& m : made)
      test::CProcessFixture::CDeleter()(m.release());
    made.clear();
  }
}

TEST_F(FeedbackTest, AnImpulseComesBackOneRingLaterForEveryBlockLength) {
  for (int32_t n = 1; n <= 512; ++n) {
    CPair p = pair({{0, 0, 0}}, 44100.0);
    const int64_t at = 700;
    p.writerIn->value = [at](int32_t, int64_t t) { return t == at ? 1.0 : 0.0; };
    int64_t found = -1;
    for (int64_t t = 0; t < 1400 && found < 0; t += n) {
      run(p, n);
      for (int32_t k = 0; k < n; ++k)
        if (p.read->seen[0][size_t(k)] != 0.0)
          found = t + k;
    }
    ASSERT_EQ(found, at + 512) << "block length " << n;
    TearDown();
    SetUp();
  }
}

TEST_F(FeedbackTest, TheWriterHandsOnItsInputBuffer) {
  CPair p = pair({{0, 0, 0}}, 44100.0);
  run(p, 64);
  EXPECT_EQ(p.written->buffers[0], p.writerIn->published[0]);
}

TEST_F(FeedbackTest, LinesAndInstancesHaveTheirOwnRings) {
  CPair p = pair({{0, 0, 0}, {1, 1, 0}}, 44100.0);
  run(p, 64);
  EXPECT_EQ(ringOf(p.reader, 0), ringOf(p.writer, 0));
  EXPECT_EQ(ringOf(p.reader, 1), ringOf(p.writer, 1));
  EXPECT_NE(ringOf(p.reader, 0), ringOf(p.reader, 1));
  CPagedTable other;
  CAudioProcessContext ctx;
  ctx.poolTable = &other;
  ctx.collector = collector.get();
  CPair q = pair({{0, 0, 0}, {1, 1, 0}}, 44100.0, &ctx);
  run(q, 64);
  EXPECT_NE(ringOf(q.reader, 0), ringOf(p.reader, 0));
  EXPECT_NE(ringOf(q.writer, 1), ringOf(p.writer, 1));
  for (auto& m : made)
    test::CProcessFixture::CDeleter()(m.release());
  made.clear();
}

TEST_F(FeedbackTest, AfterAResetTheReaderReturnsARingOfZerosFirst) {
  CPair p = pair({{0, 0, 0}}, 44100.0);
  p.writerIn->value = [](int32_t, int64_t) { return 1.0; };
  for (int i = 0; i < 8; ++i)
    run(p, 100);
  ASSERT_EQ(p.read->seen[0][0], 1.0);
  p.reader->reset();
  p.writer->reset();
  std::vector<double> got;
  for (int i = 0; i < 8; ++i) {
    run(p, 100);
    got.insert(got.end(), p.read->seen[0].begin(), p.read->seen[0].end());
  }
  for (size_t k = 0; k < got.size(); ++k)
    ASSERT_EQ(got[k], k < 512 ? 0.0 : 1.0) << k;
}

// What the ring keeps passes the soft limit: samples up to 1 in magnitude
// to the bit, larger ones bent below 2.
TEST_F(FeedbackTest, TheRingKeepsTheSoftLimitedInput) {
  CPair p = pair({{0, 0, 0}}, 44100.0);
  p.writerIn->value = [](int32_t, int64_t t) { return t < 512 ? (double(t) - 256.0) / 32.0 : 0.0; };
  run(p, 512);
  // The writer hands its input on unchanged.
  EXPECT_EQ(p.written->seen[0][0], -8.0);
  run(p, 512);
  for (int32_t t = 0; t < 512; ++t) {
    const double x = (double(t) - 256.0) / 32.0;
    ASSERT_EQ(p.read->seen[0][size_t(t)], CSignalGuard::softLimit(x)) << t;
    ASSERT_LE(std::fabs(p.read->seen[0][size_t(t)]), 2.0);
  }
}

TEST_F(FeedbackTest, ANonFiniteBlockClearsTheRingAndIsReportedOnce) {
  CPair p = pair({{0, 0, 0}}, 44100.0);
  p.writerIn->value = [](int32_t, int64_t t) { return t >= 1000 && t < 1100 ? std::nan("") : 0.5; };
  std::vector<double> got;
  for (int i = 0; i < 12; ++i) {
    run(p, 100);
    got.insert(got.end(), p.read->seen[0].begin(), p.read->seen[0].end());
  }
  // The clear rewinds the ring: 512 zeros from the next block on, then the
  // input after the bad block.
  for (size_t k = 0; k < got.size(); ++k) {
    const double want = k < 512 || (k >= 1100 && k < 1612) ? 0.0 : 0.5;
    ASSERT_EQ(got[k], want) << k;
  }
  test::CLogCapture capture;
  context.errors.flush();
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{std::string(CSignalGuard::kReport) + " // plugin.e.g.modFeedbackWriter"});
}

// reader -> feedback delay (0.1 s with the ring's modifier) -> writer,
// the loop's input summed with the reader's output into the delay.
class LoopTest : public test::CProcessFixture {
protected:
  void build(double rate) {
    Attrs none = {{"bypass-state-id", "-1"}};
    auto link = [&](const std::string& name, const std::string& src, const std::string& dst) {
      return b.child("audio:process-link", name, b.element({{"src", src}, {"dst", dst}}));
    };
    std::vector<std::string> delay = {
        b.child("audio:param-alloc", "a0", b.element({{"param-name", "time"}, {"index", "0"}})),
        b.child("audio:param-remap", "r0", b.element({{"orig", "time"}, {"new", "/plugin.period"}}))};
    std::string def = b.child(
        "audio:process-def", "loop",
        b.element(none, {b.child("audio:modFeedbackReader", "modFeedbackReader", b.element(none)),
                         b.child("audio:modInterpDelay", "modFeedbackDelay",
                                 b.element({{"bypass-state-id", "-1"}, {"time-modifier", "-0.011609977"}}, delay)),
                         b.child("audio:modFeedbackWriter", "modFeedbackWriter",
                                 b.element({{"bypass-state-id", "-1"}, {"id", "^modFeedbackReader"}})),
                         link("l0", "*", "modFeedbackReader"), link("l1", "*", "modFeedbackDelay"),
                         link("l2", "modFeedbackReader", "modFeedbackDelay"),
                         link("l3", "modFeedbackDelay", "modFeedbackWriter"), link("l4", "modFeedbackWriter", "*")}));
    ASSERT_EQ(errorLines(load(b.finish(b.element({}, {def})))), std::vector<std::string>{});
    define("plugin.period", {{0.1}});
    applyChanges();
    ASSERT_EQ(create("loop", "plugin.loop"), std::vector<std::string>{});
    in = source({{0, 0, 0}}, rate);
    in->value = [](int32_t, int64_t t) { return t == 0 ? 1.0 : 0.0; };
    in->connectInput(graph.get(), 0, 0);
    out = sink();
    graph->connectInput(out, 0, 0);
    fs = rate;
  }
  // The positions of the non-zero output samples over total samples, in
  // blocks of at most frames, cut as the graph's runner cuts them.
  std::vector<int64_t> impulses(int64_t total, int32_t frames) {
    std::vector<int64_t> at;
    for (int64_t t = 0; t < total;) {
      in->frames = std::min(frames, CFeedbackDelayWorkspace::maxBlockFrames(&table, fs));
      block();
      for (int32_t k = 0; k < in->frames; ++k)
        if (out->seen[0][size_t(k)] != 0.0)
          at.push_back(t + k);
      t += in->frames;
    }
    return at;
  }

  CDataSetBuilder b;
  test::CTestSource* in = nullptr;
  test::CTestSink* out = nullptr;
  double fs = 44100.0;
};

TEST_F(LoopTest, TheLoopRepeatsExactlyOncePerPeriod) {
  struct Case {
    double rate;
    int32_t frames;
    int64_t first;
    int64_t period;
  } cases[] = {{44100, 1, 3898, 4410}, {44100, 64, 3898, 4410}, {44100, 512, 3898, 4410}, {22050, 512, 1949, 2205}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    build(c.rate);
    const std::vector<int64_t> want = {c.first, c.first + c.period, c.first + 2 * c.period, c.first + 3 * c.period};
    EXPECT_EQ(impulses(c.first + 3 * c.period + 100, c.frames), want) << c.rate << " / " << c.frames;
    if (c.rate == 22050) {
      EXPECT_EQ(in->frames, 256);
    }
  }
}

// A constant 1 into the loop of gain 1: without the limit the output
// climbs by 1 every period; with it the ring settles where x = 1 + L(x),
// x = (3 + √5) / 2, and keeps (1 + √5) / 2.
TEST_F(LoopTest, ALoopAboveUnityGainSettlesBelowTheCeiling) {
  build(44100.0);
  in->value = [](int32_t, int64_t) { return 1.0; };
  const double settled = (3.0 + std::sqrt(5.0)) / 2.0;
  double peak = 0;
  for (int i = 0; i < 40 * 4410 / 512; ++i) {
    block();
    for (double x : out->seen[0])
      peak = std::max(peak, x);
  }
  EXPECT_LE(peak, settled + 1e-12);
  EXPECT_NEAR(out->seen[0].back(), settled, 1e-9);
}

TEST_F(LoopTest, SteadyBlocksAllocateNothing) {
  build(44100.0);
  out->record = false;
  for (int i = 0; i < 40; ++i)
    block();
  test::CAllocationWatch watch;
  for (int i = 0; i < 200; ++i)
    block();
  if (test::CAllocationWatch::available()) {
    EXPECT_EQ(watch.count(), 0);
  }
}

} // namespace
} // namespace orv

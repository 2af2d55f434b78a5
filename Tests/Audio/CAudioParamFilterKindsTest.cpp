#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Audio/CAudioParamFilter.h"
#include "Audio/FilterTestSupport.h"
#include "Platform/CThreadRole.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::errorLines;
using Groups = std::vector<std::vector<double>>;

class FilterKindsTest : public test::CFilterFixture {
protected:
  void make(const char* tag, const char* src, const char* dst,
            std::vector<std::pair<std::string, std::string>> extra = {}) {
    extra.push_back({"src", src});
    extra.push_back({"dst", dst});
    ASSERT_EQ(errorLines(createFilter(makeDef(tag, extra), "p")), std::vector<std::string>{});
  }
};

class TempoTest : public FilterKindsTest {
protected:
  void SetUp() override {
    FilterKindsTest::SetUp();
    bpm = define("p.bpm", {{140}}, true);
    use = define("p.use-host-bpm", {{0}}, true);
    host = define("p.host-bpm", {{120}}, true);
    num = define("p.mult-num", {{4}}, true);
    den = define("p.mult-den", {{4}}, true);
    base = define("p.base-time0", {{0.5}}, true);
    make("audio:param-filter-bpm", "bpm,use-host-bpm,host-bpm,mult-num,mult-den", "base-time0");
  }
  CAudioParam *bpm, *use, *host, *num, *den, *base;
};

TEST_F(TempoTest, TimeOfOneBeatAtTheTempoTimesTheFactor) {
  // Computed from the defaults when attached.
  EXPECT_EQ(value(base), 0.42857142857142855);
  struct Case {
    double own, useHost, hostTempo, n, d, seconds;
  };
  const std::vector<Case> cases = {
      {120, 0, 90, 1, 4, 2.0},  {120, 0, 90, 4, 1, 0.125}, {140, 0, 90, 4, 4, 0.42857142857142855},
      {999, 0.5, 120, 1, 1, 0.5}, {100, 0.49, 200, 1, 1, 0.6}, {100, 1, 200, 2, 1, 0.15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.own) + " " + std::to_string(c.useHost) + " " + std::to_string(c.hostTempo));
    set(bpm, c.own);
    set(use, c.useHost);
    set(host, c.hostTempo);
    set(num, c.n);
    set(den, c.d);
    EXPECT_DOUBLE_EQ(value(base), c.seconds);
  }
}

TEST_F(TempoTest, TheHostTempoWrittenOnTheAudioThreadRecomputesTheTimeAtOnce) {
  set(use, 1);
  bool written = false;
  std::thread audio([&] {
    plat::CAudioThreadScope scope;
    CAudioParam::CLock lock;
    written = lock.tryAcquire(host);
    if (!written)
      return;
    const double tempo = 60;
    CAudioParamChange c;
    c.group = 0;
    c.count = 1;
    c.truncate = true;
    c.source = host;
    c.setFormat(host->getValues().getFormat());
    c.values = &tempo;
    CAudioParamChangeContext context;
    context.fromAudio = true;
    host->setValues(c, &lock, context);
  });
  audio.join();
  ASSERT_TRUE(written);
  // One beat at 60 BPM with the 4/4 factor; the listeners wait for the main
  // thread's turn.
  EXPECT_DOUBLE_EQ(value(base), 1.0);
  EXPECT_TRUE(host->isPending());
  EXPECT_TRUE(base->isPending());
  collector->deliverPending();
  EXPECT_FALSE(base->isPending());
  EXPECT_FALSE(collector->hasPendingDeliveries());
}

TEST_F(TempoTest, EverySourceRecomputesTheTime) {
  test::CFilterWatch& w = watch;
  w.watch(*collector, base, "base");
  struct Step {
    CAudioParam* source;
    double value;
    double seconds;
  };
  const std::vector<Step> steps = {
      {bpm, 120, 0.5}, {use, 1, 0.5}, {host, 60, 1.0}, {num, 2, 2.0}, {den, 1, 0.5},
      {bpm, 200, 0.5}, // the own tempo is not in use: the same value again
  };
  for (const Step& s : steps) {
    const size_t before = w.heard.size();
    set(s.source, s.value);
    ASSERT_EQ(w.heard.size(), before + 1);
    EXPECT_EQ(w.heard.back().values, std::vector<double>{s.seconds});
    EXPECT_EQ(w.heard.back().origin, s.source);
  }
}

TEST_F(TempoTest, AnUnusableTempoKeepsTheLastTime) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  set(bpm, 120);
  ASSERT_EQ(value(base), 0.5);
  struct Case {
    const char* what;
    CAudioParam* source;
    double bad;
    double restore;
  };
  const std::vector<Case> cases = {
      {"host tempo 0", host, 0, 120},       {"host tempo NaN", host, nan, 120}, {"host tempo inf", host, inf, 120},
      {"negative host tempo", host, -60, 120}, {"numerator 0", num, 0, 4},    {"denominator 0", den, 0, 4},
      {"numerator NaN", num, nan, 4},       {"huge factor", num, 1e308, 4},
  };
  set(use, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set(host, 120);
    ASSERT_EQ(value(base), 0.5);
    set(c.source, c.bad);
    EXPECT_EQ(value(base), 0.5);
    set(c.source, c.restore);
    EXPECT_EQ(value(base), 0.5);
  }
  // A valid tempo after a bad one is used again.
  set(host, 0);
  set(host, 60);
  EXPECT_EQ(value(base), 1.0);
}

TEST_F(FilterKindsTest, SoloBypassIsZeroAsSoonAsOneGroupIsSoloed) {
  CAudioParam* solo = define("p.solo", Groups(8, {0}));
  CAudioParam* bypass = define("p.bypass", {{0.25}}, true);
  make("audio:param-filter-bypass-group-solo", "solo", "bypass");
  EXPECT_EQ(groups(bypass), Groups{{1}});
  set(solo, 1, 7);
  EXPECT_EQ(groups(bypass), Groups{{0}});
  set(solo, 0, 7);
  EXPECT_EQ(groups(bypass), Groups{{1}});
  // Only element 0 counts, and a group without elements is skipped.
  write(solo, 2, {0, 1});
  write(solo, 3, {});
  EXPECT_EQ(groups(solo)[3], std::vector<double>{});
  EXPECT_EQ(groups(bypass), Groups{{1}});
  set(solo, 0.5, 4);
  EXPECT_EQ(groups(bypass), Groups{{0}});
}

TEST_F(FilterKindsTest, CopyWritesGroupZeroIntoEveryGroup) {
  CAudioParam* src = define("p.base-time0", {{0.5, 0.6, 0.7, 0.8}, {9, 9, 9, 9}});
  CAudioParam* dst = define("p.base-time", {{0}, {0}});
  make("audio:param-filter-copy", "base-time0", "base-time", {{"group-count", "2"}});
  watch.watch(*collector, dst, "dst");
  EXPECT_EQ(groups(dst), (Groups{{0.5, 0.6, 0.7, 0.8}, {0.5, 0.6, 0.7, 0.8}}));

  // Group 1 of the source writes nothing.
  write(src, 1, {1, 2});
  EXPECT_TRUE(watch.heard.empty());
  // Elements 2 and 3 of group 0 reach elements 2 and 3 of both groups.
  write(src, 0, {7, 8}, 2, nullptr, nullptr, false);
  EXPECT_EQ(groups(dst), (Groups{{0.5, 0.6, 7, 8}, {0.5, 0.6, 7, 8}}));
  ASSERT_EQ(watch.order(), (std::vector<std::string>{"dst/0", "dst/1"}));
  EXPECT_EQ(watch.heard[1].start, 2);
  EXPECT_EQ(watch.heard[1].values, (std::vector<double>{7, 8}));
  // A whole-storage change resets the destination, then writes the others.
  watch.heard.clear();
  write(src, CAudioParamChange::kWholeStorage, {3});
  EXPECT_EQ(watch.order(), (std::vector<std::string>{"dst/9999", "dst/1"}));
  EXPECT_EQ(groups(dst), (Groups{{3}, {3}}));
}

TEST_F(FilterKindsTest, ProductAndQuotientPerGroup) {
  CAudioParam* base = define("p.base-time", {{0.5}, {0.5}});
  CAudioParam* delay = define("p.delay", {{1.5}, {0.5}});
  CAudioParam* time = define("p.delay-time", {{0}, {0}});
  CAudioParam* a = define("p.a", {{1.0}});
  CAudioParam* b = define("p.b", {{4.0}});
  CAudioParam* q = define("p.q", {{7}});
  make("audio:param-filter-mult", "base-time,delay", "delay-time", {{"is-division", "false"}});
  make("audio:param-filter-mult", "a,b", "q", {{"is-division", "true"}});
  EXPECT_EQ(groups(time), (Groups{{0.75}, {0.25}}));
  EXPECT_EQ(groups(q), Groups{{0.25}});
  // Each group from the sources' values of that group.
  set(base, 2.0, 1);
  EXPECT_EQ(groups(time), (Groups{{0.75}, {1.0}}));
  // A divisor of 0 keeps the last quotient.
  set(b, 0);
  EXPECT_EQ(groups(q), Groups{{0.25}});
  set(b, 2);
  EXPECT_EQ(groups(q), Groups{{0.5}});
  (void)a;
  (void)delay;
}

TEST_F(FilterKindsTest, BaseApplyCoversTheLongestSourceRunAndWaitsForFormats) {
  CAudioParam* x = define("p.x", {{1, 2, 3, 4}});
  CAudioParam* y = define("p.y", {{10}});
  CAudioParam* out = param("p.out"); // no definition yet
  make("audio:param-filter-mult", "x,y", "out");
  EXPECT_EQ(out->getValues().hasFormat, false);
  define("p.out", {{0}});
  // The destination has a format now; the next change computes it.
  watch.watch(*collector, out, "out");
  // A truncating change of one element over a four-element group; the
  // elements y lacks come from its defaults row.
  write(y, 0, {2});
  ASSERT_EQ(watch.heard.size(), 1u);
  EXPECT_EQ(watch.heard[0].count, 4);
  EXPECT_EQ(groups(out), (Groups{{2, 20, 30, 40}}));
  // Without truncation only the changed run is written.
  write(x, 0, {5}, 1, nullptr, nullptr, false);
  EXPECT_EQ(watch.heard.back().start, 1);
  EXPECT_EQ(watch.heard.back().count, 1);
  EXPECT_EQ(groups(out), (Groups{{2, 50, 30, 40}}));
  write(x, 0, {1, 1, 1, 1});
  EXPECT_EQ(groups(out), (Groups{{2, 10, 10, 10}}));
}

TEST_F(FilterKindsTest, ASourceWithoutFormatStopsTheFilter) {
  CAudioParam* x = define("p.x", {{3}});
  CAudioParam* out = define("p.out", {{0}});
  make("audio:param-filter-mult", "x,undefined", "out");
  watch.watch(*collector, out, "out");
  set(x, 4);
  EXPECT_TRUE(watch.heard.empty());
  define("p.undefined", {{2}});
  EXPECT_EQ(groups(out), Groups{{8}});
}

TEST_F(FilterKindsTest, FiltersWithParametersOfOtherShapesWriteNothing) {
  CAudioParam* x = define("p.x", {{3}});
  define("p.y", {{2}});
  CAudioParam* out = define("p.out", {{0}});
  // Two components per element: one double per element would be too few.
  auto info = std::make_unique<CAudioParamInfo>();
  info->fullName = CString("p.pair");
  info->elementSize = 2;
  info->defaultStorage.setFormat(info->getFormat());
  test::setGroups(info->defaultStorage, {{1, 2}});
  CAudioParam* pair = param("p.pair");
  pair->setInfo(info.get(), nullptr, CAudioParamChangeContext());
  infos.push_back(std::move(info));
  make("audio:param-filter-mult", "x,pair", "out");
  make("audio:param-filter-mult", "x,y", "pair");
  watch.watch(*collector, out, "out");
  watch.watch(*collector, pair, "pair");
  set(x, 4);
  EXPECT_TRUE(watch.heard.empty());
  EXPECT_EQ(groups(pair), (Groups{{1, 2}}));
}

TEST_F(FilterKindsTest, ADestroyedFilterNoLongerHearsItsSources) {
  CAudioParam* a = define("p.a", {{2}});
  define("p.b", {{3}});
  CAudioParam* c = define("p.c", {{0}});
  make("audio:param-filter-mult", "a,b", "c");
  EXPECT_EQ(value(c), 6);
  EXPECT_EQ(a->getFilterCount(), 1);
  destroyFilters();
  EXPECT_EQ(a->getFilterCount(), 0);
  set(a, 5);
  EXPECT_EQ(value(c), 6);
}

} // namespace
} // namespace orv

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Audio/CAudioParamChangeList.h"
#include "Audio/CAudioParamFilter.h"
#include "Audio/CAudioParamUndoData.h"
#include "Audio/FilterTestSupport.h"
#include "Support/CDataSetBuilder.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::CDataSetBuilder;
using test::errorLines;
using Groups = std::vector<std::vector<double>>;

const std::string kEcho = "plugin.modMain.modTandemEcho.";

// The echo's tempo chain and the main process's solo bypass, defined and
// created as the product's processes define and create them.
class FilterChainTest : public test::CFilterFixture {
protected:
  void SetUp() override {
    CFilterFixture::SetUp();
    // The parameters, storable so that a captured derived write would show.
    for (const char* name : {"bpm", "use-host-bpm", "mult-num", "mult-den", "base-time0"})
      define(kEcho + name, {{0}}, true, true);
    set(p("bpm"), 140);
    set(p("mult-num"), 4);
    set(p("mult-den"), 4);
    define(kEcho + "base-time", {{0.5}, {0.5}}, false, true);
    define(kEcho + "delay", {{1.0}, {0.5}}, false, true);
    define(kEcho + "period", {{0.5}, {0.25}}, false, true);
    define(kEcho + "trem-period", {{2.0}, {4.0}}, false, true);
    for (const char* name : {"delay-time", "period-time", "trem-time"})
      define(kEcho + name, {{0}, {0}}, false, true);
    define("plugin.modMain.host-bpm", {{120}}, true);
    define("plugin.modMain.io-params.channel-group-solo", Groups(8, {0}));
    define("plugin.modMain.group-solo-bypass", {{0}}, true);

    CDataSetBuilder b;
    const auto filter = [&b](const char* tag, const char* name, const char* src, const char* dst,
                             CDataSetBuilder::Attrs own = {}) {
      CDataSetBuilder::Attrs attrs = {{"src", src}, {"dst", dst}};
      attrs.insert(attrs.end(), own.begin(), own.end());
      return b.child(tag, name, b.element(attrs));
    };
    const std::string echo = b.child(
        "audio:process-def", "modTandemEcho",
        b.element({}, {filter("audio:param-filter-bpm", "tempo",
                              "bpm,use-host-bpm,/plugin.modMain.host-bpm,mult-num,mult-den", "base-time0"),
                       filter("audio:param-filter-copy", "lines", "base-time0", "base-time", {{"group-count", "2"}}),
                       filter("audio:param-filter-mult", "delay", "base-time,delay", "delay-time",
                              {{"is-division", "false"}}),
                       filter("audio:param-filter-mult", "period", "base-time,period", "period-time",
                              {{"is-division", "false"}}),
                       filter("audio:param-filter-mult", "trem", "base-time,trem-period", "trem-time",
                              {{"is-division", "false"}})}));
    const std::string main = b.child(
        "audio:process-def", "modMain",
        b.element({}, {filter("audio:param-filter-bypass-group-solo", "solo", "io-params.channel-group-solo",
                              "group-solo-bypass"),
                       echo}));
    ASSERT_EQ(errorLines(load(b.finish(b.element({}, {main})))), std::vector<std::string>{});
    CObject* mainDef = root->findObject(CString("modMain"));
    ASSERT_NE(mainDef, nullptr);
    ASSERT_EQ(errorLines(createFilters(mainDef, "plugin.modMain")), std::vector<std::string>{});
    ASSERT_EQ(errorLines(createFilters(mainDef->findChild(CString("modTandemEcho")), "plugin.modMain.modTandemEcho")),
              std::vector<std::string>{});
    ASSERT_EQ(filters.size(), 6u);
  }
  CAudioParam* p(const std::string& shortName) { return param(kEcho + shortName); }
  // The derived times as the tempo values give them.
  void expectTimes(double tempo, double num, double den) {
    const double beat = 60.0 / (tempo * (num / den));
    EXPECT_EQ(groups(p("base-time0")), Groups{{beat}});
    EXPECT_EQ(groups(p("base-time")), (Groups{{beat}, {beat}}));
    EXPECT_EQ(groups(p("delay-time")), (Groups{{beat * 1.0}, {beat * 0.5}}));
    EXPECT_EQ(groups(p("period-time")), (Groups{{beat * 0.5}, {beat * 0.25}}));
    EXPECT_EQ(groups(p("trem-time")), (Groups{{beat * 2.0}, {beat * 4.0}}));
  }
};

TEST_F(FilterChainTest, CreatedFiltersDeriveEveryTimeFromTheTempo) {
  expectTimes(140, 4, 4);
  EXPECT_EQ(value(p("base-time0")), 0.42857142857142855);
  EXPECT_EQ(groups(param("plugin.modMain.group-solo-bypass")), Groups{{1}});
  set(param("plugin.modMain.io-params.channel-group-solo"), 1, 7);
  EXPECT_EQ(groups(param("plugin.modMain.group-solo-bypass")), Groups{{0}});
}

TEST_F(FilterChainTest, ATempoChangeRunsThroughTheChainDepthFirstWithoutUndo) {
  const char* watched[] = {"bpm", "base-time0", "base-time", "delay-time", "period-time", "trem-time"};
  for (const char* name : watched)
    watch.watch(*collector, p(name), name);
  CAudioParamUndoData undo(CString("Tempo"), false, 0);
  int editor = 0;
  write(p("bpm"), 0, {120}, 0, &editor, &undo);

  EXPECT_EQ(watch.order(), (std::vector<std::string>{"bpm/0", "base-time0/0", "base-time/0", "delay-time/0",
                                                     "period-time/0", "trem-time/0", "base-time/1", "delay-time/1",
                                                     "period-time/1", "trem-time/1"}));
  for (const test::CFilterWatch::CHeard& h : watch.heard) {
    SCOPED_TRACE(h.name + "/" + std::to_string(h.group));
    EXPECT_EQ(h.origin, &editor);
    EXPECT_EQ(h.withUndo, h.name == "bpm");
  }
  ASSERT_NE(undo.findParam(CString((kEcho + "bpm").c_str())), nullptr);
  for (const char* name : watched) {
    if (std::string(name) != "bpm") {
      EXPECT_EQ(undo.findParam(CString((kEcho + name).c_str())), nullptr) << name;
    }
  }
  expectTimes(120, 4, 4);
}

TEST_F(FilterChainTest, TwoThreadsWritingTwoSourcesOfOneChainBothFinish) {
  constexpr int kWrites = 100000;
  CAudioParam* bpm = p("bpm");
  CAudioParam* num = p("mult-num");
  // Host automation of the tempo and an edit of the multiplier.
  std::thread audio([bpm] {
    for (int i = 0; i < kWrites; ++i)
      bpm->setValue(0, nullptr, nullptr, 40.0 + i % 361);
  });
  std::thread editor([num] {
    for (int i = 0; i < kWrites; ++i)
      num->setValue(0, nullptr, nullptr, 1.0 + i % 4);
  });
  audio.join();
  editor.join();
  EXPECT_EQ(value(bpm), 40.0 + (kWrites - 1) % 361);
  EXPECT_EQ(value(num), 1.0 + (kWrites - 1) % 4);
  expectTimes(value(bpm), value(num), value(p("mult-den")));
  CAudioParamCollector::releaseList(collector->takePending());
}

TEST_F(FilterChainTest, ATryLockDoesNotWaitForAChainInUse) {
  const auto tryFrom = [](CAudioParam* param) {
    bool taken = false;
    std::thread other([&] {
      CAudioParam::CLock lock;
      taken = lock.tryAcquire(param);
    });
    other.join();
    return taken;
  };
  {
    // The main thread is inside the chain (holds the tempo's lock).
    CAudioParam::CLock held(p("bpm"), nullptr);
    EXPECT_FALSE(tryFrom(p("mult-num")));
    EXPECT_FALSE(tryFrom(p("trem-time")));
    // A parameter of no filter is not held back by the chain.
    EXPECT_TRUE(tryFrom(param("plugin.modMain.unfiltered")));
  }
  EXPECT_TRUE(tryFrom(p("mult-num")));
  EXPECT_EQ(collector->getNesting(), 0);
}

} // namespace
} // namespace orv

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Audio/CAudioProcessTerminalBase.h"
#include "Audio/ProcessTestSupport.h"
#include "Audio/Processes/CModInterpDelayModule.h"

namespace orv {
namespace {

using test::CDataSetBuilder;
using test::errorLines;
using Attrs = CDataSetBuilder::Attrs;

class InterpDelayTest : public test::CProcessFixture {
protected:
  // "d" at "plugin.d"; with bound, slots 0 and 1 follow "plugin.time" and
  // "plugin.trans", slot 2 reads the local "block-size" definition.
  void build(const std::string& modifier, bool bound, double seconds = 0.0) {
    std::vector<std::string> children;
    if (bound) {
      children = {
          b.child("audio:param-alloc", "a0", b.element({{"param-name", "time"}, {"index", "0"}})),
          b.child("audio:param-alloc", "a1", b.element({{"param-name", "trans-time"}, {"index", "1"}})),
          b.child("audio:param-alloc", "a2", b.element({{"param-name", "block-size"}, {"index", "2"}})),
          b.child("audio:param-remap", "r0", b.element({{"orig", "time"}, {"new", "/plugin.time"}})),
          b.child("audio:param-remap", "r1", b.element({{"orig", "trans-time"}, {"new", "/plugin.trans"}}))};
      time = define("plugin.time", {{seconds}});
      trans = define("plugin.trans", {{0.04}});
      applyChanges();
    }
    Attrs attrs = {{"bypass-state-id", "-1"}};
    if (!modifier.empty())
      attrs.push_back({"time-modifier", modifier});
    ASSERT_EQ(
        errorLines(load(b.finish(b.element({}, {b.child("audio:modInterpDelay", "d", b.element(attrs, children))})))),
        std::vector<std::string>{});
    ASSERT_EQ(create("d", "plugin.d"), std::vector<std::string>{});
    in = source({{0, 0, 0}});
    in->value = [](int32_t, int64_t t) { return t == 0 ? 1.0 : 0.0; };
    in->connectInput(graph.get(), 0, 0);
    out = sink();
    graph->connectInput(out, 0, 0);
  }
  const CDSPModInterpDelay& line() {
    auto* t = dynamic_cast<CAudioProcessTerminalBase*>(graph.get());
    return static_cast<const CModInterpDelayModule*>(t->getHolder(0)->module)->getLine();
  }
  void change(CAudioParam* p, double v) {
    set(p, v);
    applyChanges();
  }

  CDataSetBuilder b;
  CAudioParam* time = nullptr;
  CAudioParam* trans = nullptr;
  test::CTestSource* in = nullptr;
  test::CTestSink* out = nullptr;
};

TEST_F(InterpDelayTest, TheDelayInSamplesAt44100) {
  struct Case {
    const char* what;
    bool bound;
    double seconds;
    std::string modifier;
    int32_t samples;
  } cases[] = {
      {"unbound, no modifier", false, 0.0, "", 1},
      {"period-time 5 ms on the feedback delay", true, 0.005, "-0.011609977", 1},
      {"more than 12 s", true, 13.0, "", 529200},
      {"0.1 s on the feedback delay", true, 0.1, "-0.011609977", 3898},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    build(c.modifier, c.bound, c.seconds);
    block();
    EXPECT_EQ(line().getTargetDelay(), c.samples) << c.what;
    EXPECT_FALSE(line().isGliding()) << c.what;
  }
}

TEST_F(InterpDelayTest, TheFirstPrepareJumpsAndTheImpulseComesOutAtTheDelay) {
  build("-0.011609977", true, 0.1);
  std::vector<double> all;
  for (int i = 0; i < 9; ++i) {
    block();
    all.insert(all.end(), out->seen[0].begin(), out->seen[0].end());
  }
  for (size_t k = 0; k < all.size(); ++k)
    ASSERT_EQ(all[k], k == 3898 ? 1.0 : 0.0) << k;
}

TEST_F(InterpDelayTest, AChangeDuringAGlideRetargetsFromWhereItIs) {
  build("", true, 0.1);
  in->frames = 64;
  block();
  change(time, 0.2);
  for (int i = 0; i < 4; ++i)
    block();
  ASSERT_TRUE(line().isGliding());
  const double at = line().getSmoothedDelay();
  EXPECT_GT(at, 4410.0);
  EXPECT_LT(at, 8820.0);
  change(time, 0.15);
  block();
  EXPECT_TRUE(line().isGliding());
  EXPECT_EQ(line().getTargetDelay(), 6615);
  // One 64-sample block on: still near where the glide was.
  EXPECT_NEAR(line().getSmoothedDelay(), at, 0.25 * (8820.0 - 4410.0));
}

TEST_F(InterpDelayTest, ANewTransitionTimeKeepsTheDelayTime) {
  build("", true, 0.1);
  block();
  ASSERT_EQ(line().getTargetDelay(), 4410);
  change(trans, 0.01);
  block();
  EXPECT_EQ(line().getTargetDelay(), 4410);
  EXPECT_FALSE(line().isGliding());
}

// The instance reserves 12 s of every line at its rate; a line at that rate
// then holds the longest delay, taken at its set-up or, when it was set up
// before, at the graph's reset.
TEST_F(InterpDelayTest, TheLineHoldsTheReservedLengthAtTheReservedRate) {
  const struct {
    const char* what;
    double rate;
    bool beforeSetUp;
    bool reserved;
  } cases[] = {
      {"reserved at the line's rate before its set-up", 44100.0, true, true},
      {"reserved at the line's rate after its set-up", 44100.0, false, true},
      {"reserved at another rate", 48000.0, true, false},
      {"nothing reserved", 0.0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    auto reserve = [&] {
      context.reservedDelaySeconds.store(c.rate > 0.0 ? 12.0 : 0.0);
      context.reservedDelayRate.store(c.rate);
    };
    if (c.beforeSetUp)
      reserve();
    build("", true, 0.1);
    block();
    if (!c.beforeSetUp) {
      reserve();
      graph->reset();
    }
    EXPECT_EQ(line().isReserved(), c.reserved);
    if (c.reserved) {
      EXPECT_GE(line().getTotal(), CDSPModInterpDelay::glideCapacity(1, 529200) + 256);
    } else {
      EXPECT_LT(line().getTotal(), 529200);
    }
    EXPECT_EQ(line().getTargetDelay(), 4410);
  }
}

} // namespace
} // namespace orv

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Audio/Processes/CModBypassModule.h"
#include "Audio/Processes/ModuleTestSupport.h"

namespace orv {
namespace {

// "audio:modBypass" on two channels (channel c in group c): the processed
// signal on port 0 (1.0 and 2.0), the dry one on port 1 (10 and 20) when
// linked; slot 0 follows "plugin.enable", slot 1 "plugin.solo" for every
// group (three groups, group 2 carrying no channel).
class BypassTest : public test::CModuleFixture {
protected:
  enum { kEnable, kSolo };
  void build(bool dryLink) {
    CModuleFixture::build("audio:modBypass",
                          {{0, "enable", {0.0, 0.0}}, {1, "solo", {0.0, 0.0, 0.0}, true}});
    processed = feed({{0, 0, 0}, {1, 1, 0}}, [](int32_t c, int64_t) { return 1.0 + c; });
    if (dryLink)
      dry = feed({{0, 0, 0}, {1, 1, 0}}, [](int32_t c, int64_t) { return 10.0 * (1 + c); }, 1);
  }
  // "processed", "dry" or "noise" for channel c of the last block.
  std::string what(size_t c) {
    if (out->buffers[c] == processed->published[c])
      return "processed";
    if (dry != nullptr && out->buffers[c] == dry->published[c])
      return "dry";
    return test::isDenormNoise(out->seen[c]) ? "noise" : "other";
  }

  test::CTestSource* processed = nullptr;
  test::CTestSource* dry = nullptr;
};

// From the strongest: a solo of another group, bypass (dry, or noise
// without a dry link), the processed signal.
TEST_F(BypassTest, ThePrecedenceTable) {
  struct Case {
    const char* what;
    bool dryLink;
    double enable;
    std::vector<double> solo;
    std::string channel0, channel1;
  } cases[] = {
      {"nothing on", true, 0, {0, 0, 0}, "processed", "processed"},
      {"bypass with a dry link", true, 1, {0, 0, 0}, "dry", "dry"},
      {"bypass without a dry link", false, 1, {0, 0, 0}, "noise", "noise"},
      {"bypass at exactly 0.5", true, 0.5, {0, 0, 0}, "dry", "dry"},
      {"bypass just below 0.5", true, 0.4999, {0, 0, 0}, "processed", "processed"},
      {"solo of group 1", true, 0, {0, 1, 0}, "noise", "processed"},
      {"solo of group 1 at exactly 0.5", true, 0, {0, 0.5, 0}, "noise", "processed"},
      {"solo of group 1, bypassed", true, 1, {0, 1, 0}, "noise", "dry"},
      {"solo of group 1, bypassed without a dry link", false, 1, {0, 1, 0}, "noise", "noise"},
      {"solo of a group without channels", true, 0, {0, 0, 1}, "noise", "noise"},
      {"all groups soloed", true, 0, {1, 1, 1}, "processed", "processed"},
      {"groups 0 and 1 soloed", true, 0, {1, 1, 0}, "processed", "processed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    build(c.dryLink);
    for (int32_t g = 0; g < 2; ++g)
      set(params[kEnable], c.enable, g);
    for (int32_t g = 0; g < 3; ++g)
      set(params[kSolo], c.solo[size_t(g)], g);
    applyChanges();
    block();
    ASSERT_EQ(out->buffers.size(), 2u);
    EXPECT_EQ(what(0), c.channel0);
    EXPECT_EQ(what(1), c.channel1);
    EXPECT_EQ(module<CModBypassModule>()->hasDryInput(), c.dryLink);
  }
}

TEST_F(BypassTest, SwitchingFollowsTheParameters) {
  build(true);
  block();
  EXPECT_EQ(what(0), "processed");
  change(kEnable, 1.0, 0);
  block();
  EXPECT_EQ(what(0), "dry");
  EXPECT_EQ(what(1), "processed") << "enable is read per group";
  change(kSolo, 1.0, 0);
  block();
  EXPECT_EQ(what(0), "dry");
  EXPECT_EQ(what(1), "noise");
  change(kSolo, 0.0, 0);
  change(kEnable, 0.0, 0);
  block();
  EXPECT_EQ(what(0), "processed");
  EXPECT_EQ(what(1), "processed");
}

TEST_F(BypassTest, UnboundSlotsPassTheProcessedSignal) {
  CModuleFixture::build("audio:modBypass", {});
  processed = feed({{0, 0, 0}}, [](int32_t, int64_t) { return 1.0; });
  feed({{0, 0, 0}}, [](int32_t, int64_t) { return 5.0; }, 1);
  block();
  EXPECT_EQ(what(0), "processed");
}

} // namespace
} // namespace orv

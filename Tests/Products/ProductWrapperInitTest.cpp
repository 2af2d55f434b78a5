// The product's plug-in instance: init over the "project" attributes, the
// missing application, the start-up log lines, instance numbers and a
// second init after a failed one.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Audio/CAudioEnv.h"
#include "WrapperTestSupport.h"

namespace orv::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class ProductWrapperInitTest : public CWrapperFixture {};

TEST(ProductWrapperNoAppTest, InitWithoutApplicationFails) {
  ASSERT_EQ(CApplication::get(), nullptr);
  CTestWrapper w;
  EXPECT_EQ(takeMessage(w.init()), "No application object created.");
  // Nothing was built; processing does nothing and writes silence.
  CHostBus<float> out(2, 64, 7.0f);
  CAudioBlockData block;
  block.output = out.bus();
  block.frames = 64;
  w.processBlock(block);
  EXPECT_EQ(out.data[0][63], 0.0f);
}

// One attribute changed per case; an empty value reads as absent.
struct CInitCase {
  const char* attr;
  const char* value;
  const char* message;  // "" for success
};

TEST_F(ProductWrapperInitTest, ProjectAttributesAreCheckedWithTheirMessages) {
  const std::string channels = "Invalid 'plugin-intchannel-count' attribute value.";
  const std::string groups = "Invalid 'plugin-group-count' attribute value.";
  const CInitCase cases[] = {
      {"plugin-intchannel-count", "0", channels.c_str()},
      {"plugin-intchannel-count", "17", channels.c_str()},
      {"plugin-intchannel-count", "", channels.c_str()},
      {"plugin-intchannel-count", "1", ""},
      {"plugin-intchannel-count", "16", ""},
      {"plugin-group-count", "0", groups.c_str()},
      {"plugin-group-count", "9", groups.c_str()},
      {"plugin-group-count", "1", ""},
      {"plugin-group-count", "8", ""},
      {"plugin-code", "5k2", "Invalid plug-in code in string '5k2'."},
      {"plugin-code", "5k2wx", "Invalid plug-in code in string '5k2wx'."},
      {"app-version", "2", "Invalid version specification in string '2'."},
      {"app-version", "2.9.", "Invalid version specification in string '2.9.'."},
      {"app-version", "2.x", "Invalid version specification in string '2.x'."},
      {"app-version", "1.2.3.4", "Invalid version specification in string '1.2.3.4'."},
      {"app-name", "", "Plug-in name is empty."},
      {"app-vendor", "", "Vendor name is empty."},
  };
  for (const CInitCase& c : cases) {
    SCOPED_TRACE(std::string(c.attr) + "=" + c.value);
    setProject(c.attr, c.value);
    auto [w, message] = made();
    EXPECT_EQ(message, c.message);
    wrappers.clear();
    restoreProject();
  }
}

TEST_F(ProductWrapperInitTest, CodeVersionAndTailAreRead) {
  struct CCase {
    const char* attr;
    const char* value;
  };
  {
    auto [w, message] = made();
    ASSERT_EQ(message, "");
    EXPECT_EQ(w->getPluginCode(), 0x356B3277u);  // "5k2w"
    EXPECT_DOUBLE_EQ(w->getTailSeconds(), 8.0);
    EXPECT_EQ(str(w->getAppName()), "Tandem Echo");
    EXPECT_EQ(str(w->getAppVendor()), "Orvalis");
  }
  const struct {
    const char* version;
    int32_t major, minor, patch;
  } versions[] = {{"2.9", 2, 9, 0}, {"2.9.1", 2, 9, 1}, {"10.0.12", 10, 0, 12}};
  for (const auto& v : versions) {
    SCOPED_TRACE(v.version);
    setProject("app-version", v.version);
    auto [w, message] = made();
    ASSERT_EQ(message, "");
    EXPECT_EQ(w->getVersionMajor(), v.major);
    EXPECT_EQ(w->getVersionMinor(), v.minor);
    EXPECT_EQ(w->getVersionPatch(), v.patch);
    restoreProject();
  }
  const struct {
    const char* tail;
    double seconds;
  } tails[] = {{"8.0", 8.0}, {"abc", 0.4}, {"", 0.0}, {"0.25", 0.25}};
  for (const auto& t : tails) {
    SCOPED_TRACE(t.tail);
    setProject("plugin-tail", t.tail);
    auto [w, message] = made();
    ASSERT_EQ(message, "");
    EXPECT_DOUBLE_EQ(w->getTailSeconds(), t.seconds);
    restoreProject();
  }
}

TEST_F(ProductWrapperInitTest, StartAndInitAreLogged) {
  EXPECT_THAT(startLines, testing::Contains("Initializing application..."));
  capture.take();
  auto [w, message] = made();
  ASSERT_EQ(message, "");
  const std::vector<std::string> lines = capture.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], StartsWith("CAudioWrapper init time: "));
  EXPECT_THAT(lines[0], testing::MatchesRegex("CAudioWrapper init time: [0-9]+\\.[0-9]{4} s @ [0-9]+\\.[0-9]{4} s"));
}

TEST_F(ProductWrapperInitTest, AfterInitTheChannelsAreOneInOneOutAndTheOutputIsModOutput) {
  auto [w, message] = made();
  ASSERT_EQ(message, "");
  EXPECT_EQ(w->getInChannelCount(), 1);
  EXPECT_EQ(w->getOutChannelCount(), 1);
  EXPECT_EQ(w->getSidechainChannelCount(), 0);
  EXPECT_EQ(w->getIntChannelCount(), 2);
  EXPECT_EQ(w->getGroupCount(), 8);
  EXPECT_NE(w->getOutputModule(), nullptr);
  EXPECT_EQ(w->getExtParamList()->getCount(), 37);
  // Host indexes follow the list; the map answers by (parameter, group, element).
  for (int32_t i = 0; i < w->getExtParamList()->getCount(); ++i) {
    CAudioExtParam* e = w->getExtParamList()->getEntry(i);
    EXPECT_EQ(e->getHostIndex(), i);
    EXPECT_EQ(w->findHostIndex(e->getParam(), e->getGroup(), e->getElementIndex()), i);
  }
}

// The warm-up runs at the first resume of a set-up, not at init, and again
// only when the rate or the channel counts changed; the echo then plays the
// same as in an instance warmed up once.
TEST_F(ProductWrapperInitTest, TheWarmUpRunsOncePerSetUp) {
  CTestWrapper& w = started();
  EXPECT_EQ(w.getWarmUpCount(), 0);
  const struct {
    const char* step;
    double rate;
    int32_t channels;
    int32_t warmUps;
  } steps[] = {
      {"first set-up", 48000.0, 2, 1},
      {"the same set-up again", 48000.0, 2, 1},
      {"a new rate", 44100.0, 2, 2},
      {"new channel counts", 44100.0, 1, 3},
      {"back to stereo", 44100.0, 2, 4},
  };
  for (const auto& s : steps) {
    setUpProcessing(w, s.rate, s.channels);
    EXPECT_EQ(w.getWarmUpCount(), s.warmUps) << s.step;
  }
  // A suspend and resume at one set-up runs none either.
  w.suspend();
  w.resume();
  EXPECT_EQ(w.getWarmUpCount(), 4);
  CTestWrapper& fresh = started();
  setUpProcessing(fresh, 44100.0);
  CHostBus<double> in(2, 512), a(2, 512), b(2, 512);
  for (int32_t block = 0; block < 40; ++block) {
    std::fill(in.data[0].begin(), in.data[0].end(), 0.0);
    if (block == 0)
      in.data[0][3] = 1.0;
    run(w, 512, &in, &a);
    run(fresh, 512, &in, &b);
    ASSERT_EQ(a.data, b.data) << "block " << block;
  }
}

TEST_F(ProductWrapperInitTest, ASecondInitAfterAFailedOneStartsAfresh) {
  setProject("app-version", "2");
  auto [w, message] = made();
  EXPECT_EQ(message, "Invalid version specification in string '2'.");
  EXPECT_NE(w->getRootObject(), nullptr);
  restoreProject();
  ASSERT_EQ(takeMessage(w->init()), "");
  w->onHostInitialized();
  EXPECT_TRUE(w->isHostInitialized());
  // The tree of the failed attempt is gone: one "plugin" under the root.
  EXPECT_EQ(w->getRootObject()->getChildCount(), 1);
}

TEST_F(ProductWrapperInitTest, TwoInstancesHaveOwnNumbersAndState) {
  CTestWrapper& a = started();
  CTestWrapper& b = started();
  EXPECT_NE(a.getInstanceNumber(), b.getInstanceNumber());
  EXPECT_NE(a.getEnv(), b.getEnv());
  EXPECT_NE(a.getCollector(), b.getCollector());
  CAudioParam* gainA = a.getCollector()->findParam(CString("plugin.modMain.modTandemEcho.wetgain"));
  ASSERT_NE(gainA, nullptr);
  const double before = value(b, "modTandemEcho.wetgain");
  a.getExtParamList()->getEntry(hostIndex(a, "WetGain"))->setNormalized(0.1);
  EXPECT_NE(value(a, "modTandemEcho.wetgain"), before);
  EXPECT_EQ(value(b, "modTandemEcho.wetgain"), before);
}

} // namespace
} // namespace orv::test

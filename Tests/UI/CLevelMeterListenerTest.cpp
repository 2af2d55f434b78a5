// The level-meter listener and the level-meter base: channels and bands
// from meter records, the channel list, the single band, the combine
// modes, expiry on a virtual clock, freezing, the dropped indexes; the
// base's combine-word checks, the level texts and the summary over the
// channels with surround weights.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Audio/CAudioVizDataMeter.h"
#include "Core/CStringArray.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/TestText.h"
#include "UI/CIntervalTimer.h"
#include "UI/CLevelMeterListener.h"
#include "UI/CLevelMeterListenerOwner.h"
#include "UI/CMinMax.h"
#include "UI/CUIParam.h"
#include "UI/CValueList.h"
#include "UI/Controls/CLevelMeter.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using Attrs = test::CViewTestTree::Attrs;
using Lines = std::vector<std::string>;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("levelmeter"));

uint64_t gNow = 0;
uint64_t virtualNow() {
  return gNow;
}

// An owner that writes down what its listeners tell it.
class COwnerProbe : public CObject, public CLevelMeterListenerOwner {
public:
  static CObject* create() { return new COwnerProbe(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }
  CError* levelsArrived() override {
    calls.push_back("arrived");
    return nullptr;
  }
  void levelData(int32_t l, int32_t band, double time) override {
    calls.push_back("data " + std::to_string(l) + " " + std::to_string(band) + " " + std::to_string(int(time)));
  }
  void levelValue(int32_t l, int32_t channel, double time) override {
    calls.push_back("value " + std::to_string(l) + " " + std::to_string(channel) + " " +
                    std::to_string(int(time)));
  }
  Lines calls;
};

class CLevelMeterListenerTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"test:meter-owner", &COwnerProbe::create, &COwnerProbe::registerEvents},
        {"ui:min-max", &CMinMax::create, &CMinMax::registerEvents},
        {"ui:ui-param", &CUIParam::create, &CUIParam::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
    CIntervalTimer::setClock(&virtualNow);
    gNow = 1000000000;
  }
  void TearDown() override {
    CIntervalTimer::setClock(nullptr);
    test::CViewTestFixture::TearDown();
  }

  // An owner with one listener on "out"; list, when given, is its channel list.
  CLevelMeterListener* listen(test::CViewTestTree& tree, const Attrs& extra = {}, CValueList* list = nullptr,
                              int32_t singleBand = -1) {
    owner = tree.add<COwnerProbe>(tree.ui, "test:meter-owner", "owner");
    if (owner == nullptr)
      return nullptr;
    owner->acceptSingleBand = singleBand;
    Attrs attrs = {{"viz-name", "out"}, {"interval-timer-tag", "ui:interval-timer"}};
    attrs.insert(attrs.end(), extra.begin(), extra.end());
    auto* l = tree.add<CLevelMeterListener>(owner, "ui:level-meter-listener", "listener", attrs);
    if (l != nullptr)
      l->bindOwner(0, list, nullptr);
    owner->listeners.add(l);
    owner->calls.clear();
    return l;
  }
  static void send(CLevelMeterListener* l, int32_t channel, double level, double peak, int32_t band = 0,
                   const char* name = "out") {
    CAudioVizDataMeter m;
    m.channel = channel;
    m.element = band;
    m.averageLevel = level;
    m.peakLevel = peak;
    m.time = 1.0;
    l->onVizData(CString(name), m);
  }
  static void at(double seconds) { gNow = uint64_t(seconds * 1e9) + 1000000000; }

  COwnerProbe* owner = nullptr;
};

TEST_F(CLevelMeterListenerTest, WithoutAChannelListARecordGrowsTheChannelsUpToItsChannel) {
  test::CViewTestTree tree;
  CLevelMeterListener* l = listen(tree);
  ASSERT_NE(l, nullptr);
  send(l, 0, 0.5, 0.5);
  EXPECT_EQ(l->channelCount(), 1);
  send(l, 3, 0.5, 0.5);
  EXPECT_EQ(l->channelCount(), 4);
  for (int32_t c : {1, 2}) {
    double db = 0.0;
    EXPECT_FALSE(l->getLevelDb(c, false, db)) << c;
    EXPECT_EQ(db, -300.0);
  }
  double db = 0.0;
  EXPECT_TRUE(l->getLevelDb(3, true, db));
  EXPECT_NEAR(db, -6.0206, 1e-4);
  // Records of another name, and a channel past the end, change nothing.
  send(l, 5, 0.5, 0.5, 0, "other");
  EXPECT_EQ(l->channelCount(), 4);
  EXPECT_FALSE(l->getLevelDb(-1, false, db));
  EXPECT_FALSE(l->getLevelDb(9, false, db));
}

TEST_F(CLevelMeterListenerTest, AChannelListShowsTheInternalChannelItsTitleNames) {
  test::CViewTestTree tree;
  auto* list = tree.add<CValueList>(tree.ui, "ui:value-list-manual", "channels");
  ASSERT_NE(list, nullptr);
  CStringArray titles;
  titles.add(CString("1"));
  titles.add(CString("2"));
  ASSERT_EQ(list->setValues(titles), nullptr);
  CLevelMeterListener* l = listen(tree, {}, list);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->channelCount(), 2);
  send(l, 1, 0.25, 0.25);
  EXPECT_EQ(l->channelFresh[1], 1);
  EXPECT_EQ(l->channelFresh[0], 0);
  send(l, 2, 0.25, 0.25);
  EXPECT_EQ(l->channelCount(), 2);
  EXPECT_EQ(l->channelFresh[0], 0) << "internal channel 2 has no title";
}

TEST_F(CLevelMeterListenerTest, ASingleAcceptedBandIsStoredAsBandZero) {
  test::CViewTestTree tree;
  CLevelMeterListener* l = listen(tree, {}, nullptr, 2);
  ASSERT_NE(l, nullptr);
  send(l, 0, 0.5, 0.5, 1);
  EXPECT_EQ(l->channelCount(), 0) << "band 1 is not accepted";
  send(l, 0, 0.5, 0.5, 2);
  EXPECT_EQ(l->bandCount(), 1);
  EXPECT_EQ(l->bandFresh[0], 1);
  EXPECT_DOUBLE_EQ(l->bandLevel[0], 0.5);
}

TEST_F(CLevelMeterListenerTest, TwoBandsCombineByTheOwnersModes) {
  const struct {
    int32_t mode;
    double level;
  } cases[] = {{CLevelMeterListenerOwner::kSum, 0.75},
               {CLevelMeterListenerOwner::kMax, 0.5},
               {CLevelMeterListenerOwner::kMin, 0.25},
               {CLevelMeterListenerOwner::kAvg, 0.375},
               {CLevelMeterListenerOwner::kRms, std::sqrt((0.25 + 0.0625) / 2)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    test::CViewTestTree tree;
    CLevelMeterListener* l = listen(tree);
    ASSERT_NE(l, nullptr);
    owner->comboMode = c.mode;
    owner->comboModePeak = CLevelMeterListenerOwner::kMax;
    send(l, 0, 0.5, 0.9, 0);
    send(l, 0, 0.25, 0.8, 1);
    double peak = 0.0, level = 0.0;
    ASSERT_TRUE(l->combineChannel(0, peak, level));
    EXPECT_NEAR(level, c.level, 1e-12);
    EXPECT_DOUBLE_EQ(peak, 0.9);
    EXPECT_NEAR(l->channelLevelDb[0], 20 * std::log10(c.level), 1e-9);
  }
  // The worked example in decibels: sum 0.75 and max 0.9.
  test::CViewTestTree tree;
  CLevelMeterListener* l = listen(tree);
  ASSERT_NE(l, nullptr);
  send(l, 0, 0.5, 0.9, 0);
  send(l, 0, 0.25, 0.8, 1);
  EXPECT_NEAR(l->channelLevelDb[0], -2.50, 0.005);
  EXPECT_NEAR(l->channelPeakDb[0], -0.92, 0.005);
  EXPECT_EQ(owner->calls.back(), "arrived");
}

TEST_F(CLevelMeterListenerTest, RecordsWithAnIndexOutsideTheTableAreDropped) {
  const struct {
    int32_t channel;
    int32_t band;
  } cases[] = {{-1, 0}, {256, 0}, {0, -1}, {0, 256}, {100000, 0}, {0, 100000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.channel) + "/" + std::to_string(c.band));
    test::CViewTestTree tree;
    CLevelMeterListener* l = listen(tree);
    ASSERT_NE(l, nullptr);
    send(l, c.channel, 0.5, 0.5, c.band);
    EXPECT_EQ(l->channelCount(), 0);
    EXPECT_EQ(l->bandCount(), 0);
    EXPECT_EQ(owner->calls, Lines{});
  }
  test::CViewTestTree tree;
  CLevelMeterListener* l = listen(tree);
  ASSERT_NE(l, nullptr);
  send(l, 255, 0.5, 0.5, 255);
  EXPECT_EQ(l->channelCount(), 256);
  EXPECT_EQ(l->bandCount(), 256);
}

TEST_F(CLevelMeterListenerTest, ChannelsExpireAtTheFirstTickAtWhichTheirLastRecordIsOldEnough) {
  test::CViewTestTree tree;
  ASSERT_NE(tree.add<CObject>(tree.ui, "ui:viz-exchange", "viz-exchange"), nullptr);
  CObject* tpl = tree.addObject(tree.ui, "core:object", "ui:interval-timer");
  ASSERT_NE(tpl, nullptr);
  tree.ui->addRuntimeTemplate(tpl, CString("ui:interval-timer"));
  CLevelMeterListener* l = listen(tree, {{"inactive-timeout", "0.35"}});
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->timer, nullptr);
  EXPECT_DOUBLE_EQ(static_cast<CIntervalTimer*>(l->timer)->getInterval(), 0.35);
  at(0.0);
  send(l, 0, 0.5, 0.5);
  send(l, 1, 0.5, 0.5);
  at(0.2);
  send(l, 1, 0.5, 0.5);
  owner->calls.clear();
  at(0.3499);
  ASSERT_EQ(errorLines(l->onUpdateTimer()), Lines{});
  EXPECT_EQ(l->channelFresh[0], 1);
  at(0.35);
  ASSERT_EQ(errorLines(l->onUpdateTimer()), Lines{});
  EXPECT_EQ(l->channelFresh[0], 0);
  EXPECT_EQ(l->channelFresh[1], 1);
  EXPECT_EQ(owner->calls, Lines{});
  at(0.56);
  ASSERT_EQ(errorLines(l->onUpdateTimer()), Lines{});
  EXPECT_EQ(l->channelFresh[1], 0);
  // The bands go back to the initial count (none).
  EXPECT_EQ(l->bandCount(), 0);
  double peak = 1.0, level = 1.0;
  EXPECT_FALSE(l->combineChannel(1, peak, level));
  EXPECT_EQ(level, 0.0);
  EXPECT_EQ(owner->calls, (Lines{"data 0 -1 -1", "arrived", "value 0 -1 0", "data 0 -1 -1", "arrived"}));
}

TEST_F(CLevelMeterListenerTest, ATimeoutOfAHundredthOrLessMakesNoTimer) {
  test::CViewTestTree tree;
  CLevelMeterListener* l = listen(tree, {{"inactive-timeout", "0.01"}});
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->timer, nullptr);
  EXPECT_EQ(l->findChild(CString("update-timer")), nullptr);
  send(l, 0, 0.5, 0.5);
  at(100.0);
  ASSERT_EQ(errorLines(l->onUpdateTimer()), Lines{});
  EXPECT_EQ(l->channelFresh[0], 1);
}

TEST_F(CLevelMeterListenerTest, AFrozenListenerIgnoresRecordsAndResetsUntilReleased) {
  test::CViewTestTree tree;
  CLevelMeterListener* l = listen(tree);
  ASSERT_NE(l, nullptr);
  send(l, 0, 0.5, 0.5);
  l->setFrozen(true);
  owner->calls.clear();
  send(l, 1, 0.5, 0.5);
  l->resetLevels();
  EXPECT_EQ(l->channelCount(), 1);
  EXPECT_EQ(l->channelFresh[0], 1);
  EXPECT_EQ(owner->calls, Lines{});
  l->setFrozen(false);
  EXPECT_EQ(l->channelFresh[0], 0);
  EXPECT_EQ(owner->calls, (Lines{"value 0 -1 0", "data 0 -1 -1", "arrived"}));
}

TEST_F(CLevelMeterListenerTest, AnEmptyVisualisationNameFailsInitialisation) {
  test::CViewTestTree tree;
  auto* o = tree.add<COwnerProbe>(tree.ui, "test:meter-owner", "owner");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(tree.addObject(o, "ui:level-meter-listener", "listener", {{"viz-name", ""}}), nullptr);
  ASSERT_FALSE(tree.errors.empty());
  EXPECT_EQ(tree.errors[0], "Visual object name is not defined.");
}

TEST_F(CLevelMeterListenerTest, AListenerOutsideALevelMeterFailsWithTheLookupsError) {
  test::CViewTestTree tree;
  CObject* plain = tree.addObject(tree.ui, "core:object", "plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(tree.addObject(plain, "ui:level-meter-listener", "listener", {{"viz-name", "out"}}), nullptr);
  ASSERT_FALSE(tree.errors.empty());
  EXPECT_EQ(tree.errors[0], "Incompatible type of object '^' ('ui.plain') at ui.plain.listener.");
}

// --- the base, on the level meter

class CLevelMeterBaseTest : public CLevelMeterListenerTest {
protected:
  // A meter with one listener (unless noListener) and the given attributes.
  CLevelMeter* meter(test::CViewTestTree& tree, const Attrs& extra, bool noListener = false) {
    Attrs attrs = {{"combo-mode", "sum"}, {"combo-mode-peak", "max"}, {"out-format", "%0.1f"}};
    for (const auto& [name, value] : extra) {
      bool replaced = false;
      for (auto& a : attrs)
        if (a.first == name) {
          a.second = value;
          replaced = true;
        }
      if (!replaced)
        attrs.emplace_back(name, value);
    }
    CObject* made = nullptr;
    errors = errorLines(tree.window->addChild(made, CString("ui:level-meter"), CString("meter"), false));
    auto* m = dynamic_cast<CLevelMeter*>(made);
    if (m == nullptr)
      return nullptr;
    for (const auto& [name, value] : attrs)
      EXPECT_EQ(errorLines(m->setAttrStringFromDataSet(CString(name.c_str()), CString(value.c_str()), false)),
                Lines{});
    errors = errorLines(m->init());
    if (errors.empty())
      errors = errorLines(m->postInit());
    if (!errors.empty())
      return nullptr;
    if (!noListener)
      listener = tree.add<CLevelMeterListener>(m, "ui:level-meter-listener", "listener", {{"viz-name", "out"}});
    errors = errorLines(m->initChilds());
    return errors.empty() ? m : nullptr;
  }
  Lines errors;
  CLevelMeterListener* listener = nullptr;
};

TEST_F(CLevelMeterBaseTest, CombineWordsAndAListenerAreRequired) {
  const struct {
    Attrs attrs;
    bool noListener;
    const char* message;
  } cases[] = {{{{"combo-mode", "Sum"}}, false, "Invalid combo mode."},
               {{{"combo-mode", ""}}, false, "Invalid combo mode."},
               {{{"combo-mode-peak", "peak"}}, false, "Invalid peak combo mode."},
               {{}, true, "At least one listener object is required."},
               {{{"out-format", "%s"}}, false, "Invalid 'out-format' value '%s'."},
               {{{"out-format", "%f %f"}}, false, "Invalid 'out-format' value '%f %f'."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    test::CViewTestTree tree;
    EXPECT_EQ(meter(tree, c.attrs, c.noListener), nullptr);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], c.message);
  }
}

TEST_F(CLevelMeterBaseTest, LevelTextsDropTheSignOfZeroAndReadMinusInfBelowTheFloor) {
  test::CViewTestTree tree;
  CLevelMeter* m = meter(tree, {});
  ASSERT_NE(m, nullptr) << ::testing::PrintToString(errors);
  const struct {
    double value;
    const char* text;
  } cases[] = {{-0.04, "0.0"}, {-3.25, "-3.2"}, {-222.1, "-222.1"}, {-222.2, "-inf"}, {-300, "-inf"},
               {std::nan(""), "-inf"}, {6.0, "6.0"}, {-0.0, "0.0"}};
  for (const auto& c : cases)
    EXPECT_EQ(str(m->formatLevel(c.value)), c.text) << c.value;
}

TEST_F(CLevelMeterBaseTest, TheSummaryReadsMinusInfWithoutAFreshChannel) {
  test::CViewTestTree tree;
  CLevelMeter* m = meter(tree, {});
  ASSERT_NE(m, nullptr) << ::testing::PrintToString(errors);
  send(listener, 0, 0.5, 0.5);
  EXPECT_EQ(str(m->getAttrString("sum-peak")), "-6.0");
  listener->resetLevels();
  EXPECT_EQ(str(m->getAttrString("sum-peak")), "-inf");
  EXPECT_EQ(str(m->getAttrString("sum-value")), "-inf");
}

TEST_F(CLevelMeterBaseTest, SurroundWeightsLeaveOutTheLfeAndWeighTheRearsInTheRmsSummary) {
  const double levels[6] = {0.5, 0.4, 0.3, 0.9, 0.2, 0.1};
  const char* names[6] = {"L", "R", "C", "LFE", "Ls", "Rs"};
  double squares = 0.0, plain = 0.0;
  for (int i : {0, 1, 2, 4, 5}) {
    const double w = i >= 4 ? 1.41 : 1.0;
    squares += w * levels[i] * levels[i];
    plain += levels[i];
  }
  const struct {
    const char* mode;
    double expected;
  } cases[] = {{"rms", std::sqrt(squares / 5)}, {"sum", plain / 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    test::CViewTestTree tree;
    CStringArray channelTitles, nameTitles;
    for (int i = 0; i < 6; ++i) {
      channelTitles.add(CString::fromInt(i + 1));
      nameTitles.add(CString(names[i]));
    }
    auto* channels = tree.add<CValueList>(tree.ui, "ui:value-list-manual", "channels");
    auto* labels = tree.add<CValueList>(tree.ui, "ui:value-list-manual", "labels");
    auto* named = tree.add<CValueList>(tree.ui, "ui:value-list-manual", "names");
    ASSERT_EQ(channels->setValues(channelTitles), nullptr);
    ASSERT_EQ(labels->setValues(nameTitles), nullptr);
    ASSERT_EQ(named->setValues(nameTitles), nullptr);
    CLevelMeter* m = meter(tree, {{"combo-mode", c.mode},
                                  {"is-surround-combo", "1"},
                                  {"is-raw-data", "1"},
                                  {"out-format", "%.6f"},
                                  {"use-channel-routing", "1"},
                                  {"audio-channels-list", "ui.channels"},
                                  {"audio-in-channel-labels", "ui.labels"},
                                  {"audio-channels-names", "ui.names"}});
    ASSERT_NE(m, nullptr) << ::testing::PrintToString(errors);
    for (int i = 0; i < 6; ++i)
      send(listener, i, levels[i], levels[i]);
    EXPECT_NEAR(m->sumValue, c.expected, 1e-12);
    EXPECT_DOUBLE_EQ(m->sumPeak, 0.5) << "the LFE's 0.9 stays out";
  }
}

TEST_F(CLevelMeterBaseTest, TheShowAllChannelsParameterOpensEveryGroupUnlessTheAttributeAlwaysDoes) {
  const struct {
    const char* attr;
    const char* value;
    bool expected;
  } cases[] = {{"0", "1", true}, {"0", "0", false}, {"1", "0", true}, {"1", "1", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.attr) + " " + c.value);
    test::CViewTestTree tree;
    CLevelMeter* m = meter(tree, {{"is-always-show-all-channels", c.attr}});
    ASSERT_NE(m, nullptr) << ::testing::PrintToString(errors);
    auto* param = tree.add<CUIParam>(m, "ui:ui-param", "ui-param-show-all-channels",
                                     {{"is-simple-attr", "true"}, {"simple-max-value", "1"},
                                      {"shared-attribute-value", "1"}});
    ASSERT_NE(param, nullptr);
    ASSERT_EQ(m->showAllChannelsParam, param);
    ASSERT_EQ(errorLines(param->setAttrString(CString("shared-attribute-value"), CString(c.value), true)), Lines{});
    EXPECT_EQ(m->getAlwaysShowAllChannels(), c.expected);
  }
}

} // namespace
} // namespace orv

#include "Audio/CAudioExtParam.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioParamChangeList.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/ExtParamTestSupport.h"
#include "Audio/ParamTestSupport.h"
#include "Platform/CMainLoop.h"
#include "Platform/CThreadRole.h"

namespace orv {
namespace {

using test::CFakeHostBridge;
using test::errorLines;
using test::ExtAttrs;
using test::str;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const ExtAttrs kPercent{{"label", "%"}};
const ExtAttrs kGain{{"scale-power", "1.0"}, {"scale-threshold", "-1.0"}, {"decimals", "1"}, {"label", "dB"}};
const ExtAttrs kFreq{{"scale-power", "1.0"}, {"scale-threshold", "-1.0"}, {"label", "Hz"}};
const ExtAttrs kFilterTypes{{"state-names", "Low pass|LP;High pass|HP;Band pass|BP"}};

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

class CAudioExtParamTest : public test::ExtParamTreeTest {
protected:
  // A percentage from 0 to 100 % with the given default values.
  CAudioParam* percent(const char* name, const char* defaults = "50") {
    return define(name, converter("audio:cvt-percent", kPercent), 0, 1, defaults);
  }
  // Makes an entry and returns the error lines of its initialisation.
  std::vector<std::string> tryEntry(const ExtAttrs& attrs, CAudioExtParam** out = nullptr) {
    CObject* object = nullptr;
    const std::vector<std::string> lines =
        errorLines(make(list, "audio:ext-param", 'e' + std::to_string(++counter), attrs, object));
    if (out != nullptr)
      *out = dynamic_cast<CAudioExtParam*>(object);
    return lines;
  }
};

TEST_F(CAudioExtParamTest, ExtNameHoldsOneToSevenCharacters) {
  percent("plugin.p");
  struct Case {
    const char* extName;
    bool ok;
  };
  for (const Case& c : std::vector<Case>{{"B", true}, {"1TrDpth", true}, {"1TrDepth", false}, {"", false}}) {
    SCOPED_TRACE(c.extName);
    CAudioExtParam* made = nullptr;
    const std::vector<std::string> lines = tryEntry(
        {{"param-collector", "plugin.param-collector"}, {"ext-name", c.extName}, {"param-name", "plugin.p"}}, &made);
    ASSERT_NE(made, nullptr);
    if (c.ok) {
      EXPECT_EQ(lines, std::vector<std::string>{});
      EXPECT_EQ(str(made->getExtName()), c.extName);
      EXPECT_EQ(made->getParam(), collector->findParam("plugin.p"));
      continue;
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string("Externalized parameter name '") + c.extName + "' is too long");
    EXPECT_EQ(lines[1].rfind("Sources/Audio/CAudioExtParam(", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" // " + str(made->getFullName())), std::string::npos) << lines[1];
    // A failed entry has no parameter and ignores the host.
    EXPECT_EQ(made->getParam(), nullptr);
    made->setNormalized(0.9);
    EXPECT_EQ(made->getDefaultNormalized(), 0.5);
  }
}

TEST_F(CAudioExtParamTest, BadCollectorOrIndicesFailWithTheEntrysLocation) {
  struct Case {
    ExtAttrs attrs;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{{"ext-name", "A"}, {"param-name", "plugin.p"}}, ""},
      {{{"param-collector", "plugin.nothing"}, {"ext-name", "A"}}, "plugin.nothing"},
      {{{"param-collector", "plugin.audio-env"}, {"ext-name", "A"}}, "plugin.audio-env"},
      {{{"param-collector", "plugin.param-collector"}, {"ext-name", "A"}, {"group", "-1"}},
       "Invalid group -1 or element index 0"},
      {{{"param-collector", "plugin.param-collector"}, {"ext-name", "A"}, {"element-index", "1000000"}},
       "Invalid group 0 or element index 1000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    CAudioExtParam* made = nullptr;
    const int32_t params = collector->getParamCount();
    const std::vector<std::string> lines = tryEntry(c.attrs, &made);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    EXPECT_NE(lines.back().find("Sources/Audio/CAudioExtParam("), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find(" // " + str(made->getFullName())), std::string::npos) << lines.back();
    EXPECT_EQ(made->getParam(), nullptr);
    EXPECT_EQ(collector->getParamCount(), params);
  }
}

TEST_F(CAudioExtParamTest, SetNormalizedClampsAndIgnoresWhatIsNotFinite) {
  CAudioParam* p = percent("plugin.p", "50");
  CAudioExtParam* e = entry("P", "plugin.p");
  ASSERT_NE(e, nullptr);
  EXPECT_DOUBLE_EQ(e->getNormalized(), 0.5);
  struct Case {
    double host;
    double stored;
  };
  // Each case starts from the previous one's state.
  const std::vector<Case> cases = {{0.25, 0.25}, {-0.25, 0.0}, {kNaN, 0.0},  {1.5, 1.0},
                                   {kInf, 1.0},  {0.75, 0.75}, {-kInf, 0.75}, {0.0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    e->setNormalized(c.host);
    EXPECT_DOUBLE_EQ(e->getNormalized(), c.stored);
    EXPECT_EQ(group(p, 0), std::vector<double>{c.stored});
  }
}

TEST_F(CAudioExtParamTest, HostValuesAreNotReportedBackEditorChangesOnceAfterTheBatch) {
  CAudioParam* p = percent("plugin.p");
  CAudioExtParam* e = entry("P", "plugin.p");
  ASSERT_NE(e, nullptr);
  CFakeHostBridge bridge;
  int editor = 0;

  // Without a bridge a change updates the value and reports nothing.
  write(p, 0, 0, {0.2}, &editor);
  EXPECT_DOUBLE_EQ(e->getNormalized(), 0.2);

  e->setHostIndex(5);
  e->setHostBridge(&bridge);
  e->setNormalized(0.3);
  EXPECT_EQ(group(p, 0), std::vector<double>{0.3});
  EXPECT_TRUE(bridge.reports.empty());

  {
    CAudioParam::CLock batch(p, nullptr);
    write(p, 0, 0, {0.6}, &editor, false, &batch);
    EXPECT_DOUBLE_EQ(e->getNormalized(), 0.6);
    EXPECT_TRUE(bridge.reports.empty());
  }
  ASSERT_EQ(bridge.reports.size(), 1u);
  EXPECT_EQ(bridge.reports[0].index, 5);
  EXPECT_DOUBLE_EQ(bridge.reports[0].value, 0.6);

  // A change on its own is its own batch.
  write(p, 0, 0, {0.4}, &editor);
  ASSERT_EQ(bridge.reports.size(), 2u);
  EXPECT_DOUBLE_EQ(bridge.reports[1].value, 0.4);
  EXPECT_DOUBLE_EQ(e->getNormalized(), 0.4);
}

TEST_F(CAudioExtParamTest, OnlyChangesOfThePublishedElementRefresh) {
  // Two groups of three elements; the entry publishes element 1 of group 1.
  CAudioParam* p = percent("plugin.p", "0.1,0.2,0.3;0.4,0.5,0.6");
  ASSERT_EQ(group(p, 1), (std::vector<double>{0.004, 0.005, 0.006}));
  CAudioExtParam* e = entry("P", "plugin.p", 1, 1);
  ASSERT_NE(e, nullptr);
  EXPECT_DOUBLE_EQ(e->getNormalized(), 0.005);
  CFakeHostBridge bridge;
  e->setHostBridge(&bridge);
  int editor = 0;

  struct Case {
    const char* what;
    int32_t group, start;
    std::vector<double> values;
    bool truncate;
    bool byEntry;
    bool reported;
  };
  const std::vector<Case> cases = {
      {"another group", 0, 0, {0.9, 0.9, 0.9}, false, false, false},
      {"elements after it", 1, 2, {0.9}, false, false, false},
      {"elements before it", 1, 0, {0.9}, false, false, false},
      {"the element", 1, 1, {0.7}, false, false, true},
      {"a run over it", 1, 0, {0.1, 0.8, 0.1}, false, false, true},
      {"the element, by the entry", 1, 1, {0.3}, false, true, false},
      {"a cut before it", 1, 0, {0.1}, true, false, true},
      {"the whole storage, by the entry", CAudioParamChange::kWholeStorage, 0, {0.2, 0.2}, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bridge.reports.clear();
    const double before = e->getNormalized();
    write(p, c.group, c.start, c.values, c.byEntry ? static_cast<const void*>(e) : &editor, c.truncate);
    // The value the entry reads now: the stored element, else its default.
    const std::vector<double> now = group(p, 1);
    const double* d = p->getValues().getDefaultElement(1);
    const double current = now.size() > 1 ? now[1] : (d ? *d : 0.0);
    if (c.reported) {
      ASSERT_EQ(bridge.reports.size(), 1u);
      EXPECT_DOUBLE_EQ(bridge.reports[0].value, current);
      EXPECT_DOUBLE_EQ(e->getNormalized(), current);
    } else {
      EXPECT_TRUE(bridge.reports.empty());
      EXPECT_DOUBLE_EQ(e->getNormalized(), before);
    }
  }
}

TEST_F(CAudioExtParamTest, AShortGroupIsFilledWithDefaults) {
  CAudioParam* p = percent("plugin.p", "10,20,30,40");
  int editor = 0;
  write(p, 0, 0, {0.5}, &editor, true);
  ASSERT_EQ(group(p, 0), std::vector<double>{0.5});
  CAudioExtParam* e = entry("P", "plugin.p", 0, 3);
  ASSERT_NE(e, nullptr);
  // Element 3 is missing: its default stands in.
  EXPECT_DOUBLE_EQ(e->getNormalized(), 0.4);
  e->setNormalized(0.9);
  EXPECT_EQ(group(p, 0), (std::vector<double>{0.5, 0.2, 0.3, 0.9}));

  // A group that does not exist yet grows from element 0.
  CAudioExtParam* g2 = entry("G2", "plugin.p", 2, 1);
  ASSERT_NE(g2, nullptr);
  g2->setNormalized(0.05);
  EXPECT_EQ(group(p, 2), (std::vector<double>{0.1, 0.05}));
}

TEST_F(CAudioExtParamTest, AnEntryWithoutInformationAnswersNeutrally) {
  CAudioExtParam* e = entry("Oversmp", "plugin.modMain.oversampling");
  ASSERT_NE(e, nullptr);
  CAudioParam* p = collector->findParam("plugin.modMain.oversampling");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(e->getParam(), p);
  EXPECT_EQ(p->getInfo(), nullptr);
  EXPECT_EQ(e->getDefaultNormalized(), 0.5);
  EXPECT_EQ(str(e->getUnitLabel()), "");
  EXPECT_EQ(str(e->formatNormalized(0.3)), "");
  EXPECT_EQ(str(e->getValueText()), "");
  EXPECT_EQ(e->parseNormalized("12"), 0.5);
  EXPECT_EQ(e->getNormalized(), 0.0);
  e->setNormalized(0.7);
  EXPECT_EQ(e->getNormalized(), 0.7);
  e->setNormalized(1.5);
  EXPECT_EQ(e->getNormalized(), 1.0);
  EXPECT_FALSE(p->getValues().hasFormat);
}

TEST_F(CAudioExtParamTest, TextBothWaysAndUnitLabels) {
  define("plugin.gain", converter("audio:cvt-gain", kGain), dbToGain(-48), dbToGain(0), "-24");
  define("plugin.mix", converter("audio:cvt-percent", kPercent), 0, 1, "50");
  define("plugin.type", converter("audio:cvt-enum", kFilterTypes), 0, 2, "1");
  define("plugin.freq", converter("audio:cvt-freq", kFreq), 32, 8000, "1000");
  const double f1000 = 0.6234;

  struct FormatCase {
    double normalized;
    const char* text;
  };
  struct ParseCase {
    const char* text;
    double normalized;
  };
  struct Case {
    const char* param;
    const char* label;
    double defaultNormalized;
    std::vector<FormatCase> formats;
    std::vector<ParseCase> parses;
    double tolerance;
  };
  const std::vector<Case> cases = {
      {"plugin.gain", "dB", 0.5,
       {{0.75, "-12.0"}, {1.0, "0.0"}, {1.5, "0.0"}, {-3, "-48.0"}},
       {{"-12", 0.75}, {"-6,0", 0.875}, {"-6 dB", 0.5}, {"3", 1.0}},
       1e-9},
      {"plugin.mix", "%", 0.5,
       {{0.25, "25.0"}, {1.0, "100.0"}, {-1.0, "0.0"}},
       {{"37.5", 0.375}, {"50%", 0.5}, {"", 0.5}, {"400", 1.0}},
       1e-12},
      {"plugin.type", "", 0.5,
       {{0.0, "LP"}, {0.5, "HP"}, {0.8, "BP"}, {2.0, "BP"}},
       {{"band pass", 1.0}, {"LP", 0.0}, {"2", 1.0}, {"nothing", 0.5}},
       1e-12},
      {"plugin.freq", "Hz", f1000,
       {{f1000, "1.00k"}, {0.0, "32.0"}, {1.0, "8.00k"}},
       {{"1k", f1000}, {"2.5 kHz", f1000}, {"32", 0.0}}, 5e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    CAudioExtParam* e = entry(('x' + std::to_string(++counter)).c_str(), c.param);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(str(e->getUnitLabel()), c.label);
    EXPECT_NEAR(e->getDefaultNormalized(), c.defaultNormalized, c.tolerance);
    EXPECT_NEAR(e->getNormalized(), c.defaultNormalized, c.tolerance);
    for (const FormatCase& f : c.formats) {
      SCOPED_TRACE(f.normalized);
      EXPECT_EQ(str(e->formatNormalized(f.normalized)), f.text);
    }
    for (const ParseCase& t : c.parses) {
      SCOPED_TRACE(t.text);
      EXPECT_NEAR(e->parseNormalized(CString(t.text)), t.normalized, c.tolerance);
    }
    // The stored value's text follows the host.
    e->setNormalized(c.formats[0].normalized);
    EXPECT_EQ(str(e->getValueText()), c.formats[0].text);
    EXPECT_EQ(str(e->formatNormalized(kNaN)), "");
  }
}

TEST_F(CAudioExtParamTest, DiscreteStepsRoundAndTheHostValueStaysUntilTheNextRefresh) {
  CAudioParam* p = define("plugin.num", converter("audio:cvt-enum", {}), 1, 4, "1");
  CAudioExtParam* e = entry("MulNum", "plugin.num");
  ASSERT_NE(e, nullptr);
  e->setNormalized(0.5);
  EXPECT_EQ(group(p, 0), std::vector<double>{3.0});
  EXPECT_DOUBLE_EQ(e->getNormalized(), 0.5);
  EXPECT_EQ(str(e->getValueText()), "3");
  // A whole-storage rewrite refreshes it from the stored value.
  int editor = 0;
  write(p, CAudioParamChange::kWholeStorage, 0, {3.0}, &editor);
  EXPECT_DOUBLE_EQ(e->getNormalized(), 2.0 / 3.0);
}

TEST_F(CAudioExtParamTest, TheListKeepsItsEntriesInOrder) {
  percent("plugin.p");
  CAudioExtParam* a = entry("A", "plugin.p");
  CObject* other = nullptr;
  ASSERT_EQ(errorLines(make(list, "core:object", "note", {}, other)), std::vector<std::string>{});
  CAudioExtParam* b = entry("B", "plugin.p");
  CAudioExtParam* c = entry("C", "plugin.p");
  ASSERT_EQ(list->getCount(), 3);
  EXPECT_EQ(list->getEntry(0), a);
  EXPECT_EQ(list->getEntry(1), b);
  EXPECT_EQ(list->getEntry(2), c);

  // A destroyed entry leaves the list and no longer listens.
  CFakeHostBridge bridge;
  a->setHostBridge(&bridge);
  b->setHostIndex(1);
  b->setHostBridge(&bridge);
  b->destroy();
  other->destroy();
  ASSERT_EQ(list->getCount(), 2);
  EXPECT_EQ(list->getEntry(0), a);
  EXPECT_EQ(list->getEntry(1), c);
  EXPECT_EQ(list->getChildCount(), 2);
  int editor = 0;
  write(collector->findParam("plugin.p"), 0, 0, {0.1}, &editor);
  ASSERT_EQ(bridge.reports.size(), 1u);
  EXPECT_EQ(bridge.reports[0].index, 0);
}

TEST_F(CAudioExtParamTest, SettingAnExistingElementAllocatesNothingFromTheSystem) {
  if (!test::CAllocationWatch::available())
    GTEST_SKIP() << "needs the address sanitizer's allocation hooks";
  percent("plugin.p");
  CAudioExtParam* e = entry("P", "plugin.p");
  ASSERT_NE(e, nullptr);
  for (int i = 0; i < 64; ++i)
    e->setNormalized(i / 64.0);
  test::CAllocationWatch watch;
  for (int i = 0; i < 64; ++i)
    e->setNormalized(1.0 - i / 64.0);
  EXPECT_EQ(watch.largestBytes(), 0);
}

// The audio thread's entry: on a thread marked as the audio thread.
template <class F>
auto onAudioThread(F&& body) {
  decltype(body()) result{};
  std::thread audio([&] {
    plat::CAudioThreadScope scope;
    result = body();
  });
  audio.join();
  return result;
}

TEST_F(CAudioExtParamTest, AudioThreadWritesChangeTheValuesNowAndReachListenersAtTheMainThreadsTurn) {
  CAudioParam* p = percent("plugin.p");
  CAudioExtParam* host = entry("P", "plugin.p");
  CAudioExtParam* editor = entry("Q", "plugin.p");
  ASSERT_NE(host, nullptr);
  ASSERT_NE(editor, nullptr);
  CFakeHostBridge bridge;
  editor->setHostIndex(7);
  editor->setHostBridge(&bridge);
  host->setHostIndex(3);
  host->setHostBridge(&bridge);

  EXPECT_TRUE(onAudioThread([&] {
    // The block starts with the changes queued for it (the copy's format).
    if (CAudioParamChangeList* queued = collector->takePending()) {
      collector->applyChanges(*queued);
      CAudioParamCollector::releaseList(queued);
    }
    return host->trySetNormalized(0.75);
  }));
  // The values and the audio copy changed at once; the other entry (a
  // listener) has not heard yet.
  EXPECT_EQ(group(p, 0), std::vector<double>{0.75});
  EXPECT_DOUBLE_EQ(p->getAudioCopy().getGroup(0)[0], 0.75);
  EXPECT_DOUBLE_EQ(editor->getNormalized(), 0.5);
  EXPECT_TRUE(collector->hasPendingDeliveries());
  EXPECT_TRUE(bridge.reports.empty());

  collector->deliverPending();
  EXPECT_FALSE(collector->hasPendingDeliveries());
  EXPECT_FALSE(p->isPending());
  EXPECT_DOUBLE_EQ(editor->getNormalized(), 0.75);
  // Reported for the other entry only: the host's own change is not echoed.
  ASSERT_EQ(bridge.reports.size(), 1u);
  EXPECT_EQ(bridge.reports[0].index, 7);
  EXPECT_DOUBLE_EQ(bridge.reports[0].value, 0.75);
  // A second turn without audio-thread writes tells nobody.
  collector->deliverPending();
  EXPECT_EQ(bridge.reports.size(), 1u);
}

TEST_F(CAudioExtParamTest, AnAudioThreadWriteIsRefusedWhileAnotherThreadHoldsTheParameter) {
  CAudioParam* p = percent("plugin.p");
  CAudioExtParam* e = entry("P", "plugin.p");
  ASSERT_NE(e, nullptr);
  {
    CAudioParam::CLock held(p, nullptr);
    EXPECT_FALSE(onAudioThread([&] { return e->trySetNormalized(0.9); }));
  }
  EXPECT_EQ(group(p, 0), std::vector<double>{0.5});
  EXPECT_FALSE(collector->hasPendingDeliveries());
  // The retry once the lock is free goes through.
  EXPECT_TRUE(onAudioThread([&] { return e->trySetNormalized(0.9); }));
  EXPECT_EQ(group(p, 0), std::vector<double>{0.9});
}

TEST_F(CAudioExtParamTest, AudioThreadWritesOfAnExistingElementAllocateNothingFromTheSystem) {
  if (!test::CAllocationWatch::available())
    GTEST_SKIP() << "needs the address sanitizer's allocation hooks";
  percent("plugin.p");
  CAudioExtParam* e = entry("P", "plugin.p");
  ASSERT_NE(e, nullptr);
  const int64_t largest = onAudioThread([&] {
    for (int i = 0; i < 64; ++i)
      (void)e->trySetNormalized(i / 64.0);
    test::CAllocationWatch watch;
    for (int i = 0; i < 64; ++i)
      (void)e->trySetNormalized(1.0 - i / 64.0);
    return watch.largestBytes();
  });
  EXPECT_EQ(largest, 0);
}

#if defined(ORV_THREAD_CHECKS) && ORV_THREAD_CHECKS
using CAudioExtParamDeathTest = CAudioExtParamTest;

TEST_F(CAudioExtParamDeathTest, EachSideOfTheBoundaryChecksItsThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  percent("plugin.p");
  CAudioExtParam* e = entry("P", "plugin.p");
  ASSERT_NE(e, nullptr);
  // A main-thread entry point called from a second thread.
  EXPECT_DEATH(
      {
        plat::CMainLoop::instance().setMainThread(pthread_self());
        std::thread other([e] { e->setNormalized(0.25); });
        other.join();
      },
      "main-thread call on another thread");
  // The audio thread's entry called outside the audio thread.
  EXPECT_DEATH((void)e->trySetNormalized(0.25), "audio-thread call outside the audio thread");
  // In this process no main thread is recorded: any thread but the audio
  // thread may call the main thread's side.
  std::thread worker([e] { e->setNormalized(0.25); });
  worker.join();
  EXPECT_DOUBLE_EQ(e->getNormalized(), 0.25);
}
#endif

} // namespace
} // namespace orv

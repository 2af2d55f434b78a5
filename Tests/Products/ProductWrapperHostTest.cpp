// The product's plug-in instance serving its host: state and chunks,
// oversampling modes, tempo, sample rate, track name, routing, edit
// gestures and channel labels.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CAppDataLocal.h"
#include "Core/CUpdateListener.h"
#include "WrapperTestSupport.h"

namespace orv::test {
namespace {

using testing::ElementsAre;

class ProductWrapperHostTest : public CWrapperFixture {
protected:
  static Bytes stateOf(CTestWrapper& w) {
    CWriteSeqBuffer out;
    EXPECT_EQ(takeMessage(w.getState(out)), "");
    CByteArray data;
    out.getData(data);
    return Bytes(data.data(), data.data() + data.length());
  }
  static std::string setStateOf(CTestWrapper& w, const Bytes& state) {
    CMemoryReader in(state.data(), int32_t(state.size()));
    return takeMessage(w.setState(in));
  }
  // Every defined parameter's values, the programs and the undo history.
  std::vector<std::string> snapshot(CTestWrapper& w) {
    return instanceSnapshot(w.getCollector(), w.getParamRegistry(), w.getInterfaceBase(), definedParams());
  }
  static std::vector<std::string> texts(CTestWrapper& w, const std::string& key, int32_t n) {
    CAudioParam* p = w.getCollector()->findParam(CString(("plugin.modMain." + key).c_str()));
    std::vector<std::string> out;
    if (p == nullptr)
      return out;
    CAudioParam::CLock lock(p, nullptr);
    for (int32_t i = 0; i < n; ++i)
      out.push_back(str(p->getString(0, i)));
    return out;
  }
  static std::vector<double> numbers(CTestWrapper& w, const std::string& key) {
    CAudioParam* p = w.getCollector()->findParam(CString(("plugin.modMain." + key).c_str()));
    std::vector<double> out;
    if (p == nullptr)
      return out;
    CAudioParam::CLock lock(p, nullptr);
    const CAudioParamStorage& s = p->getValues();
    for (int32_t i = 0; s.getGroupCount() > 0 && i < s.getElementCount(0); ++i)
      out.push_back(s.getGroup(0)[i]);
    return out;
  }
  static void setText(CTestWrapper& w, const std::string& key, int32_t element, const std::string& text) {
    CAudioParam* p = w.getCollector()->findParam(CString(("plugin.modMain." + key).c_str()));
    ASSERT_NE(p, nullptr);
    p->setString(0, element, CString(text.c_str()), nullptr, nullptr, CAudioParamChangeContext());
  }
  static CStringArray labels(std::initializer_list<const char*> names) {
    CStringArray out;
    for (const char* n : names)
      out.add(n);
    return out;
  }
};

// Counts the changes of one parameter.
class CChangeCounter : public CUpdateListener {
public:
  void update(const CUpdateRecord*) override { ++count; }
  int count = 0;
};

TEST_F(ProductWrapperHostTest, StateIsOneAprsBlockThatRoundTrips) {
  CTestWrapper& w = started();
  w.getExtParamList()->getEntry(hostIndex(w, "WetGain"))->setNormalized(0.25);
  const Bytes state = stateOf(w);
  {
    CMemoryReader in(state.data(), int32_t(state.size()));
    CByteArray content;
    ASSERT_EQ(takeMessage(in.readCompressedData(content, CAudioPreset::kBlockId)), "");
    // Nothing follows the block.
    uint8_t extra = 0;
    EXPECT_NE(takeMessage(in.read(&extra, 1)), "");
  }
  CTestWrapper& other = started();
  ASSERT_EQ(setStateOf(other, state), "");
  EXPECT_NEAR(value(other, "modTandemEcho.wetgain"), value(w, "modTandemEcho.wetgain"), 1e-12);
  ASSERT_EQ(setStateOf(w, state), "");
  EXPECT_EQ(stateOf(w), state);
  EXPECT_EQ(stateOf(other), state);
}

TEST_F(ProductWrapperHostTest, ABadStateFailsAndChangesNothing) {
  CTestWrapper& w = started();
  w.getExtParamList()->getEntry(hostIndex(w, "WetGain"))->setNormalized(0.25);
  const Bytes state = stateOf(w);
  CByteArray bank;
  ASSERT_EQ(takeMessage(w.saveChunk(bank, false, false)), "");
  // The preset record, with the last value of a numeric blob replaced.
  auto withValue = [&](const char* key, double v) {
    CMemoryReader in(state.data(), int32_t(state.size()));
    CByteArray content;
    EXPECT_EQ(takeMessage(in.readCompressedData(content, CAudioPreset::kBlockId)), "");
    CAudioPreset p;
    CMemoryReader record(content.data(), content.length());
    EXPECT_EQ(takeMessage(p.load(record)), "");
    CByteArray* blob = const_cast<CByteArray*>(p.findEntry(CString(key)));
    EXPECT_NE(blob, nullptr) << key;
    if (blob != nullptr)
      std::memcpy(blob->data() + blob->length() - 8, &v, 8);
    return CPluginInstance::block(test::saveBytes(p));
  };
  Bytes badSum = state;
  badSum[badSum.size() - 1] ^= 0x5A;
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"bank block", Bytes(bank.data(), bank.data() + bank.length())},
      {"truncated", Bytes(state.begin(), state.begin() + state.size() / 2)},
      {"bad checksum", badSum},
      {"empty", Bytes()},
      {"NaN tempo", withValue("modTandemEcho.bpm", std::numeric_limits<double>::quiet_NaN())},
      {"infinite feedback", withValue("modTandemEcho.feedback", std::numeric_limits<double>::infinity())},
  };
  w.getExtParamList()->getEntry(hostIndex(w, "WetGain"))->setNormalized(0.75);
  const std::vector<std::string> before = snapshot(w);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(setStateOf(w, c.bytes), "");
    EXPECT_EQ(snapshot(w), before);
  }
}

TEST_F(ProductWrapperHostTest, ChunksCarryPresetsAndBanksWithOrWithoutHeader) {
  CTestWrapper& w = started();
  for (const bool preset : {true, false}) {
    for (const bool header : {false, true}) {
      SCOPED_TRACE(std::to_string(preset) + std::to_string(header));
      CByteArray chunk;
      ASSERT_EQ(takeMessage(w.saveChunk(chunk, preset, header)), "");
      if (header) {
        ASSERT_GT(chunk.length(), 16);
        for (int32_t i = 0; i < 16; ++i)
          EXPECT_EQ(chunk.data()[i], 0);
      }
      EXPECT_EQ(takeMessage(w.loadChunk(chunk.data(), chunk.length(), preset, header)), "");
    }
  }
  // A header alone (16 bytes or fewer) loads nothing and succeeds.
  const std::vector<std::string> before = snapshot(w);
  const uint8_t zeros[16] = {};
  EXPECT_EQ(takeMessage(w.loadChunk(zeros, 16, true, true)), "");
  EXPECT_EQ(takeMessage(w.loadChunk(zeros, 3, false, true)), "");
  EXPECT_EQ(snapshot(w), before);
  // A preset chunk offered as a bank is refused.
  CByteArray chunk;
  ASSERT_EQ(takeMessage(w.saveChunk(chunk, true, false)), "");
  EXPECT_NE(takeMessage(w.loadChunk(chunk.data(), chunk.length(), false, false)), "");
  EXPECT_EQ(snapshot(w), before);
}

TEST_F(ProductWrapperHostTest, OversamplingModesFollowRateOfflineAndForce) {
  CTestWrapper& w = started();
  EXPECT_EQ(w.getOversamplingMode(), 0);  // real time: rtmode 1 - 1
  const struct {
    double rate;
    const char* force;
    int32_t mode;
  } cases[] = {{48000.0, "0", 2}, {96000.0, "0", 1}, {192000.0, "0", 0}, {48000.0, "1", -2}, {44100.0, "1", -2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " force " + c.force);
    ASSERT_EQ(CAppDataLocal::instance().saveString(CString("force-auto-oversampling"), CString(c.force), nullptr),
              nullptr);
    setUpProcessing(w, c.rate);
    w.setOffline(true);
    EXPECT_EQ(w.getOversamplingMode(), c.mode);
    EXPECT_EQ(value(w, "host-oversampling-mode"), c.mode);
    EXPECT_EQ(value(w, "host-offline"), 1.0);
    w.setOffline(false);
    EXPECT_EQ(w.getOversamplingMode(), 0);
    EXPECT_EQ(value(w, "host-offline"), 0.0);
  }
}

TEST_F(ProductWrapperHostTest, HostTempoIsTakenOnlyWhenUsable) {
  CTestWrapper& w = started();
  CAudioParam* bpm = w.getCollector()->findParam(CString("plugin.modMain.host-bpm"));
  ASSERT_NE(bpm, nullptr);
  CChangeCounter changes;
  changes.setNotifier(w.getCollector(), bpm);
  w.setHostBPM(133.0);
  w.setHostBPM(133.0);
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(value(w, "host-bpm"), 133.0);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), 0.0, -20.0, std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    w.setHostBPM(bad);
    EXPECT_EQ(value(w, "host-bpm"), 133.0) << bad;
  }
  EXPECT_EQ(changes.count, 1);
  w.setHostBPM(5000.0);
  EXPECT_EQ(value(w, "host-bpm"), 1000.0);
  w.setHostBPM(0.25);
  EXPECT_EQ(value(w, "host-bpm"), 1.0);
  changes.setNotifier(nullptr);
}

TEST_F(ProductWrapperHostTest, SampleRatesOutsideTheRangeChangeNothing) {
  CTestWrapper& w = started();
  ASSERT_TRUE(w.setSampleRate(48000.0));
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0, -48000.0,
                     7999.0, 384001.0}) {
    EXPECT_FALSE(w.setSampleRate(bad)) << bad;
    EXPECT_EQ(w.getSampleRate(), 48000.0);
  }
  EXPECT_TRUE(w.setSampleRate(8000.0));
  EXPECT_TRUE(w.setSampleRate(384000.0));
  EXPECT_EQ(w.getSampleRate(), 384000.0);
}

TEST_F(ProductWrapperHostTest, TrackNameIsWrittenOnlyWhenItDiffers) {
  CTestWrapper& w = started();
  CAudioParam* name = w.getCollector()->findParam(CString("plugin.modMain.host-track-name"));
  ASSERT_NE(name, nullptr);
  CChangeCounter changes;
  changes.setNotifier(w.getCollector(), name);
  w.setHostTrackName(CString("Vox"));
  w.setHostTrackName(CString("Vox"));
  EXPECT_EQ(changes.count, 1);
  EXPECT_THAT(texts(w, "host-track-name", 1), ElementsAre("Vox"));
  w.setHostTrackName(CString("Vox 2"));
  EXPECT_EQ(changes.count, 2);
  changes.setNotifier(nullptr);
}

TEST_F(ProductWrapperHostTest, RoutingFollowsTheHostChannelsWhileItHoldsDefaults) {
  CTestWrapper& w = started();
  w.setChannelLabels(labels({"Left", "Right"}), CStringArray());
  EXPECT_THAT(texts(w, "io-params.in-channel-names", 2), ElementsAre("Left", "Right"));
  EXPECT_THAT(texts(w, "io-params.group-names", 8),
              ElementsAre("STEREO", "G-2", "G-3", "G-4", "G-5", "G-6", "G-7", "G-8"));
  EXPECT_THAT(numbers(w, "io-params.in-routing"), ElementsAre(1, 2));
  EXPECT_THAT(numbers(w, "io-params.out-routing"), ElementsAre(1, 2));
  EXPECT_THAT(numbers(w, "io-params.grouping"), ElementsAre(0, 0));

  w.setChannelLabels(labels({"Mono"}), CStringArray());
  EXPECT_THAT(texts(w, "io-params.in-channel-names", 1), ElementsAre("Mono"));
  EXPECT_THAT(texts(w, "io-params.group-names", 1), ElementsAre("MONO"));
  EXPECT_THAT(numbers(w, "io-params.in-routing"), ElementsAre(1, 0));
  EXPECT_THAT(numbers(w, "io-params.out-routing"), ElementsAre(1, 0));
  EXPECT_THAT(numbers(w, "io-params.grouping"), ElementsAre(0, 0));

  // A group the user renamed keeps the whole routing.
  setText(w, "io-params.group-names", 1, "Echoes");
  w.setChannelLabels(labels({"Left", "Right"}), CStringArray());
  EXPECT_THAT(texts(w, "io-params.group-names", 2), ElementsAre("MONO", "Echoes"));
  EXPECT_THAT(numbers(w, "io-params.in-routing"), ElementsAre(1, 0));
}

TEST_F(ProductWrapperHostTest, GesturesOnlyForHostVisibleElementsOnceInitialised) {
  auto [fresh, message] = made();
  ASSERT_EQ(message, "");
  CAudioExtParam* wet = fresh->getExtParamList()->getEntry(hostIndex(*fresh, "WetGain"));
  fresh->beginParamEdit(wet->getParam(), wet->getGroup(), wet->getElementIndex());
  EXPECT_TRUE(fresh->begins.empty());  // not initialised yet

  CTestWrapper& w = started();
  const int32_t index = hostIndex(w, "1Delay");
  CAudioExtParam* delay = w.getExtParamList()->getEntry(index);
  w.beginParamEdit(delay->getParam(), delay->getGroup(), delay->getElementIndex());
  w.endParamEdit(delay->getParam(), delay->getGroup(), delay->getElementIndex());
  EXPECT_THAT(w.begins, ElementsAre(index));
  EXPECT_THAT(w.ends, ElementsAre(index));
  // Another group of the same parameter, an element nobody publishes, a
  // parameter that is not host-visible.
  w.beginParamEdit(delay->getParam(), 5, delay->getElementIndex());
  w.beginParamEdit(delay->getParam(), delay->getGroup(), 3);
  w.beginParamEdit(w.getCollector()->findParam(CString("plugin.modMain.host-bpm")), 0, 0);
  EXPECT_EQ(w.begins.size(), 1u);
}

TEST_F(ProductWrapperHostTest, ImportingEqualLabelsAddsNoUndoRecord) {
  CTestWrapper& w = started();
  w.setChannelLabels(labels({"Left", "Right"}), CStringArray());
  const std::vector<std::string> before = snapshot(w);
  w.importChannelLabels();
  EXPECT_EQ(snapshot(w), before);
  setText(w, "io-params.in-channel-names", 0, "Mine");
  w.importChannelLabels();
  EXPECT_THAT(texts(w, "io-params.in-channel-names", 2), ElementsAre("Left", "Right"));
  const std::vector<std::string> after = snapshot(w);
  EXPECT_EQ(after.back(), "undo Channel label import");
}

} // namespace
} // namespace orv::test

// The factory bank as the product embeds it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CResourceRegistry.h"
#include "Core/EmbeddedResourceRow.h"
#include "Support/TestText.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

const char* const kPresetNames[] = {
    "Default",      "Stereo Ping-Pong", "Low-Pass Delay", "Low-Pass Tremolo", "Vintage Ping-Pong", "Overdriven Delay",
    "Guitar Delay", "Arctic Delay",     "Cathedral",      "Room Delay",       "Flutter",
};

const char* const kKeys[] = {
    "bypass-enable",
    "groupsel",
    "instance-name",
    "io-params.channel-group-solo",
    "io-params.group-names",
    "io-params.grouping",
    "io-params.in-channel-names",
    "io-params.in-routing",
    "io-params.out-routing",
    "io-params.show-all-channels",
    "modTandemEcho.bpm",
    "modTandemEcho.delay",
    "modTandemEcho.drygain",
    "modTandemEcho.drymute",
    "modTandemEcho.feedback",
    "modTandemEcho.flt-drive",
    "modTandemEcho.flt-enable",
    "modTandemEcho.flt-freq",
    "modTandemEcho.flt-q",
    "modTandemEcho.flt-type",
    "modTandemEcho.gain",
    "modTandemEcho.mult-den",
    "modTandemEcho.mult-num",
    "modTandemEcho.panning",
    "modTandemEcho.period",
    "modTandemEcho.trem-depth",
    "modTandemEcho.trem-enable",
    "modTandemEcho.trem-period",
    "modTandemEcho.trem-pos",
    "modTandemEcho.use-host-bpm",
    "modTandemEcho.wetgain",
    "preset-name",
};

using Groups = std::vector<std::vector<double>>;
using Texts = std::vector<std::vector<std::string>>;

// Numeric entries equal in every preset.
const std::map<std::string, Groups> kSharedNumbers = {
    {"bypass-enable", {{0}}},
    {"groupsel", {{0}}},
    {"io-params.channel-group-solo", {{0}}},
    {"io-params.grouping", {{0, 0}}},
    {"io-params.in-routing", {{1, 2}}},
    {"io-params.out-routing", {{1, 2}}},
    {"io-params.show-all-channels", {{0}}},
    {"modTandemEcho.bpm", {{140}}},
    {"modTandemEcho.drygain", {{1}}},
    {"modTandemEcho.drymute", {{0}}},
    {"modTandemEcho.mult-den", {{4}}},
    {"modTandemEcho.use-host-bpm", {{0}}},
};

// The other numeric entries after "modTandemEcho.", one text per preset: ";"
// separates group 0 and group 1.
const std::map<std::string, std::vector<std::string>> kTable = {
    {"delay",
     {"1", "1;1", "1;0", "1;0", "0.5;0", "0.5;0.5", "0.335996;0.604963", "0;0", "0.370223;0.291501", "0.0735888;0",
      "0.0407879;0.104963"}},
    {"period",
     {"1", "1", "1", "1", "0.25;0.25", "1;1", "1;1", "0.327801;0.378533", "0.625851;0.714632", "0.194629;0.131214",
      "0.137556;0.1"}},
    {"feedback",
     {"0.251189;0.251189", "0.251189;0.251189", "0.251189;0.251189", "0.251189;0.251189", "0.251189;0.251189",
      "0.251189;0.098314", "0.251189;0.155965", "0.220533;0.217939", "0.475878;0.459281", "0.251189;0.195923",
      "0.251189;0.239577"}},
    {"panning", {"-1;1", "1;-1", "-1;1", "-1;1", "1;-1", "1;-1", "-1;1", "-1;1", "-1;1", "-1;1", "1;-1"}},
    {"gain", {"1", "1", "1", "1", "1", "1", "0.580542", "1", "1", "1", "1"}},
    {"mult-num", {"4", "4", "4", "4", "4", "4", "3", "4", "4", "4", "4"}},
    {"wetgain",
     {"0.501187", "0.501187", "0.251189", "0.251189", "0.499445", "0.499445", "0.499445", "0.499445", "0.24679",
      "0.501187", "0.501187"}},
    {"flt-enable", {"0;0", "0;0", "1;1", "1;1", "1;1", "1;1", "1;1", "1;1", "0;0", "0;0", "1;1"}},
    {"flt-type", {"0;0", "0;0", "2;2", "2;2", "1;1", "1;1", "1;2", "1;1", "0;0", "0;0", "1;1"}},
    {"flt-freq",
     {"1000;1000", "1000;1000", "1751.26;2229.58", "2804.48;3126.4", "1233.91;1017.15", "1233.91;1017.15",
      "1688.96;1515.05", "1120.3;1204.47", "1000;1000", "1000;1000", "2038.8;2139.68"}},
    {"flt-q",
     {"0.1;0.1", "0.1;0.1", "0.460153;0.286965", "0.353879;0.438505", "0.523131;0.653023", "0.985623;0.967911",
      "0.269252;0.391272", "0.717968;0.558556", "0.1;0.1", "0.1;0.1", "0.1;0.1"}},
    {"flt-drive",
     {"0.5", "0.5", "0.5", "0.5", "0.5", "1;1", "0.453319;0.5", "0.595456;0.572162", "0.5", "0.5", "0.5"}},
    {"trem-enable", {"0;0", "0;0", "0;0", "1;1", "1;1", "0;0", "0;0", "1;1", "0;0", "0;0", "1;1"}},
    {"trem-pos", {"0", "0", "0", "0", "0", "0;0", "0;0", "0;0", "0", "0", "0;0"}},
    {"trem-period",
     {"1", "1", "1", "0.511704;0.302435", "0.5;0.5", "0.5;0.5", "0.5;0.5", "0.188781;0.188781", "1", "1",
      "0.226337;0.157074"}},
    {"trem-depth",
     {"0.1;0.1", "0.1;0.1", "0.1;0.1", "0.1;0.1", "0.1;0.1", "0.1;0.1", "0.1;0.1", "0.1;0.1", "0.1;0.1", "0.1;0.1",
      "0.016529;0.0153266"}},
};

Groups parseGroups(const std::string& text) {
  Groups groups(1);
  std::string piece;
  for (const char c : text + ";") {
    if (c == ';') {
      groups.back().push_back(std::stod(piece));
      piece.clear();
      groups.emplace_back();
    } else {
      piece += c;
    }
  }
  groups.pop_back();
  return groups;
}

// A blob split into its definition name and values.
struct Blob {
  std::string definition;
  int32_t version = 0;
  int32_t elementSize = 0;
  int32_t dataType = -1;
  Groups numbers;
  Texts texts;
};

::testing::AssertionResult readBlob(const CByteArray& bytes, Blob& blob) {
  CMemoryReader r(bytes.data(), bytes.length());
  CString definition;
  if (CError* err = r.readString(definition))
    return ::testing::AssertionFailure() << takeMessage(err);
  blob.definition = narrow(definition);
  int64_t at = 0;
  if (CError* err = r.getPosition(&at))
    return ::testing::AssertionFailure() << takeMessage(err);
  if (bytes.length() < at + 12)
    return ::testing::AssertionFailure() << "no storage header";
  std::memcpy(&blob.version, bytes.data() + at, 4);
  std::memcpy(&blob.elementSize, bytes.data() + at + 4, 4);
  std::memcpy(&blob.dataType, bytes.data() + at + 8, 4);
  CAudioParamStorage storage;
  storage.setFormat({blob.elementSize, blob.dataType, false, false});
  if (CError* err = storage.load(r))
    return ::testing::AssertionFailure() << takeMessage(err);
  int64_t end = 0;
  if (CError* err = r.getPosition(&end))
    return ::testing::AssertionFailure() << takeMessage(err);
  if (end != bytes.length())
    return ::testing::AssertionFailure() << "bytes after the storage record";
  if (blob.dataType == CAudioParamFormat::kString)
    blob.texts = textsOf(storage);
  else
    blob.numbers = groupsOf(storage);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult closeTo(const Groups& actual, const Groups& expected) {
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << actual.size() << " groups, not " << expected.size();
  for (size_t g = 0; g < expected.size(); ++g) {
    if (actual[g].size() != expected[g].size())
      return ::testing::AssertionFailure() << "group " << g << " has " << actual[g].size() << " values";
    for (size_t e = 0; e < expected[g].size(); ++e)
      if (std::fabs(actual[g][e] - expected[g][e]) > 1e-6 * std::fabs(expected[g][e]))
        return ::testing::AssertionFailure() << "group " << g << " value " << e << ": " << actual[g][e] << " not "
                                             << expected[g][e];
  }
  return ::testing::AssertionSuccess();
}

class CAudioPresetFactoryBankTest : public testing::Test {
protected:
  void SetUp() override { CResourceRegistry::registerTable(EmbeddedResourceTable); }
  void TearDown() override { CResourceRegistry::clear(); }
};

} // namespace

TEST_F(CAudioPresetFactoryBankTest, HoldsTheElevenPresetsWithEveryValue) {
  CAudioPresetBank bank;
  ASSERT_EQ(takeMessage(bank.loadFile(CString("FactoryROM.cbf"))), "");
  EXPECT_EQ(narrow(bank.name), "Bank");
  ASSERT_EQ(bank.presets.count(), 11);
  EXPECT_TRUE(bank.isCompatibleWith(CString("5k2w")));

  for (int32_t i = 0; i < bank.presets.count(); ++i) {
    const CAudioPreset& preset = *bank.presets[i];
    SCOPED_TRACE(narrow(preset.name));
    EXPECT_EQ(narrow(preset.name), std::string("5k2w:") + kPresetNames[i]);
    std::vector<std::string> keys;
    for (const auto& entry : preset.entries)
      keys.push_back(narrow(entry.key));
    EXPECT_THAT(keys, ElementsAreArray(kKeys));

    for (const auto& entry : preset.entries) {
      const std::string key = narrow(entry.key);
      SCOPED_TRACE(key);
      Blob blob;
      ASSERT_TRUE(readBlob(entry.value, blob));
      EXPECT_EQ(blob.definition, "audio.modMain." + key);
      EXPECT_EQ(blob.version, 1);
      EXPECT_EQ(blob.elementSize, 1);
      if (key == "instance-name") {
        EXPECT_EQ(blob.texts, Texts{{""}});
      } else if (key == "io-params.group-names") {
        EXPECT_EQ(blob.texts, (Texts{{"STEREO", "G-2", "G-3", "G-4", "G-5", "G-6", "G-7", "G-8"}}));
      } else if (key == "io-params.in-channel-names") {
        EXPECT_EQ(blob.texts, (Texts{{"L", "R"}}));
      } else if (key == "preset-name") {
        EXPECT_EQ(blob.texts, Texts{{kPresetNames[i]}});
      } else {
        EXPECT_EQ(blob.dataType, CAudioParamFormat::kFloat);
        const auto shared = kSharedNumbers.find(key);
        const Groups expected = shared != kSharedNumbers.end()
                                    ? shared->second
                                    : parseGroups(kTable.at(key.substr(std::strlen("modTandemEcho.")))[size_t(i)]);
        EXPECT_TRUE(closeTo(blob.numbers, expected));
      }
    }
  }
}

TEST_F(CAudioPresetFactoryBankTest, GroupShapesFollowThePresets) {
  CAudioPresetBank bank;
  ASSERT_EQ(takeMessage(bank.loadFile(CString("FactoryROM.cbf"))), "");
  ASSERT_EQ(bank.presets.count(), 11);
  auto numbers = [&](int32_t preset, const char* key) {
    Blob blob;
    const CByteArray* bytes = bank.presets[preset]->findEntry(CString(key));
    EXPECT_NE(bytes, nullptr) << key;
    if (bytes) {
      EXPECT_TRUE(readBlob(*bytes, blob));
    }
    return blob.numbers;
  };
  EXPECT_EQ(numbers(0, "modTandemEcho.delay"), Groups{{1}});
  EXPECT_EQ(numbers(1, "modTandemEcho.delay"), (Groups{{1}, {1}}));
  EXPECT_EQ(numbers(6, "modTandemEcho.mult-num"), Groups{{3}});
  EXPECT_TRUE(closeTo(numbers(6, "modTandemEcho.gain"), Groups{{0.580542}}));
  EXPECT_EQ(numbers(10, "modTandemEcho.trem-pos"), (Groups{{0}, {0}}));
  EXPECT_EQ(numbers(0, "modTandemEcho.trem-pos"), Groups{{0}});
}

TEST_F(CAudioPresetFactoryBankTest, ReadAsAPresetItIsTheWrongKindOfBlock) {
  CAudioPreset preset;
  preset.name = "5k2w:Kept";
  const std::vector<std::string> lines = errorLines(preset.loadFile(CString("FactoryROM.cbf")));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Invalid ID encountered when reading compressed data (expected 1936879713, read 1802396257).");
  EXPECT_EQ(lines.back().rfind("Sources/Audio/CAudioPreset( ", 0), 0u);
  EXPECT_EQ(narrow(preset.name), "5k2w:Kept");
}

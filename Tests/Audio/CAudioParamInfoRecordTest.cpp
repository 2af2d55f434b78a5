#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "Audio/CAudioParamDefValues.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/Converters/CAudioParamConverterGain.h"
#include "Audio/Converters/CAudioParamConverterReal.h"
#include "Audio/Converters/CAudioParamConverterText.h"
#include "Core/CByteArray.h"
#include "Core/CMemoryReader.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CWriteSeqBuffer.h"
#include "Audio/ConverterTestSupport.h"

namespace orv::test {
namespace {

std::vector<std::string> texts(const CStringArray& a) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < a.count(); ++i)
    out.push_back(str(*a[i]));
  return out;
}

template <class A>
std::vector<double> values(const A& a) {
  return std::vector<double>(a.begin(), a.end());
}

CByteArray saved(const CAudioParamInfo& info) {
  CWriteSeqBuffer out;
  EXPECT_EQ(errorLines(info.save(out)), std::vector<std::string>{});
  CByteArray bytes;
  out.getData(bytes);
  return bytes;
}

std::vector<double> group(const CAudioParamStorage& s, int32_t g) {
  const double* p = s.getGroup(g);
  return p ? std::vector<double>(p, p + int64_t(s.getElementCount(g)) * s.elementSize) : std::vector<double>{};
}

class CAudioParamInfoRecordTest : public ConverterTest {
protected:
  void SetUp() override {
    ConverterTest::SetUp();
    makeConverters();
  }
  void TearDown() override {
    if (second != nullptr) {
      CObject::setSharedRoot(root);
      second->destroy();
    }
    ConverterTest::TearDown();
  }
  // c1 real, c2 gain, c3 text, c4 real: the same paths in every tree.
  void makeConverters(int upTo = 4) {
    counter = 0;
    real = made<CAudioParamConverterReal>("audio:cvt-real", {{"decimals", "2"}});
    gain = upTo >= 2 ? made<CAudioParamConverterGain>("audio:cvt-gain", {}) : nullptr;
    text = upTo >= 3 ? made<CAudioParamConverterText>("audio:cvt-text", {}) : nullptr;
    if (upTo >= 4)
      made<CAudioParamConverterReal>("audio:cvt-real", {});
  }
  // A second shared root holding the converters c1..withConverters.
  void useSecondTree(int withConverters) {
    second = CObject::create();
    second->initRoot(nullptr);
    CObject::setSharedRoot(second);
    ASSERT_EQ(second->addChild(node, CString("core:object"), CString("paramcvt"), false), nullptr);
    makeConverters(withConverters);
  }

  // A numeric information with element size 2, states and switches.
  void fillNumeric(CAudioParamInfo& info) {
    info.setFormat({2, CAudioParamFormat::kFloat, true, false});
    info.isGlobal = true;
    info.isPersistent = true;
    info.visualName = "Feedback gain";
    info.fullName = "audio.modMain.fb";
    info.registryName = "plugin.reg";
    info.converterNames.add("shared::paramcvt.c1");
    info.converterNames.add("shared::paramcvt.c2");
    ASSERT_EQ(errorLines(info.parseConverterNames()), std::vector<std::string>{});
    ASSERT_EQ(errorLines(info.parseMinMaxValues(" -5  0 ", "5 6")), std::vector<std::string>{});
    info.stateNames.add("Alpha");
    info.stateShortNames.add("A");
    info.switchValues.add(0.0);
    info.switchNames.add("Off");
    ASSERT_EQ(errorLines(CAudioParamDefValues::parseDefValues(info.defaultStorage, "1 2,3 4;-1 0.5,2 0.25", info)),
              std::vector<std::string>{});
  }

  CObject* second = nullptr;
  CAudioParamConverterReal* real = nullptr;
  CAudioParamConverterGain* gain = nullptr;
  CAudioParamConverterText* text = nullptr;
};

TEST_F(CAudioParamInfoRecordTest, RoundTripIntoSecondTree) {
  CAudioParamInfo info;
  fillNumeric(info);
  EXPECT_DOUBLE_EQ(info.minValues[1], 1.0); // 0 dB
  EXPECT_NEAR(info.maxValues[1], 1.99526, 1e-5);
  const CByteArray record = saved(info);

  useSecondTree(4);
  CAudioParamInfo back;
  back.stateNames.add("old");
  CMemoryReader in(record.data(), record.length());
  ASSERT_EQ(errorLines(back.load(in)), std::vector<std::string>{});
  EXPECT_EQ(back.getFormat().elementSize, 2);
  EXPECT_TRUE(back.isSingleGroup && back.isGlobal && back.isPersistent);
  EXPECT_FALSE(back.isStorable || back.isSingleElement);
  EXPECT_EQ(str(back.visualName), "Feedback gain");
  EXPECT_EQ(str(back.fullName), "audio.modMain.fb");
  EXPECT_EQ(str(back.registryName), "plugin.reg");
  EXPECT_EQ(texts(back.converterNames), texts(info.converterNames));
  ASSERT_EQ(back.converters.count(), 2);
  EXPECT_EQ(back.converters[0], real); // resolved in the second tree
  EXPECT_EQ(back.converters[1], gain);
  EXPECT_EQ(values(back.minValues), values(info.minValues));
  EXPECT_EQ(values(back.maxValues), values(info.maxValues));
  EXPECT_EQ(texts(back.stateNames), std::vector<std::string>{"Alpha"});
  EXPECT_EQ(texts(back.stateShortNames), std::vector<std::string>{"A"});
  EXPECT_EQ(values(back.switchValues), std::vector<double>{0.0});
  EXPECT_EQ(texts(back.switchNames), std::vector<std::string>{"Off"});
  ASSERT_EQ(back.defaultStorage.getGroupCount(), 2);
  // Component 1 is read in dB.
  EXPECT_EQ(group(info.defaultStorage, 0)[2], 3.0);
  EXPECT_NEAR(group(info.defaultStorage, 0)[3], 1.58489, 1e-5);
  EXPECT_EQ(group(back.defaultStorage, 0), group(info.defaultStorage, 0));
  EXPECT_EQ(group(back.defaultStorage, 1), group(info.defaultStorage, 1));
  EXPECT_EQ(values(back.defaultStorage.defaultsRow), group(info.defaultStorage, 0));
  int64_t position = -1;
  EXPECT_EQ(in.getPosition(&position), nullptr);
  EXPECT_EQ(position, record.length());
  const CByteArray again = saved(back);
  EXPECT_TRUE(again.length() == record.length() && std::memcmp(again.data(), record.data(), size_t(record.length())) == 0);
}

TEST_F(CAudioParamInfoRecordTest, StringRoundTripAndElementText) {
  CAudioParamInfo info;
  info.setFormat({1, CAudioParamFormat::kString, false, false});
  info.converterNames.add("shared::paramcvt.c3");
  ASSERT_EQ(errorLines(info.parseConverterNames()), std::vector<std::string>{});
  ASSERT_EQ(errorLines(info.parseMinMaxValues("", "")), std::vector<std::string>{});
  EXPECT_EQ(values(info.minValues), std::vector<double>{0.0});
  EXPECT_EQ(values(info.maxValues), std::vector<double>{8388608.0});
  ASSERT_EQ(errorLines(CAudioParamDefValues::parseDefValues(
                info.defaultStorage, "L,R,IN3,IN4,IN5,IN6,IN7,IN8,IN9,IN10,IN11,IN12,IN13,IN14,IN15,IN16", info)),
            std::vector<std::string>{});
  ASSERT_EQ(info.defaultStorage.getGroupCount(), 1);
  ASSERT_EQ(info.defaultStorage.getElementCount(0), 16);
  EXPECT_EQ(info.defaultStorage.getDefaultsCount(), 16);
  EXPECT_EQ(str(CAudioParamInfo::getElementText(&info, info.defaultStorage, 15)), "IN16");

  const CByteArray record = saved(info);
  COwnedPtr<CAudioParamInfo> owned;
  CMemoryReader in(record.data(), record.length());
  ASSERT_EQ(errorLines(CAudioParamInfo::loadOwned(owned, in)), std::vector<std::string>{});
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(str(CAudioParamInfo::getElementText(owned.get(), owned->defaultStorage, 0)), "L");
  EXPECT_EQ(str(CAudioParamInfo::getElementText(owned.get(), owned->defaultStorage, 1)), "R");

  // Values without the element fall back on their defaults row.
  CAudioParamStorage empty;
  EXPECT_EQ(str(CAudioParamInfo::getElementText(owned.get(), empty, 3)), "4");
  EXPECT_EQ(str(CAudioParamInfo::getElementText(nullptr, owned->defaultStorage, 0)), "1");
}

TEST_F(CAudioParamInfoRecordTest, LoadErrorsLeaveTheTargetUnchanged) {
  CAudioParamInfo info;
  fillNumeric(info);
  const CByteArray good = saved(info);
  auto patched = [&](int32_t at, int32_t value) {
    std::vector<uint8_t> b(good.data(), good.data() + good.length());
    std::memcpy(b.data() + at, &value, 4);
    return b;
  };
  // Offset of the element size: version, three flags, three strings.
  const int32_t esizeAt = 16 + 4 + 13 + 4 + 16 + 4 + 10;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"version 2", patched(0, 2), "Unsupported data set version 2."},
      {"huge element size", patched(esizeAt, 0x7fffffff), "Invalid component count 2147483647"},
      {"wrong storage format", patched(esizeAt + 4, 1), ""},
      {"truncated", std::vector<uint8_t>(good.data(), good.data() + good.length() - 3), ""},
      {"empty", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAudioParamInfo target;
    target.visualName = "keep";
    target.stateNames.add("s");
    target.stateShortNames.add("s");
    CMemoryReader in(c.bytes.data(), int32_t(c.bytes.size()));
    const std::vector<std::string> lines = errorLines(target.load(in));
    ASSERT_FALSE(lines.empty());
    if (!c.message.empty()) {
      EXPECT_EQ(lines[0].substr(0, c.message.size()), c.message);
    }
    EXPECT_EQ(str(target.visualName), "keep");
    EXPECT_EQ(texts(target.stateNames), std::vector<std::string>{"s"});
    EXPECT_EQ(target.converters.count(), 0);

    COwnedPtr<CAudioParamInfo> owned = makeOwned<CAudioParamInfo>();
    CMemoryReader again(c.bytes.data(), int32_t(c.bytes.size()));
    EXPECT_FALSE(errorLines(CAudioParamInfo::loadOwned(owned, again)).empty());
    EXPECT_EQ(owned, nullptr);
  }
}

TEST_F(CAudioParamInfoRecordTest, MissingConverterInReceivingTree) {
  CAudioParamInfo info;
  fillNumeric(info);
  const CByteArray record = saved(info);
  useSecondTree(1);
  CAudioParamInfo back;
  CMemoryReader in(record.data(), record.length());
  const std::vector<std::string> lines = errorLines(back.load(in));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Audio parameter converter 'shared::paramcvt.c2' not found.");
}

TEST_F(CAudioParamInfoRecordTest, ConverterAndRangeErrors) {
  struct Case {
    std::vector<const char*> names;
    const char* minText;
    const char* maxText;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{""}, "0", "1", "Audio parameter converter '' not found."},
      {{"shared::paramcvt.nope"}, "0", "1", "Audio parameter converter 'shared::paramcvt.nope' not found."},
      {{"shared::paramcvt"}, "0", "1", "Audio parameter converter 'shared::paramcvt' not found."},
      {{}, "0", "1", "Not enough converters defined 0 (should be 1)."},
      {{"shared::paramcvt.c1"}, "", "1", "Not enough minimum values defined 0 (should be 1)."},
      {{"shared::paramcvt.c1"}, "0", "  ", "Not enough maximum values defined 0 (should be 1)."},
      {{"shared::paramcvt.c1"}, "5", "5", "Zero default min-max values difference detected in element 0."},
      {{"shared::paramcvt.c1"}, "1 2", "3", ""},
      {{"shared::paramcvt.c1"}, "9", "-2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minText);
    CAudioParamInfo info;
    for (const char* n : c.names)
      info.converterNames.add(n);
    std::vector<std::string> lines = errorLines(info.parseConverterNames());
    if (lines.empty())
      lines = errorLines(info.parseMinMaxValues(c.minText, c.maxText));
    if (c.message.empty()) {
      EXPECT_EQ(lines, std::vector<std::string>{});
      continue;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.message);
    EXPECT_EQ(lines.back().rfind("Sources/Audio/CAudioParamInfo(", 0), 0u);
  }
  CAudioParamInfo info;
  info.converterNames.add("shared::paramcvt.c1");
  ASSERT_EQ(info.parseConverterNames(), nullptr);
  ASSERT_EQ(info.parseMinMaxValues("1 2", "-3"), nullptr);
  EXPECT_EQ(values(info.minValues), std::vector<double>{1.0});
  EXPECT_EQ(values(info.maxValues), std::vector<double>{-3.0});
}

TEST_F(CAudioParamInfoRecordTest, DefValues) {
  struct Case {
    int32_t elementSize;
    int32_t dataType;
    const char* text;
    std::string message;
    std::vector<std::vector<double>> groups;
  };
  const std::vector<Case> cases = {
      {1, 0, "-100;100", "", {{-100}, {100}}},
      {1, 0, "1,2,0,0,0,0,0,0", "", {{1, 2, 0, 0, 0, 0, 0, 0}}},
      {2, 0, "1 2,3 4", "", {{1, 2, 3, 4}}},
      {1, 0, "1,2.5e1;-0.75", "", {{1, 25}, {-0.75}}},
      {2, 0, "1 2,3", "Not enough default elements at pos 5.", {}},
      {2, 0, "1 2 3", "Default values parsing error.", {}},
      {1, 0, "1, 2", "Default values parsing error.", {}},
      {1, 0, "1 dB", "Default values parsing error.", {}},
      {1, 0, "", "Default values parsing error.", {}},
      {1, 0, "1,", "Default values parsing error.", {}},
      {1, 1, "a b,c", "", {{1, 2}}},
      {1, 2, "x,y;z", "", {{1, 2}, {3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CAudioParamInfo info;
    info.setFormat({c.elementSize, c.dataType, false, false});
    for (int32_t i = 0; i < c.elementSize; ++i)
      info.converterNames.add(c.dataType == 0 ? "shared::paramcvt.c4" : "shared::paramcvt.c3");
    ASSERT_EQ(info.parseConverterNames(), nullptr);
    ASSERT_EQ(info.parseMinMaxValues("-1000 -1000", "1000 1000"), nullptr);
    CAudioParamStorage& s = info.defaultStorage;
    const std::vector<std::string> lines = errorLines(CAudioParamDefValues::parseDefValues(s, c.text, info));
    EXPECT_TRUE(s.hasFormat);
    if (!c.message.empty()) {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], c.message);
      EXPECT_EQ(lines.back().rfind("Sources/Audio/CAudioParamStorage(", 0), 0u);
      continue;
    }
    ASSERT_EQ(lines, std::vector<std::string>{});
    ASSERT_EQ(s.getGroupCount(), int32_t(c.groups.size()));
    for (int32_t g = 0; g < s.getGroupCount(); ++g)
      EXPECT_EQ(group(s, g), c.groups[size_t(g)]);
    EXPECT_EQ(values(s.defaultsRow), c.groups[0]);
  }
  // String tokens keep their blanks; raw items are empty.
  CAudioParamInfo info;
  info.setFormat({1, CAudioParamFormat::kString, false, false});
  ASSERT_EQ(CAudioParamDefValues::parseDefValues(info.defaultStorage, "a b,c", info), nullptr);
  EXPECT_EQ(str(info.defaultStorage.items.getString(1)), "a b");
  EXPECT_EQ(str(info.defaultStorage.items.getString(2)), "c");
}

TEST_F(CAudioParamInfoRecordTest, StateNames) {
  struct Case {
    const char* text;
    std::vector<std::string> longNames, shortNames;
  };
  const std::vector<Case> cases = {
      {"", {}, {}},
      {"Off;On", {"Off", "On"}, {"Off", "On"}},
      {" Stereo Wide |SW;;Ping-Pong Echo", {"Stereo Wide", "Ping-Pong Echo"}, {"SW", "Ping-Po"}},
      {"A| Longshortname |x;||", {"A", "||"}, {"Longsho", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CAudioParamInfo info;
    info.stateNames.add("old");
    info.stateShortNames.add("old");
    ASSERT_EQ(errorLines(info.parseStateNames("audio.def", c.text)), std::vector<std::string>{});
    EXPECT_EQ(texts(info.stateNames), c.longNames);
    EXPECT_EQ(texts(info.stateShortNames), c.shortNames);
  }
}

TEST_F(CAudioParamInfoRecordTest, NumbersIgnoreTheLocale) {
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
    GTEST_SKIP() << "locale de_DE.UTF-8 not available";
  CAudioParamInfo info;
  info.converterNames.add("shared::paramcvt.c4");
  ASSERT_EQ(info.parseConverterNames(), nullptr);
  CError* err = info.parseMinMaxValues("-1.5", "2,5");
  CError* defErr = CAudioParamDefValues::parseDefValues(info.defaultStorage, "0.25;1.5e-1", info);
  std::setlocale(LC_ALL, "C");
  ASSERT_EQ(errorLines(err), std::vector<std::string>{});
  ASSERT_EQ(errorLines(defErr), std::vector<std::string>{});
  EXPECT_EQ(values(info.minValues), std::vector<double>{-1.5});
  EXPECT_EQ(values(info.maxValues), std::vector<double>{2.5});
  EXPECT_EQ(group(info.defaultStorage, 0), std::vector<double>{0.25});
  EXPECT_EQ(group(info.defaultStorage, 1), std::vector<double>{0.15});
}

} // namespace
} // namespace orv::test

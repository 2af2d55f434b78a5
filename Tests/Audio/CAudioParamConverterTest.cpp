#include "Audio/Converters/CAudioParamConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Audio/CAudioParamInfo.h"
#include "Audio/ConverterTestSupport.h"
#include "Audio/Converters/CAudioParamConverterGain.h"
#include "Audio/Converters/CAudioParamConverterLog.h"
#include "Audio/Converters/CAudioParamConverterPercent.h"
#include "Audio/Converters/CAudioParamConverterReal.h"
#include "Audio/Converters/CAudioParamConverterRound.h"

namespace orv {
namespace {

using test::Attrs;
using test::errorLines;
using test::setRange;
using test::str;

const double K = CAudioParamConverterGain::kDecibelFactor;

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

const Attrs kGainAttrs{{"scale-power", "1.0"}, {"scale-threshold", "-1.0"}, {"decimals", "1"}, {"label", "dB"}};

// The abstract log and round mappings, made concrete for the tests.
class CTestLog : public CAudioParamConverterLog {
public:
  static CObject* create() { return new CTestLog(); }
  double parseText(const CAudioParamRangeInfo&, int32_t, const CString&, bool*) const override { return 0; }
  double parseNumber(const CAudioParamRangeInfo&, int32_t, const CString&, bool*) const override { return 0; }
  CString formatValue(const CAudioParamRangeInfo&, int32_t, const CAudioParamData*, int32_t, double) const override {
    return CString();
  }
};
class CTestRound : public CAudioParamConverterRound {
public:
  double parseText(const CAudioParamRangeInfo&, int32_t, const CString&, bool*) const override { return 0; }
  double parseNumber(const CAudioParamRangeInfo&, int32_t, const CString&, bool*) const override { return 0; }
  CString formatValue(const CAudioParamRangeInfo&, int32_t, const CAudioParamData*, int32_t, double) const override {
    return CString();
  }
};

class ConverterCases {
public:
  // Gain on -48 to -1 dB.
  static void gain(CAudioParamConverter* c) {
    ASSERT_NE(c, nullptr);
    CAudioParamInfo info;
    setRange(info, dbToGain(-48), dbToGain(-1));
    EXPECT_NEAR(c->toDisplay(info, 0, 0.5), -24.5, 1e-9);
    EXPECT_NEAR(c->toNormalized(info, 0, dbToGain(-12)), 36.0 / 47.0, 1e-12);
    EXPECT_NEAR(c->fromDisplay(info, 0, -12), 36.0 / 47.0, 1e-12);
    EXPECT_NEAR(c->fromDisplay(info, 0, 0), 1.0, 1e-12);
    EXPECT_NEAR(c->toValue(info, 0, 0), dbToGain(-48), 1e-15);

    test::expectTextParses(c, info,
                           {
                               {"-6", std::exp(-6 / K), true},
                               {"-6,0", std::exp(-6 / K), true},
                               {"-6dB", dbToGain(-48), false},
                               {"-6 dB", dbToGain(-48), false},
                               {"-100", dbToGain(-48), true},
                               {"0", dbToGain(-1), true},
                               {"", dbToGain(-48), false},
                           },
                           test::CCompare::near, 1e-12);
    EXPECT_NEAR(std::exp(-6 / K), 0.501187, 1e-6);
    bool ok = true;
    EXPECT_EQ(c->parseNumber(info, 0, CString("abc"), &ok), 1.0);
    EXPECT_FALSE(ok);
    EXPECT_NEAR(c->parseNumber(info, 0, CString("-100"), &ok), 1e-5, 1e-15);
    EXPECT_TRUE(ok);

    struct FormatCase {
      double value;
      int32_t style;
      const char* text;
    };
    const std::vector<FormatCase> formats = {
        {0.5, 0, "-6.0"},   {0.5, 1, "-6.0"}, {0.5, 2, "-6.0"},   {0.5, 3, "-6.02"}, {0.5, 7, "-6.0"},
        {1.0, 0, "0.0"},    {1.0, 1, "0"},    {1.0, 3, "0.00"},   {0.25, 0, "-12.0"}, {0.25, 1, "-12"},
        {0.25, 3, "-12.04"}, {1.0005, 1, "0"}, {dbToGain(-9.96), 1, "-10"}, {dbToGain(-9.94), 1, "-9.9"},
        {2.0, 0, "6.0"},    {0.0, 0, "-inf"}, {-1.0, 1, "-inf"},
    };
    for (const FormatCase& f : formats) {
      SCOPED_TRACE(testing::Message() << f.value << " style " << f.style);
      EXPECT_EQ(str(c->formatValue(info, 0, nullptr, f.style, f.value)), f.text);
    }
  }

  static void real(CAudioParamConverter* c) {
    ASSERT_NE(c, nullptr);
    CAudioParamInfo info;
    setRange(info, -10, 200);
    test::expectFormats(c, info,
                        {{140, "140.00", "140"},
                         {0.1, "0.10", "0.1"},
                         {0, "0.00", "0.0"},
                         {-0.5, "-0.50", "-0.5"},
                         {9.94, "9.94", "9.9"},
                         {9.96, "9.96", "10"},
                         {-12.345, "-12.35", "-12"}},
                        3);
    test::expectParses(c, info,
                       {{"12.5", 12.5, 12.5, true}, {"12,5", 12.5, 12.5, true}, {".5", 0.5, 0.5, true},
                        {"5.", -10, 0, false},      {"1e", -10, 0, false},      {"1e2", 100, 100, true},
                        {"300", 200, 300, true},    {" 3", -10, 0, false},      {"x", -10, 0, false}});
    EXPECT_DOUBLE_EQ(c->toValue(info, 0, 0.5), 95);
    EXPECT_DOUBLE_EQ(c->toNormalized(info, 0, 95), 0.5);
    EXPECT_DOUBLE_EQ(c->toDisplay(info, 0, 1), 200);
    EXPECT_DOUBLE_EQ(c->fromDisplay(info, 0, 500), 1);
  }

  // Percent on 0 to 300 %.
  static void percent(CAudioParamConverter* c) {
    ASSERT_NE(c, nullptr);
    CAudioParamInfo info;
    setRange(info, 0, 3);
    test::expectFormats(c, info,
                        {{1.0, "100.0", "100"}, {-0.375, "-37.5", "-38"}, {0.0, "0.0", "0"}, {0.12345, "12.3", "12"}},
                        2);
    test::expectParses(c, info,
                       {{"37.5", 0.375, 0.375, true}, {"1,5", 0.015, 0.015, true}, {"abc", 0, 0, false},
                        {"400", 3, 4, true},          {"-5", 0, -0.05, true},      {"50%", 0, 0, false}});
    EXPECT_DOUBLE_EQ(c->toDisplay(info, 0, 0.5), 150);
    EXPECT_DOUBLE_EQ(c->fromDisplay(info, 0, 150), 0.5);
    EXPECT_DOUBLE_EQ(c->fromDisplay(info, 0, 1000), 1);

    // The first switch value has a name of its own.
    info.switchValues.add(2.0);
    info.switchNames.add("Max");
    EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 0, 2.005)), "Max");
    EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 1, 2.02)), "202");
    bool ok = false;
    EXPECT_DOUBLE_EQ(c->parseText(info, 0, CString("Max"), &ok), 2.0);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(c->parseText(info, 0, CString("max"), &ok), 0.0);
    EXPECT_FALSE(ok);
    ok = false;
    EXPECT_DOUBLE_EQ(c->parseNumber(info, 0, CString("Max"), &ok), 2.0);
    EXPECT_TRUE(ok);
  }
};

using CAudioParamConverterTest = test::ConverterTest;
using CAudioParamConverterLocaleTest = test::ConverterLocaleTest;

TEST_F(CAudioParamConverterTest, Gain) {
  auto* c = made<CAudioParamConverterGain>("audio:cvt-gain", kGainAttrs);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(str(c->getLabel()), "dB");
  EXPECT_FALSE(c->getIsDiscrete());
  EXPECT_EQ(c->getDecimals(), 1);
  ConverterCases::gain(c);
}

TEST_F(CAudioParamConverterTest, GainDecimals) {
  auto* c0 = made<CAudioParamConverterGain>("audio:cvt-gain", {});
  auto* c10 = made<CAudioParamConverterGain>("audio:cvt-gain", {{"decimals", "10"}});
  ASSERT_NE(c0, nullptr);
  ASSERT_NE(c10, nullptr);
  CAudioParamInfo info;
  setRange(info, dbToGain(-48), 1.0);
  EXPECT_EQ(str(c0->formatValue(info, 0, nullptr, 0, 0.5)), "-6");
  EXPECT_EQ(str(c10->formatValue(info, 0, nullptr, 0, 0.5)), "-6.0205999133");
}

TEST_F(CAudioParamConverterTest, Real) {
  auto* c = made<CAudioParamConverterReal>("audio:cvt-real", {{"decimals", "2"}});
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getDecimals(), 2);
  ConverterCases::real(c);
  auto* c0 = made<CAudioParamConverterReal>("audio:cvt-real", {{"is-discrete", "true"}});
  ASSERT_NE(c0, nullptr);
  EXPECT_TRUE(c0->getIsDiscrete());
  CAudioParamInfo info;
  EXPECT_EQ(str(c0->formatValue(info, 0, nullptr, 0, 2.5)), "3");
  EXPECT_EQ(str(c0->formatValue(info, 0, nullptr, 0, -2.5)), "-3");
}

TEST_F(CAudioParamConverterTest, Percent) {
  ConverterCases::percent(made<CAudioParamConverterPercent>("audio:cvt-percent", {{"label", "%"}}));
}

TEST_F(CAudioParamConverterTest, ReversedRange) {
  auto* c = made<CAudioParamConverterReal>("audio:cvt-real", {});
  ASSERT_NE(c, nullptr);
  CAudioParamInfo info;
  setRange(info, 10, -10);
  EXPECT_DOUBLE_EQ(c->toValue(info, 0, 0), 10);
  EXPECT_DOUBLE_EQ(c->toValue(info, 0, 1), -10);
  bool ok = false;
  EXPECT_DOUBLE_EQ(c->parseText(info, 0, CString("20"), &ok), 10);
  EXPECT_DOUBLE_EQ(c->parseText(info, 0, CString("-20"), &ok), -10);
  EXPECT_DOUBLE_EQ(c->parseText(info, 0, CString("5"), &ok), 5);
  EXPECT_DOUBLE_EQ(c->fromDisplay(info, 0, 30), 0);
  EXPECT_DOUBLE_EQ(c->fromDisplay(info, 0, -30), 1);
  EXPECT_DOUBLE_EQ(c->fromDisplay(info, 0, NAN), 0);
}

TEST_F(CAudioParamConverterTest, RoundMapping) {
  CTestRound c;
  struct Case {
    double lo, hi, x, value;
  };
  for (const Case& k : std::vector<Case>{{0, 4, 0.625, 3}, {0, 4, 0.375, 2}, {-4, 0, 0.375, -3}, {0, 4, 0.1, 0},
                                          {0, 4, 1, 4}, {4, 0, 0.375, 3}, {0, 4, NAN, 0}}) {
    SCOPED_TRACE(testing::Message() << k.lo << ".." << k.hi << " at " << k.x);
    CAudioParamInfo info;
    setRange(info, k.lo, k.hi);
    EXPECT_EQ(c.toValue(info, 0, k.x), k.value);
  }
  CAudioParamInfo info;
  setRange(info, 0, 4);
  EXPECT_DOUBLE_EQ(c.toNormalized(info, 0, 3), 0.75);
}

TEST_F(CAudioParamConverterTest, LogMapping) {
  CAudioParamConverter* c = nullptr;
  ASSERT_EQ(CObject::registerCreator(CString("test:log"), &CTestLog::create, CObject::newClassInfo()), nullptr);
  struct Case {
    const char* power;
    const char* threshold;
    double lo, hi, x, value;
  };
  const std::vector<Case> cases = {
      {"1", "0.5", 0.1, 10, 0.5, 1.0},
      {"1", "0.5", 0.1, 10, 0.25, std::pow(10, -0.5)},
      {"1", "0.5", 0.1, 10, 0.75, std::pow(10, 0.5)},
      {"1", "0.5", 0.1, 10, 0, 0.1},
      {"1", "0.5", 0.1, 10, 1, 10},
      {"1.0", "-1.0", 32, 8000, 0.5, std::sqrt(32.0 * 8000.0)},
      {nullptr, nullptr, 32, 8000, 0.25, 127.2418},
      {"2", "-1", 1, 100, 0.25, 10},
      {"2", "0.5", 0.01, 100, 0.125, 0.1},
      {"0.5", "0", 1, 100, 0.5, 1.0 * std::pow(100, 0.25)},
      {"junk", "junk", 1, 100, 0.5, 10},
      {"1", "-1", -100, -1, 0.5, -10},
      {"1", "-1", 8000, 32, 0.5, std::sqrt(32.0 * 8000.0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (k.power ? k.power : "-") << "/" << (k.threshold ? k.threshold : "-") << " "
                                    << k.lo << ".." << k.hi << " at " << k.x);
    Attrs attrs;
    if (k.power)
      attrs.push_back({"scale-power", k.power});
    if (k.threshold)
      attrs.push_back({"scale-threshold", k.threshold});
    ASSERT_EQ(errorLines(make("test:log", attrs, &c)), std::vector<std::string>{});
    CAudioParamInfo info;
    setRange(info, k.lo, k.hi);
    const double v = c->toValue(info, 0, k.x);
    EXPECT_NEAR(v, k.value, 1e-4 * std::fabs(k.value));
    EXPECT_NEAR(c->toNormalized(info, 0, v), k.x, 1e-12);
  }
  // Out-of-domain values never take the logarithm of zero or less.
  ASSERT_EQ(errorLines(make("test:log", {}, &c)), std::vector<std::string>{});
  CAudioParamInfo info;
  setRange(info, 32, 8000);
  EXPECT_NEAR(c->toNormalized(info, 0, 1000), 0.6234, 1e-4);
  EXPECT_EQ(c->toNormalized(info, 0, 0), 0);
  EXPECT_EQ(c->toNormalized(info, 0, -5), 0);
  EXPECT_EQ(c->toNormalized(info, 0, NAN), 0);
  setRange(info, 0, 10);
  EXPECT_DOUBLE_EQ(c->toValue(info, 0, 0.5), 5);
  EXPECT_DOUBLE_EQ(c->toNormalized(info, 0, 5), 0.5);
}

TEST_F(CAudioParamConverterTest, InitErrors) {
  ASSERT_EQ(CObject::registerCreator(CString("test:log"), &CTestLog::create, CObject::newClassInfo()), nullptr);
  struct Case {
    const char* tag;
    Attrs attrs;
    std::string message, location;
  };
  const std::string logAt = "Sources/Audio/CAudioParamConverter( ";
  const std::string gainAt = "Sources/Audio/Converters/CAudioParamConverterGain( ";
  const std::string realAt = "Sources/Audio/Converters/CAudioParamConverterReal( ";
  const std::vector<Case> cases = {
      {"audio:cvt-gain", {{"scale-power", "0"}}, "Invalid 'scale-power' attribute value 0 specified.", logAt},
      {"audio:cvt-gain", {{"scale-power", "-1.0"}, {"scale-threshold", "2"}},
       "Invalid 'scale-power' attribute value -1.0 specified.", logAt},
      {"test:log", {{"scale-threshold", "1.5"}}, "Invalid 'scale-threshold' attribute value 1.5 specified.", logAt},
      {"audio:cvt-gain", {{"scale-threshold", "1.5"}}, "Invalid 'scale-threshold' attribute value 1.5 specified.",
       logAt},
      {"audio:cvt-gain", {{"scale-threshold", "1"}}, "Invalid 'scale-threshold' attribute value 1 specified.", logAt},
      {"audio:cvt-gain", {{"decimals", "11"}}, "Invalid 'decimals' attribute value 11 specified.", gainAt},
      {"audio:cvt-gain", {{"decimals", "-1"}}, "Invalid 'decimals' attribute value -1 specified.", gainAt},
      {"audio:cvt-real", {{"decimals", "-1"}}, "Invalid decimals -1 specified.", realAt},
      {"audio:cvt-real", {{"decimals", "11"}}, "Invalid decimals 11 specified.", realAt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    CAudioParamConverter* c = nullptr;
    const std::vector<std::string> lines = errorLines(make(k.tag, k.attrs, &c));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], k.message);
    EXPECT_EQ(lines[1].rfind(k.location, 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" // paramcvt.c"), std::string::npos) << lines[1];
  }
  // Accepted at the edges.
  for (const Attrs& attrs : std::vector<Attrs>{{{"decimals", "10"}}, {{"decimals", "0"}},
                                               {{"scale-threshold", "0.999"}, {"scale-power", "0.01"}}}) {
    CAudioParamConverter* c = nullptr;
    EXPECT_EQ(errorLines(make("audio:cvt-gain", attrs, &c)), std::vector<std::string>{});
  }
  CAudioParamConverter* c = nullptr;
  EXPECT_EQ(errorLines(make("audio:cvt-real", {{"decimals", "10"}}, &c)), std::vector<std::string>{});
}

TEST_F(CAudioParamConverterLocaleTest, SameResultsWithDecimalComma) {
  ConverterCases::gain(made<CAudioParamConverterGain>("audio:cvt-gain", kGainAttrs));
  ConverterCases::real(made<CAudioParamConverterReal>("audio:cvt-real", {{"decimals", "2"}}));
  ConverterCases::percent(made<CAudioParamConverterPercent>("audio:cvt-percent", {}));
  CAudioParamConverter* c = nullptr;
  const std::vector<std::string> lines = errorLines(make("audio:cvt-gain", {{"scale-threshold", "1,5"}}, &c));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Invalid 'scale-threshold' attribute value 1,5 specified.");
}

} // namespace
} // namespace orv

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/ConverterTestSupport.h"
#include "Audio/Converters/CAudioParamConverterEnum.h"
#include "Audio/Converters/CAudioParamConverterFreq.h"
#include "Audio/Converters/CAudioParamConverterText.h"
#include "Audio/Converters/CAudioParamConverterTime.h"
#include "Core/CByteArray.h"

namespace orv {
namespace {

using test::Attrs;
using test::errorLines;
using test::setRange;
using test::str;

class KindCases {
public:
  static void time(CAudioParamConverter* plain, CAudioParamConverter* precise, CAudioParamConverter* exact) {
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(precise, nullptr);
    ASSERT_NE(exact, nullptr);
    CAudioParamInfo info;
    setRange(info, 0, 9.99999);
    struct FormatCase {
      double value;
      const char* standard;
      const char* compact;
      const char* precise;
      const char* exact;
    };
    const std::vector<FormatCase> formats = {
        {0.25, "250", "250", "250.0", "250.00"},       {0.05, "50.0", "50", "50.00", "50.00"},
        {0.005, "5.00", "5.0", "5.000", "5.00"},       {1.5, "1500", "1.5*", "1500.0", "1500.00"},
        {12, "12000", "12*", "12000.0", "12000.00"},   {0.00004, "0.04", "0", "0.040", "0.04"},
        {0.0, "0.00", "0", "0.000", "0.00"},           {9.99999, "10000", "10*", "10000.0", "9999.99"},
    };
    for (const FormatCase& f : formats) {
      SCOPED_TRACE(f.value);
      for (int32_t style : {0, 2, 3, 9}) {
        EXPECT_EQ(str(plain->formatValue(info, 0, nullptr, style, f.value)), f.standard);
        EXPECT_EQ(str(precise->formatValue(info, 0, nullptr, style, f.value)), f.precise);
        EXPECT_EQ(str(exact->formatValue(info, 0, nullptr, style, f.value)), f.exact);
      }
      EXPECT_EQ(str(plain->formatValue(info, 0, nullptr, 1, f.value)), f.compact);
      EXPECT_EQ(str(precise->formatValue(info, 0, nullptr, 1, f.value)), f.compact);
      EXPECT_EQ(str(exact->formatValue(info, 0, nullptr, 1, f.value)), f.compact);
    }
    // Square law unless exact.
    EXPECT_NEAR(plain->toValue(info, 0, 0.5), 2.4999975, 1e-12);
    EXPECT_NEAR(plain->toNormalized(info, 0, 2.4999975), 0.5, 1e-12);
    EXPECT_NEAR(plain->toDisplay(info, 0, 1), 9999.99, 1e-9);
    EXPECT_NEAR(plain->fromDisplay(info, 0, 2499.9975), 0.5, 1e-12);
    EXPECT_NEAR(plain->fromDisplay(info, 0, 20000), 1.0, 1e-12);
    EXPECT_NEAR(exact->toValue(info, 0, 0.5), 4.999995, 1e-12);
    EXPECT_NEAR(exact->toNormalized(info, 0, 4.999995), 0.5, 1e-12);

    test::expectParses(plain, info,
                       {{"250", 0.25, 0.25, true},
                        {"250ms", 0, 0, false},
                        {"2,5", 0.0025, 0.0025, true},
                        {"20000", 9.99999, 20, true},
                        {"", 0, 0, false}},
                       test::CCompare::near, 1e-15);
  }

  static void freq(CAudioParamConverter* c) {
    ASSERT_NE(c, nullptr);
    CAudioParamInfo info;
    setRange(info, 32, 8000);
    struct FormatCase {
      double value;
      const char* standard;
      const char* compact;
      const char* precise;
    };
    const std::vector<FormatCase> formats = {
        {1000, "1.00k", "1.0k", "1000.00"}, {440, "440", "440", "440.00"},   {32, "32.0", "32", "32.00"},
        {99.94, "99.9", "100", "99.94"},    {99.96, "100", "100", "99.96"},  {9994, "9.99k", "10.0k", "9994.00"},
        {9996, "10.0k", "10.0k", "9996.00"}, {12000, "12.0k", "12k", "12000.00"}, {999.94, "1.00k", "1000", "999.94"},
        {9.94, "9.9", "9.9", "9.94"},
    };
    for (const FormatCase& f : formats) {
      SCOPED_TRACE(f.value);
      EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 0, f.value)), f.standard);
      EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 2, f.value)), f.standard);
      EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 1, f.value)), f.compact);
      EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 3, f.value)), f.precise);
    }
    struct MapCase {
      double x, value;
    };
    for (const MapCase& m : std::vector<MapCase>{{0, 32}, {0.5, 505.96}, {0.25, 127.24}, {1, 8000}}) {
      SCOPED_TRACE(m.x);
      EXPECT_NEAR(c->toValue(info, 0, m.x), m.value, 0.005);
      EXPECT_NEAR(c->toDisplay(info, 0, m.x), m.value, 0.005);
      EXPECT_NEAR(c->toNormalized(info, 0, c->toValue(info, 0, m.x)), m.x, 1e-12);
    }
    EXPECT_NEAR(c->toNormalized(info, 0, 1000), 0.6234, 5e-5);
    EXPECT_NEAR(c->fromDisplay(info, 0, 1000), 0.6234, 5e-5);
    EXPECT_EQ(c->fromDisplay(info, 0, 10), 0.0);

    test::expectParses(c, info,
                       {{"2.5k", 2500, 2500, true}, {"2.5K", 2500, 2500, true}, {"2,5k", 2500, 2500, true},
                        {"2500", 2500, 2500, true}, {"2.5 kHz", 32, 0, false},  {"k", 32, 0, false},
                        {"2.5 k", 32, 0, false},    {"20k", 8000, 20000, true}, {"10", 32, 10, true},
                        {"", 32, 0, false}});
    info.switchValues.add(8000);
    info.switchNames.add("Off");
    EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 0, 8000)), "Off");
    bool ok = false;
    EXPECT_DOUBLE_EQ(c->parseText(info, 0, CString("Off"), &ok), 8000);
    EXPECT_TRUE(ok);
  }

  // The filter type's names as its definition text gives them, read by the
  // plain enumeration converter the way a user types them.
  static void filterTypeNames(CAudioParamConverter* c) {
    ASSERT_NE(c, nullptr);
    CAudioParamInfo info;
    setRange(info, 0, 4);
    ASSERT_EQ(errorLines(info.parseStateNames(CString("audio.flt-type"),
                                              CString("High-pass|Hipass;Band-pass|Bandps;Low-pass|Lopass;Notch;Peak"))),
              std::vector<std::string>{});
    // parseText and parseNumber read the names alike.
    test::expectParses(c, info,
                       {{"High-pass", 0, 0, true},  {"hipass", 0, 0, true},   {"BAND-PASS", 1, 1, true},
                        {"Bandps", 1, 1, true},     {" low-pass\t", 2, 2, true}, {"LOPASS", 2, 2, true},
                        {"Notch", 3, 3, true},      {"peak", 4, 4, true},     {"Bandpass", 0, 0, false},
                        {"Hipass-X", 0, 0, false},  {"Reserve", 0, 0, false}, {"Rsv", 0, 0, false},
                        {"3", 3, 3, true},          {"3,0", 0, 0, false},     {"3.0", 0, 0, false},
                        {"0x4", 4, 4, true},        {"", 0, 0, false}},
                       test::CCompare::exactly);
    struct FormatCase {
      double value;
      const char* standard;
      const char* shortName;
      const char* compact;
    };
    for (const FormatCase& f : std::vector<FormatCase>{{0, "High-pass", "Hipass", "Hip"}, {1, "Band-pass", "Bandps", "Ban"},
                                                        {2, "Low-pass", "Lopass", "Lop"}, {3, "Notch", "Notch", "Not"},
                                                        {4, "Peak", "Peak", "Pea"},       {3.5, "Peak", "Peak", "Pea"},
                                                        {4.5, "Reserve", "Reserve", "Rsv"}, {5, "Reserve", "Reserve", "Rsv"},
                                                        {-1, "Reserve", "Reserve", "Rsv"}}) {
      SCOPED_TRACE(f.value);
      EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 0, f.value)), f.standard);
      EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 3, f.value)), f.standard);
      EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 2, f.value)), f.shortName);
      EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 1, f.value)), f.compact);
    }
    // The normalised positions of the five states land on their names.
    const std::vector<std::string> names{"High-pass", "Band-pass", "Low-pass", "Notch", "Peak"};
    for (int i = 0; i <= 4; ++i)
      EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 0, c->toValue(info, 0, i / 4.0))), names[size_t(i)]);
  }
};

using CAudioParamConverterKindsTest = test::ConverterTest;
using CAudioParamConverterKindsLocaleTest = test::ConverterLocaleTest;

const Attrs kTime{{"scale", "0.001"}, {"label", "ms"}};
const Attrs kTimePrecise{{"scale", "0.001"}, {"is-precise", "true"}};
const Attrs kTimeExact{{"scale", "0.001"}, {"is-exact", "true"}};
const Attrs kFreq{{"scale-power", "1.0"}, {"scale-threshold", "-1.0"}, {"label", "Hz"}};

TEST_F(CAudioParamConverterKindsTest, Time) {
  KindCases::time(made<CAudioParamConverterTime>("audio:cvt-time", kTime),
                  made<CAudioParamConverterTime>("audio:cvt-time", kTimePrecise),
                  made<CAudioParamConverterTime>("audio:cvt-time", kTimeExact));
}

TEST_F(CAudioParamConverterKindsTest, TimeLog) {
  auto* c = made<CAudioParamConverterTime>("audio:cvt-time", {{"scale", "1"}, {"is-log", "true"}});
  ASSERT_NE(c, nullptr);
  CAudioParamInfo info;
  setRange(info, 0.01, 1);
  EXPECT_NEAR(c->toValue(info, 0, 0.5), 0.1, 1e-12);
  EXPECT_NEAR(c->toNormalized(info, 0, 0.1), 0.5, 1e-12);
  EXPECT_EQ(c->toNormalized(info, 0, 0), 0.0);
  EXPECT_EQ(c->toNormalized(info, 0, NAN), 0.0);
}

TEST_F(CAudioParamConverterKindsTest, TimeInitErrors) {
  struct Case {
    Attrs attrs;
    std::string message;
  };
  for (const Case& k : std::vector<Case>{{{}, "Invalid scale 0.0000 specified."},
                                         {{{"scale", "-0.001"}}, "Invalid scale -0.0010 specified."},
                                         {{{"scale", "abc"}}, "Invalid scale 0.0000 specified."}}) {
    SCOPED_TRACE(k.message);
    CAudioParamConverter* c = nullptr;
    const std::vector<std::string> lines = errorLines(make("audio:cvt-time", k.attrs, &c));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], k.message);
    EXPECT_EQ(lines[1].rfind("Sources/Audio/Converters/CAudioParamConverterTime( ", 0), 0u) << lines[1];
  }
  CAudioParamConverter* c = nullptr;
  const std::vector<std::string> lines = errorLines(make("audio:cvt-freq", {{"scale-power", "0"}}, &c));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Invalid 'scale-power' attribute value 0 specified.");
  EXPECT_EQ(lines[1].rfind("Sources/Audio/CAudioParamConverter( ", 0), 0u) << lines[1];
}

TEST_F(CAudioParamConverterKindsTest, Freq) { KindCases::freq(made<CAudioParamConverterFreq>("audio:cvt-freq", kFreq)); }

TEST_F(CAudioParamConverterKindsTest, EnumEnable) {
  auto* c = made<CAudioParamConverterEnum>("audio:cvt-enum",
                                           {{"is-discrete", "true"}, {"is-boolean", "true"}, {"state-names", "Off;On"}});
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->getIsBoolean());
  EXPECT_TRUE(c->getIsDiscrete());
  ASSERT_EQ(c->getStateShortNames().count(), 2);
  EXPECT_EQ(str(*c->getStateShortNames()[1]), "On");
  CAudioParamInfo info;
  setRange(info, 0, 1);
  test::expectTextParses(c, info,
                         {{"TRUE", 1, true}, {"1", 1, true}, {"on", 1, true}, {" ON\t", 1, true},
                          {" true ", 1, true}, {"0", 0, true}, {"false", 0, true}, {"off", 0, true},
                          {"2", 1, true}, {"maybe", 0, false}, {"", 0, false}},
                         test::CCompare::exactly);
  bool ok = true;
  EXPECT_EQ(c->parseNumber(info, 0, CString("2"), &ok), 2);
  EXPECT_TRUE(ok);
  EXPECT_EQ(c->parseNumber(info, 0, CString("maybe"), &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 0, 1)), "On");
  EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 1, 0)), "Off");
  EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 0, 2)), "Reserve");
  // The normalised position lands on whole states.
  EXPECT_EQ(c->toValue(info, 0, 0.49), 0);
  EXPECT_EQ(c->toValue(info, 0, 0.5), 1);
}

TEST_F(CAudioParamConverterKindsTest, EnumParameterNames) {
  auto* c = made<CAudioParamConverterEnum>("audio:cvt-enum", {{"is-discrete", "true"}});
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->getIsBoolean());
  CAudioParamInfo info;
  setRange(info, 0, 4);
  for (const char* n : {"High-pass", "Band-pass", "Low-pass", "Notch", "Peak"})
    info.stateNames.add(n);
  for (const char* n : {"Hipass", "Bandps", "Lopass", "Notch", "Peak"})
    info.stateShortNames.add(n);
  test::expectTextParses(c, info,
                         {{"low-pass", 2, true}, {"LOPASS", 2, true}, {"notch", 3, true},
                          {"Peak", 4, true}, {"true", 0, false}, {"Lopass-x", 0, false},
                          {"Low-passX", 0, false}, {"0x3", 3, true}, {"9", 4, true}},
                         test::CCompare::exactly);
  struct FormatCase {
    double value;
    const char* standard;
    const char* shortName;
    const char* compact;
  };
  for (const FormatCase& f : std::vector<FormatCase>{{2, "Low-pass", "Lopass", "Lop"}, {2.4, "Low-pass", "Lopass", "Lop"},
                                                      {5, "Reserve", "Reserve", "Rsv"}, {-1, "Reserve", "Reserve", "Rsv"},
                                                      {NAN, "High-pass", "Hipass", "Hip"}}) {
    SCOPED_TRACE(f.value);
    EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 0, f.value)), f.standard);
    EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 3, f.value)), f.standard);
    EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 2, f.value)), f.shortName);
    EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 1, f.value)), f.compact);
  }
  // A range starting elsewhere shifts the states.
  setRange(info, 1, 5);
  bool ok = false;
  EXPECT_EQ(c->parseText(info, 0, CString("notch"), &ok), 4);
  EXPECT_EQ(c->parseNumber(info, 0, CString("notch"), &ok), 3);
  EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 0, 1)), "High-pass");
}

TEST_F(CAudioParamConverterKindsTest, EnumOwnNames) {
  auto* c = made<CAudioParamConverterEnum>("audio:cvt-enum", {{"state-names", "Alpha|A;;Beta-Gamma-Delta;Gamma|Gammashort|x"}});
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->getStateNames().count(), 3);
  EXPECT_EQ(str(*c->getStateNames()[0]), "Alpha");
  EXPECT_EQ(str(*c->getStateShortNames()[0]), "A");
  EXPECT_EQ(str(*c->getStateShortNames()[1]), "Beta-Ga");
  EXPECT_EQ(str(*c->getStateNames()[2]), "Gamma");
  EXPECT_EQ(str(*c->getStateShortNames()[2]), "Gammash");
  CAudioParamInfo info;
  setRange(info, 0, 4);
  info.stateNames.add("X0");
  info.stateNames.add("X1");
  info.stateNames.add("X2");
  info.stateNames.add("X3");
  for (const char* n : {"x0", "x1", "x2", "x3"})
    info.stateShortNames.add(n);
  bool ok = false;
  EXPECT_EQ(c->parseText(info, 0, CString("beta-gamma-delta"), &ok), 1);
  EXPECT_EQ(c->parseText(info, 0, CString("beta-gaXYZ"), &ok), 1);
  EXPECT_EQ(c->parseText(info, 0, CString("x3"), &ok), 3);
  EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 0, 1)), "Beta-Gamma-Delta");
  EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 0, 3)), "X3");
  EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 0, 4)), "Reserve");
}

TEST_F(CAudioParamConverterKindsTest, EnumPlain) {
  auto* c = made<CAudioParamConverterEnum>("audio:cvt-enum", {{"is-discrete", "true"}});
  ASSERT_NE(c, nullptr);
  CAudioParamInfo info;
  setRange(info, -2, 100);
  for (const auto& [value, text] : std::vector<std::pair<double, const char*>>{{3.4, "3"}, {3.5, "4"}, {-0.5, "-1"}, {NAN, "0"}}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 0, value)), text);
    EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 1, value)), text);
  }
  test::expectTextParses(c, info,
                         {{"0x10", 16, true}, {"#10", 16, true}, {"$10", 16, true}, {"0X10", 16, true},
                          {"-1", -1, true}, {"3.5", -2, false}, {"abc", -2, false}, {"500", 100, true}},
                         test::CCompare::exactly);
  EXPECT_EQ(c->toValue(info, 0, 0.5), 49);
}

TEST_F(CAudioParamConverterKindsTest, Text) {
  auto* c = made<CAudioParamConverterText>("audio:cvt-text", {{"is-discrete", "true"}});
  ASSERT_NE(c, nullptr);
  CAudioParamData data;
  int32_t id = 0;
  for (int i = 0; i < 7; ++i)
    id = data.addString(CString(("item " + std::to_string(i + 1)).c_str()));
  ASSERT_EQ(id, 7);
  CByteArray bytes;
  const int32_t rawId = data.addRawCopy(bytes);
  CAudioParamInfo info;
  setRange(info, 0, 1);
  EXPECT_EQ(str(c->formatValue(info, 0, &data, 0, 7)), "item 7");
  EXPECT_EQ(str(c->formatValue(info, 0, &data, 2, 6.6)), "item 7");
  EXPECT_EQ(str(c->formatValue(info, 0, &data, 0, 99)), "");
  EXPECT_EQ(str(c->formatValue(info, 0, &data, 0, rawId)), "");
  EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 0, 7)), "");
  bool ok = false;
  EXPECT_EQ(c->parseText(info, 0, CString("anything"), &ok), 0);
  EXPECT_TRUE(ok);
  ok = false;
  EXPECT_EQ(c->parseNumber(info, 0, CString("12"), &ok), 0);
  EXPECT_TRUE(ok);
}

TEST_F(CAudioParamConverterKindsLocaleTest, SameResultsWithDecimalComma) {
  KindCases::time(made<CAudioParamConverterTime>("audio:cvt-time", kTime),
                  made<CAudioParamConverterTime>("audio:cvt-time", kTimePrecise),
                  made<CAudioParamConverterTime>("audio:cvt-time", kTimeExact));
  KindCases::freq(made<CAudioParamConverterFreq>("audio:cvt-freq", kFreq));
}

TEST_F(CAudioParamConverterKindsTest, FilterTypeNamesFromTheDefinitionText) {
  KindCases::filterTypeNames(made<CAudioParamConverterEnum>("audio:cvt-enum", {{"is-discrete", "true"}}));
}

TEST_F(CAudioParamConverterKindsLocaleTest, FilterTypeNamesWithDecimalComma) {
  KindCases::filterTypeNames(made<CAudioParamConverterEnum>("audio:cvt-enum", {{"is-discrete", "true"}}));
}

} // namespace
} // namespace orv

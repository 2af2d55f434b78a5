#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamFormat.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/ParamTestSupport.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CObject.h"
#include "Support/CDataSetBuilder.h"
#include "Support/TestCreators.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::CDataSetBuilder;
using test::errorLines;
using test::str;
using Attrs = CDataSetBuilder::Attrs;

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

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

const char* const kGain = "shared::audio.paramcvt.gain";
const char* const kPercent = "shared::audio.paramcvt.percent";
const char* const kEnum = "shared::audio.paramcvt.enum";
const char* const kEnable = "shared::audio.paramcvt.enum-enable";
const char* const kText = "shared::audio.paramcvt.text";
const char* const kReal = "shared::audio.paramcvt.real";

// A shared root holding "audio" with its converters, built by the data-set
// loader; each definition is loaded into "audio" the same way.
class CAudioParamDefTest : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    ASSERT_TRUE(test::registerTestCreators());
    root = CObject::create();
    root->initRoot(nullptr);
    CObject::setSharedRoot(root);
    CDataSetBuilder b;
    auto cvt = [&](const char* tag, const char* name, const Attrs& attrs) {
      return b.child(tag, name, b.element(attrs));
    };
    const std::string converters = b.element(
        {}, {cvt("audio:cvt-gain", "gain", {{"scale-power", "1.0"}, {"scale-threshold", "-1.0"}, {"decimals", "1"}}),
             cvt("audio:cvt-percent", "percent", {{"label", "%"}}),
             cvt("audio:cvt-enum", "enum", {{"is-discrete", "true"}}),
             cvt("audio:cvt-enum", "enum-enable",
                 {{"is-discrete", "true"}, {"is-boolean", "true"}, {"state-names", "Off;On"}}),
             cvt("audio:cvt-text", "text", {{"is-discrete", "true"}}),
             cvt("audio:cvt-real", "real", {{"decimals", "2"}})});
    const std::string bytes =
        b.finish(b.element({}, {b.child("core:object", "audio", b.element({}, {b.child("core:object", "paramcvt", converters)}))}));
    CMemoryReaderStatic reader(bytes.data(), int32_t(bytes.size()));
    ASSERT_EQ(errorLines(root->loadDataSet(reader, false)), std::vector<std::string>{});
    audio = root->findObject(CString("shared::audio"));
    ASSERT_NE(audio, nullptr);
  }
  void TearDown() override {
    CObject::setSharedRoot(nullptr);
    root->destroy();
    CCreatorRegistry::instance().clear();
  }

  // Loads one "audio:param" named name under "audio"; the load's error.
  CError* define(const std::string& name, const Attrs& attrs) {
    CDataSetBuilder b;
    const std::string bytes = b.finish(b.element({}, {b.child("audio:param", name, b.element(attrs))}));
    CMemoryReaderStatic reader(bytes.data(), int32_t(bytes.size()));
    return audio->loadDataSet(reader, false);
  }
  // The information of a definition that must load.
  const CAudioParamInfo* info(const std::string& name, const Attrs& attrs) {
    const std::vector<std::string> lines = errorLines(define(name, attrs));
    EXPECT_EQ(lines, std::vector<std::string>{}) << name;
    auto* def = dynamic_cast<CAudioParamDef*>(audio->findChild(CString(name.c_str())));
    EXPECT_NE(def, nullptr) << name;
    return def != nullptr ? &def->getInfo() : nullptr;
  }

  CObject* root = nullptr;
  CObject* audio = nullptr;
  int counter = 0;
};

// A numeric definition with element size 1 on the real converter.
Attrs real(Attrs more) {
  Attrs a{{"element-size", "1"}, {"converter", kReal}, {"min-values", "0"}, {"max-values", "10"}, {"def-values", "1"}};
  for (auto& [k, v] : more) {
    bool replaced = false;
    for (auto& [k2, v2] : a)
      if (k2 == k) {
        v2 = v;
        replaced = true;
      }
    if (!replaced)
      a.emplace_back(k, v);
  }
  return a;
}

TEST_F(CAudioParamDefTest, FailuresNameTheirCauseAndTheDefinition) {
  struct Case {
    const char* title;
    Attrs attrs;
    std::string message;
    // Source of the line below the message; the definition's own line follows it.
    const char* inner;
  };
  const std::vector<Case> cases = {
      {"missing element size", {{"converter", kReal}, {"def-values", "1"}}, "Invalid element size  specified.", nullptr},
      {"element size 0", real({{"element-size", "0"}}), "Invalid element size 0 specified.", nullptr},
      {"element size not a number", real({{"element-size", "two"}}), "Invalid element size two specified.", nullptr},
      {"negative element size", real({{"element-size", "-3"}}), "Invalid element size -3 specified.", nullptr},
      {"string of two", {{"element-size", "2"}, {"data-type", "string"}, {"converter", kText}, {"converter2", kText}},
       "Invalid element size 2 for non-float data specified.", nullptr},
      {"raw of three", {{"element-size", "3"}, {"data-type", "raw"}, {"converter", kText}},
       "Invalid element size 3 for non-float data specified.", nullptr},
      {"third converter missing",
       real({{"element-size", "3"}, {"converter2", kGain}, {"min-values", "0 -10 0"}, {"max-values", "1 0 1"}}),
       "Audio parameter converter '' not found.", "Sources/Audio/CAudioParamInfo( "},
      {"huge element size stops at the first missing converter", real({{"element-size", "2000000000"}}),
       "Audio parameter converter '' not found.", "Sources/Audio/CAudioParamInfo( "},
      {"no converter", {{"element-size", "1"}, {"min-values", "0"}, {"max-values", "1"}, {"def-values", "0"}},
       "Audio parameter converter '' not found.", "Sources/Audio/CAudioParamInfo( "},
      {"unknown converter", real({{"converter", "shared::audio.paramcvt.none"}}),
       "Audio parameter converter 'shared::audio.paramcvt.none' not found.", "Sources/Audio/CAudioParamInfo( "},
      {"converter path naming no converter", real({{"converter", "shared::audio.paramcvt"}}),
       "Audio parameter converter 'shared::audio.paramcvt' not found.", "Sources/Audio/CAudioParamInfo( "},
      {"no minimum", real({{"min-values", ""}}), "Not enough minimum values defined 0 (should be 1).",
       "Sources/Audio/CAudioParamInfo( "},
      {"equal ends", real({{"min-values", "5"}, {"max-values", "5"}}),
       "Zero default min-max values difference detected in element 0.", "Sources/Audio/CAudioParamInfo( "},
      {"state names from application data", real({{"state-names", "@no-such-data"}}),
       "No state names data available in '@no-such-data'.", "Sources/Audio/CAudioParamInfo( "},
      {"numeric without defaults", real({{"def-values", ""}}), "Default values parsing error.",
       "Sources/Audio/CAudioParamStorage( "},
      {"unreadable default", real({{"def-values", "1;x"}}), "Default values parsing error.",
       "Sources/Audio/CAudioParamStorage( "},
      {"default with a unit", real({{"def-values", "5 ms"}}), "Default values parsing error.",
       "Sources/Audio/CAudioParamStorage( "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string name = 'p' + std::to_string(++counter);
    const std::vector<std::string> lines = errorLines(define(name, c.attrs));
    ASSERT_GE(lines.size(), c.inner ? 3u : 2u);
    EXPECT_EQ(lines[0], c.message);
    size_t own = 1;
    if (c.inner != nullptr) {
      EXPECT_TRUE(startsWith(lines[1], c.inner)) << lines[1];
      // Only the state-name message names the definition itself.
      const bool named = c.message.rfind("No state names", 0) == 0;
      EXPECT_EQ(lines[1].find(" // ") != std::string::npos, named) << lines[1];
      own = 2;
    }
    EXPECT_TRUE(startsWith(lines[own], "Sources/Audio/CAudioParamDef( ")) << lines[own];
    EXPECT_EQ(lines[own].substr(lines[own].size() - (name.size() + 10)), " // audio." + name) << lines[own];
    // A failed definition is not left in the tree.
    EXPECT_EQ(audio->findChild(CString(name.c_str())), nullptr);
  }
}

TEST_F(CAudioParamDefTest, FlagsAndDataType) {
  struct Case {
    const char* title;
    Attrs extra;
    int32_t dataType;
    bool persistent, storable, global, singleGroup, singleElement;
  };
  const std::vector<Case> cases = {
      {"no flags", {}, CAudioParamFormat::kFloat, false, false, false, false, false},
      {"global only", {{"is-global", "true"}}, CAudioParamFormat::kFloat, false, false, true, false, false},
      {"storable is global", {{"is-storable", "true"}}, CAudioParamFormat::kFloat, false, true, true, false, false},
      {"persistent is global", {{"is-persistent", "true"}}, CAudioParamFormat::kFloat, true, false, true, false, false},
      {"persistent wins over storable",
       {{"is-storable", "true"}, {"is-persistent", "true"}, {"is-global", "false"}},
       CAudioParamFormat::kFloat, true, false, true, false, false},
      {"false flags are not set", {{"is-storable", "false"}, {"is-global", "false"}}, CAudioParamFormat::kFloat, false,
       false, false, false, false},
      {"group and element flags", {{"is-single-group", "true"}, {"is-single-element", "1"}}, CAudioParamFormat::kFloat,
       false, false, false, true, true},
      {"String with a capital is numeric", {{"data-type", "String"}}, CAudioParamFormat::kFloat, false, false, false,
       false, false},
      {"unknown data type is numeric", {{"data-type", "float"}}, CAudioParamFormat::kFloat, false, false, false, false,
       false},
      {"string", {{"data-type", "string"}, {"converter", kText}}, CAudioParamFormat::kString, false, false, false, false,
       false},
      {"raw", {{"data-type", "raw"}, {"converter", kText}}, CAudioParamFormat::kRaw, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string name = 'f' + std::to_string(++counter);
    const CAudioParamInfo* i = info(name, real(c.extra));
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->dataType, c.dataType);
    EXPECT_EQ(i->isPersistent, c.persistent);
    EXPECT_EQ(i->isStorable, c.storable);
    EXPECT_EQ(i->isGlobal, c.global);
    EXPECT_EQ(i->isSingleGroup, c.singleGroup);
    EXPECT_EQ(i->isSingleElement, c.singleElement);
    EXPECT_EQ(str(i->fullName), "audio." + name);
    EXPECT_EQ(i->defaultStorage.getFormat().dataType, c.dataType);
    EXPECT_EQ(i->defaultStorage.getFormat().isSingleGroup, c.singleGroup);
  }
}

TEST_F(CAudioParamDefTest, NamesAndThreeComponents) {
  const CAudioParamInfo* i = info("trio", {{"element-size", "3"},
                                           {"visual-name", "Trio"},
                                           {"param-registry", "plugin.reg"},
                                           {"converter", kReal},
                                           {"converter2", kGain},
                                           {"converter3", kPercent},
                                           {"converter4", "ignored beyond the element size"},
                                           {"min-values", "  0 -12  0 99"},
                                           {"max-values", "10 0 200"},
                                           {"def-values", "1 -6 50,2 0 100;3 -12 0"}});
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(str(i->visualName), "Trio");
  EXPECT_EQ(str(i->registryName), "plugin.reg");
  EXPECT_EQ(texts(i->converterNames), (std::vector<std::string>{kReal, kGain, kPercent}));
  ASSERT_EQ(i->converters.count(), 3);
  EXPECT_EQ(static_cast<CObject*>(i->converters[1]), root->findObject(CString(kGain)));
  EXPECT_EQ(static_cast<CObject*>(i->converters[2]), root->findObject(CString(kPercent)));
  EXPECT_EQ(i->minValues[0], 0.0);
  EXPECT_NEAR(i->minValues[1], 0.251189, 1e-6);
  EXPECT_EQ(i->maxValues[1], 1.0);
  EXPECT_EQ(i->maxValues[2], 2.0);
  const auto groups = test::groupsOf(i->defaultStorage);
  ASSERT_EQ(groups.size(), 2u);
  ASSERT_EQ(groups[0].size(), 6u);
  EXPECT_EQ(groups[0][0], 1.0);
  EXPECT_NEAR(groups[0][1], 0.501187, 1e-6);
  EXPECT_EQ(groups[0][2], 0.5);
  EXPECT_EQ(groups[0][5], 1.0);
  ASSERT_EQ(groups[1].size(), 3u);
  EXPECT_NEAR(groups[1][1], 0.251189, 1e-6);
  EXPECT_EQ(values(i->defaultStorage.defaultsRow), groups[0]);
}

TEST_F(CAudioParamDefTest, SwitchValuesAndNames) {
  struct Case {
    const char* values;
    const char* names;
    std::vector<double> switchValues;
    std::vector<std::string> switchNames;
  };
  const std::vector<Case> cases = {
      {"0,1", "Off", {0, 1}, {"Off", ""}},
      {"0, 1", "Off,On", {}, {}},
      {" 0", "Off", {}, {}},
      {"1,x", "A,B", {}, {}},
      {",2,,3.5,", "A,,B", {2, 3.5}, {"A", "B"}},
      {"5", "Max,Extra", {5}, {"Max", "Extra"}},
      {"-1e2", "Low", {-100}, {"Low"}},
      {"", "Unused", {}, {}},
      {"7", "", {7}, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.values) + " / " + c.names);
    const CAudioParamInfo* i =
        info('s' + std::to_string(++counter), real({{"switch-values", c.values}, {"switch-names", c.names}}));
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(values(i->switchValues), c.switchValues);
    EXPECT_EQ(texts(i->switchNames), c.switchNames);
  }
}

TEST_F(CAudioParamDefTest, StateNames) {
  struct Case {
    const char* text;
    std::vector<std::string> names, shortNames;
  };
  const std::vector<Case> cases = {
      {"", {}, {}},
      {"Alpha|Longshortname;Beta-Gamma-Delta", {"Alpha", "Beta-Gamma-Delta"}, {"Longsho", "Beta-Ga"}},
      {" Off | O ;;\tOn\n", {"Off", "On"}, {"O", "On"}},
      {"High-pass|Hipass;Band-pass|Bandps;Low-pass|Lopass;Notch;Peak",
       {"High-pass", "Band-pass", "Low-pass", "Notch", "Peak"},
       {"Hipass", "Bandps", "Lopass", "Notch", "Peak"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CAudioParamInfo* i = info('n' + std::to_string(++counter), real({{"state-names", c.text}}));
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(texts(i->stateNames), c.names);
    EXPECT_EQ(texts(i->stateShortNames), c.shortNames);
  }
}

TEST_F(CAudioParamDefTest, StringAndRawDefaults) {
  // Without "def-values" a string or raw definition still has one empty item.
  struct Case {
    const char* dataType;
    const char* defValues;
    std::vector<std::vector<std::string>> texts;
  };
  const std::vector<Case> cases = {
      {"string", nullptr, {{""}}},
      {"string", "a b,c", {{"a b", "c"}}},
      {"string", "x;;y", {{"x"}, {""}, {"y"}}},
      {"raw", nullptr, {{""}}},
      {"raw", "x,y;z", {{"", ""}, {""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dataType) + " " + (c.defValues ? c.defValues : "(none)"));
    Attrs attrs{{"element-size", "1"}, {"data-type", c.dataType}, {"converter", kText},
                {"min-values", "5"},   {"max-values", "5"}};
    if (c.defValues != nullptr)
      attrs.emplace_back("def-values", c.defValues);
    const CAudioParamInfo* i = info('t' + std::to_string(++counter), attrs);
    ASSERT_NE(i, nullptr);
    // The range texts are not read: every item id fits.
    EXPECT_EQ(values(i->minValues), std::vector<double>{0.0});
    EXPECT_EQ(values(i->maxValues), std::vector<double>{8388608.0});
    if (std::string(c.dataType) == "string") {
      EXPECT_EQ(test::textsOf(i->defaultStorage), c.texts);
    } else {
      ASSERT_EQ(i->defaultStorage.getGroupCount(), int32_t(c.texts.size()));
      for (size_t g = 0; g < c.texts.size(); ++g)
        EXPECT_EQ(i->defaultStorage.getElementCount(int32_t(g)), int32_t(c.texts[g].size()));
    }
  }
}

// The examples of the product's own definitions, in small.
TEST_F(CAudioParamDefTest, ProductExamples) {
  const CAudioParamInfo* feedback = info("feedback", {{"element-size", "1"},
                                                      {"is-storable", "true"},
                                                      {"visual-name", "Feedback gain"},
                                                      {"converter", kGain},
                                                      {"min-values", "-48"},
                                                      {"max-values", "-1"},
                                                      {"def-values", "-12"}});
  ASSERT_NE(feedback, nullptr);
  EXPECT_NEAR(feedback->minValues[0], 0.003981, 1e-6);
  EXPECT_NEAR(feedback->maxValues[0], 0.891251, 1e-6);
  ASSERT_EQ(test::groupsOf(feedback->defaultStorage).size(), 1u);
  ASSERT_EQ(test::groupsOf(feedback->defaultStorage)[0].size(), 1u);
  EXPECT_NEAR(test::groupsOf(feedback->defaultStorage)[0][0], 0.251189, 1e-6);
  EXPECT_TRUE(feedback->isStorable && feedback->isGlobal && !feedback->isPersistent);

  const CAudioParamInfo* panning = info("panning", {{"element-size", "1"},
                                                    {"converter", kPercent},
                                                    {"min-values", "-100"},
                                                    {"max-values", "100"},
                                                    {"def-values", "-100;100"}});
  ASSERT_NE(panning, nullptr);
  EXPECT_EQ(panning->minValues[0], -1.0);
  EXPECT_EQ(panning->maxValues[0], 1.0);
  EXPECT_EQ(test::groupsOf(panning->defaultStorage), (std::vector<std::vector<double>>{{-1.0}, {1.0}}));

  const CAudioParamInfo* type = info("flt-type", {{"element-size", "1"},
                                                  {"converter", kEnum},
                                                  {"min-values", "0"},
                                                  {"max-values", "4"},
                                                  {"state-names", "High-pass|Hipass;Band-pass|Bandps;Low-pass|Lopass;Notch;Peak"},
                                                  {"def-values", "0"}});
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(texts(type->stateNames), (std::vector<std::string>{"High-pass", "Band-pass", "Low-pass", "Notch", "Peak"}));
  EXPECT_EQ(texts(type->stateShortNames), (std::vector<std::string>{"Hipass", "Bandps", "Lopass", "Notch", "Peak"}));
  EXPECT_EQ(str(type->getConverter(0)->formatValue(*type, 0, nullptr, 2, 2)), "Lopass");

  const CAudioParamInfo* names = info("in-channel-names", {{"element-size", "1"},
                                                           {"data-type", "string"},
                                                           {"converter", kText},
                                                           {"def-values", "L,R,IN3,IN4"}});
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(values(names->minValues), std::vector<double>{0.0});
  EXPECT_EQ(values(names->maxValues), std::vector<double>{8388608.0});
  EXPECT_EQ(test::textsOf(names->defaultStorage), (std::vector<std::vector<std::string>>{{"L", "R", "IN3", "IN4"}}));

  const CAudioParamInfo* groupsel = info("groupsel", {{"element-size", "1"},
                                                      {"is-storable", "true"},
                                                      {"is-persistent", "true"},
                                                      {"converter", kEnable},
                                                      {"min-values", "0"},
                                                      {"max-values", "1"},
                                                      {"def-values", "0"}});
  ASSERT_NE(groupsel, nullptr);
  EXPECT_TRUE(groupsel->isPersistent);
  EXPECT_FALSE(groupsel->isStorable);
  EXPECT_TRUE(groupsel->isGlobal);
}

// The information survives its record: what the editor side rebuilds equals
// what the definition built.
TEST_F(CAudioParamDefTest, InformationRecordRoundTrip) {
  const CAudioParamInfo* i = info("rt", real({{"is-storable", "true"},
                                              {"visual-name", "Round trip"},
                                              {"state-names", "A|a;B"},
                                              {"switch-values", "0"},
                                              {"switch-names", "Off"},
                                              {"def-values", "1,2;3"}}));
  ASSERT_NE(i, nullptr);
  const test::Bytes record = test::saveBytes(*i);
  CMemoryReaderStatic reader(record.data(), int32_t(record.size()));
  CAudioParamInfo back;
  ASSERT_EQ(errorLines(back.load(reader)), std::vector<std::string>{});
  EXPECT_EQ(test::saveBytes(back), record);
  EXPECT_EQ(back.converters[0], i->converters[0]);
}

} // namespace
} // namespace orv

// The product's parameter definitions as the module loads them at start-up.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamFormat.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CApplication.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CObject.h"
#include "Core/CResourceRegistry.h"
#include "Core/EmbeddedResourceRow.h"
#include "Products/ProductApplication.h"
#include "Support/CLogCapture.h"
#include "Support/TestText.h"
#include "TandemEcho/CreatorTables.h"

namespace orv {
namespace {

using test::str;

void collect(CObject* object, std::map<std::string, const CAudioParamDef*>& out) {
  for (int32_t i = 0; i < object->getChildCount(); ++i) {
    CObject* child = object->getChild(i);
    if (const auto* def = dynamic_cast<const CAudioParamDef*>(child))
      out[str(def->getFullName())] = def;
    collect(child, out);
  }
}

std::vector<std::string> texts(const CStringArray& a) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < a.count(); ++i)
    out.push_back(str(*a[i]));
  return out;
}

class ProductParamDefsTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(test::startProductApplication(), nullptr);
    // Start-up logs nothing but its two lines when every definition loads.
    const std::vector<std::string> lines = capture.take();
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
    CObject* audio = CObject::getSharedRoot()->findObject(CString("shared::audio"));
    ASSERT_NE(audio, nullptr);
    collect(audio, defs);
  }
  void TearDown() override { test::stopProductApplication(); }

  const CAudioParamInfo* info(const std::string& fullName) {
    auto it = defs.find(fullName);
    EXPECT_NE(it, defs.end()) << fullName;
    return it == defs.end() ? nullptr : &it->second->getInfo();
  }

  test::CLogCapture capture;
  std::map<std::string, const CAudioParamDef*> defs;
};

// Flags: S storable, P persistent, G global only, 1 single group; t string, r raw.
struct Expected {
  const char* name;
  const char* converter;
  const char* flags;
};

const std::vector<Expected> kExpected = {
    {"audio.param-enable-viz", "enum-enable", "G"},
    {"audio.modMain.bypass-enable", "enum-enable", "P1"},
    {"audio.modMain.groupsel", "enum", "P1"},
    {"audio.modMain.ab-state", "enum", "G1"},
    {"audio.modMain.instance-name", "text", "P1t"},
    {"audio.modMain.preset-name", "text", "P1t"},
    {"audio.modMain.group-solo-bypass", "enum-enable", "G1"},
    {"audio.modMain.host-bpm", "real", "G1"},
    {"audio.modMain.host-oversampling-mode", "enum", "G1"},
    {"audio.modMain.host-offline", "enum-enable", "G1"},
    {"audio.modMain.host-latency-change", "enum-enable", "G1"},
    {"audio.modMain.host-rec", "enum-enable", "G1"},
    {"audio.modMain.host-track-name", "text", "G1t"},
    {"audio.modMain.main-window-size", "real", "G1"},
    {"audio.modMain.meter-rmstime", "time", "G1"},
    {"audio.modMain.meter-releasetime", "time", "G1"},
    {"audio.modMain.meter-peaktime", "time", "G1"},
    {"audio.modMain.io-params.in-channel-names", "text", "S1t"},
    {"audio.modMain.io-params.group-names", "text", "S1t"},
    {"audio.modMain.io-params.in-routing", "enum", "S1"},
    {"audio.modMain.io-params.grouping", "enum", "S1"},
    {"audio.modMain.io-params.out-routing", "enum", "S1"},
    {"audio.modMain.io-params.channel-group-solo", "enum-enable", "S"},
    {"audio.modMain.io-params.show-all-channels", "enum-enable", "S1"},
    {"audio.modMain.uicolor-params.mode-name", "text", "G1t"},
    {"audio.modMain.uicolor-params.palette", "text", "G1r"},
    {"audio.modMain.modTandemEcho.bpm", "real", "S1"},
    {"audio.modMain.modTandemEcho.use-host-bpm", "enum-enable", "S1"},
    {"audio.modMain.modTandemEcho.mult-num", "enum", "S1"},
    {"audio.modMain.modTandemEcho.mult-den", "enum", "S1"},
    {"audio.modMain.modTandemEcho.drygain", "gain", "S1"},
    {"audio.modMain.modTandemEcho.drymute", "enum-enable", "S1"},
    {"audio.modMain.modTandemEcho.wetgain", "gain", "S1"},
    {"audio.modMain.modTandemEcho.delay", "percent", "S"},
    {"audio.modMain.modTandemEcho.period", "percent", "S"},
    {"audio.modMain.modTandemEcho.feedback", "gain", "S"},
    {"audio.modMain.modTandemEcho.panning", "percent", "S"},
    {"audio.modMain.modTandemEcho.gain", "gain", "S"},
    {"audio.modMain.modTandemEcho.trem-enable", "enum-enable", "S"},
    {"audio.modMain.modTandemEcho.trem-pos", "enum", "S"},
    {"audio.modMain.modTandemEcho.trem-period", "percent", "S"},
    {"audio.modMain.modTandemEcho.trem-depth", "gain", "S"},
    {"audio.modMain.modTandemEcho.flt-enable", "enum-enable", "S"},
    {"audio.modMain.modTandemEcho.flt-type", "enum", "S"},
    {"audio.modMain.modTandemEcho.flt-freq", "freq", "S"},
    {"audio.modMain.modTandemEcho.flt-q", "real", "S"},
    {"audio.modMain.modTandemEcho.flt-drive", "percent", "S"},
    {"audio.modMain.modTandemEcho.base-time0", "time", "G1"},
    {"audio.modMain.modTandemEcho.base-time", "time", "G"},
    {"audio.modMain.modTandemEcho.delay-time", "time", "G"},
    {"audio.modMain.modTandemEcho.period-time", "time", "G"},
    {"audio.modMain.modTandemEcho.trem-time", "time", "G"},
};

bool has(const char* flags, char f) { return std::string(flags).find(f) != std::string::npos; }

TEST_F(ProductParamDefsTest, EveryDefinitionAsListed) {
  std::set<std::string> listed;
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.name);
    listed.insert(e.name);
    const CAudioParamInfo* i = info(e.name);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->elementSize, 1);
    EXPECT_EQ(i->dataType, has(e.flags, 't')   ? CAudioParamFormat::kString
                           : has(e.flags, 'r') ? CAudioParamFormat::kRaw
                                               : CAudioParamFormat::kFloat);
    EXPECT_EQ(i->isStorable, has(e.flags, 'S'));
    EXPECT_EQ(i->isPersistent, has(e.flags, 'P'));
    EXPECT_TRUE(i->isGlobal);
    EXPECT_EQ(i->isSingleGroup, has(e.flags, '1'));
    EXPECT_FALSE(i->isSingleElement);
    EXPECT_FALSE(i->visualName.isEmpty());
    EXPECT_TRUE(i->registryName.isEmpty());
    ASSERT_EQ(i->converterNames.count(), 1);
    EXPECT_EQ(str(*i->converterNames[0]), std::string("shared::audio.paramcvt.") + e.converter);
  }
  std::set<std::string> found;
  for (const auto& [name, def] : defs)
    if (def->getInfo().isGlobal)
      found.insert(name);
  EXPECT_EQ(found, listed);
}

// The module definitions' own parameters: what an allocated slot reads when
// no remap binds it. They are never stored and never shared.
TEST_F(ProductParamDefsTest, LocalDefinitionsCarryTheModulesDefaults) {
  struct Local {
    std::string name;
    const char* converter;
    double value; // stored
  };
  std::vector<Local> expected;
  for (const char* delay : {"modFeedbackDelay", "modOutputDelay"}) {
    const std::string at = std::string("audio.modMain.modTandemEcho.modGrouping.") + delay + ".";
    expected.push_back({at + "trans-time", "time", 0.04});
    expected.push_back({at + "block-size", "enum", 8100});
  }
  const struct {
    const char* slot;
    const char* converter;
    double out, iodiff;
  } meter[] = {{"peak-time", "time", 1.0, 1.0},     {"rms-time", "time", 0.1, 3.0},
               {"gain", "gain", 1.0, 1.0},          {"bias-time", "time", 2.0, 2.0},
               {"use-bias", "enum-enable", 1, 0},   {"release", "time", 0.5, 0.5},
               {"peak-gain", "gain", 1.0, 1.0},     {"rms-time2", "time", 0.1, 3.0},
               {"release2", "time", 0.5, 0.5},      {"use-time2", "enum-enable", 0, 0},
               {"use-ebu128", "enum-enable", 0, 0}};
  for (const auto& m : meter) {
    expected.push_back({std::string("audio.modMain.modMeterOut.") + m.slot, m.converter, m.out});
    expected.push_back({std::string("audio.modMain.modMeterIODiff.") + m.slot, m.converter, m.iodiff});
  }
  std::set<std::string> listed;
  for (const Local& e : expected) {
    SCOPED_TRACE(e.name);
    listed.insert(e.name);
    const CAudioParamInfo* i = info(e.name);
    ASSERT_NE(i, nullptr);
    EXPECT_FALSE(i->isGlobal);
    EXPECT_FALSE(i->isStorable);
    EXPECT_FALSE(i->isPersistent);
    EXPECT_TRUE(i->isSingleGroup);
    ASSERT_EQ(i->converterNames.count(), 1);
    EXPECT_EQ(str(*i->converterNames[0]), std::string("shared::audio.paramcvt.") + e.converter);
    EXPECT_NEAR(i->defaultStorage.getGroup(0)[0], e.value, 1e-9);
  }
  std::set<std::string> found;
  for (const auto& [name, def] : defs)
    if (!def->getInfo().isGlobal)
      found.insert(name);
  EXPECT_EQ(found, listed);
}

TEST_F(ProductParamDefsTest, ConvertersResolveAndDefaultsLieInRange) {
  ASSERT_FALSE(defs.empty());
  const CObject* root = CObject::getSharedRoot();
  for (const auto& [name, def] : defs) {
    SCOPED_TRACE(name);
    const CAudioParamInfo& i = def->getInfo();
    EXPECT_EQ(str(i.fullName), name);
    ASSERT_EQ(i.converters.count(), i.elementSize);
    ASSERT_EQ(i.minValues.count(), i.elementSize);
    ASSERT_EQ(i.maxValues.count(), i.elementSize);
    for (int32_t c = 0; c < i.elementSize; ++c) {
      ASSERT_NE(i.converters[c], nullptr);
      EXPECT_EQ(static_cast<const CObject*>(i.converters[c]), root->findObject(*i.converterNames[c]));
      EXPECT_NE(i.minValues[c], i.maxValues[c]);
    }
    EXPECT_EQ(i.stateShortNames.count(), i.stateNames.count());
    for (int32_t s = 0; s < i.stateShortNames.count(); ++s)
      EXPECT_LE(i.stateShortNames[s]->length(), 7);

    const CAudioParamStorage& d = i.defaultStorage;
    ASSERT_GE(d.getGroupCount(), 1);
    EXPECT_GE(d.getDefaultsCount(), 1);
    for (int32_t g = 0; g < d.getGroupCount(); ++g) {
      ASSERT_GE(d.getElementCount(g), 1);
      for (int32_t e = 0; e < d.getElementCount(g); ++e) {
        for (int32_t c = 0; c < i.elementSize; ++c) {
          const double v = d.getGroup(g)[e * i.elementSize + c];
          const double lo = std::fmin(i.minValues[c], i.maxValues[c]);
          const double hi = std::fmax(i.minValues[c], i.maxValues[c]);
          EXPECT_TRUE(v >= lo && v <= hi) << "group " << g << " element " << e << ": " << v;
          if (i.dataType != CAudioParamFormat::kFloat) {
            EXPECT_TRUE(d.items.hasItem(CAudioParamStorage::toItemId(v))) << v;
          }
        }
      }
    }
    // Every default has a text, and the text reads back to the same value.
    if (i.dataType == CAudioParamFormat::kFloat) {
      const CAudioParamConverter* cvt = i.converters[0];
      const double v = d.getGroup(0)[0];
      const CString text = cvt->formatValue(i, 0, nullptr, CAudioParamConverter::kPrecise, v);
      bool ok = false;
      const double back = cvt->parseText(i, 0, text, &ok);
      EXPECT_TRUE(ok) << str(text);
      EXPECT_NEAR(back, v, 1e-2 * std::fabs(v) + 1e-9) << str(text);
    }
  }
}

TEST_F(ProductParamDefsTest, WorkedExamples) {
  const CAudioParamInfo* feedback = info("audio.modMain.modTandemEcho.feedback");
  ASSERT_NE(feedback, nullptr);
  EXPECT_NEAR(feedback->minValues[0], 0.003981, 1e-6);
  EXPECT_NEAR(feedback->maxValues[0], 0.891251, 1e-6);
  ASSERT_EQ(feedback->defaultStorage.getGroupCount(), 1);
  ASSERT_EQ(feedback->defaultStorage.getElementCount(0), 1);
  EXPECT_NEAR(feedback->defaultStorage.getGroup(0)[0], 0.251189, 1e-6);
  EXPECT_TRUE(feedback->isGlobal);

  const CAudioParamInfo* panning = info("audio.modMain.modTandemEcho.panning");
  ASSERT_NE(panning, nullptr);
  EXPECT_EQ(panning->minValues[0], -1.0);
  EXPECT_EQ(panning->maxValues[0], 1.0);
  ASSERT_EQ(panning->defaultStorage.getGroupCount(), 2);
  EXPECT_EQ(panning->defaultStorage.getGroup(0)[0], -1.0);
  EXPECT_EQ(panning->defaultStorage.getGroup(1)[0], 1.0);

  const CAudioParamInfo* type = info("audio.modMain.modTandemEcho.flt-type");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->minValues[0], 0.0);
  EXPECT_EQ(type->maxValues[0], 4.0);
  EXPECT_EQ(texts(type->stateNames), (std::vector<std::string>{"High-pass", "Band-pass", "Low-pass", "Notch", "Peak"}));
  EXPECT_EQ(texts(type->stateShortNames), (std::vector<std::string>{"Hipass", "Bandps", "Lopass", "Notch", "Peak"}));

  const CAudioParamInfo* names = info("audio.modMain.io-params.in-channel-names");
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->minValues[0], 0.0);
  EXPECT_EQ(names->maxValues[0], 8388608.0);
  const CAudioParamStorage& d = names->defaultStorage;
  ASSERT_EQ(d.getGroupCount(), 1);
  std::vector<std::string> items;
  for (int32_t e = 0; e < d.getElementCount(0); ++e)
    items.push_back(str(d.items.getString(CAudioParamStorage::toItemId(d.getGroup(0)[e]))));
  EXPECT_EQ(items, (std::vector<std::string>{"L", "R", "IN3", "IN4", "IN5", "IN6", "IN7", "IN8", "IN9", "IN10", "IN11",
                                             "IN12", "IN13", "IN14", "IN15", "IN16"}));

  const CAudioParamInfo* groupsel = info("audio.modMain.groupsel");
  ASSERT_NE(groupsel, nullptr);
  EXPECT_TRUE(groupsel->isPersistent);
  EXPECT_FALSE(groupsel->isStorable);
  EXPECT_TRUE(groupsel->isGlobal);

  // The A/B side: what the A/B switch shows, never stored.
  const CAudioParamInfo* ab = info("audio.modMain.ab-state");
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(texts(ab->stateNames), (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(ab->minValues.count(), 1);
  EXPECT_EQ(ab->minValues[0], 0.0);
  EXPECT_EQ(ab->maxValues[0], 1.0);
  EXPECT_EQ(ab->defaultStorage.getGroup(0)[0], 0.0);
}

// The master presets hold exactly the stored parameters under "modMain".
TEST_F(ProductParamDefsTest, StoredParametersAreThePresetKeys) {
  const std::set<std::string> keys = {
      "bypass-enable", "groupsel", "instance-name", "io-params.channel-group-solo", "io-params.group-names",
      "io-params.grouping", "io-params.in-channel-names", "io-params.in-routing", "io-params.out-routing",
      "io-params.show-all-channels", "modTandemEcho.bpm", "modTandemEcho.delay", "modTandemEcho.drygain",
      "modTandemEcho.drymute", "modTandemEcho.feedback", "modTandemEcho.flt-drive", "modTandemEcho.flt-enable",
      "modTandemEcho.flt-freq", "modTandemEcho.flt-q", "modTandemEcho.flt-type", "modTandemEcho.gain",
      "modTandemEcho.mult-den", "modTandemEcho.mult-num", "modTandemEcho.panning", "modTandemEcho.period",
      "modTandemEcho.trem-depth", "modTandemEcho.trem-enable", "modTandemEcho.trem-period", "modTandemEcho.trem-pos",
      "modTandemEcho.use-host-bpm", "modTandemEcho.wetgain", "preset-name"};
  ASSERT_EQ(keys.size(), 32u);
  const std::string prefix = "audio.modMain.";
  std::set<std::string> stored;
  for (const auto& [name, def] : defs) {
    const CAudioParamInfo& i = def->getInfo();
    if ((i.isStorable || i.isPersistent) && name.rfind(prefix, 0) == 0)
      stored.insert(name.substr(prefix.size()));
  }
  EXPECT_EQ(stored, keys);
}

// Every value of the factory bank is inside its parameter's range.
TEST_F(ProductParamDefsTest, FactoryPresetValuesFitTheRanges) {
  struct Span {
    const char* key;
    double lowest, highest;
  };
  const std::vector<Span> spans = {
      {"bpm", 140, 140},           {"drygain", 1, 1},
      {"drymute", 0, 0},           {"mult-den", 4, 4},
      {"use-host-bpm", 0, 0},      {"delay", 0, 1},
      {"period", 0.1, 1},          {"feedback", 0.098314, 0.475878},
      {"panning", -1, 1},          {"gain", 0.580542, 1},
      {"mult-num", 3, 4},          {"wetgain", 0.24679, 0.501187},
      {"flt-enable", 0, 1},        {"flt-type", 0, 2},
      {"flt-freq", 1000, 3126.4},  {"flt-q", 0.1, 0.985623},
      {"flt-drive", 0.453319, 1},  {"trem-enable", 0, 1},
      {"trem-pos", 0, 0},          {"trem-period", 0.157074, 1},
      {"trem-depth", 0.0153266, 0.1},
  };
  for (const Span& s : spans) {
    SCOPED_TRACE(s.key);
    const CAudioParamInfo* i = info(std::string("audio.modMain.modTandemEcho.") + s.key);
    ASSERT_NE(i, nullptr);
    const double lo = std::fmin(i->minValues[0], i->maxValues[0]);
    const double hi = std::fmax(i->minValues[0], i->maxValues[0]);
    EXPECT_LE(lo, s.lowest);
    EXPECT_GE(hi, s.highest);
  }
}

// The host sees one element of group 0 or 1 of numeric parameters.
TEST_F(ProductParamDefsTest, HostVisibleParameters) {
  const std::vector<std::string> shared = {"bypass-enable"};
  const std::vector<std::string> echo = {"use-host-bpm", "bpm", "mult-num", "mult-den", "drygain", "drymute", "wetgain"};
  const std::vector<std::string> lines = {"delay",       "period",     "feedback",   "panning",   "gain",
                                          "trem-enable", "trem-pos",   "trem-period", "trem-depth", "flt-enable",
                                          "flt-type",    "flt-freq",   "flt-q",       "flt-drive"};
  std::vector<std::pair<std::string, bool>> all;
  for (const std::string& n : shared)
    all.emplace_back("audio.modMain." + n, false);
  for (const std::string& n : echo)
    all.emplace_back("audio.modMain.modTandemEcho." + n, false);
  for (const std::string& n : lines)
    all.emplace_back("audio.modMain.modTandemEcho." + n, true);
  EXPECT_EQ(all.size(), 22u);
  for (const auto& [name, perLine] : all) {
    SCOPED_TRACE(name);
    const CAudioParamInfo* i = info(name);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->elementSize, 1);
    EXPECT_EQ(i->dataType, CAudioParamFormat::kFloat);
    EXPECT_EQ(i->isSingleGroup, !perLine);
    const CAudioParamConverter* cvt = i->converters[0];
    for (int32_t g = 0; g < (perLine ? 2 : 1); ++g) {
      const CAudioParamStorage& d = i->defaultStorage;
      const double v = d.getGroup(g < d.getGroupCount() ? g : 0)[0];
      const double x = cvt->toNormalized(*i, 0, v);
      EXPECT_TRUE(x >= -1e-12 && x <= 1 + 1e-12) << x;
      EXPECT_FALSE(cvt->formatValue(*i, 0, nullptr, CAudioParamConverter::kShort, v).isEmpty());
    }
  }
  EXPECT_EQ(defs.count("audio.modMain.oversampling"), 0u);
}

// The derived times start where the tempo filters will put them.
TEST_F(ProductParamDefsTest, DerivedTimesStartFromTheDefaults) {
  auto def0 = [&](const std::string& key) {
    const CAudioParamInfo* i = info("audio.modMain.modTandemEcho." + key);
    return i != nullptr ? i->defaultStorage.getGroup(0)[0] : NAN;
  };
  const double base = 60.0 / (def0("bpm") * def0("mult-num") / def0("mult-den"));
  EXPECT_NEAR(base, 0.42857142857142855, 1e-15);
  EXPECT_NEAR(def0("base-time0"), base, 1e-9);
  EXPECT_NEAR(def0("base-time"), base, 1e-9);
  EXPECT_NEAR(def0("delay-time"), base * def0("delay"), 1e-9);
  EXPECT_NEAR(def0("period-time"), base * def0("period"), 1e-9);
  EXPECT_NEAR(def0("trem-time"), base * def0("trem-period"), 1e-9);
}

} // namespace
} // namespace orv

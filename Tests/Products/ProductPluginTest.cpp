// Plug-in instances made from the product's "plugin" template: the host
// parameters, the derived times, the registries, the host's state, the
// controller table and what two instances share.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Audio/CAudioPresetBank.h"
#include "Products/PluginTestSupport.h"
#include "Support/TestFiles.h"

namespace orv {
namespace {

using test::Bytes;
using test::CPluginInstance;
using test::str;
using test::takeMessage;
using testing::HasSubstr;
using testing::StartsWith;

using ProductPluginTest = test::CPluginFixture;

constexpr const char* kEcho = "modTandemEcho.";

TEST_F(ProductPluginTest, TheTemplateMakesEveryPartTheShellLooksFor) {
  // Start-up still logs only its two lines with the template in the data.
  ASSERT_EQ(startLines.size(), 2u) << testing::PrintToString(startLines);

  CPluginInstance& a = instance();
  ASSERT_NE(a.master, nullptr);
  EXPECT_EQ(str(a.plugin->getFullName()), "plugin");
  EXPECT_EQ(str(a.plugin->getTag()), "core:object");
  EXPECT_EQ(a.collector->getEnv(), a.env);
  EXPECT_EQ(a.interfaceBase->getParamCollector(), a.collector);
  EXPECT_EQ(a.interfaceBase->getMaxRecords(), 32);
  EXPECT_TRUE(a.collector->isBound());
  for (const char* path : {"plugin.viz-collector", "plugin.interface-base-connector"})
    EXPECT_NE(a.root->findObject(CString(path)), nullptr) << path;
  // Every filter of the echo and of the main process exists.
  EXPECT_EQ(a.mainProcess->getParamFilterCount(), 6);
  // The meter times and the colour preset are shared.
  EXPECT_EQ(a.collector->getSharedCount(), 5);
  // The output meter's integration time is the plug-in's.
  const CString* remapped = a.collector->findRemap(CString("plugin.modMain.modMeterOut.rms-time"));
  ASSERT_NE(remapped, nullptr);
  EXPECT_EQ(str(*remapped), "plugin.modMain.meter-rmstime");
}

struct HostRow {
  std::string name;
  std::string key; // under "plugin.modMain."
  int32_t group;
  std::string unit;
};

std::vector<HostRow> hostRows() {
  std::vector<HostRow> rows = {
      {"Bypass", "bypass-enable", 0, ""},
      {"Oversmp", "oversampling", 0, ""},
      {"HostBPM", "modTandemEcho.use-host-bpm", 0, ""},
      {"BPM", "modTandemEcho.bpm", 0, ""},
      {"MulNum", "modTandemEcho.mult-num", 0, ""},
      {"MulDen", "modTandemEcho.mult-den", 0, ""},
      {"DryGain", "modTandemEcho.drygain", 0, "dB"},
      {"DryMute", "modTandemEcho.drymute", 0, ""},
      {"WetGain", "modTandemEcho.wetgain", 0, "dB"},
  };
  const HostRow line[] = {{"Delay", "delay", 0, "%"},        {"RepPer", "period", 0, "%"},
                          {"Feedbk", "feedback", 0, "dB"},   {"Pan", "panning", 0, "%"},
                          {"Gain", "gain", 0, "dB"},         {"TrEnab", "trem-enable", 0, ""},
                          {"TrPos", "trem-pos", 0, ""},      {"TrPer", "trem-period", 0, "%"},
                          {"TrDpth", "trem-depth", 0, "dB"}, {"FltEn", "flt-enable", 0, ""},
                          {"FltTyp", "flt-type", 0, ""},     {"FltFrq", "flt-freq", 0, "Hz"},
                          {"FltQ", "flt-q", 0, ""},          {"FltDrv", "flt-drive", 0, "%"}};
  for (int32_t g = 0; g < 2; ++g)
    for (const HostRow& l : line)
      rows.push_back({std::to_string(g + 1) + l.name, std::string(kEcho) + l.key, g, l.unit});
  return rows;
}

TEST_F(ProductPluginTest, TheHostSeesThirtySevenParametersInOrder) {
  CPluginInstance& a = instance();
  const std::vector<HostRow> rows = hostRows();
  ASSERT_EQ(rows.size(), 37u);
  ASSERT_EQ(a.extParams->getCount(), 37);
  for (int32_t i = 0; i < 37; ++i) {
    const HostRow& row = rows[size_t(i)];
    SCOPED_TRACE(row.name);
    CAudioExtParam* e = a.extParams->getEntry(i);
    EXPECT_EQ(str(e->getExtName()), row.name);
    ASSERT_NE(e->getParam(), nullptr);
    EXPECT_EQ(str(e->getParam()->getName()), std::string(CPluginInstance::kMain) + row.key);
    EXPECT_EQ(e->getGroup(), row.group);
    EXPECT_EQ(e->getElementIndex(), 0);
    EXPECT_EQ(e->getCollector(), a.collector);
    EXPECT_EQ(str(e->getUnitLabel()), row.unit);
    const bool oversampling = row.name == "Oversmp";
    EXPECT_EQ(e->getParam()->getInfo() == nullptr, oversampling);
    if (oversampling) {
      EXPECT_EQ(e->getDefaultNormalized(), 0.5);
      EXPECT_EQ(str(e->formatNormalized(0.25)), "");
      continue;
    }
    // The host's value of a fresh instance is the default, and has a text.
    const double d = e->getDefaultNormalized();
    EXPECT_GE(d, 0.0);
    EXPECT_LE(d, 1.0);
    EXPECT_NEAR(e->getNormalized(), d, 1e-9);
    EXPECT_FALSE(e->formatNormalized(d).isEmpty());
  }
  // The two lines publish the two groups of one parameter each.
  EXPECT_EQ(a.ext("1Delay")->getParam(), a.ext("2Delay")->getParam());
  EXPECT_EQ(str(a.ext("1FltTyp")->formatNormalized(2.0 / 4.0)), "Lopass");
  CAudioExtParam* feedback = a.ext("1Feedbk");
  EXPECT_EQ(str(feedback->formatNormalized(feedback->getDefaultNormalized())), "-12.0");
}

TEST_F(ProductPluginTest, AFreshInstanceDerivesItsTimesFromTheDefaultTempo) {
  CPluginInstance& a = instance();
  const double base = 60.0 / 140.0;
  EXPECT_DOUBLE_EQ(a.value("modTandemEcho.base-time0"), 0.42857142857142855);
  EXPECT_DOUBLE_EQ(base, 0.42857142857142855);
  for (int32_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g);
    EXPECT_DOUBLE_EQ(a.value("modTandemEcho.base-time", g), base);
    EXPECT_DOUBLE_EQ(a.value("modTandemEcho.delay-time", g), base * 1.0);
    EXPECT_DOUBLE_EQ(a.value("modTandemEcho.period-time", g), base * 1.0);
    EXPECT_DOUBLE_EQ(a.value("modTandemEcho.trem-time", g), base * 1.0);
  }
  EXPECT_EQ(a.value("modTandemEcho.panning", 0), -1.0);
  EXPECT_EQ(a.value("modTandemEcho.panning", 1), 1.0);
  EXPECT_EQ(a.value("group-solo-bypass"), 1.0);
  EXPECT_EQ(a.text("preset-name"), "Default");
  EXPECT_EQ(str(a.master->getCurrentPresetName()), "5k2w:Default");
}

// The five tempo sources and each line's fractions lead to the line's times.
TEST_F(ProductPluginTest, TheTempoFiltersFollowEverySource) {
  CPluginInstance& a = instance();
  struct Case {
    const char* what;
    double bpm, useHost, hostBpm, num, den;
    double delay1, period0, tremPeriod1;
    double base;
  };
  const Case cases[] = {
      {"own tempo 120 at 4/4", 120, 0, 90, 4, 4, 1.0, 1.0, 1.0, 0.5},
      {"one quarter", 120, 0, 90, 1, 4, 1.0, 1.0, 1.0, 2.0},
      {"four wholes", 120, 0, 90, 4, 1, 1.0, 1.0, 1.0, 0.125},
      {"host tempo at the switch's middle", 120, 0.5, 60, 4, 4, 1.0, 1.0, 1.0, 1.0},
      {"host tempo below the switch's middle", 120, 0.49, 60, 4, 4, 1.0, 1.0, 1.0, 0.5},
      {"line fractions", 140, 0, 120, 4, 4, 1.5, 0.25, 2.0, 60.0 / 140.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a.set("host-bpm", c.hostBpm);
    a.set("modTandemEcho.bpm", c.bpm);
    a.set("modTandemEcho.mult-num", c.num);
    a.set("modTandemEcho.mult-den", c.den);
    a.set("modTandemEcho.use-host-bpm", c.useHost);
    a.set("modTandemEcho.delay", c.delay1, 1);
    a.set("modTandemEcho.period", c.period0, 0);
    a.set("modTandemEcho.trem-period", c.tremPeriod1, 1);
    EXPECT_DOUBLE_EQ(a.value("modTandemEcho.base-time0"), c.base);
    for (int32_t g = 0; g < 2; ++g)
      EXPECT_DOUBLE_EQ(a.value("modTandemEcho.base-time", g), c.base) << g;
    EXPECT_DOUBLE_EQ(a.value("modTandemEcho.delay-time", 0), c.base * a.value("modTandemEcho.delay", 0));
    EXPECT_DOUBLE_EQ(a.value("modTandemEcho.delay-time", 1), c.base * c.delay1);
    EXPECT_DOUBLE_EQ(a.value("modTandemEcho.period-time", 0), c.base * c.period0);
    EXPECT_DOUBLE_EQ(a.value("modTandemEcho.period-time", 1), c.base * a.value("modTandemEcho.period", 1));
    EXPECT_DOUBLE_EQ(a.value("modTandemEcho.trem-time", 1), c.base * c.tremPeriod1);
  }
  // The host's tempo parameter reaches the filter too.
  CAudioExtParam* bpm = a.ext("BPM");
  a.set("modTandemEcho.use-host-bpm", 0);
  bpm->setNormalized(bpm->parseNormalized(CString("100")));
  EXPECT_NEAR(a.value("modTandemEcho.bpm"), 100.0, 1e-9);
  EXPECT_NEAR(a.value("modTandemEcho.base-time0"), 0.6, 1e-9);

  // Soloing any channel group clears the solo bypass switch.
  a.set("io-params.channel-group-solo", 1, 3);
  EXPECT_EQ(a.value("group-solo-bypass"), 0.0);
  a.set("io-params.channel-group-solo", 0, 3);
  EXPECT_EQ(a.value("group-solo-bypass"), 1.0);
}

TEST_F(ProductPluginTest, TheRegistriesAreTheProductsThree) {
  CPluginInstance& a = instance();
  struct Case {
    CAudioParamRegistry* registry;
    const char* object;
    const char* id;
    const char* prefix;
    bool master, globalStorable;
    const char* naming;
    const char* presetNameParam;
    int32_t stored;
  };
  const Case cases[] = {
      {a.routing, "plugin.param-registry-io", "KTIO", "plugin.modMain.io-params.", false, false, "Routing preset", "",
       7},
      {a.master, "plugin.param-registry", "5k2w", "plugin.modMain.", true, false, "Master preset",
       "plugin.modMain.preset-name", 32},
      {a.colors, "plugin.param-registry-uicolor", "KTUS", "plugin.modMain.uicolor-params.", false, true,
       "UI color preset", "plugin.modMain.uicolor-params.mode-name", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    ASSERT_NE(c.registry, nullptr);
    EXPECT_EQ(str(c.registry->getFullName()), c.object);
    EXPECT_EQ(str(c.registry->getId()), c.id);
    EXPECT_EQ(str(c.registry->getHierarchyPrefix()), c.prefix);
    EXPECT_EQ(c.registry->getIsMaster(), c.master);
    EXPECT_FALSE(c.registry->getIsEnumerated());
    EXPECT_EQ(str(c.registry->getPresetNaming()), c.naming);
    EXPECT_EQ(c.registry->getCollector(), a.collector);
    EXPECT_EQ(c.registry->getUndo(), a.interfaceBase);
    ASSERT_NE(c.registry->getGroupNamesParam(), nullptr);
    EXPECT_EQ(str(c.registry->getGroupNamesParam()->getName()), "plugin.modMain.io-params.group-names");
    CAudioParam* name = c.registry->getPresetNameParam();
    EXPECT_EQ(name != nullptr ? str(name->getName()) : std::string(), c.presetNameParam);
    EXPECT_EQ(a.collector->findRegistry(CString(c.object)), c.registry);
    EXPECT_EQ(c.registry->getFactoryPresetCount(), c.master ? 11 : 0);
    // What one preset of the registry holds.
    CAudioPreset preset;
    c.registry->capturePreset(preset, -1);
    EXPECT_EQ(preset.entries.count(), c.stored);
  }
  CAudioPreset colors;
  a.colors->capturePreset(colors, -1);
  EXPECT_NE(colors.findEntry(CString("mode-name")), nullptr);
  EXPECT_NE(colors.findEntry(CString("palette")), nullptr);

  // Factory ROM and Session Bank both hold the embedded bank's programs.
  CAudioPresetBank bank;
  ASSERT_EQ(takeMessage(bank.loadFile(CString("FactoryROM.cbf"))), "");
  ASSERT_EQ(bank.presets.count(), 11);
  std::vector<std::string> expected;
  for (const CAudioPreset* p : bank.presets)
    expected.push_back(str(p->name));
  EXPECT_EQ(expected.front(), "5k2w:Default");
  for (bool fromRom : {true, false}) {
    CStringArray names;
    int32_t current = 7;
    a.master->getPresetNames(fromRom, names, current);
    std::vector<std::string> got;
    for (int32_t i = 0; i < names.count(); ++i)
      got.push_back(str(*names[i]));
    EXPECT_EQ(got, expected) << fromRom;
    EXPECT_EQ(current, fromRom ? -1 : 0);
  }
}

// The host's state of one instance restores every value into another.
TEST_F(ProductPluginTest, TheHostStateCarriesEveryValueToAnotherInstance) {
  CPluginInstance& a = instance();
  const std::vector<std::string> all = definedParams();
  ASSERT_GT(all.size(), 40u);

  CPluginInstance& b = instance();
  ASSERT_EQ(b.setState(a.getState()), "");

  a.set("modTandemEcho.bpm", 97, 0, "Tempo");
  a.set("modTandemEcho.delay", 0.5, 1, "Delay");
  a.set("modTandemEcho.flt-type", 2, 0);
  a.set("modTandemEcho.panning", 0.25, 1);
  a.set("modTandemEcho.feedback", 0.1, 0);
  a.set("bypass-enable", 1);
  a.set("io-params.in-routing", 2, 0);
  a.setText("io-params.group-names", "STEREO-A");
  a.setText("preset-name", "Mine");
  a.ext("1FltFrq")->setNormalized(0.75);
  EXPECT_EQ(str(a.master->getCurrentPresetName()), "5k2w:Mine");

  ASSERT_EQ(b.setState(a.getState()), "");
  // Parameters, derived times included; the program's name comes along.
  const std::vector<std::string> left = a.snapshot(all);
  const std::vector<std::string> right = b.snapshot(all);
  ASSERT_EQ(left.size(), right.size());
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(left[i], right[i]) << all[i];
  EXPECT_DOUBLE_EQ(b.value("modTandemEcho.delay-time", 1), 60.0 / 97.0 * 0.5);
  EXPECT_EQ(b.text("preset-name"), "Mine");
  EXPECT_EQ(str(b.master->getCurrentPresetName()), "5k2w:Mine");
  EXPECT_EQ(b.value("bypass-enable"), 1.0);
  // The host hears the restored values.
  EXPECT_NEAR(b.ext("1FltFrq")->getNormalized(), 0.75, 1e-9);
  EXPECT_NEAR(b.ext("2Delay")->getNormalized(), a.ext("2Delay")->getNormalized(), 1e-12);
}

// Damaged or foreign states are refused whole.
TEST_F(ProductPluginTest, ABadHostStateIsAnErrorAndChangesNothing) {
  CPluginInstance& a = instance();
  CPluginInstance& b = instance();
  a.set("modTandemEcho.bpm", 97);
  b.set("modTandemEcho.wetgain", 0.3, 0, "Wet");
  const Bytes record = a.presetRecord();
  CAudioPreset good;
  {
    CMemoryReader in(record.data(), int32_t(record.size()));
    ASSERT_EQ(takeMessage(good.load(in)), "");
  }
  // The last 8 bytes of a numeric blob are the last value, the 4 before
  // them the last group's element count.
  auto patch = [](CAudioPreset& p, const char* key, size_t fromEnd, const void* bytes, size_t n) {
    CByteArray* blob = const_cast<CByteArray*>(p.findEntry(CString(key)));
    ASSERT_NE(blob, nullptr) << key;
    ASSERT_GE(size_t(blob->length()), fromEnd);
    std::memcpy(blob->data() + blob->length() - fromEnd, bytes, n);
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const int32_t huge = 0x7FFFFFFF;
  const Bytes fullBlock = CPluginInstance::block(record);

  struct Case {
    const char* what;
    std::function<Bytes()> state;
    const char* message;
  };
  const Case cases[] = {
      {"block cut short", [&] { return Bytes(fullBlock.begin(), fullBlock.begin() + fullBlock.size() / 2); }, ""},
      {"record cut short",
       [&] { return CPluginInstance::block(Bytes(record.begin(), record.end() - 5)); }, "Blob length"},
      {"another block id",
       [&] {
         CByteArray content;
         content.assign(record.data(), int32_t(record.size()));
         CWriteSeqBuffer out;
         EXPECT_EQ(takeMessage(out.writeCompressedData(content, CAudioPresetBank::kBlockId)), "");
         CByteArray data;
         out.getData(data);
         return Bytes(data.data(), data.data() + data.length());
       },
       ""},
      {"routing preset",
       [&] {
         CAudioPreset p = good;
         p.name = "KTIO:Stereo";
         return CPluginInstance::block(test::saveBytes(p));
       },
       "Incompatible preset."},
      {"element count past the bytes",
       [&] {
         CAudioPreset p = good;
         patch(p, "modTandemEcho.bpm", 12, &huge, 4);
         return CPluginInstance::block(test::saveBytes(p));
       },
       "Invalid data of parameter 'modTandemEcho.bpm' in preset: "},
      {"over-long key",
       [&] {
         CAudioPreset p = good;
         p.setEntry(CString(std::string(300, 'k').c_str()), *good.findEntry(CString("modTandemEcho.bpm")));
         return CPluginInstance::block(test::saveBytes(p));
       },
       "Invalid parameter name 'kkkk"},
      {"tempo not a number",
       [&] {
         CAudioPreset p = good;
         patch(p, "modTandemEcho.bpm", 8, &nan, 8);
         return CPluginInstance::block(test::saveBytes(p));
       },
       "Invalid data of parameter 'modTandemEcho.bpm' in preset: Value 0 of group 0 is not a finite number."},
      {"feedback of the right line infinite",
       [&] {
         CAudioPreset p = good;
         patch(p, "modTandemEcho.feedback", 8, &inf, 8);
         return CPluginInstance::block(test::saveBytes(p));
       },
       "Invalid data of parameter 'modTandemEcho.feedback' in preset: Value 0 of group 1 is not a finite number."},
  };
  const std::vector<std::string> all = definedParams();
  const std::vector<std::string> before = b.snapshot(all);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = b.setState(c.state());
    EXPECT_NE(message, "");
    EXPECT_THAT(message, StartsWith(c.message));
    EXPECT_EQ(b.snapshot(all), before);
  }
  EXPECT_EQ(b.value("modTandemEcho.wetgain"), 0.3);
  // The good state still goes in.
  ASSERT_EQ(b.setState(fullBlock), "");
  EXPECT_EQ(b.value("modTandemEcho.bpm"), 97.0);
}

TEST_F(ProductPluginTest, TheControllerTableStartsEmptyAndReadsTheStoredMap) {
  {
    CPluginInstance& a = instance();
    for (int32_t n = 0; n < CAudioCCTable::kSlotCount; ++n)
      EXPECT_EQ(a.ccTable->getSlot(n), nullptr) << n;
  }
  // A stored map binds the host parameters that exist when the table loads.
  test::CRecord map;
  map.i32(2).i32(7).str("plugin.modMain.modTandemEcho.wetgain").i32(11).str("plugin.modMain.modTandemEcho.nothing");
  CByteArray bytes;
  bytes.assign(map.bytes.data(), int32_t(map.bytes.size()));
  ASSERT_EQ(takeMessage(CAppDataLocal::instance().save(CString("ccmap"), bytes, nullptr, CAppData::kDataBlockId)), "");
  CPluginInstance& b = instance();
  EXPECT_EQ(b.ccTable->getSlot(7), b.param("modTandemEcho.wetgain"));
  EXPECT_EQ(b.ccTable->getSlot(11), nullptr);
  ASSERT_EQ(takeMessage(CAppDataLocal::instance().save(CString("ccmap"), CByteArray(), nullptr,
                                                        CAppData::kDataBlockId)),
            "");
}

// A stored default preset that cannot be read is kept beside the store under
// ".damaged" (the newest one), named in one log line, and the instance comes
// up on the factory default.
TEST_F(ProductPluginTest, ADamagedStoredDefaultPresetIsKeptAndTheFactoryDefaultRuns) {
  const std::vector<std::string> all = definedParams();
  const std::vector<std::string> factory = instance().snapshot(all);
  CPluginInstance& source = instance();
  source.set("modTandemEcho.bpm", 97);
  const Bytes good = source.getState();
  const std::string folder = str(CAppDataLocal::instance().getSaveFolder());
  ASSERT_FALSE(folder.empty());
  std::filesystem::create_directories(folder);
  const std::string file = folder + "default-preset", kept = file + ".damaged";
  auto write = [](const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
  };
  auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + int64_t(n)); };
  auto flipped = [&](size_t at, uint8_t bit) {
    Bytes b = good;
    b[at] ^= bit;
    return b;
  };
  Bytes junkRecord = CPluginInstance::block({3, 0, 0, 0, 'x', 'y'});
  const struct {
    const char* what;
    Bytes bytes;
  } damages[] = {
      {"empty", {}},
      {"cut in the head", cut(6)},
      {"cut in the middle", cut(good.size() / 2)},
      {"last byte missing", cut(good.size() - 1)},
      {"bit flip in the id", flipped(1, 0x04)},
      {"bit flip in the size", flipped(4, 0x01)},
      {"bit flip in the data", flipped(good.size() / 2, 0x10)},
      {"bit flip in the checksum", flipped(good.size() - 2, 0x80)},
      {"a block that holds no preset", junkRecord},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    write(file, d.bytes);
    instances.push_back(std::make_unique<CPluginInstance>());
    CPluginInstance& made = *instances.back();
    capture.take();
    ASSERT_EQ(made.build(), std::vector<std::string>{});
    const std::vector<std::string> lines = capture.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], StartsWith("The stored default preset is damaged ("));
    EXPECT_THAT(lines[0], HasSubstr("it is kept as '" + kept + "' and the factory default is used."));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(test::contentOf(kept), std::string(d.bytes.begin(), d.bytes.end())) << "the newest is kept";
    EXPECT_EQ(made.snapshot(all), factory);
    // Later instances find no stored default and say nothing.
    EXPECT_EQ(instance().snapshot(all), factory);
  }

  // Undamaged, the same preset is the default.
  write(file, good);
  EXPECT_EQ(instance().value("modTandemEcho.bpm"), 97.0);
  EXPECT_TRUE(std::filesystem::exists(file));

  // A folder in the file's place cannot be set aside: it stays, and the line
  // says so.
  CString old;
  ASSERT_EQ(takeMessage(CAppDataLocal::instance().keepAside(CString("default-preset"), CString(".old"), old)), "");
  EXPECT_EQ(str(old), file + ".old");
  std::filesystem::create_directory(file);
  instances.push_back(std::make_unique<CPluginInstance>());
  capture.take();
  ASSERT_EQ(instances.back()->build(), std::vector<std::string>{});
  const std::vector<std::string> lines = capture.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("could not be set aside"));
  EXPECT_THAT(lines[0], HasSubstr(file));
  EXPECT_TRUE(std::filesystem::is_directory(file));
  EXPECT_EQ(instances.back()->snapshot(all), factory);
  std::filesystem::remove(file);
}

TEST_F(ProductPluginTest, TwoInstancesShareOnlyTheSharedParameters) {
  CPluginInstance& a = instance();
  CPluginInstance& b = instance();
  a.set("modTandemEcho.bpm", 100, 0, "Tempo");
  a.set("modTandemEcho.delay", 0.5, 1);
  a.setText("preset-name", "Mine");
  EXPECT_EQ(b.value("modTandemEcho.bpm"), 140.0);
  EXPECT_DOUBLE_EQ(b.value("modTandemEcho.base-time0"), 60.0 / 140.0);
  EXPECT_DOUBLE_EQ(b.value("modTandemEcho.delay-time", 1), 60.0 / 140.0);
  EXPECT_DOUBLE_EQ(a.value("modTandemEcho.delay-time", 1), 0.6 * 0.5);
  EXPECT_EQ(b.text("preset-name"), "Default");
  EXPECT_EQ(str(b.master->getCurrentPresetName()), "5k2w:Default");
  CStringArray labels;
  int32_t position = -1;
  b.interfaceBase->startHistory(labels, position);
  EXPECT_EQ(position, 0);
  a.interfaceBase->startHistory(labels, position);
  EXPECT_EQ(position, 1);

  // Shared values go through the local store, both ways, and a later
  // instance starts from them.
  struct Case {
    const char* key;
    double v;
    const char* dataName;
  };
  const Case cases[] = {{"meter-rmstime", 0.005, "integration-time"},
                        {"meter-releasetime", 0.3, "release-time"},
                        {"meter-peaktime", 2.5, "peak-level-hold-time"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    a.set(c.key, c.v);
    EXPECT_NEAR(b.value(c.key), c.v, 1e-9);
    EXPECT_FALSE(CAppDataLocal::instance().loadString(CString(c.dataName), CString()).isEmpty());
    b.set(c.key, c.v * 2);
    EXPECT_NEAR(a.value(c.key), c.v * 2, 1e-9);
  }
  b.setText("uicolor-params.mode-name", "Night");
  EXPECT_EQ(a.text("uicolor-params.mode-name"), "Night");
  EXPECT_EQ(str(CAppDataLocal::instance().loadString(CString("uicolor-name"), CString())), "Night");

  CPluginInstance& later = instance();
  EXPECT_EQ(later.text("uicolor-params.mode-name"), "Night");
  EXPECT_NEAR(later.value("meter-releasetime"), 0.6, 1e-9);
  // Derived and host values stay each instance's own.
  a.set("host-bpm", 77);
  EXPECT_EQ(b.value("host-bpm"), 120.0);
}

} // namespace
} // namespace orv

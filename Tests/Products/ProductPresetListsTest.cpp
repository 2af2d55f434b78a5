// The built-in routing and colour preset lists as the product embeds them,
// read through the global application-data store.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamFormat.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CAudioPresetBankList.h"
#include "Core/CAppData.h"
#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataGroup.h"
#include "Core/CAppDataLocal.h"
#include "Core/CApplication.h"
#include "Core/CByteArray.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CMemoryReader.h"
#include "Core/CObject.h"
#include "Core/CResourceRegistry.h"
#include "Core/EmbeddedResourceRow.h"
#include "Products/InterfaceTestSupport.h"
#include "Products/PluginTestSupport.h"
#include "Products/ProductApplication.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/TestText.h"
#include "TandemEcho/CreatorTables.h"
#include "UI/CDynamicPalette.h"
#include "UI/CPaletteRecord.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using testing::ElementsAreArray;

// A scratch folder for the stores, so that no user file hides a default.
const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("presetlists"));

const char* const kRoutingNames[] = {
    "Stereo",          "2.1 Stereo",      "5.1 Surround (Multi)", "5.1 Surround (Groups)", "7.1 Surround (Multi)",
    "7.1 Surround (Groups)", "Dual Mono", "Mid-Side Stereo",      "Mid-Side Linked",       "Mono To Stereo",
    "Stereo Side-Chain", "Mono Side-Chain", "Force Mono",         "Stereo Swap",           "Stereo To Mono",
};

const char* const kColorNames[] = {
    "Gray", "Gray Blue", "Blue",  "Beige", "Red",       "Green",      "Orange",     "Brown",
    "White", "Cyan",     "Black", "Navy",  "Gray Soft", "Beige Soft", "Femme Pink",
};

const std::vector<std::string> kRoutingKeys = {"group-names", "grouping",    "in-channel-names", "in-routing",
                                               "ms-pairs",    "out-routing", "show-all-channels"};

// Routing values the library knows but this product does not define: their
// element ranges (8 internal channels).
const std::map<std::string, std::pair<double, double>> kLibraryOnlyRanges = {
    {"ms-pairs", {0, 8}},
    {"sidechain", {0, 7}},
    {"sidechain-mute", {0, 1}},
};

// What a routing preset needs of the product: mid/side pairs, a side-chain.
struct Needs {
  bool midSide = false;
  bool sidechain = false;
};
const std::map<std::string, Needs> kNeeds = {
    {"Mid-Side Stereo", {true, false}},
    {"Mid-Side Linked", {true, false}},
    {"Stereo Side-Chain", {false, true}},
    {"Mono Side-Chain", {false, true}},
};

void collect(CObject* object, std::map<std::string, const CAudioParamDef*>& out) {
  for (int32_t i = 0; i < object->getChildCount(); ++i) {
    CObject* child = object->getChild(i);
    if (const auto* def = dynamic_cast<const CAudioParamDef*>(child))
      out[str(def->getFullName())] = def;
    collect(child, out);
  }
}

std::vector<std::string> keysOf(const CAudioPreset& preset) {
  std::vector<std::string> keys;
  for (const auto& entry : preset.entries)
    keys.push_back(str(entry.key));
  return keys;
}

// A blob's definition name and values, read in the given format.
struct Blob {
  std::string definition;
  std::vector<std::vector<double>> values;
  std::vector<std::vector<std::string>> texts;
  std::vector<std::vector<int32_t>> rawLengths;
  std::vector<std::string> raws;
};

std::string takeText(CError* err) {
  const std::string text = str(err->getText());
  CError::release(err);
  return text;
}

::testing::AssertionResult readBlob(const CByteArray& bytes, int32_t dataType, Blob& blob) {
  CMemoryReader in(bytes.data(), bytes.length());
  CString definition;
  if (CError* err = in.readString(definition))
    return ::testing::AssertionFailure() << takeText(err);
  blob.definition = str(definition);
  CAudioParamStorage storage;
  storage.setFormat({1, dataType, false, false});
  if (CError* err = storage.load(in))
    return ::testing::AssertionFailure() << takeText(err);
  int64_t end = 0;
  if (CError* err = in.getPosition(&end))
    return ::testing::AssertionFailure() << takeText(err);
  if (end != bytes.length())
    return ::testing::AssertionFailure() << "bytes after the storage record";
  for (int32_t g = 0; g < storage.getGroupCount(); ++g) {
    const double* v = storage.getGroup(g);
    blob.values.emplace_back(v, v + storage.getElementCount(g));
    blob.texts.emplace_back();
    blob.rawLengths.emplace_back();
    for (int32_t e = 0; e < storage.getElementCount(g); ++e) {
      const int32_t id = CAudioParamStorage::toItemId(v[e]);
      if (dataType == CAudioParamFormat::kString)
        blob.texts.back().push_back(str(storage.items.getString(id)));
      if (dataType == CAudioParamFormat::kRaw) {
        if (!storage.items.hasItem(id))
          return ::testing::AssertionFailure() << "no raw item " << id;
        const CByteArray& raw = storage.items.getRaw(id);
        blob.rawLengths.back().push_back(raw.length());
        blob.raws.emplace_back(raw.data(), raw.data() + raw.length());
      }
    }
  }
  return ::testing::AssertionSuccess();
}

class ProductPresetListsTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(test::startProductApplication(), nullptr);
    capture.take();
    CObject* audio = CObject::getSharedRoot()->findObject(CString("shared::audio"));
    ASSERT_NE(audio, nullptr);
    collect(audio, defs);
  }
  void TearDown() override { test::stopProductApplication(); }

  // The one bank of the global list of that name.
  void loadList(const char* name, CAudioPresetBank& bank) {
    CByteArray bytes;
    ASSERT_EQ(errorLines(CAppDataGlobal::instance().load(CString(name), bytes, CAppData::kListBlockId, true)),
              std::vector<std::string>{});
    ASSERT_GT(bytes.length(), 0) << name;
    CAudioPresetBankList list;
    CMemoryReader in(bytes.data(), bytes.length());
    ASSERT_EQ(errorLines(list.load(in)), std::vector<std::string>{});
    ASSERT_EQ(list.banks.count(), 1);
    bank = *list.banks[0];
  }

  const CAudioParamInfo* info(const std::string& fullName) const {
    const auto it = defs.find(fullName);
    return it == defs.end() ? nullptr : &it->second->getInfo();
  }

  test::CLogCapture capture;
  std::map<std::string, const CAudioParamDef*> defs;
};

std::vector<std::string> prefixed(const char* prefix, const char* const* names, size_t n) {
  std::vector<std::string> out;
  for (size_t i = 0; i < n; ++i)
    out.push_back(std::string(prefix) + names[i]);
  return out;
}

TEST_F(ProductPresetListsTest, RoutingPresetsInOrderWithTheirKeys) {
  CAudioPresetBank bank;
  ASSERT_NO_FATAL_FAILURE(loadList("routing-presets-sys", bank));
  EXPECT_EQ(str(bank.name), "");
  std::vector<std::string> names;
  for (const CAudioPreset* preset : bank.presets)
    names.push_back(str(preset->name));
  EXPECT_THAT(names, ElementsAreArray(prefixed("KTIO:", kRoutingNames, std::size(kRoutingNames))));
  EXPECT_TRUE(bank.isCompatibleWith(CString("KTIO")));

  std::vector<std::string> withSidechain = kRoutingKeys;
  withSidechain.insert(withSidechain.begin() + 6, {"sidechain", "sidechain-mute"});
  std::sort(withSidechain.begin(), withSidechain.end());
  int sidechainPresets = 0;
  for (const CAudioPreset* preset : bank.presets) {
    SCOPED_TRACE(str(preset->name));
    const std::vector<std::string> keys = keysOf(*preset);
    if (keys.size() == withSidechain.size()) {
      EXPECT_EQ(keys, withSidechain);
      ++sidechainPresets;
    } else {
      EXPECT_EQ(keys, kRoutingKeys);
    }
  }
  EXPECT_EQ(sidechainPresets, 9);
}

TEST_F(ProductPresetListsTest, RoutingValuesLieInTheirParametersRanges) {
  CAudioPresetBank bank;
  ASSERT_NO_FATAL_FAILURE(loadList("routing-presets-sys", bank));
  ASSERT_EQ(bank.presets.count(), 15);
  for (const CAudioPreset* preset : bank.presets) {
    SCOPED_TRACE(str(preset->name));
    std::map<std::string, Blob> blobs;
    for (const auto& entry : preset->entries) {
      const std::string key = str(entry.key);
      SCOPED_TRACE(key);
      const std::string definition = "audio.modMain.io-params." + key;
      const CAudioParamInfo* i = info(definition);
      const auto only = kLibraryOnlyRanges.find(key);
      ASSERT_TRUE(i != nullptr || only != kLibraryOnlyRanges.end()) << "no definition " << definition;
      Blob& blob = blobs[key];
      ASSERT_TRUE(readBlob(entry.value, i ? i->dataType : CAudioParamFormat::kFloat, blob));
      EXPECT_EQ(blob.definition, definition);
      // The routing values are single-group.
      ASSERT_EQ(blob.values.size(), 1u);
      ASSERT_FALSE(blob.values[0].empty());
      const double lo = i ? i->minValues[0] : only->second.first;
      const double hi = i ? i->maxValues[0] : only->second.second;
      for (const double v : blob.values[0]) {
        if (i == nullptr || i->dataType == CAudioParamFormat::kFloat) {
          EXPECT_TRUE(v >= lo && v <= hi) << v << " outside " << lo << " to " << hi;
          EXPECT_EQ(v, std::round(v));
        }
      }
    }
    // One element per internal channel; 8 group names; every input named.
    for (const char* key : {"grouping", "in-routing", "out-routing", "ms-pairs", "sidechain", "sidechain-mute"}) {
      if (blobs.count(key)) {
        EXPECT_EQ(blobs[key].values[0].size(), 8u) << key;
      }
    }
    EXPECT_EQ(blobs["group-names"].texts[0].size(), 8u);
    EXPECT_EQ(blobs["show-all-channels"].values[0].size(), 1u);
    const std::vector<std::string>& inputs = blobs["in-channel-names"].texts[0];
    for (const std::string& name : inputs)
      EXPECT_FALSE(name.empty());
    double highestInput = 0;
    for (const double v : blobs["in-routing"].values[0])
      highestInput = std::fmax(highestInput, v);
    EXPECT_EQ(highestInput, double(inputs.size())) << "every named input feeds a channel";
    if (blobs.count("sidechain-mute")) {
      // A muted channel carries a side-chain input and feeds no output.
      for (size_t c = 0; c < 8; ++c) {
        if (blobs["sidechain-mute"].values[0][c] != 0) {
          EXPECT_EQ(blobs["out-routing"].values[0][c], 0) << "channel " << c;
          EXPECT_NE(blobs["in-routing"].values[0][c], 0) << "channel " << c;
        }
      }
    }
  }
}

TEST_F(ProductPresetListsTest, OnlyMidSideAndSideChainPresetsNeedThoseFeatures) {
  CAudioPresetBank bank;
  ASSERT_NO_FATAL_FAILURE(loadList("routing-presets-sys", bank));
  for (const CAudioPreset* preset : bank.presets) {
    const std::string name = str(preset->name).substr(5);
    SCOPED_TRACE(name);
    const auto it = kNeeds.find(name);
    const Needs needs = it == kNeeds.end() ? Needs{} : it->second;
    for (const bool midSide : {false, true})
      for (const bool sidechain : {false, true})
        EXPECT_EQ(preset->checkRoutingParams(midSide, sidechain),
                  (midSide || !needs.midSide) && (sidechain || !needs.sidechain))
            << "mid/side " << midSide << ", side-chain " << sidechain;
  }
}

TEST_F(ProductPresetListsTest, ColourPresetsCarryTheirNameAndAPaletteThatApplies) {
  CAudioPresetBank bank;
  ASSERT_NO_FATAL_FAILURE(loadList("uicolor-presets", bank));
  EXPECT_EQ(str(bank.name), "");
  ASSERT_EQ(bank.presets.count(), int32_t(std::size(kColorNames)));
  EXPECT_TRUE(bank.isCompatibleWith(CString("KTUS")));
  const CAudioParamInfo* modeName = info("audio.modMain.uicolor-params.mode-name");
  const CAudioParamInfo* paletteInfo = info("audio.modMain.uicolor-params.palette");
  ASSERT_NE(modeName, nullptr);
  ASSERT_NE(paletteInfo, nullptr);
  // The palette of an editor's interface root beside an instance.
  test::CPluginInstance plugin;
  ASSERT_EQ(plugin.build(), std::vector<std::string>{});
  test::CInterfaceRoot ui;
  ASSERT_EQ(ui.build(plugin.root), std::vector<std::string>{});
  auto* palette = ui.find<CDynamicPalette>("ui.palette");
  ASSERT_NE(palette, nullptr);
  CByteArray own;
  palette->encode(own);
  CPaletteRecord ownRecord;
  ASSERT_EQ(errorLines(ownRecord.decode(own)), std::vector<std::string>{});
  std::vector<std::string> paletteNames;
  for (const CPaletteRecord::CEntry* e : ownRecord.entries)
    paletteNames.push_back(str(e->name));
  for (size_t p = 0; p < std::size(kColorNames); ++p) {
    const CAudioPreset& preset = *bank.presets[int32_t(p)];
    SCOPED_TRACE(kColorNames[p]);
    EXPECT_EQ(str(preset.name), std::string("KTUS:") + kColorNames[p]);
    EXPECT_EQ(keysOf(preset), (std::vector<std::string>{"mode-name", "palette"}));
    Blob name, colors;
    ASSERT_TRUE(readBlob(*preset.findEntry(CString("mode-name")), modeName->dataType, name));
    EXPECT_EQ(name.definition, "audio.modMain.uicolor-params.mode-name");
    EXPECT_EQ(name.texts, (std::vector<std::vector<std::string>>{{kColorNames[p]}}));
    ASSERT_TRUE(readBlob(*preset.findEntry(CString("palette")), paletteInfo->dataType, colors));
    EXPECT_EQ(colors.definition, "audio.modMain.uicolor-params.palette");
    ASSERT_EQ(colors.raws.size(), 1u);
    EXPECT_GT(colors.raws[0].size(), 8u) << "no preset stays empty";
    // Every colour it names is a colour of the palette.
    CByteArray record;
    record.assign(colors.raws[0].data(), int32_t(colors.raws[0].size()));
    CPaletteRecord decoded;
    ASSERT_EQ(errorLines(decoded.decode(record)), std::vector<std::string>{});
    // Every colour of the palette, in its order, so that no scheme leaves a
    // colour of the one before.
    std::vector<std::string> names;
    for (const CPaletteRecord::CEntry* e : decoded.entries)
      names.push_back(str(e->name));
    EXPECT_EQ(names, paletteNames);
    capture.take();
    EXPECT_EQ(errorLines(palette->apply(record)), std::vector<std::string>{});
    EXPECT_EQ(capture.take(), std::vector<std::string>{}) << "no error or \"Color not found\" line";
    for (const CPaletteRecord::CEntry* e : decoded.entries)
      if (const CDynamicColor* c = palette->lookup(e->name)) {
        EXPECT_EQ(c->tone, e->tone) << str(e->name);
        EXPECT_EQ(c->opacity, e->opacity) << str(e->name);
      }
  }
}

TEST_F(ProductPresetListsTest, StateNamesFromTheBuiltInLists) {
  struct Case {
    const char* text;
    const char* const* names;
    size_t count;
  };
  const Case cases[] = {
      {"@/routing-presets-sys", kRoutingNames, std::size(kRoutingNames)},
      {"@/uicolor-presets", kColorNames, std::size(kColorNames)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CAudioParamInfo i;
    ASSERT_EQ(errorLines(i.parseStateNames(CString("audio.selector"), CString(c.text))), std::vector<std::string>{});
    std::vector<std::string> longNames, shortNames;
    for (int32_t s = 0; s < i.stateNames.count(); ++s) {
      longNames.push_back(str(*i.stateNames[s]));
      shortNames.push_back(str(*i.stateShortNames[s]));
    }
    EXPECT_THAT(longNames, ElementsAreArray(prefixed("", c.names, c.count)));
    ASSERT_EQ(shortNames.size(), c.count);
    for (size_t s = 0; s < c.count; ++s)
      EXPECT_EQ(shortNames[s], std::string(c.names[s]).substr(0, 7));
  }
  // The routing list is global data: the product's own store has none.
  CAudioParamInfo local;
  EXPECT_THAT(errorLines(local.parseStateNames(CString("audio.selector"), CString("@routing-presets-sys"))),
              testing::Contains("No state names data available in '@routing-presets-sys'."));
}

} // namespace
} // namespace orv

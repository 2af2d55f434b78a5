// The palette: colours and their ramps, lookups, the colour list, the
// palette record through the interface parameter, and the palette cache.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Core/CAppData.h"
#include "Core/CAppDataLocal.h"
#include "Core/CAttrValue.h"
#include "Core/CByteArray.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Support/CDataSetBuilder.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/TestCreators.h"
#include "Support/TestText.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CPaletteRecord.h"
#include "UI/CValueList.h"
#include "UI/IPaletteParam.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("palette"));

// Counts the palette's "palette-updated-from-param".
class CPaletteProbe : public CObject {
public:
  static CObject* create() { return new CPaletteProbe(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT(info, "on-updated", CPaletteProbe, onUpdated);
  }
  CError* onUpdated() {
    ++updates;
    return nullptr;
  }
  int updates = 0;
};

// The interface parameter: holds the bytes; a write echoes back to the
// palette as the binding's change notification would.
class CFakePaletteParam : public IPaletteParam {
public:
  CError* getRawValue(CByteArray& out) override {
    out = value;
    return nullptr;
  }
  CError* setRawValue(const CByteArray& bytes, int32_t undoFlag) override {
    value = bytes;
    ++edits;
    lastUndoFlag = undoFlag;
    return palette != nullptr ? palette->onPaletteParamChanged() : nullptr;
  }
  CByteArray value;
  int edits = 0;
  int32_t lastUndoFlag = 0;
  CDynamicPalette* palette = nullptr;
};

using Attrs = test::CDataSetBuilder::Attrs;

class CDynamicPaletteTest : public testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    ASSERT_TRUE(test::registerTestCreators());
    CClassInfo* info = CObject::newClassInfo();
    CPaletteProbe::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("test:palette-probe"), &CPaletteProbe::create, info), nullptr);
    shared = CObject::create();
    shared->initRoot(nullptr);
    CObject::setSharedRoot(shared);
    clearCache();
  }
  void TearDown() override {
    for (CObject* r : roots)
      r->destroy();
    CObject::setSharedRoot(nullptr);
    shared->destroy();
    CCreatorRegistry::instance().clear();
  }
  static void clearCache() {
    ASSERT_EQ(CAppDataLocal::instance().save(CString(CDynamicPalette::kCacheName), CByteArray(), nullptr,
                                             CAppData::kDataBlockId),
              nullptr);
  }

  // "ui" (a bridge owner) with the palette of the given colours (after the
  // colour list) and a probe that listens to it.
  CDynamicPalette* load(const std::vector<std::pair<std::string, Attrs>>& colors) {
    test::CDataSetBuilder b;
    std::vector<std::string> children{b.child("ui:value-list-manual", "color-list", b.element({}))};
    for (const auto& [name, attrs] : colors)
      children.push_back(b.child(name.rfind("group", 0) == 0 ? "core:object" : "ui:dynamic-color", name,
                                 b.element(attrs)));
    const std::string ui = b.child(
        "ui:ui-event-bridge", "ui",
        b.element({}, {b.child("ui:dynamic-palette", "palette", b.element({}, children)),
                       b.child("test:palette-probe", "probe", b.element({}))}));
    bytes.push_back(b.finish(b.element({}, {ui})));
    CObject* r = CObject::create();
    r->initRoot(new CObjectEventHost());
    roots.push_back(r);
    CMemoryReaderStatic reader(bytes.back().data(), int32_t(bytes.back().size()));
    EXPECT_EQ(errorLines(r->loadDataSet(reader, false)), std::vector<std::string>{});
    probe = dynamic_cast<CPaletteProbe*>(r->findObject(CString("ui.probe")));
    if (probe != nullptr)
      probe->listenObject(CString("ui.palette"), CString("palette-updated-from-param"), CString("on-updated"));
    return dynamic_cast<CDynamicPalette*>(r->findObject(CString("ui.palette")));
  }
  CDynamicPalette* loadThree() {
    return load({{"group-main", {{"title", "Main"}}},
                 {"knob", {{"title", "Knob"}, {"tone", "ff0000"}, {"contrast", "0.5"}, {"editable-features", "bt"}}},
                 {"Text", {{"title", "Text"}, {"tone", "e0e0e0"}, {"brightness", "2"}, {"editable-features", "bcot"}}},
                 {"Shadow", {{"title", "Shadow"}, {"tone", "000000"}, {"opacity", "0.5"}, {"editable-features", "e"}}}});
  }

  CObject* shared = nullptr;
  std::vector<CObject*> roots;
  std::vector<std::string> bytes;
  CPaletteProbe* probe = nullptr;
};

std::vector<int> entryOf(const CColor& c, int i) {
  const uint8_t* e = c.entry(i);
  return {e[0], e[1], e[2], e[3]};
}

TEST_F(CDynamicPaletteTest, FindColorLogsAnUnknownNameAndGivesThePlaceholder) {
  CDynamicPalette* palette = loadThree();
  ASSERT_NE(palette, nullptr);
  test::CLogCapture capture;
  CColor* c = palette->findColor(CString("Nope"));
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"Color not found: 'Nope' // ui.palette"});
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c, palette->getPlaceholder());
  EXPECT_EQ(c->opacity, 1.0);
  EXPECT_FALSE(c->hasTable());
  EXPECT_EQ(palette->lookup(CString("Nope")), nullptr);
  EXPECT_EQ(capture.count(), 1u) << "lookup is silent";
  EXPECT_EQ(palette->findColor(CString("knob")), &palette->lookup(CString("knob"))->ramp);
  EXPECT_FALSE(palette->getUntinted()->hasTable());
  EXPECT_EQ(palette->getUntinted()->opacity, 1.0);
}

TEST_F(CDynamicPaletteTest, ColorListHoldsEditableColoursAndHeadings) {
  CDynamicPalette* palette = loadThree();
  ASSERT_NE(palette, nullptr);
  CValueList* list = dynamic_cast<CValueList*>(palette->findChild(CString("color-list")));
  ASSERT_NE(list, nullptr);
  std::vector<std::string> values;
  for (const CString* v : list->values)
    values.push_back(str(*v));
  EXPECT_EQ(values, (std::vector<std::string>{"Main", "[IMG=is.button#Color:knob] Knob;knob",
                                               "[IMG=is.button#Color:Text] Text;Text"}))
      << "the heading has no ';'; \"Shadow\" (features e only) is not listed";
  EXPECT_EQ(list->titles.count(), list->values.count());
}

TEST_F(CDynamicPaletteTest, EditableFeatures) {
  struct Case {
    const char* text;
    uint8_t features;
  } const cases[] = {
      {"bcot", CDynamicColor::kFeatureB | CDynamicColor::kFeatureC | CDynamicColor::kFeatureO |
                   CDynamicColor::kFeatureT},
      {"+b-t", CDynamicColor::kFeatureB},
      {"-", 0},
      {"-bc", 0},
      {"e", CDynamicColor::kFeatureE},
      {"bt-b", CDynamicColor::kFeatureT},
      {"", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CDynamicColor::parseFeatures(CString(c.text)), c.features) << c.text;
}

TEST_F(CDynamicPaletteTest, RampEnabledAndStamp) {
  CDynamicPalette* palette = loadThree();
  ASSERT_NE(palette, nullptr);
  CDynamicColor* knob = palette->lookup(CString("knob"));
  EXPECT_EQ(entryOf(knob->ramp, 255), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_FALSE(knob->enabled) << "brightness 0";
  EXPECT_TRUE(palette->lookup(CString("Text"))->enabled);
  // Feature "e" with brightness <= 0 paints nothing.
  CDynamicColor* shadow = palette->lookup(CString("Shadow"));
  EXPECT_EQ(shadow->ramp.opacity, 0.0);
  ASSERT_EQ(shadow->setAttrString(CString("brightness"), CString("1"), true), nullptr);
  EXPECT_TRUE(shadow->enabled);
  EXPECT_EQ(shadow->ramp.opacity, 0.5);

  const int64_t stamp = palette->getChangeStamp();
  const int32_t counter = knob->ramp.changeCounter();
  ASSERT_EQ(knob->setAttrString(CString("tone"), CString("00ff00"), true), nullptr);
  EXPECT_EQ(palette->getChangeStamp(), stamp + 1);
  EXPECT_EQ(knob->ramp.changeCounter(), counter + 1) << "one rebuild";
  EXPECT_EQ(entryOf(knob->ramp, 255), (std::vector<int>{0, 255, 0, 255}));

  // A bad tone or number is an error and changes nothing.
  EXPECT_EQ(errorLines(knob->setAttrString(CString("tone"), CString("zz"), true)).at(0),
            "Invalid color tone 'zz'.");
  EXPECT_EQ(knob->tone, 0x00ff00);
  EXPECT_FALSE(errorLines(knob->setAttrString(CString("contrast"), CString("nan"), true)).empty());
  EXPECT_EQ(knob->contrast, 0.5);
  EXPECT_EQ(palette->getChangeStamp(), stamp + 1);
}

TEST_F(CDynamicPaletteTest, RecordRoundTripAndApply) {
  CDynamicPalette* palette = loadThree();
  ASSERT_NE(palette, nullptr);
  CByteArray before;
  palette->encode(before);
  CPaletteRecord record;
  ASSERT_EQ(record.decode(before), nullptr);
  ASSERT_EQ(record.entries.count(), 3);
  EXPECT_EQ(str(record.entries[0]->name), "knob");
  EXPECT_EQ(record.entries[0]->tone, 0xff0000);
  EXPECT_EQ(record.entries[1]->brightness, 2.0);
  EXPECT_EQ(record.entries[2]->opacity, 0.5);
  CByteArray again;
  record.encode(again);
  EXPECT_EQ(std::string(before.data(), before.data() + before.length()),
            std::string(again.data(), again.data() + again.length()));

  // An empty item changes nothing.
  const int64_t stamp = palette->getChangeStamp();
  EXPECT_EQ(palette->apply(CByteArray()), nullptr);
  EXPECT_EQ(palette->getChangeStamp(), stamp);

  // Unknown names are ignored, colours the record lacks keep their values,
  // tone -1 keeps the tone; the stamp moves once.
  CPaletteRecord edit;
  CPaletteRecord::CEntry* e = edit.add(CString("knob"));
  e->tone = 0x0000ff;
  e->brightness = 5;
  e = edit.add(CString("Nope"));
  e->tone = 0x123456;
  e = edit.add(CString("Text"));
  e->contrast = 0.7;
  CByteArray editBytes;
  edit.encode(editBytes);
  test::CLogCapture capture;
  EXPECT_EQ(palette->apply(editBytes), nullptr);
  EXPECT_EQ(capture.count(), 0u);
  EXPECT_EQ(palette->getChangeStamp(), stamp + 1);
  EXPECT_EQ(palette->lookup(CString("knob"))->tone, 0x0000ff);
  EXPECT_EQ(palette->lookup(CString("knob"))->brightness, 5.0);
  EXPECT_EQ(palette->lookup(CString("Text"))->tone, 0xe0e0e0);
  EXPECT_EQ(palette->lookup(CString("Text"))->contrast, 0.7);
  EXPECT_EQ(palette->lookup(CString("Shadow"))->opacity, 0.5);
}

TEST_F(CDynamicPaletteTest, BadRecordsChangeNothing) {
  CDynamicPalette* palette = loadThree();
  ASSERT_NE(palette, nullptr);
  CByteArray good;
  palette->encode(good);
  auto mutate = [&](auto f) {
    std::string s(good.data(), good.data() + good.length());
    f(s);
    CByteArray out;
    out.assign(s.data(), int32_t(s.size()));
    return out;
  };
  struct Case {
    const char* what;
    CByteArray bytes;
    const char* message;
  };
  std::vector<Case> cases;
  cases.push_back({"bad magic", mutate([](std::string& s) { s[0] = 'x'; }),
                   "Invalid palette record: bad magic."});
  cases.push_back({"short", mutate([](std::string& s) { s.resize(s.size() - 1); }),
                   "Invalid palette record: short record."});
  cases.push_back({"three bytes", mutate([](std::string& s) { s.resize(3); }),
                   "Invalid palette record: short record."});
  cases.push_back({"huge count", mutate([](std::string& s) { s[7] = 0x7f; }),
                   "Invalid palette record: bad colour count."});
  cases.push_back({"negative count", mutate([](std::string& s) { s[7] = char(0x80); }),
                   "Invalid palette record: bad colour count."});
  cases.push_back({"name past the end", mutate([](std::string& s) { s[11] = 0x10; }),
                   "Invalid palette record: short record."});
  cases.push_back({"nan brightness", mutate([](std::string& s) {
                     // knob: count 4 + name 4 + 4, tone 4, then brightness
                     const size_t at = 8 + 4 + 4 + 4;
                     const char nan[8] = {0, 0, 0, 0, 0, 0, char(0xf8), 0x7f};
                     s.replace(at, 8, nan, 8);
                   }),
                   "Invalid palette record: number not finite."});
  cases.push_back({"tone out of range", mutate([](std::string& s) { s[8 + 4 + 4 + 3] = 0x01; }),
                   "Invalid palette record: tone out of range."});
  // The knob's brightness (at 20) and contrast (at 28) set to a value.
  auto shade = [&](size_t at, double value) {
    return mutate([=](std::string& s) { s.replace(at, 8, reinterpret_cast<const char*>(&value), 8); });
  };
  const char* const kShadeRange = "Invalid palette record: brightness or contrast out of range.";
  // Finite, but NaN once the lightness is cubed.
  cases.push_back({"huge brightness", shade(20, 1.15e164), kShadeRange});
  cases.push_back({"brightness past 100", shade(20, 100.000001), kShadeRange});
  cases.push_back({"brightness below -100", shade(20, -100.5), kShadeRange});
  cases.push_back({"contrast past 100", shade(28, 101), kShadeRange});
  cases.push_back({"contrast below -100", shade(28, -1e300), kShadeRange});
  const int64_t stamp = palette->getChangeStamp();
  for (const Case& c : cases) {
    const std::vector<std::string> lines = errorLines(palette->apply(c.bytes));
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines[0], c.message) << c.what;
    CByteArray now;
    palette->encode(now);
    EXPECT_EQ(std::string(now.data(), now.data() + now.length()),
              std::string(good.data(), good.data() + good.length()))
        << c.what;
  }
  EXPECT_EQ(palette->getChangeStamp(), stamp);

  // The ends of the range are taken.
  for (const auto& [at, value] : {std::pair{20, 100.0}, std::pair{20, -100.0}, std::pair{28, 100.0},
                                  std::pair{28, -100.0}}) {
    EXPECT_EQ(palette->apply(shade(size_t(at), value)), nullptr) << at << " " << value;
    EXPECT_EQ(at == 20 ? palette->lookup(CString("knob"))->brightness : palette->lookup(CString("knob"))->contrast,
              value);
  }
}

TEST_F(CDynamicPaletteTest, ParameterChangesAndOwnWrites) {
  CDynamicPalette* palette = loadThree();
  ASSERT_NE(palette, nullptr);
  CFakePaletteParam param;
  param.palette = palette;
  palette->setPaletteParam(&param);

  CPaletteRecord edit;
  edit.add(CString("knob"))->tone = 0x336699;
  edit.encode(param.value);
  EXPECT_EQ(palette->onPaletteParamChanged(), nullptr);
  EXPECT_EQ(probe->updates, 1);
  EXPECT_EQ(palette->lookup(CString("knob"))->tone, 0x336699);

  // A bad record from the parameter: an error, no event, nothing changed.
  param.value.assign("junk", 4);
  EXPECT_FALSE(errorLines(palette->onPaletteParamChanged()).empty());
  EXPECT_EQ(probe->updates, 1);

  // The palette's own write: one edit with undo flag 1, and its echo is not
  // applied or announced.
  palette->lookup(CString("Text"))->tone = 0x101010;
  EXPECT_EQ(palette->writeToParam(), nullptr);
  EXPECT_EQ(param.edits, 1);
  EXPECT_EQ(param.lastUndoFlag, 1);
  EXPECT_EQ(probe->updates, 1);
  CPaletteRecord written;
  ASSERT_EQ(written.decode(param.value), nullptr);
  EXPECT_EQ(written.find(CString("Text"))->tone, 0x101010);
  EXPECT_EQ(written.entries.count(), 3);
}

TEST_F(CDynamicPaletteTest, CacheGivesTheNextPaletteTheAppliedColours) {
  CDynamicPalette* first = loadThree();
  ASSERT_NE(first, nullptr);
  CFakePaletteParam param;
  first->setPaletteParam(&param);
  CPaletteRecord edit;
  CPaletteRecord::CEntry* e = edit.add(CString("knob"));
  e->tone = 0x00ff00;
  e->opacity = 0.25;
  edit.encode(param.value);
  ASSERT_EQ(first->onPaletteParamChanged(), nullptr);

  CDynamicPalette* second = loadThree();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->lookup(CString("knob"))->tone, 0x00ff00);
  EXPECT_EQ(second->lookup(CString("knob"))->opacity, 0.25);
  EXPECT_EQ(entryOf(second->lookup(CString("knob"))->ramp, 255), (std::vector<int>{0, 255, 0, 255}));
  clearCache();
  CDynamicPalette* third = loadThree();
  EXPECT_EQ(third->lookup(CString("knob"))->tone, 0xff0000) << "no cache: the data set's colours";
}

} // namespace
} // namespace orv

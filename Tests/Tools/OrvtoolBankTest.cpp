#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CAudioPresetBankList.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Tools/OrvtoolTestSupport.h"
#include "UI/CPaletteRecord.h"

namespace {

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::HasSubstr;

void expectOneLine(const ToolRun& run, const std::string& start) {
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

class OrvtoolBankTest : public COrvtoolFixture {
protected:
  OrvtoolBankTest() : COrvtoolFixture("bank") {}

  ToolRun compile(const std::string& source) {
    writeContent(path("in.xml"), source);
    return orvtool({"bank", "in.xml", "out.cbf"});
  }

  // A source the tool refuses, and what its one line of error holds.
  struct CBadSource {
    const char* name;
    const char* source;
    const char* message;
  };
  // Each source fails with one line naming the source file and leaves the
  // old output and the folder as they were.
  void expectRefused(const std::vector<CBadSource>& cases) {
    for (const CBadSource& c : cases) {
      SCOPED_TRACE(c.name);
      writeContent(path("out.cbf"), "old");
      const ToolRun run = compile(c.source);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      expectOneLine(run, "orvtool bank: in.xml:");
      EXPECT_THAT(run.err, HasSubstr(c.message));
      EXPECT_EQ(contentOf(path("out.cbf")), "old");
      EXPECT_THAT(files(), testing::UnorderedElementsAre("in.xml", "out.cbf"));
    }
  }
};

std::string narrowText(const CString& s) {
  const CString n = CString::copyNarrow(s);
  return std::string(n.narrowData(), size_t(n.length()));
}

std::string messageOf(CError* err) {
  const std::string line = err ? narrowText(err->line(0)) : "";
  CError::release(err);
  return line;
}

// A blob's definition name and its groups (numbers, or texts for strings).
struct Blob {
  std::string definition;
  int32_t elementSize = 0;
  std::vector<std::vector<double>> numbers;
  std::vector<std::vector<std::string>> texts;
};

Blob readBlob(const CByteArray& bytes, int32_t dataType, int32_t elementSize = 1) {
  Blob blob;
  CMemoryReader r(bytes.data(), bytes.length());
  CString definition;
  EXPECT_EQ(messageOf(r.readString(definition)), "");
  blob.definition = narrowText(definition);
  CAudioParamStorage s;
  s.setFormat({elementSize, dataType, false, false});
  EXPECT_EQ(messageOf(s.load(r)), "");
  blob.elementSize = s.elementSize;
  for (int32_t g = 0; g < s.getGroupCount(); ++g) {
    blob.numbers.emplace_back();
    blob.texts.emplace_back();
    for (int32_t v = 0; v < s.getElementCount(g) * s.elementSize; ++v) {
      const double value = s.getGroup(g)[v];
      blob.numbers.back().push_back(value);
      if (dataType == CAudioParamFormat::kString)
        blob.texts.back().push_back(narrowText(s.items.getString(CAudioParamStorage::toItemId(value))));
    }
  }
  return blob;
}

const CByteArray& entryOf(const CAudioPreset& preset, const char* key) {
  static const CByteArray none;
  const CByteArray* blob = preset.findEntry(CString(key));
  EXPECT_NE(blob, nullptr) << key;
  return blob ? *blob : none;
}

} // namespace

TEST_F(OrvtoolBankTest, CompilesSharedAndOwnEntriesIntoOneBankBlock) {
  const ToolRun run = compile(R"(<?xml version="1.0"?>
<!-- a comment -->
<bank name="My Bank" def-prefix="audio.x.">
  <shared>
    <number key="bpm" values="140"/>
    <string key="names" values="L,R;a\,b\;c\\d,"/>
  </shared>
  <preset name="5k2w:Zeta">
    <number key="delay" values="0.5;-1e-3"/>
    <number key="pair" element-size="2" values="1 2, 3  4;5 6"/>
    <string key="empty" values=""/>
  </preset>
  <preset name="5k2w:Alpha">
    <number key="delay" def="audio.other.delay" values=" 1 , 2 "/>
  </preset>
</bank>
)");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_THAT(files(), testing::UnorderedElementsAre("in.xml", "out.cbf"));

  CAudioPresetBank bank;
  ASSERT_EQ(messageOf(bank.loadFile(CString(path("out.cbf").c_str()))), "");
  EXPECT_EQ(narrowText(bank.name), "My Bank");
  ASSERT_EQ(bank.presets.count(), 2);
  const CAudioPreset& zeta = *bank.presets[0];
  const CAudioPreset& alpha = *bank.presets[1];
  EXPECT_EQ(narrowText(zeta.name), "5k2w:Zeta");
  EXPECT_EQ(narrowText(alpha.name), "5k2w:Alpha");
  std::vector<std::string> keys;
  for (const auto& entry : zeta.entries)
    keys.push_back(narrowText(entry.key));
  EXPECT_THAT(keys, ElementsAre("bpm", "delay", "empty", "names", "pair"));
  EXPECT_EQ(alpha.entries.count(), 3);

  const Blob bpm = readBlob(entryOf(alpha, "bpm"), CAudioParamFormat::kFloat);
  EXPECT_EQ(bpm.definition, "audio.x.bpm");
  EXPECT_EQ(bpm.numbers, (std::vector<std::vector<double>>{{140}}));
  const Blob names = readBlob(entryOf(zeta, "names"), CAudioParamFormat::kString);
  EXPECT_EQ(names.texts, (std::vector<std::vector<std::string>>{{"L", "R"}, {"a,b;c\\d", ""}}));
  const Blob delay = readBlob(entryOf(zeta, "delay"), CAudioParamFormat::kFloat);
  EXPECT_EQ(delay.numbers, (std::vector<std::vector<double>>{{0.5}, {-1e-3}}));
  const Blob pair = readBlob(entryOf(zeta, "pair"), CAudioParamFormat::kFloat, 2);
  EXPECT_EQ(pair.numbers, (std::vector<std::vector<double>>{{1, 2, 3, 4}, {5, 6}}));
  const Blob empty = readBlob(entryOf(zeta, "empty"), CAudioParamFormat::kString);
  EXPECT_EQ(empty.texts, (std::vector<std::vector<std::string>>{{""}}));
  const Blob other = readBlob(entryOf(alpha, "delay"), CAudioParamFormat::kFloat);
  EXPECT_EQ(other.definition, "audio.other.delay");
  EXPECT_EQ(other.numbers, (std::vector<std::vector<double>>{{1, 2}}));
}

TEST_F(OrvtoolBankTest, OutputIsTheSameOnEveryRun) {
  const std::string source = R"(<bank name="B" def-prefix="p.">
  <shared><number key="z" values="1"/><number key="a" values="2;3"/></shared>
  <preset name="x"><string key="m" values="text"/></preset>
  <preset name="y"/>
</bank>)";
  ASSERT_EQ(compile(source).status, 0);
  const std::string first = contentOf(path("out.cbf"));
  ASSERT_EQ(compile(source).status, 0);
  EXPECT_EQ(contentOf(path("out.cbf")), first);
  ASSERT_GT(first.size(), 14u);
  EXPECT_EQ(first.substr(0, 4), "abnk");
}

TEST_F(OrvtoolBankTest, BadSourcesGiveOneLineAndLeaveTheOldOutput) {
  expectRefused({
      {"not XML", "<bank name=\"B\">\n<preset name=\"p\">\n</bank>", "in.xml:3: not well-formed XML"},
      {"wrong root", "<dataset/>", "in.xml:1: the root element is <dataset>, not <bank>"},
      {"bank without name", "<bank/>", "in.xml:1: <bank> has no name attribute"},
      {"unknown element", "<bank name=\"B\">\n  <presets/>\n</bank>", "in.xml:2: <presets> is neither"},
      {"unknown entry", "<bank name=\"B\"><preset name=\"p\">\n<raw key=\"k\" values=\"\"/></preset></bank>",
       "in.xml:2: <raw> is not an entry"},
      {"unknown attribute", "<bank name=\"B\"><preset name=\"p\"><number key=\"k\" value=\"1\"/></preset></bank>",
       "in.xml:1: <number> has an unknown attribute 'value'"},
      {"missing values", "<bank name=\"B\"><preset name=\"p\"><number key=\"k\"/></preset></bank>",
       "<number> has no values attribute"},
      {"preset without name", "<bank name=\"B\"><preset/></bank>", "<preset> has no name attribute"},
      {"empty key", "<bank name=\"B\"><preset name=\"p\"><number key=\"\" values=\"1\"/></preset></bank>",
       "an entry has an empty key"},
      {"key twice", "<bank name=\"B\"><preset name=\"p\"><number key=\"k\" values=\"1\"/>\n"
                    "<string key=\"k\" values=\"a\"/></preset></bank>",
       "in.xml:2: the key 'k' appears twice"},
      {"key shared and own",
       "<bank name=\"B\"><shared><number key=\"k\" values=\"1\"/></shared>\n"
       "<preset name=\"p\"><number key=\"k\" values=\"2\"/></preset></bank>",
       "in.xml:2: the key 'k' appears twice in the preset (shared entries included)"},
      {"shared after a preset", "<bank name=\"B\"><preset name=\"p\"/>\n<shared/></bank>",
       "in.xml:2: <shared> must come once"},
      {"bad number", "<bank name=\"B\"><preset name=\"p\"><number key=\"k\" values=\"1.2.3\"/></preset></bank>",
       "'1.2.3' is not a number"},
      {"number with unit", "<bank name=\"B\"><preset name=\"p\"><number key=\"k\" values=\"3 dB\"/></preset></bank>",
       "has 2 components, not 1"},
      {"empty element", "<bank name=\"B\"><preset name=\"p\"><number key=\"k\" values=\"1;;2\"/></preset></bank>",
       "an element of group 1 of '1;;2' has no value"},
      {"no values", "<bank name=\"B\"><preset name=\"p\"><number key=\"k\" values=\"\"/></preset></bank>",
       "has no value"},
      {"components short",
       "<bank name=\"B\"><preset name=\"p\"><number key=\"k\" element-size=\"2\" values=\"1 2,3\"/></preset></bank>",
       "has 1 components, not 2"},
      {"bad element size",
       "<bank name=\"B\"><preset name=\"p\"><number key=\"k\" element-size=\"0\" values=\"1\"/></preset></bank>",
       "element-size '0' is not a whole number from 1 to 64"},
      {"text inside", "<bank name=\"B\"><preset name=\"p\">words</preset></bank>", "text inside <preset>"},
  });

  const std::string longName(70000, 'n');
  const ToolRun tooLong = compile("<bank name=\"" + longName + "\"/>");
  EXPECT_EQ(tooLong.status, 1);
  expectOneLine(tooLong, "orvtool bank: in.xml:1: the bank name is longer than the 61440 bytes");
}

TEST_F(OrvtoolBankTest, MissingInputAndBadCommandLines) {
  const ToolRun missing = orvtool({"bank", "absent.xml", "out.cbf"});
  EXPECT_EQ(missing.status, 1);
  expectOneLine(missing, "orvtool bank: ");
  EXPECT_THAT(missing.err, HasSubstr("absent.xml"));
  EXPECT_TRUE(files().empty());

  const ToolRun noOutput = orvtool({"bank", "in.xml"});
  EXPECT_EQ(noOutput.status, 2);
  const ToolRun help = orvtool({"bank", "--help"});
  EXPECT_EQ(help.status, 2);
  EXPECT_THAT(help.out, HasSubstr("Usage: orvtool bank <IN.xml> <OUT> [options]\n"));
  EXPECT_THAT(orvtool({"--help"}).out, HasSubstr("orvtool bank IN.xml OUT"));
}

namespace {

// The byte lengths and first bytes of a raw blob's items, per group.
std::vector<std::vector<std::string>> rawItems(const CByteArray& bytes, std::string& definition) {
  std::vector<std::vector<std::string>> groups;
  CMemoryReader r(bytes.data(), bytes.length());
  CString name;
  EXPECT_EQ(messageOf(r.readString(name)), "");
  definition = narrowText(name);
  CAudioParamStorage s;
  s.setFormat({1, CAudioParamFormat::kRaw, false, false});
  EXPECT_EQ(messageOf(s.load(r)), "");
  for (int32_t g = 0; g < s.getGroupCount(); ++g) {
    groups.emplace_back();
    for (int32_t e = 0; e < s.getElementCount(g); ++e) {
      const CByteArray& item = s.items.getRaw(CAudioParamStorage::toItemId(s.getGroup(g)[e]));
      groups.back().emplace_back(reinterpret_cast<const char*>(item.data()), size_t(item.length()));
    }
  }
  return groups;
}

} // namespace

TEST_F(OrvtoolBankTest, CompilesABankListIntoOneListBlock) {
  const ToolRun run = compile(R"(<?xml version="1.0"?>
<banklist def-prefix="audio.list.">
  <bank name="">
    <shared><bytes key="palette" values=""/></shared>
    <preset name="KTUS:Gray"><string key="mode-name" values="Gray"/></preset>
    <preset name="KTUS:Blue"><string key="mode-name" values="Blue"/></preset>
  </bank>
  <!-- its own prefix -->
  <bank name="Second" def-prefix="audio.own.">
    <preset name="x"><bytes key="raw" values="41 62,00ff; 7A"/></preset>
  </bank>
</banklist>
)");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(contentOf(path("out.cbf")).substr(0, 4), "alst");

  CAudioPresetBankList list;
  ASSERT_EQ(messageOf(list.loadFile(CString(path("out.cbf").c_str()))), "");
  ASSERT_EQ(list.banks.count(), 2);
  const CAudioPresetBank& first = *list.banks[0];
  const CAudioPresetBank& second = *list.banks[1];
  EXPECT_EQ(narrowText(first.name), "");
  EXPECT_EQ(narrowText(second.name), "Second");
  ASSERT_EQ(first.presets.count(), 2);
  ASSERT_EQ(second.presets.count(), 1);
  EXPECT_EQ(narrowText(first.presets[1]->name), "KTUS:Blue");
  const Blob mode = readBlob(entryOf(*first.presets[1], "mode-name"), CAudioParamFormat::kString);
  EXPECT_EQ(mode.definition, "audio.list.mode-name");
  EXPECT_EQ(mode.texts, (std::vector<std::vector<std::string>>{{"Blue"}}));

  std::string definition;
  EXPECT_EQ(rawItems(entryOf(*first.presets[0], "palette"), definition),
            (std::vector<std::vector<std::string>>{{""}}));
  EXPECT_EQ(definition, "audio.list.palette");
  EXPECT_EQ(rawItems(entryOf(*second.presets[0], "raw"), definition),
            (std::vector<std::vector<std::string>>{{"Ab", std::string("\0\xff", 2)}, {"z"}}));
  EXPECT_EQ(definition, "audio.own.raw");

  // A bank source still gives a bank block, and an empty list a list block.
  ASSERT_EQ(compile("<bank name=\"B\"/>").status, 0);
  EXPECT_EQ(contentOf(path("out.cbf")).substr(0, 4), "abnk");
  ASSERT_EQ(compile("<banklist/>").status, 0);
  EXPECT_EQ(contentOf(path("out.cbf")).substr(0, 4), "alst");
  ASSERT_EQ(messageOf(list.loadFile(CString(path("out.cbf").c_str()))), "");
  EXPECT_EQ(list.banks.count(), 0);
}

TEST_F(OrvtoolBankTest, BadBankListSourcesGiveOneLineAndLeaveTheOldOutput) {
  expectRefused({
      {"wrong root", "<banks/>", "in.xml:1: the root element is <banks>, not <bank> or <banklist>"},
      {"list with a name", "<banklist name=\"L\"/>", "in.xml:1: <banklist> has an unknown attribute 'name'"},
      {"preset outside a bank", "<banklist>\n<preset name=\"p\"/></banklist>", "in.xml:2: <preset> is not a <bank>"},
      {"text inside", "<banklist>\n  words</banklist>", "in.xml:1: text inside <banklist>"},
      {"bank without name", "<banklist><bank/>\n<bank/></banklist>", "in.xml:1: <bank> has no name attribute"},
      {"fault in a later bank",
       "<banklist><bank name=\"A\"/>\n<bank name=\"B\"><preset name=\"p\"><number key=\"k\" "
       "values=\"x\"/></preset></bank></banklist>",
       "in.xml:2: 'x' is not a number"},
      {"odd hex digits",
       "<banklist><bank name=\"\"><preset name=\"p\"><bytes key=\"k\" values=\"abc\"/></preset></bank></banklist>",
       "an element of group 0 of 'abc' has an odd number of hexadecimal digits"},
      {"not hex",
       "<bank name=\"\"><preset name=\"p\"><bytes key=\"k\" values=\"0g\"/></preset></bank>",
       "'g' in '0g' is not a hexadecimal digit"},
      {"bytes with element size",
       "<bank name=\"\"><preset name=\"p\"><bytes key=\"k\" element-size=\"2\" values=\"\"/></preset></bank>",
       "<bytes> has an unknown attribute 'element-size'"},
  });
}

TEST_F(OrvtoolBankTest, PaletteEntriesHoldThePaletteRecord) {
  const std::string source = R"(<banklist def-prefix="audio.list.">
  <bank name="">
    <preset name="KTUS:Gray">
      <palette key="palette">
        <color name="Knob" tone="ff8000" brightness="1.5" contrast="0.5" opacity="1"/>
        <color name="Shadow" brightness="0" contrast="0.25" opacity="0.5"/>
      </palette>
    </preset>
  </bank>
</banklist>
)";
  const ToolRun run = compile(source);
  ASSERT_EQ(run.status, 0) << run.err;
  CAudioPresetBankList list;
  ASSERT_EQ(messageOf(list.loadFile(CString(path("out.cbf").c_str()))), "");
  std::string definition;
  const auto items = rawItems(entryOf(*list.banks[0]->presets[0], "palette"), definition);
  EXPECT_EQ(definition, "audio.list.palette");
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(items[0].size(), 1u);
  CByteArray bytes;
  bytes.assign(items[0][0].data(), int32_t(items[0][0].size()));
  CPaletteRecord record;
  ASSERT_EQ(messageOf(record.decode(bytes)), "");
  ASSERT_EQ(record.entries.count(), 2);
  EXPECT_EQ(narrowText(record.entries[0]->name), "Knob");
  EXPECT_EQ(record.entries[0]->tone, 0xff8000);
  EXPECT_EQ(record.entries[0]->brightness, 1.5);
  EXPECT_EQ(record.entries[1]->tone, -1) << "no tone: keep";
  EXPECT_EQ(record.entries[1]->contrast, 0.25);
  EXPECT_EQ(record.entries[1]->opacity, 0.5);

  // --palette-of writes the record itself.
  const ToolRun of = orvtool({"bank", "--palette-of", "KTUS:Gray", "in.xml", "gray.plt"});
  ASSERT_EQ(of.status, 0) << of.err;
  EXPECT_EQ(contentOf(path("gray.plt")), items[0][0]);
  expectOneLine(orvtool({"bank", "--palette-of", "KTUS:None", "in.xml", "none.plt"}), "orvtool bank: no preset");

  struct Case {
    const char* color;
    const char* message;
  } const cases[] = {
      {R"(<color name="A" tone="fff" brightness="0" contrast="0.5" opacity="1"/>)", "is not six hexadecimal"},
      {R"(<color name="A" brightness="x" contrast="0.5" opacity="1"/>)", "is not a finite number"},
      {R"(<color name="A" brightness="0" contrast="nan" opacity="1"/>)", "is not a finite number"},
      {R"(<color name="A" brightness="0" contrast="0.5"/>)", "has no opacity attribute"},
      {R"(<colour name="A"/>)", "is not a <color>"},
      {R"(<color name="A" brightness="0" contrast="0.5" opacity="1"/><color name="A" brightness="0" contrast="0.5" opacity="1"/>)",
       "appears twice"},
      {"", "holds no <color>"},
  };
  for (const Case& c : cases) {
    const ToolRun bad = compile(std::string("<bank name=\"B\"><preset name=\"p\"><palette key=\"palette\">") +
                                c.color + "</palette></preset></bank>");
    EXPECT_NE(bad.status, 0) << c.color;
    EXPECT_THAT(bad.err, HasSubstr(c.message)) << c.color;
  }
}

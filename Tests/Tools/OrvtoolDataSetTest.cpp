#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Core/CError.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CObject.h"
#include "Support/CDataSetBuilder.h"
#include "Support/CLogCapture.h"
#include "Tools/OrvtoolTestSupport.h"

namespace {

using namespace orv::test;

bool exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> samples() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(ORV_DATASET_SAMPLES)) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
        names.push_back(name.substr(0, name.size() - 4));
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

uint32_t u32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

uint16_t u16At(const std::string& bytes, size_t at) {
  return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

// Walks the nodes and checks that every index is the next new one or one
// already seen (indices in order of first use).
class CFirstUse {
public:
  explicit CFirstUse(const std::string& bytes) : mBytes(bytes) {}
  void use(uint32_t index) {
    ASSERT_LE(index, mNext);
    if (index == mNext)
      ++mNext;
  }
  void node(size_t& at) {
    const uint8_t kind = uint8_t(mBytes[at++]);
    if (kind != 0) {
      use(u16At(mBytes, at));
      at += 2 + 4;
      use(u32At(mBytes, at));
      at += 4;
      node(at);
      return;
    }
    const uint16_t attrs = u16At(mBytes, at);
    at += 2;
    for (uint16_t i = 0; i < 2 * attrs; ++i, at += 2)
      use(u16At(mBytes, at));
    const uint16_t children = u16At(mBytes, at);
    at += 2;
    for (uint16_t i = 0; i < children; ++i) {
      use(u16At(mBytes, at));
      use(u16At(mBytes, at + 2));
      at += 4;
      node(at);
    }
  }
  uint32_t next() const { return mNext; }

private:
  const std::string& mBytes;
  uint32_t mNext = 0;
};

class OrvtoolDataSetTest : public COrvtoolFixture {
protected:
  OrvtoolDataSetTest() : COrvtoolFixture("dataset") {}

  // Compiles the source text; the bytes, or "" with the run's error.
  std::string compile(const std::string& source, ToolRun* failed = nullptr) {
    writeContent(folder + "/in.xml", source);
    unlink((folder + "/out.bin").c_str());
    const ToolRun run = orvtool({"dsc", "in.xml", "out.bin"});
    if (failed)
      *failed = run;
    else
      EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0 ? contentOf(folder + "/out.bin") : std::string();
  }
  ToolRun dump(const std::string& bytes) {
    writeContent(folder + "/dump.bin", bytes);
    return orvtool({"dump", "dump.bin"});
  }
};

TEST_F(OrvtoolDataSetTest, CompilesTheSmallestExampleExactly) {
  const std::string bytes = compile("<dataset><core:object name=\"x\" value=\"1\"/></dataset>");
  const unsigned char expected[] = {
      0x05, 0x00, 0x00, 0x00, 0x2B, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x17, 0x00, 0x00,
      0x00, 0x29, 0x00, 0x00, 0x00, 0x23, 0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0x00, 0x31,
      0x00, 'c',  'o',  'r',  'e',  ':',  'o',  'b',  'j',  'e',  'c',  't',  0x00, 'v',  'a',
      'l',  'u',  'e',  0x00, 'x',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
      0x01, 0x00, 0x02, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00};
  ASSERT_EQ(bytes.size(), 73u);
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected), sizeof expected));

  const ToolRun run = dump(bytes);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<dataset>\n"
                     "  <core:object name=\"x\" value=\"1\"/>\n"
                     "</dataset>\n");
  EXPECT_EQ(run.err, "");
}

// Each sample: dump prints it back as written, compiling the dump gives the
// same bytes, the committed fuzz seed is up to date, the format is canonical
// and the library loads it.
TEST_F(OrvtoolDataSetTest, SamplesRoundTripAndMatchTheirSeeds) {
  const std::vector<std::string> names = samples();
  ASSERT_GE(names.size(), 4u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string source = contentOf(std::string(ORV_DATASET_SAMPLES "/") + name + ".xml");
    const std::string bytes = compile(source);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, contentOf(std::string(ORV_DATASET_SEEDS "/") + name))
        << "recompile the seed: orvtool dsc Tests/Tools/DataSets/" << name << ".xml Tests/Fuzz/corpus/DataSetLoad/"
        << name;
    const ToolRun printed = dump(bytes);
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, source);
    EXPECT_EQ(compile(printed.out), bytes);

    // Unique texts in ascending byte order, no gaps, indices in order of first use.
    const uint32_t count = u32At(bytes, 0);
    const uint32_t size = u32At(bytes, 4);
    std::vector<std::pair<uint32_t, std::string>> texts;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t offset = u32At(bytes, 8 + 4 * i);
      texts.emplace_back(offset, std::string(bytes.data() + 8 + offset));
    }
    EXPECT_EQ(texts[0].second, "");
    std::sort(texts.begin(), texts.end());
    uint32_t next = 4 * count;
    std::set<std::string> seen;
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].first, next);
      next += uint32_t(texts[i].second.size() + 1);
      EXPECT_TRUE(seen.insert(texts[i].second).second) << texts[i].second;
      if (i > 0) {
        EXPECT_LT(texts[i - 1].second, texts[i].second);
      }
    }
    EXPECT_EQ(next, size);
    CFirstUse order(bytes);
    order.use(u32At(bytes, 8 + size));
    size_t at = 12 + size;
    order.node(at);
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(order.next(), count);

    orv::test::CLogCapture quiet;
    orv::CObject* root = orv::CObject::create();
    root->initRoot(nullptr);
    orv::CObject::setSharedRoot(root);
    orv::CMemoryReaderStatic reader(bytes.data(), int32_t(bytes.size()));
    orv::CError* error = root->loadDataSet(reader, true);
    EXPECT_EQ(error, nullptr) << (error ? std::string(orv::CString::copyNarrow(error->getText()).narrowData()) : "");
    orv::CError::release(error);
    root->destroy();
    orv::CObject::setSharedRoot(nullptr);
  }
}

TEST_F(OrvtoolDataSetTest, TemplatesAreDataNodes) {
  const std::string bytes =
      compile("<dataset><template name=\"t\" type=\"ui:x\" a=\"1\"><content name=\"c\"/></template></dataset>");
  // Strings: "", "template", "t", "ui:x", "a", "1", "content", "c".
  ASSERT_EQ(u32At(bytes, 0), 8u);
  const size_t root = 8 + u32At(bytes, 4);
  const std::string nodes = bytes.substr(root);
  const std::string expected = std::string("\0\0\0\0" "\0" "\0\0" "\1\0", 9) +
                               std::string("\1\0\2\0" "\1" "\3\0", 7) + std::string("\x16\0\0\0", 4) +
                               std::string("\3\0\0\0" "\0" "\1\0" "\4\0\5\0" "\1\0" "\6\0\7\0" "\0\0\0\0\0", 22);
  EXPECT_EQ(nodes, expected);
}

TEST_F(OrvtoolDataSetTest, CompilerRefusesWhatTheFormatCannotHold) {
  std::string manyAttributes = "<dataset>\n<a name=\"n\"";
  for (int i = 0; i < 65536; ++i)
    manyAttributes += " a" + std::to_string(i) + "=\"v\"";
  manyAttributes += "/>\n</dataset>";
  std::string manyChildren = "<dataset>\n<a name=\"n\">\n";
  for (int i = 0; i < 65536; ++i)
    manyChildren += "<b name=\"x\"/>";
  manyChildren += "</a>\n</dataset>";
  // "", "p", "c" and 2 x 32,766 names; the next new one is the 65,536th.
  std::string manyStrings = "<dataset>\n";
  for (int p = 0; p < 2; ++p) {
    manyStrings += "<p name=\"p\">\n";
    for (int i = 0; i < 32766; ++i)
      manyStrings += "<c name=\"" + std::to_string(p * 32766 + i) + "\"/>\n";
    manyStrings += "</p>\n";
  }
  manyStrings += "<c name=\"last\"/>\n</dataset>";
  std::string deep = "<dataset>\n";
  for (int i = 0; i < 257; ++i)
    deep += "<a name=\"n\">";
  for (int i = 0; i < 257; ++i)
    deep += "</a>";
  deep += "\n</dataset>";

  struct Case {
    const char* title;
    std::string source;
    const char* error; // after "orvtool dsc: "
  };
  const Case cases[] = {
      {"missing name", "<dataset>\n\n  <core:object value=\"1\"/>\n</dataset>",
       "in.xml:3: <core:object> has no name attribute"},
      {"template without type", "<dataset>\n<template name=\"t\"/>\n</dataset>",
       "in.xml:2: <template name=\"t\"> has no type attribute"},
      {"text", "<dataset>\n<a name=\"n\">\n  words\n</a></dataset>", "in.xml:2: text inside <a name=\"n\">"},
      {"bad XML", "<dataset>\n<a name=\"n\">\n</b>\n</dataset>", "in.xml:3: XML error: "},
      {"no XML at all", "", "in.xml:1: XML error: "},
      {"wrong root", "<data/>", "in.xml:1: the root element is <data>, not <dataset>"},
      {"character 0", "<dataset>\n<a name=\"n\" v=\"x&#x00;y\"/>\n</dataset>",
       "in.xml:2: a text cannot hold the character 0"},
      {"65,536 attributes", manyAttributes, "in.xml:2: <a name=\"n\"> has 65536 attributes; at most 65,535 fit"},
      {"65,536 children", manyChildren, "in.xml:2: <a name=\"n\"> has 65536 children; at most 65,535 fit"},
      {"65,536 strings", manyStrings, "in.xml:65538: more than 65,535 different strings"},
      {"too deep", deep, "in.xml:2: elements are nested more than 256 levels deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ToolRun run;
    EXPECT_EQ(compile(c.source, &run), "");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, testing::StartsWith(std::string("orvtool dsc: ") + c.error));
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(exists(folder + "/out.bin"));
  }
  // At the limits.
  std::string limit = "<dataset>\n<a name=\"n\">\n";
  for (int i = 0; i < 65535; ++i)
    limit += "<b name=\"x\"/>";
  limit += "</a>\n</dataset>";
  EXPECT_NE(compile(limit), "");

  const ToolRun usage = orvtool({"dsc", "in.xml"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.out, "");
  EXPECT_THAT(usage.err, testing::StartsWith("orvtool dsc: Not enough required arguments"));
  EXPECT_EQ(std::count(usage.err.begin(), usage.err.end(), '\n'), 1) << usage.err;
  const ToolRun missing = orvtool({"dsc", "missing.xml", "out.bin"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, testing::HasSubstr("missing.xml"));
}

// The texts of a compiled data set's string table.
std::vector<std::string> stringsOf(const std::string& bytes) {
  std::vector<std::string> texts;
  for (uint32_t i = 0; bytes.size() >= 8 && i < u32At(bytes, 0); ++i)
    texts.emplace_back(bytes.data() + 8 + u32At(bytes, 8 + 4 * i));
  return texts;
}

// A chain of files n1.xml ... nN.xml, each including the next; the last
// holds one object.
std::vector<std::pair<std::string, std::string>> includeChain(int count) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 1; i < count; ++i)
    files.emplace_back("n" + std::to_string(i) + ".xml",
                       "<dataset>\n<include src=\"n" + std::to_string(i + 1) + ".xml\"/>\n</dataset>");
  files.emplace_back("n" + std::to_string(count) + ".xml", "<dataset>\n<o name=\"deepest\"/>\n</dataset>");
  return files;
}

using Files = std::vector<std::pair<std::string, std::string>>;

// Each source compiles to the same bytes as the data set it spells out.
TEST_F(OrvtoolDataSetTest, IncludesAndExpansionsCompileAsTheirSpelledOutSource) {
  const std::string knob = "<define name=\"k\">\n  <ui:knob name=\"$(n)\" group-selector=\"$(g)\"/>\n</define>\n";
  struct Case {
    const char* title;
    Files files;
    std::string source;
    std::string compiled;
    std::vector<std::string> texts = {}; // among the compiled strings
  };
  const Case cases[] = {
      {"an include puts the file's objects in its place",
       {{"a.xml", "<dataset>\n  <o name=\"one\"/>\n  <o name=\"two\" v=\"2\"/>\n</dataset>"}},
       "<dataset><p name=\"p\"><o name=\"before\"/><include src=\"a.xml\"/><o name=\"after\"/></p></dataset>",
       "<dataset><p name=\"p\"><o name=\"before\"/><o name=\"one\"/><o name=\"two\" v=\"2\"/><o name=\"after\"/></p>"
       "</dataset>"},
      {"an expansion replaces its parameters",
       {},
       "<dataset>" + knob + "<expand define=\"k\" n=\"delay\" g=\"ui.groupsel\"/></dataset>",
       "<dataset><ui:knob name=\"delay\" group-selector=\"ui.groupsel\"/></dataset>"},
      {"\"$$\" is \"$\", and a given value is not read again",
       {},
       "<dataset><o name=\"a$$b\" v=\"$$$$\"/>" + knob + "<expand define=\"k\" n=\"$$(n)\" g=\"x$$\"/></dataset>",
       "<dataset><o name=\"a$$b\" v=\"$$$$\"/><ui:knob name=\"$$(n)\" group-selector=\"x$$\"/></dataset>",
       {"a$b", "$$", "$(n)", "x$"}},
      {"a define may follow its use and stand in another file",
       {{"defs.xml", "<dataset>\n" + knob + "</dataset>"}},
       "<dataset><expand define=\"k\" n=\"a\" g=\"b\"/><include src=\"defs.xml\"/><expand define=\"k\" n=\"c\" "
       "g=\"d\"/></dataset>",
       "<dataset><ui:knob name=\"a\" group-selector=\"b\"/><ui:knob name=\"c\" group-selector=\"d\"/></dataset>"},
      {"expansions nest and pass parameters on",
       {},
       "<dataset>" + knob +
           "<define name=\"row\"><p name=\"$(row)\"><expand define=\"$(kind)\" n=\"$(row)-1\" g=\"$(g)\"/>"
           "<expand define=\"k\" n=\"$(row)-2\" g=\"$(g)\"/></p></define>"
           "<expand define=\"row\" row=\"echo\" kind=\"k\" g=\"ui.groupsel2\"/></dataset>",
       "<dataset><p name=\"echo\"><ui:knob name=\"echo-1\" group-selector=\"ui.groupsel2\"/>"
       "<ui:knob name=\"echo-2\" group-selector=\"ui.groupsel2\"/></p></dataset>"},
      {"templates take expansions, names and types parameters",
       {},
       "<dataset><define name=\"t\"><template name=\"ui:$(n)\" type=\"$(t)\" a=\"$(n)\"><expand define=\"k\" "
       "n=\"$(n)\" g=\"g\"/></template></define>" +
           knob + "<expand define=\"t\" n=\"x\" t=\"ui:panel\"/></dataset>",
       "<dataset><template name=\"ui:x\" type=\"ui:panel\" a=\"x\"><ui:knob name=\"x\" group-selector=\"g\"/>"
       "</template></dataset>"},
      {"includes are found beside the including file; a file may be included twice",
       {{"sub/b.xml", "<dataset><include src=\"c.xml\"/></dataset>"}, {"sub/c.xml", "<dataset><o name=\"c\"/></dataset>"}},
       "<dataset><include src=\"sub/b.xml\"/><include src=\"sub/c.xml\"/></dataset>",
       "<dataset><o name=\"c\"/><o name=\"c\"/></dataset>"},
      {"an included file's defines expand in another",
       {{"a.xml", "<dataset><define name=\"d\"><include src=\"b.xml\"/><o name=\"$(n)\"/></define></dataset>"},
        {"b.xml", "<dataset><o name=\"from-b\"/></dataset>"}},
       "<dataset><include src=\"a.xml\"/><expand define=\"d\" n=\"x\"/></dataset>",
       "<dataset><o name=\"from-b\"/><o name=\"x\"/></dataset>"},
      {"16 nested includes", includeChain(16), "<dataset><include src=\"n1.xml\"/></dataset>",
       "<dataset><o name=\"deepest\"/></dataset>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    mkdir((folder + "/sub").c_str(), 0755);
    for (const auto& [name, content] : c.files)
      writeContent(folder + "/" + name, content);
    const std::string expected = compile(c.compiled);
    ASSERT_NE(expected, "");
    const std::string bytes = compile(c.source);
    EXPECT_EQ(bytes, expected);
    const std::vector<std::string> strings = stringsOf(bytes);
    for (const std::string& text : c.texts)
      EXPECT_NE(std::find(strings.begin(), strings.end(), text), strings.end()) << text;
    const ToolRun printed = dump(bytes);
    EXPECT_EQ(compile(printed.out), bytes) << printed.out;
    for (const auto& file : c.files)
      unlink((folder + "/" + file.first).c_str());
  }
}

TEST_F(OrvtoolDataSetTest, MacroErrorsNameTheUseAndTheDefinition) {
  const std::string knob = "<define name=\"k\">\n  <ui:knob name=\"$(n)\" v=\"$(x)\"/>\n</define>\n";
  const std::string recursive = "<dataset>\n<define name=\"r\">\n<expand define=\"r\"/>\n</define>\n"
                                "<expand define=\"r\"/>\n</dataset>";
  struct Case {
    const char* title;
    Files files;
    std::string source;
    std::string error; // the whole line after "orvtool dsc: ", or its start when it ends in "..."
  };
  const Case cases[] = {
      {"$(x) not given", {}, "<dataset>\n" + knob + "<expand define=\"k\" n=\"delay\"/>\n</dataset>",
       "in.xml:5: unknown macro parameter 'x' (define at in.xml:2)"},
      {"$(x) given to the outer expansion only",
       {{"a.xml", "<dataset>\n" + knob + "</dataset>"}},
       "<dataset>\n<include src=\"a.xml\"/>\n<define name=\"o\">\n<expand define=\"k\" n=\"$(n)\"/>\n</define>\n"
       "<expand define=\"o\" n=\"1\" x=\"2\"/>\n</dataset>",
       "in.xml:6: define 'o' has no parameter 'x' (define at in.xml:3)"},
      {"$(x) in the inner expansion",
       {{"a.xml", "<dataset>\n" + knob + "</dataset>"}},
       "<dataset>\n<include src=\"a.xml\"/>\n<define name=\"o\">\n<expand define=\"k\" n=\"$(n)\"/>\n</define>\n"
       "<expand define=\"o\" n=\"1\"/>\n</dataset>",
       "in.xml:4: unknown macro parameter 'x' (define at a.xml:2)"},
      {"a parameter the define does not use",
       {}, "<dataset>\n" + knob + "<expand define=\"k\" n=\"a\" x=\"b\" gorup=\"c\"/>\n</dataset>",
       "in.xml:5: define 'k' has no parameter 'gorup' (define at in.xml:2)"},
      {"$(x) outside an expansion", {}, "<dataset>\n<o name=\"a\" v=\"$(x)\"/>\n</dataset>",
       "in.xml:2: unknown macro parameter 'x' (not inside an expand)"},
      {"a lone $", {}, "<dataset>\n<o name=\"a\" v=\"5$\"/>\n</dataset>",
       "in.xml:2: '$' in \"5$\" starts neither \"$$\" nor \"$(name)\""},
      {"$( without )", {}, "<dataset>\n<o name=\"a\" v=\"$(x\"/>\n</dataset>",
       "in.xml:2: '$(' without ')' in \"$(x\""},
      {"$() names nothing", {}, "<dataset>\n<o name=\"a\" v=\"$()\"/>\n</dataset>",
       "in.xml:2: '$()' does not name a macro parameter"},
      {"unknown define", {}, "<dataset>\n\n<expand define=\"k\"/>\n</dataset>", "in.xml:3: unknown define 'k'"},
      {"expand without define", {}, "<dataset>\n<expand n=\"k\"/>\n</dataset>",
       "in.xml:2: <expand> has no define attribute"},
      {"expand with children", {}, "<dataset>\n" + knob + "<expand define=\"k\" n=\"a\" x=\"b\"><o name=\"o\"/></expand>\n</dataset>",
       "in.xml:5: <expand define=\"k\"> holds no children"},
      {"double define", {{"a.xml", "<dataset>\n" + knob + "</dataset>"}},
       "<dataset>\n" + knob + "<include src=\"a.xml\"/>\n</dataset>",
       "a.xml:2: define 'k' is defined twice (first define at in.xml:2)"},
      {"define without name", {}, "<dataset>\n<define/>\n</dataset>", "in.xml:2: <define> has no name attribute"},
      {"define with more than a name", {}, "<dataset>\n<define name=\"k\" n=\"1\"/>\n</dataset>",
       "in.xml:2: <define name=\"k\"> takes only a name"},
      {"define in a define", {}, "<dataset>\n<define name=\"k\">\n<define name=\"j\"/>\n</define>\n</dataset>",
       "in.xml:3: <define name=\"j\"> inside a define; defines do not nest"},
      {"a include b include a",
       {{"a.xml", "<dataset>\n<include src=\"b.xml\"/>\n</dataset>"},
        {"b.xml", "<dataset>\n<o name=\"o\"/>\n<include src=\"a.xml\"/>\n</dataset>"}},
       "<dataset>\n<include src=\"a.xml\"/>\n</dataset>", "b.xml:3: include cycle: a.xml includes b.xml includes a.xml"},
      {"a file that includes itself", {}, "<dataset>\n<include src=\"in.xml\"/>\n</dataset>",
       "in.xml:2: include cycle: in.xml includes in.xml"},
      {"17 nested includes", includeChain(17), "<dataset><include src=\"n1.xml\"/></dataset>",
       "n16.xml:2: includes and expands nest more than 16 levels deep"},
      {"a define that expands itself", {}, recursive,
       "in.xml:3: includes and expands nest more than 16 levels deep (define at in.xml:2)"},
      {"missing include", {}, "<dataset>\n<include src=\"none.xml\"/>\n</dataset>",
       "in.xml:2: cannot read the include 'none.xml': ..."},
      {"include without src", {}, "<dataset>\n<include/>\n</dataset>", "in.xml:2: <include> has no src attribute"},
      {"include with more", {{"a.xml", "<dataset/>"}}, "<dataset>\n<include src=\"a.xml\" name=\"x\"/>\n</dataset>",
       "in.xml:2: <include> takes only src, not 'name'"},
      {"include with children", {{"a.xml", "<dataset/>"}},
       "<dataset>\n<include src=\"a.xml\"><o name=\"o\"/></include>\n</dataset>",
       "in.xml:2: <include src=\"a.xml\"> holds no children"},
      {"included root with attributes", {{"a.xml", "<dataset v=\"1\"/>"}},
       "<dataset>\n<include src=\"a.xml\"/>\n</dataset>",
       "a.xml:1: an included <dataset> has attributes; they have no place in the including file"},
      {"included file not a data set", {{"a.xml", "<data/>"}}, "<dataset>\n<include src=\"a.xml\"/>\n</dataset>",
       "a.xml:1: the root element is <data>, not <dataset>"},
      {"included file's bad XML", {{"a.xml", "<dataset>\n<o name=\"o\">\n</dataset>"}},
       "<dataset>\n<include src=\"a.xml\"/>\n</dataset>", "a.xml:3: XML error: ..."},
      {"included object without name", {{"a.xml", "<dataset>\n\n<o v=\"1\"/>\n</dataset>"}},
       "<dataset>\n<include src=\"a.xml\"/>\n</dataset>", "a.xml:3: <o> has no name attribute"},
      {"expanded object without name", {{"a.xml", "<dataset>\n<define name=\"k\">\n<o v=\"$(v)\"/>\n</define>\n</dataset>"}},
       "<dataset>\n<include src=\"a.xml\"/>\n<expand define=\"k\" v=\"1\"/>\n</dataset>",
       "a.xml:3: <o> has no name attribute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    for (const auto& [name, content] : c.files)
      writeContent(folder + "/" + name, content);
    ToolRun run;
    EXPECT_EQ(compile(c.source, &run), "");
    EXPECT_EQ(run.status, 1);
    const std::string line = "orvtool dsc: " + c.error;
    if (line.ends_with("..."))
      EXPECT_THAT(run.err, testing::StartsWith(line.substr(0, line.size() - 3)));
    else
      EXPECT_EQ(run.err, line + "\n");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(exists(folder + "/out.bin"));
    for (const auto& file : c.files)
      unlink((folder + "/" + file.first).c_str());
  }
}

TEST_F(OrvtoolDataSetTest, DumpRefusesDamagedOrInexpressibleDataSets) {
  const std::string example = compile("<dataset><core:object name=\"x\" value=\"1\"/></dataset>");
  for (size_t length = 0; length < example.size(); ++length) {
    const ToolRun run = dump(example.substr(0, length));
    EXPECT_EQ(run.status, 1) << length;
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, testing::StartsWith("orvtool dump: dump.bin: "));
  }

  auto build = [](auto make) {
    CDataSetBuilder b;
    return make(b);
  };
  struct Case {
    const char* title;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"trailing bytes", example + "x", "1 bytes follow the root element"},
      {"attribute called name",
       build([](CDataSetBuilder& b) {
         return b.finish(b.element({}, {b.child("a", "n", b.element({{"name", "v"}}))}));
       }),
       "an attribute named 'name' has no source form"},
      {"template element",
       build([](CDataSetBuilder& b) { return b.finish(b.element({}, {b.child("template", "t", b.element({}))})); }),
       "an element of tag 'template' has no source form"},
      {"data node of another tag",
       build([](CDataSetBuilder& b) {
         return b.finish(b.element({}, {b.child("core:object", "t", b.dataNode("x", b.element({})))}));
       }),
       "a data node of tag 'core:object' has no source form"},
      {"root tag", build([](CDataSetBuilder& b) { return b.finish(b.element({}), b.index("x")); }),
       "root tag 'x' has no source form"},
      {"not UTF-8",
       build([](CDataSetBuilder& b) {
         return b.finish(b.element({}, {b.child("a", "n", b.element({{"v", "\xC3("}}))}));
       }),
       "is not UTF-8"},
      {"tag not an XML name",
       build([](CDataSetBuilder& b) { return b.finish(b.element({}, {b.child("a b", "n", b.element({}))})); }),
       "tag 'a b' is not an XML name"},
      {"string index",
       build([](CDataSetBuilder& b) {
         std::string node = b.element({}, {b.child("a", "n", b.element({}))});
         node[5] = '\x7F'; // the child's tag index
         return b.finish(node);
       }),
       "string index 127 is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const ToolRun run = dump(c.bytes);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, testing::StartsWith("orvtool dump: dump.bin: "));
    EXPECT_THAT(run.err, testing::HasSubstr(c.error));
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

} // namespace

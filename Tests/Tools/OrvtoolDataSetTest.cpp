#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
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

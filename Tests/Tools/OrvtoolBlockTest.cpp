#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Tools/OrvtoolTestSupport.h"

namespace {

using namespace orv::test;

// Runs of repeated text between stretches of noise: matches near and far.
std::string mixedBytes(size_t n) {
  std::string s;
  uint32_t x = 12345;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    if ((x >> 28) < 6) {
      for (int i = 0; i < 40; ++i)
        s += char(x >> (i % 24));
    } else {
      s += "echo, echo, echo ";
      s += std::to_string(x % 1000);
    }
  }
  s.resize(n);
  return s;
}

class OrvtoolBlockTest : public COrvtoolFixture {
protected:
  OrvtoolBlockTest() : COrvtoolFixture("block") {}
};

void expectOneLine(const ToolRun& run, const std::string& start) {
  EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

struct Mode {
  const char* name;
  std::vector<std::string> pack; // then IN OUT
  std::vector<std::string> unpack;
};

const Mode kModes[] = {
    {"zlib block", {"zblock", "abnk"}, {"unzblock"}},
    {"raw QRAZ", {"qraz"}, {"unqraz"}},
    {"QRAZ block", {"qraz", "--block", "0x0"}, {"unqraz", "--block"}},
};

TEST_F(OrvtoolBlockTest, RoundTripsByteForByte) {
  const std::string contents[] = {
      "",
      "x",
      std::string("tiny\0echo", 9),
      mixedBytes(200 * 1024),
      std::string(3 << 20, '\0'), // far more than the first guess of unqraz
  };
  for (const Mode& mode : kModes) {
    for (const std::string& content : contents) {
      SCOPED_TRACE(std::string(mode.name) + ", " + std::to_string(content.size()) + " bytes");
      writeContent(path("in"), content);
      std::vector<std::string> pack = mode.pack, unpack = mode.unpack;
      pack.insert(pack.end(), {path("in"), path("packed")});
      unpack.insert(unpack.end(), {path("packed"), path("back")});
      const ToolRun packed = orvtool(pack);
      ASSERT_EQ(packed.status, 0) << packed.err;
      EXPECT_EQ(packed.out + packed.err, "");
      const ToolRun back = orvtool(unpack);
      ASSERT_EQ(back.status, 0) << back.err;
      EXPECT_EQ(back.out + back.err, "");
      EXPECT_TRUE(contentOf(path("back")) == content);
      EXPECT_EQ(files().size(), 3u); // no temporary left behind
    }
  }
}

TEST_F(OrvtoolBlockTest, WritesTheFormsAsLaidOut) {
  writeContent(path("in"), "abc");
  ASSERT_EQ(orvtool({"zblock", "dstr", path("in"), path("z")}).status, 0);
  EXPECT_EQ(contentOf(path("z")).substr(0, 8), std::string("dstr\3\0\0\0", 8));

  ASSERT_EQ(orvtool({"qraz", path("in"), path("raw")}).status, 0);
  // The stored form: header, one literal token, the bytes, zeros up to 9.
  EXPECT_EQ(contentOf(path("raw")), std::string("\x35\x03" "abc\0\0\0\0\0\0", 11));

  // "--block ID", "--block=ID" and "-b ID" are one option.
  const std::vector<std::string> spellings[] = {
      {"--block", "alst"}, {"--block=alst"}, {"-b", "alst"}, {"-balst"}};
  for (const std::vector<std::string>& block : spellings) {
    std::vector<std::string> args{"qraz", path("in"), path("q")};
    args.insert(args.begin() + 1, block.begin(), block.end());
    const ToolRun run = orvtool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string q = contentOf(path("q"));
    EXPECT_EQ(q.substr(0, 12), std::string("alst\3\0\0\0\13\0\0\0", 12)) << block[0];
    EXPECT_EQ(q.substr(16), contentOf(path("raw")));
  }

  // "*" is the standard input or output.
  const ToolRun out = orvtool({"unqraz", path("raw"), "*"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, "abc");
  const std::string large = mixedBytes(100000);
  const ToolRun in = orvtool({"zblock", "abnk", "*", path("z")}, large);
  EXPECT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(orvtool({"unzblock", "*", "*"}, contentOf(path("z"))).out, large);
}

TEST_F(OrvtoolBlockTest, StringOptionWrapsTheTextAsAStreamString) {
  struct Case {
    std::string text, item;
  };
  const Case cases[] = {
      {"Gray\n", std::string("\4\0\0\0Gray", 8)},
      {"Gray\r\n", std::string("\4\0\0\0Gray", 8)},
      {"Gray", std::string("\4\0\0\0Gray", 8)},
      {"two\n\n", std::string("\4\0\0\0two\n", 8)}, // only one line end goes
      {"", std::string("\0\0\0\0", 4)},
      {"\xC3\xBC\n", std::string("\2\0\0\0\xC3\xBC", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    writeContent(path("in"), c.text);
    ASSERT_EQ(orvtool({"zblock", "dstr", "--string", path("in"), path("z")}).status, 0);
    ASSERT_EQ(orvtool({"unzblock", path("z"), path("back")}).status, 0);
    EXPECT_EQ(contentOf(path("back")), c.item);
  }
  // The uicolor-name default: id, N = 8 and the head checksum.
  writeContent(path("in"), "Gray\n");
  ASSERT_EQ(orvtool({"zblock", "dstr", "-s", path("in"), path("z")}).status, 0);
  EXPECT_EQ(contentOf(path("z")).substr(0, 12), std::string("dstr\x08\0\0\0\x09\0\x24\0", 12));

  writeContent(path("in"), std::string(0xF001, 'x'));
  writeContent(path("z"), "old");
  expectOneLine(orvtool({"zblock", "dstr", "--string", path("in"), path("z")}), "orvtool zblock: ");
  EXPECT_EQ(contentOf(path("z")), "old");
}

TEST_F(OrvtoolBlockTest, DamagedInputFailsWithOneLineAndKeepsTheOutput) {
  writeContent(path("in"), mixedBytes(5000));
  ASSERT_EQ(orvtool({"zblock", "adat", path("in"), path("good.z")}).status, 0);
  ASSERT_EQ(orvtool({"qraz", "--block", "abcd", path("in"), path("good.q")}).status, 0);
  ASSERT_EQ(orvtool({"qraz", path("in"), path("good.raw")}).status, 0);
  const std::string z = contentOf(path("good.z")), q = contentOf(path("good.q")),
                    raw = contentOf(path("good.raw"));
  auto flipped = [](std::string s, size_t at) {
    s[at] = char(s[at] ^ 0x40);
    return s;
  };

  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> command;
    std::string error; // after "orvtool SUB: IN: "
  };
  const Case cases[] = {
      {"zlib: size changed", flipped(z, 5), {"unzblock"}, "Invalid CRC"},
      {"zlib: data changed", flipped(z, z.size() / 2), {"unzblock"}, ""},
      {"zlib: end cut", z.substr(0, z.size() - 3), {"unzblock"}, ""},
      {"zlib: head cut", z.substr(0, 3), {"unzblock"}, "Premature end"},
      {"QRAZ block: size changed", flipped(q, 9), {"unqraz", "--block"}, "Invalid CRC"},
      {"QRAZ block: end cut", q.substr(0, q.size() - 1), {"unqraz", "--block"}, ""},
      {"QRAZ block: bad version", flipped(q, 16), {"unqraz", "--block"}, "Invalid uncompressed"},
      {"QRAZ block: bytes after it", q + "x", {"unqraz", "--block"}, "1 bytes after the block"},
      {"QRAZ block: a zlib block", z, {"unqraz", "--block"}, "Invalid CRC"},
      {"raw: bad version", flipped(raw, 0), {"unqraz"}, "not a QRAZ stream"},
      {"raw: too short", raw.substr(0, 9), {"unqraz"}, "the stream is cut short"},
      // A literal, then a match 0 bytes back, then the tail.
      {"raw: bad match", std::string("\x35\x01" "A\x11\0", 5) + std::string(9, '\0'), {"unqraz"},
       "a match reaches outside the data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeContent(path("bad"), c.bytes);
    writeContent(path("out"), "old");
    std::vector<std::string> args = c.command;
    args.insert(args.end(), {path("bad"), path("out")});
    const ToolRun run = orvtool(args);
    EXPECT_EQ(run.status, 1);
    expectOneLine(run, "orvtool " + c.command[0] + ": " + path("bad") + ": " + c.error);
    EXPECT_EQ(contentOf(path("out")), "old");
  }

  const ToolRun missing = orvtool({"unzblock", path("missing"), path("out")});
  EXPECT_EQ(missing.status, 1);
  expectOneLine(missing, "orvtool unzblock: Unable to open file '" + path("missing") + "'");
  EXPECT_EQ(files().size(), 6u); // in, three good ones, bad, out
}

TEST_F(OrvtoolBlockTest, BadCommandLinesFailWithUsageOrOneLine) {
  writeContent(path("in"), "abc");
  const std::string in = path("in"), out = path("out");
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"zblock", "abc", in, out}, "orvtool zblock: 'abc' is not a block id"},
      {{"zblock", "abcde", in, out}, "orvtool zblock: 'abcde' is not a block id"},
      {{"zblock", "ab c", in, out}, "orvtool zblock: 'ab c' is not a block id"},
      {{"zblock", "0x123456789", in, out}, "orvtool zblock: '0x123456789' is not a block id"},
      {{"zblock", "0xab_d", in, out}, "orvtool zblock: '0xab_d' is not a block id"},
      {{"qraz", "--block", "abc", in, out}, "orvtool qraz: 'abc' is not a block id"},
      {{"qraz", in, out, "--block"}, "orvtool qraz: No argument value specified in \"--block\""},
      {{"zblock", "abcd", in, out, "extra"}, "orvtool zblock: Too many arguments"},
      {{"unzblock", in, out, out}, "orvtool unzblock: Too many arguments"},
      {{"qraz", in, out, "extra"}, "orvtool qraz: Too many arguments"},
      {{"unqraz", "--block", in, out, "extra"}, "orvtool unqraz: Too many arguments"},
      {{"unqraz", in}, "orvtool unqraz: Not enough required arguments"},
      {{"unqraz", "--block=maybe", in, out}, "orvtool unqraz: Invalid argument \"block\"'s"},
      {{"unzblock", "--level", "9", in, out}, "orvtool unzblock: Invalid argument name"},
      {{"dsc", in}, "orvtool dsc: Not enough required arguments"},
      {{"dsc", in, out, "extra"}, "orvtool dsc: Too many arguments"},
      {{"dump", in, out}, "orvtool dump: Too many arguments"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const ToolRun run = orvtool(c.args);
    EXPECT_EQ(run.status, 2);
    expectOneLine(run, c.error);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(files().size(), 1u); // nothing written

  // Without arguments: the short usage, on the standard error.
  for (const char* command : {"zblock", "unzblock", "qraz", "unqraz", "embed", "dsc", "dump"}) {
    SCOPED_TRACE(command);
    const ToolRun run = orvtool({command});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(std::string("Usage: orvtool ") + command + " <"), std::string::npos)
        << run.err;
  }
}

TEST_F(OrvtoolBlockTest, HelpPrintsTheUsageAlone) {
  const std::pair<const char*, const char*> commands[] = {
      {"zblock", "Usage: orvtool zblock <ID> <IN> <OUT> [options]\n"},
      {"unzblock", "Usage: orvtool unzblock <IN> <OUT>\n"},
      {"qraz", "Usage: orvtool qraz <IN> <OUT> [options]\n"},
      {"unqraz", "Usage: orvtool unqraz <IN> <OUT> [options]\n"},
      {"embed", "Usage: orvtool embed <MANIFEST> <OUT.cpp> [options]\n"},
      {"dsc", "Usage: orvtool dsc <IN.xml> <OUT>\n"},
      {"dump", "Usage: orvtool dump <IN>\n"},
  };
  for (const auto& [command, usage] : commands) {
    for (const char* help : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(command) + " " + help);
      const ToolRun run = orvtool({command, help});
      EXPECT_NE(run.status, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out.rfind(std::string("orvtool ") + command + " (", 0), 0u) << run.out;
      EXPECT_NE(run.out.find(usage), std::string::npos) << run.out;
      EXPECT_NE(run.out.find("-h, --help"), std::string::npos) << run.out;
    }
  }

  const ToolRun all = orvtool({"--help"});
  EXPECT_EQ(all.status, 0);
  for (const char* line : {"orvtool zblock ID IN OUT", "orvtool unzblock IN OUT",
                           "orvtool qraz IN OUT [--block ID]", "orvtool unqraz IN OUT [--block]",
                           "orvtool embed MANIFEST", "orvtool dsc IN.xml OUT", "orvtool dump IN"})
    EXPECT_NE(all.out.find(line), std::string::npos) << line;
}

} // namespace

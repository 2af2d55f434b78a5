#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CFileReader.h"
#include "Core/CTextReader.h"
#include "Core/FileTestSupport.h"

namespace {

using orv::CError;
using orv::CFileReader;
using orv::CString;
using orv::CTextLocation;
using orv::CTextReader;
using namespace orv::test;

void openText(CTextReader& reader, const std::string& text, bool noComments = false,
              int32_t encoding = CTextReader::kUTF8) {
  ASSERT_EQ(reader.openBytes(text.data(), int32_t(text.size()), "mem", noComments, encoding),
            nullptr);
}

void showLineFeeds(CTextReader& reader) {
  reader.skipNextLineFeed = false;
  reader.skipLineFeeds = false;
}

// Codes from readChar up to the end; on an error its message instead.
struct Lexed {
  std::vector<uint32_t> codes;
  std::string error;
};

Lexed lexAll(CTextReader& reader) {
  Lexed out;
  for (int guard = 0; guard < 1000; ++guard) {
    uint32_t c = 1;
    if (CError* err = reader.readChar(&c)) {
      out.error = messageOf(err);
      return out;
    }
    if (c == 0)
      return out;
    out.codes.push_back(c);
  }
  ADD_FAILURE() << "no end";
  return out;
}

std::vector<uint32_t> codesOf(const std::string& s) {
  std::vector<uint32_t> v;
  for (unsigned char c : s)
    v.push_back(c);
  return v;
}

// The rest of the text through readChar, as 8-bit characters.
std::string restOf(CTextReader& reader) {
  const Lexed rest = lexAll(reader);
  EXPECT_EQ(rest.error, "");
  std::string s;
  for (uint32_t c : rest.codes)
    s += char(c);
  return s;
}

TEST(TextReaderTest, DecodesEachEncodingAndEndsAtZeroOrACutUnit) {
  struct Case {
    int32_t encoding;
    std::string bytes;
    std::vector<uint32_t> codes;
  };
  using R = CTextReader;
  const Case cases[] = {
      {R::kUTF8, "", {}},
      {R::kUTF8, std::string("\0abc", 4), {}},
      {R::kUTF8, std::string("ab\0cd", 5), {'a', 'b'}},
      {R::kUTF8, "\xC3\xA9", {233}},
      {R::kUTF8, "\xE2\x82\xAC\xF0\x9F\x98\x80", {0x20AC, 0x1F600}},
      // Invalid sequences read as U+FFFD, each as the string decoder reads it.
      {R::kUTF8, "\x80" "A\xFF" "B", {0xFFFD, 'A', 0xFFFD, 'B'}},
      {R::kUTF8, "A\xC3", {'A', 0xFFFD}},
      {R::kUTF8, "A\xF0\x9F\x98", {'A', 0xFFFD}},
      {R::kUTF8, "\xE2\x82" "A\xED\xA0\x80", {0xFFFD, 'A', 0xFFFD}},
      {R::k16Bit, std::string("A\0\0\xD8", 4), {65, 55296}},
      {R::k16Bit, std::string("A\0B", 3), {65}},
      {R::k16Bit, std::string("A\0\0\0B\0", 6), {65}},
      {7, std::string("\xE9\x20", 2), {0x20E9}},
      {R::k32Bit, std::string("\0\xF6\x01\0A\0\0\0x", 9), {0x1F600, 'A'}},
      {R::k8Bit, "\xC3\xA9", {0xC3, 0xA9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "encoding " << c.encoding << " bytes " << c.bytes.size());
    CTextReader reader;
    openText(reader, c.bytes, false, c.encoding);
    std::vector<uint32_t> got;
    for (uint32_t code; got.size() < 20 && (code = reader.readRawChar()) != 0;)
      got.push_back(code);
    EXPECT_EQ(got, c.codes);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(reader.readRawChar(), 0u);
  }
}

TEST(TextReaderTest, RawLevelTracksLinesColumnsAndLineStarts) {
  struct Seen {
    uint32_t c;
    int32_t line, pos;
    bool first;
    bool operator==(const Seen&) const = default;
  };
  struct Case {
    const char* text;
    bool lineFeeds;
    std::vector<Seen> seen;
  };
  const Case cases[] = {
      // Carriage return and line feed dropped, leading blanks skipped.
      {"a\r\n  b", false, {{'a', 1, 1, true}, {'b', 2, 3, true}}},
      {"x\ty", false, {{'x', 1, 1, true}, {9, 1, 4, false}, {'y', 1, 5, false}}},
      {"abcd\te", false, {{'a', 1, 1, true}, {'b', 1, 2, false}, {'c', 1, 3, false},
                          {'d', 1, 4, false}, {9, 1, 8, false}, {'e', 1, 9, false}}},
      // A leading tab is skipped but still moves the column.
      {"\tz", false, {{'z', 1, 5, true}}},
      {" \t z", false, {{'z', 1, 6, true}}},
      // Line feeds returned; the one of an empty line is first on its line.
      {"a\n  b\n\nc", true,
       {{'a', 1, 1, true}, {10, 1, 2, false}, {'b', 2, 3, true}, {10, 2, 4, false},
        {10, 3, 1, true}, {'c', 4, 1, true}}},
      {"a \r\nb", true,
       {{'a', 1, 1, true}, {' ', 1, 2, false}, {10, 1, 4, false}, {'b', 2, 1, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CTextReader reader;
    openText(reader, c.text);
    if (c.lineFeeds)
      showLineFeeds(reader);
    std::vector<Seen> got;
    for (uint32_t code; (code = reader.readRawChar()) != 0;)
      got.push_back({code, reader.currentLine(), reader.currentPos(), reader.isFirstOnLine});
    EXPECT_EQ(got, c.seen);
  }
}

TEST(TextReaderTest, GivenBackCharactersReturnWithTheirPlace) {
  CTextReader reader;
  openText(reader, "ab\ncd");
  EXPECT_EQ(reader.readRawChar(), uint32_t('a'));
  reader.unreadChar('a');
  EXPECT_EQ(reader.readRawChar(), uint32_t('a'));
  EXPECT_EQ(reader.currentPos(), 1);
  EXPECT_EQ(reader.readRawChar(), uint32_t('b'));
  reader.unreadChar('b');
  reader.unreadChar('X');
  reader.unreadChar('Y');
  reader.unreadChar('Z');
  reader.unreadChar('W'); // past the inline room
  std::string got;
  for (uint32_t c; (c = reader.readRawChar()) != 0;)
    got += char(c);
  EXPECT_EQ(got, "WZYXbcd");
  EXPECT_EQ(reader.currentLine(), 2);
  EXPECT_EQ(reader.currentPos(), 2);
}

TEST(TextReaderTest, CommentsAreRemoved) {
  struct Case {
    const char* text;
    bool noComments;
    const char* chars;
    const char* error;
  };
  const Case cases[] = {
      {"a // note\nb", false, "a b", ""},
      {"a/b", false, "a/b", ""},
      {"a/", false, "a/", ""},
      {"/* c */   y", false, "y", ""},
      {"/* a\n b **/z", false, "z", ""},
      {"/* a * b / */z", false, "z", ""},
      {"/* a /* b */c*/", false, "c*/", ""},
      {"x\n  /* never", false, "", "Unfinished comment (file 'mem', line 2, pos 3)."},
      {"a//b", true, "a//b", ""},
      {"a/*b*/", true, "a/*b*/", ""},
      {"a\\/\\/b", false, "a//b", ""},
      {"//$ directive\nq", false, "q", ""},
      {"//\nq//", false, "q", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CTextReader reader;
    openText(reader, c.text, c.noComments);
    const Lexed got = lexAll(reader);
    EXPECT_EQ(got.error, c.error);
    if (!*c.error) {
      EXPECT_EQ(got.codes, codesOf(c.chars));
    }
  }

  // A slash that starts no comment keeps its own column.
  CTextReader reader;
  openText(reader, "a/b");
  uint32_t c = 0;
  ASSERT_EQ(reader.readChar(&c), nullptr);
  ASSERT_EQ(reader.readChar(&c), nullptr);
  EXPECT_EQ(c, '/');
  EXPECT_EQ(reader.currentPos(), 2);
  ASSERT_EQ(reader.readChar(&c), nullptr);
  EXPECT_EQ(c, 'b');
  EXPECT_EQ(reader.currentPos(), 3);
}

TEST(TextReaderTest, EscapesDecodeAndReportTheirBackslash) {
  struct Case {
    const char* text;
    bool lineFeeds;
    std::vector<uint32_t> codes;
    const char* error;
  };
  const Case cases[] = {
      {"\\n\\t\\b\\r\\\\\\q\\\"", false, {10, 9, 8, 13, '\\', 'q', '"'}, ""},
      {"\\x41g", false, {65, 'g'}, ""},
      {"\\xFfz", false, {255, 'z'}, ""},
      {"\\x123456789", false, {0x23456789}, ""},
      {"\\u00e9\\u00E9", false, {233, 233}, ""},
      {"\\U0001F600", false, {0x1F600}, ""},
      {"\\u0041BC", false, {'A', 'B', 'C'}, ""},
      {"ab \\u12 x", false, {}, "Invalid hexadecimal value (file 'mem', line 1, pos 4)."},
      {"\\U0001F60", false, {}, "Invalid hexadecimal value (file 'mem', line 1, pos 1)."},
      {"\\xg", false, {}, "Empty hexadecimal value (file 'mem', line 1, pos 1)."},
      {"\\x:", false, {}, "Empty hexadecimal value (file 'mem', line 1, pos 1)."},
      {"ab\\", false, {}, "Premature end of file (file 'mem', line 1, pos 3)."},
      // Continuations: a blank after the backslash drops the next line feed.
      {"a\\ \n  b\nc", true, {'a', 'b', 10, 'c'}, ""},
      {"a\\\t x\ny", true, {'a', ' ', 'x', 'y'}, ""},
      // A backslash before the line feed takes only that one.
      {"a\\\nb\nc", true, {'a', 'b', 10, 'c'}, ""},
      {"a\nb", true, {'a', 10, 'b'}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CTextReader reader;
    openText(reader, c.text);
    if (c.lineFeeds)
      showLineFeeds(reader);
    const Lexed got = lexAll(reader);
    EXPECT_EQ(got.error, c.error);
    if (!*c.error) {
      EXPECT_EQ(got.codes, c.codes);
    }
  }
}

// An escaped character given back comes out again as that character, not as
// the start of another escape or comment.
TEST(TextReaderTest, GivenBackEscapedCharactersKeepTheirMeaning) {
  CTextReader reader;
  CString id;
  openText(reader, "ab\\\\n");
  ASSERT_EQ(reader.parseId(id, nullptr, 0, 0), nullptr);
  EXPECT_EQ(id, "ab");
  EXPECT_EQ(restOf(reader), "\\n");

  openText(reader, "ab\\//x");
  ASSERT_EQ(reader.parseUnquoted(id, nullptr), nullptr);
  EXPECT_EQ(id, "ab");
  EXPECT_EQ(restOf(reader), "//x");

  openText(reader, "'ab'\\\"cd");
  ASSERT_EQ(reader.parseStr(id, nullptr, false), nullptr);
  EXPECT_EQ(id, "ab");
  uint32_t c = 0;
  ASSERT_EQ(reader.readChar(&c), nullptr);
  EXPECT_EQ(c, '"');
  EXPECT_TRUE(reader.wasEscaped());
}

class DirectiveReader : public CTextReader {
public:
  CError* skipLine() noexcept override {
    ++calls;
    EXPECT_TRUE(isDirective());
    for (;;) {
      uint32_t c = 0;
      if (CError* err = readChar(&c))
        return err;
      if (c == 0 || c == '\n')
        return nullptr;
      content += char(c);
    }
  }
  int calls = 0;
  std::string content;
};

TEST(TextReaderTest, DirectiveLinesGoToTheHandlerWithoutComments) {
  DirectiveReader reader;
  openText(reader, "a\n//$ use x//y /*z*/\n  b // $ not\n//$");
  const Lexed got = lexAll(reader);
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.codes, codesOf("ab "));
  EXPECT_EQ(reader.calls, 2);
  EXPECT_EQ(reader.content, " use x//y /*z*/");
  EXPECT_FALSE(reader.isDirective());
}

TEST(TextReaderTest, ParseIdReadsIdentifiers) {
  struct Case {
    const char* text;
    uint32_t extra1, extra2;
    const char* id;
    const char* rest;
    const char* error;
  };
  const Case cases[] = {
      {"  my-id.x =", '-', '.', "my-id.x", " =", ""},
      {"a1_b2 c", 0, 0, "a1_b2", " c", ""},
      {"abc", 0, 0, "abc", "", ""},
      {"\tab/*c*/d e", 0, 0, "abd", " e", ""},
      {"\\x41_b", 0, 0, "A_b", "", ""},
      // A line feed ends the identifier; in the default mode it is consumed.
      {"ab\n\ncd", 0, 0, "ab", "cd", ""},
      {"9abc", 0, 0, "", "", "Invalid character '57' encountered (file 'mem', line 1, pos 1)."},
      {"  =x", 0, 0, "", "", "Invalid character '61' encountered (file 'mem', line 1, pos 3)."},
      {"", 0, 0, "", "", "Premature end of file (file 'mem', line 1, pos 0)."},
      {"ab\n", 0, 0, "ab", "", ""},
      // Line feeds are visible while it runs: one before it is no blank.
      {"\n  x", 0, 0, "", "", "Invalid character '10' encountered (file 'mem', line 1, pos 1)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CTextReader reader;
    openText(reader, c.text);
    CString id("junk");
    const std::string error = messageOf(reader.parseId(id, nullptr, c.extra1, c.extra2));
    EXPECT_EQ(error, c.error);
    if (*c.error)
      continue;
    EXPECT_EQ(narrow(id), c.id);
    EXPECT_TRUE(reader.skipLineFeeds);
    EXPECT_EQ(restOf(reader), c.rest);
  }

  // The place is the first character; extra characters may be wide; with
  // line feeds shown the one that ends the identifier stays to be read.
  CTextReader reader;
  openText(reader, "x\n  \t\xE2\x82\xAC" "a\nb");
  showLineFeeds(reader);
  EXPECT_EQ(reader.readRawChar(), uint32_t('x'));
  EXPECT_EQ(reader.readRawChar(), 10u);
  CTextLocation place;
  CString id;
  ASSERT_EQ(reader.parseId(id, &place, 0x20AC, 0), nullptr);
  EXPECT_EQ(place.line, 2);
  EXPECT_EQ(place.pos, 5);
  EXPECT_EQ(place.fileName, &reader.name());
  ASSERT_TRUE(id.isWide());
  EXPECT_EQ(id.charAt(0), 0x20ACu);
  EXPECT_EQ(id.charAt(1), uint32_t('a'));
  EXPECT_FALSE(reader.skipLineFeeds);
  EXPECT_EQ(restOf(reader), "\nb");
}

TEST(TextReaderTest, ParseStrJoinsPiecesAndReportsUnfinishedOnes) {
  struct Case {
    const char* text;
    bool allowUnquoted;
    bool lineFeeds;
    const char* value;
    const char* rest;
    const char* error;
  };
  const Case cases[] = {
      {"'abc'", false, false, "abc", "", ""},
      {"  \"ab\" \"cd\"x", false, false, "abcd", "x", ""},
      {"\"ab\"'cd'", false, false, "ab", "'cd'", ""},
      {"'ab'\"cd\"", false, false, "ab", "\"cd\"", ""},
      {"\"a'b\"", false, false, "a'b", "", ""},
      {"\"a\\\"b\"", false, false, "a\"b", "", ""},
      {"\"a//b/*c*/\"", false, false, "a//b/*c*/", "", ""},
      {"\"a\\nb\\x0c\"", false, false, "a\nb\x0c", "", ""},
      {"\"\"", false, false, "", "", ""},
      {"\"ab\" // note\n  /* c */ \"cd\"", false, false, "abcd", "", ""},
      {"\"ab\"\n  \"cd\";", false, false, "abcd", ";", ""},
      {"\"ab\"\n\"cd\"", false, true, "ab", "\n\"cd\"", ""},
      {"\"ab", false, false, "", "",
       "Premature end of file when reading string (file 'mem', line 1, pos 3)."},
      {"x = \"ab\ncd\"", true, false, "x", " = \"abcd\"", ""},
      {"\"ab\ncd\"", false, false, "", "",
       "Unfinished line when reading string (file 'mem', line 1, pos 4)."},
      {"abc-1_x;", true, false, "abc-1_x", ";", ""},
      {"abc\ndef", true, true, "abc", "def", ""},
      {";", true, false, "", ";", ""},
      {"  abc", false, false, "", "",
       "String's starting quote expected (file 'mem', line 1, pos 3)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CTextReader reader;
    openText(reader, c.text);
    if (c.lineFeeds)
      showLineFeeds(reader);
    CString value("junk");
    const std::string error = messageOf(reader.parseStr(value, nullptr, c.allowUnquoted));
    EXPECT_EQ(error, c.error);
    if (*c.error)
      continue;
    EXPECT_EQ(narrow(value), c.value);
    EXPECT_EQ(reader.skipLineFeeds, !c.lineFeeds);
    EXPECT_EQ(restOf(reader), c.rest);
  }

  // The place is the first quote; wide characters widen the text.
  CTextReader reader;
  openText(reader, "x\n  \"\xC3\xA9\\U0001F600\" 'no'");
  showLineFeeds(reader);
  EXPECT_EQ(reader.readRawChar(), uint32_t('x'));
  EXPECT_EQ(reader.readRawChar(), 10u);
  CTextLocation place;
  CString value;
  ASSERT_EQ(reader.parseStr(value, &place, false), nullptr);
  EXPECT_EQ(place.line, 2);
  EXPECT_EQ(place.pos, 3);
  ASSERT_EQ(value.length(), 2);
  EXPECT_EQ(value.charAt(0), 233u);
  EXPECT_EQ(value.charAt(1), 0x1F600u);
  EXPECT_EQ(restOf(reader), "'no'");
}

class TextReaderFileTest : public testing::Test {
protected:
  ScratchFolder scratch;
};

TEST_F(TextReaderFileTest, OpenReadsTheWholeFileAndNamesItInMessages) {
  const std::string path = scratch.file("text.txt");
  writeContent(path, "\xC3\xA9\n  /* open");
  CTextReader reader;
  {
    CFileReader file;
    ASSERT_EQ(file.open(path.c_str(), false), nullptr);
    ASSERT_EQ(reader.open(file, false, CTextReader::kUTF8), nullptr);
  } // the reader keeps its own copy
  EXPECT_EQ(narrow(reader.name()), path);
  uint32_t c = 0;
  ASSERT_EQ(reader.readChar(&c), nullptr);
  EXPECT_EQ(c, 233u);
  const std::string text = textOf(reader.readChar(&c));
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "Unfinished comment (file '" + path + "', line 2, pos 3).");
  EXPECT_NE(text.find("\nSources/Core/CTextReader("), std::string::npos);

  // A file that is not at its start cannot be read whole.
  CFileReader file;
  ASSERT_EQ(file.open(path.c_str(), false), nullptr);
  ASSERT_EQ(file.skip(2), nullptr);
  CTextReader late;
  const std::string failure = textOf(late.open(file, false, CTextReader::kUTF8));
  EXPECT_EQ(failure.substr(0, failure.find('\n')),
            "Unable to read from file '" + path + "' (required 12 bytes, read 10 bytes).");
  EXPECT_NE(failure.find("\nSources/Core/CTextReader("), std::string::npos);
  EXPECT_EQ(late.readRawChar(), 0u);

  // Heap readers live in pool blocks.
  auto* onHeap = new CTextReader;
  ASSERT_EQ(onHeap->openBytes("xy", 2, "h", false, CTextReader::k8Bit), nullptr);
  EXPECT_EQ(onHeap->readRawChar(), uint32_t('x'));
  delete onHeap;
}

} // namespace

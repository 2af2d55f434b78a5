#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Core/CMap.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "Core/CUTF8String.h"
#include "Core/KeyValueList.h"

using orv::CString;
using orv::CStringArray;
using orv::CUTF8String;

namespace {

std::vector<uint32_t> codes(const CString& s) {
  std::vector<uint32_t> out;
  for (int32_t i = 0; i < s.length(); ++i)
    out.push_back(s.charAt(i));
  return out;
}

CString wideOf(std::vector<uint32_t> units) {
  units.push_back(0);
  CString s;
  s.setWide(units.data());
  return s;
}

std::vector<uint8_t> bytesOf(const CUTF8String& u) {
  const auto* p = reinterpret_cast<const uint8_t*>(u.data());
  return std::vector<uint8_t>(p, p + u.size());
}

struct DecodeCase {
  const char* name;
  std::string bytes; // zero-terminated form: decoding stops at the first zero
  std::vector<uint32_t> expected;
  bool wide;
};

constexpr uint32_t R = CString::kReplacementChar;

const DecodeCase kDecodeCases[] = {
    {"ascii", "abc", {'a', 'b', 'c'}, false},
    {"two bytes to 8-bit", "\xC3\xA9", {233}, false},
    {"three bytes widen", "\xE2\x82\xAC", {0x20AC}, true},
    {"widen keeps earlier units", "a\xE2\x82\xAC" "b", {'a', 0x20AC, 'b'}, true},
    {"four bytes", "\xF0\x90\x80\x80", {0x10000}, true},
    {"last code", "\xF4\x8F\xBF\xBF", {0x10FFFF}, true},
    {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}, true},
    {"a replacement character as such", "\xEF\xBF\xBD", {R}, true},
    {"empty", "", {}, false},
    // Each invalid sequence is one U+FFFD, and decoding goes on after it.
    {"stray continuation", "a\x80" "b", {'a', R, 'b'}, true},
    {"0xFF leads nothing", "a\xFF" "b", {'a', R, 'b'}, true},
    {"0xF8 and its continuations", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}, true},
    {"overlong zero", "a\xC0\x80" "b", {'a', R, 'b'}, true},
    {"overlong two bytes", "\xC1\xBF", {R}, true},
    {"overlong three bytes", "\xE0\x80\xAF" "/", {R, '/'}, true},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", {R}, true},
    {"high surrogate", "\xED\xA0\x80" "x", {R, 'x'}, true},
    {"low surrogate", "\xED\xBF\xBF", {R}, true},
    {"surrogate pair in three-byte forms", "\xED\xA0\xBD\xED\xB8\x80", {R, R}, true},
    {"above U+10FFFF", "\xF4\x90\x80\x80", {R}, true},
    {"top of the four-byte leads", "\xF7\xBF\xBF\xBF", {R}, true},
    // A bad or missing continuation: the lead and the continuations so far
    // are one U+FFFD, and the offending byte starts the next character.
    {"ASCII in place of a continuation", "\xC3" "A", {R, 'A'}, true},
    {"stray byte, then a lead cut by a blank", "\x80\xED\x20\x5A", {R, R, ' ', 'Z'}, true},
    {"third byte bad", "\xE2\x82" "A", {R, 'A'}, true},
    {"fourth byte bad", "\xF0\x9F\x98" "A", {R, 'A'}, true},
    {"a lead in place of a continuation", "\xE2\xC3\xA9", {R, 233}, true},
    {"cut short at the end", "a\xE2", {'a', R}, true},
    {"cut short by a zero", std::string("a\xE2\x82\0b", 5), {'a', R}, true},
};

} // namespace

TEST(CStringSetUTF8, DecodesTheCaseTable) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    CString s;
    s.setUTF8(c.bytes.c_str());
    EXPECT_EQ(codes(s), c.expected);
    EXPECT_EQ(s.isWide(), c.wide);
    EXPECT_EQ(s.charAt(s.length()), 0u);

    // The counted form agrees on the same bytes, zero included.
    CString counted;
    counted.setUTF8(c.bytes.data(), int32_t(c.bytes.size()));
    EXPECT_EQ(codes(counted), c.expected);
    EXPECT_EQ(counted.isWide(), c.wide);

    // The character reader tells a replacement for an invalid sequence from
    // a U+FFFD written as such.
    const auto* p = reinterpret_cast<const uint8_t*>(c.bytes.c_str());
    std::vector<uint32_t> read;
    int32_t invalid = 0;
    while (*p != 0) {
      uint32_t code = 0;
      bool valid = true;
      const int32_t n = CString::decodeUTF8Char(p, nullptr, code, &valid);
      ASSERT_GE(n, 1);
      ASSERT_LE(n, 4);
      EXPECT_EQ(valid, code != R || std::string(c.name) == "a replacement character as such");
      read.push_back(code);
      p += n;
    }
    EXPECT_EQ(read, c.expected);
  }
}

TEST(CStringSetUTF8, CountedFormStopsAtTheCount) {
  const char bytes[] = "ab\xE2\x82\xAC" "cd";
  CString s;
  s.setUTF8(bytes, 2);
  EXPECT_EQ(s, "ab");
  s.setUTF8(bytes, 4); // the euro sign is cut short by the count
  EXPECT_EQ(codes(s), (std::vector<uint32_t>{'a', 'b', R}));
  s.setUTF8(bytes, 5);
  EXPECT_EQ(codes(s), (std::vector<uint32_t>{'a', 'b', 0x20AC}));
  s.setUTF8(bytes, 0);
  EXPECT_TRUE(s.isEmpty());
  s.setUTF8(bytes, -5);
  EXPECT_TRUE(s.isEmpty());
  s.setUTF8(nullptr, 3);
  EXPECT_TRUE(s.isEmpty());
  s.setUTF8(nullptr);
  EXPECT_TRUE(s.isEmpty());
}

TEST(CStringSetUTF8, ReplacesOldContentAndNarrowsAgain) {
  CString s = wideOf({0x20AC, 0x20AC, 0x20AC, 'x'});
  ASSERT_TRUE(s.isWide());
  s.setUTF8("caf\xC3\xA9");
  EXPECT_FALSE(s.isWide());
  EXPECT_EQ(codes(s), (std::vector<uint32_t>{'c', 'a', 'f', 233}));
}

TEST(CStringSetUTF8, LongTextWidenedLateKeepsEverything) {
  // 100 ASCII characters, then a wide one, then more: crosses several growth
  // steps and the 8-bit to 32-bit switch in a pool block.
  std::string text(100, 'q');
  text += "\xE2\x82\xAC";
  text += std::string(50, 'z');
  CString s;
  s.setUTF8(text.c_str());
  ASSERT_EQ(s.length(), 151);
  ASSERT_TRUE(s.isWide());
  for (int32_t i = 0; i < 100; ++i)
    ASSERT_EQ(s.charAt(i), uint32_t('q')) << i;
  EXPECT_EQ(s.charAt(100), 0x20ACu);
  for (int32_t i = 101; i < 151; ++i)
    ASSERT_EQ(s.charAt(i), uint32_t('z')) << i;
  EXPECT_EQ(s.charAt(151), 0u);
}

TEST(CUTF8String, EncodesCodes) {
  struct Case {
    const char* name;
    CString text;
    std::vector<uint8_t> bytes; // terminator included
  };
  const Case cases[] = {
      {"8-bit is Latin-1", CString("\xE9"), {0xC3, 0xA9, 0}},
      {"two bytes, top", wideOf({0x7FF}), {0xDF, 0xBF, 0}},
      {"three bytes", wideOf({0x20AC}), {0xE2, 0x82, 0xAC, 0}},
      {"below surrogates", wideOf({0xD7FF}), {0xED, 0x9F, 0xBF, 0}},
      {"four bytes", wideOf({0x10000}), {0xF0, 0x90, 0x80, 0x80, 0}},
      {"top code", wideOf({0x10FFFF}), {0xF4, 0x8F, 0xBF, 0xBF, 0}},
      {"surrogate dropped", wideOf({'a', 0xD800, 'b'}), {'a', 'b', 0}},
      {"above 0x10FFFF dropped", wideOf({0x110000, 'c'}), {'c', 0}},
      {"empty", CString(), {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CUTF8String u(c.text);
    EXPECT_EQ(bytesOf(u), c.bytes);
    EXPECT_EQ(u.size(), int32_t(c.bytes.size()));
    EXPECT_EQ(u.byteLength(), int32_t(std::strlen(u.data())));
  }
}

TEST(CUTF8String, InlineUpTo64BytesThenPoolBlock) {
  const CUTF8String short63(CString(std::string(63, 'x').c_str()));
  EXPECT_TRUE(short63.isInline());
  EXPECT_EQ(short63.size(), 64);

  const CUTF8String long64(CString(std::string(64, 'y').c_str()));
  EXPECT_FALSE(long64.isInline());
  EXPECT_EQ(long64.size(), 65);
  EXPECT_EQ(std::string(long64.data()), std::string(64, 'y'));

  // 40 characters of 233 need 80 bytes: the buffer grows out of line.
  const CUTF8String grown(CString(std::string(40, '\xE9').c_str()));
  EXPECT_FALSE(grown.isInline());
  EXPECT_EQ(grown.size(), 81);
  for (int i = 0; i < 80; i += 2) {
    ASSERT_EQ(uint8_t(grown.data()[i]), 0xC3) << i;
    ASSERT_EQ(uint8_t(grown.data()[i + 1]), 0xA9) << i;
  }
}

TEST(CUTF8String, RoundTripsThroughSetUTF8) {
  std::vector<uint32_t> units;
  for (uint32_t c : {1u, 0x41u, 0xE9u, 0x100u, 0x7FFu, 0x800u, 0xFFFFu, 0x1F600u, 0x10FFFFu})
    for (int k = 0; k < 30; ++k)
      units.push_back(c);
  const CString source = wideOf(units);
  const CUTF8String u(source);
  CString back;
  back.setUTF8(u.data());
  EXPECT_EQ(codes(back), units);
  back.setUTF8(u.data(), u.byteLength());
  EXPECT_EQ(codes(back), units);
}

// Random bytes, rich in leads and continuations: a decoded text writes and
// reads back unchanged, and both writers (CUTF8String and the streams'
// encoder) give the same bytes; bytes that are valid UTF-8 come back as they
// were.
TEST(CStringSetUTF8, EveryDecodedTextWritesAndReadsBackUnchanged) {
  static const uint8_t kPool[] = {'a',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                  0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xF7, 0xF8, 0xFF};
  std::mt19937 random(44);
  std::string bytes, streamed;
  int32_t replaced = 0, validWide = 0, failures = 0;
  for (int32_t round = 0; round < 1000000 && failures < 5; ++round) {
    // Pieces: half of them a valid character of 1 to 4 bytes, the rest
    // single bytes.
    const uint32_t pieces = random() % 9;
    bytes.clear();
    for (uint32_t k = 0; k < pieces; ++k) {
      const uint32_t r = random();
      if ((r & 3) == 0) {
        bytes += char(1 + (r >> 2) % 255);
      } else if ((r & 3) == 1) {
        bytes += char(kPool[(r >> 2) % sizeof kPool]);
      } else {
        static const uint32_t kTops[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
        const uint32_t code = 1 + random() % kTops[(r >> 2) & 3];
        uint8_t unit[4];
        bytes.append(reinterpret_cast<const char*>(unit), size_t(orv::COutputStream::encodeUTF8(code, unit)));
      }
    }
    CString once;
    once.setUTF8(bytes.data(), int32_t(bytes.size()));
    const CUTF8String written(once);
    CString again;
    again.setUTF8(written.data(), written.byteLength());
    streamed.clear();
    for (int32_t i = 0; i < once.length(); ++i) {
      uint8_t unit[4];
      streamed.append(reinterpret_cast<const char*>(unit), size_t(orv::COutputStream::encodeUTF8(once.charAt(i), unit)));
    }
    bool valid = true;
    for (const auto *p = reinterpret_cast<const uint8_t*>(bytes.data()), *end = p + bytes.size(); p < end;) {
      uint32_t code = 0;
      bool ok = false;
      p += CString::decodeUTF8Char(p, end, code, &ok);
      valid = valid && ok;
    }
    const std::string writtenBytes(written.data(), size_t(written.byteLength()));
    replaced += valid ? 0 : 1;
    validWide += valid && once.isWide() ? 1 : 0;
    if (!(again == once) || streamed != writtenBytes || (valid && writtenBytes != bytes)) {
      ++failures;
      std::string hex;
      for (unsigned char b : bytes)
        hex += " " + std::to_string(b);
      ADD_FAILURE() << "bytes" << hex;
    }
  }
  // The mix reaches both kinds often.
  EXPECT_GT(replaced, 500000);
  EXPECT_GT(validWide, 100000);
}

TEST(CUTF8String, SetLengthKeepsBytes) {
  CUTF8String u(CString("hello"));
  u.setLength(200);
  EXPECT_FALSE(u.isInline());
  EXPECT_EQ(std::memcmp(u.data(), "hello", 6), 0);
  u.setLength(3);
  EXPECT_EQ(u.size(), 3);
  EXPECT_EQ(std::memcmp(u.data(), "hel", 3), 0);
}

namespace {

std::vector<std::string> piecesOf(const CStringArray& a) {
  std::vector<std::string> out;
  for (const CString* s : a)
    out.emplace_back(s->narrowData(), size_t(s->length()));
  return out;
}

} // namespace

TEST(CStringSplit, SplitsTheCaseTable) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    V keep;
    V skip;
  };
  const Case cases[] = {
      {"a;b;", {"a", "b", ""}, {"a", "b"}},
      {";a", {"", "a"}, {"a"}},
      {"a;;b", {"a", "", "b"}, {"a", "b"}},
      {"", {}, {}},
      {"abc", {"abc"}, {"abc"}},
      {";", {"", ""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CStringArray out;
    CString(c.text).split(out, ';', false, true);
    EXPECT_EQ(piecesOf(out), c.keep);
    CString(c.text).split(out, ';', true, true);
    EXPECT_EQ(piecesOf(out), c.skip);
  }
}

TEST(CStringSplit, AppendsOrClearsFirst) {
  CStringArray out;
  out.add("old");
  CString("x,y").split(out, ',', false, false);
  EXPECT_EQ(piecesOf(out), (std::vector<std::string>{"old", "x", "y"}));
  CString("z").split(out, ',', false, true);
  EXPECT_EQ(piecesOf(out), (std::vector<std::string>{"z"}));
}

TEST(CStringSplit, WideSeparatorsAndWidePieces) {
  // A separator above 255 is never found in 8-bit text.
  CStringArray out;
  CString("a\xAC" "b").split(out, 0x20AC, false, true);
  EXPECT_EQ(piecesOf(out), (std::vector<std::string>{"a\xAC" "b"}));

  const CString wide = wideOf({'a', 0x20AC, 0x1F600, 0x20AC});
  wide.split(out, 0x20AC, false, true);
  ASSERT_EQ(out.count(), 3);
  EXPECT_EQ(*out[0], "a");
  EXPECT_EQ(codes(*out[1]), (std::vector<uint32_t>{0x1F600}));
  EXPECT_TRUE(out[2]->isEmpty());
}

TEST(ParseKeyValueList, ParsesTheCaseTable) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* text;
    Pairs expected; // in key order
  };
  const Case cases[] = {
      {"a=1;b=2", {{"a", "1"}, {"b", "2"}}},
      {"a=1;;b", {{"a", "1"}, {"b", ""}}},
      {"a=1;a=2", {{"a", "2"}}},
      {"a=b=c", {{"a", "b"}}},
      {"=x", {{"", "x"}}},
      {"", {}},
      {nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    orv::CMap<CString, CString> map;
    map["stale"] = "entry";
    orv::parseKeyValueList(map, c.text);
    Pairs got;
    for (const auto& node : map)
      got.emplace_back(node.key.narrowData(), node.value.narrowData());
    EXPECT_EQ(got, c.expected);
  }
}
